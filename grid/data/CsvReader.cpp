#include "grid/data/CsvReader.h"

#include "grid/util/TextUtils.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace cb::grid {

namespace {

constexpr std::array<char, 5> kCandidates{',', ';', '#', '\t', '|'};

std::string_view LineAt(std::string_view text, std::size_t& pos) {
    std::size_t start = pos;
    while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
    std::string_view line = text.substr(start, pos - start);
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    return line;
}

// Runs of c of odd length (a run ending the line counts too).
int OddRuns(std::string_view line, char c) {
    int count = 0;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] != c) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && line[j] == c) ++j;
        if ((j - i) % 2 == 1 || j == line.size()) ++count;
        i = j;
    }
    return count;
}

int Occurrences(std::string_view line, char c) {
    return int(std::count(line.begin(), line.end(), c));
}

// One field as it lies in the text: its characters before doubled quotes
// are reduced, and where reading goes on.
struct TFieldSpan {
    std::size_t Begin = 0, End = 0;
    bool HasQuote = false;  // quotes in Begin .. End to reduce
    std::size_t Next = 0;
    bool RecordEnds = false;
};

class TFieldScanner {
public:
    TFieldScanner(std::string_view text, char delimiter, TCsvQuoteSearch& quotes)
        : FText(text.data()), FSize(text.size()), FHasDelim(delimiter != kNoCsvDelimiter),
          // Without a delimiter only line ends end a field.
          FStop(FHasDelim ? delimiter : '\n'), FQuotes(quotes) {}

    // The field at pos, which is not at a line end.
    TFieldSpan Scan(std::size_t pos) {
        TFieldSpan f;
        if (FText[pos] != '"') {
            f.Begin = pos;
            f.End = FieldEnd(pos, f.HasQuote);
            Finish(f, f.End);
            DropLastQuote(f);
            return f;
        }
        const std::size_t open = pos + 1;
        const std::size_t close = FQuotes.ClosingQuote(open);
        std::size_t lineBreak = open;
        const std::size_t limit = std::min(close, FSize);
        while (lineBreak < limit && FText[lineBreak] != '\r' && FText[lineBreak] != '\n') ++lineBreak;
        const bool sameLine = close != std::string_view::npos && lineBreak == close;
        const bool closed = close != std::string_view::npos && (close + 1 >= FSize || EndsField(FText[close + 1]));
        f.Begin = open;
        if (closed) {
            // Closed where the field ends: on its line, or on a later one.
            f.End = close;
            f.HasQuote = std::memchr(FText + open, '"', close - open) != nullptr;
            Finish(f, close + 1);
        } else if (sameLine) {
            // Text after the closing quote: the field runs on to the
            // delimiter and keeps it.
            bool more = false;
            f.End = FieldEnd(close + 1, more);
            f.HasQuote = true;
            Finish(f, f.End);
            DropLastQuote(f);
        } else {
            // No closing quote on the line: the rest of the field on it.
            f.End = FieldEnd(open, f.HasQuote);
            Finish(f, f.End);
            DropLastQuote(f);
        }
        return f;
    }

private:
    bool IsDelimiter(char c) const { return FHasDelim && c == FStop; }
    bool EndsField(char c) const { return c == FStop || c == '\r' || c == '\n'; }

    std::size_t FieldEnd(std::size_t p, bool& quote) const {
        bool q = false;
        for (; p < FSize; ++p) {
            const char c = FText[p];
            if (c == FStop || c == '\r' || c == '\n') break;
            q |= c == '"';
        }
        quote = quote || q;
        return p;
    }

    // The last field of a line that is not quoted whole loses one trailing
    // quote (a line's rest "x" and x" both read x); after Finish, which
    // reads on from the field's end.
    void DropLastQuote(TFieldSpan& f) const {
        const bool lastOfLine = f.End >= FSize || FText[f.End] == '\r' || FText[f.End] == '\n';
        if (lastOfLine && f.End > f.Begin && FText[f.End - 1] == '"') --f.End;
    }

