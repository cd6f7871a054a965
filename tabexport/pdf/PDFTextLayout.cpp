/*
 * Measures a line of UTF-8 text and breaks it into the runs a PDF page prints. A line whose
 * characters all have WinAnsi codes becomes one run of bytes in the standard font, and its width
 * is summed from that font's width table. Any other line is laid out on one unwrapped line by
 * QTextLayout, with Thai, Devanagari and CJK characters given their families through format
 * ranges. The glyphs of each run are mapped back to the characters they show, and each run's raw
 * font becomes a face the document can embed. Without a QGuiApplication, each character is placed
 * in the embedded DejaVu face in reading order, with no shaping. Faces and measured widths are
 * kept in static, mutex-guarded maps. Faces are never removed, so the face pointers in runs stay
 * valid for the life of the process.
 */
#include "tabexport/pdf/PDFTextLayout.h"

#include "platform/rtl/PdfText.h"
#include "platform/rtl/TrueTypeFont.h"
#include "tabexport/core/Utf.h"
#include "tabexport/pdf/PDFEmbeddedFont.h"

#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextCharFormat>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

namespace cb::tabexport {

namespace {

// The layout's pixel size: a pixel is a thousandth of the text's size.
constexpr int kUnits = 1000;
// Widths kept per font before the cache starts again.
constexpr size_t kMaxCachedWidths = 8192;
// The tables a carried face is built from (the outlines and what they need).
const char* const kFaceTables[] = {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head",
                                   "hhea", "hmtx", "loca", "maxp", "post", "prep"};

// The family that lays out a script before the standard font's own face
// (the faces setup installs; the font configuration stands in without them).
const char* ScriptFamily(QChar::Script script) {
    // Scripts not listed return null and keep the base font: LayOut adds no format range for them.
    switch (script) {
    case QChar::Script_Thai:
        return "Loma";
    case QChar::Script_Devanagari:
        return "Lohit Devanagari";
    case QChar::Script_Han:
    case QChar::Script_Hangul:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return "WenQuanYi Micro Hei";
    default:
        return nullptr;
    }
}

// Decodes UTF-8 into code points and flattens the text to one line. A CR followed by LF is dropped
// so that the pair gives one blank, and any other CR, LF or tab becomes a blank. For example,
// "a\r\nb" gives "a b" and "a\tb" gives "a b".
std::u32string OneLine(const std::string& utf8) {
    std::u32string text;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = cb::rtl::NextCodePoint(utf8, i);
        if (c == '\r' && i < utf8.size() && utf8[i] == '\n') continue;
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        text += c;
    }
    return text;
}

// True for empty text as well.
bool AllWinAnsi(const std::u32string& text) {
    return std::all_of(text.begin(), text.end(), [](char32_t c) { return cb::rtl::WinAnsiCode(c) >= 0; });
}

// Appends v as two bytes, high byte first, the byte order of a TrueType file.
void Put16(std::string& out, unsigned v) {
    out += char(v >> 8 & 0xFF);
    out += char(v & 0xFF);
}

// A font file of the raw font's tables.
std::string FaceBytes(const QRawFont& raw) {
    // Tables the font lacks are left out. The tag list is in ascending order, and the directory
    // keeps that order.
    std::vector<std::pair<std::string, QByteArray>> tables;
    for (const char* tag : kFaceTables) {
        const QByteArray data = raw.fontTable(tag);
        if (!data.isEmpty()) tables.emplace_back(tag, data);
    }
    std::string out;
    // Header: version 1.0, the table count, then search range, entry selector and range shift left
    // at zero.
    Put16(out, 1), Put16(out, 0);
    Put16(out, unsigned(tables.size()));
    Put16(out, 0), Put16(out, 0), Put16(out, 0);
    // Table data begins after the 12-byte header and a 16-byte directory entry per table. With two
    // tables of 10 and 8 bytes, the first starts at 44 and the second at 56, because the first is
    // padded to 12 bytes.
    size_t offset = 12 + 16 * tables.size();
    std::string body;
    for (const auto& [tag, data] : tables) {
        out += tag;
        Put16(out, 0), Put16(out, 0);  // no check sum: the subset writes its own
        Put16(out, unsigned((offset + body.size()) >> 16)), Put16(out, unsigned((offset + body.size()) & 0xFFFF));
        // The recorded length is the table's own size; only the data in body is padded to a
        // multiple of four.
        Put16(out, unsigned(size_t(data.size()) >> 16)), Put16(out, unsigned(size_t(data.size()) & 0xFFFF));
        body.append(data.constData(), size_t(data.size()));
        while (body.size() % 4) body += '\0';
    }
    return out + body;
}

// Keeps only the ASCII letters, digits and hyphens of "family-style", so "DejaVu Sans" with "Bold"
// gives "DejaVuSans-Bold". A result of one character or less, such as a bare "-", becomes "Face".
std::string FaceName(const QRawFont& raw) {
    std::string name;
    for (QChar c : raw.familyName() + "-" + raw.styleName())
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == '-')) name += char(c.unicode());
    return name.size() > 1 ? name : "Face";
}

