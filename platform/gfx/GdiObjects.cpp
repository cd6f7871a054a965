/*
 * Implements pens, brushes and fonts, plus the shared table that turns a font's settings into a Qt
 * font with fast layout tables. Most setters pass candidate settings through Hold and call Changed
 * only when the held value differs; Changed bumps the revision, then either defers while an update
 * is open or notifies the owning canvas and OnChange. A font caches a pointer to its entry and
 * drops it on every change. CacheEntry resolves the family through the installed fonts and a
 * substitute table, turns the height into an em size, and finds or creates the entry. Glyph and
 * advance tables are filled lazily on the first layout and measured per character slot as text
 * needs them.
 */
#include "platform/gfx/GdiObjects.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/FontCache.h"
#include "platform/rtl/Property.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace cb::gfx {

// ---- TGraphicsObject -------------------------------------------------------

void TGraphicsObject::EndUpdate() {
    // Only the call that brings the count back to zero can notify, and then only once however many
    // changes the update collected; EndUpdate at zero does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FPendingChange) {
        FPendingChange = false;
        Changed();
    }
}

void TGraphicsObject::Changed() {
    // The revision moves on every change, including deferred ones, while notification may wait for
    // EndUpdate.
    ++FRevision;
    if (FUpdateCount > 0) {
        FPendingChange = true;
        return;
    }
    // The owning canvas hears of the change before the OnChange handler runs.
    if (FOwnerCanvas) FOwnerCanvas->onObjectChanged(*this);
    if (OnChange) OnChange(*this);
}

// ---- TPen ------------------------------------------------------------------

void TPen::SetColor(TColor c) {
    // Hold may adjust the candidate; only a value that still differs afterwards is stored and
    // reported.
    TSettings held = FSettings;
    held.Color = c;
    Hold(held);
    if (held.Color != FSettings.Color) {
        FSettings.Color = held.Color;
        Changed();
    }
}
void TPen::SetWidth(int w) {
    TSettings held = FSettings;
    // A negative width becomes 1, while zero is kept as asked.
    held.Width = w < 0 ? 1 : w;
    Hold(held);
    if (held.Width != FSettings.Width) {
        FSettings.Width = held.Width;
        Changed();
    }
}
// Style, mode and end style skip Hold and change on any different value.
void TPen::SetStyle(TPenStyle s) {
    if (s != FSettings.Style) {
        FSettings.Style = s;
        Changed();
    }
}
void TPen::SetMode(TPenMode m) {
    if (m != FSettings.Mode) {
        FSettings.Mode = m;
        Changed();
    }
}
void TPen::SetEndStyle(TPenEndStyle e) {
    if (e != FSettings.EndStyle) {
        FSettings.EndStyle = e;
        Changed();
    }
}

void TPen::Assign(const TPen& s) {
    if (&s == this) return;
    TSettings held = s.FSettings;
    Hold(held);
    cb::rtl::SetProperty(FSettings, held, [this] { Changed(); });
}

// ---- TBrush ----------------------------------------------------------------

void TBrush::SetColor(TColor c) {
    TSettings held = FSettings;
    held.Color = c;
    Hold(held);
    if (held.Color != c) return;  // a colour this kind of brush does not take
    // A real colour makes a clear brush solid: bsClear given clRed becomes bsSolid red, and that
    // counts as a change even if the stored colour was already red.
    const bool styleChange = FSettings.Style == bsClear && c != clNone;
    if (c == FSettings.Color && !styleChange) return;
    FSettings.Color = c;
    if (styleChange) FSettings.Style = bsSolid;
    Changed();
}
void TBrush::SetStyle(TBrushStyle s) {
    if (s != FSettings.Style) {
        FSettings.Style = s;
        Changed();
    }
}
// The bitmap is compared and stored by address.
void TBrush::SetBitmap(TBitmap* b) {
    if (b != FSettings.Bitmap) {
        FSettings.Bitmap = b;
        Changed();
    }
}

