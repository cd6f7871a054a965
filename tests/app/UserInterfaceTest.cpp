/*
 * Checks the message dialog form TfrmUI and the interfaces that drive it: how each button set lays
 * out its captions, default and cancel roles and positions, how the window sizes itself to its
 * text and icon, and what each modal call returns for the button pressed, for Escape and for
 * closing the window. The modal calls block until the dialog is answered, so WhenShown schedules
 * the answer from inside the dialog's own event loop. A TCubeBrowserInterface reuses one dialog,
 * reached through Dialog(), across all its calls. A call made while that dialog is up gets a
 * second TfrmUI. The last test checks that repeated SetBusy calls share one override cursor.
 */
#include "app/ui/dialogs/CubeBrowserInterface.h"
#include "app/ui/dialogs/MessageBoxInterface.h"
#include "app/ui/dialogs/MessageDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace cb::app;

namespace {

// Runs action once the dialog is up (inside its modal loop).
void WhenShown(QWidget* dialog, std::function<void()> action) {
    // The timer has no parent so it outlives this function. It polls every 5 ms because the call
    // that shows the dialog blocks in its modal loop, and only that loop can run the action.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        // Until the modal call has shown the dialog, a tick does nothing and the timer keeps
        // firing.
        if (!dialog->isVisible()) return;
        // Stopping before the action matters when the action opens a nested modal loop: otherwise
        // this tick would fire again inside it.
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

// One expected layout per button set. The member pointers name the form's default and cancel
// buttons, and nullptr means the set has none.
struct SetLook {
    std::uint8_t set;
    std::vector<const char*> captions;  // visible buttons in order
    std::vector<int> lefts;
    QPushButton* TfrmUI::*defaultButton;
    QPushButton* TfrmUI::*cancelButton;
};

}  // namespace

TEST(UserInterface, ButtonSetsLayOutCaptionsRolesAndPositions) {
    TfrmUI form;
    // A text that fills the design's width: the form is 452 wide.
    form.SetText("The report was saved, but no program is registered to open it. Open it from your file manager.");
    EXPECT_EQ(form.width(), 452);
    EXPECT_EQ(form.lblDisplayText->geometry().topLeft(), QPoint(99, 16));
    EXPECT_TRUE(form.lblDisplayText->wordWrap());
    // bottom() is the label's last pixel row, so +1 is the first row below it and the buttons sit
    // 13 pixels lower.
    const int top = form.lblDisplayText->geometry().bottom() + 1 + 13;

    // The lefts follow the even spacing of the next test at width 452, rounded down. One button
    // gives (452-75)/2 = 188. Two give (452-150)/3 = 100 and 2*100+75 = 275. Three give
    // (452-225)/4 = 56, then 187 and 318.
    const SetLook looks[] = {
        {bsOk, {"&OK"}, {188}, &TfrmUI::btnFirst, &TfrmUI::btnFirst},
        {bsOkCancel, {"&OK", "&Cancel"}, {100, 275}, &TfrmUI::btnFirst, &TfrmUI::btnSecond},
        {bsYesNo, {"&Yes", "&No"}, {100, 275}, &TfrmUI::btnFirst, &TfrmUI::btnSecond},
        {bsYesNoCancel, {"&Yes", "&No", "&Cancel"}, {56, 187, 318}, nullptr, nullptr},
        // Back to one button after three.
        {bsOk, {"&OK"}, {188}, &TfrmUI::btnFirst, &TfrmUI::btnFirst},
    };
    for (const SetLook& l : looks) {
        form.SetButtonSet(l.set);
        QPushButton* buttons[] = {form.btnFirst, form.btnSecond, form.btnThird};
        for (std::size_t i = 0; i < 3; ++i) {
            const bool visible = i < l.captions.size();
            // isHidden rather than isVisible, because the form is never shown here.
            EXPECT_EQ(!buttons[i]->isHidden(), visible) << int(l.set) << " button " << i;
            if (!visible) continue;
            EXPECT_EQ(buttons[i]->text().toStdString(), l.captions[i]);
            EXPECT_EQ(buttons[i]->geometry(), QRect(l.lefts[i], top, 75, 25)) << int(l.set) << " button " << i;
            EXPECT_EQ(buttons[i]->isDefault(), l.defaultButton && buttons[i] == form.*l.defaultButton);
        }
        // Yes/No/Cancel has neither a default nor a cancel button, so CancelButton() must return
        // nullptr.
        EXPECT_EQ(form.CancelButton(), l.cancelButton ? form.*l.cancelButton : nullptr);
    }
    // The height is the button row plus a bottom margin of 10.
    EXPECT_EQ(form.height(), top + 25 + 10);
}

TEST(UserInterface, ButtonsSpreadOverTheWindowsOuterWidth) {
    // Shown, the window has its frame: the gaps are shares of the outer
    // width, frame included.
    TfrmUI form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const int w = form.frameGeometry().width();
    // Without a frame, the outer and inner widths match and this test would prove nothing new.
    ASSERT_GT(w, form.width()) << "the platform gives the window no frame";
    // Rounds toward negative infinity, where C++ division truncates toward zero. The two differ
    // only when the buttons are wider than the window, e.g. floorDiv(-7, 2) is -4 while -7 / 2 is
    // -3.
    const auto floorDiv = [](int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); };
    const struct {
        std::uint8_t set;
        std::vector<int> lefts;
    } looks[] = {
        {bsOk, {floorDiv(w - 75, 2)}},
        {bsYesNo, {floorDiv(w - 150, 3), 2 * floorDiv(w - 150, 3) + 75}},
        {bsYesNoCancel, {floorDiv(w - 225, 4), 2 * floorDiv(w - 225, 4) + 75, 3 * floorDiv(w - 225, 4) + 150}},
    };
    for (const auto& l : looks) {
        form.SetButtonSet(l.set);
        QPushButton* buttons[] = {form.btnFirst, form.btnSecond, form.btnThird};
        for (std::size_t i = 0; i < l.lefts.size(); ++i) EXPECT_EQ(buttons[i]->x(), l.lefts[i]) << int(l.set) << i;
    }
}

