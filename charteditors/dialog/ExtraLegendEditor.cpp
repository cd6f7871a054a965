/*
 * Adds to the series tool editor a button that opens the legend page on the extra legend tool's
 * own legend. The page is bound to that legend as a part owned by the tool and handed to
 * OnLegendDialog. It is then shown modally, unless that handler left the editor gone.
 */
#include "charteditors/dialog/ExtraLegendEditor.h"

#include "chart/component/ExtraLegendTool.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/dialog/LegendPage.h"
#include "platform/rtl/Event.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

namespace cb::charteditors {

using namespace cb::chart;

TExtraLegendEditor::TExtraLegendEditor(QWidget* owner) : TSeriesToolEditor(owner) {
    Button1 = new QPushButton("&Edit Legend...", this);
    Button1->setObjectName("Button1");
    Button1->setFixedSize(141, 25);
    // The button is placed only when the base editor's layout is a grid.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(Button1, 1, 1, Qt::AlignTop | Qt::AlignLeft);
    setTabOrder(Button1, CBSeries);
    connect(Button1, &QPushButton::clicked, this, [this] { EditLegend(); });
}

TExtraLegendTool* TExtraLegendEditor::ExtraLegend() const {
    return Edited().As<TExtraLegendTool>();
}

void TExtraLegendEditor::EditLegend() {
    TExtraLegendTool* tool = ExtraLegend();
    // Nothing opens when the edited object is not an extra legend tool.
    if (!tool) return;
    auto legend = CreateEditorDialog<TFormPlotLegend>(this);
    // The tool is given as the owner element, so the tool answers for edits to its legend.
    legend->BindLegend(TEditedObject::Part(&tool->Legend(), static_cast<TCustomChartElement*>(tool)));
    cb::rtl::CallOut(OnLegendDialog, *legend);
    // The handler may have freed the editor (and the dialog with it).
    if (Gone()) return;
    legend.Run(this);
}

}  // namespace cb::charteditors