void TBrush::Assign(const TBrush& s) {
    if (&s == this) return;
    TSettings held = s.FSettings;
    Hold(held);
    cb::rtl::SetProperty(FSettings, held, [this] { Changed(); });
}

// ---- TFont -----------------------------------------------------------------

namespace {
std::string& defaultName() {
    // New fonts copy this name at construction, so SetDefaultFontName affects only fonts made
    // later and lookups of an empty name.
    static std::string n = "Tahoma";
    return n;
}
}  // namespace

void SetDefaultFontName(const std::string& name) {
    defaultName() = name;
}
const std::string& DefaultFontName() {
    return defaultName();
}

TFont::TFont() {
    FSettings.Name = defaultName();
}

int TFont::Size() const {
    // Points from pixels: -MulDiv(height, 72, ppi), rounded.
    const double pts = -double(FSettings.Height) * 72.0 / FSettings.PixelsPerInch;
    // Example: Height -16 at 96 ppi gives 16*72/96 = 12 points; a positive cell height yields a
    // negative size.
    return int(std::lround(pts));
}

void TFont::SetSize(int points) {
    // Twelve points at 96 ppi give 16 pixels, stored as -16; the clamp keeps the negation within
    // int.
    const long long pixels = std::llround(double(points) * FSettings.PixelsPerInch / 72.0);
    SetHeight(-int(std::clamp<long long>(pixels, -INT_MAX, INT_MAX)));
}

void TFont::SetName(const std::string& n) {
    // An empty name is ignored.
    if (n != FSettings.Name && !n.empty()) {
        FSettings.Name = n;
        Changed();
    }
}
void TFont::SetHeight(int h) {
    TSettings held = FSettings;
    held.Height = h;
    Hold(held);
    if (held.Height != FSettings.Height) {
        FSettings.Height = held.Height;
        Changed();
    }
}
// A zero or negative ppi is refused, which keeps Size from dividing by zero.
void TFont::SetPixelsPerInch(int ppi) {
    if (ppi > 0 && ppi != FSettings.PixelsPerInch) {
        FSettings.PixelsPerInch = ppi;
        Changed();
    }
}
void TFont::SetStyle(TFontStyles s) {
    // Only the low four style bits are kept, so stray bits never cause a change.
    s &= 15;
    if (s != FSettings.Style) {
        FSettings.Style = s;
        Changed();
    }
}
void TFont::SetColor(TColor c) {
    TSettings held = FSettings;
    held.Color = c;
    Hold(held);
    if (held.Color != FSettings.Color) {
        FSettings.Color = held.Color;
        Changed();
    }
}
// Orientation is in tenths of a degree (textAt divides it by 10); any nonzero value selects a
// turned face.
void TFont::SetOrientation(int t) {
    TSettings held = FSettings;
    held.Orientation = t;
    Hold(held);
    if (held.Orientation != FSettings.Orientation) {
        FSettings.Orientation = held.Orientation;
        Changed();
    }
}
void TFont::SetCharset(int cs) {
    TSettings held = FSettings;
    held.Charset = cs;
    Hold(held);
    if (held.Charset != FSettings.Charset) {
        FSettings.Charset = held.Charset;
        Changed();
    }
}
void TFont::SetPitch(TFontPitch p) {
    if (p != FSettings.Pitch) {
        FSettings.Pitch = p;
        Changed();
    }
}

void TFont::Assign(const TFont& s) {
    if (&s == this) return;
    TSettings held = s.FSettings;
    Hold(held);
    // Settings that are equal after holding cause no change and no notification.
    if (FSettings == held) return;
    // The cached face stays valid while what picks it is unchanged.
    const auto face = [](const TSettings& f) {
        return std::make_tuple(f.Name, f.Height, f.Style, f.Pitch, f.Orientation != 0);
    };
    // The entry depends only on name, height, style, pitch and whether the orientation is nonzero.
    // When these match, the pointer is restored after Changed clears it, so a new colour or a new
    // nonzero angle costs no lookup.
    const TFontCacheEntry* keep = face(FSettings) == face(held) ? FEntry : nullptr;
    FSettings = held;
    Changed();
    FEntry = keep;
}