    // Reading goes on after the delimiter at p, or the record ends at the
    // line end there. A delimiter that ends the line adds no field.
    void Finish(TFieldSpan& f, std::size_t p) const {
        if (p < FSize && IsDelimiter(FText[p])) {
            ++p;
            if (p < FSize && FText[p] != '\r' && FText[p] != '\n') {
                f.Next = p;
                return;
            }
        }
        if (p < FSize && FText[p] == '\r') ++p;
        if (p < FSize && FText[p] == '\n') ++p;
        f.Next = p;
        f.RecordEnds = true;
    }

    const char* FText;
    std::size_t FSize;
    bool FHasDelim;
    char FStop;
    TCsvQuoteSearch& FQuotes;  // local
};

// An empty line: a record without fields; the position after it.
bool EmptyLine(std::string_view text, std::size_t& pos) {
    if (text[pos] != '\r' && text[pos] != '\n') return false;
    if (text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    return true;
}

}  // namespace

std::string_view SkipByteOrderMark(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

namespace {

// UTF-16 with no byte order mark shows in its NULs: text holds none, and
// the high bytes of ASCII letters are NUL in every other place. little
// tells which place. A quarter of the first characters must be ASCII.
bool LooksLikeUtf16(std::string_view bytes, bool& little) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), 65536) & ~std::size_t(1);
    std::size_t even = 0, odd = 0;
    for (std::size_t i = 0; i < n; i += 2) {
        even += bytes[i] == 0;
        odd += bytes[i + 1] == 0;
    }
    const std::size_t pairs = n / 2;
    if (pairs == 0) return false;
    if (odd * 4 >= pairs && even * 8 < odd) {
        little = true;
        return true;
    }
    if (even * 4 >= pairs && odd * 8 < even) {
        little = false;
        return true;
    }
    return false;
}

void PutUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool DecodeWideText(std::string_view bytes, std::string& out) {
    if (bytes.size() < 2) return false;
    const auto byte = [&](std::size_t i) { return unsigned(static_cast<unsigned char>(bytes[i])); };
    // UTF-32's marks first: its little endian mark begins as UTF-16's.
    std::size_t width = 2, i = 2;
    bool little = true;
    if (bytes.size() >= 4 && byte(0) == 0xFF && byte(1) == 0xFE && byte(2) == 0 && byte(3) == 0) {
        width = 4;
        i = 4;
    } else if (bytes.size() >= 4 && byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF) {
        width = 4;
        i = 4;
        little = false;
    } else if (byte(0) == 0xFF && byte(1) == 0xFE) {
        little = true;
    } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
        little = false;
    } else if (LooksLikeUtf16(bytes, little)) {
        i = 0;
    } else {
        return false;
    }
    constexpr unsigned kReplacement = 0xFFFD;
    out.clear();
    out.reserve(bytes.size() / width * 3);
    if (width == 4) {
        for (; i + 3 < bytes.size(); i += 4) {
            const unsigned u = little ? byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24
                                      : byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3);
            PutUtf8(out, u > 0x10FFFF || (u >= 0xD800 && u < 0xE000) ? kReplacement : u);
        }
        if (i < bytes.size()) PutUtf8(out, kReplacement);
        return true;
    }
    const auto unit = [&](std::size_t k) { return little ? byte(k) | byte(k + 1) << 8 : byte(k) << 8 | byte(k + 1); };
    for (; i + 1 < bytes.size(); i += 2) {
        const unsigned u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            const unsigned low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                PutUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        PutUtf8(out, u >= 0xD800 && u < 0xE000 ? kReplacement : u);
    }
    if (i < bytes.size()) PutUtf8(out, kReplacement);
    return true;
}

std::string_view CsvTextOf(std::string_view bytes, bool oem, std::string& storage, bool& ownsText) {
    ownsText = DecodeWideText(bytes, storage);
    std::string_view text = ownsText ? std::string_view(storage) : SkipByteOrderMark(bytes);
    if (!ownsText && oem) {
        storage.assign(text);
        OemToAnsiText(storage);
        text = storage;
        ownsText = true;
    }
    return text;
}

