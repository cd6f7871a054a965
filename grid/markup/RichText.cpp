// A small RTF reader and writer. The reader walks the text once, in time
// proportional to its length: groups push and pop the character format,
// control words change it, text goes into the current paragraph as spans of
// one format. Font and colour tables are read into lists that "\fN" and
// "\cfN" index; every other destination is skipped whole. A document is
// built from what was read in one edit, and for drawing only from what can
// show.
#include "grid/markup/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace cb::grid {

namespace {

// Windows-1252 for 0x80..0x9F; the rest of the upper half is Latin-1.
char16_t FromCp1252(unsigned char c) {
    static const char16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                       0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
    return c;
}

// Bytes that end a run of plain characters, and the character of each byte.
struct Tables {
    bool Special[256] = {};
    char16_t Chars[256] = {};
};

const Tables& TablesOf() {
    static const Tables kTables = [] {
        Tables r;
        for (const char c : {'{', '}', '\\', '\r', '\n'}) r.Special[(unsigned char)c] = true;
        for (int b = 0; b < 256; ++b) r.Chars[b] = FromCp1252((unsigned char)b);
        return r;
    }();
    return kTables;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class TDest : std::uint8_t {
    Text,
    FontTable,
    ColorTable,
    Skip
};

struct TGroupState {
    TDest Dest = TDest::Text;
    bool Bold = false, Italic = false, Underline = false;
    int Font = -1;
    int Color = 0;
    int HalfPoints = 0;
    int SkipAfterUnicode = 1;
};

// The control words the reader knows, looked up once per word.
enum class TWord : std::uint8_t {
    Other,
    FontTbl,
    ColorTbl,
    Skip,
    Red,
    Green,
    Blue,
    F,
    B,
    I,
    Ul,
    UlNone,
    Cf,
    Fs,
    Plain,
    Par,
    Line,
    Tab,
    Uc,
    U
};

TWord LookUp(std::string_view w) {
    switch (w.size()) {
    case 1:
        return w[0] == 'b'   ? TWord::B
               : w[0] == 'i' ? TWord::I
               : w[0] == 'f' ? TWord::F
               : w[0] == 'u' ? TWord::U
                             : TWord::Other;
    case 2:
        return w == "ul"   ? TWord::Ul
               : w == "cf" ? TWord::Cf
               : w == "fs" ? TWord::Fs
               : w == "uc" ? TWord::Uc
                           : TWord::Other;
    case 3:
        return w == "par" ? TWord::Par : w == "red" ? TWord::Red : w == "tab" ? TWord::Tab : TWord::Other;
    case 4:
        return w == "blue"   ? TWord::Blue
               : w == "line" ? TWord::Line
               : w == "info" ? TWord::Skip
               : w == "pict" ? TWord::Skip
                             : TWord::Other;
    case 5:
        return w == "green" ? TWord::Green : w == "plain" ? TWord::Plain : TWord::Other;
    case 6:
        return w == "ulnone"   ? TWord::UlNone
               : w == "header" ? TWord::Skip
               : w == "footer" ? TWord::Skip
               : w == "object" ? TWord::Skip
                               : TWord::Other;
    case 7:
        return w == "fonttbl" ? TWord::FontTbl : TWord::Other;
    case 8:
        return w == "colortbl" ? TWord::ColorTbl : TWord::Other;
    case 9:
        return w == "generator" || w == "listtable" ? TWord::Skip : TWord::Other;
    case 10:
        return w == "stylesheet" ? TWord::Skip : TWord::Other;
    case 17:
        return w == "listoverridetable" ? TWord::Skip : TWord::Other;
    default:
        return TWord::Other;
    }
}

// One walk over the text: groups push and pop the state, control words
// change it, characters go to the current paragraph. Every step costs a
// constant: a change of format starts a span, and a format is looked up in
// a table of the distinct ones.
class TReader {
public:
    explicit TReader(std::string_view rtf) : FIn(rtf) {}

    // Walks the input once with index i, keeping the current group state in a local and the saved
    // ones on stack. After the loop the open span is closed and Chars is cut to what was written.
    // FOut is moved out, so one reader serves one call. Example: "\b hi}" sets Bold, then the fast
    // path writes "hi" as one bold span.
    TRichTextContent Run() {
        // No more characters than bytes: the characters are written in place.
        FOut.Chars.resize(FIn.size());
        // A guess of one span per 16 bytes plus 16; Spans grows past it when needed.
        FOut.Spans.reserve(FIn.size() / 16 + 16);
        std::vector<TGroupState> stack;
        TGroupState state;
        int skipped = 0;  // groups deeper than the limit
        int pendingSkip = 0;
        const char* const s = FIn.data();
        const std::size_t n = FIn.size();
        std::size_t i = 0;
        while (i < n) {
            const char c = s[i];
            if (c == '{') {
                ++i;
                // Past kMaxRichTextDepth the '{' is only counted, not pushed, and everything up to
                // its matching '}' is dropped by the skipped check below, so the stack stays
                // within the limit.
                if (int(stack.size()) >= kMaxRichTextDepth) {
                    ++skipped;
                    continue;
                }
                stack.push_back(state);
                // "{\*" marks a destination that may be unknown, so the whole group goes to Skip.
                // The bytes after the brace are only looked at, not consumed: the control symbol
                // '*' is then read and dropped as an unknown symbol.
                if (i + 1 < n && s[i] == '\\' && s[i + 1] == '*') state.Dest = TDest::Skip;
                continue;
            }
            if (c == '}') {
                ++i;
                // A '}' closing a group past the depth limit only lowers the count, since its
                // state was never pushed.
                if (skipped > 0) {
                    --skipped;
                    continue;
                }
                // A font table entry that ends without ';' is still recorded when its group
                // closes.
                if (state.Dest == TDest::FontTable) EndFontEntry();
                // ParseRichText strips the first '{', so the matching '}' meets an empty stack;
                // bytes after it are not read.
                if (stack.empty()) break;  // the document's group ends
                state = stack.back();
                stack.pop_back();
                continue;
            }
            // Inside groups past the depth limit every byte is dropped, backslashes included, so
            // nothing there starts a control word.
            if (skipped > 0) {
                ++i;
                continue;
            }
            if (c == '\\') {
                ++i;
                // A lone backslash at the very end ends the read.
                if (i >= n) break;
                const char x = s[i];
                if (x == '\'') {
                    // "\'xx" consumes three bytes after the backslash even when the digits are bad
                    // or missing, and a bad escape adds nothing. Example: "\'e9" gives 14 * 16 + 9
                    // = 233, which FromCp1252 leaves as U+00E9.
                    const int hi = i + 1 < n ? HexDigit(s[i + 1]) : -1;
                    const int lo = i + 2 < n ? HexDigit(s[i + 2]) : -1;
                    i += 3;
                    if (hi < 0 || lo < 0) continue;
                    if (pendingSkip > 0) {
                        --pendingSkip;
                        continue;
                    }
                    Char(state, FromCp1252((unsigned char)(hi * 16 + lo)));
                    continue;
                }
                // A control symbol is a backslash and one non-letter. Escaped braces and backslash
                // are literal text, '~' and '_' become a no-break space and a non-breaking hyphen,
                // a backslash before a line end starts a paragraph like \par, and any other symbol
                // adds nothing.
                if (!IsAlpha(x)) {
                    ++i;
                    if (pendingSkip > 0) {
                        --pendingSkip;
                        continue;
                    }
                    if (x == '\\' || x == '{' || x == '}')
                        Char(state, char16_t(x));
                    else if (x == '~')
                        Char(state, 0xA0);
                    else if (x == '_')
                        Char(state, 0x2011);
                    else if (x == '\n' || x == '\r')
                        Paragraph(state);
                    continue;
                }
                // A control word with an optional signed number and one
                // delimiting space; only the first 32 letters and 10
                // characters of the number count.
                const std::size_t start = i;
                while (i < n && IsAlpha(s[i])) ++i;
                // Longer words are cut to 32 letters for the lookup; no known word is that long,
                // so a cut word falls to Other.
                const std::string_view word(s + start, std::min<std::size_t>(i - start, 32));
                bool hasNumber = false;
                long number = 0;
                // A '-' with no digits after it still counts as a number, valued 0, so "\b-" turns
                // bold off.
                if (i < n && (s[i] == '-' || IsDigit(s[i]))) {
                    const std::size_t numStart = i;
                    if (s[i] == '-') ++i;
                    while (i < n && IsDigit(s[i])) ++i;
                    // Only the first 10 characters are parsed, though the whole digit run is
                    // consumed. Example: "\fs123456789012" parses 1234567890.
                    number = Number(std::string_view(s + numStart, std::min<std::size_t>(i - numStart, 10)));
                    hasNumber = true;
                }
                // The one space after a control word is its delimiter, not text.
                if (i < n && s[i] == ' ') ++i;
                // \bin is handled before the lookup because it moves the read position. Its count
                // is clamped to the bytes left, and a negative or missing count skips nothing.
                if (word == "bin") {
                    // N bytes of binary data follow: none of it is text.
                    i += std::size_t(std::clamp<long>(number, 0, long(n - i)));
                    continue;
                }
                Word(state, LookUp(word), hasNumber, int(number), pendingSkip);
                continue;
            }
            // Raw line ends in the text are layout of the source only; paragraphs come from \par
            // or an escaped line end.
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (pendingSkip > 0) {
                ++i;
                --pendingSkip;
                continue;
            }
            // The fast path: Begin opens or keeps the span for the current format once, then bytes
            // up to the next brace, backslash or line end go through the table straight into
            // Chars. Chars was sized to the input length and each byte writes one character, so
            // the writes stay inside it.
            if (state.Dest == TDest::Text) {
                // A run of plain characters goes in at once.
                Begin(state);
                const Tables& t = TablesOf();
                char16_t* out = FOut.Chars.data() + FLength;
                std::size_t j = i;
                while (j < n && !t.Special[(unsigned char)s[j]]) *out++ = t.Chars[(unsigned char)s[j++]];
                FLength += j - i;
                i = j;
                continue;
            }
            // Outside the text a plain byte still goes to Char, which builds font names and
            // watches for ';' in the colour table.
            ++i;
            Char(state, (unsigned char)c < 0x80 ? char16_t(c) : FromCp1252((unsigned char)c));
        }
        // Closes the last span, then cuts Chars from the input length down to the characters
        // written.
        EndSpan();
        FOut.Chars.resize(FLength);
        return std::move(FOut);
    }

private:
    static bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    // Accumulates decimal digits with one leading '-'; Run passes at most 10 characters.
    static long Number(std::string_view digits) {
        long v = 0;
        bool minus = false;
        for (char d : digits) {
            if (d == '-')
                minus = true;
            else
                v = v * 10 + (d - '0');
        }
        return minus ? -v : v;
    }

    // Table words switch the destination. Inside a table only its own words act, and in Text the
    // format words change the group state. A word without a number counts as on: "\b" and "\b1"
    // set bold, "\b0" clears it.
    void Word(TGroupState& s, TWord w, bool hasNumber, int n, int& pendingSkip) {
        const bool on = !hasNumber || n != 0;
        if (w == TWord::FontTbl) {
            s.Dest = TDest::FontTable;
        } else if (w == TWord::ColorTbl) {
            // Opening a colour table drops any earlier one and bumps FTables, so the next Begin
            // resolves colours again.
            s.Dest = TDest::ColorTable;
            FColors.clear();
            ++FTables;
            FColorOpen = false;
        } else if (w == TWord::Skip) {
            s.Dest = TDest::Skip;
        } else if (s.Dest == TDest::ColorTable) {
            // Any word inside the colour table, known or not, marks the entry as given, so the
            // next ';' stores FColor instead of -1.
            FColorOpen = true;
            // Each component is clamped to 0..255 and replaces its byte of FColor. Example:
            // \red255\green128 from 0 gives 0xFF0000, then 0xFF8000.
            const int v = std::clamp(n, 0, 255);
            if (w == TWord::Red) FColor = (FColor & 0x00FFFF) | std::uint32_t(v) << 16;
            if (w == TWord::Green) FColor = (FColor & 0xFF00FF) | std::uint32_t(v) << 8;
            if (w == TWord::Blue) FColor = (FColor & 0xFFFF00) | std::uint32_t(v);
        } else if (s.Dest == TDest::FontTable) {
            // \fN in the font table starts a new entry, first recording the one before.
            if (w == TWord::F && hasNumber) {
                EndFontEntry();
                FFontEntry = n;
            }
        } else if (s.Dest == TDest::Skip) {
        } else {
            switch (w) {
            case TWord::B:
                s.Bold = on;
                break;
            case TWord::I:
                s.Italic = on;
                break;
            case TWord::Ul:
                s.Underline = on;
                break;
            case TWord::UlNone:
                s.Underline = false;
                break;
            case TWord::Cf:
                // The raw index is kept; Resolve checks it against the colour table as it stands
                // when text is written.
                s.Color = n;
                break;
            case TWord::F:
                s.Font = n;
                break;
            case TWord::Fs:
                // Clamped to 0..3276, which also keeps it inside the 16 bits Key gives it.
                s.HalfPoints = std::clamp(n, 0, 3276);
                break;
            case TWord::Plain:
                s.Bold = s.Italic = s.Underline = false;
                s.Color = 0;
                s.HalfPoints = 0;
                s.Font = -1;
                break;
            case TWord::Par:
                Paragraph(s);
                break;
            case TWord::Line:
                // \line writes U+2028, which Qt lays out as a line break inside the paragraph and
                // RichTextToPlain turns into '\n'.
                Char(s, 0x2028);
                break;
            case TWord::Tab:
                Char(s, u'\t');
                break;
            case TWord::Uc:
                s.SkipAfterUnicode = std::clamp(n, 0, 8);
                break;
            case TWord::U:
                if (hasNumber) {
                    const int code = n < 0 ? n + 65536 : n;
                    Char(s, char16_t(code & 0xFFFF));
                    pendingSkip = s.SkipAfterUnicode;
                }
                break;
            default:
                break;
            }
        }
    }

    // Stores the collected name at index FFontEntry, trimmed and without its ';'. Indices of 4096
    // and above are dropped instead of growing the list, and skipped indices stay empty strings,
    // which Resolve treats as no font. It bumps FTables so spans resolve again.
    void EndFontEntry() {
        if (FFontEntry < 0) return;
        QString name = QString::fromUtf16(FFontName.data(), qsizetype(FFontName.size())).trimmed();
        // Char appends the ';' before calling here, so it is removed from the name.
        if (name.endsWith(QChar(';'))) name.chop(1);
        if (int(FFonts.size()) <= FFontEntry && FFontEntry < 4096) FFonts.resize(size_t(FFontEntry) + 1);
        if (FFontEntry < int(FFonts.size())) FFonts[size_t(FFontEntry)] = name.trimmed();
        ++FTables;
        FFontEntry = -1;
        FFontName.clear();
    }

    // The format of the state, as the tables stand now.
    TRichTextFormat Resolve(const TGroupState& s) {
        // Index 0, an index outside the table and a -1 (automatic) entry all give no colour. A
        // font index resolves only to a non-empty name, interned through Family.
        TRichTextFormat f;
        f.Bold = s.Bold;
        f.Italic = s.Italic;
        f.Underline = s.Underline;
        if (s.Color > 0 && s.Color < int(FColors.size()) && FColors[size_t(s.Color)] >= 0) {
            f.HasColor = true;
            f.Color = std::uint32_t(FColors[size_t(s.Color)]);
        }
        if (s.Font >= 0 && s.Font < int(FFonts.size()) && !FFonts[size_t(s.Font)].isEmpty())
            f.Family = Family(FFonts[size_t(s.Font)]);
        f.HalfPoints = s.HalfPoints;
        return f;
    }

    // Interns a family name: its first use appends it to FOut.Families, and later uses return the
    // same index, so formats compare families by index.
    int Family(const QString& name) {
        auto [it, fresh] = FFamilyIndex.try_emplace(name, int(FOut.Families.size()));
        if (fresh) FOut.Families.push_back(name);
        return it->second;
    }

    // Makes the span being filled carry the state's format.
    void Begin(const TGroupState& s) {
        // The same state over unchanged tables keeps the span open.
        if (FOpen && FTables == FOpenTables && s.Bold == FOpenState.Bold && s.Italic == FOpenState.Italic &&
            s.Underline == FOpenState.Underline && s.Font == FOpenState.Font && s.Color == FOpenState.Color &&
            s.HalfPoints == FOpenState.HalfPoints)
            return;
        // The cheap check failed: record this state and the table count, then compare resolved
        // formats, since different states can resolve alike. Example: with a one-entry colour
        // table, \cf5 and \cf0 both give no colour.
        FOpenState = s;
        FOpenTables = FTables;
        const TRichTextFormat f = Resolve(s);
        // The same resolved format keeps the open span, now under the new state.
        if (FOpen && f == FOut.Formats[FOpenFormat]) return;
        // Otherwise the open span ends and a new one starts at FLength. An equal format seen
        // before, found by Key, reuses its index.
        EndSpan();
        auto [it, fresh] = FFormatIndex.try_emplace(Key(f), std::uint32_t(FOut.Formats.size()));
        if (fresh) FOut.Formats.push_back(f);
        FOpenFormat = it->second;
        FOpenStart = std::uint32_t(FLength);
        FOpen = true;
    }

    // Closes the open span at FLength. A span with no characters, as when the format changes twice
    // with no text between, is not stored.
    void EndSpan() {
        if (!FOpen) return;
        FOpen = false;
        const auto end = std::uint32_t(FLength);
        if (end > FOpenStart) FOut.Spans.push_back({FOpenStart, end - FOpenStart, FOpenFormat});
    }

    // Packs a format into 64 bits: the three style flags and HasColor in bits 0..3, the 24-bit
    // colour in bits 4..27, Family + 1 in 16 bits from bit 28, and HalfPoints in 16 bits from bit
    // 44, so -1 for no family becomes 0.
    static std::uint64_t Key(const TRichTextFormat& f) {
        return std::uint64_t(f.Bold) | std::uint64_t(f.Italic) << 1 | std::uint64_t(f.Underline) << 2 |
               std::uint64_t(f.HasColor) << 3 | std::uint64_t(f.Color & 0xFFFFFF) << 4 |
               std::uint64_t(std::uint16_t(f.Family + 1)) << 28 | std::uint64_t(std::uint16_t(f.HalfPoints)) << 44;
    }

    // Routes one character by destination. In the font table it extends the name, and ';' ends the
    // entry. In the colour table only ';' matters: it appends FColor, or -1 if no word came since
    // the last ';'. In Text it is written at FLength after Begin. Example: "{\colortbl
    // ;\red255\green0\blue0;}" gives [-1, 0xFF0000], so \cf1 is red.
    void Char(TGroupState& s, char16_t ch) {
        if (s.Dest == TDest::FontTable) {
            FFontName += ch;
            if (ch == u';') EndFontEntry();
            return;
        }
        if (s.Dest == TDest::ColorTable) {
            if (ch == u';') {
                FColors.push_back(FColorOpen ? std::int32_t(FColor) : -1);
                ++FTables;
                FColor = 0;
                FColorOpen = false;
            }
            return;
        }
        // Skipped destinations drop the character.
        if (s.Dest != TDest::Text) return;
        Begin(s);
        FOut.Chars[FLength++] = ch;
    }

    // Ends the span so that none crosses a paragraph, then records where the next paragraph
    // starts. A paragraph mark outside the text is ignored.
    void Paragraph(TGroupState& s) {
        if (s.Dest != TDest::Text) return;
        EndSpan();
        FOut.Paragraphs.push_back(std::uint32_t(FLength));
    }

    std::string_view FIn;
    TRichTextContent FOut;
    std::size_t FLength = 0;  // characters written to FOut.Chars
    // The font table by \f index, with empty strings where no index was given.
    std::vector<QString> FFonts;
    std::vector<std::int32_t> FColors;  // 0xRRGGBB, or -1 for the automatic colour
    // The colour table entry being read, as 0xRRGGBB.
    std::uint32_t FColor = 0;
    // Whether a component word came since the last ';'.
    bool FColorOpen = false;
    // Index of the font entry being read, or -1 when none is open.
    int FFontEntry = -1;
    std::u16string FFontName;
    // Family name to its index in FOut.Families.
    std::unordered_map<QString, int> FFamilyIndex;
    // Key of a format to its index in FOut.Formats.
    std::unordered_map<std::uint64_t, std::uint32_t> FFormatIndex;
    // The span being filled: whether one is open, where it starts in Chars, its format index, and
    // the group state it was begun for.
    bool FOpen = false;
    std::uint32_t FOpenStart = 0;
    std::uint32_t FOpenFormat = 0;
    TGroupState FOpenState;
    unsigned FTables = 0;  // changes of the font and colour tables
    // FTables when the open span's state was recorded; a difference means the tables changed and
    // the format must be resolved again.
    unsigned FOpenTables = 0;
};

// Weight, italic and underline are always set. Colour, family and size are set only when present,
// so the document defaults show otherwise. The size is HalfPoints / 2, so 21 gives 10.5 pt.
QTextCharFormat CharFormat(const TRichTextContent& c, const TRichTextFormat& r) {
    QTextCharFormat f;
    f.setFontWeight(r.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(r.Italic);
    f.setFontUnderline(r.Underline);
    // An opaque alpha byte is added to 0xRRGGBB.
    if (r.HasColor) f.setForeground(QColor(QRgb(0xFF000000u | r.Color)));
    if (r.Family >= 0) f.setFontFamilies({c.Families[size_t(r.Family)]});
    if (r.HalfPoints > 0) f.setFontPointSize(r.HalfPoints / 2.0);
    return f;
}

// Puts the content into the document: at most maxParagraphs paragraphs and
// maxChars characters (the rest cannot show), as one edit.
void Build(const TRichTextContent& c, QTextDocument& doc, std::size_t maxParagraphs, std::size_t maxChars) {
    // Undo is off while filling, so clearing and inserting are not recorded for undo, and the old
    // setting is put back at the end.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    std::vector<QTextCharFormat> formats;
    formats.reserve(c.Formats.size());
    // Qt formats are built once per distinct format and indexed by span.Format.
    for (const TRichTextFormat& f : c.Formats) formats.push_back(CharFormat(c, f));
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    std::size_t paragraph = 0, chars = 0;
    for (const TRichTextSpan& span : c.Spans) {
        // Before each span, a block is inserted for every paragraph start at or before the span's
        // start. Spans do not cross paragraphs, so each span lands in its own paragraph.
        while (paragraph < c.Paragraphs.size() && c.Paragraphs[paragraph] <= span.Start) {
            // The first paragraph needs no insertBlock, so the limit stops one short:
            // maxParagraphs 3 allows two insertBlock calls.
            if (paragraph + 1 >= maxParagraphs) break;
            cursor.insertBlock();
            ++paragraph;
        }
        // When the limit held back the paragraph this span belongs to, it and all later text are
        // left out.
        if (paragraph < c.Paragraphs.size() && c.Paragraphs[paragraph] <= span.Start) break;
        // The last span is cut to the characters still allowed; with the size_t(-1) limits of
        // ReadRichText nothing is cut.
        const std::size_t length = std::min<std::size_t>(span.Length, maxChars - chars);
        cursor.insertText(QString::fromUtf16(c.Chars.data() + span.Start, qsizetype(length)), formats[span.Format]);
        chars += length;
        if (chars >= maxChars) break;
    }
    // Paragraphs after the last text (empty ones) count too.
    while (paragraph < c.Paragraphs.size() && paragraph + 1 < maxParagraphs && chars < maxChars) {
        cursor.insertBlock();
        ++paragraph;
    }
    cursor.endEditBlock();
    doc.setUndoRedoEnabled(undo);
}

void AppendEscaped(std::string& out, const QString& text) {
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == 0x2028) {
            out += "\\line ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            out += "\\u" + std::to_string(int(int16_t(u))) + "?";
        }
    }
}

}  // namespace