// The window is sized to its text, as the desktop's message boxes are: a
// line of text gets a small window that shows all of it, a long text wraps
// at the design's width and grows the window downwards, and the window
// shrinks again for a short one. Never maximised: its size is fixed.
TEST(UserInterface, TheWindowIsSizedToItsText) {
    TfrmUI form;
    // Equal minimum and maximum sizes keep the window from being resized or maximised.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    auto fits = [&](const char* what) {
        SCOPED_TRACE(what);
        const QRect text = form.lblDisplayText->geometry();
        // The label must be at least as tall as its text needs when wrapped at its own width.
        EXPECT_GE(text.height(), form.lblDisplayText->heightForWidth(text.width()));
        EXPECT_LE(text.right(), form.width() - 22);
        EXPECT_GT(form.btnFirst->y(), text.bottom());
        EXPECT_LE(form.btnFirst->geometry().bottom(), form.height() - 10);
        EXPECT_GE(form.btnFirst->x(), 0);
        EXPECT_LE(form.btnFirst->geometry().right(), form.width());
    };
    form.SetIconKind(ikInformation);
    form.SetText("Data successfully exported");
    fits("one line");
    const QFontMetrics metrics(form.lblDisplayText->font());
    // A single line is made at least as tall as the 41-pixel icon.
    EXPECT_EQ(form.lblDisplayText->height(), std::max(41, metrics.height()));  // one line beside the icon
    EXPECT_LT(form.width(), 452);
    EXPECT_LT(form.height(), 235);
    // The narrowest window still holds three 75-pixel buttons and four 12-pixel gaps, 273 in all.
    EXPECT_GE(form.width(), 3 * 75 + 4 * 12);
    const QSize oneLine = form.size();

    std::string text;
    for (int i = 0; i < 20; ++i) text += "The report was saved, but no program is registered to open it. ";
    form.SetText(text);
    fits("long");
    EXPECT_GT(form.height(), 235);
    EXPECT_EQ(form.width(), 452);
    // 331 is 452 less the text's left edge of 99 and the right margin of 22.
    EXPECT_EQ(form.lblDisplayText->width(), 331);

    form.SetText("Data successfully exported");
    // The shrink is exact: the same text gives back the same size.
    EXPECT_EQ(form.size(), oneLine);
    form.SetText("Data successfully exported\r\rThe chart was left out: the sheet has no rows left below the data.");
    fits("two paragraphs");
    EXPECT_GT(form.height(), oneLine.height());
}

