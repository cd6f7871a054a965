/*
 * Builds and drives the function-source page of a series. It offers a combo of function classes
 * plus "Copy", a two-list selector of source series, and the chosen function's options editor on a
 * second tab; the single-source panel stays hidden because kTakesSingleSource is false. Choosing a
 * class other than that of the series' function creates a staged function in FPending, and the
 * options editor edits that staged object. Apply checks the sources, applies the options, then
 * swaps the function and reconnects the sources while updates are held, restoring the old function
 * and sources if reconnecting throws. Chart events about added, removed or swapped series refill
 * the lists.
 */
#include "charteditors/series/PlotFuncEditor.h"

#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesTypes.h"
#include "chart/tools/CustomAxisPanel.h"
#include "charteditors/common/EditorHelpers.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/format/SelectListForm.h"
#include "charteditors/series/FunctionEditor.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ScopeGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <vector>

namespace cb::charteditors {

using namespace cb::chart;

namespace {

// Combo and list items carry series as raw pointers inside a QVariant; SeriesOf reverses ValueOf
// and neither takes ownership.
TChartSeries* SeriesOf(const QVariant& v) {
    return static_cast<TChartSeries*>(v.value<void*>());
}
QVariant ValueOf(TChartSeries* s) {
    return QVariant::fromValue<void*>(s);
}
// Reads the pointer stored by FillFunctions, which is null for the "Copy" entry.
const TFunctionClass* ClassOf(const QVariant& v) {
    return static_cast<const TFunctionClass*>(v.value<const void*>());
}
// Compares the function's dynamic type with the class's registered type, so only an exact type
// matches; either pointer being null gives false.
bool IsOfClass(const TPlotFunction* f, const TFunctionClass* c) {
    return f && c && std::type_index(typeid(*f)) == c->Type;
}

// No function of this system takes a single source or hides the choice of
// its value list.
constexpr bool kTakesSingleSource = false;

}  // namespace

// Each handler checks Filling(), so controls changed while loading do not enable Apply or restage
// anything.
TPlotFuncEditor::TPlotFuncEditor(QWidget* owner) : TBaseSourceEditor(owner) {
    setObjectName("PlotFuncEditor");
    LLabel->setText("&Functions:");
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    TabSource = new QWidget;
    TabOptions = new QWidget;
    new QVBoxLayout(TabSource);
    new QVBoxLayout(TabOptions);
    PageControl1->addTab(TabSource, "Source Series");
    PageControl1->addTab(TabOptions, "Options");
    layout()->addWidget(PageControl1);

    PanSingle = new QWidget(TabSource);
    PanSingle->setObjectName("PanSingle");
    auto* single = new QHBoxLayout(PanSingle);
    single->setContentsMargins(0, 0, 0, 0);
    auto* label1 = new QLabel("&Series:", PanSingle);
    CBSingle = new QComboBox(PanSingle);
    CBSingle->setObjectName("CBSingle");
    label1->setBuddy(CBSingle);
    LValues = new QLabel("&Values:", PanSingle);
    CBValues = new QComboBox(PanSingle);
    CBValues->setObjectName("CBValues");
    CBValues->setEnabled(false);
    LValues->setBuddy(CBValues);
    BNone = new QPushButton("&None", PanSingle);
    BNone->setObjectName("BNone");
    BNone->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(label1), static_cast<QWidget*>(CBSingle), static_cast<QWidget*>(LValues),
                       static_cast<QWidget*>(CBValues), static_cast<QWidget*>(BNone)})
        single->addWidget(w);
    TabSource->layout()->addWidget(PanSingle);
    PanSingle->hide();

    // Filled before the handlers are connected; FillFunctions also blocks CBSources' signals, so
    // no FunctionChanged runs here.
    FillFunctions();
    // When the listened chart goes away the guard is cleared, so a later Listen no longer refers
    // to it.
    FChart.OnGone = [this] { FChart.Clear(); };
    connect(CBSources, &QComboBox::currentIndexChanged, this, [this] {
        if (!Filling()) FunctionChanged();
    });
    connect(CBSingle, &QComboBox::currentIndexChanged, this, [this] {
        if (!Filling()) SingleChanged();
    });
    // Clearing the single source leaves CBValues empty and disabled, and turns Apply on through
    // SingleChanged.
    connect(BNone, &QPushButton::clicked, this, [this] {
        CBSingle->setCurrentIndex(-1);
        SingleChanged();
    });
    connect(CBValues, &QComboBox::currentIndexChanged, this, [this] {
        if (!Filling()) BApply->setEnabled(true);
    });
}

