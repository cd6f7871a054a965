/*
 * Builds the pie series form as three tabs: options, grouping of small slices into an "other"
 * slice, and colours. It also defines the circled-series page, which the pie form adds to its host
 * once. Pie controls write only when Writing() holds, and FormShow fills every control from the
 * series and links the colour and pen buttons. The circled page guards FormShow with its own
 * FCreating flag besides Filling. It keeps its radius boxes and auto boxes, and its colour,
 * transparency and gradient controls, in step with one another. The other-slice legend is edited
 * through a process-wide hook that a host assigns.
 */
#include "charteditors/series/PieSeriesEditor.h"
#include "chart/core/PlotTexts.h"
#include "charteditors/common/EditorHelpers.h"

#include "chart/component/PieOtherLegend.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/tools/CustomAxisPanel.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/series/SeriesEditorKit.h"
#include "charteditors/series/SeriesTab.h"
#include "charteditors/style/GradientEditor.h"
#include "charteditors/style/ShadowEditor.h"

#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cb::charteditors {

using namespace cb::chart;

TPieSeriesEditor::TPieSeriesEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Pie");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    column->addWidget(PageControl1);
    auto* options = new QWidget;
    auto* group = new QWidget;
    auto* colors = new QWidget;
    PageControl1->addTab(options, "Options");
    PageControl1->addTab(group, "Group Slices");
    PageControl1->addTab(colors, "Colors");
    TEditorGrid g(options);
    CBDark3d = g.Check("CBDark3d", "&Dark 3D");
    SEExpBig = g.Spin("SEExpBig", "&Explode biggest:", kPercentRange.Low, kPercentRange.High, 5);
    CBPatterns = g.Check("CBPatterns", "Pa&tterns");
    BPen = g.PenButton("BPen", "&Border...");
    BShadow = g.Button("BShadow", "S&hadow...", [this] {
        if (TPieSeries* s = Series()) EditShadow(this, TEditedObject::Part(&s->Shadow(), s));
    });
    Button1 = g.Button("Button1", "3D &Gradient...", [this] {
        if (TPieSeries* s = Series())
            EditGradientWithOptions(this, TEditedObject::Part(&s->Gradient(), s), true, false);
    });
    Edit1 = g.Spin("Edit1", "Total angle:", kPieAngleSizeRange.Low, kPieAngleSizeRange.High, 5);
    CBMarksAutoPosition = g.Check("CBMarksAutoPosition", "&Auto Mark Position");
    Edit2 = g.Spin("Edit2", "Dark Border:", kDarkPenRange.Low, kDarkPenRange.High, 5);
    CBMultiple = g.Combo("CBMultiple", "&Multiple Pies:", {"Automatic", "Disable"});
    // The stretch row after the last control keeps the controls at the top of the tab.
    g.Layout()->setRowStretch(g.Layout()->rowCount(), 1);
    TEditorGrid o(group);
    CBOther = o.Combo("CBOther", "&Style:", {"None", "Below %", "Below Value"});
    EOtherValue = o.Edit("EOtherValue", "&Value:");
    EOtherLabel = o.Edit("EOtherLabel", "&Label:");
    Button2 = o.Button("Button2", "Le&gend...", [this] { EditOtherLegend(); });
    o.Layout()->setRowStretch(o.Layout()->rowCount(), 1);
    TEditorGrid c(colors);
    CBColorEach = c.Check("CBColorEach", "Color &Each slice");
    BColor = c.ColorButton("BColor", "&Color...");
    c.Layout()->setRowStretch(c.Layout()->rowCount(), 1);

    auto check = [this](QCheckBox* box, void (TPieSeries::*set)(bool)) {
        connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
            // Writing() includes a non-null Series(), so the dereference here is covered.
            if (Writing()) (Series()->*set)(on);
        });
    };
    check(CBDark3d, &TPieSeries::SetDark3D);
    check(CBPatterns, &TPieSeries::SetUsePatterns);
    check(CBMarksAutoPosition, &TPieSeries::SetAutoMarkPosition);
    connect(CBColorEach, &QCheckBox::toggled, this, [this](bool on) {
        if (!Writing()) return;
        Series()->SetColorEachPoint(on);
        // The single colour button is usable only while each slice is not coloured on its own;
        // FormShow applies the same rule.
        BColor->setEnabled(!on);
    });
    auto spin = [this](QSpinBox* box, void (TPieSeries::*set)(int)) {
        connect(box, &QSpinBox::valueChanged, this, [this, set](int v) {
            if (Writing()) (Series()->*set)(v);
        });
    };
    spin(SEExpBig, &TPieSeries::SetExplodeBiggest);
    spin(Edit1, &TPieSeries::SetAngleSize);
    spin(Edit2, &TPieSeries::SetDarkPen);
    connect(CBMultiple, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (Writing() && i >= 0) Series()->SetMultiPie(TMultiPie(i));
    });
    connect(CBOther, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!Writing() || i < 0) return;
        Series()->OtherSlice().SetStyle(TPieOtherStyle(i));
        // Re-enables or disables the value and label fields for the style just picked.
        UpdateOther();
    });
    // An empty, partial or bad number writes nothing (no error while typing).
    connect(EOtherValue, &QLineEdit::textChanged, this, [this](const QString& text) {
        double v = 0;
        if (Writing() && ParseDecimal(text, v)) Series()->OtherSlice().SetValue(v);
    });
    connect(EOtherLabel, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The label is written on every keystroke, any text being acceptable.
        if (Writing()) Series()->OtherSlice().SetText(text.toStdString());
    });
}

