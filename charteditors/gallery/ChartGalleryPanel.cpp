/*
 * Shows a grid of small sample charts and tracks the one selected. Each chart stands for one
 * series type of a gallery page or one sub-style of a series class. ShowPage and FillWithSubStyles
 * clear the grid and build each chart through AddChartForType, which places it in its cell and
 * wires its OnSelect and OnChoose only when it is enabled. SelectChart and RefreshFocusLook give
 * the selected chart the focus look and the others the normal look, then run OnChangeChart; Enter
 * or a chart's OnChoose runs OnSelectedChart. OpenSubGallery drops a second panel in a modal
 * pop-up, and ChooseSubStyle copies the style picked there onto the selected chart.
 */
#include "charteditors/gallery/ChartGalleryPanel.h"

#include "chart/axis/ChartAxis.h"
#include "chart/component/StandardSeries.h"
#include "chart/core/PlotHelpers.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/arrow/ArrowSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/shape/ShapeSeries.h"
#include "charteditors/common/ModalDialog.h"
#include "charteditors/gallery/GalleryChart.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/LiveItems.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace cb::charteditors {

using namespace cb::chart;

namespace {

// The pop-up that lists a type's sub-styles: Escape cancels, the strip at
// its top (with its triangle) closes it with OK, other keys go to its panel.
class TSubGalleryPopup : public QDialog {
public:
    // Qt::Popup closes the dialog when the user clicks outside it.
    explicit TSubGalleryPopup(QWidget* owner) : QDialog(owner, Qt::Popup | Qt::FramelessWindowHint) {}
    TChartGalleryPanel* Sub = nullptr;  // part

protected:
    // Keys that reach the pop-up, other than Escape, go to the inner panel, so arrows and Enter
    // still move and choose among the sub-styles.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape)
            reject();
        else if (Sub)
            Sub->HandleKey(e->key(), e->modifiers());
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // The triangle points up and fits inside the 12-pixel strip that the layout's top margin
        // leaves free.
        const QPoint tri[3] = {{4, 10}, {8, 2}, {13, 10}};
        p.drawPolygon(tri, 3);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Only clicks in that top strip accept; clicks lower pass on to the dialog.
        if (e->position().y() < 12)
            accept();
        else
            QDialog::mousePressEvent(e);
    }
};

}  // namespace

TChartGalleryPanel::TChartGalleryPanel(QWidget* parent) : QWidget(parent), TFreeableWidget(this) {
    // The start value is kept so the destructor writes the setting only when it changed.
    FSmooth = ReadEditorSettingBool("SmoothGallery", false);
    FInitialSmooth = FSmooth;
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
}

bool TChartGalleryPanel::event(QEvent* e) {
    return TakeEvent(e, [&] { return QWidget::event(e); });
}

TChartGalleryPanel::~TChartGalleryPanel() {
    // Sub-gallery panels copy the parent's smooth flag and never write it. FSelected is cleared
    // before the charts are freed, so it never points at a destroyed chart.
    if (FStoresSmooth && FSmooth != FInitialSmooth && !FSubGallery) WriteEditorSettingBool("SmoothGallery", FSmooth);
    FSelected = nullptr;
    FCharts.clear();
}

TChartSeries* TChartGalleryPanel::SelectedSeries() const {
    return FSelectedSeries.As<TChartSeries>();
}

void TChartGalleryPanel::SetSelectedSeries(TChartSeries* s) {
    FSelectedSeries.SetElement(s);
}

int TChartGalleryPanel::BorderSize() const {
    return 0;
}

// Zero rows or columns give zero-sized cells and avoid dividing by zero. Example: height 300 with
// 3 rows gives 100; width 410 with 4 columns gives 102, dropping the remainder.
void TChartGalleryPanel::ComputeCellSize() {
    if (FNumRows <= 0 || FNumCols <= 0) {
        FRowHeight = FColWidth = 0;
        return;
    }
    const int b = BorderSize();
    FRowHeight = (height() - b) / FNumRows;
    FColWidth = (width() - b) / FNumCols;
}

