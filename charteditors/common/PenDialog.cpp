/*
 * Builds the pen dialog and ties each control to a handler that writes straight into the bound
 * pen, so the pen changes while the dialog is open. The style list is a combo box whose delegate
 * and closed face both draw a short sample line in each style. The sample colour is read from the
 * bound pen at paint time. FormShow fills the controls from the pen and keeps a backup of it as
 * its own type. For a chart pen it adds a sixth "small dots" entry and shows the visibility and
 * end-style controls; for a plain pen it hides them. EditChartPen runs all of this as a modal
 * sub-dialog and returns the result of Exec().
 */
#include "charteditors/common/PenDialog.h"

#include "chart/core/PlotTexts.h"
#include "chart/style/ChartPen.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorRegistry.h"

#include "platform/gfx/Color.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace cb::charteditors {

using cb::chart::TChartPen;
using cb::gfx::TColor;

namespace {

// Index of the sixth style entry, which FormShow adds only for a chart pen; DrawPenStyleEntry also
// draws the one-pixel alternate dots for this row.
constexpr int kSmallDotsEntry = 5;

// The list's entry of a style; none for a style it does not offer (clear,
// inside frame), which would otherwise show as another.
int StyleEntry(cb::gfx::TPenStyle style) {
    // The five entries follow the style enum's order up to psDashDotDot, so a style's value is its
    // entry index. The -1 leaves the combo box with no current entry, and its closed face then
    // draws no sample.
    return style <= cb::gfx::psDashDotDot ? int(style) : -1;
}

// An entry: a 28-pixel sample line in the entry's style and the pen's
// colour (white, or black for a white pen, when it would not show on the
// entry's background), then the text.
void DrawPenStyleEntry(QPainter* painter, const QRect& r, int row, const QString& text, const QColor& back,
                       const QColor& textColor, TColor penColor) {
    QColor line = cb::gfx::ToQColor(cb::chart::ColorToRGB(penColor));
    // The colours are compared by RGB only. For example, a white pen on a white base is drawn
    // black, and a pen whose colour matches the selection highlight is drawn white.
    if (line.rgb() == back.rgb()) line = line.rgb() == QColor(Qt::white).rgb() ? Qt::black : Qt::white;
    QPen pen(line);
    switch (row) {
    case 1:
        pen.setStyle(Qt::DashLine);
        break;
    case 2:
        pen.setStyle(Qt::DotLine);
        break;
    case 3:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 4:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    case kSmallDotsEntry:
        // A dash pattern of one unit on and one unit off. At the default width of 1, this gives
        // single-pixel alternate dots.
        pen.setDashPattern({1, 1});
        break;
    default:
        pen.setStyle(Qt::SolidLine);
    }
    painter->save();
    painter->setPen(pen);
    // The sample runs from left+2 to left+30 at the row's vertical middle, which is 28 pixels. The
    // text starts at left+34, the same 34 pixels that the size hints add.
    painter->drawLine(r.left() + 2, r.top() + r.height() / 2, r.left() + 30, r.top() + r.height() / 2);
    painter->setPen(textColor);
    painter->drawText(r.adjusted(34, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    painter->restore();
}

class TPenStyleDelegate : public QStyledItemDelegate {
public:
    TPenStyleDelegate(QObject* parent, std::function<TColor()> penColor)
        : QStyledItemDelegate(parent), FPenColor(std::move(penColor)) {}

    // Each row is painted on a selection-highlight or base background. The highlighted-text or
    // text colour is passed for the label, so a selected row stays readable.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QColor back = selected ? option.palette.highlight().color() : option.palette.base().color();
        painter->fillRect(option.rect, back);
        DrawPenStyleEntry(painter, option.rect, index.row(), index.data().toString(), back,
                          selected ? option.palette.highlightedText().color() : option.palette.text().color(),
                          FPenColor());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The default size plus room for the sample line, and at least 16 pixels tall.
        return {s.width() + 34, std::max(16, s.height())};
    }

private:
    // Called on every paint, so a colour change shows on the next repaint without rebuilding the
    // list.
    std::function<TColor()> FPenColor;
};

// The closed list shows its chosen entry as the open list draws it.
class TPenStyleCombo : public QComboBox {
public:
    TPenStyleCombo(QWidget* parent, std::function<TColor()> penColor)
        : QComboBox(parent), FPenColor(std::move(penColor)) {
        setItemDelegate(new TPenStyleDelegate(this, FPenColor));
    }
    QSize sizeHint() const override { return QComboBox::sizeHint() + QSize(34, 0); }
    QSize minimumSizeHint() const override { return QComboBox::minimumSizeHint() + QSize(34, 0); }

protected:
    // The style's complex-control frame is drawn with its text and icon cleared. The current entry
    // is then painted into the edit-field rectangle using the button colours, so the closed list
    // matches the open one.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // A style the list does not offer leaves index -1; only the empty frame is drawn.
        if (currentIndex() < 0) return;
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        DrawPenStyleEntry(&painter, field, currentIndex(), currentText(), palette().button().color(),
                          palette().buttonText().color(), FPenColor());
    }

private:
    std::function<TColor()> FPenColor;
};

}  // namespace

