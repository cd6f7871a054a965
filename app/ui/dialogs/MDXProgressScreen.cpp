#include "app/ui/dialogs/MDXProgressScreen.h"

#include "platform/desktop/HeldInput.h"
#include "platform/gfx/GdiObjects.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace cb::app {

namespace {
constexpr int kClientWidth = 374;
constexpr int kClientHeight = 33;
constexpr int kBarMax = 1000;
constexpr int kBarStep = 3;
constexpr int kTickMs = 100;
constexpr int kBorder = 1;
constexpr int kCaptionHeight = 20;
}  // namespace

TfrmMDXProgressScreen::TfrmMDXProgressScreen(QWidget* centreOver)
    : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FCentreOver(centreOver) {
    // The caption and the single fixed border are the window's own: a window
    // manager gives every window whose title bar it draws a close button
    // (and most a minimise button too), which this one must not have.
    setWindowTitle(QStringLiteral("Loading ..."));
    setFixedSize(kClientWidth + 2 * kBorder, kCaptionHeight + kClientHeight + 2 * kBorder);
    QFont f = font();
    f.setFamily(QString::fromStdString(cb::gfx::ResolveFontFamily("MS Sans Serif")));
    setFont(f);

    lblCaption = new QLabel(windowTitle(), this);
    lblCaption->setGeometry(kBorder, kBorder, kClientWidth, kCaptionHeight);
    lblCaption->setIndent(6);
    QFont bold = f;
    bold.setBold(true);
    lblCaption->setFont(bold);
    lblCaption->setAutoFillBackground(true);
    QPalette caption = lblCaption->palette();
    caption.setColor(QPalette::Window, caption.color(QPalette::Active, QPalette::Highlight));
    caption.setColor(QPalette::WindowText, caption.color(QPalette::Active, QPalette::HighlightedText));
    lblCaption->setPalette(caption);

    panClient = new QWidget(this);
    panClient->setGeometry(kBorder, kBorder + kCaptionHeight, kClientWidth, kClientHeight);

    prStatus = new QProgressBar(panClient);
    prStatus->setGeometry(7, 6, 359, 22);
    prStatus->setRange(0, kBarMax);
    prStatus->setValue(0);
    prStatus->setTextVisible(false);

    tiTimer = new QTimer(this);
    tiTimer->setInterval(kTickMs);
    connect(tiTimer, &QTimer::timeout, this, [this] { tiTimerTimer(); });
    tiTimer->start();
}

TfrmMDXProgressScreen::~TfrmMDXProgressScreen() = default;

TLayoutProgressEvent MakeLayoutProgressWindow() {
    auto window = std::make_shared<std::unique_ptr<TfrmMDXProgressScreen>>();
    return [window](TLayoutStep step, cb::grid::TExtStringGrid* grid) {
        switch (step) {
        case TLayoutStep::Start:
            *window = std::make_unique<TfrmMDXProgressScreen>(grid ? grid->window() : nullptr);
            (*window)->show();
            break;
        case TLayoutStep::Progress:
            cb::os::ProcessEventsHoldingInput();
            break;
        case TLayoutStep::Finish:
            window->reset();
            break;
        }
    };
}

void TfrmMDXProgressScreen::tiTimerTimer() {
    // The bar holds at most its maximum; reaching it starts the sweep again.
    const int next = std::min(prStatus->value() + kBarStep, prStatus->maximum());
    prStatus->setValue(next >= prStatus->maximum() ? 0 : next);
    // Qt does not deliver this timer again while its handler runs, so the
    // nested processing cannot recurse into another tick.
    cb::os::ProcessEventsHoldingInput();
}

void TfrmMDXProgressScreen::showEvent(QShowEvent* event) {
    QRect area;
    if (FCentreOver && FCentreOver->window()->isVisible())
        area = FCentreOver->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (!area.isEmpty()) move(area.center() - QPoint(width() / 2, height() / 2));
    QWidget::showEvent(event);
}

void TfrmMDXProgressScreen::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void TfrmMDXProgressScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace cb::app