// Charts fill the grid row by row. Example: with 4 columns, index 6 sits at column 2, row 1. Sizes
// are capped at the panel's size and never go below zero.
void TChartGalleryPanel::PlaceChart(TGalleryChart* chart, int index) {
    if (FNumCols <= 0 || FNumRows <= 0) return;
    const int b = BorderSize();
    const int left = b + (index % FNumCols) * FColWidth;
    const int top = b + (index / FNumCols) * FRowHeight;
    const int w = std::min(FColWidth, width() - b);
    const int h = std::min(FRowHeight, height() - b);
    chart->setGeometry(left, top, std::max(w, 0), std::max(h, 0));
    chart->UpdateMaximisedLabels();
}

void TChartGalleryPanel::PlaceCharts() {
    ComputeCellSize();
    for (std::size_t i = 0; i < FCharts.size(); ++i) PlaceChart(FCharts[i].get(), int(i));
}

void TChartGalleryPanel::SetNumRows(int rows) {
    FNumRows = rows;
    PlaceCharts();
}

void TChartGalleryPanel::SetNumCols(int cols) {
    FNumCols = cols;
    PlaceCharts();
}

void TChartGalleryPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    PlaceCharts();
}

void TChartGalleryPanel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Maximising the window changes what the charts show.
    if (QWidget* form = window(); form != this && form != FWatchedWindow) {
        if (FWatchedWindow) FWatchedWindow->removeEventFilter(this);
        form->installEventFilter(this);
        FWatchedWindow = form;
    }
    for (auto& c : FCharts) c->UpdateMaximisedLabels();
}

bool TChartGalleryPanel::eventFilter(QObject* watched, QEvent* e) {
    if (watched == FWatchedWindow && e->type() == QEvent::WindowStateChange)
        for (auto& c : FCharts) c->UpdateMaximisedLabels();
    // The event always passes on, so the window still handles its state change.
    return QWidget::eventFilter(watched, e);
}

void TChartGalleryPanel::SetSmooth(bool on) {
    if (FSmooth == on) return;
    FSmooth = on;
    for (auto& c : FCharts) c->SetSmooth(on);
}

void TChartGalleryPanel::SetView3D(bool on) {
    if (FView3D == on) return;
    FView3D = on;
    for (auto& c : FCharts) {
        // Only each chart's first series receives the 3D setting.
        if (c->NumberOfSeries() > 0) c->SeriesAt(0)->ApplyGallery3D(on);
        c->ResetMargins();
    }
}

void TChartGalleryPanel::ClearCharts() {
    // A chart with the keyboard focus hands it on to the next as it hides,
    // and a chart given the focus selects itself: the charts going select
    // nothing, so the page that follows chooses its own.
    std::vector<std::unique_ptr<TGalleryChart>> going;
    // Swapping empties FCharts first, so code running while the old charts are destroyed sees an
    // empty grid.
    going.swap(FCharts);
    for (auto& c : going) c->OnSelect = nullptr;
    FSelected = nullptr;
    going.clear();
}

