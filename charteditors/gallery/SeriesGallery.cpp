/*
 * Offers the series gallery in two modal dialogs and turns the chosen type into a new or replacing
 * series. TPlotGallery shows tabs for series or function types and for gallery pages.
 * TPlotGalleryForm lists every plain type in a hidden chart and shows the listed type's sub-styles
 * in its panel. ChooseSeriesType picks a dialog by the GalleryMode setting, runs it and reads the
 * panel's selection. CreateSeriesFromGallery and ChangeSeriesTypeFromGallery guard the chart and
 * series across that modal run, because either may be freed while it is up. A static object
 * installs both entry points as the chart library's gallery hooks and clears them at exit.
 */
#include "charteditors/gallery/SeriesGallery.h"

#include "chart/component/Chart.h"
#include "chart/core/PlotHelpers.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesHelpers.h"
#include "charteditors/gallery/ChartGalleryPanel.h"
#include "charteditors/gallery/GalleryChart.h"
#include "platform/rtl/ScopeGuard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace cb::charteditors {

using namespace cb::chart;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Distinct gallery pages of the registered types (of function types, or
// of plain ones), in registry order; withSeries keeps only the types whose
// gallery shows at least one series.
std::vector<std::string> GalleryPages(bool functions, bool withSeries) {
    // A page shared by several types is kept once, at its first place: types on pages A, B, A give
    // {A, B}.
    std::vector<std::string> pages;
    TPlotSeriesTypes& registry = SeriesTypes();
    for (int i = 0; i < registry.Count(); ++i) {
        const TPlotSeriesType* t = registry.GetItem(i);
        // A type counts as a function type exactly when it has a FunctionClass.
        if ((t->FunctionClass != nullptr) != functions) continue;
        if (withSeries && t->GallerySeriesCount < 1) continue;
        const std::string page = t->GalleryPageText();
        if (std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
    }
    return pages;
}

QHBoxLayout* ButtonRow(QCheckBox* cb3d, QCheckBox* smooth, QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addWidget(cb3d);
    row->addWidget(smooth);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace

// --- tabbed dialog ---

TPlotGallery::TPlotGallery(QWidget* owner) : QDialog(owner) {
    setWindowTitle("DezAvoze Gallery");
    resize(520, 400);
    FTabTypes = new QTabBar(this);
    FTabTypes->addTab(Q(PlotText(TPlotText::txtSeries)));
    FTabTypes->addTab(Q(PlotText(TPlotText::txtFunctions)));
    FTabPages = new QTabBar(this);
    FGallery = new TChartGalleryPanel(this);
    FGallery->setObjectName("ChartGalleryPanel1");
    FCB3D = new QCheckBox("&3D", this);
    FCB3D->setChecked(true);
    FCBSmooth = new QCheckBox("&Smooth", this);
    FBOk = new QPushButton("OK", this);
    FBOk->setDefault(true);
    FBCancel = new QPushButton("Cancel", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTabTypes);
    layout->addWidget(FTabPages);
    layout->addWidget(FGallery, 1);
    layout->addLayout(ButtonRow(FCB3D, FCBSmooth, FBOk, FBCancel));

    // A double click or Enter on a chart closes the dialog as Accepted.
    FGallery->OnSelectedChart = [this] { accept(); };
    connect(FBOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FBCancel, &QPushButton::clicked, this, &QDialog::reject);
    // FFilling keeps the tab refills made in code from running the handlers a second time.
    connect(FTabTypes, &QTabBar::currentChanged, this, [this] {
        if (!FFilling) TypesTabChanged();
    });
    connect(FTabPages, &QTabBar::currentChanged, this, [this] {
        if (!FFilling) PagesTabChanged();
    });
    connect(FCB3D, &QCheckBox::toggled, this, [this](bool on) { FGallery->SetView3D(on); });
    // Only this dialog writes SmoothGallery; the list-style one reads it but never stores it.
    connect(FCBSmooth, &QCheckBox::toggled, this, [this](bool on) {
        FGallery->SetSmooth(on);
        WriteEditorSettingBool("SmoothGallery", FGallery->Smooth());
    });
}

void TPlotGallery::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Signals are blocked so that matching the box to the gallery does not write the setting
    // again.
    FCBSmooth->blockSignals(true);
    FCBSmooth->setChecked(FGallery->Smooth());
    FCBSmooth->blockSignals(false);
    FFilling = true;
    // TypesTabChanged is called directly afterwards, because setCurrentIndex(0) emits nothing when
    // tab 0 is already current.
    FTabTypes->setCurrentIndex(0);
    FFilling = false;
    TypesTabChanged();
    ApplyTranslationHook(this);
}

void TPlotGallery::TypesTabChanged() {
    FFilling = true;
    while (FTabPages->count() > 0) FTabPages->removeTab(0);
    std::vector<std::string> pages = GalleryPages(FTabTypes->currentIndex() == 1, true);
    const std::string standard = PlotText(TPlotText::txtGalleryStandard);
    const auto it = std::find(pages.begin(), pages.end(), standard);
    // The standard page is swapped to the front: {X, Y, Standard} becomes {Standard, Y, X}.
    if (it != pages.end() && it != pages.begin()) std::iter_swap(pages.begin(), it);
    for (const std::string& p : pages) FTabPages->addTab(Q(p));
    FTabPages->setCurrentIndex(pages.empty() ? -1 : 0);
    FFilling = false;
    PagesTabChanged();
}

void TPlotGallery::PagesTabChanged() {
    FGallery->SetFunctionsVisible(FTabTypes->currentIndex() == 1);
    FGallery->SetView3D(FCB3D->isChecked());
    // Without pages, for example a registry with no function types, the panel is emptied.
    if (FTabPages->count() == 0)
        FGallery->ClearCharts();
    else
        FGallery->ShowPage(FTabPages->tabText(FTabPages->currentIndex()).toStdString());
}

void TPlotGallery::HideFunctions() {
    // The count check makes a second call harmless.
    if (FTabTypes->count() > 1) FTabTypes->removeTab(1);
    FGallery->SetFunctionsVisible(false);
}

// --- list-style dialog ---

TPlotGalleryForm::TPlotGalleryForm(QWidget* owner) : QDialog(owner), FChart(std::make_unique<TChart>()) {
    setWindowTitle("DezAvoze Pro Gallery");
    resize(560, 400);
    FChart->hide();
    FList = new TChartListBox(this);
    FList->setObjectName("ChartListBox1");
    FList->AllowAddSeries = false;
    FList->AllowDeleteSeries = false;
    FList->EnableDragSeries = false;
    FList->EnableChangeType = false;
    FList->EnableChangeColor = false;
    FList->SetShowActiveCheck(false);
    FList->SetShowSeriesColor(false);
    FList->setDragDropMode(QAbstractItemView::NoDragDrop);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FList->setSortingEnabled(true);
    FList->SetChart(FChart.get());
    FGallery = new TChartGalleryPanel(this);
    FGallery->setObjectName("ChartGalleryPanel1");
    FCBPage = new QComboBox(this);
    auto* label = new QLabel("&Gallery:", this);
    label->setBuddy(FCBPage);
    FCB3D = new QCheckBox("&3D", this);
    FCB3D->setChecked(true);
    FCBSmooth = new QCheckBox("&Smooth", this);
    FCBSmooth->setChecked(ReadEditorSettingBool("SmoothGallery", false));
    FBOk = new QPushButton("OK", this);
    FBOk->setDefault(true);
    FBCancel = new QPushButton("Cancel", this);

    std::vector<std::string> pages = GalleryPages(false, false);
    // Unlike the tabbed dialog, pages are sorted by name, and index 0 is "(all)". The standard
    // page is preselected when it exists.
    std::sort(pages.begin(), pages.end());
    FCBPage->addItem("(all)");
    for (const std::string& p : pages) FCBPage->addItem(Q(p));
    const int standard = FCBPage->findText(Q(PlotText(TPlotText::txtGalleryStandard)));
    FCBPage->setCurrentIndex(standard >= 0 ? standard : 0);

    // The list keeps its 113 pixels as the dialog grows; the gallery takes
    // the rest, and the splitter moves the border between them.
    auto* splitter = new QSplitter(this);
    splitter->setObjectName("Splitter1");
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(FList);
    splitter->addWidget(FGallery);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({113, 560 - 113});
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(FCBPage);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addLayout(ButtonRow(FCB3D, FCBSmooth, FBOk, FBCancel));

    FGallery->OnSelectedChart = [this] { accept(); };
    connect(FBOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FBCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Changes made before the dialog shows are skipped; showEvent fills the list on each show.
    connect(FCBPage, &QComboBox::currentIndexChanged, this, [this] {
        if (isVisible()) PageChanged();
    });
    connect(FList, &QListWidget::currentRowChanged, this, [this] { ListClicked(); });
    FList->OnRefresh = [this] { ListClicked(); };
    connect(FCB3D, &QCheckBox::toggled, this, [this](bool on) { FGallery->SetView3D(on); });
    connect(FCBSmooth, &QCheckBox::toggled, this, [this](bool on) { FGallery->SetSmooth(on); });
    // Only the controls that exist now get the filter, and PreviewsKeysOf leaves out the gallery's
    // own charts.
    for (QWidget* w : findChildren<QWidget*>())
        if (PreviewsKeysOf(w)) w->installEventFilter(this);
}

bool TPlotGalleryForm::PreviewsKeysOf(const QObject* o) const {
    const auto* w = qobject_cast<const QWidget*>(o);
    return w && w != this && w != FGallery && !FGallery->isAncestorOf(w) && isAncestorOf(w);
}

TPlotGalleryForm::~TPlotGalleryForm() = default;

void TPlotGalleryForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    PageChanged();
}

void TPlotGalleryForm::PageChanged() {
    // "(all)" at index 0 becomes an empty page, which keeps every plain type.
    const std::string page = FCBPage->currentIndex() <= 0 ? std::string() : FCBPage->currentText().toStdString();
    {
        // The list is filled once, after the chart holds every type.
        const QSignalBlocker quiet(FList);
        // The list lets go of the chart while its series are freed and rebuilt, then takes it back
        // once.
        FList->SetChart(nullptr);
        FChart->FreeSeriesOfClass();
        TPlotSeriesTypes& registry = SeriesTypes();
        for (int i = 0; i < registry.Count(); ++i) {
            const TPlotSeriesType* t = registry.GetItem(i);
            if (t->FunctionClass || !t->SeriesClass) continue;
            if (!page.empty() && t->GalleryPageText() != page) continue;
            TChartSeries* s = CreateSeriesOfClass(*FChart, *t->SeriesClass);
            // Line separators in the description become spaces so that each title fits one list
            // row.
            s->SetTitle(ReplaceOrRemoveChar(t->DescriptionText(), kLineSeparator, ' '));
        }
        FList->SetChart(FChart.get());
    }
    ListClicked();
}

void TPlotGalleryForm::ListClicked() {
    TChartSeries* series = FList->SelectedSeries();
    if (!series) return;
    const TPlotSeriesType* type = SeriesTypes().FindSeriesClassOf(*series);
    const TSeriesClass* cls = type ? type->SeriesClass : nullptr;
    // Picking another series of the shown class does not rebuild the sub-style charts.
    if (!cls || cls == FShownClass) return;
    FGallery->SetNumRows(3);
    FGallery->SetDisplaySub(false);
    // The selection is dropped before FillWithSubStyles replaces the charts it could point at.
    FGallery->SelectChart(nullptr);
    FGallery->FillWithSubStyles(*cls);
    FGallery->RefreshFocusLook();
    FShownClass = cls;
}

void TPlotGalleryForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return QDialog::keyPressEvent(e);
    // A key a control left: the gallery saw it before the control.
    const bool previewed = e == FPreviewed && e->timestamp() == FPreviewedAt && e->key() == FPreviewedKey;
    FPreviewed = nullptr;
    // An ignored key goes on to the parent. The gallery already acted on it in eventFilter, or the
    // focused control is one that eventFilter handles.
    if (previewed || PreviewsKeysOf(focusWidget())) return e->ignore();
    FGallery->HandleKey(e->key(), e->modifiers());
}

// The gallery moves its focus (and Enter chooses) whichever control has the
// keyboard; the control then handles the arrow itself, as it would anyway
// (a button excepted, below).
bool TPlotGalleryForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress || !PreviewsKeysOf(watched)) return QDialog::eventFilter(watched, e);
    const auto* key = static_cast<QKeyEvent*>(e);
    // Passed on to a parent control (the splitter): seen already.
    if (e == FPreviewed && key->timestamp() == FPreviewedAt && key->key() == FPreviewedKey) return false;
    // This event is recorded so that keyPressEvent, or a parent that the event is passed on to,
    // does not give it to the gallery twice.
    FPreviewed = e;
    FPreviewedAt = key->timestamp();
    FPreviewedKey = key->key();
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        FGallery->HandleKey(key->key(), key->modifiers());
        // A button's own arrow only moves the keyboard focus, onto a chart
        // of the gallery as often as not, which would then select itself:
        // the move is the gallery's alone.
        return qobject_cast<QAbstractButton*>(watched) != nullptr;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a chart to choose, Enter is the control's (the default
        // button's OK).
        if (!FGallery->SelectedChart()) return false;
        FGallery->HandleKey(key->key(), key->modifiers());
        // Returning true keeps Enter from the control, so the default button does not accept as
        // well.
        return true;
    default:
        return false;
    }
}