// The faces met so far, by the toolkit's name for them; none: the face
// cannot be carried.
const TPDFFace* FaceOf(const QRawFont& raw) {
    // The map owns every face for the life of the process, so the pointers returned stay valid.
    // The lock is held while a face is built, so each key is built once.
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<TPDFFace>> faces;
    // Family, style name, weight and style together tell apart faces that share a family.
    const std::string key = (raw.familyName() + "|" + raw.styleName()).toStdString() + "|" +
                            std::to_string(raw.weight()) + "|" + std::to_string(int(raw.style()));
    const std::lock_guard<std::mutex> guard(lock);
    auto it = faces.find(key);
    if (it == faces.end()) {
        std::unique_ptr<TPDFFace> face;
        try {
            auto font = std::make_shared<const cb::rtl::TTrueTypeFont>(FaceBytes(raw));
            face =
                std::make_unique<TPDFFace>(TPDFFace{FaceName(raw), std::move(font), raw.style() != QFont::StyleNormal});
        } catch (const std::exception&) {
            // no TrueType outlines: its glyphs print as boxes
        }
        // A face whose TTrueTypeFont construction threw is stored as null, so the failure is
        // remembered and not tried again.
        it = faces.emplace(key, std::move(face)).first;
    }
    return it->second.get();
}

// The standard font's own DejaVu face, for characters nothing else shows.
const TPDFFace& BoxFace(TPDFFontName font) {
    static std::mutex lock;
    static std::map<TPDFFontName, std::unique_ptr<TPDFFace>> faces;
    // Fetched before the lock is taken; only the map is guarded.
    const cb::rtl::TTrueTypeFont& face = PDFEmbeddedFace(font);
    const std::lock_guard<std::mutex> guard(lock);
    auto& slot = faces[font];
    if (!slot) {
        // The face is the process's for good: shared without an owner.
        std::shared_ptr<const cb::rtl::TTrueTypeFont> shared(&face, [](const cb::rtl::TTrueTypeFont*) {});
        std::string name = PDFEmbeddedFamily(font);
        std::erase(name, ' ');
        slot = std::make_unique<TPDFFace>(TPDFFace{name, shared, false});
    }
    return *slot;
}

// The pixel size of kUnits makes layout widths and glyph positions come out in thousandths of the
// size, the unit of TPDFTextLine. Kerning and hinting are turned off, so positions follow the
// unhinted outlines.
QFont LayoutFont(TPDFFontName font) {
    QFont f;
    f.setFamilies({QString::fromStdString(PDFEmbeddedFamily(font))});
    f.setPixelSize(kUnits);
    f.setBold(PDFEmbeddedBold(font));
    f.setItalic(PDFEmbeddedItalic(font));
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

// The toolkit's layout of the text on one line, each script in its face.
struct TLaidOut {
    // The text, its layout and its single line are kept together so that Line stays tied to the
    // Layout that made it.
    QString Text;
    QTextLayout Layout;
    QTextLine Line;
};

// Walks the text by code point, taking a surrogate pair as one step of two. Adjacent characters
// that share a script family are merged into one format range, which lists the script's family
// first and then the base family. In "abc" followed by two Han characters, one range starts at 3
// with length 2. No wrapping and a line width of 1e9 keep everything on one line, and the
// direction is taken from the text.
void LayOut(TLaidOut& out, const std::u32string& text, TPDFFontName font) {
    out.Text = QString::fromStdU32String(text);
    out.Layout.setText(out.Text);
    const QFont base = LayoutFont(font);
    out.Layout.setFont(base);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    out.Layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (qsizetype i = 0; i < out.Text.size();) {
        const char32_t c = out.Text.at(i).isHighSurrogate() && i + 1 < out.Text.size()
                               ? QChar::surrogateToUcs4(out.Text.at(i), out.Text.at(i + 1))
                               : out.Text.at(i).unicode();
        const qsizetype step = c > 0xFFFF ? 2 : 1;
        const char* family = ScriptFamily(QChar::script(c));
        if (family) {
            // Extends the last range only when it ends exactly here and names the same family; any
            // gap or change of family starts a new range.
            if (!formats.isEmpty() && formats.back().start + formats.back().length == i &&
                formats.back().format.fontFamilies().toStringList().value(0) == family) {
                formats.back().length += step;
            } else {
                QTextLayout::FormatRange range;
                range.start = int(i);
                range.length = int(step);
                range.format.setFontFamilies(QStringList{family, base.families().value(0)});
                formats.push_back(range);
            }
        }
        i += step;
    }
    out.Layout.setFormats(formats);
    out.Layout.beginLayout();
    out.Line = out.Layout.createLine();
    out.Line.setLineWidth(1e9);
    out.Layout.endLayout();
}

std::u32string ToU32(const QString& s) {
    return s.toStdU32String();
}

}  // namespace

