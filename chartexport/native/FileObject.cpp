// Binary notation: the signature "DZC1", then per object its class and name
// (a length byte and the characters), its properties (a length byte and
// the name, a kind byte, the value), a zero byte, the number of owned
// objects (32 bits) and those objects. Numbers are little-endian; strings
// and lists carry a 32-bit count. Text notation: see the header.
#include "chartexport/native/FileObject.h"

#include "platform/rtl/LittleEndian.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace cb::chartexport {

namespace {

// Four bytes with no terminating zero, so every use passes the length 4 explicitly.
constexpr char kSignature[4] = {'D', 'Z', 'C', '1'};

bool isIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isIdentChar(char c) {
    return isIdentStart(c) || (c >= '0' && c <= '9');
}
// A name of ASCII letters, digits and underscores that does not start with a digit; empty is
// rejected.
bool isIdentifier(std::string_view s) {
    if (s.empty() || !isIdentStart(s[0])) return false;
    for (char c : s)
        if (!isIdentChar(c)) return false;
    return true;
}
// Dotted names of parts: "Title.Font.Color".
bool isPropertyName(std::string_view s) {
    // The 255-byte limit matches the single length byte the binary notation gives a name. Each
    // dot-separated piece must be an identifier, so "Title.Font.Color" passes, while "a..b", ".a"
    // and "a." fail on their empty piece.
    if (s.empty() || s.size() > 255) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = s.find('.', start);
        // When no dot remains, substr with npos takes the rest of the name as the last piece.
        if (!isIdentifier(s.substr(start, dot == std::string_view::npos ? dot : dot - start))) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

// Checks each sequence's lead byte, its continuation bytes and the code point they form. Overlong
// forms, surrogates and values above U+10FFFF fail, as does a sequence cut off by the end of the
// text.
bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte announces; -1 marks a byte that
        // cannot start a sequence.
        int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // Leads 0xC0 and 0xC1 can only start overlong two-byte forms, and leads above 0xF4 start
        // values beyond U+10FFFF. The last test needs i + n < size when n > 0. For example,
        // "\xE2\x82" has i = 0, n = 2 and size 2, so it fails.
        if (n < 0 || (n == 1 && c < 0xC2) || (n == 3 && c > 0xF4) || i + std::size_t(n) >= s.size() + (n ? 0 : 1))
            return false;
        // Keeps the lead byte's payload bits: the mask is 0x1F for two-byte, 0x0F for three-byte
        // and 0x07 for four-byte sequences.
        std::uint32_t cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        // Catches overlong three- and four-byte forms and surrogates, which the lead byte alone
        // cannot reveal. For example, E0 80 80 decodes to 0, which is below 0x800, so it fails.
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += std::size_t(n) + 1;
    }
    return true;
}

// --- binary writer ---

void put8(std::string& out, unsigned v) {
    out += char(v & 0xFF);
}
void putShort(std::string& out, const std::string& s) {
    // Throws rather than truncating, since one length byte holds at most 255. The message shows
    // only the first 40 bytes of the name.
    if (s.size() > 255) throw EFileFormat("the name \"" + s.substr(0, 40) + "...\" is longer than 255 bytes");
    put8(out, unsigned(s.size()));
    out += s;
}
void putLong(std::string& out, const std::string& s) {
    cb::rtl::AppendLE32(out, std::uint32_t(s.size()));
    out += s;
}

