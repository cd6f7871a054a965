/*
 * Builds the per-series tab of the chart editor. It has a combo for choosing a series, that
 * series' gallery image, type label and colour swatch, and pages named Format, General, Marks and
 * Data Source. Choosing a series runs SeriesChanged, which lets an open data source editor refuse,
 * rebinds FSeries, and calls LoadSeries to rebuild the Format page, whose form is created by name.
 * LoadPage fills only the page shown, and handlers check Guarded so that loading and page switches
 * write nothing back. Watchers on the series, the chart and the listed series react to objects
 * being freed, and series editors may add pages through AddSeriesPage, which FreeSeriesForms
 * removes again.
 */
#include "charteditors/series/SeriesTab.h"
#include "chart/core/PlotTexts.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/component/ChartLegend.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotResources.h"
#include "chart/core/PropertyRanges.h"
#include "chart/panel/PlotButtons.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesContent.h"
#include "chart/series/SeriesMarks.h"
#include "chart/series/SeriesPointer.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/tools/CustomAxisPanel.h"
#include "charteditors/common/CursorNames.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorForm.h"
#include "charteditors/common/EditorHelpers.h"
#include "charteditors/controls/ChartGrid.h"
#include "charteditors/controls/ChartGridNavigator.h"
#include "charteditors/controls/ChartListBox.h"
#include "charteditors/format/FormatEditor.h"
#include "charteditors/series/PlotFuncEditor.h"
#include "charteditors/series/RandomSourcePanel.h"
#include "charteditors/series/SeriesEditorKit.h"
#include "charteditors/series/SeriesPointerEditor.h"
#include "charteditors/series/SourceEditor.h"
#include "charteditors/style/ShapeEditor.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/ScopeGuard.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cb::charteditors {

using namespace cb::chart;

// The series colour beside the combo: its legend symbol; a click edits the
// colour.
class TSeriesColorSwatch : public QWidget {
public:
    explicit TSeriesColorSwatch(TFormPlotSeries* tab) : QWidget(tab), FTab(tab) {
        setObjectName("PaintBox1");
        setFixedSize(40, 24);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        TChartSeries* s = FTab->Series();
        if (!s) return;
        cb::gfx::TCanvas canvas(&painter);
        // The symbol fills the box, leaving 4 pixels free at the top and bottom.
        DrawSeriesLegendSymbol(*s, canvas, TRect{0, 4, width(), height() - 4}, s->ParentChart());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        TChartSeries* s = FTab->Series();
        if (!s || e->button() != Qt::LeftButton) return;
        TColor c = s->SeriesColor();
        // The series, or the tab, may go while the colour is chosen; the
        // choice is then written nowhere.
        const QPointer<TSeriesColorSwatch> alive(this);
        if (EditColorWithDialog(this, c) && alive && FTab->Series() == s) {
            s->SetSeriesColor(c);
            update();
        }
    }

private:
    TFormPlotSeries* FTab;  // owner
};

namespace {

// The custom axis an entry of an axis list names, while the series' chart
// still has it: the entry keeps only its address.
TChartAxis* LiveCustomAxis(TChartSeries* series, const QVariant& entry) {
    // Returns none when the series has no chart, the entry holds no address, or no current custom
    // axis has that address.
    const void* address = entry.value<void*>();
    cb::chart::TSeriesChart* chart = series ? series->ParentChart() : nullptr;
    if (!chart || !address) return nullptr;
    cb::chart::TChartCustomAxes& axes = chart->CustomAxes();
    for (int i = 0; i < axes.Count(); ++i)
        if (axes.AxisAt(i) == address) return axes.AxisAt(i);
    return nullptr;
}

// The index of each entry is both its radio button id and the TSeriesMarksStyle value written by
// the handler.
const char* const kMarkStyles[10] = {"Value",           "Percent",       "Label",         "Label and Percent",
                                     "Label and Value", "Legend",        "Percent Total", "Label and Percent Total",
                                     "X value",         "X and Y values"};

// Pie series draw each slice in its own colour: no series colour to show.
bool UsesSeriesColor(const TChartSeries& s) {
    return dynamic_cast<const TPieSeries*>(&s) == nullptr;
}

// Series style flags: made for the chart's own use (1), no data source page
// (32), kept when the chart is cleared (16).
constexpr unsigned sfInternal = 1, sfPersistent = 16, sfNoDataSource = 32;

}  // namespace

// One hook is shared by all tabs. When set, showEvent calls it with the tab and the chart of the
// series.
std::function<void(TFormPlotSeries&, TCustomAxisPanel*)>& TFormPlotSeries::ShowHook() {
    static std::function<void(TFormPlotSeries&, TCustomAxisPanel*)> hook;
    return hook;
}

bool TFormPlotSeries::event(QEvent* e) {
    return TakeEvent(e, [&] { return QWidget::event(e); });
}