char GuessCsvDelimiter(std::string_view text) {
    std::size_t pos = 0;
    std::string_view first = LineAt(text, pos);
    // A text of one line has an empty second line.
    std::string_view second = pos < text.size() ? LineAt(text, pos) : std::string_view{};
    char best = 0;
    int bestCount = 0;
    for (auto count : {OddRuns, Occurrences}) {
        for (char c : kCandidates) {
            int a = count(first, c);
            int b = count(second, c);
            if (a == b && a > bestCount) {
                best = c;
                bestCount = a;
            }
        }
        if (best) return best;
    }
    for (char c : kCandidates) {
        int m = std::max(Occurrences(first, c), Occurrences(second, c));
        if (m > bestCount) {
            best = c;
            bestCount = m;
        }
    }
    return best ? best : kNoCsvDelimiter;
}

std::size_t TCsvQuoteSearch::ClosingQuote(std::size_t from) {
    const char* s = FText.data();
    const std::size_t n = FText.size();
    // The run the field's text begins with.
    std::size_t p = from;
    while (p < n && s[p] == '"') ++p;
    if ((p - from) % 2 == 1) return p - 1;
    // From here every run is seen whole. The last search went through only
    // runs of even length up to what it found: from a place it passed, the
    // answer is the same.
    if (FFrom != std::string_view::npos && FFrom <= p && (FHit == std::string_view::npos || p <= FHit)) return FHit;
    FFrom = p;
    for (;;) {
        const void* q = p < n ? std::memchr(s + p, '"', n - p) : nullptr;
        if (!q) return FHit = std::string_view::npos;
        std::size_t at = std::size_t(static_cast<const char*>(q) - s);
        std::size_t end = at;
        while (end < n && s[end] == '"') ++end;
        if ((end - at) % 2 == 1) return FHit = end - 1;
        p = end;
    }
}

TCsvReader::TCsvReader(std::string_view text, char delimiter) : FText(text), FDelim(delimiter), FQuotes(text) {}

bool TCsvReader::NextRecord() {
    // Fields the caller did not read are skipped.
    std::string_view skipped;
    while (NextField(skipped)) {}
    if (FPos >= FText.size()) return false;
    FRecordDone = false;
    FFieldIndex = 0;
    return true;
}

bool TCsvReader::NextField(std::string_view& field) {
    if (FRecordDone) return false;
    if (FFieldIndex == 0 && (FPos >= FText.size() || EmptyLine(FText, FPos))) {
        FRecordDone = true;
        return false;
    }
    ++FFieldIndex;
    const TFieldSpan f = TFieldScanner(FText, FDelim, FQuotes).Scan(FPos);
    FPos = f.Next;
    FRecordDone = f.RecordEnds;
    const std::string_view raw = FText.substr(f.Begin, f.End - f.Begin);
    if (!f.HasQuote || raw.find("\"\"") == std::string_view::npos) {
        field = raw;
        return true;
    }
    // A doubled quote stands for one.
    FBuffer.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        FBuffer += raw[i];
        if (raw[i] == '"' && i + 1 < raw.size() && raw[i + 1] == '"') ++i;
    }
    field = FBuffer;
    return true;
}

TCsvShape MeasureCsv(std::string_view text, char delimiter) {
    // The reader's walk without producing fields: the import's sizing pass.
    TCsvShape shape;
    TCsvQuoteSearch quotes(text);
    TFieldScanner scanner(text, delimiter, quotes);
    std::size_t pos = 0;
    while (pos < text.size()) {
        ++shape.Records;
        int fields = 0;
        if (!EmptyLine(text, pos)) {
            for (;;) {
                ++fields;
                const TFieldSpan f = scanner.Scan(pos);
                pos = f.Next;
                if (f.RecordEnds) break;
            }
        }
        shape.MaxFields = std::max(shape.MaxFields, std::max(fields, 1));
    }
    return shape;
}

}  // namespace cb::grid
