/*
 * Embeds the pen dialog for the fast line series' line pen above four check boxes that write
 * drawing options straight to the series. The constructor turns the dialog into a plain child
 * widget with OK and Cancel hidden. It then wires each box through a member-function pointer, and
 * wraps the pen colour button's existing click handler so the series colour follows the pen.
 * FormShow reloads the boxes each time the form shows and binds the pen dialog to the current
 * series' pen.
 */
#include "chart/series/fastline/FastLineSeries.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/PenDialog.h"
#include "charteditors/series/MoreSeriesEditors.h"
#include "charteditors/series/SeriesEditorKit.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace cb::charteditors {

using namespace cb::chart;

TFastLineSeriesEditor::TFastLineSeriesEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Fast Line");
    auto* layout = new QVBoxLayout(this);
    PenPart = new TPenDialog(this);
    // Qt::Widget makes the dialog a child inside this form instead of a separate window.
    PenPart->setWindowFlags(Qt::Widget);
    PenPart->BOk->hide();
    PenPart->BCancel->hide();
    layout->addWidget(PenPart);
    auto* rest = new QWidget(this);
    TEditorGrid g(rest);
    CBDrawAll = g.Check("CBDrawAll", "Draw &All");
    auto* stair = new QGroupBox("Line Mode:", rest);
    auto* stairLayout = new QVBoxLayout(stair);
    CBStairs = new QCheckBox("&Stairs", stair);
    CBStairs->setObjectName("CBStairs");
    CBInvStairs = new QCheckBox("&Inverted", stair);
    CBInvStairs->setObjectName("CBInvStairs");
    stairLayout->addWidget(CBStairs);
    stairLayout->addWidget(CBInvStairs);
    // The group box is placed with no label of its own.
    g.Place(stair, nullptr);
    CBNulls = g.Check("CBNulls", "&Ignore Nulls");
    layout->addWidget(rest);

    // Each setter is called through a member pointer, and only while not filling and with a fast
    // line series bound.
    auto check = [this](QCheckBox* box, void (TFastLineSeries::*set)(bool)) {
        connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
            if (!Filling() && Series()) (Series()->*set)(on);
        });
    };
    check(CBDrawAll, &TFastLineSeries::SetDrawAllPoints);
    check(CBStairs, &TFastLineSeries::SetStairs);
    check(CBInvStairs, &TFastLineSeries::SetInvertedStairs);
    check(CBNulls, &TFastLineSeries::SetIgnoreNulls);
    // This direct link runs even while filling, so the inverted box is enabled exactly while
    // stairs is ticked.
    connect(CBStairs, &QCheckBox::toggled, CBInvStairs, &QWidget::setEnabled);
    // The line's colour is the series colour.
    // part: the pen part's own handler of its own button, both parts of this editor
    PenPart->BColor->OnClick = [this, penColorClick = PenPart->BColor->OnClick] {
        // The pen dialog's own handler runs first, so the pen already holds the new colour when it
        // is copied into the series.
        if (penColorClick) penColorClick();
        if (TFastLineSeries* s = Series()) s->SetSeriesColor(s->LinePen().Color());
    };
}

TFastLineSeries* TFastLineSeriesEditor::Series() const {
    return Edited().As<TFastLineSeries>();
}

void TFastLineSeriesEditor::FormShow() {
    TFastLineSeries* s = Series();
    if (!s) return;
    CBDrawAll->setChecked(s->DrawAllPoints());
    CBStairs->setChecked(s->Stairs());
    CBInvStairs->setChecked(s->InvertedStairs());
    CBInvStairs->setEnabled(s->Stairs());
    CBNulls->setChecked(s->IgnoreNulls());
    // Binding on every show makes the pen dialog edit the series bound now, not the one bound when
    // the form was built.
    PenPart->BindObject(TEditedObject::Part(&s->LinePen(), s));
    PenPart->show();
}

}  // namespace cb::charteditors