TFormPlotSeries::TFormPlotSeries(QWidget* parent) : QWidget(parent), TFreeableWidget(this) {
    setObjectName("FormPlotSeries");
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ImageSeries = new QLabel(this);
    ImageSeries->setFixedSize(kGalleryBitmapSize + 4, kGalleryBitmapSize + 4);
    LabelSeriesClass = new QLabel(this);
    CBSeries = new QComboBox(this);
    CBSeries->setObjectName("CBSeries");
    CBSeries->setMaxVisibleItems(16);
    PaintBox1 = new TSeriesColorSwatch(this);
    top->addWidget(ImageSeries);
    top->addWidget(CBSeries, 1);
    top->addWidget(PaintBox1);
    column->addLayout(top);
    column->addWidget(LabelSeriesClass);
    PageSeries = new QTabWidget(this);
    PageSeries->setObjectName("PageSeries");
    column->addWidget(PageSeries, 1);
    CBPersistent = new QCheckBox("Persistent", this);
    CBPersistent->setObjectName("CBPersistent");
    CBPersistent->hide();
    column->addWidget(CBPersistent);

    // Created without a parent; addTab reparents each page to PageSeries.
    TheTabSheet = new QWidget;
    new QVBoxLayout(TheTabSheet);
    TabGeneral = new QWidget;
    TabMarks = new QWidget;
    TabDataSource = new QWidget;
    PageSeries->addTab(TheTabSheet, "Format");
    PageSeries->addTab(TabGeneral, "General");
    PageSeries->addTab(TabMarks, "Marks");
    PageSeries->addTab(TabDataSource, "Data Source");
    BuildGeneral();
    BuildMarks();
    BuildDataSource();

    FSeries.OnGone = [this] { SeriesGone(); };
    // Clearing FLastLoaded makes the next SeriesChanged reload the series.
    FChart.OnGone = [this] { FLastLoaded = nullptr; };
    // Another series freed elsewhere leaves the combo box.
    FListed.OnGone = [this](const void* series) {
        const QSignalBlocker quiet(CBSeries);
        const int at = CBSeries->findData(QVariant::fromValue(const_cast<void*>(series)));
        if (at >= 0) CBSeries->removeItem(at);
    };
    connect(CBSeries, &QComboBox::currentIndexChanged, this, [this] {
        if (!FCreating) SeriesChanged();
    });
    connect(PageSeries, &QTabWidget::currentChanged, this, [this](int index) {
        // Choosing the current page again does nothing. The page is kept when the source editor
        // refuses to close, and signals are blocked so that going back does not run this handler
        // again.
        if (index == FCurrentPage) return;
        if (!CloseQuery()) {
            // The data source editor keeps the page.
            const QSignalBlocker quiet(PageSeries);
            PageSeries->setCurrentIndex(FCurrentPage);
            return;
        }
        FCurrentPage = index;
        LoadPage(index);
    });
    connect(CBPersistent, &QCheckBox::toggled, this, [this](bool on) {
        if (Guarded()) return;
        // Sets or clears only the sfPersistent bit and keeps the other style bits.
        Series()->SetStyle(on ? Series()->Style() | sfPersistent : Series()->Style() & ~sfPersistent);
    });
    PageSeries->hide();
}

TFormPlotSeries::~TFormPlotSeries() {
    // FDestroying makes SeriesGone and HandleEvent return at once, and keeps FreeSeriesForms from
    // asking the source editor to close.
    FDestroying = true;
    // Callbacks are dropped first, so notices sent during teardown do not reach members that are
    // being destroyed.
    FSeries.OnGone = nullptr;
    FChart.OnGone = nullptr;
    FListed.OnGone = nullptr;
    FSourceEditor.reset();
    FreeSeriesForms();
    AttachChart(nullptr);
}

TChartSeries* TFormPlotSeries::Series() const {
    return FSeries.As<TChartSeries>();
}

void TFormPlotSeries::SetSeries(TChartSeries* series) {
    FSeries.Set(series ? TEditedObject::Element(series) : TEditedObject());
}

bool TFormPlotSeries::Guarded() const {
    // Handlers write nothing while a series switch is running (FCreating), while a page loads
    // (FChangingPage), or when no series is bound.
    return FCreating || FChangingPage || !Series();
}

void TFormPlotSeries::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // From here on, a CBSeries change runs SeriesChanged.
    FCreating = false;
    if (ShowHook() && Series()) ShowHook()(*this, ChartOf(*Series()));
}

// --- series choice ---

void TFormPlotSeries::FillSeriesCombo() {
    // Blocked so that clearing and refilling the combo does not run SeriesChanged for each item.
    const QSignalBlocker quiet(CBSeries);
    CBSeries->clear();
    // FListed watches exactly the listed series, so a series freed elsewhere can be taken out of
    // the combo.
    FListed.Clear();
    auto add = [this](const QString& title, TChartSeries* s) {
        CBSeries->addItem(title, QVariant::fromValue<void*>(s));
        FListed.Watch(s);
    };
    // With a list box, the combo copies its rows and titles. Otherwise it lists the series of the
    // current series' chart.
    if (FListBox) {
        for (int row = 0; row < FListBox->count(); ++row)
            if (TChartSeries* s = FListBox->SeriesAtRow(row)) add(FListBox->item(row)->text(), s);
    } else if (TChartSeries* s = Series(); s && s->ParentChart()) {
        std::vector<std::pair<std::string, TChartSeries*>> items;
        ListSeriesInStrings(items, s->ParentChart()->SeriesList(), true);
        for (const auto& [title, series] : items) add(QString::fromStdString(title), series);
    }
    // findData gives -1 when the current series is not listed, which leaves the combo empty.
    CBSeries->setCurrentIndex(CBSeries->findData(QVariant::fromValue<void*>(Series())));
}

void TFormPlotSeries::SetListBox(TChartListBox* list) {
    FListBox = list;
}

void TFormPlotSeries::SelectSeries() {
    FillSeriesCombo();
    SeriesChanged();
}

