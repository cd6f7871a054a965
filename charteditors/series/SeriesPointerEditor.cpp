/*
 * Edits a series pointer's visibility, 3D look, size, shape, colours, border pen, fill pattern and
 * gradient. The constructor lays out the controls with TEditorGrid and sends each change straight
 * to the pointer, with no Apply step. FormShow loads the controls, and each handler returns early
 * while Filling() reports loading. Pointer resolves either a pointer bound directly as a part or
 * the pointer of a bound TCustomSeries, so the same form works inside series editors and as the
 * callout dialog of EditCalloutPointer. Update3D and PaintStyleList run again after a change of
 * style or colour.
 */
#include "charteditors/series/SeriesPointerEditor.h"

#include "chart/canvas/PlotCanvas3D.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesMarks.h"
#include "chart/series/SeriesPointer.h"
#include "chart/series/line/CustomSeries.h"
#include "chart/tools/CustomAxisPanel.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/series/SeriesEditorKit.h"
#include "charteditors/style/BrushDialog.h"
#include "charteditors/style/GradientEditor.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace cb::charteditors {

using namespace cb::chart;

TSeriesPointerEditor::TSeriesPointerEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Pointer");
    TEditorGrid g(this);
    CBDrawPoint = g.Check("CBDrawPoint", "&Visible");
    CB3dPoint = g.Check("CB3dPoint", "&3D");
    CBPoDark = g.Check("CBPoDark", "Dar&k 3D");
    CBInflate = g.Check("CBInflate", "Inflate &Margins");
    // The boxes are limited to kPointerSizeRange, and QSpinBox clamps a loaded size that falls
    // outside it.
    SEPointHorizSize = g.Spin("SEPointHorizSize", "&Width:", kPointerSizeRange.Low, kPointerSizeRange.High);
    // Read right after its Spin call, because the next Place resets the last label.
    Label1 = g.LastLabel();
    SEPointVertSize = g.Spin("SEPointVertSize", "&Height:", kPointerSizeRange.Low, kPointerSizeRange.High);
    Label2 = g.LastLabel();
    CBStyle = g.Combo("CBStyle", "&Style:",
                      {"Square", "Circle", "Triangle", "Down Triangle", "Cross", "Diagonal Cross", "Star", "Diamond",
                       "Small Dot", "Nothing", "Left Triangle", "Right Triangle"});
    // Shows all twelve styles at once without scrolling.
    CBStyle->setMaxVisibleItems(12);
    CBStyle->setIconSize(QSize(12, 16));
    CBDefBrushColor = g.Check("CBDefBrushColor", "&Default");
    BPoinPenCol = g.PenButton("BPoinPenCol", "B&order...");
    CBColorEach = g.Check("CBColorEach", "&Color Each ");
    BPointFillColor = g.Button("BPointFillColor", "&Pattern...", [this] {
        TSeriesPointer* p = Pointer();
        if (!p) return;
        // Tracks whether this editor still exists once the modal brush dialog returns.
        const cb::desktop::TWidgetAlive<TSeriesPointerEditor> alive(this);
        EditChartBrush(this, TEditedObject::PartOf(Edited().Get(), &p->Brush()));
        // This editor goes with its series, which may go while the dialog is up.
        if (!alive) return;
        UpdateDefaultColor();
        PaintStyleList();
    });
    BGradient = g.Button("BGradient", "&Gradient...", [this] {
        TSeriesPointer* p = Pointer();
        if (!p) return;
        // A callout keeps its own end colour; other pointers take the point's.
        const bool onlyStart = dynamic_cast<TCallout*>(p) == nullptr;
        EditGradientWithOptions(this, TEditedObject::PartOf(Edited().Get(), &p->Gradient()), onlyStart, false);
    });

    connect(CBDrawPoint, &QCheckBox::toggled, this, [this](bool on) {
        if (!Filling()) VisibleChanged(on);
    });
    connect(CB3dPoint, &QCheckBox::toggled, this, [this](bool on) {
        if (Filling() || !Pointer()) return;
        Pointer()->SetDraw3D(on);
        // Dark 3D makes sense only when 3D drawing is on and available, so it follows the 3D box.
        CBPoDark->setEnabled(on && CB3dPoint->isEnabled());
    });
    connect(CBPoDark, &QCheckBox::toggled, this, [this](bool on) {
        if (!Filling() && Pointer()) Pointer()->SetDark3D(on);
    });
    connect(CBInflate, &QCheckBox::toggled, this, [this](bool on) {
        if (!Filling() && Pointer()) Pointer()->SetInflateMargins(on);
    });
    connect(SEPointHorizSize, &QSpinBox::valueChanged, this, [this](int v) {
        // Sizes are written only while the form is visible, so values set before it is shown do
        // not reach the pointer.
        if (!Filling() && isVisible() && Pointer()) Pointer()->SetHorizSize(v);
    });
    connect(SEPointVertSize, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Filling() && isVisible() && Pointer()) Pointer()->SetVertSize(v);
    });
    connect(CBStyle, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The row index is cast straight to TSeriesPointerStyle, so the combo items must stay in
        // enum order. An index of -1 comes from a cleared combo.
        if (Filling() || !Pointer() || i < 0) return;
        Pointer()->SetStyle(TSeriesPointerStyle(i));
        // Only some styles draw in 3D, so the 3D boxes' enabled state is worked out again.
        Update3D();
    });
    connect(CBDefBrushColor, &QCheckBox::toggled, this, [this](bool on) {
        if (Filling() || !Pointer()) return;
        TSeriesPointer* p = Pointer();
        // Checking the box puts both the brush and the pen on clDefault. Unchecking leaves the
        // brush alone and gives a pen that is still on the default an explicit black.
        if (on) {
            p->SetBrushColor(clDefault);
            p->Pen().SetColor(clDefault);
        } else if (p->Pen().Color() == clDefault) {
            p->Pen().SetColor(clBlack);
        }
        // The pen button shows the pen's colour, so it is repainted.
        BPoinPenCol->update();
        PaintStyleList();
    });
    // A pen change can end the "Default" state, so the box and the style icons are refreshed from
    // the pointer after the pen button is clicked.
    BPoinPenCol->OnClick = [this] {
        UpdateDefaultColor();
        PaintStyleList();
    };
    connect(CBColorEach, &QCheckBox::toggled, this, [this](bool on) {
        if (!Filling() && Series()) Series()->SetColorEachPoint(on);
    });
}