// FDestroying makes HandleEvent ignore events during teardown, and listening stops before the
// options editor is destroyed.
TPlotFuncEditor::~TPlotFuncEditor() {
    FDestroying = true;
    Listen(nullptr);
    FOptions.reset();
}

void TPlotFuncEditor::Listen(TCustomAxisPanel* chart) {
    ListenToChart(FChart, chart, this);
}

// Lists each function class once, taken from types that have a function class but no series class.
// A second type with the same class is skipped. Line breaks in descriptions become spaces, and
// "Copy" is added with a null class before sorting by text.
void TPlotFuncEditor::FillFunctions() {
    const QSignalBlocker quiet(CBSources);
    CBSources->clear();
    std::vector<std::pair<QString, const TFunctionClass*>> items;
    for (int i = 0; i < SeriesTypes().Count(); ++i) {
        const TPlotSeriesType* t = SeriesTypes().GetItem(i);
        if (!t->FunctionClass || t->SeriesClass) continue;
        if (std::any_of(items.begin(), items.end(), [t](const auto& item) { return item.second == t->FunctionClass; }))
            continue;
        QString text = QString::fromStdString(t->DescriptionText());
        text.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
        items.emplace_back(text, t->FunctionClass);
    }
    items.emplace_back(QString::fromStdString(PlotText(TPlotText::txtCopy)), nullptr);
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [text, c] : items) CBSources->addItem(text, QVariant::fromValue<const void*>(c));
}

// No selection (index -1) gives null, which the rest of the editor treats like "Copy".
const TFunctionClass* TPlotFuncEditor::SelectedFunctionClass() const {
    const int i = CBSources->currentIndex();
    return i < 0 ? nullptr : ClassOf(CBSources->itemData(i));
}

// Without the early return below, showing the page again would reload the controls and lose an
// unapplied choice.
void TPlotFuncEditor::FormShow() {
    TChartSeries* s = EditedSeries();
    // Shown again (its page left and come back to) with a choice not yet
    // applied: the choice stays as it is.
    if (FSelector && s && s == FLoaded && BApply->isEnabled()) return;
    FLoaded = s;
    TBaseSourceEditor::FormShow();
    PageControl1->setCurrentWidget(TabSource);
    // Listening to the series' chart lets added or removed series refill the lists while the page
    // is open.
    Listen(s ? ChartOf(*s) : nullptr);
    // The selector is made once, on the first show, and sits below the hidden single-source panel.
    if (!FSelector) {
        FSelector = new TSelectListForm(TabSource);
        FSelector->setObjectName("Selector");
        FSelector->OnChange = [this](TSelectListForm*) { BApply->setEnabled(true); };
        TabSource->layout()->addWidget(FSelector);
    }
    if (!s) return;
    FillLists();
    // The series' function, or "Copy".
    int index = -1;
    for (int i = 0; i < CBSources->count(); ++i) {
        const TFunctionClass* c = ClassOf(CBSources->itemData(i));
        if (s->Function() ? IsOfClass(s->Function(), c) : c == nullptr) index = i;
    }
    {
        // Blocked so that FunctionChanged runs exactly once, by the explicit call below.
        const QSignalBlocker quiet(CBSources);
        CBSources->setCurrentIndex(index);
    }
    FunctionChanged();
    // FunctionChanged turned Apply on; it stays on only for a series with neither function nor
    // sources, so loading an existing setup does not count as a change.
    BApply->setEnabled(!s->Function() && s->DataSources().empty());
    FSelector->EnableButtons();
}

// Candidates are the chart's series other than the edited one and going, and only those
// FunctionAcceptsSource allows. CBSingle gets every candidate, FromList only those not yet
// sources, and ToList the current sources in order, minus going.
void TPlotFuncEditor::FillLists(const TChartSeries* going) {
    TChartSeries* s = EditedSeries();
    if (!FSelector || !s) return;
    const QSignalBlocker quiet(CBSingle);
    CBSingle->clear();
    FSelector->FromList->clear();
    FSelector->ToList->clear();
    const std::vector<TChartSeries*>& sources = s->DataSources();
    if (TCustomAxisPanel* chart = ChartOf(*s))
        for (TChartSeries* other : cb::rtl::LiveItems(chart->SeriesList().Items())) {
            if (other == s || other == going || !s->FunctionAcceptsSource(other)) continue;
            const QString title = QString::fromStdString(GetSeriesDisplayTitle(*other));
            CBSingle->addItem(title, ValueOf(other));
            if (std::find(sources.begin(), sources.end(), other) == sources.end()) {
                auto* item = new QListWidgetItem(title, FSelector->FromList);
                item->setData(Qt::UserRole, ValueOf(other));
            }
        }
    for (TChartSeries* source : cb::rtl::LiveItems(sources)) {
        if (source == going) continue;
        auto* item = new QListWidgetItem(QString::fromStdString(GetSeriesDisplayTitle(*source)), FSelector->ToList);
        item->setData(Qt::UserRole, ValueOf(source));
    }
    // Only with the single-source panel shown: the combo follows the series' DataSource, and
    // SingleChanged refills the value names only when the selection actually moved.
    if (PanSingle->isVisibleTo(this)) {
        const int i = CBSingle->findData(ValueOf(s->DataSource()));
        if (i != CBSingle->currentIndex()) {
            CBSingle->setCurrentIndex(i);
            SingleChanged();
        }
        const int v = CBValues->findText(QString::fromStdString(s->MandatoryList().ValueSource()));
        // A stored value source not found by name falls back to the first value list, or to no
        // selection when the list is empty.
        CBValues->setCurrentIndex(v >= 0 ? v : (CBValues->count() ? 0 : -1));
    }
    FSelector->EnableButtons();
}

