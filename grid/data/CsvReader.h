#pragma once
// Delimited text (CSV), read line by line: records end at CR LF, LF or CR;
// a UTF-8 byte order mark is skipped; a delimiter that ends a line adds no
// field ("a;b;" is two fields). Rows may differ in length. A text without a
// delimiter (kNoCsvDelimiter) has one field per line.
//
// A field that starts with a double quote is quoted: it ends at its
// closing quote (a doubled quote inside stands for one) and may hold the
// delimiter. When the closing quote is followed by more text, the field
// runs on to the next delimiter and keeps that text and the quote
// (1,"a"b is 1 and a"b). When the line holds no closing quote, the field
// runs on over the next lines only when its closing quote there is
// followed by the delimiter or a line end ("line one<LF>line two"); else
// it is the rest of its line up to the delimiter, without the opening
// quote (x,"open is x and open), and reading goes on with the next line.
// A field that is not quoted is taken as it stands, doubled quotes reduced
// to one; the last field of a line, unless quoted, loses one trailing
// quote (x,abc" is x and abc). No text is dropped otherwise.
#include "grid/util/GridTypes.h"

#include <string>
#include <string_view>

namespace cb::grid {

// No delimiter: each line is one field.
constexpr char kNoCsvDelimiter = '\0';

// The delimiter of a text guessed from its first two lines: of comma,
// semicolon, "#", TAB and "|", the one found as often in both lines (runs
// of an even length are escapes and do not count), else the one found as
// often by plain count, else the one found most often in either line; a
// text of one line is compared with an empty second line.
// kNoCsvDelimiter when none occurs there.
char GuessCsvDelimiter(std::string_view text);

// The text without a leading UTF-8 byte order mark.
std::string_view SkipByteOrderMark(std::string_view text);

// Bytes of UTF-16 (with a byte order mark in either order, or without one
// where its NULs show it) or of UTF-32 with a byte order mark, as UTF-8
// text in out without the mark; false (out untouched) for any other bytes.
// A lone surrogate, a code point past U+10FFFF or a cut last unit becomes
// U+FFFD.
bool DecodeWideText(std::string_view bytes, std::string& out);

// A file's bytes as the import reads them: wide text decoded, a UTF-8 byte
// order mark skipped, and with oem the OEM code page converted. The text
// lies in storage when ownsText is set, else within bytes.
std::string_view CsvTextOf(std::string_view bytes, bool oem, std::string& storage, bool& ownsText);

struct TCsvShape {
    long long Records = 0;
    int MaxFields = 0;  // at least 1 when there is a record
};

// Where the closing quote of a quoted field lies. One search serves the
// fields that open before the quote it found, so a text of many unclosed
// quotes is searched once, not once per field.
class TCsvQuoteSearch {
public:
    explicit TCsvQuoteSearch(std::string_view text) : FText(text) {}
    // The closing quote of a field whose text begins at from (just after
    // its opening quote): the last quote of the first run of an odd number
    // of quotes; npos when there is none.
    std::size_t ClosingQuote(std::size_t from);

private:
    std::string_view FText;
    // The last search: from where, and what it found.
    std::size_t FFrom = std::string_view::npos;
    std::size_t FHit = 0;
};

// Walks the records of a text. Fields come as views into the text, or into
// a buffer of the reader while quotes had to be reduced (valid until the
// next call).
class TCsvReader {
public:
    TCsvReader(std::string_view text, char delimiter);
    // The next field of the current record; false at the record's end.
    bool NextField(std::string_view& field);
    // Moves to the next record; false at the end of the text.
    bool NextRecord();
    // Bytes of the text read so far.
    std::size_t Position() const { return FPos; }

private:
    std::string_view FText;
    std::size_t FPos = 0;
    char FDelim;
    TCsvQuoteSearch FQuotes;
    std::string FBuffer;
    int FFieldIndex = 0;
    bool FRecordDone = true;
};

// Counts records and the widest record, as the reader reads them.
TCsvShape MeasureCsv(std::string_view text, char delimiter);

}  // namespace cb::grid
