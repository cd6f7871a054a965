/*
 * Provides the function option forms and the helpers that attach data sources to a series.
 * TBaseFunctionEditor loads the bound function's options when the form shows. On ApplyOptions it
 * stores them with recalculation held, turning any thrown exception into an error string. Control
 * changes only raise OnPending, so nothing reaches the function until the host applies. The period
 * editor maps a three-style combo and a number onto the function's style, alignment and period;
 * the average editor adds one box; the custom editor checks start, step and count before storing
 * any. ApplyDataSources validates the sources first, then swaps them, rolling back to the previous
 * ones when a connect fails.
 */
#include "charteditors/series/FunctionEditor.h"
#include "chart/core/PlotTexts.h"
#include "charteditors/common/EditorHelpers.h"

#include "chart/core/PlotHelpers.h"
#include "chart/functions/AverageFunction.h"
#include "chart/functions/CustomFunction.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/PlotFunction.h"
#include "charteditors/common/ModalDialog.h"
#include "charteditors/format/AxisIncrementDialog.h"
#include "charteditors/series/SeriesEditorKit.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ScopeGuard.h"

#include <QCheckBox>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace cb::charteditors {

using namespace cb::chart;

TBaseFunctionEditor::TBaseFunctionEditor(QWidget* owner) : TEditorForm(owner) {}

TPlotFunction* TBaseFunctionEditor::Function() const {
    TPlotFunction* f = Edited().As<TPlotFunction>();
    // A series' function that another one replaced has gone with it.
    if (auto* s = dynamic_cast<TChartSeries*>(Edited().Get().OwnerElement()); f && s && s->Function() != f)
        return nullptr;
    return f;
}

void TBaseFunctionEditor::FormShow() {
    // LoadOptions is virtual and the base version loads nothing.
    if (TPlotFunction* f = Function()) LoadOptions(*f);
}

void TBaseFunctionEditor::MarkPending() {
    // While the controls are being loaded, no change is reported to the host.
    if (!Filling()) cb::rtl::CallOut(OnPending);
}

bool TBaseFunctionEditor::ApplyOptions(std::string& error) {
    TPlotFunction* f = Function();
    if (!f) return true;
    f->HoldRecalculation();
    // The guard releases recalculation on the normal return and when StoreOptions throws alike.
    auto release = cb::rtl::OnScopeExit([f] { f->ReleaseRecalculation(); });
    try {
        StoreOptions(*f);
        return true;
    } catch (const std::exception& e) {
        // The exception's message goes back to the host instead of into the event loop.
        error = e.what();
        return false;
    }
}

TPlotFunctionEditor::TPlotFunctionEditor(QWidget* owner) : TBaseFunctionEditor(owner) {
    setWindowTitle("Function");
    TEditorGrid g(this);
    CBAlign = g.Combo("CBAlign", "&Alignment:", {"First", "Center", "Last"});
    CBStyle = g.Combo("CBStyle", "&Calculate using:", {"All points", "Every number of points", "Every range"});
    ENum = g.Edit("ENum", "&Number of points:");
    BChange = g.Button("BChange", "&Change...", [this] { ChangeRange(); });
    // Enabled only for the third style, "Every range".
    BChange->setEnabled(false);
    connect(CBStyle, &QComboBox::currentIndexChanged, this, [this] {
        // User changes only; LoadOptions calls StyleChanged itself.
        if (Filling()) return;
        StyleChanged();
        MarkPending();
    });
    connect(CBAlign, &QComboBox::currentIndexChanged, this, [this] { MarkPending(); });
    connect(ENum, &QLineEdit::textEdited, this, [this] { MarkPending(); });
}

void TPlotFunctionEditor::StyleChanged() {
    const int style = CBStyle->currentIndex();
    ENum->setEnabled(style != 0);
    BChange->setEnabled(style == 2);
    if (style == 0)
        ENum->clear();
    else if (style == 1)
        ENum->setText(DecimalText(std::max(0.0, std::round(FPeriod))));  // whole, past any integer type too
    else
        ENum->setText(DecimalText(FPeriod));
    if (ENum->isEnabled() && isVisible()) ENum->setFocus();
}