// Writes the fields in the order TBinaryReader::Object reads them: class, name, the properties, a
// zero byte, the child count, then each child depth-first.
void writeObject(std::string& out, const TFileObject& o) {
    putShort(out, o.ClassName);
    putShort(out, o.Name);
    for (const TFileProperty& p : o.Properties) {
        putShort(out, p.Name);
        const TFileValue& v = p.Value;
        // The kind byte is the enum's value, 0 to 6; the reader rejects anything above vkBinary.
        put8(out, v.Kind);
        switch (v.Kind) {
        case TFileValue::vkInteger:
            // The signed value is stored through its unsigned two's-complement form; the reader
            // converts it back the same way.
            cb::rtl::AppendLE64(out, std::uint64_t(v.Integer));
            break;
        case TFileValue::vkDouble: {
            // The double's bit pattern is copied byte for byte, so the reader's memcpy restores
            // exactly the same value, including -0 and NaN.
            std::uint64_t bits;
            std::memcpy(&bits, &v.Double, 8);
            cb::rtl::AppendLE64(out, bits);
            break;
        }
        case TFileValue::vkString:
        // Text and binary share one layout; only the reader tells them apart, by checking UTF-8
        // for vkString alone.
        case TFileValue::vkBinary:
            putLong(out, v.Text);
            break;
        case TFileValue::vkBoolean:
            put8(out, v.Boolean ? 1 : 0);
            break;
        case TFileValue::vkStrings:
            cb::rtl::AppendLE32(out, std::uint32_t(v.Strings.size()));
            for (const std::string& s : v.Strings) putLong(out, s);
            break;
        case TFileValue::vkIntegers:
            cb::rtl::AppendLE32(out, std::uint32_t(v.Integers.size()));
            for (std::int64_t i : v.Integers) cb::rtl::AppendLE64(out, std::uint64_t(i));
            break;
        }
    }
    // Reads back as an empty property name, which is how the reader knows the properties have
    // ended.
    put8(out, 0);
    cb::rtl::AppendLE32(out, std::uint32_t(o.Children.size()));
    for (const TFileObject& c : o.Children) writeObject(out, c);
}

// --- binary reader ---

class TBinaryReader {
public:
    // offset only shifts the byte positions shown in messages; FAt counts from the start of bytes.
    TBinaryReader(std::string_view bytes, std::size_t offset) : FBytes(bytes), FOffset(offset) {}

    // Reads one object and, recursively, its children. Each nesting level adds one to depth, and a
    // depth beyond kMaxFileDepth fails before anything is read.
    TFileObject Object(int depth) {
        if (depth > kMaxFileDepth) fail("objects nest deeper than " + std::to_string(kMaxFileDepth) + " levels");
        TFileObject o;
        o.ClassName = Short();
        // The class must be an identifier. The name may be any UTF-8 text, including empty.
        if (!isIdentifier(o.ClassName)) fail("a class name is not a name");
        o.Name = Short();
        if (!validUtf8(o.Name)) fail("the name of a " + o.ClassName + " is not UTF-8 text");
        // Records the names already read so that a repeated property fails; std::less<> allows
        // lookups without building a key.
        std::map<std::string, bool, std::less<>> seen;
        for (;;) {
            std::string name = Short();
            // An empty name is the zero byte writeObject puts after the last property.
            if (name.empty()) break;
            if (!isPropertyName(name)) fail("a property name of " + o.ClassName + " is not a name");
            if (!seen.emplace(name, true).second) fail("property " + name + " of " + o.ClassName + " twice");
            o.Properties.push_back({std::move(name), Value()});
        }
        const std::uint32_t children = U32();
        // Each object takes at least seven bytes.
        if (children > Left() / 7) fail(std::to_string(children) + " owned objects do not fit the file");
        o.Children.reserve(children);
        for (std::uint32_t i = 0; i < children; ++i) o.Children.push_back(Object(depth + 1));
        return o;
    }