// --- choosing and changing ---

bool ChooseSeriesType(QWidget* owner, TChartSeries* current, bool offerFunctions, bool checkSeries,
                      TGalleryChoice& choice, bool& view3D) {
    // Either dialog may go while it is up, with its owner.
    QPointer<QDialog> dialog;
    QPointer<TChartGalleryPanel> gallery;
    QPointer<QCheckBox> cb3d;
    // Setting 0 picks the tabbed dialog. Any other value picks the list form, which gets no
    // current series, no CheckSeries and no functions tab.
    if (ReadEditorSettingInteger("GalleryMode", 0) == 0) {
        auto* d = new TPlotGallery(owner);
        d->CB3D()->setChecked(view3D);
        d->Gallery()->SetSelectedSeries(current);
        if (!offerFunctions) d->HideFunctions();
        d->Gallery()->SetCheckSeries(checkSeries);
        gallery = d->Gallery();
        cb3d = d->CB3D();
        dialog = d;
    } else {
        auto* d = new TPlotGalleryForm(owner);
        d->CB3D()->setChecked(view3D);
        ApplyTranslationHook(d);
        gallery = d->Gallery();
        cb3d = d->CB3D();
        dialog = d;
    }
    // QPointer makes the delete a no-op when the dialog has already been freed with its owner.
    const auto free = cb::rtl::OnScopeExit([&dialog] { delete dialog.data(); });
    // The dialog is checked after exec, since exec can return after the dialog has gone.
    if (dialog->exec() != QDialog::Accepted || !dialog) return false;
    TGalleryChoice chosen;
    if (!gallery->GetSelection(chosen.SeriesClass, chosen.FunctionClass, chosen.SubIndex)) return false;
    choice = chosen;
    // GetSelection succeeded, so a chart is selected. The result is 3D only when both the box and
    // that chart are.
    view3D = cb3d->isChecked() && gallery->SelectedChart()->View3D();
    return true;
}

