/*
 * Places and draws the text marks of a series' points, and stores per-point mark styles.
 * TSeriesMarksPositions keeps one optional position per point index. DrawMark records or applies
 * that position, then draws the callout, the box, an optional symbol and the text lines on the
 * chart's 3D canvas, and AvoidOverlap shifts a mark off the earlier ones. TMarksItems keeps each
 * point's item either as an object or as an offset into FStored, a block of name/value pairs, and
 * builds objects only when asked. Write and Read convert the items to and from that stored form.
 */
#include "chart/series/SeriesMarks.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesChart.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/CaseFold.h"
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace cb::chart {

// --- positions ---

void TSeriesMarkPosition::CopyPlacement(const TSeriesMarkPosition& o) {
    ArrowFrom = o.ArrowFrom;
    ArrowTo = o.ArrowTo;
    LeftTop = o.LeftTop;
    Height = o.Height;
    Width = o.Width;
}

void TSeriesMarkPosition::HoldToChart() {
    // Each of the eight coordinates and sizes is clamped to kCoordinateRange.
    for (int* v : {&ArrowFrom.X, &ArrowFrom.Y, &ArrowTo.X, &ArrowTo.Y, &LeftTop.X, &LeftTop.Y, &Height, &Width})
        *v = kCoordinateRange.Hold(*v);
}

TSeriesMarkPosition* TSeriesMarksPositions::PositionAt(int index) const {
    // Null for an index out of range, and also for a slot Ensure left unfilled.
    if (index < 0 || index >= Count()) return nullptr;
    return FItems[std::size_t(index)].get();
}

TSeriesMarkPosition& TSeriesMarksPositions::Ensure(int index) {
    // Grows with null slots; with Count 2 and index 5, slots 2 to 4 stay null and slot 5 gets a
    // default position.
    if (index >= Count()) FItems.resize(std::size_t(index) + 1);
    auto& slot = FItems[std::size_t(index)];
    if (!slot) slot = std::make_unique<TSeriesMarkPosition>();
    return *slot;
}

namespace {
template <class T>
void EraseSlots(std::vector<std::unique_ptr<T>>& list, int index, int count) {
    // A negative index, a count of zero or less, or an index past the end does nothing. A count
    // past the end is cut: size 5, index 3, count 10 erases 3 and 4.
    if (index < 0 || count <= 0 || index >= int(list.size())) return;
    const int end = std::min(int(list.size()), index + count);
    list.erase(list.begin() + index, list.begin() + end);
}
}  // namespace

void TSeriesMarksPositions::DeleteSlots(int index, int count) {
    EraseSlots(FItems, index, count);
}

bool TSeriesMarksPositions::HasCustom() const {
    return std::any_of(FItems.begin(), FItems.end(), [](const auto& p) { return p && p->Custom; });
}

// --- callout ---

TMarksCallout::TMarksCallout(TChartSeries* series) : TCallout(series) {
    PutVisible(false);
}

void TMarksCallout::ApplyToPosition(TSeriesMarkPosition& p) const {
    const int l = FSettings.Length, d = Distance();
    // Box and arrow tip rise by length plus distance, and the arrow base by the distance only;
    // Length 8 and Distance 2 lift LeftTop.Y and ArrowTo.Y by 10 and ArrowFrom.Y by 2.
    p.LeftTop.Y -= l + d;
    p.ArrowTo.Y -= l + d;
    p.ArrowFrom.Y -= d;
}

void TMarksCallout::Assign(const TSeriesPointer& source) {
    // Callout settings are copied only from another marks callout; the base part is always copied.
    if (auto* s = dynamic_cast<const TMarksCallout*>(&source)) FSettings = s->FSettings;
    TCallout::Assign(source);
}

// --- gradient, items and symbol ---

TSeriesMarksGradient::TSeriesMarksGradient() {
    SetDirection(gdRightLeft);
    SetStartColor(0xC0C0C0);
    SetEndColor(clWhite);
}

namespace {
void ApplyMarksShadowDefaults(TPlotShadow& s) {
    s.SetColor(0x808080);
    s.SetSize(1);
    s.SetDefaultColor(0x808080);
    s.SetDefaultSize(1);
}
}  // namespace

TMarksItem::TMarksItem(TCustomPlotPanel* panel) : TPlotCustomShape(panel) {
    SetColor(0xFF000018);
    Shadow();
}

std::unique_ptr<TPlotGradient> TMarksItem::CreateGradient() const {
    return std::make_unique<TSeriesMarksGradient>();
}

void TMarksItem::ApplyShadowDefaults(TPlotShadow& s) {
    ApplyMarksShadowDefaults(s);
}

TSeriesMarksSymbol::TSeriesMarksSymbol(TCustomPlotPanel* panel) : TPlotCustomShape(panel) {
    SetVisible(false);
    Shadow().SetSize(1);
    Shadow().SetDefaultSize(1);
}

// --- marks ---

TSeriesMarks::TSeriesMarks(TChartSeries* series) : FSeries(series), FItems(*this) {
    SetColor(0xFF000018);
    SetVisible(false);
    Shadow();
}

TSeriesMarks::~TSeriesMarks() = default;

std::unique_ptr<TPlotGradient> TSeriesMarks::CreateGradient() const {
    return std::make_unique<TSeriesMarksGradient>();
}

void TSeriesMarks::ApplyShadowDefaults(TPlotShadow& s) {
    ApplyMarksShadowDefaults(s);
}

void TSeriesMarks::SetParentPanel(TCustomPlotPanel* panel) {
    TPlotCustomShape::SetParentPanel(panel);
    // The symbol and the built items follow the same panel as the marks.
    if (FSymbol) FSymbol->SetParentPanel(panel);
    FItems.SetParentPanel(panel);
}

void TSeriesMarks::changed() {
    if (FSeries) FSeries->InvalidateChart();
}

TCanvas3D* TSeriesMarks::canvas() const {
    return FSeries && FSeries->ParentChart() ? FSeries->ParentChart()->Canvas() : nullptr;
}

bool TSeriesMarks::is3D() const {
    return FSeries && FSeries->ParentChart() && FSeries->ParentChart()->View3D();
}

TMarksCallout& TSeriesMarks::Callout() {
    // Made on first use, so marks that never ask have none and ApplyCallout does nothing.
    if (!FCallout) FCallout = std::make_unique<TMarksCallout>(FSeries);
    return *FCallout;
}

void TSeriesMarks::SetCallout(const TMarksCallout* c) {
    // Null removes the callout, the current object itself is left alone, and any other is copied
    // into this marks' own callout.
    if (!c)
        FCallout.reset();
    else if (c != FCallout.get())
        Callout().Assign(*c);
    changed();
}

TSeriesMarksSymbol& TSeriesMarks::Symbol() {
    if (!FSymbol) FSymbol = std::make_unique<TSeriesMarksSymbol>(ParentPanel());
    return *FSymbol;
}

void TSeriesMarks::SetSymbol(const TSeriesMarksSymbol* s) {
    if (!s)
        FSymbol.reset();
    else if (s != FSymbol.get())
        Symbol().Assign(*s);
    changed();
}

TPlotCustomShape& TSeriesMarks::ItemOrMarks(int index) {
    // A point with its own item draws with it; every other point draws with the marks' settings.
    if (TMarksItem* item = FItems.ItemIfAny(index)) return *item;
    return *this;
}

void TSeriesMarks::ClearMarks() {
    FPositions.ClearPositions();
    // Items read from a non-empty stored list survive the clear; otherwise they go with the
    // positions.
    if (!FItems.LoadedCustom()) FItems.ClearItems();
}

void TSeriesMarks::Assign(const TSeriesMarks& s) {
    if (this == &s) return;
    FSettings = s.FSettings;
    SetCallout(s.FCallout.get());
    SetSymbol(s.FSymbol.get());
    FItems.Assign(s.FItems);
    TPlotCustomShape::Assign(s);
}

void TSeriesMarks::ApplyStoredPosition(int index, TSeriesMarkPosition& p) {
    if (index < 0) return;  // no point's mark: nothing to record
    TSeriesMarkPosition& stored = FPositions.Ensure(index);
    // A position no program set is overwritten with the computed one on each draw; a custom one
    // replaces the computed placement.
    if (!stored.Custom) {
        stored.CopyPlacement(p);
        stored.ArrowFix = p.ArrowFix;
        return;
    }
    // A place a program set is held to the chart as the stored chart holds it.
    stored.HoldToChart();
    const TPoint from = p.ArrowFrom;
    p.CopyPlacement(stored);
    // With ArrowFix the arrow keeps its computed start, while the box and the arrow tip take the
    // stored place.
    if (p.ArrowFix) p.ArrowFrom = from;
}

void TSeriesMarks::ApplyCallout(TSeriesMarkPosition& p) {
    if (FCallout) FCallout->ApplyToPosition(p);
}

TPoint TSeriesMarks::projectionShift(const TSeriesMarkPosition& p) {
    // Only a 3D chart whose canvas cannot draw text at a depth shifts marks, by how far projecting
    // the arrow tip at the marks' depth moves it.
    if (!is3D()) return {0, 0};
    TCanvas3D* c = canvas();
    if (!c || c->DrawsTextAtDepth()) return {0, 0};
    const TPoint q = c->ProjectToPoint(p.ArrowTo.X, p.ArrowTo.Y, FDepth);
    return {q.X - p.ArrowTo.X, q.Y - p.ArrowTo.Y};
}

TRect TSeriesMarks::screenBox(int index, const TSeriesMarkPosition& p) {
    TRect r = p.MarkRect();
    TPlotCustomShape& shape = ItemOrMarks(index);
    // The box grows by the pen width at right and bottom, then toward the side the shadow falls; a
    // HorizSize of -3 moves Left by 3 to the left.
    if (shape.Pen().Visible()) {
        r.Right += shape.Pen().Width();
        r.Bottom += shape.Pen().Width();
    }
    if (const TPlotShadow* shadow = shape.ShadowIfAny()) {
        const int h = shadow->HorizSize(), v = shadow->VertSize();
        (h > 0 ? r.Right : r.Left) += h;
        (v > 0 ? r.Bottom : r.Top) += v;
    }
    const TPoint d = projectionShift(p);
    return {r.Left + d.X, r.Top + d.Y, r.Right + d.X, r.Bottom + d.Y};
}

void TSeriesMarks::AvoidOverlap(int first, int index, TSeriesMarkPosition& p) {
    // The box is measured again after every move, and the earlier marks
    // are checked again while a move lands on one of them.
    constexpr int kPasses = 4;
    TRect r0 = screenBox(index, p);
    // Flat charts: a mark whose box lies clear sideways is passed over
    // without measuring it.
    const bool flat = !is3D();
    const TPlotShadow* shadow = ShadowIfAny();
    // Margin for the quick sideways test: pen width, shadow size and one pixel, from the marks'
    // own shape, not any per-point item.
    const int pad = (Pen().Visible() ? Pen().Width() : 0) + (shadow ? shadow->Size() : 0) + 1;
    for (int pass = 0; pass < kPasses; ++pass) {
        bool moved = false;
        // Only marks from first (at least 0) up to index are compared, and the walk stops once the
        // draw time is up.
        for (int j = std::max(first, 0); j < index && !DrawTimeIsUp(); ++j) {
            const TSeriesMarkPosition* q = FPositions.PositionAt(j);
            if (!q) continue;
            // In a flat chart, a mark without its own item whose stored box plus pad lies wholly
            // to one side cannot meet this one, so its screen box is not computed.
            if (flat && !FItems.HasItem(j) &&
                (q->LeftTop.X + q->Width + pad <= r0.Left || q->LeftTop.X - pad >= r0.Right))
                continue;
            const TRect r = screenBox(j, *q);
            // Strict comparisons: boxes that only touch do not meet.
            const bool meet = r.Left < r0.Right && r0.Left < r.Right && r.Top < r0.Bottom && r0.Top < r.Bottom;
            if (!meet) continue;
            // A higher mark moves up by the overlap and a lower one moves down. With r0 from 10 to
            // 30 and r.Top 20, d is 10 and the bottom lands on r.Top. With r0.Top 25 and r.Bottom
            // 30, d is -5 and the mark moves down 5.
            const int d = r0.Top < r.Top ? r0.Bottom - r.Top : r0.Top - r.Bottom;
            p.LeftTop.Y -= d;
            p.ArrowTo.Y -= d;
            r0 = screenBox(index, p);
            moved = true;
        }
        // Stops after a pass that moves nothing, or after kPasses passes, when marks may still
        // meet.
        if (!moved) break;
    }
}

void TSeriesMarks::DrawMark(int index, TColor color, TSeriesMarkPosition& p, const std::string& text) {
    // Runs before the canvas check, so the position is recorded even when nothing is drawn.
    ApplyStoredPosition(index, p);
    TCanvas3D* c = canvas();
    if (!c) return;
    TPlotCustomShape& box = ItemOrMarks(index);
    // The callout is drawn before the box, so the box paints over it where they cross.
    if (FCallout && (FCallout->Visible() || FCallout->Arrow().Visible()))
        FCallout->DrawCallout(p.ArrowFrom, p.ArrowTo, FDepth);
    if (box.Transparent()) {
        c->Brush().SetStyle(cb::gfx::bsClear);
        c->SetBackgroundMode(cb::gfx::TRANSPARENT);
    } else {
        c->AssignBrush(box.Brush(), box.Color());
    }
    c->SelectPen(box.Pen());
    const TPoint d = projectionShift(p);
    TRect bounds = p.MarkRect();
    bounds = {bounds.Left + d.X, bounds.Top + d.Y, bounds.Right + d.X, bounds.Bottom + d.Y};
    box.DrawBoxOn(*c, bounds, FSettings.Angle % 360, FDepth + 1);
    int textLeft = bounds.Left + 2;
    if (SymbolShown()) {
        const int h = c->FontHeight();
        FSymbol->SetColor(color);
        FSymbol->SetTransparent(false);
        // Sized from the font height: with h 16 and bounds at 100,50 the symbol spans 104,53 to
        // 115,64, and the text starts past it.
        FSymbol->Bounds() = {bounds.Left + 4, bounds.Top + 3, bounds.Left + h - 1, bounds.Top + h - 2};
        FSymbol->DrawBoxOn(*c, FSymbol->Bounds(), FSettings.Angle % 360, FDepth + 1);
        textLeft += FSymbol->BoxWidth() + 4;
    }
    // Text draws without a background and centred on x; alignment goes back to left/top afterwards
    // because the canvas is shared.
    c->Brush().SetStyle(cb::gfx::bsClear);
    c->SetBackgroundMode(cb::gfx::TRANSPARENT);
    c->SetTextAlignment(cb::gfx::TA_CENTER | cb::gfx::TA_TOP);
    DrawMarkText({textLeft, bounds.Top, bounds.Right, bounds.Bottom}, text);
    c->SetTextAlignment(cb::gfx::TA_LEFT | cb::gfx::TA_TOP);
}

namespace {
// Bytes of the first n characters of a UTF-8 text (whole sequences).
std::size_t CharsPrefix(std::string_view text, std::size_t n) {
    std::size_t at = 0;
    // Steps over whole sequences, so a cut at n characters never splits one; a shorter text gives
    // its full length.
    for (std::size_t k = 0; k < n && at < text.size(); ++k) at += cb::rtl::Utf8CharLength(text, at);
    return at;
}
}  // namespace

void TSeriesMarks::DrawMarkText(const TRect& r, const std::string& text) {
    TCanvas3D* c = canvas();
    if (!c) return;
    const int h = c->FontHeight();
    const bool atDepth = is3D() && c->DrawsTextAtDepth();
    const int angle = FSettings.Angle % 360;
    std::size_t start = 0;
    // Because start may equal the size, a text ending in a separator still draws an empty last
    // line.
    for (int k = 0; start <= text.size() && !DrawTimeIsUp(); ++k) {
        const std::size_t end = text.find(kLineSeparator, start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // After a separator at most 255 characters, never part of one.
        if (k > 0) line.resize(CharsPrefix(line, 255));
        int x, y;
        if (angle == 0) {
            x = (r.Left + r.Right) / 2;
            // x is the centre because DrawMark set TA_CENTER; each line k sits one font height
            // lower, below the pen.
            y = r.Top + k * h + (Pen().Visible() ? Pen().Width() : 0);
        } else {
            const TPoint m{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
            const double a = angle * kPiDiv180;
            // Rotated lines turn about the box centre by their offset from the bottom. At 90
            // degrees, k 0, centre y 50 and bottom 60: b is -10, x is m.X - 8 and y is 50.
            const double b = k * h + m.Y - r.Bottom;
            x = m.X + Round(std::sin(a) * b) + (angle == 90 ? 2 : 0);
            y = m.Y + Round(std::cos(a) * b);
        }
        if (angle == 0) {
            if (atDepth)
                c->OutputTextAtDepth(x, y, FDepth, line);
            else
                c->OutputText(x, y, line);
        } else if (atDepth)
            c->OutputRotatedTextAtDepth(x, y, FDepth, line, angle);
        else
            c->OutputRotatedText(x, y, line, angle);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

int TSeriesMarks::MarkAtPoint(int x, int y) {
    // In 3D the point is first taken back to the marks' depth, so it can be compared with the
    // stored boxes.
    if (TCanvas3D* c = canvas(); c && is3D()) c->UnprojectPoint(x, y, FDepth);
    for (int i = 0; i < FPositions.Count(); ++i) {
        const TSeriesMarkPosition* p = FPositions.PositionAt(i);
        // Only indices that are multiples of DrawEvery are tested; the lowest whose box holds the
        // point, edges included, wins, and -1 means none.
        if (!p || i % FSettings.DrawEvery != 0) continue;
        const TRect r = p->MarkRect();
        if (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) return i;
    }
    return -1;
}

int TSeriesMarks::MarkTextWidth(int index) {
    // 0 for no series, no chart or an index outside the points.
    if (!FSeries || !FSeries->ParentChart() || index < 0 || index >= FSeries->PointCount()) return 0;
    return FSeries->ParentChart()->MultiLineTextWidth(FSeries->BuildMarkText(index));
}

// --- stored items ---

namespace {

// A stored item is kListBegin, then name/value pairs, each text as a 32-bit little-endian length
// and its bytes, then kListEnd.
constexpr std::uint8_t kListBegin = 1;
constexpr std::uint8_t kListEnd = 0;
// Items read from a stream at most; a count beyond it is a bad stream.
constexpr std::uint32_t kMaxStoredItems = 1u << 20;

void WriteText(cb::rtl::TStream& out, std::string_view text) {
    out.WriteU32(std::uint32_t(text.size()));
    out.WriteBuffer(text);
}

// Walks a block of the stored form; running past its end raises
// ChartException.
struct TStoredCursor {
    std::string_view Data;
    std::size_t At = 0;

    std::string_view Take(std::size_t n) {
        // Compared with what remains, so a huge length in the data cannot overflow At + n.
        if (n > Data.size() - At) throw ChartException("Marks items: the stored data ends early");
        const std::string_view out = Data.substr(At, n);
        At += n;
        return out;
    }
    std::uint8_t Byte() { return std::uint8_t(Take(1)[0]); }
    // Reads a byte and steps back; at the end it throws as Take does.
    std::uint8_t PeekByte() {
        const std::uint8_t b = Byte();
        --At;
        return b;
    }
    std::uint32_t U32() { return cb::rtl::GetLE32(Take(4).data()); }
    std::string_view Text() { return Take(U32()); }
};

// The settings of one item as names and values.
std::vector<std::pair<std::string, std::string>> ItemProperties(const TMarksItem& item) {
    std::vector<std::pair<std::string, std::string>> out;
    auto add = [&](const char* name, long long v) { out.emplace_back(name, std::to_string(v)); };
    add("Bevel", item.Bevel());
    add("BevelWidth", item.BevelWidth());
    add("Color", (long long)item.Color());
    out.emplace_back("Font.Name", item.Font().Name());
    add("Font.Size", item.Font().Size());
    add("Font.Color", (long long)item.Font().Color());
    add("Font.Style", item.Font().Style());
    // Gradient and shadow settings are written only when the item has them.
    if (const TPlotGradient* g = item.GradientIfAny()) {
        add("Gradient.Visible", g->Visible());
        add("Gradient.Direction", g->Direction());
        add("Gradient.StartColor", (long long)g->StartColor());
        add("Gradient.EndColor", (long long)g->EndColor());
    }
    if (const TPlotShadow* s = item.ShadowIfAny()) {
        add("Shadow.Color", (long long)s->Color());
        add("Shadow.HorizSize", s->HorizSize());
        add("Shadow.VertSize", s->VertSize());
    }
    add("ShapeStyle", item.ShapeStyle());
    add("Transparency", item.Transparency());
    add("Transparent", item.Transparent());
    return out;
}

// The number a stored setting holds (0 for the font's name); a text that is
// not a number, or not a colour where one belongs, raises ChartException.
long long StoredItemValue(std::string_view name, std::string_view text) {
    // The font name is the only text setting, so it is not parsed as a number.
    if (name == "Font.Name") return 0;
    long long v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be a decimal integer; "12x" and the empty text both throw.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw ChartException("Marks items: \"" + std::string(text) + "\" is not a number for " + std::string(name));
    const bool isColour = name == "Color" || name == "Font.Color" || name == "Gradient.StartColor" ||
                          name == "Gradient.EndColor" || name == "Shadow.Color" || name == "ShadowColor";
    // ShadowColor is the name from earlier versions and is checked the same way.
    if (isColour && !kColorRange.Holds(v))
        throw ChartException("Marks items: " + std::string(text) + " is not a colour for " + std::string(name));
    return v;
}

// A stored number as an int, at the nearer end of int when beyond it; the
// setters then hold it to what they take.
int ToInt(long long v) {
    // 5000000000 becomes INT_MAX.
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

void SetItemProperty(TMarksItem& item, std::string_view name, std::string_view text) {
    const long long v = StoredItemValue(name, text);
    // Each number is also read as a colour, but only colour settings use it.
    const auto colour = TColor(std::uint32_t(v));
    if (name == "Bevel")
        item.SetBevel(TBevelCut(std::clamp(v, 0LL, 3LL)));
    else if (name == "BevelWidth")
        item.SetBevelWidth(int(std::clamp<long long>(v, kBevelWidthRange.Low, kBevelWidthRange.High)));
    else if (name == "Color")
        item.SetColor(colour);
    else if (name == "Font.Name")
        item.Font().SetName(std::string(text));
    else if (name == "Font.Size")
        item.Font().SetSize(int(std::clamp(v, 1LL, 1000LL)));
    else if (name == "Font.Color")
        item.Font().SetColor(colour);
    else if (name == "Font.Style")
        item.Font().SetStyle(cb::gfx::TFontStyles(v & 0xF));
    else if (name == "Gradient.Visible")
        item.Gradient().SetVisible(v != 0);
    else if (name == "Gradient.Direction")
        item.Gradient().SetDirection(TGradientDirection(std::clamp(v, 0LL, 9LL)));
    else if (name == "Gradient.StartColor")
        item.Gradient().SetStartColor(colour);
    else if (name == "Gradient.EndColor")
        item.Gradient().SetEndColor(colour);
    else if (name == "Shadow.Color")
        item.Shadow().SetColor(colour);
    else if (name == "Shadow.HorizSize")
        item.Shadow().SetHorizSize(ToInt(v));
    else if (name == "Shadow.VertSize")
        item.Shadow().SetVertSize(ToInt(v));
    else if (name == "ShadowSize")  // of earlier versions
        item.Shadow().SetSize(ToInt(v));
    else if (name == "ShadowColor")  // of earlier versions
        item.Shadow().SetColor(colour);
    else if (name == "ShapeStyle")
        item.SetShapeStyle(TChartObjectShapeStyle(std::clamp(v, 0LL, 1LL)));
    else if (name == "Transparency")
        item.SetTransparency(ToInt(v));
    else if (name == "Transparent")
        item.SetTransparent(v != 0);
    // Unknown names (of newer files) are passed over.
}

// Walks one stored item from its begin marker to past its end marker,
// handing each setting to take (name, text).
template <class F>
void WalkStoredItem(TStoredCursor& in, F&& take) {
    // PeekByte stops at the end marker without taking it, and the last Byte takes it.
    if (in.Byte() != kListBegin) throw ChartException("Marks items: a list marker is missing");
    while (in.PeekByte() != kListEnd) {
        const std::string_view name = in.Text();
        take(name, in.Text());
    }
    in.Byte();
}

// An item of default settings in the stored form.
constexpr std::string_view kDefaultItem{"\x01\x00", 2};

}  // namespace

TMarksItems::TMarksItems(TSeriesMarks& marks) : FMarks(marks) {}
TMarksItems::~TMarksItems() = default;

bool TMarksItems::HasItem(int index) const {
    if (index < 0 || index >= Count()) return false;
    const TSlot& slot = FSlots[std::size_t(index)];
    // A built or still-stored item counts; a slot added by resize holds neither and counts as no
    // item.
    return slot.Item || slot.Stored != kNotStored;
}

std::unique_ptr<TMarksItem> TMarksItems::FromStored(std::size_t at) const {
    auto item = std::make_unique<TMarksItem>(FMarks.ParentPanel());
    if (at != kNotStored) {
        // Offsets point at items Read already checked, so the same checks in SetItemProperty pass
        // again.
        TStoredCursor in{FStored, at};
        WalkStoredItem(in, [&](std::string_view name, std::string_view text) { SetItemProperty(*item, name, text); });
    }
    return item;
}

TMarksItem& TMarksItems::Make(TSlot& slot) {
    // Building drops the offset, so later edits live in the object and Write writes them from it.
    slot.Item = FromStored(slot.Stored);
    slot.Stored = kNotStored;
    return *slot.Item;
}

TMarksItem* TMarksItems::LookAtItem(int index, std::unique_ptr<TMarksItem>& apart) const {
    if (!HasItem(index)) return nullptr;
    const TSlot& slot = FSlots[std::size_t(index)];
    if (slot.Item) return slot.Item.get();
    // A stored item is built into apart, which the caller owns, and the slot stays stored, so a
    // const look changes nothing.
    apart = FromStored(slot.Stored);
    return apart.get();
}

TMarksItem* TMarksItems::ItemIfAny(int index) {
    if (!HasItem(index)) return nullptr;
    TSlot& slot = FSlots[std::size_t(index)];
    // Built on first access, so later calls return the same object.
    return slot.Item ? slot.Item.get() : &Make(slot);
}

TMarksItem& TMarksItems::ItemAt(int index) {
    // A point's item: past the points only as far as a stored list may
    // reach, so a wild index is an error, not a huge list.
    const TChartSeries* series = FMarks.Series();
    // With 10 points and 3 slots, any index below 2^20 passes and 2^20 throws.
    const int limit = std::max({Count(), int(kMaxStoredItems), series ? series->PointCount() : 0});
    if (index < 0 || index >= limit)
        throw ChartException("Marks item: index " + std::to_string(index) + " out of bounds (0 to " +
                             std::to_string(limit - 1) + ").");
    // The new slots are empty, and Make turns the wanted one into a default item.
    if (index >= Count()) FSlots.resize(std::size_t(index) + 1);
    TSlot& slot = FSlots[std::size_t(index)];
    return slot.Item ? *slot.Item : Make(slot);
}

void TMarksItems::DeleteSlots(int index, int count) {
    if (index < 0 || count <= 0 || index >= Count()) return;
    const int end = std::min(Count(), index + count);
    // Later slots move down by the number erased.
    FSlots.erase(FSlots.begin() + index, FSlots.begin() + end);
}

void TMarksItems::ClearItems() {
    FSlots.clear();
    // The block goes as well, since no slot refers to it any longer.
    FStored.clear();
    FMarks.RepaintParent();
}

void TMarksItems::SetParentPanel(TCustomPlotPanel* panel) {
    for (TSlot& slot : FSlots)
        if (slot.Item) slot.Item->SetParentPanel(panel);
}

void TMarksItems::Assign(const TMarksItems& source) {
    if (&source == this) return;
    // Items still in their stored form stay so; an empty slot of the source
    // gives a default item.
    std::vector<TSlot> copies(source.FSlots.size());
    std::string stored = source.FStored;
    // All empty source slots share one default item appended to the block, appended at most once.
    std::size_t plain = kNotStored;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const TSlot& theirs = source.FSlots[i];
        if (theirs.Item) {
            copies[i].Item = std::make_unique<TMarksItem>(FMarks.ParentPanel());
            copies[i].Item->Assign(*theirs.Item);
        } else if (theirs.Stored != kNotStored) {
            copies[i].Stored = theirs.Stored;
        } else {
            if (plain == kNotStored) {
                plain = stored.size();
                stored.append(kDefaultItem);
            }
            copies[i].Stored = plain;
        }
    }
    FSlots = std::move(copies);
    FStored = std::move(stored);
    FMarks.RepaintParent();
}

std::string TMarksItems::Write() const {
    cb::rtl::TStringStream out;
    // The count first, then each item: built items from their current settings, stored ones byte
    // for byte.
    out.WriteU32(std::uint32_t(FSlots.size()));
    for (const TSlot& slot : FSlots) {
        if (slot.Item) {
            out.WriteU8(kListBegin);
            for (const auto& [name, value] : ItemProperties(*slot.Item)) {
                WriteText(out, name);
                WriteText(out, value);
            }
            out.WriteU8(kListEnd);
        } else if (slot.Stored != kNotStored) {
            // As it was read.
            TStoredCursor in{FStored, slot.Stored};
            // The walk only finds where the item ends.
            WalkStoredItem(in, [](std::string_view, std::string_view) {});
            out.WriteBuffer(std::string_view(FStored).substr(slot.Stored, in.At - slot.Stored));
        } else {
            out.WriteBuffer(kDefaultItem);
        }
    }
    return out.DataString();
}

void TMarksItems::Read(std::string_view data) {
    // Every item is checked before anything changes: a bad stream leaves
    // the items as they were.
    TStoredCursor in{data};
    const std::uint32_t count = in.U32();
    if (count > kMaxStoredItems) throw ChartException("Marks items: too many items stored");
    std::vector<std::size_t> begins;
    // Capped by how many two-byte items the rest could hold, so a large count in short data
    // reserves little.
    begins.reserve(std::min<std::size_t>(count, (data.size() - in.At) / kDefaultItem.size()));
    for (std::uint32_t i = 0; i < count; ++i) {
        begins.push_back(in.At);
        // Checks every value without applying any, so a bad one throws before FStored or FSlots
        // change.
        WalkStoredItem(in, [](std::string_view name, std::string_view text) { StoredItemValue(name, text); });
    }
    // Stored items go into their slots (made when missing); items beyond
    // them, and all items when none were stored, stay as they were. Only
    // stored items outlive the series' points.
    if (count > 0) {
        // Slots beyond the stored ones may still point into the old block.
        const bool keepOld = std::any_of(FSlots.begin() + std::min<std::size_t>(count, FSlots.size()), FSlots.end(),
                                         [](const TSlot& slot) { return slot.Stored != kNotStored; });
        if (!keepOld) FStored.clear();
        const std::size_t base = FStored.size();
        // The count is appended too, so each offset is base plus the item's place in data.
        FStored.append(data.substr(0, in.At));
        if (FSlots.size() < count) FSlots.resize(count);
        // Built items in these slots give way to the stored ones.
        for (std::uint32_t i = 0; i < count; ++i) FSlots[i] = {nullptr, base + begins[i]};
    }
    // Lets ClearMarks keep items read from a non-empty list.
    FLoadedCustom = count > 0;
    FMarks.RepaintParent();
}

std::string TSeriesMarks::WriteItems() {
    return FItems.Write();
}

void TSeriesMarks::ReadItems(std::string_view data) {
    FItems.Read(data);
}

}  // namespace cb::chart