    std::size_t Left() const { return FBytes.size() - FAt; }
    // Positions are absolute. ReadFileBinary passes offset + 4, so a failure on the first byte
    // after the signature reports offset + 4.
    [[noreturn]] void fail(const std::string& what) const {
        throw EFileFormat(what + " (at byte " + std::to_string(FOffset + FAt) + ")");
    }

private:
    TFileValue Value() {
        TFileValue v;
        const unsigned kind = U8();
        // vkBinary is the last enumerator, so this rejects every unknown kind before the cast.
        if (kind > TFileValue::vkBinary) fail("unknown kind of value " + std::to_string(kind));
        v.Kind = TFileValue::TKind(kind);
        switch (v.Kind) {
        case TFileValue::vkInteger:
            v.Integer = std::int64_t(U64());
            break;
        case TFileValue::vkDouble: {
            const std::uint64_t bits = U64();
            std::memcpy(&v.Double, &bits, 8);
            break;
        }
        case TFileValue::vkString:
            v.Text = Long();
            if (!validUtf8(v.Text)) fail("a text is not UTF-8");
            break;
        case TFileValue::vkBinary:
            v.Text = Long();
            break;
        case TFileValue::vkBoolean: {
            const unsigned b = U8();
            // Only 0 and 1 are accepted, so a Boolean written and read back is always
            // byte-identical.
            if (b > 1) fail("a Boolean of " + std::to_string(b));
            v.Boolean = b == 1;
            break;
        }
        case TFileValue::vkStrings: {
            const std::uint32_t n = U32();
            // Each line needs at least its 4-byte length, so a count above Left()/4 cannot fit.
            // The check runs before reserve.
            if (n > Left() / 4) fail(std::to_string(n) + " lines do not fit the file");
            v.Strings.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                v.Strings.push_back(Long());
                if (!validUtf8(v.Strings.back())) fail("a line is not UTF-8");
            }
            break;
        }
        case TFileValue::vkIntegers: {
            const std::uint32_t n = U32();
            // Each number takes exactly 8 bytes.
            if (n > Left() / 8) fail(std::to_string(n) + " numbers do not fit the file");
            v.Integers.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) v.Integers.push_back(std::int64_t(U64()));
            break;
        }
        }
        return v;
    }
    // Every read goes through this check first, so FAt never passes the end of FBytes and Left()
    // cannot wrap.
    void need(std::size_t n) const {
        if (Left() < n) fail("the file ends early");
    }
    unsigned U8() {
        need(1);
        return static_cast<unsigned char>(FBytes[FAt++]);
    }
    std::uint32_t U32() {
        need(4);
        const std::uint32_t v = cb::rtl::GetLE32(FBytes.data() + FAt);
        FAt += 4;
        return v;
    }
    std::uint64_t U64() {
        need(8);
        const std::uint64_t v = cb::rtl::GetLE64(FBytes.data() + FAt);
        FAt += 8;
        return v;
    }
    // One length byte followed by up to 255 bytes, copied out of the view.
    std::string Short() {
        const unsigned n = U8();
        need(n);
        std::string s(FBytes.substr(FAt, n));
        FAt += n;
        return s;
    }
    // A 32-bit length followed by that many bytes; need rejects a length that reaches past the end
    // before anything is copied.
    std::string Long() {
        const std::uint32_t n = U32();
        need(n);
        std::string s(FBytes.substr(FAt, n));
        FAt += n;
        return s;
    }

    // A view into the caller's bytes, which must outlive the reader. ReadFileBinary keeps both
    // within one call.
    std::string_view FBytes;
    std::size_t FOffset;
    std::size_t FAt = 0;
};

// --- text writer ---

std::string quoted(const std::string& s) {
    // The loop would produce nothing for an empty text, and TTextReader::String needs at least one
    // piece.
    if (s.empty()) return "''";
    std::string out;
    bool open = false;
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            if (open) out += '\'';
            open = false;
            out += '#' + std::to_string(c);
            continue;
        }
        if (!open) out += '\'';
        open = true;
        out += ch == '\'' ? std::string("''") : std::string(1, ch);
    }
    if (open) out += '\'';
    return out;
}

// std::to_chars gives the shortest text that reads back as the same double. ".0" is added when
// that text has no '.', 'e' or 'n', so 3.0 is written as "3.0" and is read back as a double, not
// an integer.
std::string doubleText(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".en") == std::string::npos) s += ".0";  // "n": inf and nan
    return s;
}

