/*
 * Builds the bar series editor, a tab widget whose "Format" and "Size" pages hold controls wired
 * to setters of the edited custom bar series, and the separate "Stack" page editor that is added
 * to it on first show. Both editors load their controls in FormShow with FCreating raised. That
 * flag, Filling() and a missing series each keep the change handlers from writing.
 * UpdateStyleControls and UpdateGroup enable only the controls that apply to the current bar style
 * or multiple-bar mode.
 */
#include "charteditors/series/BarSeriesEditor.h"
#include "chart/core/PlotTexts.h"
#include "charteditors/common/EditorHelpers.h"

#include "chart/core/PropertyRanges.h"
#include "chart/series/bar/CustomBarSeries.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/series/SeriesEditorKit.h"
#include "charteditors/series/SeriesTab.h"
#include "charteditors/style/BrushDialog.h"
#include "charteditors/style/GradientEditor.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cb::charteditors {

using namespace cb::chart;

TBarSeriesEditor::TBarSeriesEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Bar");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    column->addWidget(PageControl1);
    auto* format = new QWidget;
    auto* size = new QWidget;
    PageControl1->addTab(format, "Format");
    PageControl1->addTab(size, "Size");
    TEditorGrid g(format);
    // The item index is cast straight to TBarStyle and FormShow sets the index from
    // int(BarStyle()), so the names must stay in that enum's order.
    CBBarStyle = g.Combo("CBBarStyle", "St&yle:",
                         {"Rectangle", "Pyramid", "Invert. Pyramid", "Cylinder", "Ellipse", "Arrow", "Rect. Gradient",
                          "Cone", "Bevel", "Slant Cube", "Diamond"});
    CBBarStyle->setMaxVisibleItems(9);
    BBarPen = g.PenButton("BBarPen", "&Border...");
    CBColorEach = g.Check("CBColorEach", "Color &Each");
    BBarColor = g.ColorButton("BBarColor", "&Color...");
    BBarBrush = g.Button("BBarBrush", "&Pattern...", [this] {
        if (TCustomBarSeries* s = Series()) EditChartBrush(this, TEditedObject::Part(&s->BarBrush(), s));
    });
    BGradient = g.Button("BGradient", "&Gradient...", [this] {
        TCustomBarSeries* s = Series();
        if (!s) return;
        // The gradient shows only in gradient bars; its end is the bar colour.
        s->SetBarStyle(bsRectGradient);
        {
            TFilling quiet(*this);
            CBBarStyle->setCurrentIndex(int(bsRectGradient));
        }
        UpdateStyleControls();
        EditGradientWithOptions(this, TEditedObject::Part<TCustomPlotGradient>(&s->Gradient(), s), true, true);
    });
    BTickLines = g.PenButton("BTickLines", "&Tick lines...");
    EBevel = g.Spin("EBevel", "Be&vel size:", kBarBevelRange.Low, kBarBevelRange.High);
    LBevel = g.LastLabel();
    CBDarkBar = g.Check("CBDarkBar", "&Dark Bar 3D Sides");
    g.Layout()->setRowStretch(g.Layout()->rowCount(), 1);
    TEditorGrid z(size);
    // The final argument is the step, so the arrows move the percentage by 5.
    SEBarwidth = z.Spin("SEBarwidth", "% Bar &Width:", kBarPercentRange.Low, kBarPercentRange.High, 5);
    SEBarOffset = z.Spin("SEBarOffset", "% Bar O&ffset:", kBarOffsetRange.Low, kBarOffsetRange.High, 5);
    Edit1 = z.Spin("Edit1", "% Bar &Depth:", kBarPercentRange.Low, kBarPercentRange.High, 5);
    CBBarSideMargins = z.Check("CBBarSideMargins", "Bar S&ide Margins");
    CBMarksAutoPosition = z.Check("CBMarksAutoPosition", "&Auto Mark Position");
    z.Layout()->setRowStretch(z.Layout()->rowCount(), 1);

    // FCreating starts true and is lowered only at the end of FormShow, so nothing is written
    // between construction and the first load of the controls.
    auto guarded = [this] { return FCreating || Filling() || !Series(); };
    connect(CBBarStyle, &QComboBox::currentIndexChanged, this, [this, guarded](int i) {
        // The combo reports -1 when it has no current item, which is not a bar style.
        if (guarded() || i < 0) return;
        Series()->SetBarStyle(TBarStyle(i));
        UpdateStyleControls();
    });
    connect(CBColorEach, &QCheckBox::toggled, this, [this, guarded](bool on) {
        if (guarded()) return;
        Series()->SetColorEachPoint(on);
        BBarColor->setEnabled(!on);
    });
    // Connects a spin box to a setter of the series, e.g. SEBarwidth at 70 calls
    // SetBarWidthPercent(70), under the same guard as the other handlers.
    auto spin = [this, guarded](QSpinBox* box, void (TCustomBarSeries::*set)(int)) {
        connect(box, &QSpinBox::valueChanged, this, [this, guarded, set](int v) {
            if (!guarded()) (Series()->*set)(v);
        });
    };
    spin(EBevel, &TCustomBarSeries::SetBevelSize);
    spin(SEBarwidth, &TCustomBarSeries::SetBarWidthPercent);
    spin(SEBarOffset, &TCustomBarSeries::SetOffsetPercent);
    spin(Edit1, &TCustomBarSeries::SetDepthPercent);
    connect(CBDarkBar, &QCheckBox::toggled, this, [this, guarded](bool on) {
        if (!guarded()) Series()->SetDark3D(on);
    });
    connect(CBBarSideMargins, &QCheckBox::toggled, this, [this, guarded](bool on) {
        if (!guarded()) Series()->SetSideMargins(on);
    });
    // Not guarded by the creating flag.
    connect(CBMarksAutoPosition, &QCheckBox::toggled, this, [this](bool on) {
        if (!Filling() && Series()) Series()->SetAutoMarkPosition(on);
    });
}

