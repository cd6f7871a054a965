/*
 * Builds the area series editor: a radio group for the multiple-area mode, then a grid of checks,
 * colour and pen buttons, brush buttons and spin boxes, each wired to a setter of the edited area
 * series. FormShow loads every control from the series and links the colour and pen buttons to its
 * parts. The change handlers write back only while Filling() is false and Series() finds an area
 * series. On the first successful show it also adds a pointer page and a gradient page.
 */
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/line/AreaSeries.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorHelpers.h"
#include "charteditors/series/MoreSeriesEditors.h"
#include "charteditors/series/SeriesEditorKit.h"
#include "charteditors/series/SeriesTab.h"
#include "charteditors/style/BrushDialog.h"
#include "charteditors/style/GradientEditor.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace cb::charteditors {

using namespace cb::chart;

TAreaSeriesEditor::TAreaSeriesEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Area");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("&Multiple Areas:", this);
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(this);
    const char* names[3] = {"None", "Stacked", "Stacked 100%"};
    // Each button's group id is its index, and the toggle handler casts that id straight to
    // TMultiArea while FormShow indexes this array by int(MultiArea()), so the names must stay in
    // that enum's order.
    for (int i = 0; i < 3; ++i) {
        RGMultiArea[i] = new QRadioButton(names[i], box);
        group->addButton(RGMultiArea[i], i);
        boxLayout->addWidget(RGMultiArea[i]);
    }
    layout->addWidget(box);
    auto* rest = new QWidget(this);
    TEditorGrid g(rest);
    CBColorEach = g.Check("CBColorEach", "Color &Each");
    BAreaColor = g.ColorButton("BAreaColor", "&Color...");
    CBStairs = g.Check("CBStairs", "&Stairs");
    CBInvStairs = g.Check("CBInvStairs", "Inverted");
    CBUseOrigin = g.Check("CBUseOrigin", "&Use Origin");
    // The box only spans -30000 to 30000, so FormShow clamps wider origins into this range.
    EOrigin = g.Spin("EOrigin", "&Origin:", -30000, 30000);
    BAreaLinesPen = g.PenButton("BAreaLinesPen", "Area &Lines...");
    BAreaLinePen = g.PenButton("BAreaLinePen", "&Border...");
    BPattern = g.Button("BPattern", "&Pattern...", [this] {
        if (TAreaSeries* s = Series()) EditChartBrush(this, TEditedObject::Part(&s->AreaChartBrush(), s));
    });
    Button1 = g.Button("Button1", "&Top...", [this] {
        if (TAreaSeries* s = Series()) EditChartBrush(this, TEditedObject::Part(&s->Brush(), s));
    });
    ETransp = g.Spin("ETransp", "Tra&nsparency:", kTransparencyRange.Low, kTransparencyRange.High);
    layout->addWidget(rest);

    // Shared by every handler below: a change made while the form is filling, or with no area
    // series edited, is not written back.
    auto writing = [this] { return !Filling() && Series(); };
    // idToggled fires for the button turned off as well as the one turned on; only the newly
    // checked id is written.
    connect(group, &QButtonGroup::idToggled, this, [this, writing](int id, bool on) {
        if (on && writing()) Series()->SetMultiArea(TMultiArea(id));
    });
    connect(CBColorEach, &QCheckBox::toggled, this, [this, writing](bool on) {
        if (!writing()) return;
        Series()->SetColorEachPoint(on);
        // Per-point colours leave no single area colour to pick, so the colour button is disabled,
        // as FormShow also does.
        BAreaColor->setEnabled(!on);
    });
    connect(CBStairs, &QCheckBox::toggled, this, [this, writing](bool on) {
        if (!writing()) return;
        Series()->SetStairs(on);
        CBInvStairs->setEnabled(on);
    });
    connect(CBInvStairs, &QCheckBox::toggled, this, [this, writing](bool on) {
        if (writing()) Series()->SetInvertedStairs(on);
    });
    connect(CBUseOrigin, &QCheckBox::toggled, this, [this, writing](bool on) {
        if (!writing()) return;
        Series()->SetUseYOrigin(on);
        EOrigin->setEnabled(on);
    });
    connect(EOrigin, &QSpinBox::valueChanged, this, [this, writing](int v) {
        if (writing()) Series()->SetYOrigin(v);
    });
    connect(ETransp, &QSpinBox::valueChanged, this, [this, writing](int v) {
        // Transparency is written only while the editor is visible, besides the usual filling and
        // series checks.
        if (writing() && isVisible()) Series()->SetTransparency(v);
    });
}

TAreaSeries* TAreaSeriesEditor::Series() const {
    return Edited().As<TAreaSeries>();
}

void TAreaSeriesEditor::FormShow() {
    TAreaSeries* s = Series();
    if (!s) return;
    // Relies on MultiArea() being 0, 1 or 2, the three buttons built above.
    RGMultiArea[int(s->MultiArea())]->setChecked(true);
    CBColorEach->setChecked(s->ColorEachPoint());
    BAreaColor->setEnabled(!s->ColorEachPoint());
    // The swatch shows the area colour, or the series colour by default.
    BAreaColor->LinkColor(
        Edited().Get(), [s] { return s->AreaColor() == clDefault ? s->SeriesColor() : s->AreaColor(); },
        [s](TColor c) { s->SetSeriesColor(c); });
    CBStairs->setChecked(s->Stairs());
    CBInvStairs->setChecked(s->InvertedStairs());
    CBInvStairs->setEnabled(s->Stairs());
    CBUseOrigin->setChecked(s->UseYOrigin());
    // An origin past what the box shows stands at the box's end.
    const double origin = s->YOrigin();
    // NaN shows as 0; otherwise the origin is clamped and rounded, e.g. 45000.7 shows 30000 and
    // 12.6 shows 13, while the series keeps its exact value until the box is changed.
    EOrigin->setValue(std::isnan(origin) ? 0
                                         : int(std::lround(std::clamp(origin, double(EOrigin->minimum()),
                                                                      double(EOrigin->maximum())))));
    EOrigin->setEnabled(s->UseYOrigin());
    BAreaLinesPen->LinkPen(TEditedObject::Part(&s->AreaLinesPen(), s));
    BAreaLinePen->LinkPen(TEditedObject::Part(&s->LinePen(), s));
    ETransp->setValue(s->GetTransparency());
    // FPagesAdded is set only once the pointer page is added, so the pages are added on one show
    // only, and a failed add is tried again on the next show.
    if (!FPagesAdded && AddPointerPage(this, &s->Pointer(), s, EngineText(cb::chart::TPlotText::txtGalleryPoint))) {
        FPagesAdded = true;
        if (auto* page = AddSeriesPage<TPlotGradientEditor>(this, 2, TEditedObject::Part(&s->Gradient(), s),
                                                            EngineText(cb::chart::TPlotText::txtStyleGradient))) {
            // The gradient editor is embedded as a page, so its own OK and Cancel buttons are
            // hidden.
            page->BOk->hide();
            page->BCancel->hide();
        }
    }
}

}  // namespace cb::charteditors