// Each level indents two spaces more. Properties sit one step in, and list lines and hex rows sit
// two steps in.
void writeText(std::string& out, const TFileObject& o, int indent) {
    const std::string pad(std::size_t(indent) * 2, ' ');
    out += pad + "object ";
    // An empty name is left out, and TTextReader then takes the single word as the class. A name
    // that is not an identifier is quoted, which the reader accepts before the ':'.
    if (!o.Name.empty()) out += (isIdentifier(o.Name) ? o.Name : quoted(o.Name)) + ": ";
    out += o.ClassName + "\r\n";
    const std::string inner = pad + "  ", deeper = inner + "  ";
    for (const TFileProperty& p : o.Properties) {
        out += inner + p.Name + " = ";
        const TFileValue& v = p.Value;
        switch (v.Kind) {
        case TFileValue::vkInteger:
            out += std::to_string(v.Integer);
            break;
        case TFileValue::vkDouble:
            out += doubleText(v.Double);
            break;
        case TFileValue::vkString:
            out += quoted(v.Text);
            break;
        case TFileValue::vkBoolean:
            out += v.Boolean ? "True" : "False";
            break;
        case TFileValue::vkStrings:
            out += "(";
            for (const std::string& s : v.Strings) out += "\r\n" + deeper + quoted(s);
            out += ")";
            break;
        case TFileValue::vkIntegers:
            out += "[";
            for (std::size_t i = 0; i < v.Integers.size(); ++i) out += (i ? ", " : "") + std::to_string(v.Integers[i]);
            out += "]";
            break;
        case TFileValue::vkBinary: {
            out += "{";
            static const char kHex[] = "0123456789ABCDEF";
            for (std::size_t i = 0; i < v.Text.size(); ++i) {
                // Starts a new line every 32 bytes, that is, every 64 hex digits.
                if (i % 32 == 0) out += "\r\n" + deeper;
                const unsigned char c = static_cast<unsigned char>(v.Text[i]);
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
            out += "}";
            break;
        }
        }
        out += "\r\n";
    }
    // Children come after all properties, as TTextReader requires.
    for (const TFileObject& c : o.Children) writeText(out, c, indent + 1);
    out += pad + "end\r\n";
}

// --- text reader ---

class TTextReader {
public:
    explicit TTextReader(std::string_view text) : FText(text) {}

    TFileObject Object(int depth) {
        if (depth > kMaxFileDepth) fail("objects nest deeper than " + std::to_string(kMaxFileDepth) + " levels");
        if (Word() != "object") fail("\"object\" expected");
        TFileObject o;
        skipBlanks();
        // The first token is the name when a ':' follows it, otherwise the class. So "object
        // Chart1: TChart" and "object TChart" both parse.
        std::string first = peek() == '\'' || peek() == '#' ? String() : Word();
        skipBlanks();
        if (peek() == ':') {
            ++FAt;
            o.Name = std::move(first);
            o.ClassName = Word();
        } else {
            o.ClassName = std::move(first);
        }
        if (!isIdentifier(o.ClassName)) fail("a class name expected");
        if (!validUtf8(o.Name)) fail("the object's name is not UTF-8 text");
        std::map<std::string, bool, std::less<>> seen;
        for (;;) {
            skipBlanks();
            const std::size_t at = FAt;
            std::string word = Word();
            // "end" closes this object, and "object" starts a child, so the text notation treats
            // both words as keywords where a property name would stand.
            if (word == "end") return o;
            if (word == "object") {
                // Rewinds to before "object", so the recursive call reads the keyword itself.
                FAt = at;
                o.Children.push_back(Object(depth + 1));
                continue;
            }
            // Properties must come before owned objects, matching the order writeText uses.
            if (!o.Children.empty()) fail("property " + word + " after an owned object");
            if (!isPropertyName(word)) fail("a property name expected");
            if (!seen.emplace(word, true).second) fail("property " + word + " twice");
            expect('=');
            o.Properties.push_back({std::move(word), Value()});
        }
    }

    // After the root's "end", only blanks may remain.
    void End() {
        skipBlanks();
        if (FAt != FText.size()) fail("text after the last \"end\"");
    }

    [[noreturn]] void fail(const std::string& what) const {
        int line = 1;
        for (std::size_t i = 0; i < FAt && i < FText.size(); ++i) line += FText[i] == '\n';
        throw EFileFormat(what + " (line " + std::to_string(line) + ")");
    }

private:
    // Returns '\0' at the end of the text, which matches no token, so the caller fails instead of
    // reading past the end.
    char peek() const { return FAt < FText.size() ? FText[FAt] : '\0'; }
    void skipBlanks() {
        while (FAt < FText.size() &&
               (FText[FAt] == ' ' || FText[FAt] == '\t' || FText[FAt] == '\r' || FText[FAt] == '\n'))
            ++FAt;
    }
    void expect(char c) {
        skipBlanks();
        if (peek() != c) fail(std::string("\"") + c + "\" expected");
        ++FAt;
    }
    // A name, possibly dotted.
    std::string Word() {
        skipBlanks();
        const std::size_t start = FAt;
        while (FAt < FText.size() && (isIdentChar(FText[FAt]) || FText[FAt] == '.')) ++FAt;
        if (FAt == start) fail("a name expected");
        return std::string(FText.substr(start, FAt - start));
    }
    // Quoted pieces and #n characters, side by side.
    std::string String() {
        skipBlanks();
        std::string s;
        bool any = false;
        for (;;) {
            if (peek() == '\'') {
                ++FAt;
                for (;;) {
                    if (FAt >= FText.size() || FText[FAt] == '\n' || FText[FAt] == '\r') fail("a text does not end");
                    if (FText[FAt] == '\'') {
                        // Two quotes inside a quoted piece stand for one quote character.
                        if (FAt + 1 < FText.size() && FText[FAt + 1] == '\'') {
                            s += '\'';
                            FAt += 2;
                            continue;
                        }
                        ++FAt;
                        break;
                    }
                    s += FText[FAt++];
                }
            } else if (peek() == '#') {
                ++FAt;
                unsigned v = 0;
                // from_chars reads a decimal number 0 to 255 and rejects a sign. Values of 128 and
                // above add raw bytes, which the caller checks for UTF-8 afterwards.
                const auto r = std::from_chars(FText.data() + FAt, FText.data() + FText.size(), v);
                if (r.ec != std::errc() || v > 255) fail("a character number expected after \"#\"");
                FAt = std::size_t(r.ptr - FText.data());
                s += char(v);
            } else {
                break;
            }
            any = true;
        }
        if (!any) fail("a text expected");
        return s;
    }
    // The first character picks the value's kind: a quote or # for text, ( for lines, [ for
    // numbers, { for hex bytes, a sign or digit for a number, and a letter or underscore for True,
    // False or another name.
    TFileValue Value() {
        skipBlanks();
        const char c = peek();
        if (c == '\'' || c == '#') {
            TFileValue v = TFileValue::Of(String());
            if (!validUtf8(v.Text)) fail("a text is not UTF-8");
            return v;
        }
        if (c == '(') {
            ++FAt;
            std::vector<std::string> lines;
            for (;;) {
                skipBlanks();
                if (peek() == ')') break;
                lines.push_back(String());
                if (!validUtf8(lines.back())) fail("a line is not UTF-8");
            }
            ++FAt;
            return TFileValue::Of(std::move(lines));
        }
        if (c == '[') {
            ++FAt;
            std::vector<std::int64_t> numbers;
            skipBlanks();
            // An empty list "[]" gives no numbers.
            if (peek() != ']')
                for (;;) {
                    numbers.push_back(IntegerValue());
                    skipBlanks();
                    if (peek() == ']') break;
                    expect(',');
                }
            ++FAt;
            return TFileValue::Of(std::move(numbers));
        }
        if (c == '{') {
            // Hex digits may be in either case, with blanks allowed anywhere, even between the two
            // digits of one byte. An odd digit count fails.
            ++FAt;
            std::string bytes;
            int half = -1;
            for (;;) {
                if (FAt >= FText.size()) fail("binary data does not end");
                const char h = FText[FAt++];
                if (h == '}') break;
                if (h == ' ' || h == '\r' || h == '\n' || h == '\t') continue;
                int d = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                               : -1;
                if (d < 0) fail("a hexadecimal digit expected");
                if (half < 0) {
                    half = d;
                } else {
                    bytes += char(half << 4 | d);
                    half = -1;
                }
            }
            if (half >= 0) fail("binary data of an odd number of digits");
            return TFileValue::Bytes(std::move(bytes));
        }
        // Takes the whole token, letters and signs included, so "1e+20" and "-2.5" are single
        // tokens. A token with no '.', 'e' or 'E', such as "-12", is read as an integer.
        if (c == '-' || c == '+' || (c >= '0' && c <= '9')) {
            std::size_t end = FAt + 1;
            while (end < FText.size() &&
                   (isIdentChar(FText[end]) || FText[end] == '.' || FText[end] == '-' || FText[end] == '+'))
                ++end;
            const std::string_view number = FText.substr(FAt, end - FAt);
            if (number.find_first_of(".eE") == std::string_view::npos) return TFileValue::Of(IntegerValue());
            double d = 0;
            // std::from_chars does not accept a leading '+', so it is skipped here.
            const char* first = number.data() + (number[0] == '+' ? 1 : 0);
            const auto r = std::from_chars(first, number.data() + number.size(), d);
            // The whole token must be the number, so "1.2.3" fails instead of leaving ".3" behind.
            if (r.ec != std::errc() || r.ptr != number.data() + number.size()) fail("a number expected");
            FAt = end;
            return TFileValue::Of(d);
        }
        if (!isIdentChar(c)) fail("a value expected");
        const std::string word = Word();
        if (word == "True") return TFileValue::Of(true);
        if (word == "False") return TFileValue::Of(false);
        // Any other name (a colour's, an older file's border style) is
        // read as its text; the property reading it says whether it fits.
        return TFileValue::Of(word);
    }
    // A number followed straight away by a name character or '.' fails. So "[1.5]" fails here, as
    // does "12abc". A value beyond int64 fails through from_chars' range error.
    std::int64_t IntegerValue() {
        skipBlanks();
        if (peek() == '+') ++FAt;
        std::int64_t v = 0;
        const auto r = std::from_chars(FText.data() + FAt, FText.data() + FText.size(), v);
        if (r.ec != std::errc()) fail("a whole number expected");
        FAt = std::size_t(r.ptr - FText.data());
        if (isIdentChar(peek()) || peek() == '.') fail("a whole number expected");
        return v;
    }

    std::string_view FText;
    std::size_t FAt = 0;
};

}  // namespace