TGalleryChart* TChartGalleryPanel::AddChartForType(const TPlotSeriesType& type) {
    // The fallback class, used for types with no series class, is looked up on the first call
    // only.
    static const TSeriesClass& lineClass = *FindSeriesClassByName("TLineSeries");
    const TSeriesClass& seriesClass = type.SeriesClass ? *type.SeriesClass : lineClass;
    auto owned = std::make_unique<TGalleryChart>(this);
    TGalleryChart* chart = owned.get();
    {
        // Each chart's background matches the panel's own background colour.
        const QColor c = palette().color(backgroundRole());
        chart->SetColor(cb::gfx::RGB(c.red(), c.green(), c.blue()));
    }
    // Repainting stays off until the chart is fully built, and is turned back on below.
    chart->SetAutoRepaint(false);
    // The chart is added before placing because PlaceChart takes its index as FCharts.size() - 1.
    FCharts.push_back(std::move(owned));

    const std::string description = type.DescriptionText();
    std::vector<std::string> lines;
    // Each separator-delimited field becomes one title line; fields are numbered from 1.
    const int n = CountFieldsWithSeparator(description, kLineSeparator);
    for (int i = 1; i <= n; ++i) lines.push_back(ExtractFieldWithSeparator(description, i, kLineSeparator));
    chart->Title().SetText(lines);
    // The name is made unique among the panel's children by probing findChild.
    chart->setObjectName(QString::fromStdString(MakeUniqueComponentName(
        [this](const std::string& name) { return findChild<QWidget*>(QString::fromStdString(name)) != nullptr; },
        "PlotGalleryChart")));
    ComputeCellSize();
    PlaceChart(chart, int(FCharts.size()) - 1);

    // Every chart gets at least one series, even when GallerySeriesCount is zero or negative.
    const int count = std::max(1, type.GallerySeriesCount);
    for (int i = 0; i < count; ++i) CreateSeriesWithFunction(*chart, seriesClass, type.FunctionClass);
    const TChartSeries* selected = SelectedSeries();
    // A chart is disabled only when checking is on, a series is selected, and the chart's first
    // series is not compatible with it. Disabled charts get no OnSelect or OnChoose, and keyboard
    // moves skip them.
    const bool disabled = FCheckSeries && selected && !IsCompatibleWith(*chart->SeriesAt(0), *selected);
    chart->SetGalleryEnabled(!disabled);
    if (!disabled) {
        chart->OnSelect = [this](TGalleryChart* c) { SelectChart(c); };  // part: a chart of the gallery
        chart->OnChoose = [this](TGalleryChart*) {                       // part: a chart of the gallery
            if (!Gone()) cb::rtl::CallOut(OnSelectedChart);
        };
    }
    chart->SeriesAt(0)->ApplyGallery3D(FView3D);
    if (type.FunctionClass) {
        // The function's own gallery look (a sample per series).
        if (type.FunctionClass->Create) type.FunctionClass->Create()->PrepareGalleryChart(*chart);
    } else {
        for (TChartSeries* s : cb::rtl::LiveItems(chart->SeriesList().Items())) s->PrepareGallerySample(!disabled);
    }
    chart->ResetMargins();
    chart->UpdateMaximisedLabels();
    chart->SetSmooth(FSmooth);
    chart->SetAutoRepaint(true);
    chart->show();
    return chart;
}

void TChartGalleryPanel::ShowPage(const std::string& page) {
    std::vector<const TPlotSeriesType*> types;
    TPlotSeriesTypes& registry = SeriesTypes();
    for (int i = 0; i < registry.Count(); ++i) {
        const TPlotSeriesType* t = registry.GetItem(i);
        // A type is kept only when its page text matches and whether it has a function matches
        // FFunctionsVisible.
        if (t->GalleryPageText() != page) continue;
        if ((t->FunctionClass != nullptr) != FFunctionsVisible) continue;
        types.push_back(t);
    }
    const int n = int(types.size());
    // Counted wide: rows and columns may be set to anything an int holds.
    if (FNumCols > 0) FNumRows = static_cast<long long>(FNumRows) * FNumCols < n ? (n - 1) / FNumCols + 1 : 3;
    ComputeCellSize();
    ClearCharts();
    for (const TPlotSeriesType* t : types) AddChartForType(*t);
    if (const TChartSeries* selected = SelectedSeries()) {
        // Preselects the first chart whose first series has no function and belongs to the
        // selected series' registered class.
        const TPlotSeriesType* own = registry.FindSeriesClassOf(*selected);
        for (auto& c : FCharts) {
            TChartSeries* first = c->NumberOfSeries() > 0 ? c->SeriesAt(0) : nullptr;
            if (first && !first->Function() && own && own->SeriesClass && own->SeriesClass->IsClassOf(*first)) {
                FSelected = c.get();
                break;
            }
        }
    }
    RefreshFocusLook();
}

