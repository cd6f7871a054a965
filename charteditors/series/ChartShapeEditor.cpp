/*
 * Builds the shape series editor with "Style", "Position" and "Text" tabs: shape style, colour,
 * border, transparency, rounding, pattern, gradient, text lines and their alignment, the two
 * corner coordinates with their units, and an embedded font editor. FormShow loads every control
 * from the edited TChartShape with FCreating raised, and binds the pen, colour and font controls
 * to the shape's parts. The change handlers write only when FCreating and Filling() are both false
 * and Shape() finds a shape.
 */
#include "chart/series/shape/ShapeSeries.h"
#include "chart/tools/CustomAxisPanel.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/series/MoreSeriesEditors.h"
#include "charteditors/series/SeriesEditorKit.h"
#include "charteditors/style/BrushDialog.h"
#include "charteditors/style/FontEditor.h"
#include "charteditors/style/GradientEditor.h"
#include "charteditors/style/StyleHelpers.h"
#include "platform/gfx/Color.h"

#include <QApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cb::charteditors {

using namespace cb::chart;

TChartShapeEditor::TChartShapeEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Shape");
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    layout->addWidget(pages);
    auto* style = new QWidget;
    auto* position = new QWidget;
    pages->addTab(style, "Style");
    pages->addTab(position, "Position");
    auto* text = new QWidget;
    pages->addTab(text, "Text");
    FontEditor = EmbedFontEditor(text);
    TEditorGrid g(style);
    // The index is cast to TChartShapeStyle and FormShow sets it from int(ShapeStyle()), so the
    // item order must follow that enum.
    CBStyle = g.Combo("CBStyle", "&Style:",
                      {"Rectangle", "Circle", "Vertical Line", "Horiz. Line", "Triangle", "Invert. Triangle", "Line",
                       "Diamond", "Cube", "Cross", "Diagonal Cross", "Star", "Pyramid", "Invert. Pyramid"});
    BShapeColor = g.ColorButton("BShapeColor", "&Color...");
    BShapePen = g.PenButton("BShapePen", "Bor&der...");
    CBTrans = g.Check("CBTrans", "Tra&nsparent");
    CBRound = g.Check("CBRound", "&Round Rectangle");
    BShapeBrush = g.Button("BShapeBrush", "&Pattern...", [this] {
        TChartShape* s = Shape();
        if (!s) return;
        EditChartBrush(this, TEditedObject::Part(&s->Brush(), s));
        // This editor goes with its series, which may go while the dialog is
        // up: the editor then waits for the dialog's end, and the repaint
        // does nothing more.
        BShapeColor->update();
    });
    Button1 = g.Button("Button1", "&Gradient...", [this] {
        if (TChartShape* s = Shape()) EditGradient(this, TEditedObject::Part(&s->Gradient(), s));
    });
    MemoText = new QPlainTextEdit(style);
    MemoText->setObjectName("MemoText");
    MemoText->setMaximumHeight(60);
    g.Place(MemoText, "Te&xt:");
    RGAlign = g.Combo("RGAlign", "&Horiz. Alignment", {"Left", "Center", "Right"});
    RGVertAlign = g.Combo("RGVertAlign", "&Alignment", {"Top", "Center", "Bottom"});
    TEditorGrid p(position);
    SEX0 = p.Edit("SEX0", "&Left:");
    SEY0 = p.Edit("SEY0", "&Top:");
    SEX1 = p.Edit("SEX1", "&Right");
    SEY1 = p.Edit("SEY1", "&Bottom:");
    CBUnits = p.Combo("CBUnits", "&Units:", {"Pixels", "Axis", "Axis Origin"});

    auto writing = [this] { return !FCreating && !Filling() && Shape(); };
    connect(CBStyle, &QComboBox::currentIndexChanged, this, [this, writing](int i) {
        if (!writing() || i < 0) return;
        Shape()->SetShapeStyle(TChartShapeStyle(i));
        // Here the style alone decides the round option; UpdateRound, called from FormShow, also
        // disables it when the parent chart is in 3D.
        CBRound->setEnabled(i == int(chasRectangle));
    });
    connect(CBTrans, &QCheckBox::toggled, this, [this, writing](bool on) {
        if (writing()) Shape()->SetTransparent(on);
    });
    connect(CBRound, &QCheckBox::toggled, this, [this, writing](bool on) {
        if (writing()) Shape()->SetRoundRectangle(on);
    });
    connect(MemoText, &QPlainTextEdit::textChanged, this, [this, writing] {
        if (!writing()) return;
        // Each line of the memo becomes one text line, e.g. "A\nB" gives {"A", "B"}; an empty memo
        // gives a single empty line.
        std::vector<std::string> lines;
        for (const QString& l : MemoText->toPlainText().split('\n')) lines.push_back(l.toStdString());
        Shape()->SetText(lines);
    });
    connect(RGAlign, &QComboBox::currentIndexChanged, this, [this, writing](int i) {
        // Maps items 0 to 2 to left, centre and right; FormShow maps back, showing any alignment
        // other than left or centre as right.
        static const TAlignment kAlign[3] = {taLeftJustify, taCenter, taRightJustify};
        if (writing() && i >= 0) Shape()->SetAlignment(kAlign[i]);
    });
    connect(RGVertAlign, &QComboBox::currentIndexChanged, this, [this, writing](int i) {
        if (writing() && i >= 0) Shape()->SetVertAlign(TPlotVertAlign(i));
    });
    connect(CBUnits, &QComboBox::currentIndexChanged, this, [this, writing](int i) {
        if (writing() && i >= 0) Shape()->SetXYStyle(TChartShapeXYStyle(i));
    });
    // Position edits write a complete number only, and only while the shape
    // has its two points.
    auto coordinate = [this, writing](QLineEdit* edit, void (TChartShape::*set)(double)) {
        connect(edit, &QLineEdit::textChanged, this, [this, writing, set](const QString& text) {
            double v = 0;
            // Text that ParseDecimal rejects, such as a lone "-" while typing, leaves the
            // coordinate unchanged; nothing is written while the editor is hidden or the shape
            // lacks exactly two points.
            if (writing() && isVisible() && Shape()->PointCount() == 2 && ParseDecimal(text, v)) (Shape()->*set)(v);
        });
    };
    coordinate(SEX0, &TChartShape::SetX0);
    coordinate(SEY0, &TChartShape::SetY0);
    coordinate(SEX1, &TChartShape::SetX1);
    coordinate(SEY1, &TChartShape::SetY1);
}