void TFormPlotSeries::SeriesChanged() {
    const bool wasCreating = FCreating;
    // FCreating stays set for the whole switch, so controls loaded by LoadSeries write nothing.
    // The scope guard restores the earlier value on every return, including in nested calls.
    FCreating = true;
    auto restore = cb::rtl::OnScopeExit([this, wasCreating] { FCreating = wasCreating; });
    const int i = CBSeries->currentIndex();
    auto* s = i < 0 ? nullptr : static_cast<TChartSeries*>(CBSeries->itemData(i).value<void*>());
    // With no series, the header and the pages are hidden.
    if (!s) {
        ImageSeries->hide();
        LabelSeriesClass->clear();
        PageSeries->hide();
        return;
    }
    if (s != Series()) {
        // An open source editor can refuse to let go. The combo then returns to the old series
        // silently.
        if (!CloseQuery()) {
            // The data source editor keeps its series.
            const QSignalBlocker quiet(CBSeries);
            CBSeries->setCurrentIndex(CBSeries->findData(QVariant::fromValue<void*>(Series())));
            return;
        }
        SetSeries(s);
    }
    if (FListBox) {
        FListBox->clearSelection();
        FListBox->SelectSeries(s);
    }
    // Choosing the same series again, for example from the list box, does not reload it.
    // FLastLoaded is cleared when the chart or the series goes, so the next choice reloads.
    if (s != FLastLoaded) {
        LoadSeries(s);
        FLastLoaded = s;
    }
}

void TFormPlotSeries::SeriesGone() {
    if (FDestroying) return;
    // Nothing is left to apply to: the source editor goes without asking.
    if (FSourceEditor) FSourceEditor->BApply->setEnabled(false);
    FLastLoaded = nullptr;
    FreeSeriesForms();
    FSourceEditor.reset();
    FSeries.Clear();
    FillSeriesCombo();
    {
        const QSignalBlocker quiet(CBSeries);
        // With no current item, SeriesChanged below hides the header and the pages.
        CBSeries->setCurrentIndex(-1);
    }
    SeriesChanged();
}

void TFormPlotSeries::AttachChart(TCustomAxisPanel* chart) {
    ListenToChart(FChart, chart, this);
}

void TFormPlotSeries::HandleEvent(TPlotEvent& event) {
    auto* e = dynamic_cast<TPlotSeriesEvent*>(&event);
    if (!e || FDestroying) return;
    // A colour change repaints the swatch. Removing the shown series empties the tab the same way
    // a freed series does.
    if (e->Code == seChangeColor)
        PaintBox1->update();
    else if (e->Code == seRemove && e->Series && e->Series == Series())
        SeriesGone();
}

int TFormPlotSeries::IndexOfCaption(const QString& caption) const {
    for (int i = 0; i < PageSeries->count(); ++i)
        if (PageSeries->tabText(i) == caption) return i;
    return -1;
}

void TFormPlotSeries::ShowPage(QWidget* page, bool visible) {
    PageSeries->setTabVisible(PageSeries->indexOf(page), visible);
}

void TFormPlotSeries::LoadSeries(TChartSeries* s) {
    // The caption is remembered so the new series opens on the same page. Captions are used rather
    // than indexes because indexes shift as series pages come and go.
    const QString remembered = PageSeries->tabText(PageSeries->currentIndex());
    AttachChart(ChartOf(*s));

    cb::gfx::TBitmap bitmap;
    const TPlotSeriesType* type = SeriesTypes().FindSeriesClassOf(*s);
    if (type && type->SeriesClass && LoadSeriesClassBitmap(type->SeriesClass->Name, "", bitmap))
        ImageSeries->setPixmap(QPixmap::fromImage(bitmap.Image()));
    else
        ImageSeries->clear();
    PaintBox1->setVisible(UsesSeriesColor(*s));
    LabelSeriesClass->setText(QString::fromStdString(SeriesTypeDescription(*s) + ": " + GetSeriesDisplayTitle(*s)));
    ImageSeries->show();
    PageSeries->show();

    ShowPage(TabGeneral, ShowTabGeneral);
    ShowPage(TabMarks, ShowTabMarks);
    // A series with sfInternal or sfNoDataSource never shows Data Source, whatever
    // ShowTabDataSource says.
    const bool sourcePage = ShowTabDataSource && !(s->Style() & (sfInternal | sfNoDataSource));
    ShowPage(TabDataSource, sourcePage);
    QString caption = remembered;
    // An empty caption, or a Data Source page that is now hidden, falls back to Format.
    if (caption.isEmpty() || (caption == "Data Source" && !sourcePage)) caption = "Format";

    const bool axes = s->UsesAxes();
    GBHorizAxis->setVisible(axes);
    GBVertAxis->setVisible(axes);
    CBPersistent->setVisible(ShowPersistentBox && !(s->Style() & sfInternal));
    {
        const QSignalBlocker quiet(CBPersistent);
        // Blocked so that loading the box does not write the style back.
        CBPersistent->setChecked(s->Style() & sfPersistent);
    }

    {
        // Blocked so that changing pages does not run CloseQuery and LoadPage partway through. The
        // page is loaded explicitly at the end.
        const QSignalBlocker quiet(PageSeries);
        FreeSeriesForms();
        // With no registered form for the series' EditorClassName, the Format page is hidden.
        if (std::unique_ptr<TEditorForm> editor = CreateEditorByName(s->EditorClassName(), this)) {
            TEditorForm* form = editor.get();
            FSeriesForms.push_back(std::move(editor));
            EmbedFormWithObject(form, TheTabSheet, TEditedObject::Element(s));
            TheTabSheet->layout()->addWidget(form);
            static_cast<QVBoxLayout*>(TheTabSheet->layout())->addStretch(1);
            ShowPage(TheTabSheet, true);
        } else {
            ShowPage(TheTabSheet, false);
        }
        // For example, "Marks" finds the Marks page. A caption added by the previous series'
        // editor, now removed, falls back to Format, and a hidden Format falls back to General.
        int page = IndexOfCaption(caption);
        if (page < 0) page = PageSeries->indexOf(TheTabSheet);
        if (!PageSeries->isTabVisible(page)) page = PageSeries->indexOf(TabGeneral);
        PageSeries->setCurrentIndex(page);
        FCurrentPage = page;
    }
    // -1 makes LoadDataSource rebuild the source controls for the new series, even when its style
    // equals the one shown before.
    FShownStyle = -1;
    LoadPage(FCurrentPage);
    PaintBox1->update();
}