// Each factory sets Kind and its own field only and leaves every other field at its default. So
// the defaulted operator== compares two equal values as equal.
TFileValue TFileValue::Of(std::int64_t v) {
    TFileValue s;
    s.Kind = vkInteger;
    s.Integer = v;
    return s;
}
TFileValue TFileValue::Of(double v) {
    TFileValue s;
    s.Kind = vkDouble;
    s.Double = v;
    return s;
}
TFileValue TFileValue::Of(bool v) {
    TFileValue s;
    s.Kind = vkBoolean;
    s.Boolean = v;
    return s;
}
TFileValue TFileValue::Of(std::string v) {
    TFileValue s;
    s.Kind = vkString;
    s.Text = std::move(v);
    return s;
}
TFileValue TFileValue::Of(std::vector<std::string> v) {
    TFileValue s;
    s.Kind = vkStrings;
    s.Strings = std::move(v);
    return s;
}
TFileValue TFileValue::Of(std::vector<std::int64_t> v) {
    TFileValue s;
    s.Kind = vkIntegers;
    s.Integers = std::move(v);
    return s;
}
// A separate name because Of(std::string) makes text. Binary bytes share the Text field under
// vkBinary.
TFileValue TFileValue::Bytes(std::string bytes) {
    TFileValue s;
    s.Kind = vkBinary;
    s.Text = std::move(bytes);
    return s;
}