TEST(UserInterface, CarriageReturnsBreakTheLines) {
    TfrmUI form;
    // Each lone \r becomes a line break, and \r\n becomes a single one.
    form.SetText("Error building requested data display with error:gone\r\rThe display will be reset.\r\nNext");
    EXPECT_EQ(form.lblDisplayText->text().toStdString(),
              "Error building requested data display with error:gone\n\nThe display will be reset.\nNext");
    const int threeLines = form.lblDisplayText->heightForWidth(331);
    form.SetText("Error building requested data display with error:gone The display will be reset. Next");
    // The same words joined by spaces need fewer lines at the same width.
    EXPECT_GT(threeLines, form.lblDisplayText->heightForWidth(331));
}

TEST(UserInterface, ExactlyTheIconOfTheKindShows) {
    TfrmUI form;
    for (std::uint8_t kind : {ikError, ikInformation, ikNone, ikWarning}) {
        form.SetIconKind(kind);
        // ikNone hides all three icons.
        EXPECT_EQ(!form.imgInfo->isHidden(), kind == ikInformation);
        EXPECT_EQ(!form.imgWarning->isHidden(), kind == ikWarning);
        EXPECT_EQ(!form.imgError->isHidden(), kind == ikError);
        // Each picture is read when its icon first shows.
        for (const QLabel* icon : {form.imgInfo, form.imgWarning, form.imgError})
            if (!icon->isHidden()) {
                EXPECT_EQ(icon->pixmap().size(), QSize(41, 41));
            }
    }
    // Hiding keeps the geometry and the pixmap already read: by now the error and information
    // icons are both hidden.
    EXPECT_EQ(form.imgError->geometry().size(), QSize(41, 41));
    EXPECT_EQ(form.imgInfo->pixmap().size(), QSize(41, 41));
}

TEST(UserInterface, OperationsReturnTheButtonsModalResult) {
    // Every case runs on this one dialog, so d stays valid throughout.
    TCubeBrowserInterface ui;
    TfrmUI* d = ui.Dialog();
    struct Case {
        std::function<int()> call;
        QPushButton* button;
        int expected;
        std::uint8_t icon;
    };
    const Case cases[] = {
        {[&] { return ui.ConfirmYesNo("Sure?") ? 1 : 0; }, d->btnFirst, 1, ikWarning},
        {[&] { return ui.ConfirmYesNo("Sure?") ? 1 : 0; }, d->btnSecond, 0, ikWarning},
        {[&] { return ui.ConfirmOKCancel("Go?") ? 1 : 0; }, d->btnFirst, 1, ikWarning},
        {[&] { return ui.ConfirmOKCancel("Go?") ? 1 : 0; }, d->btnSecond, 0, ikWarning},
        {[&] { return ui.AskYesNoCancel("Save?"); }, d->btnFirst, mrYes, ikWarning},
        {[&] { return ui.AskYesNoCancel("Save?"); }, d->btnSecond, mrNo, ikWarning},
        {[&] { return ui.AskYesNoCancel("Save?"); }, d->btnThird, mrCancel, ikWarning},
        {[&] {
             ui.ShowError("Bad");
             return d->result();
         },
         d->btnFirst, mrOk, ikError},
        {[&] {
             ui.ShowInformation("Note");
             return d->result();
         },
         d->btnFirst, mrOk, ikInformation},
    };
    for (const Case& c : cases) {
        QPushButton* b = c.button;
        // 255 is no icon kind, so a dialog that never shows fails the icon check.
        std::uint8_t shownIcon = 255;
        WhenShown(d, [&] {
            shownIcon = d->IconKind();
            b->click();
        });
        // The call blocks until the click scheduled above ends the modal loop.
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(shownIcon, c.icon);
        EXPECT_FALSE(d->isVisible());
    }
    // The last case's text stays on the reused dialog.
    EXPECT_EQ(d->lblDisplayText->text().toStdString(), "Note");
}

