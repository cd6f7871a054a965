#include "app/ui/dialogs/MessageDialog.h"

#include "app/core/base/UserInterface.h"
#include "platform/desktop/PlainMessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace cb::app {

namespace {

// The form's design: the most room the text takes before it wraps, the
// icon and the buttons around it. The form is sized to its text.
constexpr int kClientWidth = 452;
constexpr int kClientHeight = 235;
constexpr int kIconSize = 41;
constexpr int kButtonTop = 200;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kTextLeft = 99, kTextTop = 16, kTextWidth = 331, kTextHeight = 171;
constexpr int kTextRight = kClientWidth - kTextLeft - kTextWidth;           // right of the text
constexpr int kTextToButtons = kButtonTop - kTextTop - kTextHeight;         // below the text
constexpr int kButtonsBottom = kClientHeight - kButtonTop - kButtonHeight;  // below the buttons
// At least the row of three buttons with room between them and the edges.
constexpr int kMinClientWidth = 3 * kButtonWidth + 4 * 12;

// An icon's place; its picture is read from the style when it first shows
// (the form is made at start, and reading the three pictures cost start-up
// half a millisecond).
QLabel* MakeIcon(QWidget* parent, int left) {
    auto* l = new QLabel(parent);
    l->setGeometry(left, 16, kIconSize, kIconSize);
    l->setVisible(false);
    return l;
}

// Shows or hides an icon; the first showing reads the style's picture of
// which at the form's icon size.
void ShowIcon(QLabel* label, const QWidget* form, QStyle::StandardPixmap which, bool shown) {
    if (shown && label->pixmap().isNull()) {
        const QIcon icon = form->style()->standardIcon(which, nullptr, form);
        label->setPixmap(icon.pixmap(kIconSize, kIconSize)
                             .scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    label->setVisible(shown);
}

QPushButton* MakeButton(QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setGeometry(0, kButtonTop, kButtonWidth, kButtonHeight);
    return b;
}

// Floor division; the widths never make it negative in practice, but keep
// the rounding towards minus infinity all the same.
int FloorDiv(int a, int b) {
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

TfrmUI::TfrmUI(QWidget* parent) : TContentForm(parent) {
    // A title and no buttons on it (the window manager is told it may only
    // move the window): the dialog is answered with its own buttons, or
    // Escape for the one that cancels.
    if (isWindow()) setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QApplication::applicationName());
    setFont(QFont("MS Sans Serif", 8));
    setFixedSize(kClientWidth, kClientHeight);

    imgError = MakeIcon(this, 32);
    btnFirst = MakeButton(this);
    btnSecond = MakeButton(this);
    btnThird = MakeButton(this);
    lblDisplayText = cb::os::PlainLabel(new QLabel(this));
    lblDisplayText->setGeometry(kTextLeft, kTextTop, kTextWidth, kTextHeight);
    lblDisplayText->setWordWrap(true);
    // A text shorter than the icon stands level with its middle.
    lblDisplayText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblDisplayText->setAttribute(Qt::WA_TranslucentBackground);
    imgWarning = MakeIcon(this, 33);
    imgInfo = MakeIcon(this, 33);

    setTabOrder(btnFirst, btnSecond);
    setTabOrder(btnSecond, btnThird);

    connect(btnFirst, &QPushButton::clicked, this, &TfrmUI::btnFirstClick);
    connect(btnSecond, &QPushButton::clicked, this, &TfrmUI::btnSecondClick);
    connect(btnThird, &QPushButton::clicked, this, &TfrmUI::btnThirdClick);

    UpdateLook();
}

void TfrmUI::SetText(const std::string& text) {
    if (text == FText) return;
    FText = text;
    UpdateLook();
}

void TfrmUI::SetIconKind(std::uint8_t kind) {
    if (kind > ikError) kind = ikNone;
    if (kind == FIconKind) return;
    FIconKind = kind;
    UpdateLook();
}

void TfrmUI::SetButtonSet(std::uint8_t set) {
    // A set of no known kind shows the one OK button, so the dialog can
    // always be answered.
    if (set > bsYesNoCancel) set = bsOk;
    if (set == FButtonSet) return;
    FButtonSet = set;
    UpdateLook();
}

QPushButton* TfrmUI::CancelButton() const {
    switch (FButtonSet) {
    case bsOk:
        return btnFirst;
    case bsOkCancel:
    case bsYesNo:
        return btnSecond;
    default:
        return nullptr;
    }
}

void TfrmUI::UpdateLook() {
    // Messages break their lines with carriage returns, which a label ignores.
    QString text = QString::fromStdString(FText);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lblDisplayText->setText(text);
    ShowIcon(imgInfo, this, QStyle::SP_MessageBoxInformation, FIconKind == ikInformation);
    ShowIcon(imgWarning, this, QStyle::SP_MessageBoxWarning, FIconKind == ikWarning);
    ShowIcon(imgError, this, QStyle::SP_MessageBoxCritical, FIconKind == ikError);

    const bool yes = FButtonSet == bsYesNo || FButtonSet == bsYesNoCancel;
    btnFirst->setText(yes ? "&Yes" : "&OK");
    btnSecond->setText(FButtonSet == bsOkCancel ? "&Cancel" : "&No");
    btnThird->setText("&Cancel");
    btnSecond->setVisible(FButtonSet != bsOk);
    btnThird->setVisible(FButtonSet == bsYesNoCancel);
    btnFirst->setVisible(true);
    btnFirst->setDefault(FButtonSet != bsYesNoCancel);
    btnSecond->setDefault(false);
    btnThird->setDefault(false);
    FitText();
    ArrangeButtons();
}

void TfrmUI::FitText() {
    // Sized to the text, as the desktop's message boxes are: the text as
    // wide as its longest line, or the design's width where a line is
    // longer and wraps, and as tall as its lines, at least the icon's height
    // and at most most of the screen; the buttons below it.
    const QScreen* where = screen() ? screen() : QApplication::primaryScreen();
    const int most = where ? where->availableGeometry().height() * 3 / 4 : 600;
    const int chrome = kTextTop + kTextToButtons + kButtonHeight + kButtonsBottom;
    const QFontMetrics metrics(lblDisplayText->font());
    const int longest =
        metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft, lblDisplayText->text()).width();
    // A pixel more than the line measures, so that it does not wrap.
    const int width = longest < kTextWidth ? std::max(longest + 1, 1) : kTextWidth;
    const int text = std::clamp(lblDisplayText->heightForWidth(width), kIconSize, std::max(kIconSize, most - chrome));
    lblDisplayText->setGeometry(kTextLeft, kTextTop, width, text);
    const int top = kTextTop + text + kTextToButtons;
    for (QPushButton* b : {btnFirst, btnSecond, btnThird}) b->move(b->x(), top);
    setFixedSize(std::max(kTextLeft + width + kTextRight, kMinClientWidth), top + kButtonHeight + kButtonsBottom);
}

void TfrmUI::ArrangeButtons() {
    // Over the window's outer width, frame included; the frame is the window
    // manager's, known once the dialog shows (it is arranged again then).
    const int w = isWindow() ? frameGeometry().width() : width();
    const int w1 = btnFirst->width(), w2 = btnSecond->width(), w3 = btnThird->width();
    const int top = btnFirst->y();
    switch (FButtonSet) {
    case bsOk:
        btnFirst->move(FloorDiv(w - w1, 2), top);
        break;
    case bsOkCancel:
    case bsYesNo: {
        const int gap = FloorDiv(w - w1 - w2, 3);
        btnFirst->move(gap, top);
        btnSecond->move(2 * gap + w1, top);
        break;
    }
    default: {
        const int gap = FloorDiv(w - w1 - w2 - w3, 4);
        btnFirst->move(gap, top);
        btnSecond->move(2 * gap + w1, top);
        btnThird->move(3 * gap + w1 + w2, top);
        break;
    }
    }
}

void TfrmUI::btnFirstClick() {
    done(FButtonSet == bsYesNo || FButtonSet == bsYesNoCancel ? mrYes : mrOk);
}

void TfrmUI::btnSecondClick() {
    done(FButtonSet == bsOkCancel ? mrCancel : mrNo);
}

void TfrmUI::btnThirdClick() {
    done(mrCancel);
}

void TfrmUI::reject() {
    // Closed without a button (a window manager that keeps its close button
    // anyway): the answer of the cancel button, Cancel when there is none.
    if (QPushButton* b = CancelButton())
        b->click();
    else
        done(mrCancel);
}

void TfrmUI::showEvent(QShowEvent* event) {
    UpdateLook();
    if (isWindow()) {
        // Centred on the main window when there is one, else on the screen.
        QWidget* host = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && w->inherits("QMainWindow")) {
                host = w;
                break;
            }
        const QRect area = host ? host->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
        if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
    }
    TContentForm::showEvent(event);
}

void TfrmUI::moveEvent(QMoveEvent* event) {
    TContentForm::moveEvent(event);
    // The window manager framed the window, or the frame changed.
    ArrangeButtons();
}

void TfrmUI::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (QPushButton* b = CancelButton()) b->click();
        return;
    }
    TContentForm::keyPressEvent(event);
}

}  // namespace cb::app