void TPlotFunctionEditor::ChangeRange() {
    TPlotFunction* f = Function();
    if (!f) return;
    double period = FPeriod;
    // The dialog starts from the typed number when it parses, else from the last stored period.
    if (!ParseDecimal(ENum->text(), period)) period = FPeriod;
    TModalDialog<TAxisIncrement> dialog(this);
    dialog->setWindowTitle(EngineText(cb::chart::TPlotText::txtPeriodRange));
    // Date-time steps when the series feeding the function has date-time X.
    TChartSeries* output = f->ParentSeries();
    TChartSeries* source = output ? output->DataSource() : nullptr;
    dialog->IsDateTime = source && source->XValues().DateTime();
    dialog->IsExact = true;
    dialog->Increment = period;
    // The step index is derived from the same period, so the dialog opens on the matching
    // date-time step.
    dialog->Step = DateTimeStepIndex(period);
    // The function may go while the dialog is up; the editor then stays
    // disabled and keeps its text.
    if (!dialog.Exec(this) || !Function()) return;
    // Only an accepted dialog with the function still present replaces the text and marks a
    // change.
    ENum->setText(DecimalText(dialog->Increment));
    MarkPending();
}

void TPlotFunctionEditor::LoadOptions(TPlotFunction& f) {
    FPeriod = f.Period();
    // A range style shows index 2. Otherwise a period that rounds to non-zero shows "Every number
    // of points": 0.6 gives 1, while 0.4 rounds to 0 and shows "All points".
    if (f.PeriodStyle() == TFunctionPeriodStyle::psRange)
        CBStyle->setCurrentIndex(2);
    else
        CBStyle->setCurrentIndex(std::llround(f.Period()) != 0 ? 1 : 0);
    // The alignment is cast both ways, here and in StoreOptions, so the combo order First, Center,
    // Last must match the enum.
    CBAlign->setCurrentIndex(int(f.PeriodAlign()));
    // Called directly because setting an unchanged index emits no signal, and ENum must still show
    // FPeriod.
    StyleChanged();
}

void TPlotFunctionEditor::StoreOptions(TPlotFunction& f) {
    f.SetPeriodAlign(TFunctionPeriodAlign(CBAlign->currentIndex()));
    // Styles 0 and 1 both store psNumPoints. Style 0 leaves ENum empty, so parsing fails and the
    // period stored is 0.
    f.SetPeriodStyle(CBStyle->currentIndex() == 2 ? TFunctionPeriodStyle::psRange : TFunctionPeriodStyle::psNumPoints);
    double period = 0;
    if (!ParseDecimal(ENum->text(), period)) period = 0;
    f.SetPeriod(period);
    // FPeriod is read back so it holds what the function kept, not the raw text.
    FPeriod = f.Period();
}

TAverageFuncEditor::TAverageFuncEditor(QWidget* owner) : TPlotFunctionEditor(owner) {
    CBNulls = new QCheckBox("&Include Null values", this);
    CBNulls->setObjectName("CBNulls");
    // The box goes in a new last row spanning both columns; with a layout that is not a grid it is
    // not placed.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(CBNulls, grid->rowCount(), 0, 1, 2);
    connect(CBNulls, &QCheckBox::toggled, this, [this] { MarkPending(); });
}

void TAverageFuncEditor::LoadOptions(TPlotFunction& f) {
    TPlotFunctionEditor::LoadOptions(f);
    // For a function that is not an average, the box keeps its state.
    if (auto* a = dynamic_cast<TAveragePlotFunction*>(&f)) CBNulls->setChecked(a->IncludeNulls());
}

