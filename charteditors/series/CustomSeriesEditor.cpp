/*
 * Builds and drives the editor form for line-family series. The constructor lays out the controls
 * on an editor grid and wires each one to a setter on the edited series. FormShow loads the
 * series' values back into those controls. The check boxes, stack combo and height box write only
 * while Filling() is false and Series() resolves, so loading the controls does not write back.
 * FormShow also shows the stairs, 3D and outline controls only for a TLineSeries, and adds the
 * pointer page once.
 */
#include "charteditors/series/CustomSeriesEditor.h"
#include "chart/core/PlotTexts.h"
#include "charteditors/common/EditorHelpers.h"

#include "chart/core/PropertyRanges.h"
#include "chart/series/line/LineSeries.h"
#include "chart/tools/CustomAxisPanel.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/series/SeriesEditorKit.h"
#include "charteditors/series/SeriesTab.h"
#include "charteditors/style/BrushDialog.h"
#include "charteditors/style/ShadowEditor.h"

namespace cb::charteditors {

using namespace cb::chart;

TCustomSeriesEditor::TCustomSeriesEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Line");
    TEditorGrid g(this);
    BLineColor = g.ColorButton("BLineColor", "&Color...");
    BLineBorder = g.PenButton("BLineBorder", "&Border...");
    CBColorEach = g.Check("CBColorEach", "Color &Each");
    CBStack = g.Combo("CBStack", "S&tack:", {"None", "Overlap", "Stack", "Stack 100%"});
    CBClick = g.Check("CBClick", "Clic&kable");
    CheckBox1 = g.Check("CheckBox1", "Color Each line");
    CBStairs = g.Check("CBStairs", "&Stairs");
    CBInvStairs = g.Check("CBInvStairs", "&Inverted");
    CBDark3D = g.Check("CBDark3D", "&Dark 3D");
    EHeight = g.Spin("EHeight", "&Height 3D:", kLineHeightRange.Low, kLineHeightRange.High);
    LHeight = g.LastLabel();
    BOutline = g.PenButton("BOutline", "&Outline...");
    // Opens the brush dialog on the series' own brush; with no series bound the click does
    // nothing.
    BBrush = g.Button("BBrush", "&Pattern...", [this] {
        if (TCustomSeries* s = Series()) EditChartBrush(this, TEditedObject::Part(&s->Brush(), s));
    });
    Button1 = g.Button("Button1", "S&hadow...", [this] {
        TCustomSeries* s = Series();
        if (!s) return;
        // The shadow dialog is bound to the series' shadow before its smoothing and transparency
        // controls are hidden.
        auto editor = CreateEditorDialog<TPlotShadowEditor>(this);
        editor->Bind(TEditedObject::Part(&s->Shadow(), s));
        // A line's shadow is drawn solid and sharp.
        editor->CBSmooth->hide();
        editor->EShadowTransp->hide();
        // LabelFor may find no label, so the null case is skipped.
        if (QWidget* label = LabelFor(editor.get(), editor->EShadowTransp)) label->hide();
        editor.Run(this);
    });

    // Repaints the border button after a colour pick on the line colour button.
    BLineColor->OnClick = [this] { BLineBorder->update(); };
    BLineBorder->OnClick = [this] {
        TCustomSeries* s = Series();
        // Only a 2D chart copies the pen colour into the series colour; without a chart, or in 3D
        // view, the click changes nothing.
        if (!s || !s->ParentChart() || s->ParentChart()->View3D()) return;
        s->SetSeriesColor(s->LinePen().Color());
        BLineColor->update();
    };
    // Connects a box's toggled signal to a setter. Series() is looked up again on each toggle, so
    // the handler follows whatever object is bound at that moment.
    auto onCheck = [this](QCheckBox* box, std::function<void(TCustomSeries&, bool)> write) {
        connect(box, &QCheckBox::toggled, this, [this, write](bool on) {
            if (!Filling() && Series()) write(*Series(), on);
        });
    };
    onCheck(CBColorEach, [](TCustomSeries& s, bool on) { s.SetColorEachPoint(on); });
    onCheck(CBClick, [](TCustomSeries& s, bool on) { s.SetClickableLine(on); });
    onCheck(CheckBox1, [](TCustomSeries& s, bool on) { s.SetColorEachLine(on); });
    onCheck(CBStairs, [this](TCustomSeries& s, bool on) {
        s.SetStairs(on);
        // Inverted stairs has a meaning only with stairs on; FormShow applies the same rule when
        // loading.
        CBInvStairs->setEnabled(on);
    });
    onCheck(CBInvStairs, [](TCustomSeries& s, bool on) { s.SetInvertedStairs(on); });
    onCheck(CBDark3D, [](TCustomSeries& s, bool on) { s.SetDark3D(on); });
    connect(CBStack, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 (an emptied combo) writes nothing. Otherwise the index is cast straight
        // to TCustomSeriesStack, and FormShow casts back the same way, so the item order must
        // match the enum's order.
        if (!Filling() && Series() && i >= 0) Series()->SetStacked(TCustomSeriesStack(i));
    });
    connect(EHeight, &QSpinBox::valueChanged, this, [this](int v) {
        // Unlike the boxes, the height is also ignored while the form is hidden.
        if (!Filling() && isVisible() && Series()) Series()->SetLineHeight(v);
    });
}

// Null when the edited object is not a TCustomSeries; every caller treats that as nothing to edit.
TCustomSeries* TCustomSeriesEditor::Series() const {
    return Edited().As<TCustomSeries>();
}

void TCustomSeriesEditor::FormShow() {
    TCustomSeries* s = Series();
    if (!s) return;
    BLineColor->LinkColor(
        Edited().Get(), [s] { return s->SeriesColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
    BLineBorder->LinkPen(TEditedObject::Part(&s->LinePen(), s));
    CBColorEach->setChecked(s->ColorEachPoint());
    CBStack->setCurrentIndex(int(s->Stacked()));
    CBClick->setChecked(s->ClickableLine());
    CheckBox1->setChecked(s->ColorEachLine());
    CBStairs->setChecked(s->Stairs());
    CBInvStairs->setChecked(s->InvertedStairs());
    CBInvStairs->setEnabled(s->Stairs());
    CBDark3D->setChecked(s->Dark3D());
    EHeight->setValue(s->LineHeight());
    BOutline->LinkPen(TEditedObject::Part<TChartPen>(&s->OutLine(), s));
    // Stairs, 3D darkening, height and outline belong to line series proper.
    const bool line = dynamic_cast<TLineSeries*>(s) != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{CBStairs, CBInvStairs, CBDark3D, EHeight, BOutline, BBrush})
        w->setVisible(line);
    LHeight->setVisible(line);
    // The flag becomes true only when AddPointerPage returns a page, so a failed add is tried
    // again on the next show.
    if (!FPagesAdded)
        FPagesAdded =
            AddPointerPage(this, &s->Pointer(), s, EngineText(cb::chart::TPlotText::txtGalleryPoint)) != nullptr;
}

}  // namespace cb::charteditors