void TChartGalleryPanel::RefreshFocusLook() {
    // With nothing selected, the first enabled chart is chosen. If every chart is disabled, all
    // get the normal look and OnChangeChart does not run.
    if (!FSelected)
        for (auto& c : FCharts)
            if (c->GalleryEnabled()) {
                FSelected = c.get();
                break;
            }
    if (FSelected) {
        FSelected->ApplyFocusLook(FView3D);
        if (!Gone()) cb::rtl::CallOut(OnChangeChart);
    }
    for (auto& c : FCharts)
        if (c.get() != FSelected) c->ApplyNormalLook(FView3D);
}

// Opens the sub-gallery when sub-galleries are shown and the mouse pointer lies in the 12 by 12
// square above and to the right of the chart's arrow origin.
void TChartGalleryPanel::SelectChart(TGalleryChart* chart) {
    if (chart != FSelected) {
        FSelected = chart;
        RefreshFocusLook();
    }
    // A handler of the focus change may have freed the panel.
    if (Gone() || !FDisplaySub || !FSelected) return;
    const QPoint p = FSelected->mapFromGlobal(QCursor::pos());
    const TPoint o = FSelected->ArrowOrigin();
    if (p.x() >= o.X && p.x() <= o.X + 12 && p.y() >= o.Y - 12 && p.y() <= o.Y) OpenSubGallery();
}

bool TChartGalleryPanel::GetSelection(const TSeriesClass*& seriesClass, const TFunctionClass*& functionClass,
                                      int& subIndex) const {
    // The outputs are reset first, so a false return leaves them null and zero.
    seriesClass = nullptr;
    functionClass = nullptr;
    subIndex = 0;
    if (!FSelected || FSelected->NumberOfSeries() == 0) return false;
    TChartSeries* first = FSelected->SeriesAt(0);
    const TPlotSeriesType* t = SeriesTypes().FindSeriesClassOf(*first);
    // The registered type's class is preferred; the class looked up by name is the fallback.
    seriesClass = t ? t->SeriesClass : FindSeriesClassByName(SeriesClassName(*first));
    functionClass = FunctionClassOf(*first);
    // The chart's tag holds the sub-style index set by FillWithSubStyles or ChooseSubStyle.
    subIndex = FSelected->Tag();
    return seriesClass != nullptr;
}

void TChartGalleryPanel::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (FSelected && !Gone()) cb::rtl::CallOut(OnSelectedChart);
        return;
    }
    // The sub-styles open whatever the grid's shape.
    if (key == Qt::Key_Down && (modifiers & Qt::AltModifier)) {
        if (FDisplaySub) OpenSubGallery();
        return;
    }
    if (!FSelected || FNumCols <= 0) return;
    const auto it = std::find_if(FCharts.begin(), FCharts.end(), [this](auto& c) { return c.get() == FSelected; });
    const int index = int(it - FCharts.begin());
    // Example: with 4 columns, index 5 is row 1, column 1, and Right moves to index 6. Right from
    // column 3 reaches column 4, which equals FNumCols, so nothing moves and there is no wrap. A
    // row past the last chart fails the bounds check below.
    int col = index % FNumCols, row = index / FNumCols;
    switch (key) {
    case Qt::Key_Left:
        if (col > 0) --col;
        break;
    case Qt::Key_Up:
        if (row > 0) --row;
        break;
    case Qt::Key_Right:
        if (col < FNumCols) ++col;
        break;
    case Qt::Key_Down:
        if (row < FNumRows) ++row;
        break;
    default:
        return;
    }
    if (col >= FNumCols) return;
    const long long target = static_cast<long long>(row) * FNumCols + col;
    if (target < 0 || target >= static_cast<long long>(FCharts.size())) return;
    TGalleryChart* chart = FCharts[std::size_t(target)].get();
    // A disabled target leaves the selection where it was.
    if (chart->GalleryEnabled()) SelectChart(chart);
}

void TChartGalleryPanel::keyPressEvent(QKeyEvent* e) {
    HandleKey(e->key(), e->modifiers());
}