// Only the first two bytes are checked: "{\rtf1" qualifies, while plain text starting with a brace
// and no backslash does not.
bool IsRichText(std::string_view text) {
    return text.size() >= 2 && text[0] == '{' && text[1] == '\\';
}

TRichTextContent ParseRichText(std::string_view rtf) {
    // The document group's opening brace belongs to the reader's stack.
    if (IsRichText(rtf)) rtf.remove_prefix(1);
    return TReader(rtf).Run();
}

void ReadRichText(std::string_view rtf, QTextDocument& doc) {
    // Both limits at their maximum, so the whole content goes into the document.
    Build(ParseRichText(rtf), doc, std::size_t(-1), std::size_t(-1));
}

// Builds the body first, collecting fonts and colours into tables in order of first use, then
// writes the header with those tables and appends the body. Each fragment becomes its own group,
// so its format ends with it. The default family is entered first so that it is \f0.
std::string WriteRichText(const QTextDocument& doc) {
    std::vector<QString> fonts;
    std::vector<QColor> colors;
    // Linear search that returns the name's index, appending the name on first use.
    auto fontIndex = [&](const QString& name) {
        for (size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i] == name) return int(i);
        fonts.push_back(name);
        return int(fonts.size() - 1);
    };
    // Colour indices start at 1 because the table is written with an empty entry 0, which the
    // reader stores as -1.
    auto colorIndex = [&](const QColor& c) {
        for (size_t i = 0; i < colors.size(); ++i)
            if (colors[i] == c) return int(i) + 1;
        colors.push_back(c);
        return int(colors.size());
    };
    const QString defaultFamily = doc.defaultFont().family();
    fontIndex(defaultFamily);
    std::string body;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // \par goes between blocks, so n blocks give n - 1 marks, matching the paragraph starts
        // the reader records.
        if (block != doc.begin()) body += "\\par\n";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const QTextCharFormat f = frag.charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            body += "{\\f" + std::to_string(fontIndex(families.isEmpty() ? defaultFamily : families.front()));
            // A fragment without its own size takes the document default, so every fragment
            // carries \fs when that size is positive. Points are doubled and rounded to half
            // points: 10.5 pt gives \fs21.
            const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF();
            if (pt > 0) body += "\\fs" + std::to_string(int(pt * 2 + 0.5));
            if (f.fontWeight() >= QFont::Bold) body += "\\b";
            if (f.fontItalic()) body += "\\i";
            if (f.fontUnderline()) body += "\\ul";
            // Only an explicitly set foreground brush with a style is written as a colour, and its
            // alpha is not written.
            if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
                body += "\\cf" + std::to_string(colorIndex(f.foreground().color()));
            // The space delimits the last control word so the text cannot run into it.
            body += ' ';
            AppendEscaped(body, frag.text());
            body += '}';
        }
    }
    // The header lists the fonts in index order, each name escaped and ended with ';'.
    std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + std::to_string(i) + ' ';
        AppendEscaped(out, fonts[i]);
        out += ";}";
    }
    out += "}";
    if (!colors.empty()) {
        // The leading ';' is the empty entry 0, so \cf1 is the first collected colour.
        out += "{\\colortbl ;";
        for (const QColor& c : colors)
            out += "\\red" + std::to_string(c.red()) + "\\green" + std::to_string(c.green()) + "\\blue" +
                   std::to_string(c.blue()) + ";";
        out += "}";
    }
    out += "\n" + body + "}";
    return out;
}

