// The Gantt, arrow and bubble series editors.
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/arrow/ArrowSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorHelpers.h"
#include "charteditors/series/MoreSeriesEditors.h"
#include "charteditors/series/SeriesEditorKit.h"
#include "charteditors/series/SeriesTab.h"
#include "charteditors/style/BrushDialog.h"

namespace cb::charteditors {

using namespace cb::chart;

// --- Gantt ---

TGanttSeriesEditor::TGanttSeriesEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Gantt");
    TEditorGrid g(this);
    SEPointVertSize = g.Spin("SEPointVertSize", "&Height:", kPointerSizeRange.Low, kPointerSizeRange.High);
    Edit1 = g.Spin("Edit1", "&Transparency:", kTransparencyRange.Low, kTransparencyRange.High);
    BConnLines = g.PenButton("BConnLines", "Co&nnecting Lines...");
    BColor = g.ColorButton("BColor", "&Color...");
    CBColorEach = g.Check("CBColorEach", "Color &Each");
    // Changes are written back only when not Filling, the form is visible and the edited object is
    // a Gantt series.
    auto writing = [this] { return !Filling() && isVisible() && Series(); };
    connect(SEPointVertSize, &QSpinBox::valueChanged, this, [this, writing](int v) {
        if (writing()) Series()->Pointer().SetVertSize(v);
    });
    connect(Edit1, &QSpinBox::valueChanged, this, [this, writing](int v) {
        if (writing()) Series()->SetTransparency(v);
    });
    // With each point coloured, the single series colour no longer applies, so its button is
    // disabled.
    connect(CBColorEach, &QCheckBox::toggled, this, [this, writing](bool on) {
        if (!writing()) return;
        Series()->SetColorEachPoint(on);
        BColor->setEnabled(!on);
    });
}

// Picking one series colour switches per-point colouring off so the chosen colour shows.
void TGanttSeriesEditor::BColorClick() {
    if (TGanttSeries* s = Series()) s->SetColorEachPoint(false);
}

TGanttSeries* TGanttSeriesEditor::Series() const {
    return Edited().As<TGanttSeries>();
}

void TGanttSeriesEditor::FormShow() {
    TGanttSeries* s = Series();
    if (!s) return;
    SEPointVertSize->setValue(s->Pointer().VertSize());
    Edit1->setValue(s->GetTransparency());
    BConnLines->LinkPen(TEditedObject::Part(&s->ConnectingPen(), s));
    BColor->LinkColor(
        Edited().Get(), [s] { return s->SeriesColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
    CBColorEach->setChecked(s->ColorEachPoint());
    BColor->setEnabled(!s->ColorEachPoint());
    // The pointer page is added once, and FPagesAdded is set only when a page was made, so a
    // failed add is tried again on a later show.
    if (!FPagesAdded)
        if (TSeriesPointerEditor* page =
                AddPointerPage(this, &s->Pointer(), s, EngineText(cb::chart::TPlotText::txtGalleryGantt))) {
            // The height spin here already edits the pointer's vertical size, so the page's own
            // size controls are hidden.
            page->HideSizeControls();
            FPagesAdded = true;
        }
}

// --- arrow ---

TArrowSeriesEditor::TArrowSeriesEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Arrow");
    TEditorGrid g(this);
    // Arrow width and height are kept within 1 to 100.
    SEArrowWidth = g.Spin("SEArrowWidth", "&Width:", 1, 100);
    SEArrowHeight = g.Spin("SEArrowHeight", "&Height:", 1, 100);
    BPen = g.PenButton("BPen", "&Border...");
    BArrowColor = g.ColorButton("BArrowColor", "&Color...");
    // The brush dialog edits the pointer's brush as a part of the series.
    BBrush = g.Button("BBrush", "&Pattern...", [this] {
        if (TArrowSeries* s = Series()) EditChartBrush(this, TEditedObject::Part(&s->Pointer().Brush(), s));
    });
    CBColorEach = g.Check("CBColorEach", "Color &Each");
    auto writing = [this] { return !Filling() && isVisible() && Series(); };
    connect(SEArrowWidth, &QSpinBox::valueChanged, this, [this, writing](int v) {
        if (writing()) Series()->SetArrowWidth(v);
    });
    connect(SEArrowHeight, &QSpinBox::valueChanged, this, [this, writing](int v) {
        if (writing()) Series()->SetArrowHeight(v);
    });
    // Colour each point: the pointer takes the default colour.
    connect(CBColorEach, &QCheckBox::toggled, this, [this, writing](bool on) {
        if (!writing()) return;
        Series()->SetColorEachPoint(on);
        // Turning per-point colouring on resets the pointer brush to the default colour; turning
        // it off leaves the brush as it is.
        if (on) Series()->Pointer().SetBrushColor(clDefault);
        BArrowColor->setEnabled(!on);
    });
}

TArrowSeries* TArrowSeriesEditor::Series() const {
    return Edited().As<TArrowSeries>();
}

void TArrowSeriesEditor::FormShow() {
    TArrowSeries* s = Series();
    if (!s) return;
    SEArrowWidth->setValue(s->ArrowWidth());
    SEArrowHeight->setValue(s->ArrowHeight());
    BPen->LinkPen(TEditedObject::Part(&s->Pointer().Pen(), s));
    BArrowColor->LinkColor(
        Edited().Get(), [s] { return s->SeriesColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
    CBColorEach->setChecked(s->ColorEachPoint());
    BArrowColor->setEnabled(!s->ColorEachPoint());
}

// --- bubble ---

TBubbleSeriesEditor::TBubbleSeriesEditor(QWidget* owner) : TSeriesPointerEditor(owner) {
    // Adds a transparency row to the inherited pointer editor's grid.
    setWindowTitle("Bubble");
    Edit1 = new QSpinBox(this);
    Edit1->setObjectName("Edit1");
    Edit1->setRange(0, 100);
    // Range 0 to 100 in steps of 5, so arrows go 0, 5, 10 and so on.
    Edit1->setSingleStep(5);
    auto* label = new QLabel("&Transparency:", this);
    label->setBuddy(Edit1);
    auto* grid = qobject_cast<QGridLayout*>(layout());
    // The row index is taken after the base class filled its grid, so the new row lands at the
    // bottom.
    const int row = grid->rowCount();  // below every row of the pointer editor
    grid->addWidget(label, row, 0);
    grid->addWidget(Edit1, row, 1);
    connect(Edit1, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Filling() && isVisible() && Bubble()) Bubble()->SetTransparency(v);
    });
}

TBubbleSeries* TBubbleSeriesEditor::Bubble() const {
    return Edited().As<TBubbleSeries>();
}

void TBubbleSeriesEditor::FormShow() {
    // The base loads the pointer controls first; the draw-point box is hidden for bubbles.
    TSeriesPointerEditor::FormShow();
    if (TBubbleSeries* s = Bubble()) Edit1->setValue(s->GetTransparency());
    CBDrawPoint->hide();
}

}  // namespace cb::charteditors