void TChartGalleryPanel::FillWithSubStyles(const TSeriesClass& seriesClass) {
    // A template series is created only to list and apply the sub-styles; each chart's tag is its
    // sub-style index. Each title is first set to none by the description, then replaced by the
    // style's name.
    TPlotSeriesType temp;
    temp.SeriesClass = &seriesClass;
    temp.GallerySeriesCount = 1;
    ClearCharts();
    std::unique_ptr<TChartSeries> templ = seriesClass.Create();
    std::vector<std::string> names;
    templ->ListSubGalleryStyles([&names](const std::string& d) { names.push_back(d); });
    for (const std::string& d : names) {
        temp.Description = TPlotText::txtNone;
        const int index = int(FCharts.size());
        TGalleryChart* chart = AddChartForType(temp);
        chart->Title().SetText({d});
        templ->ApplySubGalleryStyle(chart->SeriesAt(0), index);
        chart->SetTag(index);
    }
}

// Index 0 rebuilds the chart's series plain; others are applied to them.
bool TChartGalleryPanel::ChooseSubStyle(TChartGalleryPanel* sub) {
    TGalleryChart* chosen = sub->SelectedChart();
    if (!chosen || !FSelected || FSelected->NumberOfSeries() == 0) return false;
    const auto it =
        std::find_if(sub->FCharts.begin(), sub->FCharts.end(), [chosen](auto& c) { return c.get() == chosen; });
    // The chosen chart's position in the sub panel equals its sub-style index, because
    // FillWithSubStyles numbered them that way.
    const int index = int(it - sub->FCharts.begin());
    FSelected->SetTag(index);
    TChartSeries* first = FSelected->SeriesAt(0);
    const TSeriesClass* cls = FindSeriesClassByName(SeriesClassName(*first));
    if (const TPlotSeriesType* t = SeriesTypes().FindSeriesClassOf(*first)) cls = t->SeriesClass;
    if (!cls) return false;
    if (index > 0) {
        // The first series acts as the template, applying the style to every series of the chart.
        for (int i = 0; i < FSelected->NumberOfSeries(); ++i)
            first->ApplySubGalleryStyle(FSelected->SeriesAt(i), index);
    } else {
        const int n = FSelected->NumberOfSeries();
        // Index 0 frees the chart's series and recreates the same number, taking 3D from the sub
        // panel.
        FSelected->FreeSeriesOfClass();
        for (int i = 0; i < n; ++i) CreateSeriesOfClass(*FSelected, *cls);
        FSelected->SeriesAt(0)->ApplyGallery3D(sub->View3D());
        for (TChartSeries* s : cb::rtl::LiveItems(FSelected->SeriesList().Items())) s->PrepareGallerySample(true);
    }
    return true;
}