TEditorForm* TFormPlotSeries::AddSeriesPage(std::unique_ptr<TEditorForm> form, int index, const TEditedObject& object,
                                            const QString& caption) {
    auto* sheet = new QWidget;
    new QVBoxLayout(sheet);
    {
        const QSignalBlocker quiet(PageSeries);
        PageSeries->insertTab(index, sheet, caption);
        // Inserting at or before the current page moves that page right. For example, with the
        // current page at 2 and an insert at 1, FCurrentPage becomes 3 and the same page stays
        // selected.
        if (FCurrentPage >= index) ++FCurrentPage;
        PageSeries->setCurrentIndex(FCurrentPage);
    }
    // Recorded so FreeSeriesForms can remove and delete the sheet.
    FAddedPages.push_back(sheet);
    TEditorForm* f = form.get();
    FSeriesForms.push_back(std::move(form));
    EmbedFormWithObject(f, sheet, object);
    sheet->layout()->addWidget(f);
    static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);
    return f;
}

void TFormPlotSeries::FreeSeriesForms() {
    const QSignalBlocker quiet(PageSeries);
    const QString current = PageSeries->tabText(PageSeries->currentIndex());
    // Later forms are the pages the first one added.
    while (!FSeriesForms.empty()) FSeriesForms.pop_back();
    while (QLayoutItem* item = TheTabSheet->layout()->takeAt(0)) delete item;
    for (QWidget* page : FAddedPages) {
        PageSeries->removeTab(PageSeries->indexOf(page));
        delete page;
    }
    FAddedPages.clear();
    const int again = IndexOfCaption(current);
    // Returns to the page with the same caption, or else to the first page.
    PageSeries->setCurrentIndex(again >= 0 ? again : 0);
    FCurrentPage = PageSeries->currentIndex();
    // Skipped while destroying, because the destructor has already reset the source editor.
    if (!FDestroying) CloseSourceEditor();
}

void TFormPlotSeries::ShowDataSourcePage() {
    const int index = PageSeries->indexOf(TabDataSource);
    if (!Series() || !PageSeries->isTabVisible(index)) return;
    if (PageSeries->currentIndex() != index) PageSeries->setCurrentIndex(index);
    // Reloads the page whenever it ends up current, which covers the case where it already was
    // current and no change signal fired.
    if (FCurrentPage == index) LoadPage(index);
}

bool TFormPlotSeries::CloseQuery() {
    // True when no source editor is open.
    return !FSourceEditor || FSourceEditor->CloseQuery();
}

void TFormPlotSeries::LoadPage(int index) {
    QWidget* page = PageSeries->widget(index);
    // Guards handlers while controls load. The scope guard clears it on every return.
    FChangingPage = true;
    auto clear = cb::rtl::OnScopeExit([this] { FChangingPage = false; });
    // The Format page and any added pages have their own forms, so nothing is loaded for them
    // here.
    if (!Series()) return;
    if (page == TabGeneral)
        LoadGeneral();
    else if (page == TabMarks)
        LoadMarks();
    else if (page == TabDataSource)
        LoadDataSource();
}

// --- General ---