TCustomBarSeries* TBarSeriesEditor::Series() const {
    return Edited().As<TCustomBarSeries>();
}

void TBarSeriesEditor::UpdateStyleControls() {
    TCustomBarSeries* s = Series();
    if (!s) return;
    // The bevel size matters only for bevel bars; the gradient button is enabled for plain
    // rectangle and gradient bars, since its handler switches either one to bsRectGradient.
    EBevel->setEnabled(s->BarStyle() == bsBevel);
    LBevel->setEnabled(s->BarStyle() == bsBevel);
    BGradient->setEnabled(s->BarStyle() == bsRectangle || s->BarStyle() == bsRectGradient);
}

void TBarSeriesEditor::FormShow() {
    // Raised while loading so that each setChecked or setValue below does not write back to the
    // series.
    FCreating = true;
    TCustomBarSeries* s = Series();
    if (s) {
        CBBarStyle->setCurrentIndex(int(s->BarStyle()));
        CBColorEach->setChecked(s->ColorEachPoint());
        EBevel->setValue(s->BevelSize());
        CBDarkBar->setChecked(s->Dark3D());
        SEBarwidth->setValue(s->BarWidthPercent());
        SEBarOffset->setValue(s->OffsetPercent());
        Edit1->setValue(s->DepthPercent());
        CBBarSideMargins->setChecked(s->SideMargins());
        CBMarksAutoPosition->setChecked(s->AutoMarkPosition());
        BBarPen->LinkPen(TEditedObject::Part(&s->BarPen(), s));
        BTickLines->LinkPen(TEditedObject::Part<TChartPen>(&s->TickLines(), s));
        BBarColor->LinkColor(
            Edited().Get(), [s] { return s->SeriesColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
        UpdateStyleControls();
        BBarColor->setEnabled(!s->ColorEachPoint());
        // The stack page goes in as page 1, wrapping the whole series; FPagesAdded turns true only
        // when AddSeriesPage returns a page, so a failed add is retried on the next show.
        if (!FPagesAdded)
            FPagesAdded =
                AddSeriesPage<TStackBarSeriesEditor>(this, 1, TEditedObject::Element(s),
                                                     EngineText(cb::chart::TPlotText::txtStyleStack)) != nullptr;
    }
    FCreating = false;
}

// --- stacking page ---

TStackBarSeriesEditor::TStackBarSeriesEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Stack");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("&Multiple Bar:", this);
    box->setObjectName("RGMultiBar");
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(this);
    // As with the bar styles, the ids are cast to TMultiBar and FormShow indexes by
    // int(MultiBar()), so this order must follow that enum.
    const char* names[6] = {"None", "Side", "Stacked", "Stacked 100%", "Side All", "Self Stack"};
    for (int i = 0; i < 6; ++i) {
        RGMultiBar[i] = new QRadioButton(names[i], box);
        group->addButton(RGMultiBar[i], i);
        boxLayout->addWidget(RGMultiBar[i]);
    }
    layout->addWidget(box);
    auto* rest = new QWidget(this);
    TEditorGrid g(rest);
    CBYOrigin = g.Check("CBYOrigin", "Use &Origin:");
    EYOrigin = g.Edit("EYOrigin", "");
    EGroup = g.Spin("EGroup", "&Stack Group:", kStackGroupRange.Low, kStackGroupRange.High);
    LGroup = g.LastLabel();
    layout->addWidget(rest);
    layout->addStretch();

    auto guarded = [this] { return FCreating || Filling() || !Series(); };
    connect(group, &QButtonGroup::idToggled, this, [this, guarded](int id, bool on) {
        // Skips the toggle of the button being unchecked; after the new mode is set, the stack
        // group controls are enabled or disabled to match it.
        if (!on || guarded()) return;
        Series()->SetMultiBar(TMultiBar(id));
        UpdateGroup();
    });
    connect(CBYOrigin, &QCheckBox::toggled, this, [this, guarded](bool on) {
        if (guarded()) return;
        Series()->SetUseYOrigin(on);
        EYOrigin->setEnabled(on);
        // Turning the origin on moves focus to its edit so the value can be typed at once.
        if (on) EYOrigin->setFocus();
    });
    // Partial or bad input keeps the current origin.
    connect(EYOrigin, &QLineEdit::textChanged, this, [this, guarded](const QString& text) {
        double v = 0;
        if (!guarded() && ParseDecimal(text, v)) Series()->SetYOrigin(v);
    });
    connect(EGroup, &QSpinBox::valueChanged, this, [this, guarded](int v) {
        if (!guarded()) Series()->SetStackGroup(v);
    });
}

TCustomBarSeries* TStackBarSeriesEditor::Series() const {
    return Edited().As<TCustomBarSeries>();
}

void TStackBarSeriesEditor::UpdateGroup() {
    TCustomBarSeries* s = Series();
    // A stack group applies only to the stacked and stacked 100% modes; with no series both
    // controls are disabled.
    const bool stacked = s && (s->MultiBar() == mbStacked || s->MultiBar() == mbStacked100);
    EGroup->setEnabled(stacked);
    LGroup->setEnabled(stacked);
}

void TStackBarSeriesEditor::FormShow() {
    FCreating = true;
    if (TCustomBarSeries* s = Series()) {
        // Relies on MultiBar() being 0 to 5, the six buttons built above.
        RGMultiBar[int(s->MultiBar())]->setChecked(true);
        CBYOrigin->setChecked(s->UseYOrigin());
        EYOrigin->setText(DecimalText(s->YOrigin()));
        EYOrigin->setEnabled(s->UseYOrigin());
        EGroup->setValue(s->StackGroup());
        UpdateGroup();
    }
    FCreating = false;
}

}  // namespace cb::charteditors