void TAverageFuncEditor::StoreOptions(TPlotFunction& f) {
    TPlotFunctionEditor::StoreOptions(f);
    if (auto* a = dynamic_cast<TAveragePlotFunction*>(&f)) a->SetIncludeNulls(CBNulls->isChecked());
}

TCustomFunctionEditor::TCustomFunctionEditor(QWidget* owner) : TBaseFunctionEditor(owner) {
    setWindowTitle("Function");
    TEditorGrid g(this);
    EStart = g.Edit("EStart", "&Start X:");
    EStep = g.Edit("EStep", "S&tep:");
    ENum = g.Edit("ENum", "&Num. points:");
    // These defaults show until LoadOptions finds a custom function.
    EStart->setText("0");
    EStep->setText("1");
    ENum->setText("100");
    for (QLineEdit* e : {EStart, EStep, ENum}) connect(e, &QLineEdit::textEdited, this, [this] { MarkPending(); });
}

void TCustomFunctionEditor::LoadOptions(TPlotFunction& f) {
    auto* c = dynamic_cast<TCustomPlotFunction*>(&f);
    // Any other function leaves the three texts as they are.
    if (!c) return;
    EStart->setText(DecimalText(c->StartX()));
    EStep->setText(DecimalText(c->Period()));
    ENum->setText(QString::number(c->NumPoints()));
}

namespace {

[[noreturn]] void NotANumber(const QLineEdit* e) {
    // ApplyOptions catches this and returns the message naming the offending text.
    throw std::invalid_argument("\"" + e->text().toStdString() + "\" is not a valid number");
}

}  // namespace

void TCustomFunctionEditor::StoreOptions(TPlotFunction& f) {
    auto* c = dynamic_cast<TCustomPlotFunction*>(&f);
    if (!c) return;
    // All three texts are parsed into locals before any setter runs, so one bad value stores
    // nothing.
    double start = 0, step = 0;
    long long count = 0;
    if (!ParseDecimal(EStart->text(), start)) NotANumber(EStart);
    if (!ParseDecimal(EStep->text(), step)) NotANumber(EStep);
    if (!ParseInteger(ENum->text(), count)) NotANumber(ENum);
    // Runs before the setters, so a refused count leaves the function unchanged.
    TCustomPlotFunction::CheckNumPoints(count);
    c->SetPeriod(step);
    c->SetStartX(start);
    c->SetNumPoints(int(count));
}

void RestoreDataSources(TChartSeries& series, const std::vector<TChartSeries*>& previous) {
    // Clears the sources, then relinks each previous one that LiveItems yields, without refilling
    // the series.
    series.SetDataSource(nullptr);
    for (TChartSeries* s : cb::rtl::LiveItems(previous)) series.LinkSourceComponent(s);
}

void ReconnectDataSources(TChartSeries& series, const std::vector<TChartSeries*>& sources) {
    // Copied before clearing, since the rollback needs the sources in force before this call.
    const std::vector<TChartSeries*> previous = series.DataSources();
    series.SetDataSource(nullptr);
    try {
        for (TChartSeries* s : cb::rtl::LiveItems(sources)) series.ConnectDataSource(s, false);
    } catch (...) {
        RestoreDataSources(series, previous);
        // After the rollback the original error still reaches the caller.
        throw;
    }
}

bool ApplyDataSources(TChartSeries& series, const std::vector<TChartSeries*>& sources, std::string& error) {
    try {
        // Every source is validated before anything changes, so a refused source leaves the series
        // exactly as it was.
        for (TChartSeries* s : sources) series.ValidateSourceSeries(s);
        series.HoldUpdates();
        // The guard ends with the try block, so updates are released before the refresh below, or
        // while an error is being reported.
        auto release = cb::rtl::OnScopeExit([&series] { series.ReleaseUpdates(); });
        ReconnectDataSources(series, sources);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // Refilled only after a successful swap.
    series.RequestDataRefresh();
    return true;
}

}  // namespace cb::charteditors
