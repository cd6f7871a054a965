/*
 * Turns a line-based cube description into a cube: keywords cube, updated, dimension, measure,
 * calculated and facts or facts-sqlite each fill a declaration list, and every error is prefixed
 * with the source and line. Once every line is read, the declarations go into a builder whose
 * finished, fact-free shape is used to compile the calculated members, so bad expressions fail
 * here rather than at the first query. A second builder with the same declarations then takes the
 * facts, either from a CSV file or from an SQLite table or view. Both readers map their column
 * names through MapColumns and feed rows through FactSink, which keeps the memory budget in
 * SourceLimits. The optional inputs list collects every file read.
 */
#include "olap/description/CubeDescription.h"

#include "olap/engine/CubeBuilder.h"
#include "olap/engine/CubeCheck.h"
#include "olap/engine/CubeFile.h"
#include "olap/engine/NameFold.h"
#include "olap/engine/OlapError.h"
#include "olap/mdx/Binder.h"
#include "olap/mdx/CalculatedMembers.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace cb::olap {

namespace {

// Strips one pair of double quotes only when both ends hold one: "\"a b\"" gives "a b", while a
// lone "\"" (size 1) or "\"a" comes back unchanged.
std::string Unquote(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// The line a note starts on: "#" after a blank (or at the start), outside
// double quotes, runs to the end of the line.
std::string StripNote(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        // Examples: "measure Sales: sum # total" gives "measure Sales: sum"; "a#b" keeps its "#"
        // because the character before it is not a blank; a "#" inside a quoted format is skipped
        // because the quote toggle is on.
        if (line[i] == '#' && !quoted && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return cb::rtl::Trim(line.substr(0, i));
    }
    return line;
}

// Writes the byte's high nibble, then its low nibble; the cast to unsigned char keeps bytes above
// 0x7F from turning negative before the shift.
std::string ByteText(char c) {
    static const char kHex[] = "0123456789ABCDEF";
    const auto b = static_cast<unsigned char>(c);
    return std::string("0x") + kHex[b >> 4] + kHex[b & 15];
}

// Text read from a file is UTF-8 or refused: where names the file, and the
// line of the first bad byte follows.
void CheckUtf8File(const std::string& text, const std::string& where) {
    // npos means the whole text is valid UTF-8.
    const size_t at = InvalidUtf8At(text);
    if (at == std::string::npos) return;
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    throw EOlapError(where + ", line " + std::to_string(line) + ": the text is not UTF-8 (byte " + ByteText(text[at]) +
                     "); save the file as UTF-8");
}

// A text of a database: what names it.
void CheckUtf8Text(const std::string& text, const std::string& what) {
    const size_t at = InvalidUtf8At(text);
    if (at != std::string::npos)
        throw EOlapError(what + " holds text that is not UTF-8 (byte " + ByteText(text[at]) + ")");
}

void CheckFormatLength(const std::string& format) {
    if (format.size() > kMaxFormatLength)
        throw EOlapError("the format string is longer than " + std::to_string(kMaxFormatLength) + " characters");
}

// "updated" takes a date, "2024-06-30", with a time of day when wanted,
// "2024-06-30 12:00" or "2024-06-30 12:00:00".
void CheckUpdated(const std::string& text) {
    // Reads a fixed run of digits at a position; -1 means the text is too short, a character is
    // not a digit or the value lies outside low..high, so callers test ">0" or ">=0" depending on
    // whether low is 1 or 0.
    const auto number = [&](size_t at, size_t digits, int low, int high) {
        int v = 0;
        if (at + digits > text.size()) return -1;
        for (size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v >= low && v <= high ? v : -1;
    };
    // Both are read before the length and dash checks; the lambda guards its own bounds, so a
    // short text only yields -1 here.
    const int year = number(0, 4, 1, 9999), month = number(5, 2, 1, 12);
    bool ok = (text.size() == 10 || text.size() == 16 || text.size() == 19) && year > 0 && month > 0 &&
              text[4] == '-' && text[7] == '-';
    if (ok) {
        // February is listed with 29 days and narrowed to 28 below in years that are not leap
        // years.
        static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        // Runs only once month is 1..12, so kDays[month - 1] stays in range. Example: "2023-02-29"
        // is not a leap year, so the day's high is 28 and 29 gives -1; "2024-02-29" passes.
        ok = number(8, 2, 1, month == 2 && !leap ? 28 : kDays[month - 1]) > 0;
    }
    // Only lengths 16 and 19 reach this point, with a blank, HH:MM and then an optional :SS;
    // "2024-06-30 24:00" fails because hours stop at 23.
    if (ok && text.size() > 10)
        ok = text[10] == ' ' && number(11, 2, 0, 23) >= 0 && text[13] == ':' && number(14, 2, 0, 59) >= 0 &&
             (text.size() == 16 || (text[16] == ':' && number(17, 2, 0, 59) >= 0));
    if (!ok)
        throw EOlapError("\"updated\" takes a date as 2024-06-30, with a time as 2024-06-30 12:00:00 when wanted, "
                         "not " +
                         QuoteText(text));
}

// One "dimension" line: its name and its level names in the order written, outermost first.
struct DimDecl {
    std::string name;
    std::vector<std::string> levels;
};
// One "measure" line; format is empty when none was given.
struct MeasureDecl {
    std::string name;
    Aggregation aggregation;
    std::string format;
};
// One "calculated" line; line is kept so that compile errors found after parsing can still point
// at the member's own line.
struct CalcDecl {
    std::string name, format, expression;
    size_t line = 0;
};

// Largest facts file read (a description is capped at the default size).
constexpr size_t kMaxFactsFileSize = size_t(1) << 30;

// Reads the file in one piece, capped at maxSize; a false return from ReadFileBytes means the file
// could not be opened, and I/O exceptions are rewrapped as EOlapError with what names the kind of
// file.
std::string ReadWholeFile(const std::string& path, const std::string& what,
                          size_t maxSize = cb::rtl::kDefaultMaxFileSize) {
    std::string data;
    try {
        if (!cb::rtl::ReadFileBytes(path, data, maxSize)) throw EOlapError("Cannot open " + what + " \"" + path + "\"");
    } catch (const cb::rtl::EInOutError& e) {
        throw EOlapError("Cannot read " + what + ": " + e.Message());
    }
    return data;
}

// One CSV record at a time, with the line it starts on.
class CsvReader {
public:
    // A leading UTF-8 byte order mark is skipped, so the first header name does not start with it.
    CsvReader(const std::string& text, const std::string& source) : FText(text), FSource(source) {
        if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0) FPos = 3;
    }

    // Fills fields with one record and line with the line it starts on; returns false only when
    // nothing but blank lines remains.
    bool next(std::vector<std::string>& fields, size_t& line) {
        fields.clear();
        // Skip blank lines.
        while (FPos < FText.size() && (FText[FPos] == '\n' || FText[FPos] == '\r')) {
            // Lines made only of "\r" are skipped without being counted; only "\n" advances the
            // line number.
            if (FText[FPos] == '\n') ++FLine;
            ++FPos;
        }
        if (FPos >= FText.size()) return false;
        // Taken before the fields are read, because a quoted field may span lines and move FLine
        // on.
        line = FLine;
        std::string field;
        for (;;) {
            field.clear();
            // A field is quoted only when the quote is its very first character; a quote later in
            // an unquoted field is kept as text.
            if (FPos < FText.size() && FText[FPos] == '"') {
                ++FPos;
                for (;;) {
                    if (FPos >= FText.size())
                        throw EOlapError(FSource + ", line " + std::to_string(line) + ": a quoted field is not closed");
                    char c = FText[FPos++];
                    if (c == '"') {
                        // A doubled quote inside quotes stands for one quote: "b""c" reads as b"c.
                        if (FPos < FText.size() && FText[FPos] == '"') {
                            field += '"';
                            ++FPos;
                        } else
                            break;
                    } else {
                        // Newlines inside quotes stay in the field but are counted, so the next
                        // record reports its true line.
                        if (c == '\n') ++FLine;
                        field += c;
                    }
                }
                // Only blanks may follow the closing quote.
                while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t')) ++FPos;
                // After the closing quote only a comma, a line end or the end of the text may
                // follow: "\"a\" ,b" is accepted, "\"a\"x" is refused.
                if (FPos < FText.size() && FText[FPos] != ',' && FText[FPos] != '\n' && FText[FPos] != '\r')
                    throw EOlapError(FSource + ", line " + std::to_string(FLine) +
                                     ": unexpected text after a quoted field");
            } else {
                // Unquoted fields run to the next comma or line end and are trimmed; quoted fields
                // keep their blanks.
                while (FPos < FText.size() && FText[FPos] != ',' && FText[FPos] != '\n' && FText[FPos] != '\r')
                    field += FText[FPos++];
                field = cb::rtl::Trim(field);
            }
            fields.push_back(field);
            // After a comma another field always follows, so "a,b," yields three fields, the last
            // one empty.
            if (FPos < FText.size() && FText[FPos] == ',') {
                ++FPos;
                continue;
            }
            // Accepts both "\r\n" and "\n" endings, and a last record with no line end at all.
            if (FPos < FText.size() && FText[FPos] == '\r') ++FPos;
            if (FPos < FText.size() && FText[FPos] == '\n') {
                ++FPos;
                ++FLine;
            }
            return true;
        }
    }

private:
    // A reference: the text passed in must outlive the reader.
    const std::string& FText;  // local
    std::string FSource;
    size_t FPos = 0;
    size_t FLine = 1;
};

// A dimension's name against the dimensions before it and "Measures", and its
// levels against one another; names match without regard to case.
void CheckDimensionNames(const DimDecl& d, const std::vector<DimDecl>& before) {
    // "Measures" is refused in any case, so "measures" is refused too.
    if (SameName(d.name, "Measures")) throw EOlapError("dimension name \"" + d.name + "\" is reserved");
    for (const DimDecl& o : before)
        if (SameName(o.name, d.name)) throw EOlapError(SameNameText("dimension", o.name, d.name));
    for (size_t l = 0; l < d.levels.size(); ++l) {
        // "All" is compared without regard to case, but "(All)" only as written.
        if (SameName(d.levels[l], "All") || d.levels[l] == "(All)")
            throw EOlapError("dimension \"" + d.name + "\": level name \"" + d.levels[l] + "\" is reserved");
        // Each level is compared only with the levels before it, so a duplicate pair is reported
        // once, at its second name.
        for (size_t k = 0; k < l; ++k)
            if (SameName(d.levels[k], d.levels[l]))
                throw EOlapError("dimension \"" + d.name + "\": " + SameNameText("level", d.levels[k], d.levels[l]));
    }
}

// A measure's or calculated member's name against those before it.
void CheckMeasureName(const std::string& name, const std::vector<MeasureDecl>& measures,
                      const std::vector<CalcDecl>& calcs) {
    // Measures and calculated members share one namespace: a calculated member may not reuse a
    // measure's name, nor the other way round.
    for (const MeasureDecl& m : measures)
        if (SameName(m.name, name)) throw EOlapError(SameNameText("measure", m.name, name));
    for (const CalcDecl& c : calcs)
        if (SameName(c.name, name)) throw EOlapError(SameNameText("measure", c.name, name));
}

// Where each level and measure is found in a row of facts.
struct FactColumns {
    // Number of columns in the source; a CSV row must have exactly this many fields.
    size_t count = 0;
    // Column index of level l of dimension d, e.g. level[1][0] is the column of the second
    // dimension's top level.
    std::vector<std::vector<size_t>> level;  // [dim][level]
    std::vector<size_t> measure;
};

// Maps the column names (CSV header or table columns) to levels and measures,
// matched as names are (without regard to case); where starts each message.
FactColumns MapColumns(const std::vector<std::string>& names, const std::vector<DimDecl>& dims,
                       const std::vector<MeasureDecl>& measures, const std::string& where) {
    // Folded level name to every (dimension, level) pair that has it, so a plain level name that
    // occurs in several dimensions can be detected.
    std::map<std::string, std::vector<std::pair<size_t, size_t>>> levelsByName;
    for (size_t d = 0; d < dims.size(); ++d)
        for (size_t l = 0; l < dims[d].levels.size(); ++l) levelsByName[FoldName(dims[d].levels[l])].emplace_back(d, l);
    // Empty optionals mark levels and measures that have no column yet; a second column for the
    // same slot is refused below.
    std::vector<std::vector<std::optional<size_t>>> levelColumn(dims.size());
    for (size_t d = 0; d < dims.size(); ++d) levelColumn[d].resize(dims[d].levels.size());
    std::vector<std::optional<size_t>> measureColumn(measures.size());
    for (size_t c = 0; c < names.size(); ++c) {
        const std::string& h = names[c];
        std::optional<size_t>* slot = nullptr;
        // Measure names are tried first, so a column whose name is both a measure and a level
        // always goes to the measure; the error further down suggests "Dimension:Level" for the
        // level.
        for (size_t m = 0; m < measures.size() && !slot; ++m)
            if (SameName(measures[m].name, h)) slot = &measureColumn[m];
        if (!slot) {
            if (auto it = levelsByName.find(FoldName(h)); it != levelsByName.end()) {
                // A plain name is taken only when it is unambiguous.
                if (it->second.size() > 1)
                    throw EOlapError(where + ": column " + QuoteText(h) +
                                     " names a level of several dimensions; write it as " +
                                     QuoteText("Dimension:" + h));
                slot = &levelColumn[it->second[0].first][it->second[0].second];
            }
        }
        // "Dimension:Level"; either name may itself hold ":".
        for (size_t colon = h.find(':'); !slot && colon != std::string::npos; colon = h.find(':', colon + 1)) {
            // Every colon is tried as the split in turn: "A:B:C" first tries dimension "A" with
            // level "B:C", then dimension "A:B" with level "C".
            const std::string dn = cb::rtl::Trim(h.substr(0, colon)), ln = cb::rtl::Trim(h.substr(colon + 1));
            for (size_t d = 0; d < dims.size() && !slot; ++d)
                if (SameName(dims[d].name, dn))
                    for (size_t l = 0; l < dims[d].levels.size(); ++l)
                        if (SameName(dims[d].levels[l], ln)) slot = &levelColumn[d][l];
        }
        if (!slot) throw EOlapError(where + ": column " + QuoteText(h) + " is neither a level nor a measure");
        // The slot already holds a column, so two columns name the same level or measure, e.g.
        // "Year" and "Time:Year".
        if (*slot) throw EOlapError(where + ": column " + QuoteText(h) + " appears twice");
        *slot = c;
    }
    // Every level and every measure must have exactly one column; columns that name neither were
    // already refused above.
    FactColumns cols;
    cols.count = names.size();
    cols.level.resize(dims.size());
    for (size_t d = 0; d < dims.size(); ++d)
        for (size_t l = 0; l < dims[d].levels.size(); ++l) {
            if (!levelColumn[d][l]) {
                const std::string& ln = dims[d].levels[l];
                // When a level's only candidate column went to a measure of the same name, the
                // message says how to name the level's column instead.
                const bool measureToo = std::any_of(measures.begin(), measures.end(),
                                                    [&](const MeasureDecl& m) { return SameName(m.name, ln); });
                throw EOlapError(where + ": no column for level \"" + ln + "\" of dimension \"" + dims[d].name + "\"" +
                                 (measureToo ? " (a column \"" + ln +
                                                   "\" is the measure of that name; name the level's "
                                                   "column \"" +
                                                   dims[d].name + ":" + ln + "\")"
                                             : std::string()));
            }
            cols.level[d].push_back(*levelColumn[d][l]);
        }
    for (size_t m = 0; m < measures.size(); ++m) {
        if (!measureColumn[m]) throw EOlapError(where + ": no column for measure \"" + measures[m].name + "\"");
        cols.measure.push_back(*measureColumn[m]);
    }
    return cols;
}

// The cube's one rule for fact values.
void CheckMeasureValue(double v, const MeasureDecl& measure, const std::string& where) {
    // IsValidFactValue is the single test used for both CSV and SQLite values.
    if (!IsValidFactValue(v))
        throw EOlapError(where + ": " + cb::rtl::FloatToStr(v) + " is out of range (measure \"" + measure.name +
                         "\"; values are at most 1e15 in magnitude)");
}

// A measure cell written as text: empty is a null, otherwise a finite number.
double ParseMeasure(const std::string& s, const MeasureDecl& measure, const std::string& where) {
    // An empty cell is a null and is stored as NaN.
    if (s.empty()) return std::nan("");
    double v = 0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // A leading "+" is skipped because std::from_chars does not accept one: "+12.5" reads as 12.5,
    // while "+" alone leaves nothing to parse and is refused.
    if (*first == '+') ++first;
    auto [p, ec] = std::from_chars(first, last, v);
    // The whole text must be consumed, so "12 kg" fails; "inf" and "nan" parse but are refused as
    // not finite.
    if (ec != std::errc() || p != last || !std::isfinite(v))
        throw EOlapError(where + ": " + QuoteText(s) + " is not a number (measure \"" + measure.name + "\")");
    CheckMeasureValue(v, measure, where);
    return v;
}

// Adds facts to the builder, one row at a time.
class FactSink {
public:
    // sourceBytes: what the source itself holds in memory now (SQLite's
    // heap), counted against the same budget.
    FactSink(CubeBuilder& b, const std::vector<DimDecl>& dims, const FactColumns& cols, const SourceLimits& limits,
             std::function<size_t()> sourceBytes = {})
        : FB(b), FDims(dims), FCols(cols), FLeaves(dims.size()), FMaxBytes(limits.maxFactBytes),
          FSourceBytes(std::move(sourceBytes)) {}

    // fields: the row's cells by column (only level columns are read).
    void Add(const std::vector<std::string>& fields, const std::vector<double>& values, const std::string& where) {
        // The whole read stays within the budget, also at the moment the
        // fact arrays grow (old and new arrays both alive).
        const size_t bytes = FB.MemoryBytes() + FB.NextFactBytes() + (FSourceBytes ? FSourceBytes() : 0);
        // Checked before this row is added, so the budget covers the builder's memory, the growth
        // the next fact would need, and for SQLite the library's own heap.
        if (bytes > FMaxBytes)
            throw EOlapError(where + ": " + std::to_string(FFacts) +
                             " facts and their members fill the memory allowed for facts (" +
                             std::to_string(FMaxBytes >> 20) + " MB)");
        // Counts facts added so far; the message above reports how many fit before the budget ran
        // out.
        ++FFacts;
        try {
            for (size_t d = 0; d < FDims.size(); ++d) {
                FPath.clear();
                // The level cells of one dimension, outermost first, make the path from which the
                // builder finds or makes the leaf member.
                for (size_t c : FCols.level[d]) FPath.push_back(fields[c]);
                FLeaves[d] = FB.Leaf(int(d), FPath);
            }
            // One leaf per dimension and one value per measure, in declaration order.
            FB.AddFact(FLeaves.data(), values.data());
        } catch (const EOlapError& e) {
            // Builder errors get the row's position added in front.
            throw EOlapError(where + ": " + e.what());
        }
    }

private:
    CubeBuilder& FB;                    // local
    const std::vector<DimDecl>& FDims;  // local
    const FactColumns& FCols;           // local
    // Reused for every row to avoid reallocating: one leaf index per dimension.
    std::vector<uint32_t> FLeaves;
    std::vector<std::string> FPath;
    // Facts accepted so far, for the budget message.
    size_t FFacts = 0;
    size_t FMaxBytes = 0;
    std::function<size_t()> FSourceBytes;
};

void LoadCsvFacts(CubeBuilder& b, const std::vector<DimDecl>& dims, const std::vector<MeasureDecl>& measures,
                  const std::string& path, const SourceLimits& limits) {
    // The file may be up to kMaxFactsFileSize, larger than the cap on descriptions.
    const std::string text = ReadWholeFile(path, "facts file", kMaxFactsFileSize);
    const std::string source = "Facts file " + QuoteText(path);
    CheckUtf8File(text, source);
    CsvReader csv(text, source);
    std::vector<std::string> fields;
    size_t line = 0;
    // The first record is the header; a file holding only blank lines has none.
    if (!csv.next(fields, line)) throw EOlapError(source + ": the file is empty");
    // The header line is named in mapping errors, so duplicate or unknown columns point at it.
    const FactColumns cols = MapColumns(fields, dims, measures, source + ", line " + std::to_string(line));
    FactSink sink(b, dims, cols, limits);

    std::vector<double> values(measures.size());
    while (csv.next(fields, line)) {
        const std::string where = source + ", line " + std::to_string(line);
        // Every record must have exactly as many fields as the header, so a trailing comma counts
        // as an extra field.
        if (fields.size() != cols.count)
            throw EOlapError(where + ": " + std::to_string(fields.size()) + " fields where the header has " +
                             std::to_string(cols.count));
        // Measure cells are parsed here; level cells pass to the sink as text.
        for (size_t m = 0; m < measures.size(); ++m)
            values[m] = ParseMeasure(fields[cols.measure[m]], measures[m], where);
        sink.Add(fields, values, where);
    }
}

// Facts from a table or view of an SQLite database:
//
//   facts-sqlite FILE TABLE
//   facts-sqlite "my data/sales.db" "sales 2024"
//
// FILE is relative to the description's folder and opened read-only; FILE and
// TABLE are each written in double quotes when they hold blanks. A
// description has one "facts" or one "facts-sqlite" line. The columns follow
// the CSV header's rules: one per level (named after the level, or
// "Dimension:Level") and one per measure. Level cells hold text or numbers (a
// number's text, e.g. 2024, is the member name), never NULL; measure cells
// hold numbers, text that reads as a number, or NULL for a null. Messages
// name the file, the table and the row (counted from 1 in the table's order).
void LoadSqliteFacts(CubeBuilder& b, const std::vector<DimDecl>& dims, const std::vector<MeasureDecl>& measures,
                     const std::string& path, const std::string& table, const SourceLimits& limits) {
    // Every message below starts with this, naming the table and the file.
    const std::string source = "Facts table " + QuoteText(table) + " in " + QuoteText(path);
    try {
        // The file must exist and be a regular file before SQLite opens it; when the I/O error is
        // rewrapped, only the text after its last ": " is kept.
        if (!cb::rtl::CheckRegularFile(path)) throw EOlapError(source + ": the file does not exist or is not a file");
    } catch (const cb::rtl::EInOutError& e) {
        const std::string m = e.Message();
        throw EOlapError(source + ": the file does not exist or is not a file (" + m.substr(m.rfind(": ") + 2) + ")");
    }
    // SQLite's own memory is part of the read's budget: a view that sorts
    // or groups without end fails in SQLite instead of growing past it.
    const sqlite3_int64 heapBefore = sqlite3_hard_heap_limit64(-1);
    // A negative argument only reads the current hard limit; the new limit is the smaller of the
    // SQLite cap and the facts budget.
    sqlite3_hard_heap_limit64(sqlite3_int64(std::min(limits.maxSqliteBytes, limits.maxFactBytes)));
    // Declared before the database and the statement, so on every exit the statement is finalized
    // and the database closed before the old limit comes back.
    auto restoreHeap = cb::rtl::OnScopeExit([heapBefore] { sqlite3_hard_heap_limit64(heapBefore); });
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(SqliteFileUri(path, false).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // Owns the handle even when the open failed, since SQLite can hand back a handle together with
    // an error; its message is preferred then.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> dbOwner(db, sqlite3_close);
    if (rc != SQLITE_OK)
        throw EOlapError(source + ": cannot open the database (" + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) +
                         ")");
    // A view may run without end: its work is bounded by a budget of
    // steps that grows with each row it yields.
    struct Budget {
        // allowed starts at maxSteps and grows by stepsPerRow for each row returned, so long
        // tables can run while a view that yields nothing for a long time is stopped.
        uint64_t used = 0, allowed = 0;
    } budget{0, limits.maxSteps};
    constexpr int kStepsPerCall = 1000;
    // SQLite calls this about every kStepsPerCall virtual machine steps; a nonzero return
    // interrupts the statement, and sqlite3_step then returns SQLITE_INTERRUPT.
    sqlite3_progress_handler(
        db, kStepsPerCall,
        [](void* p) -> int {
            auto* b = static_cast<Budget*>(p);
            b->used += kStepsPerCall;
            return b->used > b->allowed ? 1 : 0;
        },
        &budget);
    // The table name becomes a quoted identifier with inner double quotes doubled: a"b becomes
    // "a""b", so any name reaches the SELECT as one identifier.
    std::string quoted = "\"";
    for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    const std::string sql = "SELECT * FROM " + quoted;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw EOlapError(source + ": cannot read the table (" + sqlite3_errmsg(db) + ")");
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);

    std::vector<std::string> names;
    // Column names come from the prepared statement, so an empty table can still be checked
    // against the description.
    for (int c = 0; c < sqlite3_column_count(raw); ++c) {
        const char* n = sqlite3_column_name(raw, c);
        names.push_back(n ? n : "");
        CheckUtf8Text(names.back(), source + ": the name of column " + std::to_string(c + 1));
    }
    const FactColumns cols = MapColumns(names, dims, measures, source);
    // SQLite's memory in use counts against the same budget as the builder.
    FactSink sink(b, dims, cols, limits, [] { return size_t(sqlite3_memory_used()); });
    // Marks level columns; their cells are copied as text, while measure columns are read by type
    // below.
    std::vector<bool> isLevel(cols.count, false);
    for (const auto& levels : cols.level)
        for (size_t c : levels) isLevel[c] = true;

    std::vector<std::string> fields(cols.count);
    std::vector<double> values(measures.size());
    // The text is fetched before its byte count, in that order, so the count describes the
    // converted text; a NULL gives an empty string.
    auto text = [&](int c) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
        return p ? std::string(p, size_t(sqlite3_column_bytes(raw, c))) : std::string();
    };
    // Rows count from 1 in the order SQLite returns them, for messages.
    for (size_t row = 1;; ++row) {
        const int step = sqlite3_step(raw);
        if (step == SQLITE_DONE) break;
        const std::string where = source + ", row " + std::to_string(row);
        // Raised by the progress handler above once the step budget is spent.
        if (step == SQLITE_INTERRUPT)
            throw EOlapError(where + ": the source takes too much work (more than " + std::to_string(budget.allowed) +
                             " steps); is it a view that runs without end?");
        // Raised when SQLite reaches the hard heap limit set above.
        if (step == SQLITE_NOMEM)
            throw EOlapError(where + ": the source takes more memory than allowed (" +
                             std::to_string(std::min(limits.maxSqliteBytes, limits.maxFactBytes) >> 20) + " MB)");
        if (step != SQLITE_ROW) throw EOlapError(where + ": cannot read the row (" + sqlite3_errmsg(db) + ")");
        // Each row returned earns more steps for the rows after it.
        budget.allowed += limits.stepsPerRow;
        for (size_t c = 0; c < cols.count; ++c) {
            const int type = sqlite3_column_type(raw, int(c));
            // Binary data is refused in every column, including the ones the description does not
            // read as levels.
            if (type == SQLITE_BLOB) throw EOlapError(where + ": column " + QuoteText(names[c]) + " holds binary data");
            if (isLevel[c]) {
                if (type == SQLITE_NULL) throw EOlapError(where + ": column " + QuoteText(names[c]) + " is NULL");
                // A REAL cell would give a member name with a "."; integers are accepted and their
                // text becomes the name, e.g. 2024 names "2024".
                if (type == SQLITE_FLOAT)
                    throw EOlapError(where + ": column " + QuoteText(names[c]) + " holds the real number " +
                                     text(int(c)) +
                                     ", which cannot name a member (names hold no \".\"); store whole numbers as "
                                     "INTEGER and names as TEXT");
                fields[c] = text(int(c));
                CheckUtf8Text(fields[c], where + ": column " + QuoteText(names[c]));
            }
        }
        for (size_t m = 0; m < measures.size(); ++m) {
            const int c = int(cols.measure[m]);
            // NULL is a null (NaN); numbers are used as they are; text is trimmed and parsed as in
            // CSV.
            switch (sqlite3_column_type(raw, c)) {
            case SQLITE_NULL:
                values[m] = std::nan("");
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                values[m] = sqlite3_column_double(raw, c);
                if (!std::isfinite(values[m]))
                    throw EOlapError(where + ": column " + QuoteText(names[size_t(c)]) + " is not a finite number");
                CheckMeasureValue(values[m], measures[m], where);
                break;
            default:
                const std::string value = text(c);
                CheckUtf8Text(value, where + ": column " + QuoteText(names[size_t(c)]));
                values[m] = ParseMeasure(cb::rtl::Trim(value), measures[m], where);
            }
        }
        sink.Add(fields, values, where);
    }
}

}  // namespace