// Returns the first property with this name, or null. Both readers reject repeated names, so a
// read object has at most one match.
const TFileValue* TFileObject::Find(std::string_view name) const {
    for (const TFileProperty& p : Properties)
        if (p.Name == name) return &p.Value;
    return nullptr;
}

std::string WriteFileBinary(const TFileObject& object) {
    std::string out(kSignature, 4);
    writeObject(out, object);
    return out;
}

// The reader sees only the bytes after the signature but reports positions from the start of the
// file. Bytes left over after the root object fail.
TFileObject ReadFileBinary(std::string_view bytes, std::size_t offset) {
    if (bytes.size() < 4 || bytes.substr(0, 4) != std::string_view(kSignature, 4))
        throw EFileFormat("the stored chart does not begin with its signature");
    TBinaryReader reader(bytes.substr(4), offset + 4);
    TFileObject o = reader.Object(0);
    if (reader.Left() != 0) reader.fail(std::to_string(reader.Left()) + " bytes after the chart");
    return o;
}

std::string WriteFileText(const TFileObject& object) {
    std::string out;
    writeText(out, object, 0);
    return out;
}

// End rejects anything but blanks after the root object's "end".
TFileObject ReadFileText(std::string_view text) {
    TTextReader reader(text);
    TFileObject o = reader.Object(0);
    reader.End();
    return o;
}

}  // namespace cb::chartexport