TPenDialog::TPenDialog(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Border Editor");
    CBVisible = new QCheckBox("&Visible", this);
    LStyle = new QLabel("&Style:", this);
    // The callback falls back to black while no pen is bound.
    CBStyle = new TPenStyleCombo(this, [this] {
        cb::gfx::TPen* pen = EditedPen();
        return pen ? pen->Color() : cb::gfx::clBlack;
    });
    // StyleChanged casts the chosen index straight to a pen style, so this order must stay in step
    // with the style enum.
    CBStyle->addItems({"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"});
    LStyle->setBuddy(CBStyle);
    LWidth = new QLabel("&Width:", this);
    SEWidth = new QSpinBox(this);
    // FormShow clamps the pen's width into this same 1..100 range before showing it.
    SEWidth->setRange(1, 100);
    SEWidth->setValue(1);
    LWidth->setBuddy(SEWidth);
    BColor = new TColorButton(this);
    BColor->setText("&Color...");
    BColor->setMinimumWidth(95);
    CBEndStyle = new QComboBox(this);
    CBEndStyle->addItems({"Round", "Square", "Flat"});
    BOk = new QPushButton("OK", this);
    BOk->setDefault(true);
    BCancel = new QPushButton("Cancel", this);

    auto* grid = new QGridLayout;
    grid->addWidget(CBVisible, 0, 0, 1, 2);
    grid->addWidget(LStyle, 1, 0);
    grid->addWidget(CBStyle, 1, 1);
    grid->addWidget(LWidth, 2, 0);
    grid->addWidget(SEWidth, 2, 1);
    grid->addWidget(BColor, 3, 0);
    grid->addWidget(CBEndStyle, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    setTabOrder(CBVisible, CBStyle);
    setTabOrder(CBStyle, SEWidth);
    setTabOrder(SEWidth, BColor);
    setTabOrder(BColor, CBEndStyle);
    setTabOrder(CBEndStyle, BOk);
    setTabOrder(BOk, BCancel);

    // activated fires only on a user's choice, so FormShow's setCurrentIndex calls do not write
    // back. valueChanged also fires for programmatic setValue, which is why WidthChanged has the
    // extra isVisible guard.
    connect(CBStyle, &QComboBox::activated, this, [this](int i) { StyleChanged(i); });
    connect(SEWidth, &QSpinBox::valueChanged, this, [this](int v) { WidthChanged(v); });
    connect(CBVisible, &QCheckBox::clicked, this, [this] { VisibleClicked(); });
    connect(CBEndStyle, &QComboBox::activated, this, [this](int i) { EndStyleChanged(i); });
    // After the colour button has acted, the edit is marked and the style list is repainted, so
    // its samples take the new colour.
    BColor->OnClick = [this] {
        SetModified();
        CBStyle->update();
    };
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

cb::gfx::TPen* TPenDialog::EditedPen() const {
    return PenOf(Edited().Get());
}

TChartPen* TPenDialog::EditedChartPen() const {
    return Edited().As<TChartPen>();
}

// With no pen bound, the controls keep whatever they showed before.
void TPenDialog::FormShow() {
    cb::gfx::TPen* pen = EditedPen();
    if (!pen) return;
    if (TChartPen* chartPen = EditedChartPen())
        KeepBackup(*chartPen);
    else
        KeepBackup(*pen);
    // The drawing layer has geometric pens with end styles and one-pixel
    // alternate dots, so a chart pen gets "Small Dots" and the end styles.
    while (CBStyle->count() > 5) CBStyle->removeItem(CBStyle->count() - 1);
    // The "Small Dots" entry is added after the five cleared-back styles, at kSmallDotsEntry. When
    // a pen has small dots on, that entry is shown instead of its stored style and the width is
    // disabled.
    if (TChartPen* chartPen = EditedChartPen()) {
        CBVisible->setVisible(true);
        CBVisible->setChecked(chartPen->Visible());
        CBStyle->addItem(QString::fromStdString(cb::chart::PlotText(cb::chart::TPlotText::txtSmallDots)));
        if (chartPen->SmallDots()) {
            CBStyle->setCurrentIndex(kSmallDotsEntry);
            SEWidth->setEnabled(false);
        } else {
            CBStyle->setCurrentIndex(StyleEntry(pen->Style()));
            SEWidth->setEnabled(true);
        }
        CBEndStyle->setVisible(true);
        // The end-style enum value is used as the entry index, in the order Round, Square, Flat.
        CBEndStyle->setCurrentIndex(int(chartPen->EndStyle()));
    } else {
        // A plain pen has no visibility or end style of its own.
        CBVisible->setVisible(false);
        CBStyle->setCurrentIndex(StyleEntry(pen->Style()));
        CBEndStyle->setVisible(false);
    }
    // A pen width outside 1..100 shows clamped; for example, a width of 0 shows as 1. The pen
    // itself is only changed when the user edits the value.
    SEWidth->setValue(std::clamp(pen->Width(), 1, 100));
    // The getter and setter capture the pen pointer taken at the start of FormShow.
    BColor->LinkColor(
        Edited().Get(), [pen] { return pen->Color(); }, [pen](TColor c) { pen->SetColor(c); });
    // Filling the controls is not counted as a change, so Cancel restores nothing unless the user
    // edits.
    SetModified(false);
}

// Choosing small dots on a chart pen only sets the flag and keeps the stored style. Any other
// entry sets the style to that index and clears the flag; for example, entry 2 becomes
// TPenStyle(2).
void TPenDialog::StyleChanged(int index) {
    cb::gfx::TPen* pen = EditedPen();
    if (!pen || Filling()) return;
    SetModified();
    TChartPen* chartPen = EditedChartPen();
    if (chartPen && index == kSmallDotsEntry) {
        chartPen->SetSmallDots(true);
        SEWidth->setEnabled(false);
        return;
    }
    pen->SetStyle(cb::gfx::TPenStyle(index));
    if (chartPen) chartPen->SetSmallDots(false);
    SEWidth->setEnabled(true);
}

void TPenDialog::WidthChanged(int value) {
    cb::gfx::TPen* pen = EditedPen();
    // Unlike the other handlers, this one also ignores changes while the dialog is hidden, since
    // setValue emits valueChanged.
    if (!pen || Filling() || !isVisible()) return;
    SetModified();
    // Geometric pens draw any style at any width: the style stays enabled.
    pen->SetWidth(value);
}

// The visibility box exists only for a chart pen; on a plain pen this handler does nothing.
void TPenDialog::VisibleClicked() {
    TChartPen* pen = EditedChartPen();
    if (!pen || Filling() || !isVisible()) return;
    SetModified();
    pen->SetVisible(CBVisible->isChecked());
}

void TPenDialog::EndStyleChanged(int index) {
    // Only a chart pen has an end style.
    TChartPen* pen = EditedChartPen();
    if (!pen || Filling()) return;
    SetModified();
    pen->SetEndStyle(cb::gfx::TPenEndStyle(index));
}

void TPenDialog::RestoreBackup() {
    // The backup is written back only when a handler or the colour button marked the form
    // modified.
    if (Modified()) TEditorForm::RestoreBackup();
}

// The pen is bound before any hiding and before Exec(), so FormShow can fill the controls from it.
bool EditChartPen(QWidget* button, const TEditedObject& pen, bool hideColor) {
    auto dialog = CreateEditorDialog<TPenDialog>(button);
    dialog->BindObject(pen);
    if (hideColor) dialog->BColor->hide();
    return dialog.Exec(button);
}

}  // namespace cb::charteditors