std::unique_ptr<CubeData> BuildCubeFromDescriptionText(const std::string& text, const std::string& source,
                                                       const std::string& baseDir, const SourceLimits& limits,
                                                       std::vector<std::string>* inputs) {
    // facts holds the file named by either facts keyword; factsTable is filled only for
    // facts-sqlite, and an empty factsTable later selects the CSV reader.
    std::string cubeName, updated, facts, factsTable;  // factsTable: SQLite facts
    std::vector<DimDecl> dims;
    std::vector<MeasureDecl> measures;
    std::vector<CalcDecl> calcs;
    CheckUtf8File(text, source);
    std::istringstream in(text);
    std::string raw;
    size_t lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string where = source + ", line " + std::to_string(lineNo);
        std::string line = cb::rtl::Trim(raw);
        // A byte order mark can only lead the first line.
        if (lineNo == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line = cb::rtl::Trim(line.substr(3));
        line = StripNote(line);
        if (line.empty()) continue;
        // The keyword runs to the first blank or tab; rest is everything after it, trimmed, and
        // empty when the line is only a keyword.
        const size_t sp = line.find_first_of(" \t");
        const std::string keyword = line.substr(0, sp);
        const std::string rest = sp == std::string::npos ? std::string() : cb::rtl::Trim(line.substr(sp));
        // "NAME: value" for dimensions, measures and calculated members.
        auto split = [&](std::string& name, std::string& value) {
            // Splits at the first colon, so a name cannot hold ":", while the value after it can.
            const size_t colon = rest.find(':');
            if (colon == std::string::npos) throw EOlapError(where + ": expected " + QuoteText(keyword + " NAME: ..."));
            name = cb::rtl::Trim(rest.substr(0, colon));
            value = cb::rtl::Trim(rest.substr(colon + 1));
        };
        try {
            if (keyword == "cube") {
                // A second "cube" line is refused; "updated" may repeat and the last one counts.
                if (!cubeName.empty()) throw EOlapError("the cube is named twice");
                CheckName(rest, "cube", "");
                cubeName = rest;
            } else if (keyword == "updated") {
                CheckUpdated(rest);
                updated = rest;
            } else if (keyword == "dimension") {
                DimDecl d;
                std::string value;
                split(d.name, value);
                CheckName(d.name, "dimension", "");
                // Levels are separated by commas and trimmed: "dimension Time: Year, Month" gives
                // Year then Month.
                std::istringstream ls(value);
                std::string level;
                while (std::getline(ls, level, ',')) d.levels.push_back(cb::rtl::Trim(level));
                if (value.empty()) throw EOlapError("dimension \"" + d.name + "\" has no levels");
                for (const std::string& l : d.levels) CheckName(l, "level", "dimension \"" + d.name + "\"");
                CheckDimensionNames(d, dims);
                dims.push_back(std::move(d));
            } else if (keyword == "measure") {
                MeasureDecl m;
                std::string value;
                split(m.name, value);
                CheckName(m.name, "measure", "");
                // The aggregation is the first word of the value; whatever follows is the format,
                // with one pair of surrounding quotes removed: "measure Sales: sum \"#,##0\"".
                const size_t s2 = value.find_first_of(" \t");
                const std::string agg = value.substr(0, s2);
                if (agg == "sum")
                    m.aggregation = Aggregation::Sum;
                else if (agg == "count")
                    m.aggregation = Aggregation::Count;
                else if (agg == "min")
                    m.aggregation = Aggregation::Min;
                else if (agg == "max")
                    m.aggregation = Aggregation::Max;
                else
                    throw EOlapError("unknown aggregation " + QuoteText(agg) + " (sum, count, min or max)");
                m.format = s2 == std::string::npos ? std::string() : Unquote(cb::rtl::Trim(value.substr(s2)));
                CheckFormatLength(m.format);
                CheckMeasureName(m.name, measures, calcs);
                measures.push_back(std::move(m));
            } else if (keyword == "calculated") {
                CalcDecl c;
                std::string value;
                split(c.name, value);
                CheckName(c.name, "calculated member", "");
                // A format is optional and, when given, is a quoted text in front of the
                // expression; it ends at the next quote, so it cannot itself hold one.
                if (!value.empty() && value[0] == '"') {
                    const size_t close = value.find('"', 1);
                    if (close == std::string::npos) throw EOlapError("the format string is not closed");
                    c.format = value.substr(1, close - 1);
                    value = cb::rtl::Trim(value.substr(close + 1));
                }
                CheckFormatLength(c.format);
                if (value.empty()) throw EOlapError("calculated member \"" + c.name + "\" has no expression");
                c.expression = value;
                // Kept for errors found when the member compiles after all lines are read.
                c.line = lineNo;
                CheckMeasureName(c.name, measures, calcs);
                calcs.push_back(std::move(c));
            } else if (keyword == "facts" || keyword == "facts-sqlite") {
                // "facts" and "facts-sqlite" share the check, so only one of them may appear.
                if (!facts.empty()) throw EOlapError("the facts are named twice");
                if (keyword == "facts") {
                    if (rest.empty()) throw EOlapError("the facts file name is missing");
                    facts = Unquote(rest);
                } else {
                    // FILE TABLE, either in double quotes when it holds blanks.
                    size_t end = rest.find_first_of(" \t");
                    // A quoted FILE ends at its closing quote, and end moves past it: "\"my
                    // data/sales.db\" \"sales 2024\"" gives the file my data/sales.db and the
                    // table sales 2024.
                    if (!rest.empty() && rest[0] == '"') {
                        end = rest.find('"', 1);
                        if (end == std::string::npos) throw EOlapError("the database file name is not closed");
                        ++end;
                    }
                    facts = Unquote(rest.substr(0, end));
                    // When FILE is the whole rest (no blank after it), the table is empty and the
                    // line is refused.
                    factsTable = end == std::string::npos ? std::string() : Unquote(cb::rtl::Trim(rest.substr(end)));
                    if (facts.empty() || factsTable.empty()) throw EOlapError("expected \"facts-sqlite FILE TABLE\"");
                }
            } else {
                throw EOlapError("unknown keyword " + QuoteText(keyword) +
                                 " (cube, updated, dimension, measure, calculated, facts or facts-sqlite)");
            }
        } catch (const EOlapError& e) {
            // Messages that already start with this line's position are passed on as they are, so
            // the prefix never appears twice.
            if (std::string(e.what()).compare(0, where.size(), where) == 0) throw;
            throw EOlapError(where + ": " + e.what());
        }
    }
    // Dimensions are optional; a cube name, at least one measure and a facts source are required.
    if (cubeName.empty()) throw EOlapError(source + ": no \"cube\" line");
    if (measures.empty()) throw EOlapError(source + ": no \"measure\" line");
    if (facts.empty()) throw EOlapError(source + ": no \"facts\" or \"facts-sqlite\" line");

    // This builder makes only a fact-free shape for the checks below; the facts go into a second
    // builder.
    CubeBuilder b(cubeName);
    b.SetLastDataUpdate(updated);
    std::unique_ptr<CubeData> shape;
    try {
        for (const DimDecl& d : dims) b.AddDimension(d.name, d.levels);
        for (const MeasureDecl& m : measures) b.AddMeasure(m.name, m.aggregation, m.format);
        for (const CalcDecl& c : calcs) b.AddCalculatedMember(c.name, c.expression, c.format);
        shape = b.Finish();  // checks names across dimensions and measures on an empty cube
    } catch (const EOlapError& e) {
        throw EOlapError(source + ": " + e.what());
    }
    // Calculated members compile against the cube's measures now, not at the
    // first query: unknown names and cycles are errors of the description.
    {
        // The binder resolves names against the checked shape; calculated members get ids after
        // the stored measures.
        mdx::Binder binder(*shape);
        mdx::CalculatedMembers compiled(binder);
        for (size_t i = 0; i < calcs.size(); ++i) {
            try {
                // With three measures, calculated member 0 has id 3, member 1 id 4.
                compiled.Prepare(MemberId(shape->measures.size() + i));
            } catch (const mdx::ECalculatedMemberError& e) {
                // The line of the member whose expression is wrong, which may
                // be one this member uses.
                const size_t at = size_t(e.Member()) - shape->measures.size();
                // Maps the failing member's id back to its declaration: id 4 with three measures
                // gives calcs[1] and its line; at() throws if the id is not a calculated member.
                throw EOlapError(source + ", line " + std::to_string(calcs.at(at).line) + ": " + e.what());
            }
        }
    }
    // Declared exactly as the shape was, which already passed the name checks above.
    CubeBuilder real(cubeName);
    real.SetLastDataUpdate(updated);
    for (const DimDecl& d : dims) real.AddDimension(d.name, d.levels);
    for (const MeasureDecl& m : measures) real.AddMeasure(m.name, m.aggregation, m.format);
    for (const CalcDecl& c : calcs) real.AddCalculatedMember(c.name, c.expression, c.format);
    std::filesystem::path factsPath(facts);
    // A relative facts path is taken from the description's folder; with no folder it stays
    // relative to the current directory.
    if (factsPath.is_relative() && !baseDir.empty()) factsPath = std::filesystem::path(baseDir) / factsPath;
    // The facts file joins the list of inputs before it is read, so it is listed even when the
    // load fails.
    if (inputs) inputs->push_back(factsPath.string());
    if (factsTable.empty())
        LoadCsvFacts(real, dims, measures, factsPath.string(), limits);
    else
        LoadSqliteFacts(real, dims, measures, factsPath.string(), factsTable, limits);
    // The facts are loaded first; nothing of the cube is returned if a row fails.
    return real.Finish();
}

std::unique_ptr<CubeData> BuildCubeFromDescription(const std::string& path, const SourceLimits& limits,
                                                   std::vector<std::string>* inputs) {
    // A description is read under the default size cap.
    const std::string text = ReadWholeFile(path, "cube description");
    if (inputs) inputs->push_back(path);
    // The description's folder is the base for a relative facts path: "cubes/sales.cube" gives
    // "cubes", while a bare file name gives an empty base.
    return BuildCubeFromDescriptionText(text, "Cube description \"" + path + "\"",
                                        std::filesystem::path(path).parent_path().string(), limits, inputs);
}

}  // namespace cb::olap