TChartSeries* CreateSeriesFromGallery(QWidget* owner, TChartSeries* current, TCustomAxisPanel& chart, int& subIndex,
                                      bool checkSeries, bool offerFunctions) {
    bool view3D = chart.View3D();
    TGalleryChoice choice;
    // Every early return leaves subIndex at -1.
    subIndex = -1;
    // The chart and the current series may go while the gallery is up.
    TObjectGuard chartHeld, currentHeld;
    chartHeld.Set(TEditedObject::Part(&chart, &chart));
    currentHeld.SetElement(current);
    if (!ChooseSeriesType(owner, current, offerFunctions, checkSeries, choice, view3D)) return nullptr;
    if (!chartHeld.As<TCustomAxisPanel>()) return nullptr;
    // A change of type has nothing left to change when its series went.
    if (current && !currentHeld.As<TChartSeries>()) {
        // The create hook falls back to a new series without a current one; a change of type gives
        // up.
        if (!offerFunctions) return nullptr;
        current = nullptr;
    }
    // The chart's 3D setting is applied even when the check below then creates nothing.
    chart.SetView3D(view3D);
    subIndex = choice.SubIndex;
    // Changing to the same class with no sub-style returns nothing, so the old series stays.
    if (current && !offerFunctions && choice.SeriesClass->IsClassOf(*current) && choice.SubIndex == -1) return nullptr;
    TChartSeries* created = CreateSeriesWithFunction(chart, *choice.SeriesClass, choice.FunctionClass);
    if (choice.SubIndex != -1) created->ApplySubGalleryStyle(created, choice.SubIndex);
    return created;
}