void TChartGalleryPanel::OpenSubGallery() {
    if (!FSelected || FSelected->NumberOfSeries() == 0) return;
    FSelected->ApplyNormalLook(FView3D);
    TModalDialog<TSubGalleryPopup> popup(this);
    const QPoint at = FSelected->mapToGlobal(QPoint(0, FSelected->height()));
    // The sub panel is a child of the pop-up and goes with it. It copies the smooth flag with an
    // equal start value and is marked as a sub-gallery, so it stores no setting; FDisplaySub off
    // stops it opening further pop-ups.
    auto* sub = new TChartGalleryPanel(popup.get());
    popup->Sub = sub;
    sub->FSubGallery = true;
    sub->FView3D = FView3D;
    sub->FSmooth = FSmooth;
    sub->FInitialSmooth = FSmooth;
    sub->FDisplaySub = false;
    auto* layout = new QVBoxLayout(popup.get());
    layout->setContentsMargins(0, 12, 0, 0);
    layout->addWidget(sub);
    // As wide as the row of charts it drops from, within the screen.
    long long wide = static_cast<long long>(FSelected->width()) * FNumCols;
    if (const QScreen* screen = this->screen()) wide = std::min<long long>(wide, screen->availableGeometry().width());
    const int width = int(std::clamp<long long>(wide, 200, 16384));
    // The first size allows 3 rows under the 12-pixel strip; it is fitted again once the styles
    // are known.
    popup->resize(width, 3 * FRowHeight + 12);
    sub->resize(width, 3 * FRowHeight);
    TChartSeries* first = FSelected->SeriesAt(0);
    const TSeriesClass* cls = FindSeriesClassByName(SeriesClassName(*first));
    if (const TPlotSeriesType* t = SeriesTypes().FindSeriesClassOf(*first)) cls = t->SeriesClass;
    if (!cls) return;
    sub->FillWithSubStyles(*cls);
    const int count = int(sub->Charts().size());
    // Rows round up and never fall below 1. Example: 7 styles in 4 columns give 1 + 1 = 2 rows.
    const int rows = std::max(1, count / sub->NumCols() + (count % sub->NumCols() ? 1 : 0));
    popup->resize(width, rows * sub->RowHeight() + 8 + 12);
    sub->SetNumRows(rows);
    sub->RefreshFocusLook();
    bool chosen = false;
    // local: sub lives in the pop-up of this call
    sub->OnSelectedChart = [&] {
        // Choosing in the sub panel applies the style first and then closes the pop-up as
        // accepted.
        chosen = ChooseSubStyle(sub);
        popup->accept();
    };
    // The pop-up starts just below the selected chart's bottom-left corner.
    QRect r(at, popup->size());
    if (const QScreen* screen = this->screen()) {
        const QRect work = screen->availableGeometry();
        // Moved back, it ends 2 pixels inside the edge it crossed.
        if (r.right() > work.right()) r.moveLeft(work.right() - r.width() - 1);
        if (r.bottom() > work.bottom()) r.moveTop(work.bottom() - r.height() - 1);
        if (r.top() < work.top()) r.moveTop(work.top() + 2);
    }
    popup->move(r.topLeft());
    // FSubPanel points at the sub panel only while the pop-up is up.
    FSubPanel = sub;
    // The panel may go with its window while the pop-up is up.
    const int result = popup.Run(this);
    if (result == TModalDialog<TSubGalleryPopup>::kGone) return;
    FSubPanel = nullptr;
    // OnSubSelected runs only when a style was applied; accepting by clicking the strip does not
    // run it.
    if (result == QDialog::Accepted && chosen) cb::rtl::CallOut(OnSubSelected);
    if (Gone()) return;
    RefreshFocusLook();
}

// --- samples ---

bool IsCompatibleWith(const TChartSeries& candidate, const TChartSeries& selected) {
    // A series is never compatible with itself. Shape, Gantt, arrow and bubble candidates match
    // only their exact own class; any other candidate matches any other selected series.
    if (&candidate == &selected) return false;
    const bool ownClassOnly =
        dynamic_cast<const TChartShape*>(&candidate) || dynamic_cast<const TGanttSeries*>(&candidate) ||
        dynamic_cast<const TArrowSeries*>(&candidate) || dynamic_cast<const TBubbleSeries*>(&candidate);
    return !ownClassOnly || typeid(candidate) == typeid(selected);
}

TChartSeries* CreateSeriesWithFunction(TCustomAxisPanel& chart, const TSeriesClass& seriesClass,
                                       const TFunctionClass* functionClass) {
    return CreateSeriesOfClass(chart, seriesClass, functionClass);
}

const TFunctionClass* FunctionClassOf(const TChartSeries& series) {
    // Finds the registered function class whose Type equals the dynamic type of the series'
    // function, or returns null when there is no function or no match.
    const TPlotFunction* function = series.Function();
    if (!function) return nullptr;
    const std::type_index type(typeid(*function));
    TPlotSeriesTypes& registry = SeriesTypes();
    for (int i = 0; i < registry.Count(); ++i)
        if (const TFunctionClass* c = registry.GetItem(i)->FunctionClass; c && c->Type == type) return c;
    return nullptr;
}

}  // namespace cb::charteditors

namespace {
// The gallery offers the standard series types from start-up on.
struct TStandardTypesRegistration {
    // The constructor runs during static initialisation, so registration does not wait for a panel
    // to be created.
    TStandardTypesRegistration() { cb::chart::RegisterStandardSeriesTypes(); }
} standardTypesRegistration;
}  // namespace
