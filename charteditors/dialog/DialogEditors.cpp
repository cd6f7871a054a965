/*
 * Registers the dialog page classes under their own names so the editor registry can create them
 * by name. It also installs the pie series editor's legend hook. The hook builds a legend page
 * bound to the given legend. For a chart legend it also keeps a copy and gives the page a restore
 * action, then runs the page modally.
 */
#include "charteditors/dialog/DialogEditors.h"

#include "chart/component/ChartLegend.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/dialog/AxisPage.h"
#include "charteditors/dialog/ChartEditForm.h"
#include "charteditors/dialog/ExtraLegendEditor.h"
#include "charteditors/dialog/GeneralPage.h"
#include "charteditors/dialog/LegendPage.h"
#include "charteditors/dialog/PagingPage.h"
#include "charteditors/dialog/PanelPage.h"
#include "charteditors/dialog/TitlePage.h"
#include "charteditors/dialog/ToolsPage.h"
#include "charteditors/dialog/View3DPage.h"
#include "charteditors/dialog/WallPage.h"
#include "charteditors/series/PieSeriesEditor.h"

#include <memory>

namespace cb::charteditors {

void RegisterDialogEditors() {
    RegisterEditorClass<TChartEditForm>("TChartEditForm");
    RegisterEditorClass<TFormPlotGeneral>("TFormPlotGeneral");
    RegisterEditorClass<TFormPlotAxis>("TFormPlotAxis");
    RegisterEditorClass<TFormPlotTitle>("TFormPlotTitle");
    RegisterEditorClass<TFormPlotLegend>("TFormPlotLegend");
    RegisterEditorClass<TFormPlotPanel>("TFormPlotPanel");
    RegisterEditorClass<TFormPlotPage>("TFormPlotPage");
    RegisterEditorClass<TFormPlotWall>("TFormPlotWall");
    RegisterEditorClass<TFormPlot3D>("TFormPlot3D");
    RegisterEditorClass<TFormPlotTools>("TFormPlotTools");
    RegisterEditorClass<TExtraLegendEditor>("TExtraLegendEditor");
    // The pie editor's "Legend..." edits the other slice's legend here.
    TPieSeriesEditor::LegendEditor() = [](QWidget* owner, const TEditedObject& legend) {
        auto form = CreateEditorDialog<TFormPlotLegend>(owner);
        form->BindLegend(legend);
        // Cancel gives the legend back as it was.
        if (cb::chart::TChartLegend* l = legend.As<cb::chart::TChartLegend>()) {
            // The copy is shared by the restore lambda, so it lives as long as the form keeps that
            // action.
            auto copy = std::make_shared<cb::chart::TChartLegend>(l->Chart());
            copy->Assign(*l);
            form->KeepBackup([l, copy] {
                // The series the legend lists is read before Assign and set again after it, so a
                // restore keeps the series current at that moment rather than the one held by the
                // copy.
                cb::chart::TChartSeries* series = l->LegendSeries();
                l->Assign(*copy);
                l->SetLegendSeries(series);
            });
        }
        // When the legend is not a TChartLegend, no backup is given and the page still runs.
        form.Run(owner);
    };
}

}  // namespace cb::charteditors