void ChangeSeriesTypeFromGallery(QWidget* owner, TChartSeries*& series) {
    if (!series || !series->ParentChart()) return;
    int subIndex = -1;
    TObjectGuard held;
    held.SetElement(series);
    // Series are checked and functions are not offered, since a replacement must be a plain series
    // type.
    TChartSeries* created = CreateSeriesFromGallery(owner, series, *ChartOf(*series), subIndex, true, false);
    if (!held.As<TChartSeries>()) {
        // Gone while the gallery was up: nothing to replace.
        series = nullptr;
        return;
    }
    if (!created) return;
    // After ReplaceSeries the caller's pointer moves to the new series.
    ReplaceSeries(series, *created);
    series = created;
    // The replacement copied the old settings over the sub-style.
    if (subIndex != -1) created->ApplySubGalleryStyle(created, subIndex);
}

// --- hooks ---

void InstallGalleryHooks() {
    GalleryCreateSeriesHook() = [](QWidget* owner, TCustomAxisPanel* chart, TChartSeries* current) -> TChartSeries* {
        if (!chart) return nullptr;
        int subIndex = -1;
        return CreateSeriesFromGallery(owner, current, *chart, subIndex, false, true);
    };
    // The hook returns the class of whatever series is left, the new one or the unchanged old one.
    // It looks the class up in the registry first, then by class name, and returns null once the
    // series has gone.
    GalleryChangeSeriesTypeHook() = [](QWidget* owner, TChartSeries*& series) -> const TSeriesClass* {
        ChangeSeriesTypeFromGallery(owner, series);
        if (!series) return nullptr;
        if (const TPlotSeriesType* t = SeriesTypes().FindSeriesClassOf(*series)) return t->SeriesClass;
        return FindSeriesClassByName(SeriesClassName(*series));
    };
}

void ClearGalleryHooks() {
    GalleryCreateSeriesHook() = nullptr;
    GalleryChangeSeriesTypeHook() = nullptr;
}

namespace {
// Installed at start-up, cleared at shut-down.
struct TGalleryHooksInstaller {
    TGalleryHooksInstaller() { InstallGalleryHooks(); }
    ~TGalleryHooksInstaller() { ClearGalleryHooks(); }
} galleryHooksInstaller;
}  // namespace

}  // namespace cb::charteditors
