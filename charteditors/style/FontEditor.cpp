/*
 * Edits a TPlotFont in place: each control writes straight into the bound font. Shadow and
 * gradient open their own editors on those members, passed as parts of the same edited object.
 * FormShow loads the controls from the font and takes a backup only when the editor is a visible
 * window of its own. ShowColor repaints the swatch whenever the colour may have changed, and an
 * event filter turns clicks on the swatch into a colour dialog.
 */
#include "charteditors/style/FontEditor.h"

#include "chart/core/PropertyRanges.h"
#include "chart/panel/PlotButtons.h"
#include "chart/style/PlotFont.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/style/GradientEditor.h"
#include "charteditors/style/ShadowEditor.h"
#include "charteditors/style/StyleHelpers.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>

namespace cb::charteditors {

using cb::chart::TPlotFont;

TPlotFontEditor::TPlotFontEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("PlotFont Editor");
    SHText = new QFrame(this);
    SHText->setFixedSize(28, 24);
    SHText->setFrameShape(QFrame::Box);
    SHText->setAutoFillBackground(true);
    SHText->setCursor(Qt::PointingHandCursor);
    // A frame has no click signal, so this filter sees its mouse releases and eventFilter turns a
    // left release into the colour dialog.
    SHText->installEventFilter(this);
    Button3 = new QPushButton("&Font...", this);
    auto* lInter = new QLabel("&Inter-char spacing:", this);
    Edit2 = new QSpinBox(this);
    Edit2->setRange(cb::chart::kInterCharSizeRange.Low, cb::chart::kInterCharSizeRange.High);
    lInter->setBuddy(Edit2);
    BOutline = new TButtonPen(this);
    BOutline->setText("&Outline...");
    BShadow = new QPushButton("&Shadow...", this);
    BGradient = new QPushButton("&Gradient...", this);
    CBOutGrad = new QCheckBox("O&utline gradient", this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Button3, 0, 0);
    grid->addWidget(SHText, 0, 1, Qt::AlignLeft);
    grid->addWidget(lInter, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(BOutline, 2, 0);
    grid->addWidget(BShadow, 3, 0);
    grid->addWidget(BGradient, 4, 0);
    grid->addWidget(CBOutGrad, 4, 1);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(2, 1);

    connect(Button3, &QPushButton::clicked, this, [this] {
        // The font dialog may change the colour as well, so the swatch is refreshed whenever
        // EditFont reports success.
        if (TPlotFont* f = Font(); f && EditFont(this, *f, Edited().Get())) ShowColor();
    });
    connect(Edit2, &QSpinBox::valueChanged, this, [this](int v) {
        // Filling is set while FormShow loads the spin box, so loading does not write the same
        // value back into the font.
        if (Filling() || !Font()) return;
        Font()->SetInterCharSize(v);
    });
    connect(BShadow, &QPushButton::clicked, this, [this] {
        // The shadow is passed with PartOf, as a part of the edited object rather than as an
        // object of its own.
        if (TPlotFont* f = Font()) EditShadow(this, TEditedObject::PartOf(Edited().Get(), &f->Shadow()));
    });
    connect(BGradient, &QPushButton::clicked, this, [this] {
        if (TPlotFont* f = Font()) EditGradient(this, TEditedObject::PartOf(Edited().Get(), &f->Gradient()));
    });
    connect(CBOutGrad, &QCheckBox::clicked, this, [this](bool on) {
        if (Font()) Font()->Gradient().SetOutline(on);
    });
}

TPlotFont* TPlotFontEditor::Font() const {
    return Edited().As<TPlotFont>();
}

void TPlotFontEditor::Bind(const TEditedObject& font) {
    Edited().Set(font);
    LoadControls();
}

void TPlotFontEditor::FormShow() {
    TPlotFont* f = Font();
    if (!f) return;
    // Embedded in a sheet, the editor is no window, so it keeps no backup of its own.
    if (isWindow() && isVisible()) KeepBackup(*f);
    ShowColor();
    Edit2->setValue(f->InterCharSize());
    // The outline is handed to the pen button as a TChartPen part of the edited object, so the
    // button edits the font's own outline.
    BOutline->LinkPen(TEditedObject::PartOf(Edited().Get(), static_cast<cb::chart::TChartPen*>(&f->OutLine())));
    CBOutGrad->setChecked(f->Gradient().Outline());
}

void TPlotFontEditor::ShowColor() {
    QPalette p = SHText->palette();
    const TPlotFont* f = Font();
    // With no font bound, the swatch shows black.
    p.setColor(QPalette::Window, f ? cb::gfx::ToQColor(cb::chart::ColorToRGB(f->Color())) : QColor(Qt::black));
    SHText->setPalette(p);
}

bool TPlotFontEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SHText && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (TPlotFont* f = Font()) {
            cb::gfx::TColor color = f->Color();
            // The font (with what holds it), or this editor, may go while
            // the colour is chosen; the choice is then written nowhere.
            const cb::desktop::TWidgetAlive<TPlotFontEditor> alive(this);
            // alive is tested before Font() is called, so nothing on a destroyed editor is
            // touched.
            if (cb::chart::EditColorWithDialog(this, color) && alive && Font() == f) {
                f->SetColor(color);
                ShowColor();
            }
        }
        // The release is consumed even when no font is bound, so the frame never passes it on.
        return true;
    }
    return TEditorForm::eventFilter(watched, event);
}

TPlotFontEditor* EmbedFontEditor(QWidget* sheet) {
    auto* editor = new TPlotFontEditor(sheet);
    EmbedForm(editor, sheet);
    return editor;
}

}  // namespace cb::charteditors