void TFormPlotSeries::BuildGeneral() {
    auto* column = new QVBoxLayout(TabGeneral);
    auto* left = new QWidget(TabGeneral);
    TEditorGrid g(left);
    CBShowInLegend = g.Check("CBShowInLegend", "&Show In Legend");
    CBCursor = g.Combo("CBCursor", "&Cursor:", {});
    CBCursor->setProperty("sorted", true);
    EDepth = g.Spin("EDepth", "&Depth:", 0, 1200);
    LDepth = g.LastLabel();
    CBDepth = g.Check("CBDepth", "Auto");
    CBFormat = g.Combo("CBFormat", "&Values:", {});
    CBFormat->setEditable(true);
    Button1 = new QPushButton("...", left);
    Button1->setObjectName("Button1");
    g.Place(Button1, nullptr);
    EPercentFormat = g.Edit("EPercentFormat", "&Percents:");
    Button2 = new QPushButton("...", left);
    Button2->setObjectName("Button2");
    g.Place(Button2, nullptr);
    CBSort = g.Combo("CBSort", "S&ort:", {"Ascending", "Descending", "None"});
    LSort = g.LastLabel();
    column->addWidget(left);

    auto axisGroup = [this, column](QGroupBox*& box, QComboBox*& combo, QCheckBox*& dateTime, const char* caption,
                                    std::initializer_list<const char*> items, const char* comboName, const char* dtName,
                                    const char* dtCaption) {
        box = new QGroupBox(caption, TabGeneral);
        auto* row = new QHBoxLayout(box);
        combo = new QComboBox(box);
        combo->setObjectName(comboName);
        for (const char* i : items) combo->addItem(i);
        dateTime = new QCheckBox(dtCaption, box);
        dateTime->setObjectName(dtName);
        row->addWidget(combo, 1);
        row->addWidget(dateTime);
        column->addWidget(box);
    };
    axisGroup(GBHorizAxis, CBHorizAxis, CBXDateTime, "Horizontal Axis:", {"Top", "Bottom", "Top and Bottom"},
              "CBHorizAxis", "CBXDateTime", "Dat&eTime");
    axisGroup(GBVertAxis, CBVertAxis, CBYDateTime, "Vertical Axis:", {"Left", "Right", "Left and Right"}, "CBVertAxis",
              "CBYDateTime", "D&ateTime");
    CBZDateTime = new QCheckBox("&Z DateTime", TabGeneral);
    CBZDateTime->setObjectName("CBZDateTime");
    CBZDateTime->hide();
    column->addWidget(CBZDateTime);
    column->addStretch(1);

    connect(CBShowInLegend, &QCheckBox::toggled, this, [this](bool on) {
        if (!Guarded()) Series()->SetShowInLegend(on);
    });
    connect(CBCursor, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (!Guarded()) Series()->SetCursor(CursorFromName(Series()->Cursor(), name.toStdString()));
    });
    connect(CBDepth, &QCheckBox::toggled, this, [this](bool on) {
        // Auto writes a depth of -1; unchecking writes the box's value.
        if (!Guarded()) Series()->SetDepth(on ? -1 : EDepth->value());
    });
    connect(EDepth, &QSpinBox::valueChanged, this, [this](int v) {
        if (Guarded()) return;
        Series()->SetDepth(v);
        // Typing a depth ends auto depth. The box is cleared silently so its handler does not
        // write -1.
        const QSignalBlocker quiet(CBDepth);
        CBDepth->setChecked(false);
    });
    connect(CBFormat, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!Guarded()) Series()->SetValueFormat(StoredValueFormat(t));
    });
    connect(EPercentFormat, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!Guarded()) Series()->SetPercentFormat(StoredValueFormat(t));
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (!Series()) return;
        // The dialog starts from the stored form of the text. Setting the shown result runs the
        // currentTextChanged handler, which writes it to the series.
        CBFormat->setCurrentText(ShownValueFormat(EditValueFormat(this, StoredValueFormat(CBFormat->currentText()))));
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        if (!Series()) return;
        EPercentFormat->setText(ShownValueFormat(EditValueFormat(this, StoredValueFormat(EPercentFormat->text()))));
    });
    connect(CBHorizAxis, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (Guarded() || i < 0) return;
        // Entries 0 to 2 are the fixed axes, cast straight to THorizAxis. Later entries are custom
        // axes, found by address.
        if (i < 3)
            Series()->SetHorizAxis(THorizAxis(i));
        else if (TChartAxis* axis = LiveCustomAxis(Series(), CBHorizAxis->itemData(i)))
            Series()->SetCustomHorizAxis(axis);
    });
    connect(CBVertAxis, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (Guarded() || i < 0) return;
        if (i < 3)
            Series()->SetVertAxis(TVertAxis(i));
        else if (TChartAxis* axis = LiveCustomAxis(Series(), CBVertAxis->itemData(i)))
            Series()->SetCustomVertAxis(axis);
    });
    connect(CBXDateTime, &QCheckBox::toggled, this, [this](bool on) {
        if (!Guarded()) Series()->XValues().SetDateTime(on);
    });
    connect(CBYDateTime, &QCheckBox::toggled, this, [this](bool on) {
        if (!Guarded()) Series()->YValues().SetDateTime(on);
    });
    connect(CBZDateTime, &QCheckBox::toggled, this, [this](bool on) {
        if (Guarded()) return;
        TChartSeries* s = Series();
        TCustomAxisPanel* chart = ChartOf(*s);
        TChartValueList* z = chart ? s->ValueListForAxis(&chart->DepthAxis()) : nullptr;
        // When the series has no value list for the depth axis, the box is hidden.
        if (z)
            z->SetDateTime(on);
        else
            CBZDateTime->hide();
    });
    connect(CBSort, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (Guarded() || i < 0) return;
        TChartSeries* s = Series();
        // Only the mandatory list keeps an order. Rows are 0 ascending, 1 descending and 2 none.
        s->OtherList().SetOrder(loNone);
        s->MandatoryList().SetOrder(i == 2 ? loNone : i == 0 ? loAscending : loDescending);
        // The points are sorted at once unless None was chosen.
        if (i != 2) s->SortByMandatoryOrder();
    });
}

void TFormPlotSeries::RefreshAxisLists() {
    for (QComboBox* c : {CBHorizAxis, CBVertAxis}) {
        const QSignalBlocker quiet(c);
        while (c->count() > 3) c->removeItem(3);
    }
    TChartSeries* s = Series();
    TCustomAxisPanel* chart = s ? ChartOf(*s) : nullptr;
    if (!chart) return;
    TChartCustomAxes& custom = chart->CustomAxes();
    for (int i = 0; i < custom.Count(); ++i) {
        TChartAxis* axis = custom.AxisAt(i);
        QComboBox* c = axis->Horizontal() ? CBHorizAxis : CBVertAxis;
        const QSignalBlocker quiet(c);
        // The text is the custom caption plus the axis index. The data is the address that
        // LiveCustomAxis checks.
        c->addItem(EngineText(cb::chart::TPlotText::txtCustom) + QString(" %1").arg(i),
                   QVariant::fromValue<void*>(axis));
    }
}

