/*
 * Holds the engine's default chart font in one static record, loaded from the engine's texts on
 * first read, and builds chart fonts on it. A font's name and size count as stored only when they
 * differ from those defaults. Outline, shadow and gradient are made on first use and report their
 * changes through notify to the font's own change event. The destructor tells the canvas that last
 * selected the font.
 */
#include "chart/style/PlotFont.h"
#include "platform/rtl/Property.h"

#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"

#include <QLocale>

#include <algorithm>

namespace cb::chart {

namespace {
struct DefaultFont {
    std::string name;
    int size = 0;
    bool set = false;
};
DefaultFont& Stored() {
    static DefaultFont d;
    return d;
}
DefaultFont& Defaults() {
    // The record is loaded once; later calls return it as it stands.
    if (!Stored().set) LoadDefaultChartFont();
    return Stored();
}
}  // namespace

void LoadDefaultChartFont() {
    DefaultFont& d = Stored();
    d.name = PlotText(TPlotText::txtDefaultFontName);
    // A size text that is not a number yields 0.
    d.size = std::atoi(PlotText(TPlotText::txtDefaultFontSize).c_str());
    d.set = true;
    // Only a Japanese locale substitutes the platform's font; elsewhere the texts' values stand.
    if (QLocale().language() != QLocale::Japanese) return;
    // The platform's default font: its size in points, as its height gives it.
    const cb::gfx::TFont platform;
    if (d.size == 8) d.size = platform.Size();
    if (d.name == "Arial") d.name = platform.Name();
}

const std::string& DefaultChartFontName() {
    return Defaults().name;
}
int DefaultChartFontSize() {
    return Defaults().size;
}

void SetDefaultChartFont(const std::string& name, int size) {
    // Loading happens first, so a later read cannot replace these values with the texts.
    DefaultFont& d = Defaults();
    d.name = name;
    d.size = size;
}

TPlotFont::TPlotFont(TChangeEvent onChange) {
    SetColor(clBlack);
    if (Charset() != 1) SetCharset(1);
    SetName(DefaultChartFontName());
    if (Size() != DefaultChartFontSize()) SetSize(DefaultChartFontSize());
    // The change event is bound last, so setting the starting values does not reach the owner.
    BindChangeEvent(*this, std::move(onChange));
}

TPlotFont::~TPlotFont() {
    // Lets the canvas drop its reference before the font goes.
    if (FCanvas) FCanvas->ReleaseChartFont(this);
}

void TPlotFont::notify() {
    Changed();
}

void TPlotFont::Hold(cb::gfx::TFont::TSettings& s) const {
    s.Height = kFontHeightRange.Hold(s.Height);
    // The remainder keeps the sign: 4000 becomes 400 and -4000 becomes -400.
    if (!kFontOrientationRange.Holds(s.Orientation)) s.Orientation %= 3600;
    s.Charset = kFontCharsetRange.Hold(s.Charset);
    if (!kColorRange.Holds(s.Color)) s.Color = Color();  // a number that is no colour
}

void TPlotFont::SetInterCharSize(int v) {
    // Spacing outside the allowed range stops at the nearer end.
    cb::rtl::SetProperty(FSettings.InterCharSize, std::clamp(v, kInterCharSizeRange.Low, kInterCharSizeRange.High),
                         [this] { Changed(); });
}

TChartHiddenPen& TPlotFont::OutLine() {
    // The outline is bound to notify, so its changes arrive as changes of the font.
    if (!FOutLine) FOutLine = std::make_unique<TChartHiddenPen>([this] { notify(); });
    return *FOutLine;
}

TPlotShadow& TPlotFont::Shadow() {
    if (!FShadow) FShadow = std::make_unique<TPlotShadow>([this] { notify(); });
    return *FShadow;
}

TPlotFontGradient& TPlotFont::Gradient() {
    if (!FGradient) FGradient = std::make_unique<TPlotFontGradient>([this] { notify(); });
    return *FGradient;
}

void TPlotFont::SetOutLine(const TChartPen* pen) {
    if (!pen) {
        if (FOutLine) {
            FOutLine.reset();
            notify();
        }
        return;
    }
    // The outline's own change event already calls notify, so Assign alone reports the change. The
    // font's own outline is never copied onto itself.
    if (pen != FOutLine.get()) OutLine().Assign(*pen);
}

void TPlotFont::SetShadow(const TPlotShadow* shadow) {
    if (!shadow) {
        if (FShadow) {
            FShadow.reset();
            notify();
        }
        return;
    }
    if (shadow != FShadow.get()) {
        Shadow().Assign(*shadow);
        notify();
    }
}

void TPlotFont::SetGradient(const TCustomPlotGradient* gradient) {
    if (!gradient) {
        if (FGradient) {
            FGradient.reset();
            notify();
        }
        return;
    }
    if (gradient != FGradient.get()) {
        Gradient().Assign(*gradient);
        notify();
    }
}

bool TPlotFont::IsHeightStored() const {
    return Size() != DefaultChartFontSize();
}
bool TPlotFont::IsNameStored() const {
    return Name() != DefaultChartFontName();
}

void TPlotFont::Assign(const cb::gfx::TFont& source) {
    if (this == &source) return;
    BeginUpdate();
    // Only a chart-font source brings gradient, spacing, outline and shadow. Where the source has
    // none of a part, this font's part is freed, because each setter treats null as freeing.
    if (auto* f = dynamic_cast<const TPlotFont*>(&source)) {
        SetGradient(f->FGradient.get());
        cb::rtl::SetProperty(FSettings, f->FSettings, [this] { Changed(); });
        SetOutLine(f->FOutLine.get());
        SetShadow(f->FShadow.get());
    }
    // The plain font settings are copied from any source.
    cb::gfx::TFont::Assign(source);
    EndUpdate();
}

}  // namespace cb::chart