void TFont::Changed() {
    // Every change drops the cached entry, and CacheEntry looks it up again on next use.
    FEntry = nullptr;
    TGraphicsObject::Changed();
}

namespace {
// The cache entry of a font's settings; turned: the font writes at an angle.
const TFontCacheEntry& lookupFont(const std::string& name, int height, TFontStyles style, TFontPitch pitch,
                                  bool turned);
}  // namespace

const TFontCacheEntry& TFont::CacheEntry() const {
    // Looked up on demand, so several setter calls in a row lead to a single lookup.
    if (!FEntry)
        FEntry =
            &lookupFont(FSettings.Name, FSettings.Height, FSettings.Style, FSettings.Pitch, FSettings.Orientation != 0);
    return *FEntry;
}

std::string TFont::ResolvedFamily() const {
    // QFontInfo reports the family Qt actually matched, which can differ from the resolved name.
    return QFontInfo(CacheEntry().font).family().toStdString();
}

// ---- font names and cache ------------------------------------------------

namespace {

struct Substitute {
    const char* name;
    const char* faces[4];
};
// Keys are lower case and are compared with the lowered requested name; each list is tried in
// order and ends at the first null.
constexpr Substitute kSubstitutes[] = {
    {"arial", {"Liberation Sans", "Arimo", "DejaVu Sans", nullptr}},
    {"helvetica", {"Liberation Sans", "Arimo", "DejaVu Sans", nullptr}},
    {"ms sans serif", {"Liberation Sans", "DejaVu Sans", nullptr, nullptr}},
    {"microsoft sans serif", {"Liberation Sans", "DejaVu Sans", nullptr, nullptr}},
    {"ms shell dlg", {"Liberation Sans", "DejaVu Sans", nullptr, nullptr}},
    {"ms shell dlg 2", {"DejaVu Sans", "Liberation Sans", nullptr, nullptr}},
    {"tahoma", {"DejaVu Sans", "Liberation Sans", nullptr, nullptr}},
    {"verdana", {"DejaVu Sans", "Liberation Sans", nullptr, nullptr}},
    {"segoe ui", {"DejaVu Sans", "Liberation Sans", nullptr, nullptr}},
    {"times new roman", {"Liberation Serif", "Tinos", "DejaVu Serif", nullptr}},
    {"times", {"Liberation Serif", "DejaVu Serif", nullptr, nullptr}},
    {"ms serif", {"Liberation Serif", "DejaVu Serif", nullptr, nullptr}},
    {"georgia", {"DejaVu Serif", "Liberation Serif", nullptr, nullptr}},
    {"courier new", {"Liberation Mono", "Cousine", "DejaVu Sans Mono", nullptr}},
    {"courier", {"Liberation Mono", "DejaVu Sans Mono", nullptr, nullptr}},
    {"lucida console", {"DejaVu Sans Mono", "Liberation Mono", nullptr, nullptr}},
    {"arial narrow", {"Liberation Sans Narrow", "Liberation Sans", nullptr, nullptr}},
};

std::string lower(const std::string& s) {
    std::string r = s;
    // Casting to unsigned char keeps tolower defined for bytes above 0x7F.
    for (auto& ch : r) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return r;
}

bool installed(const QString& family) {
    return QFontDatabase::hasFamily(family);
}

struct ResolvedNames {
    std::unordered_map<std::string, std::string> map;
};

// Resolutions are remembered for the life of the process, including names that resolve to
// themselves; clearFontCaches leaves this table alone.
ResolvedNames& resolvedNames() {
    static ResolvedNames r;
    return r;
}

// Entries are keyed by resolved family, em size, style bits, pitch and whether the face is turned;
// the height-to-em table reuses the type with the cell height in pixelSize and turned false.
struct FontKey {
    std::string family;
    int pixelSize;
    unsigned style;
    int pitch;
    bool turned = false;
    bool operator==(const FontKey&) const = default;
};
struct FontKeyHash {
    size_t operator()(const FontKey& k) const {
        size_t h = std::hash<std::string>()(k.family);
        // Equal keys give equal hashes; the size is spread by a multiplier and the small fields
        // are shifted up before being combined.
        h ^= size_t(k.pixelSize) * 0x9E3779B97F4A7C15ull + (size_t(k.style) << 20) + (size_t(k.pitch) << 28) +
             (size_t(k.turned) << 31);
        return h;
    }
};

void clearFontCaches();

std::unordered_map<FontKey, std::unique_ptr<TFontCacheEntry>, FontKeyHash>& cache() {
    static std::unordered_map<FontKey, std::unique_ptr<TFontCacheEntry>, FontKeyHash> c;
    // Registration is tried on the first call only, so a cache first used before the application
    // object exists gets no post routine.
    static const bool kCleanup = [] {
        // Qt fonts must go before the application object does.
        if (QCoreApplication::instance()) qAddPostRoutine(clearFontCaches);
        return true;
    }();
    (void)kCleanup;
    return c;
}

// Cell heights (positive) are turned into em sizes once per family and size.
std::unordered_map<FontKey, int, FontKeyHash>& cellToEm() {
    // Maps a positive cell height (with family, style and pitch) to the em size chosen for it.
    static std::unordered_map<FontKey, int, FontKeyHash> c;
    return c;
}

// Runs as a Qt post routine at application teardown and frees every entry.
void clearFontCaches() {
    cache().clear();
    cellToEm().clear();
}

// A turned font (text written at an angle) is drawn from an outline face
// only, smoothed: a face of fixed bitmaps cannot turn.
const TFontCacheEntry& lookupEm(const std::string& family, int em, TFontStyles style, TFontPitch pitch,
                                bool turned = false) {
    // Em sizes are held to 1..2000 pixels, so heights of -5000 and -2000 share one entry.
    if (em < 1) em = 1;
    if (em > 2000) em = 2000;
    FontKey key{family, em, style, int(pitch), turned};
    auto& c = cache();
    auto it = c.find(key);
    // Entries live behind unique_ptr, so the returned references keep their address when the map
    // rehashes.
    if (it != c.end()) return *it->second;
    QFont f(QString::fromStdString(family));
    f.setPixelSize(em);
    f.setBold(style & fsBold);
    f.setItalic(style & fsItalic);
    f.setUnderline(style & fsUnderline);
    f.setStrikeOut(style & fsStrikeOut);
    // With kerning off, a string's width is the sum of its characters' advances, as the table
    // layout computes it.
    f.setKerning(false);
    if (pitch == fpFixed) f.setFixedPitch(true);
    f.setStyleStrategy(turned ? QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferAntialias)
                              : QFont::PreferDefault);
    f.setHintingPreference(QFont::PreferFullHinting);
    auto entry = std::make_unique<TFontCacheEntry>(f);
    // The entry records the resolved family, not the one Qt matched.
    entry->family = family;
    const TFontCacheEntry& ref = *entry;
    c.emplace(std::move(key), std::move(entry));
    return ref;
}

}  // namespace

