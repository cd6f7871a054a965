/*
 * Provides a page navigator that steps through a chart's pages with its insert, delete, edit, post
 * and cancel buttons hidden. It also builds the paging page, which sets points per page and hosts
 * such a navigator. The navigator enables first and prior only past page 1, and next and last only
 * before the last page. It re-evaluates them on page changes, series data changes and clicks, and
 * asks for a print range only with two pages or more. The page writes its settings into the chart,
 * refreshes a page label after changes and navigator clicks, and on show points the navigator at
 * the chart.
 */
#include "charteditors/dialog/PagingPage.h"

#include "chart/component/CustomChart.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "charteditors/common/ModalDialog.h"
#include "charteditors/dialog/PageKit.h"
#include "chartexport/preview/ChartPreview.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalBlocker>

#include <memory>

namespace cb::charteditors {

using namespace cb::chart;
using namespace cb::chartexport;

TChartPageNavigator::TChartPageNavigator(QWidget* parent) : TCustomPlotNavigator(parent) {
    // Only the four page buttons: a chart's pages are not edited.
    for (TPlotNavigateBtn b : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel}) Button(b)->hide();
}

TCustomAxisPanel* TChartPageNavigator::Chart() const {
    return dynamic_cast<TCustomAxisPanel*>(Panel());
}

void TChartPageNavigator::SetPanel(TCustomPlotPanel* panel) {
    TCustomPlotNavigator::SetPanel(dynamic_cast<TCustomAxisPanel*>(panel));
    EnableButtons();
}

void TChartPageNavigator::EnableButtons() {
    TCustomPlotNavigator::EnableButtons();
    TCustomAxisPanel* c = Chart();
    // Without a chart, page and count fall back to 1 and all four move buttons are disabled.
    const int page = c ? c->Page() : 1;
    const int count = c ? c->NumPages() : 1;
    Button(nbFirst)->setEnabled(c && page > 1);
    Button(nbPrior)->setEnabled(c && page > 1);
    Button(nbNext)->setEnabled(c && page < count);
    Button(nbLast)->setEnabled(c && page < count);
}

int TChartPageNavigator::PageCount() {
    TCustomAxisPanel* c = Chart();
    return c ? c->NumPages() : 1;
}

void TChartPageNavigator::Print() {
    TCustomAxisPanel* c = Chart();
    if (!c) return;
    // Uses the navigator's printer when one is set, else a new chart printer held only for this
    // call.
    const std::shared_ptr<QPrinter> printer = Printer() ? Printer() : std::shared_ptr<QPrinter>(NewChartPrinter());
    const int count = c->NumPages();
    // With one page or none, page 1 is printed without a dialog.
    if (count < 2) {
        c->PrintPageRange(*printer, 1, 1);
        return;
    }
    TModalDialog<QPrintDialog> dialog(printer.get(), this);
    // Page numbers only; printing to a file stays offered.
    dialog->setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile);
    dialog->setMinMax(1, count);
    dialog->setFromTo(1, count);
    dialog->setPrintRange(QAbstractPrintDialog::PageRange);
    // The chart may go while the dialog is up.
    if (!dialog.Exec(this) || !(c = Chart())) return;
    // Prints from and to the pages chosen in the dialog, which were limited to 1..count.
    c->PrintPageRange(*printer, dialog->fromPage(), dialog->toPage());
}

void TChartPageNavigator::HandleChartEvent(TPlotEvent& event) {
    auto* series = dynamic_cast<TPlotSeriesEvent*>(&event);
    // Other events leave the buttons as they are.
    if (dynamic_cast<TChartChangePage*>(&event) || (series && series->Code == seDataChanged)) EnableButtons();
}

void TChartPageNavigator::BtnClick(TPlotNavigateBtn index) {
    if (TCustomAxisPanel* c = Chart()) {
        const int page = c->Page(), count = c->NumPages();
        // Each move is guarded by the current page, so a click past either end does nothing; e.g.
        // on page 3 of 5, Next sets 4 and Last sets 5.
        if (index == nbFirst && page > 1) c->SetPage(1);
        if (index == nbPrior && page > 1) c->SetPage(page - 1);
        if (index == nbNext && page < count) c->SetPage(page + 1);
        if (index == nbLast && page < count) c->SetPage(count);
    }
    EnableButtons();
    // The base handling runs after the page has moved and the buttons are re-enabled.
    TCustomPlotNavigator::BtnClick(index);
}