TSeriesPointer* TSeriesPointerEditor::Pointer() const {
    // A pointer bound directly comes first, then the pointer of a bound series. The result is none
    // when neither is bound.
    if (auto* p = Edited().As<TSeriesPointer>()) return p;
    if (auto* s = Series()) return &s->Pointer();
    return nullptr;
}

TCustomSeries* TSeriesPointerEditor::Series() const {
    return Edited().As<TCustomSeries>();
}

void TSeriesPointerEditor::HideSizeControls() {
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, SEPointHorizSize, Label2, SEPointVertSize})
        w->setVisible(false);
}

void TSeriesPointerEditor::FormShow() {
    TSeriesPointer* p = Pointer();
    if (!p) return;
    TCustomSeries* s = Series();
    // Color Each is a series setting, so it appears only when a series is bound and not for a lone
    // pointer such as a callout's.
    CBColorEach->setVisible(s != nullptr);
    CBColorEach->setEnabled(s != nullptr);
    if (s) CBColorEach->setChecked(s->ColorEachPoint());
    // Called directly because setChecked emits no toggle when the state does not change, and the
    // handler skips while filling. It also writes the same visibility back to the pointer.
    VisibleChanged(p->Visible());
    CBDrawPoint->setChecked(p->Visible());
    CB3dPoint->setChecked(p->Draw3D());
    Update3D();
    SEPointHorizSize->setValue(p->HorizSize());
    SEPointVertSize->setValue(p->VertSize());
    CBStyle->setCurrentIndex(int(p->Style()));
    PaintStyleList();
    CBInflate->setChecked(p->InflateMargins());
    CBPoDark->setChecked(p->Dark3D());
    UpdateDefaultColor();
    // The pen is linked as a part of the series, or else of the element that owns the bound
    // pointer.
    TCustomChartElement* owner = s ? static_cast<TCustomChartElement*>(s) : Edited().Get().OwnerElement();
    BPoinPenCol->LinkPen(TEditedObject::Part(&p->Pen(), owner));
    // Hidden only after loading, so the hidden boxes still hold the pointer's sizes.
    if (!p->SizeEditable()) HideSizeControls();
}