// Value lists are offered from index 1 on, and the first one offered is preselected.
void TPlotFuncEditor::SingleChanged() {
    BApply->setEnabled(true);
    const QSignalBlocker quiet(CBValues);
    CBValues->clear();
    const int i = CBSingle->currentIndex();
    TChartSeries* source = i < 0 ? nullptr : SeriesOf(CBSingle->itemData(i));
    CBValues->setEnabled(source != nullptr);
    BNone->setEnabled(source != nullptr);
    if (!source) return;
    // The X list is not offered.
    for (int v = 1; v < source->ValueLists().Count(); ++v)
        CBValues->addItem(QString::fromStdString(source->ValueLists()[v]->Name()));
    CBValues->setCurrentIndex(CBValues->count() ? 0 : -1);
}

// A staged function takes precedence over the series' own, so the options editor and NeedsNoSource
// see the class just chosen.
TPlotFunction* TPlotFuncEditor::TargetFunction() const {
    if (FPending) return FPending.get();
    TChartSeries* s = EditedSeries();
    return s ? s->Function() : nullptr;
}

void TPlotFuncEditor::FunctionChanged() {
    BApply->setEnabled(true);
    TChartSeries* s = EditedSeries();
    const TFunctionClass* f = SelectedFunctionClass();
    PageControl1->setTabVisible(PageControl1->indexOf(TabOptions), f != nullptr);
    if (!f || !s) {
        // "Copy": the sources' points as they are.
        FPending.reset();
        ReplaceOptionsEditor(nullptr);
        PageControl1->setTabVisible(PageControl1->indexOf(TabSource), true);
        PanSingle->hide();
        if (FSelector) FSelector->show();
        return;
    }
    // Another class than the series': staged here until Apply.
    if (IsOfClass(s->Function(), f))
        FPending.reset();
    else if (!IsOfClass(FPending.get(), f))
        FPending = f->Create();
    const bool needsNoSource = TargetFunction()->NeedsNoSource();
    // Never true while kTakesSingleSource is false, so the two-list selector is shown instead.
    PanSingle->setVisible(!needsNoSource && kTakesSingleSource);
    if (FSelector) FSelector->setVisible(!PanSingle->isVisibleTo(this));
    ReplaceOptionsEditor(f);
    // The options tab stays hidden when the function's editor class name yields no
    // TBaseFunctionEditor.
    if (!FOptions) PageControl1->setTabVisible(PageControl1->indexOf(TabOptions), false);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSource), !needsNoSource);
    // A function with nothing to choose as source, or a series already fed
    // by its sources, opens on the function's options.
    if ((needsNoSource || s->DataSource()) && FOptions) PageControl1->setCurrentWidget(TabOptions);
}

// Rebuilds the embedded options editor for the target function, or removes it when f is null or
// there is no target.
void TPlotFuncEditor::ReplaceOptionsEditor(const TFunctionClass* f) {
    TPlotFunction* target = f ? TargetFunction() : nullptr;
    // The same class keeps what was typed into its editor.
    if (FOptions && f == FOptionsClass && target && FOptions->Edited().As<TPlotFunction>() == target) return;
    FOptions.reset();
    FOptionsClass = nullptr;
    if (!target) return;
    // A form that is not a TBaseFunctionEditor is destroyed by the unique_ptr when returning, and
    // no options editor remains.
    std::unique_ptr<TEditorForm> form = CreateEditorByName(target->EditorClassName(), this);
    auto* options = dynamic_cast<TBaseFunctionEditor*>(form.get());
    if (!options) return;
    form.release();
    FOptions.reset(options);
    FOptionsClass = f;
    FOptions->OnPending = [this] { BApply->setEnabled(true); };
    TChartSeries* s = EditedSeries();
    // A staged function is not yet part of the series, so it is edited unowned; the series' own
    // function is edited as its part.
    const TEditedObject object = FPending ? TEditedObject::Unowned(target) : TEditedObject::Part(target, s);
    EmbedFormWithObject(FOptions.get(), TabOptions, object);
    TabOptions->layout()->addWidget(FOptions.get());
}