TChartShape* TChartShapeEditor::Shape() const {
    return Edited().As<TChartShape>();
}

void TChartShapeEditor::UpdateRound() {
    TChartShape* s = Shape();
    // A shape with no parent chart counts as not 3D.
    const bool chart3D = s && s->ParentChart() && s->ParentChart()->View3D();
    CBRound->setEnabled(s && s->ShapeStyle() == chasRectangle && !chart3D);
}

void TChartShapeEditor::FormShow() {
    FCreating = true;
    if (TChartShape* s = Shape()) {
        CBStyle->setCurrentIndex(int(s->ShapeStyle()));
        CBTrans->setChecked(s->Transparent());
        // Without exactly two points there are no corners to show, so all four edits are left
        // blank.
        const bool two = s->PointCount() == 2;
        for (auto [edit, value] : {std::pair{SEX0, two ? s->X0() : 0.0}, std::pair{SEY0, two ? s->Y0() : 0.0},
                                   std::pair{SEX1, two ? s->X1() : 0.0}, std::pair{SEY1, two ? s->Y1() : 0.0}})
            edit->setText(two ? DecimalText(value) : QString());
        QStringList lines;
        for (const std::string& l : s->Text()) lines << QString::fromStdString(l);
        MemoText->setPlainText(lines.join('\n'));
        // The text is typed in the shape's own font and colour.
        MemoText->setFont(ToQFont(s->Font()));
        const TColor textColor = s->Font().Color();
        QPalette palette = MemoText->palette();
        // clNone and clDefault have no RGB value of their own, so the memo falls back to the
        // application's text colour for it.
        palette.setColor(QPalette::Text, textColor == cb::gfx::clNone || textColor == cb::gfx::clDefault
                                             ? QApplication::palette(MemoText).color(QPalette::Text)
                                             : cb::gfx::ToQColor(cb::gfx::ColorToRGB(textColor)));
        MemoText->setPalette(palette);
        // Any alignment other than left or centre is shown as "Right".
        RGAlign->setCurrentIndex(s->Alignment() == taLeftJustify ? 0 : s->Alignment() == taCenter ? 1 : 2);
        RGVertAlign->setCurrentIndex(int(s->VertAlign()));
        CBRound->setChecked(s->RoundRectangle());
        UpdateRound();
        CBUnits->setCurrentIndex(int(s->XYStyle()));
        BShapePen->LinkPen(TEditedObject::Part(&s->Pen(), s));
        BShapeColor->LinkColor(
            Edited().Get(), [s] { return s->SeriesColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
        FontEditor->Bind(TEditedObject::Part(&s->Font(), s));
    }
    // From here on, edits to the controls write to the shape again.
    FCreating = false;
}

}  // namespace cb::charteditors