TFormPlotPage::TFormPlotPage(QWidget* owner) : TEditorForm(owner) {
    setObjectName("FormPlotPage");
    TEditorGrid g(this);
    UDPointsPerPage = g.Spin("UDPointsPerPage", "P&oints per Page:", kPointsPerPageRange.Low, kPointsPerPageRange.High);
    CBScaleLast = g.Check("CBScaleLast", "&Scale Last Page");
    CBPageLegend = g.Check("CBPageLegend", "&Current page Legend");
    ChartPageNavigator1 = new TChartPageNavigator(this);
    ChartPageNavigator1->setObjectName("ChartPageNavigator1");
    g.Place(ChartPageNavigator1, nullptr);
    LabelPages = new QLabel(this);
    LabelPages->setObjectName("LabelPages");
    g.Place(LabelPages, nullptr);
    CBPageNum = g.Check("CBPageNum", "Show &Page Number");
    CBPageNum->hide();  // no page-number tool class in this program
    g.Layout()->setRowStretch(g.Layout()->rowCount(), 1);

    auto chart = [this] { return Chart(); };
    // An emptied box means no paging. The box's own value follows it, with
    // the box left empty: the number typed next is then a change, and the
    // box, once left, shows the 0 the chart holds.
    QLineEdit* edit = UDPointsPerPage->findChild<QLineEdit*>();
    connect(edit, &QLineEdit::textEdited, this, [this, chart, edit](const QString& t) {
        // Only a box emptied by typing is handled here; any digits are left to the spin box's own
        // handler.
        if (Filling() || !isVisible() || !t.trimmed().isEmpty()) return;
        SetSpin(UDPointsPerPage, 0);
        {
            // Blocks the line edit's signals while it is cleared, so the spin box does not react
            // to the cleared text.
            QSignalBlocker quiet(edit);
            edit->clear();
        }
        chart()->SetMaxPointsPerPage(0);
        RefreshLabel();
    });
    OnSpin(UDPointsPerPage, this, [this, chart](int v) {
        // Writes only while the page is visible.
        if (!isVisible()) return;
        chart()->SetMaxPointsPerPage(v);
        RefreshLabel();
    });
    OnCheck(CBScaleLast, this, [chart](bool on) { chart()->SetScaleLastPage(on); });
    OnCheck(CBPageLegend, this, [chart](bool on) { chart()->Legend().SetCurrentPage(on); });
    // Any navigator click refreshes the label and the navigator's buttons.
    ChartPageNavigator1->OnButtonClicked = [this](TPlotNavigateBtn) { RefreshLabel(); };
}

TCustomChart* TFormPlotPage::Chart() const {
    return Edited().As<TCustomChart>();
}

// The label text comes from the txtPageOf template with the current page and the page count, e.g.
// 2 and 7.
void TFormPlotPage::RefreshLabel() {
    TCustomChart* c = Chart();
    if (!c) return;
    LabelPages->setText(QString::fromStdString(
        FormatPlotText(TPlotText::txtPageOf, {std::to_string(c->Page()), std::to_string(c->NumPages())})));
    ChartPageNavigator1->EnableButtons();
}

void TFormPlotPage::FormShow() {
    TCustomChart* c = Chart();
    if (!c) return;
    // The chart is set on the navigator only when it differs, so showing the page again does not
    // rebind it.
    if (ChartPageNavigator1->Chart() != c) ChartPageNavigator1->SetChart(c);
    UDPointsPerPage->setValue(c->MaxPointsPerPage());
    CBScaleLast->setChecked(c->ScaleLastPage());
    CBPageLegend->setChecked(c->Legend().CurrentPage());
    RefreshLabel();
}

}  // namespace cb::charteditors