// Any failure leaves Apply enabled. The reason goes to OnApplyError if set, otherwise to a warning
// box.
bool TPlotFuncEditor::Apply() {
    FLastError.clear();
    try {
        // False without an exception means the options editor refused its values; FLastError then
        // holds what ApplyOptions wrote.
        if (ApplyOrThrow()) return true;
    } catch (const std::exception& e) {
        FLastError = e.what();
    }
    if (OnApplyError) {
        cb::rtl::CallOut(OnApplyError, FLastError);
    } else {
        ShowMessageBox(QMessageBox::Warning, windowTitle(), QString::fromStdString(FLastError), QMessageBox::Ok, this);
    }
    return false;
}

bool TPlotFuncEditor::ApplyOrThrow() {
    TChartSeries* s = EditedSeries();
    if (!s) return true;
    // The sources asked for, checked before anything changes.
    std::vector<TChartSeries*> sources;
    const bool single = PanSingle->isVisibleTo(this);
    if (single) {
        if (const int i = CBSingle->currentIndex(); i >= 0) sources.push_back(SeriesOf(CBSingle->itemData(i)));
    } else if (FSelector) {
        for (int i = 0; i < FSelector->ToList->count(); ++i)
            sources.push_back(SeriesOf(FSelector->ToList->item(i)->data(Qt::UserRole)));
    }
    for (TChartSeries* source : sources) {
        if (source == s) throw ChartException(PlotText(TPlotText::msgCircularSeries));
        s->ValidateSourceSeries(source);
        if (FPending && !FPending->AcceptsSource(source))
            throw ChartException(FormatPlotText(TPlotText::msgNoValidDataSource, {source->Name()}));
    }

    // The options, into the function they were typed for.
    if (FOptions && !FOptions->ApplyOptions(FLastError)) return false;

    {
        // The scope guard releases updates on every exit, including the rethrow below.
        s->HoldUpdates();
        auto release = cb::rtl::OnScopeExit([s] { s->ReleaseUpdates(); });
        // A copy of the previous sources is kept, so they can be restored if reconnecting fails.
        const std::vector<TChartSeries*> previousSources = s->DataSources();
        const bool copy = SelectedFunctionClass() == nullptr;
        // "Copy" removes the function and a staged class replaces it; otherwise the series keeps
        // its function, whose options were just applied.
        const bool replacing = copy || FPending;
        std::unique_ptr<TPlotFunction> previousFunction;
        if (replacing) {
            previousFunction = s->DetachFunction();
            s->AttachFunction(copy ? nullptr : std::move(FPending));
        }
        try {
            ReconnectDataSources(*s, sources);
            if (single)
                s->MandatoryList().SetValueSource(sources.empty() ? std::string()
                                                                  : CBValues->currentText().toStdString());
        } catch (...) {
            // Back to what the series had.
            RestoreDataSources(*s, previousSources);
            // The staged function goes back into FPending so a later Apply can retry it, and the
            // previous function is attached again.
            if (replacing) {
                FPending = s->DetachFunction();
                s->AttachFunction(std::move(previousFunction));
            }
            throw;
        }
    }
    // Refreshes once updates are released; afterwards the options editor is rebound to the series'
    // own function, no longer to the consumed staged one.
    s->RequestDataRefresh();
    // The options editor now edits the series' own function.
    if (FOptions && s->Function()) FOptions->BindObject(TEditedObject::Part(s->Function(), s));
    return true;
}

// Only series add, remove and swap events matter. An event about the edited series itself turns
// Apply off. Any other refills the lists, leaving out a series being removed, which may still be
// listed.
void TPlotFuncEditor::HandleEvent(TPlotEvent& event) {
    auto* e = dynamic_cast<TPlotSeriesEvent*>(&event);
    if (!e || FDestroying) return;
    if (e->Code != seAdd && e->Code != seRemove && e->Code != seSwap) return;
    if (e->Series && e->Series == EditedSeries())
        BApply->setEnabled(false);
    else
        FillLists(e->Code == seRemove ? e->Series : nullptr);
}

}  // namespace cb::charteditors