TEST(UserInterface, EscapePressesTheCancelButtonOnly) {
    TCubeBrowserInterface ui;
    TfrmUI* d = ui.Dialog();
    // A title without buttons: the dialog is answered by its own buttons.
    const Qt::WindowFlags flags = d->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowSystemMenuHint));

    WhenShown(d, [&] { QTest::keyClick(d, Qt::Key_Escape); });
    // On Yes/No, the No button is the cancel button, so Escape answers No.
    EXPECT_FALSE(ui.ConfirmYesNo("q"));
    EXPECT_EQ(d->result(), mrNo);

    WhenShown(d, [&] { QTest::keyClick(d, Qt::Key_Escape); });
    // The single OK button is also the cancel button, so Escape answers mrOk.
    ui.ShowInformation("i");
    EXPECT_EQ(d->result(), mrOk);

    // A window manager that keeps a close button: closing answers as Escape.
    WhenShown(d, [&] { d->close(); });
    // Closing gives the cancel button's result, just as Escape does.
    EXPECT_FALSE(ui.ConfirmOKCancel("q"));
    EXPECT_EQ(d->result(), mrCancel);
    WhenShown(d, [&] { d->close(); });
    EXPECT_FALSE(ui.ConfirmYesNo("q"));
    EXPECT_EQ(d->result(), mrNo);

    // Yes/No/Cancel has no cancel button: Escape leaves the dialog up.
    bool stillUp = false;
    // The action must click No itself, or the modal call would never return.
    WhenShown(d, [&] {
        QTest::keyClick(d, Qt::Key_Escape);
        stillUp = d->isVisible();
        d->btnSecond->click();
    });
    EXPECT_EQ(ui.AskYesNoCancel("q"), mrNo);
    EXPECT_TRUE(stillUp);
}

TEST(UserInterface, MessageWhileTheDialogIsUpGetsADialogOfItsOwn) {
    TCubeBrowserInterface ui;
    TfrmUI* d = ui.Dialog();
    bool inner = false;
    std::string outerText, outerSecond;
    // While d is up, the nested ConfirmYesNo opens a second TfrmUI. The inner timer finds it among
    // the top-level widgets by skipping d.
    WhenShown(d, [&] {
        // Answers the nested question from its own dialog.
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [=] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TfrmUI*>(w); f && f != d && f->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    f->btnFirst->click();
                    return;
                }
        });
        timer->start();
        // Blocks in the nested loop until the inner timer clicks Yes on the second dialog.
        inner = ui.ConfirmYesNo("inner");
        // Read after the inner call, to show that it left d's text and captions untouched.
        outerText = d->lblDisplayText->text().toStdString();
        outerSecond = d->btnSecond->text().toStdString();
        // Cancel ends the outer ConfirmOKCancel with false.
        d->btnSecond->click();
    });
    EXPECT_FALSE(ui.ConfirmOKCancel("outer"));
    EXPECT_TRUE(inner);
    EXPECT_EQ(outerText, "outer");
    EXPECT_EQ(outerSecond, "&Cancel");
}

TEST(UserInterface, SetBusyDoesNotStackCursors) {
    TMessageBoxInterface ui;
    ui.SetBusy(true);
    ui.SetBusy(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // One SetBusy(false) after two SetBusy(true) calls clears the cursor, so the repeat pushed no
    // second cursor.
    ui.SetBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