namespace {

// What one cell's rich text may put into a document to be drawn or measured.
constexpr std::size_t kMaxLaidOutChars = 65536;
constexpr std::size_t kMaxLaidOutParagraphs = 4096;

// Caps for Build; the defaults are the fixed maximums used when measuring.
struct TLimits {
    std::size_t Paragraphs = kMaxLaidOutParagraphs;
    std::size_t Chars = kMaxLaidOutChars;
    bool operator==(const TLimits&) const = default;
};

// What can show of the content in a box: a line is at least as high as the
// smallest font the text uses, and a character at least a quarter as wide.
TLimits VisibleLimits(const TRichTextContent& c, const QFont& font, int width, int height) {
    // Point sizes become pixels at 96 / 72. Example: a 10 pt font with no smaller size gives
    // smallest 13.33 px. A 100 x 205 px box gives 100 / 13.33 = 7, plus 2, so 9 lines, and 205 /
    // 3.33 = 61, plus 2, so 63 per line: at most 9 paragraphs and 567 characters.
    const double pointsToPixels = 96.0 / 72.0;
    double smallest = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * pointsToPixels;
    for (const TRichTextFormat& f : c.Formats)
        if (f.HalfPoints > 0) smallest = std::min(smallest, f.HalfPoints / 2.0 * pointsToPixels);
    // At least one pixel, so the divisions below stay finite even for a zero-size font.
    smallest = std::max(smallest, 1.0);
    // Two extra lines and characters allow for partly visible ones; a negative box counts as zero.
    const std::size_t lines = std::size_t(std::max(height, 0) / smallest) + 2;
    const std::size_t perLine = std::size_t(std::max(width, 0) / std::max(smallest / 4, 1.0)) + 2;
    return {std::min(lines, kMaxLaidOutParagraphs), std::min(lines * perLine, kMaxLaidOutChars)};
}

// The document drawing and measuring share, kept laid out for the last
// text, font and box.
struct TLayoutCache {
    QTextDocument Doc;
    std::string Text;
    QFont Font;
    int Width = -2;
    int Height = -2;
    // Whether the last caller merged a colour into Doc; such a document is rebuilt before its next
    // use.
    bool Recolored = false;
};

// Laid out at width; height < 0 (measuring): as far as the limits go.
QTextDocument& LaidOut(std::string_view rtf, const QFont& font, int width, int height, bool recolor) {
    // One static cache is shared by every call. The returned document is the same object each
    // time, and its content changes with the next call that differs.
    static TLayoutCache cache;
    // Limits that follow the box make its size part of the key.
    const bool boxed = height >= 0;
    // The document is rebuilt when the text or font changes, when the last call or this one
    // recolours, on a switch between boxed and measuring, or for a boxed call in another box. A
    // measuring call at a new width only re-wraps below.
    if (cache.Text != rtf || cache.Font != font || cache.Recolored || recolor || (cache.Height >= 0) != boxed ||
        (boxed && (cache.Width != width || cache.Height != height))) {
        const TRichTextContent content = ParseRichText(rtf);
        const TLimits limits = boxed ? VisibleLimits(content, font, width, height) : TLimits{};
        // Default font and zero margin are set before building, so spans without their own family
        // or size use the cell font and the text starts at the box edge.
        cache.Doc.clear();
        cache.Doc.setDefaultFont(font);
        cache.Doc.setDocumentMargin(0);
        // A width of -1, as MeasureRichText may pass, means no wrapping in Qt.
        cache.Doc.setTextWidth(width);
        Build(content, cache.Doc, limits.Paragraphs, limits.Chars);
        cache.Text.assign(rtf);
        cache.Font = font;
        cache.Width = width;
        cache.Height = height;
    }
    // Recorded after the check, so a recoloured document forces a rebuild on the next call.
    cache.Recolored = recolor;
    // Reached with a changed width only when measuring without a rebuild; the content stays and
    // only the wrap width changes.
    if (cache.Width != width) {
        cache.Doc.setTextWidth(width);
        cache.Width = width;
    }
    return cache.Doc;
}

}  // namespace

