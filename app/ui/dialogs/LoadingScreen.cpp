/*
 * Builds the start-up splash window: a painted gradient logo fills the fixed client area, and a
 * status line, a hidden web-address link and a 20-step progress bar sit over it. Callers reset and
 * step the bar, set the status, and call ShowNow so the window is on screen before the work
 * starts. While the window is visible it filters the whole application's events and hides itself
 * as soon as another modal window shows. The global pointer starts out null.
 */
#include "app/ui/dialogs/LoadingScreen.h"

#include "app/core/base/AppInfo.h"
#include "app/ui/widgets/ClickLabel.h"
#include "platform/desktop/HeldInput.h"
#include "platform/desktop/Shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace cb::app {

TfrmLoadingScreen* frmLoadingScreen = nullptr;

namespace {

constexpr int kClientWidth = 279;
constexpr int kClientHeight = 185;

// Draws the logo in code rather than loading a picture: a vertical gradient over the whole client
// area, with the product name in bold 26-pixel white text in a band near the top.
QPixmap MakeLogo() {
    QPixmap pm(kClientWidth, kClientHeight);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, kClientHeight);
    g.setColorAt(0, QColor(0x2F, 0x4F, 0x7F));
    g.setColorAt(1, QColor(0xEF, 0xEF, 0xEF));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont f("Tahoma");
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(16, 20, kClientWidth - 32, 48), Qt::AlignLeft | Qt::AlignVCenter, kProductName);
    return pm;
}

}  // namespace

TfrmLoadingScreen::TfrmLoadingScreen(QWidget* parent) : TContentForm(parent) {
    // Only a top-level form gets the frameless, stay-on-top dialog flags; as a child widget it
    // keeps its parent's framing.
    if (isWindow()) setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(kClientWidth, kClientHeight);

    imgLogo = new QLabel(this);
    imgLogo->setGeometry(0, 0, kClientWidth, kClientHeight);
    imgLogo->setPixmap(MakeLogo());

    lblStatus = new QLabel("Is Loading ...", this);
    lblStatus->move(16, 88);
    QFont f = lblStatus->font();
    f.setPixelSize(16);
    lblStatus->setFont(f);
    // Translucent, so the gradient logo shows through behind the text.
    lblStatus->setAttribute(Qt::WA_TranslucentBackground);
    lblStatus->resize(kClientWidth - 32, 24);

    auto* url = new TClickLabel(QString(), this);
    url->OnClick = [this] { lblSiteURLClick(); };  // part: the label is a child of this window
    lblSiteURL = url;
    lblSiteURL->move(16, 128);
    lblSiteURL->setStyleSheet("color: blue;");
    lblSiteURL->setCursor(Qt::PointingHandCursor);
    lblSiteURL->hide();  // until the web site's address is known

    pbStatus = new QProgressBar(this);
    pbStatus->setGeometry(13, 144, 252, 16);
    // With a range of 0..20, twenty StepProgress calls fill the bar.
    pbStatus->setRange(0, 20);
    pbStatus->setValue(0);
    pbStatus->setTextVisible(false);

    if (isWindow()) {
        // Centres the window on its screen's available area; without a screen it stays where it
        // was placed.
        if (QScreen* s = screen()) move(s->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
}

void TfrmLoadingScreen::SetStatus(TLoadingStatus status) {
    FStatus = status;
    // Only lsLoading changes the text; lsStarting keeps whatever the label already says.
    if (status == lsLoading) lblStatus->setText("Is Loading...");
}

void TfrmLoadingScreen::ResetProgress() {
    pbStatus->setValue(0);
}

void TfrmLoadingScreen::StepProgress() {
    // Clamped at the maximum: at 20, further steps leave it at 20.
    pbStatus->setValue(std::min(pbStatus->value() + 1, pbStatus->maximum()));
}

void TfrmLoadingScreen::ShowNow() {
    show();
    raise();
    repaint();
    // The window system maps the window a moment later, longer on a busy
    // machine: the work it stands for waits for that (a second at most),
    // or it could be over before the screen ever showed.
    QElapsedTimer waited;
    waited.start();
    cb::os::ProcessEventsHoldingInput();
    // Waits in 5 ms sleeps until the window is exposed, it has no native window, or 1000 ms have
    // passed, processing events each time with user input held.
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 1000) {
        QThread::msleep(5);
        cb::os::ProcessEventsHoldingInput();
    }
}

void TfrmLoadingScreen::showEvent(QShowEvent* event) {
    TContentForm::showEvent(event);
    // The filter is installed only while the window shows and removed in hideEvent.
    qApp->installEventFilter(this);
}

void TfrmLoadingScreen::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    TContentForm::hideEvent(event);
}

bool TfrmLoadingScreen::eventFilter(QObject* watched, QEvent* event) {
    // Only Show events of other top-level, modal widgets hide the screen; returning false lets
    // every event go on to its target.
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        const auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && w->windowModality() != Qt::NonModal) hide();
    }
    return false;
}

void TfrmLoadingScreen::SetSiteURL(const std::string& address) {
    FSiteURL = address;
    lblSiteURL->setText(QString::fromStdString(address));
    lblSiteURL->adjustSize();
    lblSiteURL->setVisible(!address.empty());
}

void TfrmLoadingScreen::lblSiteURLClick() {
    // Opens the stored address, not the label's text.
    cb::os::OpenWebAddress(FSiteURL);
}

}  // namespace cb::app