void TFormPlotSeries::LoadGeneral() {
    TChartSeries* s = Series();
    CBShowInLegend->setChecked(s->ShowInLegend());
    CBDepth->setChecked(s->Depth() == -1);
    // Auto depth (-1) shows as 0 in the box.
    EDepth->setValue(s->Depth() == -1 ? 0 : s->Depth());

    FillValueFormatCombo(CBFormat, s->ValueFormat());
    EPercentFormat->setText(ShownValueFormat(s->PercentFormat()));

    RefreshAxisLists();
    // A custom axis is selected by address, and findData gives -1 if it is no longer listed.
    if (s->HorizAxis() == aCustomHorizAxis)
        CBHorizAxis->setCurrentIndex(CBHorizAxis->findData(QVariant::fromValue<void*>(s->CustomHorizAxis())));
    else
        CBHorizAxis->setCurrentIndex(int(s->HorizAxis()));
    if (s->VertAxis() == aCustomVertAxis)
        CBVertAxis->setCurrentIndex(CBVertAxis->findData(QVariant::fromValue<void*>(s->CustomVertAxis())));
    else
        CBVertAxis->setCurrentIndex(int(s->VertAxis()));
    CBXDateTime->setChecked(s->XValues().DateTime());
    CBYDateTime->setChecked(s->YValues().DateTime());
    TCustomAxisPanel* chart = ChartOf(*s);
    TChartValueList* z = nullptr;
    if (chart) {
        z = s->ValueListForAxis(&chart->DepthAxis());
        if (!z) z = s->ValueListForAxis(&chart->DepthTopAxis());
    }
    CBZDateTime->setVisible(z != nullptr);
    if (z) CBZDateTime->setChecked(z->DateTime());
    const TChartListOrder order = s->MandatoryList().Order();
    CBSort->setCurrentIndex(order == loAscending ? 0 : order == loDescending ? 1 : 2);
    const bool few = s->ValueLists().Count() < 3;
    // Sort and depth controls show only for series with two or fewer value lists.
    ShowControls(few, {CBSort, LSort, LDepth, EDepth, CBDepth});
    FillCursorCombo(CBCursor, s->Cursor());
}

// --- Marks ---

void TFormPlotSeries::BuildMarks() {
    auto* column = new QVBoxLayout(TabMarks);
    PageControlMarks = new QTabWidget(TabMarks);
    PageControlMarks->setObjectName("PageControlMarks");
    column->addWidget(PageControlMarks);

    auto* style = new QWidget;
    auto* styleColumns = new QHBoxLayout(style);
    auto* styleLeft = new QWidget(style);
    TEditorGrid g(styleLeft);
    CBMarksVisible = g.Check("CBMarksVisible", "&Visible");
    CBMarkClip = g.Check("CBMarkClip", "Cl&ipped");
    SEMarksAngle = g.Spin("SEMarksAngle", "&Angle:", kAngleRange.Low, kAngleRange.High, 5);
    EMarksEvery = g.Spin("EMarksEvery", "Draw &every:", kMarksEveryRange.Low, kMarksEveryRange.High);
    CBMultiLine = g.Check("CBMultiLine", "&Multi line");
    CBAllVisible = g.Check("CBAllVisible", "All Series Visi&ble");
    // An empty stretching last row keeps the controls at the top.
    g.Layout()->setRowStretch(g.Layout()->rowCount(), 1);
    auto* group = new QGroupBox("&Style:", style);
    auto* radios = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(this);
    // Ids 0 to 9 match kMarkStyles and the marks style values.
    for (int i = 0; i < 10; ++i) {
        RGMarkStyle[i] = new QRadioButton(kMarkStyles[i], group);
        RGMarkStyle[i]->setObjectName(QString("RGMarkStyle%1").arg(i));
        buttons->addButton(RGMarkStyle[i], i);
        radios->addWidget(RGMarkStyle[i]);
    }
    styleColumns->addWidget(styleLeft);
    styleColumns->addWidget(group);
    PageControlMarks->addTab(style, "Style");

    auto* arrows = new QWidget;
    TEditorGrid a(arrows);
    BMarkLinCol = a.PenButton("BMarkLinCol", "&Border...");
    SEArrowLength = a.Spin("SEArrowLength", "&Length:", kCalloutRange.Low, kCalloutRange.High);
    EArrowDist = a.Spin("EArrowDist", "&Distance:", kCalloutRange.Low, kCalloutRange.High);
    BCalloutPointer = new QPushButton("&Pointer...", arrows);
    BCalloutPointer->setObjectName("BCalloutPointer");
    a.Place(BCalloutPointer, nullptr);
    CBHead = a.Combo("CBHead", "&Arrow head:", {"None", "Line", "Solid"});
    Edit1 = a.Spin("Edit1", "&Size:", kCalloutRange.Low, kCalloutRange.High);
    a.Layout()->setRowStretch(a.Layout()->rowCount(), 1);
    PageControlMarks->addTab(arrows, "Arrows");
    TabSymbol = new QWidget;
    PageControlMarks->addTab(TabSymbol, "Symbol");

    connect(buttons, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // idToggled also fires for the button being turned off. Only the one turned on writes.
        if (!on || Guarded()) return;
        Series()->Marks().SetStyle(TSeriesMarksStyle(id));
        UpdateMultiLine();
    });
    connect(CBMarkClip, &QCheckBox::toggled, this, [this](bool on) {
        if (!Guarded()) Series()->Marks().SetClip(on);
    });
    connect(CBMultiLine, &QCheckBox::toggled, this, [this](bool on) {
        if (!Guarded()) Series()->Marks().SetMultiLine(on);
    });
    connect(CBMarksVisible, &QCheckBox::toggled, this, [this](bool on) {
        if (Guarded()) return;
        Series()->Marks().SetVisible(on);
        // All Series Visible is checked only when every series of the chart shows marks. Without a
        // chart, only this series counts.
        bool all = true;
        for (TChartSeries* s : Series()->ParentChart() ? Series()->ParentChart()->SeriesList().Items()
                                                       : std::vector<TChartSeries*>{Series()})
            all = all && s->Marks().Visible();
        const QSignalBlocker quiet(CBAllVisible);
        CBAllVisible->setChecked(all);
    });
    connect(CBAllVisible, &QCheckBox::toggled, this, [this](bool on) {
        if (Guarded()) return;
        if (TCustomAxisPanel* chart = ChartOf(*Series()))
            for (TChartSeries* s : chart->SeriesList().Items()) s->Marks().SetVisible(on);
        const QSignalBlocker quiet(CBMarksVisible);
        CBMarksVisible->setChecked(on);
    });
    connect(SEMarksAngle, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Guarded()) Series()->Marks().SetAngle(v);
    });
    connect(EMarksEvery, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Guarded()) Series()->Marks().SetDrawEvery(v);
    });
    connect(SEArrowLength, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Guarded()) Series()->Marks().Callout().SetLength(v);
    });
    connect(EArrowDist, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Guarded()) Series()->Marks().Callout().SetDistance(v);
    });
    connect(CBHead, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!Guarded() && i >= 0) Series()->Marks().Callout().SetArrowHead(TArrowHeadStyle(i));
    });
    connect(Edit1, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Guarded()) Series()->Marks().Callout().SetArrowHeadSize(v);
    });
    connect(BCalloutPointer, &QPushButton::clicked, this, [this] {
        if (TChartSeries* s = Series()) EditCalloutPointer(this, s->Marks().Callout(), s);
    });
}

