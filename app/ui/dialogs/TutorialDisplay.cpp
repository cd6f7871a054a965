/*
 * Shows a frameless, always-on-top tool window shaped like a balloon that walks the user through
 * tutorial steps read from an ini file. Each step supplies a title, markup text, an optional help
 * topic and an offset from the owner window. The constructor paints the background once, uses its
 * alpha as the window mask, builds the labels and picture buttons, loads the steps, and filters
 * events of the owner and of its own child widgets. ShowStep fills in the text, moves the window
 * through PlaceAtStep and shows or hides Back, Next and "More ...". Events on the owner keep the
 * stored owner position current, so the balloon follows its owner. ShowTutorial reuses one window
 * per owner and restarts it at step 0.
 */
#include "app/ui/dialogs/TutorialDisplay.h"

#include "app/core/base/Helpers.h"
#include "app/core/settings/Config.h"
#include "app/ui/dialogs/Features.h"
#include "app/ui/widgets/ClickLabel.h"
#include "app/ui/widgets/HelpTopics.h"
#include "app/ui/widgets/WidgetColor.h"
#include "extras/KitGIFAnimator.h"
#include "extras/KitPlacement.h"
#include "grid/markup/MarkupLabel.h"

#include <QBitmap>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace cb::app {

namespace {

const char* const kNoStepsTitle = "Tutorial";
const char* const kNoStepsText = "No tutorial steps were found in \"tutorial_steps.ini\" beside the program.";

// The window's outline: a rounded balloon with a small pointer at its
// top-left corner, towards the main window's corner.
QPainterPath Outline() {
    QPainterPath path;
    // The rounded body starts at (6, 6) and ends 2 pixels short of the right and bottom edges. The
    // triangle from (1, 1) reaches past the body's rounded top-left corner to form the pointer.
    path.addRoundedRect(QRectF(6, 6, TfrmTutorialDisplay::kClientWidth - 8, TfrmTutorialDisplay::kClientHeight - 8), 18,
                        18);
    QPainterPath pointer;
    pointer.moveTo(1, 1);
    pointer.lineTo(40, 8);
    pointer.lineTo(8, 40);
    pointer.closeSubpath();
    return path.united(pointer);
}

// The background: a dark frame with the title band, a light panel for the
// text, and a lamp on the left.
QImage BackgroundPicture() {
    QImage image(TfrmTutorialDisplay::kClientWidth, TfrmTutorialDisplay::kClientHeight, QImage::Format_ARGB32);
    // Everything outside the outline stays fully transparent, which is what the window mask is cut
    // from.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = Outline();
    QLinearGradient frame(0, 0, 0, TfrmTutorialDisplay::kClientHeight);
    frame.setColorAt(0, QColor(0x2B, 0x57, 0x97));
    frame.setColorAt(1, QColor(0x1F, 0x3A, 0x60));
    p.fillPath(outline, frame);
    p.setPen(QPen(QColor(0x0F, 0x22, 0x40), 1.5));
    p.drawPath(outline);
    // The text panel.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFB, 0xFC, 0xFE));
    p.drawRoundedRect(QRectF(86, 40, 334, 168), 8, 8);
    // The lamp.
    const QPointF c(46, 92);
    QRadialGradient glow(c, 30);
    glow.setColorAt(0, QColor(0xFF, 0xF4, 0xB0));
    glow.setColorAt(1, QColor(0xF2, 0xB8, 0x2A));
    p.setBrush(glow);
    p.setPen(QPen(QColor(0x0F, 0x22, 0x40), 1.5));
    p.drawEllipse(c, 20, 20);
    p.setBrush(QColor(0xC8, 0xCE, 0xD8));
    p.drawRoundedRect(QRectF(36, 112, 20, 14), 3, 3);
    p.setPen(QPen(QColor(0xFF, 0xF4, 0xB0), 2));
    for (int i = 0; i < 5; ++i) {
        // Five rays at 200, 235, 270, 305 and 340 degrees, from radius 26 to 33 around the bulb.
        // Since y grows downwards, they fan over the top. For example, i = 2 gives 270 degrees and
        // a ray from (46, 66) to (46, 59).
        const double a = (200 + i * 35) * 3.14159265 / 180;
        p.drawLine(c + QPointF(std::cos(a) * 26, std::sin(a) * 26), c + QPointF(std::cos(a) * 33, std::sin(a) * 33));
    }
    return image;
}

// Round picture buttons: an arrow to the left or right, or a cross.
enum class TButtonPicture {
    Back,
    Next,
    Close
};
QPixmap ButtonPicture(TButtonPicture kind) {
    // A 20 by 20 transparent pixmap with a circle, then a chevron pointing left or right, or a
    // cross.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x0F, 0x22, 0x40), 1));
    p.setBrush(QColor(0xEA, 0xEA, 0xEA));
    p.drawEllipse(QRectF(1, 1, 18, 18));
    p.setPen(QPen(QColor(0x1F, 0x3A, 0x60), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (kind) {
    case TButtonPicture::Back:
        p.drawPolyline(QPolygonF({{12, 5.5}, {7.5, 10}, {12, 14.5}}));
        break;
    case TButtonPicture::Next:
        p.drawPolyline(QPolygonF({{8, 5.5}, {12.5, 10}, {8, 14.5}}));
        break;
    case TButtonPicture::Close:
        p.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
        p.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
        break;
    }
    return pixmap;
}

void LightText(QWidget* widget, bool bold = false) {
    SetTextColor(widget, 0xEAEAEA);
    if (bold) {
        QFont f = widget->font();
        f.setBold(true);
        widget->setFont(f);
    }
}

}  // namespace

TfrmTutorialDisplay::TfrmTutorialDisplay(const TAppContext& context, QWidget* owner, const std::string& stepsFile)
    // Always on top: a window manager lowers a tool window below its owner
    // once the owner is clicked, and the tutorial asks for clicks there.
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FContext(context), FOwner(owner) {
    setFixedSize(kClientWidth, kClientHeight);
    setWindowTitle(QStringLiteral("Tutorial"));
    // The window takes the shape of its background picture.
    const QImage background = BackgroundPicture();
    // Pixels where the picture is transparent are cut out of the window, so the window takes the
    // balloon's shape.
    setMask(QRegion(QBitmap::fromImage(background.createAlphaMask())));

    imgBackground = new cb::extras::TKitGIFAnimator(this);
    imgBackground->SetAutoSize(false);
    imgBackground->setGeometry(0, 0, kClientWidth, kClientHeight);
    imgBackground->Image().Assign(background);
    imgBackground->SetAsyncDrawing(true);
    imgBackground->PictureChanged();

    lblTitle = new QLabel(this);
    lblTitle->setGeometry(93, 12, 325, 24);
    LightText(lblTitle, true);

    lblContent = new cb::grid::TMarkupLabel(this);
    lblContent->setGeometry(92, 46, 321, 145);
    lblContent->Color = cb::gfx::clNone;
    lblContent->SetURLColor(cb::gfx::clBlue);
    lblContent->SetVAlignment(cb::grid::vtaTop);

    lblDisplayHelp = new TClickLabel(QStringLiteral("More ..."), this);
    lblDisplayHelp->setGeometry(366, 191, 50, 16);
    lblDisplayHelp->setCursor(Qt::PointingHandCursor);
    {
        SetTextColor(lblDisplayHelp, 0x97572B);
        QFont f = lblDisplayHelp->font();
        f.setUnderline(true);
        lblDisplayHelp->setFont(f);
    }

    // Each button is a picture and a text label 23 pixels to its right at y = 217. Both run the
    // same member function when clicked.
    auto button = [this](TButtonPicture kind, int x, const char* text, int textWidth, TClickLabel*& picture,
                         TClickLabel*& label, void (TfrmTutorialDisplay::*action)()) {
        picture = new TClickLabel(this);
        picture->setPixmap(ButtonPicture(kind));
        picture->setGeometry(x, 217, 20, 20);
        picture->setCursor(Qt::PointingHandCursor);
        label = new TClickLabel(QString::fromUtf8(text), this);
        label->setGeometry(x + 23, 217, textWidth, 20);
        label->setCursor(Qt::PointingHandCursor);
        LightText(label);
        picture->OnClick = [this, action] { (this->*action)(); };  // part: a child of this window
        label->OnClick = [this, action] { (this->*action)(); };    // part: a child of this window
    };
    button(TButtonPicture::Back, 238, "Back", 34, imgBack, lblBack, &TfrmTutorialDisplay::Back);
    button(TButtonPicture::Next, 298, "Next", 34, imgNext, lblNext, &TfrmTutorialDisplay::Next);
    button(TButtonPicture::Close, 358, "Close", 40, imgClose, lblClose, &TfrmTutorialDisplay::CloseTutorial);
    // Back and Next stay hidden until ShowStep decides which of them apply.
    imgBack->hide();
    lblBack->hide();
    imgNext->hide();
    lblNext->hide();
    lblDisplayHelp->OnClick = [this] { DisplayHelp(); };

    chkDontShowAgain = new QCheckBox(QStringLiteral("Don't show again"), this);
    chkDontShowAgain->setGeometry(92, 217, 140, 20);
    LightText(chkDontShowAgain);
    chkDontShowAgain->setChecked(FContext.Config && FContext.Config->DontDisplayTutorialOnStartup);
    // Each toggle is saved at once, and a failed save is reported to the user.
    connect(chkDontShowAgain, &QCheckBox::toggled, this, [this](bool on) {
        if (!FContext.Config) return;
        FContext.Config->DontDisplayTutorialOnStartup = on;
        if (!FContext.Config->SaveSettings()) FContext.ShowError("The setting could not be saved.");
    });

    OnShowHelp = [](const std::string& topic) { ShowHelpTopic(topic); };
    // Beside the other data files (the program's folder).
    const std::string folder = FContext.Config ? FContext.Config->GetDataFolder() : TBaseConfig::GetApplicationPath();
    // An empty stepsFile selects tutorial_steps.ini in the data folder, or in the application path
    // when there is no configuration.
    FSteps.LoadFromFile(stepsFile.empty() ? folder + "tutorial_steps.ini" : stepsFile, &FContext);
    // The owner's position is recorded before ShowStep, because PlaceAtStep adds each step's
    // offset to it.
    if (FOwner) {
        FOwnerLeft = FOwner->x();
        FOwnerTop = FOwner->y();
        FOwner->installEventFilter(this);
    }
    // A press anywhere on the window gives it the keyboard, whatever the
    // window manager does with a press on a tool window.
    setFocusPolicy(Qt::ClickFocus);
    // Covers every descendant that exists at this point, so a press on any of them reaches
    // eventFilter.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    FCurrentStep = 0;
    ShowStep();
}

TfrmTutorialDisplay::~TfrmTutorialDisplay() {
    if (FOwner) FOwner->removeEventFilter(this);
}

void TfrmTutorialDisplay::ShowStep() {
    const int count = FSteps.Count();
    // With no steps, a fixed title and message are shown instead.
    if (count == 0) {
        lblTitle->setText(QString::fromUtf8(kNoStepsTitle));
        lblContent->SetHTMLText(kNoStepsText);
    } else {
        const TTutorialStep& step = FSteps.GetStep(FCurrentStep);
        lblTitle->setText(QString::fromStdString(step.Title));
        lblContent->SetHTMLText(step.DisplayText);
    }
    PlaceAtStep();
    // Back needs a step before this one. Next needs a step after it, and with zero steps 0 < -1 is
    // false, so it stays hidden.
    const bool back = FCurrentStep > 0 && count > 0;
    const bool next = FCurrentStep < count - 1;
    imgBack->setVisible(back);
    lblBack->setVisible(back);
    imgNext->setVisible(next);
    lblNext->setVisible(next);
    // "More ..." is shown only when the step names a help topic that is not blank.
    lblDisplayHelp->setVisible(!IsBlankString(FSteps.GetStep(FCurrentStep).HelpFileLocation));
}

void TfrmTutorialDisplay::PlaceAtStep() {
    const TTutorialStep& step = FSteps.GetStep(FCurrentStep);
    // At its offset from the main window, and wholly on a screen.
    const QRect placed = cb::extras::FitToScreens((long long)FOwnerLeft + step.XLocation,
                                                  (long long)FOwnerTop + step.YLocation, width(), height());
    move(placed.topLeft());
}

void TfrmTutorialDisplay::SetCurrentStep(int index) {
    // Held to the steps there are (the first when there are none).
    index = std::clamp(index, 0, std::max(FSteps.Count() - 1, 0));
    // An unchanged index does not redraw, so ShowTutorial at step 0 relies on showEvent to
    // refresh.
    if (index == FCurrentStep) return;
    FCurrentStep = index;
    ShowStep();
}

// Each setter repositions the window, so setting left and then top moves it twice.
void TfrmTutorialDisplay::SetOwnerLeft(int x) {
    FOwnerLeft = x;
    PlaceAtStep();
}

void TfrmTutorialDisplay::SetOwnerTop(int y) {
    FOwnerTop = y;
    PlaceAtStep();
}

void TfrmTutorialDisplay::Back() {
    if (FCurrentStep > 0) SetCurrentStep(FCurrentStep - 1);
}

void TfrmTutorialDisplay::Next() {
    if (FCurrentStep < FSteps.Count() - 1) SetCurrentStep(FCurrentStep + 1);
}

void TfrmTutorialDisplay::CloseTutorial() {
    // The window is only hidden, so ShowTutorial can show the same window again.
    hide();
}

void TfrmTutorialDisplay::DisplayHelp() {
    const std::string& topic = FSteps.GetStep(FCurrentStep).HelpFileLocation;
    if (!IsBlankString(topic) && OnShowHelp) OnShowHelp(topic);
}

void TfrmTutorialDisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refreshes the text and position after showing, in case the owner moved while the window was
    // hidden.
    ShowStep();
}

void TfrmTutorialDisplay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CloseTutorial();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmTutorialDisplay::mousePressEvent(QMouseEvent* event) {
    // The cursor's offset from the window's top-left is recorded on the first press. A further
    // press during a drag keeps that offset.
    TakeKeyboard();
    if (!FDragging) {
        FDragging = true;
        FDragOffset = event->globalPosition().toPoint() - pos();
    }
    event->accept();
}

void TfrmTutorialDisplay::mouseMoveEvent(QMouseEvent* event) {
    // Moving keeps the recorded offset, so the window follows the cursor without jumping.
    if (FDragging) move(event->globalPosition().toPoint() - FDragOffset);
    event->accept();
}

void TfrmTutorialDisplay::mouseReleaseEvent(QMouseEvent* event) {
    FDragging = false;
    event->accept();
}

void TfrmTutorialDisplay::FollowOwner() {
    if (!FOwner) return;
    FOwnerLeft = FOwner->x();
    FOwnerTop = FOwner->y();
    PlaceAtStep();
}

void TfrmTutorialDisplay::TakeKeyboard() {
    activateWindow();
    // Focus is set only when no child has it, so a focused check box keeps the keyboard.
    if (!focusWidget()) setFocus(Qt::MouseFocusReason);
}

bool TfrmTutorialDisplay::eventFilter(QObject* watched, QEvent* event) {
    // A press on any widget inside this window takes the keyboard, whatever the window manager did
    // with the press.
    if (event->type() == QEvent::MouseButtonPress && watched != FOwner && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        TakeKeyboard();
    if (watched == FOwner) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        // When the owner moves, is resized or is activated, the balloon is placed again at the
        // step's offset from it.
        case QEvent::WindowActivate:
            FollowOwner();
            break;
        default:
            break;
        }
    }
    // The base filter is called last, so every event still reaches its target.
    return QWidget::eventFilter(watched, event);
}

void ShowTutorial(const TFeatureContext& context) {
    // Made once per owner and freed with it; one without an owner lives
    // for the rest of the run.
    static QPointer<TfrmTutorialDisplay> lone;
    TfrmTutorialDisplay* tutorial =
        context.Owner ? context.Owner->findChild<TfrmTutorialDisplay*>(QString(), Qt::FindDirectChildrenOnly)
                      : lone.data();
    if (!tutorial) {
        tutorial = new TfrmTutorialDisplay(context.App, context.Owner);
        // QPointer clears itself if the window is destroyed, so a new one is made on the next
        // call.
        if (!context.Owner) lone = tutorial;
    }
    // Shown again from the first step.
    tutorial->SetCurrentStep(0);
    if (context.Owner) {
        tutorial->SetOwnerLeft(context.Owner->x());
        tutorial->SetOwnerTop(context.Owner->y());
    }
    tutorial->show();
    tutorial->raise();
    // It has the keyboard, so Escape closes it.
    tutorial->activateWindow();
}

}  // namespace cb::app
