#pragma once
// Delimited text (CSV): fields in double quotes may hold the delimiter,
// line breaks and doubled quotes; what follows a field's closing quote up
// to the delimiter is dropped ("a"b is a); a doubled quote outside quotes
// stands for one (a""b is a"b); records end at CR LF, LF or CR; a UTF-8
// byte order mark is skipped; a delimiter that ends a line adds no field
// ("a;b;" is two fields). Rows may differ in length. A text without a
// delimiter (kNoCsvDelimiter) has one field per line. An unclosed quote is
// an error naming the line its field starts on: the file is refused whole
// rather than read with a field lost.
#include "grid/util/GridTypes.h"

#include <string>
#include <string_view>

namespace cb::grid {

class ECsvError : public EExtGridError {
public:
    using EExtGridError::EExtGridError;
};

// No delimiter: each line is one field.
constexpr char kNoCsvDelimiter = '\0';

// The delimiter of a text guessed from its first two lines: of comma,
// semicolon, "#", TAB and "|", the one found as often in both lines (runs
// of an even length are escapes and do not count), else the one found as
// often by plain count, else the one found most often in either line;
// kNoCsvDelimiter when none occurs there.
char GuessCsvDelimiter(std::string_view text);

// The text without a leading UTF-8 byte order mark.
std::string_view SkipByteOrderMark(std::string_view text);

struct TCsvShape {
    long long Records = 0;
    int MaxFields = 0;  // at least 1 when there is a record
};

// Walks the records of a text. Fields come as views into the text, or into
// a buffer of the reader while a quoted field had doubled quotes (valid
// until the next call).
class TCsvReader {
public:
    // source names the text in error messages (a file name).
    TCsvReader(std::string_view text, char delimiter, std::string source = {});
    // The next field of the current record; false at the record's end.
    bool NextField(std::string_view& field);
    // Moves to the next record; false at the end of the text.
    bool NextRecord();
    // 1-based line the current record starts on.
    long long Line() const { return FRecordLine; }
    // Bytes of the text read so far.
    std::size_t Position() const { return FPos; }

private:
    [[noreturn]] void Unclosed(long long line) const;
    // The end of an unquoted field from FPos; doubled quotes in it are
    // reduced into FBuffer when there are any.
    std::string_view UnquotedField();
    bool IsDelimiter(char c) const { return FHasDelim && c == FDelim; }
    std::string_view FText;
    std::size_t FPos = 0;
    char FDelim;
    bool FHasDelim;
    std::string FSource;
    std::string FBuffer;
    long long FLine = 1;
    long long FRecordLine = 1;
    int FFieldIndex = 0;
    bool FRecordDone = true;
};

// Counts records and the widest record; throws ECsvError for an unclosed
// quote (before the caller changes anything).
TCsvShape MeasureCsv(std::string_view text, char delimiter, const std::string& source = {});

}  // namespace cb::grid