// Printable ASCII bytes below 0x80 are copied without decoding. Other bytes are decoded and
// flattened as OneLine does. The function stops with false at the first character that has no
// WinAnsi code, leaving codes partly filled. Empty input gives true and empty codes.
bool PDFWinAnsiLine(const std::string& utf8, std::string& codes) {
    codes.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b >= 0x20 && b < 0x80) {  // printable ASCII, its own code
            codes += char(b);
            ++i;
            continue;
        }
        char32_t c = cb::rtl::NextCodePoint(utf8, i);
        if (c == '\r' && i < utf8.size() && utf8[i] == '\n') continue;
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        const int code = cb::rtl::WinAnsiCode(c);
        if (code < 0) return false;
        codes += char(code);
    }
    return true;
}

double PDFLayoutWidth(const std::string& utf8, TPDFFontName font) {
    font = PDFHeldFont(font);
    // Most text is WinAnsi: summed as it is read, as below.
    thread_local std::string codes;
    // The fast path: each byte is looked up in the font's width table.
    if (PDFWinAnsiLine(utf8, codes)) {
        const auto& w = PDFFontWidths(font);
        double sum = 0;
        for (char code : codes) sum += w[static_cast<unsigned char>(code)];
        return sum;
    }
    const std::u32string text = OneLine(utf8);
    // With no QGuiApplication there is no layout, so characters outside WinAnsi are summed one by
    // one from the embedded face's widths, without shaping.
    if (AllWinAnsi(text) || !QGuiApplication::instance()) {
        double sum = 0;
        const auto& w = PDFFontWidths(font);
        for (char32_t c : text) {
            const int code = cb::rtl::WinAnsiCode(c);
            sum += code >= 0 ? w[size_t(code)] : PDFEmbeddedWidth(font, c);
        }
        return sum;
    }
    // Laid-out widths are cached per font and keyed by the UTF-8 text. The lock is released during
    // layout, so two threads may lay out the same text; emplace keeps whichever width arrives
    // first. When a font's map reaches kMaxCachedWidths entries, it is cleared and starts again.
    static std::mutex lock;
    static std::unordered_map<std::string, double> widths[poZapfDingbats + 1];
    {
        const std::lock_guard<std::mutex> guard(lock);
        const auto it = widths[font].find(utf8);
        if (it != widths[font].end()) return it->second;
    }
    TLaidOut laid;
    LayOut(laid, text, font);
    const double width = laid.Line.naturalTextWidth();
    const std::lock_guard<std::mutex> guard(lock);
    if (widths[font].size() >= kMaxCachedWidths) widths[font].clear();
    widths[font].emplace(utf8, width);
    return width;
}