TFontCacheEntry::TFontCacheEntry(const QFont& f) : font(f), metrics(f) {
    tm.Ascent = metrics.ascent();
    tm.Descent = metrics.descent();
    // Height is ascent plus descent without external leading, which DrawText adds only when asked.
    tm.Height = tm.Ascent + tm.Descent;
    // Example: ascent 12 plus descent 3 at pixel size 13 gives an internal leading of 2; it is
    // never below zero.
    tm.InternalLeading = std::max(0, tm.Height - font.pixelSize());
    tm.ExternalLeading = std::max(0, metrics.leading());
    // Average width over the lower-case alphabet and space, as text layout
    // uses it for dialog units and tab stops.
    tm.AveCharWidth = (metrics.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyz")) + 13) / 26;
    tm.MaxCharWidth = metrics.maxWidth();
}

void TFontCacheEntry::loadTables() const {
    // Marked as loaded before anything is tried, so a face without a valid raw font or without a
    // full glyph list is not retried; its table stays zero and layout answers false.
    tablesLoaded = true;
    raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return;
    QString all;
    // Slots 0x20 to 0xFF line up one to one with Latin-1 code points, and the slots below 0x20
    // stay 0.
    for (int c = 0x20; c < 0x100; ++c) all += QChar(c);
    const QList<quint32> glyphs = raw.glyphIndexesForString(all);
    // A glyph list of another length cannot be matched to slots, so the table is left empty.
    if (glyphs.size() != all.size()) return;
    for (int i = 0; i < int(glyphs.size()); ++i) glyphTable[size_t(0x20 + i)] = glyphs[i];
}

void TFontCacheEntry::measureSlots(const std::bitset<256>& wanted) const {
    // Only slots that are wanted and not yet measured are asked of the raw font, in one batch.
    const std::bitset<256> missing = wanted & ~measured;
    if (missing.none()) return;
    QList<quint32> glyphs;
    std::vector<size_t> pending;
    for (size_t u = 0; u < 256; ++u)
        if (missing[u]) {
            pending.push_back(u);
            glyphs.push_back(glyphTable[u]);
        }
    const QList<QPointF> adv = raw.advancesForGlyphIndexes(glyphs);
    for (size_t i = 0; i < pending.size(); ++i) {
        const size_t u = pending[i];
        // Advances are rounded to whole pixels, so every layout position is an integer.
        advanceTable[u] = int(std::lround(adv[qsizetype(i)].x()));
        measured[u] = true;
        const QRectF ink = raw.boundingRect(glyphs[qsizetype(i)]);
        // Glyphs without ink, such as the space, leave the reach unchanged.
        if (ink.isEmpty()) continue;
        // The reach only grows, so it covers every glyph measured so far; ink starting at x = -1.3
        // raises left to 2.
        reach.left = std::max(reach.left, int(std::ceil(-ink.left())));
        reach.right = std::max(reach.right, int(std::ceil(ink.right() - advanceTable[u])));
        // An ink top at -14 with ascent 12 gives a top reach of 2.
        reach.top = std::max(reach.top, int(std::ceil(-ink.top() - tm.Ascent)));
        reach.bottom = std::max(reach.bottom, int(std::ceil(ink.bottom() - tm.Descent)));
    }
}

template <class Units, class TableIndex>
bool TFontCacheEntry::layoutUnits(const Units& units, TableIndex index, int extra, std::vector<quint32>* glyphs,
                                  std::vector<QPointF>* positions, int& width) const {
    if (!tablesLoaded) loadTables();
    if (!raw.isValid()) return false;
    std::bitset<256> used;
    // Every unit is checked before anything is written, so a false answer leaves the glyph and
    // position vectors untouched; glyph 0 means the face lacks the character.
    for (const auto unit : units) {
        const int u = index(unit);
        if (u < 0 || glyphTable[size_t(u)] == 0) return false;
        used[size_t(u)] = true;
    }
    measureSlots(used);
    if (glyphs) {
        glyphs->clear();
        positions->clear();
    }
    // Summed wide: a long text at a large size (or a large extra) passes
    // what an int holds, and is held there.
    long long x = 0;
    for (const auto unit : units) {
        const int u = index(unit);
        const quint32 g = glyphTable[size_t(u)];
        if (glyphs) {
            glyphs->push_back(g);
            // Each glyph sits at the sum of the earlier advances plus extra for each earlier
            // character; advances 7 and 5 with extra 1 put the glyphs at 0 and 8 and give a width
            // of 14.
            positions->emplace_back(qreal(x), 0);
        }
        x += (long long)advanceTable[size_t(u)] + extra;
    }
    width = int(std::clamp<long long>(x, INT_MIN, INT_MAX));
    return true;
}

bool TFontCacheEntry::SimpleLayout(std::string_view s, std::vector<quint32>* glyphs, std::vector<QPointF>* positions,
                                   int& width) const {
    const auto printableAscii = [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        // Control bytes and every byte from 0x7F up, including all UTF-8 multibyte units, send the
        // text to the general path.
        return u < 0x20 || u >= 0x7F ? -1 : int(u);
    };
    // The ASCII form always lays out with no extra spacing.
    return layoutUnits(s, printableAscii, 0, glyphs, positions, width);
}

bool TFontCacheEntry::SimpleLayout(const QString& s, int extra, std::vector<quint32>* glyphs,
                                   std::vector<QPointF>* positions, int& width) const {
    const auto printableLatin1 = [](QChar ch) {
        const char16_t u = ch.unicode();
        // C0 and C1 controls and anything past Latin-1 send the text to the general path.
        return u < 0x20 || u >= 0x100 || (u >= 0x7F && u < 0xA0) ? -1 : int(u);
    };
    return layoutUnits(s, printableLatin1, extra, glyphs, positions, width);
}

std::string ResolveFontFamily(const std::string& name) {
    auto& names = resolvedNames().map;
    auto it = names.find(name);
    if (it != names.end()) return it->second;
    std::string result = name;
    // An installed name is kept exactly as given; only a missing one is looked up in the table.
    if (!installed(QString::fromStdString(name))) {
        const std::string key = lower(name);
        bool found = false;
        for (const auto& s : kSubstitutes) {
            if (key != s.name) continue;
            for (const char* face : s.faces) {
                if (face && installed(QString::fromLatin1(face))) {
                    result = face;
                    found = true;
                    break;
                }
            }
            // Only the first row with the lowered name is consulted, whether or not one of its
            // faces was installed.
            break;
        }
        // If no generic face is installed either, the name stays as asked and Qt's own matching
        // decides.
        if (!found) {
            // Unknown face: let fontconfig pick its sans-serif substitute.
            for (const char* face : {"Liberation Sans", "DejaVu Sans"})
                if (installed(QString::fromLatin1(face))) {
                    result = face;
                    break;
                }
        }
    }
    // Stored under the name as asked, so differently cased spellings are resolved separately.
    names.emplace(name, result);
    return result;
}

namespace {

const TFontCacheEntry& lookupFont(const std::string& name, int height, TFontStyles style, TFontPitch pitch,
                                  bool turned) {
    // An empty name uses the default family. A zero height means an em of 13 pixels, and a
    // negative height -h means an em of h, capped at 2^30 before lookupEm's own cap of 2000.
    const std::string family = ResolveFontFamily(name.empty() ? DefaultFontName() : name);
    // Negative: the em size (negated wide: INT_MIN has no int opposite).
    if (height <= 0)
        return lookupEm(family, height == 0 ? 13 : int(std::min(-(long long)height, 1LL << 30)), style, pitch, turned);
    // Positive: the height of the character cell.
    FontKey key{family, height, style, int(pitch)};
    // A positive height is converted once per key. For height 20 whose em-20 probe has a cell of
    // 23, the estimate is llround(400/23) = 17, and the em is then lowered at most four times
    // while its cell still exceeds 20.
    auto& conv = cellToEm();
    auto it = conv.find(key);
    int em;
    if (it != conv.end()) {
        em = it->second;
    } else {
        // The probe at em = height stays in the cache like any other entry.
        const TFontCacheEntry& probe = lookupEm(family, height, style, pitch);
        const int cell = std::max(1, probe.tm.Height);
        em = int(std::clamp(std::llround(double(height) * height / cell), 1LL, 1LL << 30));
        // Settle on the largest em whose cell does not exceed the height.
        for (int i = 0; i < 4 && lookupEm(family, em, style, pitch).tm.Height > height && em > 1; ++i) --em;
        // The result is remembered even when four steps did not bring the cell within the height.
        conv.emplace(key, em);
    }
    // Turned is applied only to the final lookup, so turned and upright fonts share one em
    // conversion.
    return lookupEm(family, em, style, pitch, turned);
}

}  // namespace

// This lookup always asks for an upright face.
const TFontCacheEntry& LookupFont(const std::string& name, int height, TFontStyles style, TFontPitch pitch) {
    return lookupFont(name, height, style, pitch, false);
}

}  // namespace cb::gfx