void TSeriesPointerEditor::VisibleChanged(bool on) {
    TSeriesPointer* p = Pointer();
    if (!p) return;
    p->SetVisible(on);
    // A visible pointer gets its 3D boxes from Update3D, since they also depend on the chart and
    // the style. A hidden pointer disables every pointer control.
    if (on)
        Update3D();
    else {
        CB3dPoint->setEnabled(false);
        CBPoDark->setEnabled(false);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{CBInflate, SEPointHorizSize, SEPointVertSize, CBStyle,
                                                      BPoinPenCol, CBDefBrushColor, BPointFillColor, BGradient})
        w->setEnabled(on);
}

void TSeriesPointerEditor::Update3D() {
    TSeriesPointer* p = Pointer();
    if (!p) return;
    // The chart comes from the series when one is bound, otherwise from the pointer's panel. With
    // neither, the 3D box stays disabled.
    const TChartPanel* chart = Series() ? Series()->ParentChart() : p->ParentPanel();
    const TSeriesPointerStyle st = p->Style();
    // Only the rectangle, triangle and down triangle styles have a 3D form. The box also needs a
    // visible pointer and a chart in 3D view.
    const bool styleHas3D = st == psRectangle || st == psTriangle || st == psDownTriangle;
    CB3dPoint->setEnabled(p->Visible() && chart && chart->View3D() && styleHas3D);
    CBPoDark->setEnabled(CB3dPoint->isEnabled() && CB3dPoint->isChecked());
}

void TSeriesPointerEditor::PaintStyleList() {
    TSeriesPointer* p = Pointer();
    if (!p) return;
    // The pointer's colour, or its series' when the pointer keeps the default.
    TColor k = p->GetBrushColor();
    if (k == clDefault && p->Series()) k = p->Series()->SeriesColor();
    // Row number equals the style value, the same mapping the CBStyle handler uses.
    for (int row = 0; row < CBStyle->count(); ++row) {
        const auto style = TSeriesPointerStyle(row);
        QImage image(CBStyle->iconSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            cb::gfx::TCanvas device(&painter);
            TPlotCanvas3D canvas;
            canvas.SetBuffered(false);
            canvas.AttachCanvas(&device);
            // Uses the pointer's own pen and brush, with k as the fill colour.
            p->ApplyPenAndBrush(canvas, k);
            // Shapes made of lines need a pen to show at all.
            const bool lines = style == psCross || style == psDiagCross || style == psStar || style == psSmallDot;
            if (lines && !p->Pen().Visible()) {
                canvas.Pen().SetStyle(cb::gfx::psSolid);
                canvas.Pen().SetWidth(1);
                canvas.Pen().SetColor(k);
            }
            p->DrawShape(canvas, false, 6, 8, 4, 4, k, style);
        }
        CBStyle->setItemIcon(row, QIcon(QPixmap::fromImage(image)));
    }
}

void TSeriesPointerEditor::UpdateDefaultColor() {
    TSeriesPointer* p = Pointer();
    if (!p) return;
    // Keeps the form in its filling state, so checking the box here does not run its toggled
    // handler and rewrite the colours.
    TFilling quiet(*this);
    // Checked only when both the brush and the pen keep clDefault. Setting either one explicitly
    // clears it.
    CBDefBrushColor->setChecked(p->GetBrushColor() == clDefault && p->Pen().Color() == clDefault);
}

void EditCalloutPointer(QWidget* component, TMarksCallout& callout, TChartSeries* series) {
    auto form = CreateEditorDialog<TSeriesPointerEditor>(component);
    form->setWindowTitle("Pointer");
    // The callout is bound as a part of the series. Pointer() then finds it through
    // As<TSeriesPointer>, and Series() finds no TCustomSeries.
    form->BindObject(TEditedObject::Part(static_cast<TSeriesPointer*>(&callout), series));
    form->CBInflate->hide();
    form->CBColorEach->hide();
    form.Run(component);
}

}  // namespace cb::charteditors