void TFormPlotSeries::UpdateMultiLine() {
    const int style = int(Series()->Marks().Style());
    // Multi line is enabled only for the five styles listed. Other styles disable the box but keep
    // its state.
    CBMultiLine->setEnabled(style == smsLabelPercent || style == smsLabelValue || style == smsPercentTotal ||
                            style == smsLabelPercentTotal || style == smsXY);
}

void TFormPlotSeries::LoadMarks() {
    TChartSeries* s = Series();
    TSeriesMarks& m = s->Marks();
    const TEditedObject marks = TEditedObject::Part<TPlotCustomShape>(&m, s);
    const TEditedObject symbol = TEditedObject::Part<TPlotCustomShape>(&m.Symbol(), s);
    // The shape editors are made on the first Marks load and rebound to each later series.
    if (!FMarksShape) {
        FMarksShape = MergeShapeEditorPages(PageControlMarks, marks);
        FSymbolShape = CreateShapeEditor(this, symbol, TabSymbol);
        FSymbolShape->PC1->setTabVisible(FSymbolShape->PC1->indexOf(FSymbolShape->TabText), false);
        // The symbol takes the point's colour: a visibility box in place of
        // the colour button.
        CBSymbolVisible = new QCheckBox("&Visible", FSymbolShape->BBackColor->parentWidget());
        CBSymbolVisible->setObjectName("CBSymbolVisible");
        if (QLayout* l = FSymbolShape->BBackColor->parentWidget()->layout())
            delete l->replaceWidget(FSymbolShape->BBackColor, CBSymbolVisible);
        FSymbolShape->BBackColor->hide();
        connect(CBSymbolVisible, &QCheckBox::toggled, this, [this] {
            if (!Guarded()) FSymbolShape->CBVisibleChecked(CBSymbolVisible);
        });
    }
    FMarksShape->Bind(marks);
    FSymbolShape->Bind(symbol);
    CBSymbolVisible->setChecked(m.Symbol().Visible());
    RGMarkStyle[int(m.Style())]->setChecked(true);
    SEArrowLength->setValue(m.Callout().Length());
    EArrowDist->setValue(m.Callout().Distance());
    SEMarksAngle->setValue(m.Angle());
    CBMarkClip->setChecked(m.Clip());
    EMarksEvery->setValue(m.DrawEvery());
    CBMultiLine->setChecked(m.MultiLine());
    CBMarksVisible->setChecked(m.Visible());
    BMarkLinCol->LinkPen(TEditedObject::Part(&m.Callout().Arrow(), s));
    CBHead->setCurrentIndex(int(m.Callout().ArrowHead()));
    Edit1->setValue(m.Callout().ArrowHeadSize());
    bool all = true;
    if (TCustomAxisPanel* chart = ChartOf(*s))
        for (TChartSeries* other : chart->SeriesList().Items()) all = all && other->Marks().Visible();
    // Without a chart, all stays true and the box follows this series' marks.
    CBAllVisible->setChecked(all && m.Visible());
    UpdateMultiLine();
}

// --- Data Source ---