std::function<void(QWidget*, const TEditedObject&)>& TPieSeriesEditor::LegendEditor() {
    // One function-local hook shared by every pie editor in the process; until a host assigns it,
    // the legend button does nothing.
    static std::function<void(QWidget*, const TEditedObject&)> editor;
    return editor;
}

void TPieSeriesEditor::EditOtherLegend() {
    TPieSeries* s = Series();
    if (!s || !LegendEditor()) return;
    LegendEditor()(this, TEditedObject::Part(&OtherSliceLegend(*s), s));
}

TPieSeries* TPieSeriesEditor::Series() const {
    return Edited().As<TPieSeries>();
}

// Edits write only while the form shows, and not while it loads.
bool TPieSeriesEditor::Writing() const {
    // Requires a bound pie series as well, so handlers that check this may dereference Series()
    // directly.
    return !Filling() && isVisible() && Series();
}

void TPieSeriesEditor::UpdateOther() {
    // Any style but None ("Below %" or "Below Value") uses the value and label.
    const bool on = CBOther->currentIndex() > 0;
    EOtherValue->setEnabled(on);
    EOtherLabel->setEnabled(on);
}

void TPieSeriesEditor::FormShow() {
    TPieSeries* s = Series();
    if (!s) return;
    BColor->LinkColor(
        Edited().Get(), [s] { return s->SeriesColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
    CBDark3d->setChecked(s->Dark3D());
    // Dark 3D can be changed only while the chart shows in 3D; with no parent chart the box is
    // disabled.
    CBDark3d->setEnabled(s->ParentChart() && s->ParentChart()->View3D());
    SEExpBig->setValue(s->ExplodeBiggest());
    CBPatterns->setChecked(s->UsePatterns());
    Edit1->setValue(s->AngleSize());
    CBMarksAutoPosition->setChecked(s->AutoMarkPosition());
    Edit2->setValue(s->DarkPen());
    // Every multi-pie value other than mpDisabled shows as Automatic.
    CBMultiple->setCurrentIndex(s->MultiPie() == mpDisabled ? 1 : 0);
    EOtherLabel->setText(QString::fromStdString(s->OtherSlice().Text()));
    EOtherValue->setText(DecimalText(s->OtherSlice().Value()));
    CBOther->setCurrentIndex(int(s->OtherSlice().Style()));
    // Called directly because the style combo's handler does nothing unless Writing() holds.
    UpdateOther();
    CBColorEach->setChecked(s->ColorEachPoint());
    BColor->setEnabled(!s->ColorEachPoint());
    BPen->LinkPen(TEditedObject::Part(&s->PiePen(), s));
    // The flag is set only when the page was created, so a failed add is tried again on the next
    // show.
    if (!FPagesAdded)
        if (auto* page = AddSeriesPage<TCircledSeriesEditor>(this, 1, TEditedObject::Element(s),
                                                             EngineText(cb::chart::TPlotText::txtCircled))) {
            // The pie page has its own colour and gradient.
            page->BBack->hide();
            page->CBTransp->hide();
            // Colour, transparency and gradient stay hidden on this page when it belongs to a pie.
            page->BGradient->hide();
            FPagesAdded = true;
        }
}

// --- circled page ---

TCircledSeriesEditor::TCircledSeriesEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Circled");
    TEditorGrid g(this);
    CBCircled = g.Check("CBCircled", "&Circled");
    CB3D = g.Check("CB3D", "&3 Dimensions");
    Edit1 = g.Spin("Edit1", "&Rotation:", kAngleRange.Low, kAngleRange.High, 5);
    Edit2 = g.Spin("Edit2", "&Horizontal:", kRadiusRange.Low, kRadiusRange.High, 5);
    CBAutoXR = g.Check("CBAutoXR", "&Auto");
    Edit3 = g.Spin("Edit3", "&Vertical:", kRadiusRange.Low, kRadiusRange.High, 5);
    CBAutoYR = g.Check("CBAutoYR", "A&uto");
    BBack = g.ColorButton("BBack", "C&olor...");
    CBTransp = g.Check("CBTransp", "&Transparent");
    BGradient = g.Button("BGradient", "&Gradient...", [this] {
        TCircledSeries* s = Series();
        if (!s) return;
        // The guard tells whether this page still exists after the modal gradient dialog returns.
        const cb::desktop::TWidgetAlive<TCircledSeriesEditor> alive(this);
        EditGradient(this, TEditedObject::Part(&s->Gradient(), s));
        // The series (or this page) may go while the dialog is up.
        if (!alive || !(s = Series())) return;
        // A visible gradient means the circle is not transparent. The box is changed with its
        // signals blocked, so its handler does not hide the gradient again.
        if (s->Gradient().Visible()) {
            const QSignalBlocker quiet(CBTransp);
            CBTransp->setChecked(false);
            CBTransp->setEnabled(true);
        }
    });

    connect(CBCircled, &QCheckBox::toggled, this, [this](bool on) {
        // FCreating keeps FormShow's load of this box from writing back.
        if (!FCreating && !Filling() && Series()) Series()->SetCircled(on);
    });
    connect(CB3D, &QCheckBox::toggled, this, [this](bool on) {
        // This changes the whole chart's 3D view, not only this series.
        if (!FCreating && !Filling() && Series() && Series()->ParentChart()) Series()->ParentChart()->SetView3D(on);
    });
    connect(Edit1, &QSpinBox::valueChanged, this, [this](int v) {
        if (Writing()) Series()->SetRotationAngle(v);
    });
    // A radius of 0 is automatic: its box follows the value.
    auto radius = [this](QSpinBox* box, QCheckBox* autoBox, void (TCircledSeries::*set)(int)) {
        connect(box, &QSpinBox::valueChanged, this, [this, autoBox, set](int v) {
            if (!Writing()) return;
            (Series()->*set)(v);
            const QSignalBlocker quiet(autoBox);
            autoBox->setChecked(v == 0);
        });
        connect(autoBox, &QCheckBox::toggled, this, [this, box](bool on) {
            // Ticking auto sets the spin box to 0, whose handler writes the zero radius; unticking
            // writes nothing.
            if (on && Writing()) box->setValue(0);
        });
    };
    radius(Edit2, CBAutoXR, &TCircledSeries::SetCustomXRadius);
    radius(Edit3, CBAutoYR, &TCircledSeries::SetCustomYRadius);
    // Picking a back colour makes the circle opaque, so the transparent box is unticked and
    // enabled again without firing its handler.
    BBack->OnClick = [this] {
        const QSignalBlocker quiet(CBTransp);
        CBTransp->setChecked(false);
        CBTransp->setEnabled(true);
    };
    connect(CBTransp, &QCheckBox::toggled, this, [this](bool on) {
        if (FCreating || Filling() || !Series()) return;
        if (on) {
            // Transparent clears the back colour to clDefault and hides the gradient together.
            Series()->SetCircleBackColor(clDefault);
            Series()->Gradient().SetVisible(false);
            BBack->update();
        }
        // A ticked box is disabled, so transparency ends only through the colour or gradient
        // buttons, which untick it.
        CBTransp->setEnabled(!on);
    });
}

TCircledSeries* TCircledSeriesEditor::Series() const {
    return Edited().As<TCircledSeries>();
}

bool TCircledSeriesEditor::Writing() const {
    return !Filling() && isVisible() && Series();
}

void TCircledSeriesEditor::FormShow() {
    // Set for the whole load so the circled, 3D and transparency handlers do not write back the
    // values being shown.
    FCreating = true;
    if (TCircledSeries* s = Series()) {
        CBCircled->setChecked(s->Circled());
        CB3D->setChecked(s->ParentChart() && s->ParentChart()->View3D());
        Edit1->setValue(s->RotationAngle());
        Edit2->setValue(s->CustomXRadius());
        CBAutoXR->setChecked(s->CustomXRadius() == 0);
        Edit3->setValue(s->CustomYRadius());
        CBAutoYR->setChecked(s->CustomYRadius() == 0);
        // The circle counts as transparent when the series has no back colour of its own.
        CBTransp->setChecked(!s->HasCircleBackColor());
        CBTransp->setEnabled(!CBTransp->isChecked());
        BBack->LinkColor(
            Edited().Get(), [s] { return s->CircleBackColor(); }, [s](TColor c) { s->SetCircleBackColor(c); });
    }
    FCreating = false;
}

}  // namespace cb::charteditors