TPDFTextLine PDFLayoutText(const std::string& utf8, TPDFFontName font) {
    font = PDFHeldFont(font);
    const std::u32string text = OneLine(utf8);
    TPDFTextLine line;
    // A single run with Bytes and no Face: the standard font prints it.
    if (AllWinAnsi(text)) {
        TPDFTextRun run;
        for (char32_t c : text) run.Bytes += char(cb::rtl::WinAnsiCode(c));
        run.Text = text;
        line.Width = PDFLayoutWidth(utf8, font);
        line.Runs.push_back(std::move(run));
        return line;
    }
    if (!QGuiApplication::instance()) {
        // Without the toolkit's fonts: each character in the DejaVu face, in reading order.
        const TPDFFace& face = BoxFace(font);
        TPDFTextRun run;
        run.Face = &face;
        for (char32_t c : text) {
            const std::uint16_t glyph = face.Font->GlyphOf(c);
            run.Glyphs.push_back({glyph, line.Width, 0, std::u32string(1, c)});
            // Each glyph's X is the width so far. Advances are scaled from font units to
            // thousandths of the size: an advance of 1233 at 2048 units per em adds about 602.05.
            line.Width += face.Font->Advance(glyph) * 1000.0 / face.Font->UnitsPerEm();
        }
        run.Text = text;
        line.Runs.push_back(std::move(run));
        return line;
    }
    TLaidOut laid;
    LayOut(laid, text, font);
    line.Width = laid.Line.naturalTextWidth();
    // Qt's y grows downward and glyph positions sit on the baseline, which lies ascent below the
    // line's top. Taking baseline minus y gives 0 on the baseline and positive values above it.
    const double baseline = laid.Line.ascent();
    const QList<QGlyphRun> runs = laid.Line.glyphRuns();
    // Which characters each glyph stands for: asked character by character.
    std::vector<std::vector<std::u32string>> texts(size_t(runs.size()));
    std::vector<std::u32string> runTexts(size_t(runs.size()));
    // One text slot per glyph of each whole-line run.
    for (qsizetype r = 0; r < runs.size(); ++r) texts[size_t(r)].resize(size_t(runs[r].glyphIndexes().size()));
    // For each character in logical order, its own glyphs are looked up and the first one is
    // matched to a glyph of the whole-line runs by raw font, glyph index and position within 0.01.
    // The character's text is appended to that glyph. Characters that form a ligature end up on
    // the same glyph. Glyphs that no character matches keep empty Text. Each character is given to
    // at most one glyph.
    for (qsizetype i = 0; i < laid.Text.size();) {
        const qsizetype step = laid.Text.at(i).isHighSurrogate() && i + 1 < laid.Text.size() ? 2 : 1;
        const std::u32string character = ToU32(laid.Text.mid(i, step));
        bool given = false;
        for (const QGlyphRun& part : laid.Line.glyphRuns(int(i), int(step))) {
            const QList<quint32> glyphs = part.glyphIndexes();
            const QList<QPointF> at = part.positions();
            for (qsizetype r = 0; r < runs.size() && !given; ++r) {
                if (!(runs[r].rawFont() == part.rawFont()) || glyphs.isEmpty()) continue;
                const QList<quint32> all = runs[r].glyphIndexes();
                const QList<QPointF> where = runs[r].positions();
                for (qsizetype g = 0; g < all.size(); ++g) {
                    if (all[g] != glyphs[0] || std::abs(where[g].x() - at[0].x()) > 0.01 ||
                        std::abs(where[g].y() - at[0].y()) > 0.01)
                        continue;
                    texts[size_t(r)][size_t(g)] += character;
                    runTexts[size_t(r)] += character;
                    given = true;
                    break;
                }
            }
        }
        i += step;
    }
    // Runs keep Qt's visual order.
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const QGlyphRun& glyphRun = runs[r];
        TPDFTextRun run;
        run.Face = FaceOf(glyphRun.rawFont());
        // A face that cannot be embedded is printed in the DejaVu box face, with glyph 0, the
        // missing-glyph box, for each glyph. The text is still carried.
        const bool boxes = !run.Face;
        if (boxes) run.Face = &BoxFace(font);
        run.RightToLeft = glyphRun.isRightToLeft();
        run.Text = runTexts[size_t(r)];
        const QList<quint32> glyphs = glyphRun.glyphIndexes();
        const QList<QPointF> at = glyphRun.positions();
        for (qsizetype g = 0; g < glyphs.size(); ++g) {
            TPDFGlyph glyph;
            glyph.Glyph = boxes ? 0 : std::uint16_t(glyphs[g]);
            glyph.X = at[g].x();
            glyph.Y = baseline - at[g].y();
            glyph.Text = texts[size_t(r)][size_t(g)];
            run.Glyphs.push_back(std::move(glyph));
        }
        // The run starts at its leftmost glyph, whatever the run's direction.
        if (!run.Glyphs.empty()) {
            run.X = run.Glyphs.front().X;
            for (const TPDFGlyph& g : run.Glyphs) run.X = std::min(run.X, g.X);
        }
        line.Runs.push_back(std::move(run));
    }
    return line;
}

}  // namespace cb::tabexport