void TFormPlotSeries::BuildDataSource() {
    auto* column = new QVBoxLayout(TabDataSource);
    CBDataSourcestyle = new QComboBox(TabDataSource);
    CBDataSourcestyle->setObjectName("CBDataSourcestyle");
    CBDataSourcestyle->addItems({"Manual", "Random", "Function"});
    CBDataSourcestyle->setMaxVisibleItems(12);
    column->addWidget(CBDataSourcestyle);
    Panel2 = new QWidget(TabDataSource);
    Panel2->setObjectName("Panel2");
    auto* panelLayout = new QVBoxLayout(Panel2);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    ChartGrid1 = new TChartGrid(Panel2);
    ChartGrid1->setObjectName("ChartGrid1");
    ChartGridNavigator1 = new TChartGridNavigator(Panel2);
    ChartGridNavigator1->setObjectName("ChartGridNavigator1");
    ChartGridNavigator1->SetGrid(ChartGrid1);
    panelLayout->addWidget(ChartGrid1, 1);
    panelLayout->addWidget(ChartGridNavigator1);
    ChartGrid1->hide();
    ChartGridNavigator1->hide();
    column->addWidget(Panel2, 1);
    Panel4 = new TRandomSourcePanel(TabDataSource);
    Panel4->setObjectName("Panel4");
    Panel4->hide();
    column->addWidget(Panel4);
    column->addStretch(0);
    connect(CBDataSourcestyle, &QComboBox::currentIndexChanged, this, [this](int style) {
        if (!Guarded() && style >= 0) SourceStyleChosen(style);
    });
}

int TFormPlotSeries::EvaluateSourceStyle() const {
    TChartSeries* s = Series();
    // A function or data source means Function. Points without the manual flag mean Random.
    // Anything else, including an empty series, means Manual.
    if (s->Function() || s->DataSource()) return dsFunction;
    if (s->PointCount() > 0 && !s->ManualData()) return dsRandom;
    return dsManual;
}

void TFormPlotSeries::LoadDataSource() {
    const int style = EvaluateSourceStyle();
    // When the same style is already shown, nothing is rebuilt, so an open editor is not reset
    // when the page is shown again.
    if (style == FShownStyle && CBDataSourcestyle->currentIndex() == style) return;
    {
        const QSignalBlocker quiet(CBDataSourcestyle);
        CBDataSourcestyle->setCurrentIndex(style);
    }
    RebuildDataSource(style);
}

void TFormPlotSeries::SourceStyleChosen(int style) {
    if (FSourceEditor) FSourceEditor->BApply->setEnabled(false);
    TChartSeries* s = Series();
    if (style == dsManual || style == dsRandom) {
        // Points typed or sampled are the series' own: no function, no
        // sources refilling them behind the user's back.
        s->AttachFunction(nullptr);
        s->SetDataSource(nullptr);
        // Random leaves ManualData unset. Once points are sampled, EvaluateSourceStyle reports
        // Random.
        if (style == dsManual) s->SetManualData(true);
    }
    // When the open editor refuses to close, the combo returns silently to the style still shown.
    if (!RebuildDataSource(style)) {
        const QSignalBlocker quiet(CBDataSourcestyle);
        CBDataSourcestyle->setCurrentIndex(FShownStyle);
    }
}

bool TFormPlotSeries::CloseSourceEditor() {
    if (!FSourceEditor) return true;
    if (!FSourceEditor->CloseQuery()) return false;
    FSourceEditor.reset();
    return true;
}

bool TFormPlotSeries::RebuildDataSource(int style) {
    if (!CloseSourceEditor()) return false;
    FShownStyle = style;
    const bool manual = style == dsManual;
    // The grid gets the series only in Manual mode.
    ChartGrid1->SetSeries(manual ? Series() : nullptr);
    ChartGrid1->setVisible(manual);
    ChartGridNavigator1->setVisible(manual);
    if (manual) ChartGridNavigator1->EnableButtons();
    // Panel2 holds the grid in Manual mode and the function editor in Function mode. Random shows
    // Panel4 instead.
    Panel2->setVisible(style != dsRandom);
    Panel4->setVisible(style == dsRandom);
    Panel4->SetSeries(style == dsRandom ? Series() : nullptr);
    if (style == dsFunction) {
        auto editor = std::make_unique<TPlotFuncEditor>(this);
        ApplyTranslationHook(editor.get());
        FSourceEditor = std::move(editor);
        // The function editor is bound to the whole series and placed in Panel2, where the grid is
        // hidden.
        EmbedFormWithObject(FSourceEditor.get(), Panel2, TEditedObject::Element(Series()));
        Panel2->layout()->addWidget(FSourceEditor.get());
    }
    return true;
}

// --- pages added by the series' editors ---

TFormPlotSeries* SeriesTabOf(const QWidget* editor) {
    // Walks up from the editor's parent to the nearest series tab. The result is none when the
    // editor is not inside one.
    for (QWidget* w = editor ? editor->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* tab = dynamic_cast<TFormPlotSeries*>(w)) return tab;
    return nullptr;
}

TSeriesPointerEditor* AddPointerPage(const QWidget* editor, TSeriesPointer* pointer, TChartSeries* series,
                                     const QString& caption) {
    // Inserted at tab index 1, right after the first tab, which moves the later tabs right.
    return AddSeriesPage<TSeriesPointerEditor>(editor, 1, TEditedObject::Part(pointer, series), caption);
}

}  // namespace cb::charteditors