QFont RichTextFont(const cb::gfx::TFont& f) {
    QFont q(QString::fromStdString(f.Name()));
    // The size is raised to at least one point.
    q.setPointSize(std::max(f.Size(), 1));
    q.setBold(f.Bold());
    q.setItalic(f.Italic());
    q.setUnderline(f.Underline());
    return q;
}

void DrawRichText(QPainter& painter, const QRect& r, std::string_view rtf, const QFont& font, const QColor* recolor) {
    // Only what can show is laid out.
    QTextDocument& doc = LaidOut(rtf, font, r.width(), std::max(r.height(), 0), recolor != nullptr);
    // The colour is merged over the whole document, replacing each fragment's own colour; because
    // of it LaidOut rebuilds on the next call.
    if (recolor) {
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        QTextCharFormat f;
        f.setForeground(*recolor);
        all.mergeCharFormat(f);
    }
    painter.save();
    // The document is drawn from the box's top left and clipped to the box both by the paint
    // context and by the painter, intersected with any clip already set.
    painter.translate(r.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, r.width(), r.height());
    painter.setClipRect(context.clip, Qt::IntersectClip);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
}

// Measures under the fixed limits. With width -1 (no wrapping) the width is idealWidth, otherwise
// the laid-out width; both are rounded up to whole pixels.
QSize MeasureRichText(std::string_view rtf, const QFont& font, int width) {
    QTextDocument& doc = LaidOut(rtf, font, width, -1, false);
    const QSizeF size = doc.documentLayout()->documentSize();
    const int w = width < 0 ? int(std::ceil(doc.idealWidth())) : int(std::ceil(size.width()));
    return {w, int(std::ceil(size.height()))};
}

std::string RichTextToPlain(std::string_view rtf) {
    // As a document gives its plain text: paragraphs and line breaks end
    // lines, a no-break space is a space.
    const TRichTextContent c = ParseRichText(rtf);
    std::u16string out;
    out.reserve(c.Chars.size() + c.Paragraphs.size());
    // at is the next character not yet copied. Each paragraph start copies up to it and adds a
    // newline, then the rest is copied. Example: Chars "ab" with Paragraphs [1] gives "a\nb".
    std::size_t at = 0;
    auto copy = [&](std::size_t to) {
        for (; at < to; ++at) {
            const char16_t ch = c.Chars[at];
            out += ch == 0x2028 || ch == 0x2029 ? u'\n' : ch == 0xA0 ? u' ' : ch;
        }
    };
    for (const std::uint32_t p : c.Paragraphs) {
        copy(p);
        out += u'\n';
    }
    copy(c.Chars.size());
    // The UTF-16 text leaves as UTF-8 through QString::toStdString.
    return QString::fromUtf16(out.data(), qsizetype(out.size())).toStdString();
}

}  // namespace cb::grid
