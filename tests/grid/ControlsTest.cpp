// The editors' controls driven as a person would: the spin edit and its
// arrows, the edit with a button, the unit menu and the flat combo box.
#include "grid/controls/EditWithButton.h"
#include "grid/controls/FlatCombo.h"
#include "grid/controls/SpinEdit.h"
#include "grid/controls/UnitEdit.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/common/DeferredDeletes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace cb::grid;

namespace {

// Makes the screenshots folder beside the binary folder if it is missing, then saves a grab of the
// widget under the given name; neither result is checked, so nothing asserts on whether the
// picture was written.
void Shoot(QWidget& w, const char* name) {
    QDir().mkpath(QString(CB_BIN_DIR) + "/../screenshots");
    w.grab().save(QString(CB_BIN_DIR) + "/../screenshots/" + name + ".png");
}

// Puts a short date format in place for one test.
auto WithDateFormat(const std::string& format) {
    // The short date format lives in shared settings, so it is changed in place; the old value is
    // captured by value in the returned guard, which puts it back when the caller's copy (fmt
    // below) goes out of scope at the end of the test.
    auto& fs = cb::rtl::FormatSettings();
    std::string old = fs.ShortDateFormat;
    fs.ShortDateFormat = format;
    return cb::rtl::OnScopeExit([old] { cb::rtl::FormatSettings().ShortDateFormat = old; });
}

// One stepping case: the text is set, the caret placed at caret picks the date or time field to
// step, and steps is applied one step at a time, up when positive and down when negative.
struct SpinCase {
    const char* name;
    TExtGridSpinType type;
    const char* text;
    int caret;
    int steps;  // +n up, -n down
    const char* expected;
};

}  // namespace

// With dd/mm/yyyy the caret picks the field: 0 or 1 is the day, 4 the month, 8 the year. For
// example, 31/01/2023 with the caret at 4 steps the month to February; 2023's February has 28
// days, so the day is cut to 28.
TEST(SpinEditTest, StepsByTypeAndField) {
    auto fmt = WithDateFormat("dd/mm/yyyy");
    const SpinCase cases[] = {
        {"integer up", sptNormal, "5", 0, 3, "8"},
        {"integer clamps at max", sptNormal, "99", 0, 2, "100"},
        {"float", sptFloat, "1.5", 0, -1, "1"},
        {"day field", sptDate, "31/01/2024", 1, 1, "01/02/2024"},
        {"month field cuts the day", sptDate, "31/01/2023", 4, 1, "28/02/2023"},
        {"year field", sptDate, "15/06/2024", 8, -1, "15/06/2023"},
        {"year from 29 February clamps", sptDate, "29/02/2024", 8, 1, "28/02/2025"},
        {"month wraps the year", sptDate, "10/12/2024", 4, 1, "10/01/2025"},
        {"minute down wraps midnight", sptTime, "00:00:30", 4, -1, "23:59:30"},
        {"hour up", sptTime, "10:15:00", 0, 1, "11:15:00"},
        {"second up", sptTime, "10:15:59", 7, 1, "10:16:00"},
    };
    // Each case gets a new edit, so a value or a type left over from an earlier case cannot leak
    // in. The float case uses IncrementFloat 0.5: 1.5 one step down gives 1. The integer case
    // stops at 100 from 99 after two steps up.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtGridSpinEdit edit;
        edit.IncrementFloat = 0.5;
        edit.SetSpinType(c.type);
        edit.setText(c.text);
        edit.setCursorPosition(c.caret);
        // The sign of steps picks the direction and its size the count, so -1 is one StepDown.
        for (int i = 0; i < std::abs(c.steps); ++i) c.steps > 0 ? edit.StepUp() : edit.StepDown();
        EXPECT_EQ(edit.text().toStdString(), c.expected);
    }
}

// The same edit under mm/dd/yyyy: the caret at 0 now picks the month, so 01/31 up gives February
// with the day cut to 28. The caret at 4 then picks the day, and 28 up in a 28-day February rolls
// over to 03/01.
TEST(SpinEditTest, DateFieldFollowsTheLocaleOrder) {
    auto fmt = WithDateFormat("mm/dd/yyyy");
    TExtGridSpinEdit edit;
    edit.SetSpinType(sptDate);
    edit.setText("01/31/2023");
    edit.setCursorPosition(0);  // month first in this locale
    edit.StepUp();
    EXPECT_EQ(edit.text().toStdString(), "02/28/2023");
    edit.setCursorPosition(4);
    edit.StepUp();
    EXPECT_EQ(edit.text().toStdString(), "03/01/2023");
}

// With MinValue equal to MaxValue there is no range, so 500 steps on to 501. With MaxValue 10 the
// text 77 is kept as typed until the edit loses the focus, and only then is it clamped to 10.
TEST(SpinEditTest, EqualBoundsMeanNoRangeAndExitClamps) {
    TExtGridSpinEdit edit;
    edit.MinValue = edit.MaxValue = 0;
    edit.SetValue(500);
    edit.StepUp();
    EXPECT_EQ(edit.Value(), 501);
    edit.MaxValue = 10;
    edit.setText("77");
    // The focus-out is sent straight to the edit, so the clamp runs without a shown window or a
    // real focus change.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(edit.text().toStdString(), "10");
    // Unreadable texts fall back rather than raise.
    edit.setText("abc");
    // Unreadable text reads as 0, and so does unreadable time text, rather than failing.
    EXPECT_EQ(edit.Value(), 0);
    edit.SetSpinType(sptTime);
    edit.setText("zz");
    EXPECT_EQ(edit.TimeValue(), 0);
}

// Precision 2 limits the digits after the separator. With the caret at the end of 1.25 a third
// decimal is refused, while a digit before the separator is taken. A second separator, a letter
// and a date separator in a number are all refused.
TEST(SpinEditTest, TypedCharactersAndKeys) {
    TExtGridSpinEdit edit;
    edit.show();
    edit.SetSpinType(sptFloat);
    edit.SetPrecision(2);
    edit.setText("1.25");
    edit.setCursorPosition(4);
    QTest::keyClick(&edit, Qt::Key_7);
    EXPECT_EQ(edit.text().toStdString(), "1.25") << "no room after the separator";
    edit.setCursorPosition(1);
    QTest::keyClick(&edit, Qt::Key_3);
    EXPECT_EQ(edit.text().toStdString(), "13.25") << "room before it";
    QTest::keyClick(&edit, Qt::Key_Period);
    EXPECT_EQ(edit.text().toStdString(), "13.25") << "a second separator";
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text().toStdString(), "13.25");

    edit.SetSpinType(sptNormal);
    edit.setText("4");
    // Two steps up and one down from 4 give 5: each arrow key is one step of the default
    // increment.
    QTest::keyClick(&edit, Qt::Key_Up);
    QTest::keyClick(&edit, Qt::Key_Up);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.text().toStdString(), "5");
    edit.setText("4");
    edit.setCursorPosition(1);
    QTest::keyClick(&edit, Qt::Key_Slash);
    EXPECT_EQ(edit.text().toStdString(), "4") << "a date separator in a number";

    // Editor off: typing and Delete do nothing, the keys still step and
    // each integer step selects the text.
    edit.SetEditorEnabled(false);
    // With the editor off, typed text and Delete leave 4 as it is. The Up key still steps it to 5,
    // and that integer step leaves the whole text selected.
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, "9");
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text().toStdString(), "4");
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text().toStdString(), "5");
    EXPECT_EQ(edit.selectedText().toStdString(), "5");

    // Read-only: steps change nothing.
    edit.SetEditorEnabled(true);
    // Read-only blocks the keyboard steps as well, so Up leaves 5.
    edit.SetReadOnly(true);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text().toStdString(), "5");
}

// Increment 5 over the default 0..100 range. A page step that would leave the range is not taken:
// 99 stays 99, yet PageUp still answers true as handled. From 95 the page step lands on 100, and 3
// stays 3 on PageDown. Home goes to the maximum and End to the minimum. For a date the page keys
// are not handled and answer false.
TEST(SpinEditTest, PageKeysStayInRange) {
    TExtGridSpinEdit edit;
    edit.Increment = 5;
    edit.SetValue(99);
    EXPECT_TRUE(edit.StepByPageKey(Qt::Key_PageUp));
    EXPECT_EQ(edit.Value(), 99);
    edit.SetValue(95);
    edit.StepByPageKey(Qt::Key_PageUp);
    EXPECT_EQ(edit.Value(), 100);
    edit.SetValue(3);
    edit.StepByPageKey(Qt::Key_PageDown);
    EXPECT_EQ(edit.Value(), 3);
    edit.StepByPageKey(Qt::Key_Home);
    EXPECT_EQ(edit.Value(), 100);
    edit.StepByPageKey(Qt::Key_End);
    EXPECT_EQ(edit.Value(), 0);
    edit.SetSpinType(sptDate);
    EXPECT_FALSE(edit.StepByPageKey(Qt::Key_PageUp));
}

// The press on the up arrow steps once and starts the repeat timer at 400 ms. A repeat tick then
// steps again and shortens the interval to 100 ms. The real wait afterwards only asks for two more
// steps, well under what 100 ms ticks give in 700 ms.
TEST(SpinEditTest, ArrowsStepOnPressAndRepeatWhileHeld) {
    QWidget form;
    form.resize(160, 60);
    auto* edit = new TExtGridSpinEdit(&form);
    edit->setGeometry(10, 10, 120, 24);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Shoot(form, "spin_edit");
    auto& up = edit->Button().UpButton();
    auto& down = edit->Button().DownButton();
    // The arrows sit at the right edge, up above down, overlapping by one.
    EXPECT_GE(edit->Button().geometry().left(), edit->width() - 20);
    EXPECT_LT(up.geometry().top(), down.geometry().top());
    // The up arrow's bottom row equals the down arrow's top row, so the two share one row of
    // pixels.
    EXPECT_EQ(up.geometry().bottom() + 1, down.geometry().top() + 1);

    QTest::mousePress(&up, Qt::LeftButton, {}, up.rect().center());
    EXPECT_EQ(edit->Value(), 1) << "a step on the press";
    ASSERT_NE(up.RepeatTimer(), nullptr);
    EXPECT_EQ(up.RepeatTimer()->interval(), 400);
    EXPECT_TRUE(up.RepeatTimer()->isActive());
    up.RepeatTick();
    EXPECT_EQ(up.RepeatTimer()->interval(), 100);
    EXPECT_EQ(edit->Value(), 2);
    // Held for real: a few more steps arrive on their own.
    QTest::qWait(700);
    int held = edit->Value();
    EXPECT_GE(held, 4);
    // The release stops the timer, and the 250 ms wait that follows checks that no tick was left
    // queued.
    QTest::mouseRelease(&up, Qt::LeftButton, {}, up.rect().center());
    EXPECT_FALSE(up.RepeatTimer()->isActive());
    QTest::qWait(250);
    EXPECT_EQ(edit->Value(), held) << "no steps after the release";
    QTest::mouseClick(&down, Qt::LeftButton, {}, down.rect().center());
    EXPECT_EQ(edit->Value(), held - 1);
    // The edit takes the focus from the arrow click, unless the form never became the active
    // window, in which case the check is waived.
    EXPECT_TRUE(edit->hasFocus() || !form.isActiveWindow());
}

// No release reaches a held arrow that is hidden (the edit closed under
// the mouse) or disabled: it stops repeating there, and shows up again
// unpressed.
TEST(SpinEditTest, AHeldArrowStopsOnceHiddenOrDisabled) {
    // Each pass presses the up arrow once, for a value of 1. It then hides the edit or disables it
    // without sending a release. The 600 ms wait is longer than the first 400 ms repeat, so a
    // timer still running would have stepped.
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        QWidget form;
        form.resize(160, 60);
        auto* edit = new TExtGridSpinEdit(&form);
        edit->setGeometry(10, 10, 120, 24);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto& up = edit->Button().UpButton();
        QTest::mousePress(&up, Qt::LeftButton, {}, up.rect().center());
        ASSERT_EQ(edit->Value(), 1);
        if (hide)
            edit->hide();
        else
            edit->setEnabled(false);
        QTest::qWait(600);
        EXPECT_EQ(edit->Value(), 1) << "no steps once out of reach";
        EXPECT_FALSE(up.RepeatTimer()->isActive());
        EXPECT_FALSE(up.Down());
    }
}

// Up and Down each click their own arrow, and Down also moves the focus to the down arrow, so
// Space clicks down a second time. Across, the width becomes 20, the down arrow sits left of the
// up arrow, and the up arrow points right. A resize to 5 is held at 20.
TEST(SpinButtonTest, KeysAndHorizontalLayout) {
    TExtGridSpinButton spin;
    int ups = 0, downs = 0;
    spin.OnUpClick = [&](QObject*) { ++ups; };
    spin.OnDownClick = [&](QObject*) { ++downs; };
    spin.resize(15, 30);
    spin.show();
    QTest::keyClick(&spin, Qt::Key_Up);
    QTest::keyClick(&spin, Qt::Key_Down);
    QTest::keyClick(&spin, Qt::Key_Space);  // the down arrow is focused now
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 2);
    spin.SetDirection(spHorizontal);
    EXPECT_EQ(spin.width(), 20);
    EXPECT_LT(spin.DownButton().geometry().left(), spin.UpButton().geometry().left());
    EXPECT_EQ(spin.UpButton().Arrow, adRight);
    spin.resize(5, 30);
    EXPECT_EQ(spin.width(), 20) << "never narrower than 20 across";
}

// The button fires on the left press, not on the release and not on a right press, and the sender
// is the button container. F4 fires as well, with the edit itself as the sender. The check on the
// left edge allows the button's width of about 18 plus a margin: 150 - 18 - 4 = 128.
TEST(EditBtnTest, ButtonFiresOnPressAndF4) {
    QWidget form;
    form.resize(200, 60);
    auto* edit = new TExtGridEditBtn(&form);
    edit->SetButtonCaption("...");
    edit->setGeometry(10, 10, 150, 24);
    std::vector<QObject*> senders;
    edit->OnClickBtn = [&](QObject* sender) { senders.push_back(sender); };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Shoot(form, "edit_with_button");
    auto& container = edit->ButtonContainer();
    EXPECT_GE(container.geometry().left(), 150 - 18 - 4);
    QTest::mousePress(&container.Button(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(senders.size(), 1u) << "fires on the press";
    EXPECT_EQ(senders[0], &container);
    QTest::mouseRelease(&container.Button(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(senders.size(), 1u);
    QTest::mousePress(&container.Button(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(senders.size(), 1u) << "only the left button";
    QTest::mouseRelease(&container.Button(), Qt::RightButton, {}, QPoint(5, 5));
    QTest::keyClick(edit, Qt::Key_F4);
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[1], edit);

    // Editor off: typing does nothing (pasting: below); the button and F4 work.
    edit->SetEditorEnabled(false);
    // With the editor off, setText from the program still changes the text while typed keys do
    // not, and F4 still fires, making the third call.
    edit->setText("12");
    QTest::keyClicks(edit, "34");
    EXPECT_EQ(edit->text().toStdString(), "12");
    QTest::keyClick(edit, Qt::Key_F4);
    EXPECT_EQ(senders.size(), 3u);

    edit->SetButtonWidth(30);
    EXPECT_EQ(container.width(), 30);
}

// The text is selected whole when the focus comes by the keyboard and
// AutoSelect is on; a click, or AutoSelect off, selects nothing: in the
// edit with a button and in the spin edit alike.
TEST(EditBtnTest, AutoSelectSelectsOnKeyboardFocusOnly) {
    // The gesture codes are 0 for Tab from the edit before, 1 for Shift+Tab from the edit after,
    // and 2 for a click. The caret starts at 2, so a kept caret can be told apart from a whole
    // selection.
    const struct {
        const char* name;
        bool autoSelect;
        int gesture;  // 0 Tab from before, 1 Shift+Tab from after, 2 click
        const char* selected;
    } cases[] = {
        {"on, Tab", true, 0, "1234"}, {"on, Shift+Tab", true, 1, "1234"}, {"on, click", true, 2, ""},
        {"off, Tab", false, 0, ""},   {"off, Shift+Tab", false, 1, ""},   {"off, click", false, 2, ""},
    };
    // Both kinds of edit run all six cases, each on a new form with a line edit on either side, so
    // that Tab and Shift+Tab have somewhere to come from.
    for (const bool spin : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(spin ? "spin edit, " : "edit with button, ") + c.name);
            QWidget form;
            form.resize(300, 120);
            auto* before = new QLineEdit(&form);
            before->setGeometry(5, 5, 100, 24);
            QLineEdit* edit = nullptr;
            if (spin) {
                auto* e = new TExtGridSpinEdit(&form);
                e->AutoSelect = c.autoSelect;
                edit = e;
            } else {
                auto* e = new TExtGridEditBtn(&form);
                e->AutoSelect = c.autoSelect;
                edit = e;
            }
            edit->setGeometry(5, 40, 150, 24);
            edit->setText("1234");
            edit->setCursorPosition(2);
            auto* after = new QLineEdit(&form);
            after->setGeometry(5, 75, 100, 24);
            form.show();
            QApplication::setActiveWindow(&form);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            if (c.gesture == 0) {
                before->setFocus();
                QTest::keyClick(before, Qt::Key_Tab);
            } else if (c.gesture == 1) {
                after->setFocus();
                QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
            } else {
                before->setFocus();
                QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 10));
            }
            ASSERT_TRUE(edit->hasFocus());
            EXPECT_EQ(edit->selectedText().toStdString(), c.selected);
            // A click moves the caret to where it lands, so the caret is checked only for keyboard
            // focus with AutoSelect off.
            if (!c.autoSelect && c.gesture != 2) EXPECT_EQ(edit->cursorPosition(), 2) << "the caret stays where it was";
        }
}

// With the editor off, no way of pasting, cutting or inserting changes the
// text of the edit with a button or the spin edit; the program's own
// setText still does. The clipboard holds a known text, which an enabled
// edit takes.
struct TLockCase {
    // Name labels the trace, and Act is a way of pasting, cutting or inserting into the edit.
    const char* Name;
    std::function<void(QLineEdit&)> Act;
};

// The clipboard holds 987 so that a paste that got through would show in the text.
TEST(EditorEnabledOff, KeepsPastesCutsAndInsertsOut) {
    QApplication::clipboard()->setText("987");
    const std::vector<TLockCase> cases = {
        {"paste()", [](QLineEdit& e) { e.paste(); }},
        {"Ctrl+V", [](QLineEdit& e) { QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [](QLineEdit& e) { QTest::keyClick(&e, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"insert()", [](QLineEdit& e) { e.insert("55"); }},
        {"cut() of a selection",
         [](QLineEdit& e) {
             e.selectAll();
             e.cut();
         }},
        {"Backspace", [](QLineEdit& e) { QTest::keyClick(&e, Qt::Key_Backspace); }},
    };
    QWidget form;
    auto* button = new TExtGridEditBtn(&form);
    auto* spin = new TExtGridSpinEdit(&form);
    button->setGeometry(5, 5, 120, 24);
    spin->setGeometry(5, 35, 120, 24);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The enable switch is kept per edit because SetEditorEnabled belongs to each concrete type,
    // while the cases work on the shared QLineEdit.
    const std::vector<std::pair<QLineEdit*, std::function<void(bool)>>> edits = {
        {button, [&](bool on) { button->SetEditorEnabled(on); }},
        {spin, [&](bool on) { spin->SetEditorEnabled(on); }},
    };
    for (const auto& [edit, enable] : edits) {
        for (const TLockCase& c : cases) {
            SCOPED_TRACE(std::string(edit == button ? "edit with button, " : "spin edit, ") + c.Name);
            enable(false);
            edit->setFocus();
            // Each case resets the text to 12 with the caret at the end. Backspace or a paste that
            // got through would then change it to 1 or 12987.
            edit->setText("12");
            edit->end(false);
            c.Act(*edit);
            EXPECT_EQ(edit->text().toStdString(), "12");
        }
        // Enabled, the same paste goes in (the cut above copied).
        QApplication::clipboard()->setText("987");
        enable(true);
        edit->setText("12");
        edit->end(false);
        edit->paste();
        EXPECT_EQ(edit->text().toStdString(), "12987");
    }
}

// The edit starts on mm with 12 typed. F4 opens the unit menu in place of calling OnClickBtn.
TEST(UnitEditTest, MenuChoosesTheUnit) {
    QWidget form;
    form.resize(200, 60);
    auto* edit = new TExtGridUnitEditBtn(&form);
    edit->setGeometry(10, 10, 150, 24);
    edit->Units = {"mm", "cm", "in"};
    edit->SetUnitID("mm");
    edit->setText("12");
    bool fired = false;
    edit->OnClickBtn = [&](QObject*) { fired = true; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QStringList shown;
    // The timer fires while the F4 below is still being handled with the menu open. It records the
    // entries and presses Down twice and Enter, which picks the second entry, cm.
    QTimer::singleShot(50, [&] {
        QMenu* menu = edit->OpenMenu();
        ASSERT_NE(menu, nullptr);
        for (auto* a : menu->actions()) shown << a->text();
        Shoot(*menu, "unit_menu");
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::keyClick(edit, Qt::Key_F4);
    EXPECT_EQ(shown, (QStringList{"mm", "cm", "in"}));
    EXPECT_EQ(edit->UnitID(), "cm");
    EXPECT_FALSE(fired) << "the menu replaces OnClickBtn";
    form.repaint();
    Shoot(form, "unit_edit");

    // The unit is drawn left of the button, the number right-aligned
    // before it.
    QImage img = edit->grab().toImage();
    QRect unit = edit->UnitRect();
    // The unit's rectangle ends 3 pixels left of the button container.
    EXPECT_EQ(unit.right() + 1, edit->width() - edit->ButtonContainer().width() - 3);
    // Counts the pixels darker than grey 100 inside the unit's rectangle. Text drawn there gives
    // more than five such pixels, while an empty area gives none.
    int dark = 0;
    for (int x = unit.left(); x <= unit.right(); ++x)
        for (int y = unit.top(); y <= unit.bottom(); ++y)
            if (qGray(img.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 5) << "the unit text is drawn";

    // Dismissed: the unit stays.
    QTimer::singleShot(50, [&] {
        // Closing the menu without a choice leaves cm as the unit.
        if (QMenu* menu = edit->OpenMenu()) menu->close();
    });
    QTest::keyClick(edit, Qt::Key_F4);
    EXPECT_EQ(edit->UnitID(), "cm");
}

// Whatever frees the unit edit, or its form, while the unit menu is open
// (here a timer) closes the menu, which goes with the edit once the calls
// are over; the button press or F4 that opened it ends there.
TEST(UnitEditTest, FreedWhileItsMenuIsOpen) {
    // The menu is opened either by an F4 key event or by a left press sent straight to the button.
    // Both are synchronous sends, so the timer's free happens inside them.
    const struct {
        const char* Name;
        std::function<void(TExtGridUnitEditBtn&)> Open;
    } opens[] = {
        {"F4",
         [](TExtGridUnitEditBtn& edit) {
             QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
             QApplication::sendEvent(&edit, &f4);
         }},
        {"button press",
         [](TExtGridUnitEditBtn& edit) {
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
             QApplication::sendEvent(&edit.ButtonContainer().Button(), &press);
         }},
    };
    for (const auto& open : opens)
        for (bool wholeForm : {false, true}) {
            SCOPED_TRACE(std::string(open.Name) + (wholeForm ? ", the form freed" : ", the edit freed"));
            auto* form = new QWidget;
            form->resize(200, 60);
            auto* edit = new TExtGridUnitEditBtn(form);
            edit->setGeometry(10, 10, 150, 24);
            edit->Units = {"mm", "cm"};
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
            const QPointer<QWidget> keptForm(form);
            QPointer<QWidget> keptEdit(edit);
            QPointer<QMenu> menu;
            bool opened = false;
            // Runs while the menu is open: it keeps the menu's pointer, then frees the edit or the
            // whole form from inside that call.
            QTimer::singleShot(50, [&] {
                menu = edit->OpenMenu();
                opened = menu != nullptr;
                if (wholeForm)
                    delete form;
                else
                    delete edit;
            });
            open.Open(*edit);
            EXPECT_TRUE(opened);
            EXPECT_TRUE(menu.isNull() || !menu->isVisible()) << "the menu closed";
            EXPECT_TRUE(cbtest::WentOnceCallsAreOver(keptEdit));
            EXPECT_TRUE(menu.isNull()) << "the menu went with the edit";
            EXPECT_EQ(keptForm.isNull(), wholeForm);
            // If only the edit was freed the form is still alive and is deleted here; if the form
            // was freed the pointer is null and the delete does nothing.
            delete keptForm.data();
        }
}

// The combo and a line edit share the form, and the focus goes to the line edit, so the combo
// starts cold and unfocused.
TEST(FlatComboTest, HotFrameButtonWidthAndDropWidth) {
    QWidget form;
    form.setStyleSheet("");
    form.resize(260, 80);
    auto* combo = new TExtGridComboBox(&form);
    combo->setGeometry(20, 20, 120, 22);
    combo->addItems({"Alpha", "Beta", "a much longer item than the box"});
    combo->SetFocusBorder(true);
    auto* other = new QLineEdit(&form);
    other->setGeometry(20, 50, 120, 22);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    other->setFocus();

    QImage cold = combo->grab().toImage();
    Shoot(*combo, "flat_combo_cold");
    EXPECT_FALSE(combo->Hot());
    // Hover is simulated by sending Enter and Leave events directly, with no real mouse movement.
    QEnterEvent enter(QPointF(5, 5), QPointF(25, 25), QPointF(25, 25));
    QApplication::sendEvent(combo, &enter);
    EXPECT_TRUE(combo->Hot());
    EXPECT_TRUE(combo->ShowsFocusBorder());
    QImage hot = combo->grab().toImage();
    Shoot(*combo, "flat_combo_hot");
    // Cold: the border is in the parent's colour; hot: a sunken edge (a
    // shadow on the top left).
    EXPECT_NE(cold.pixel(0, 5), hot.pixel(0, 5));
    // Hot: the button carries a raised edge (a dark line at its right).
    QRect b = combo->ButtonRect();
    // When hot, the pixel at the button's right edge is more than 40 grey levels darker than when
    // cold.
    EXPECT_GT(qGray(cold.pixel(b.right(), b.center().y())), qGray(hot.pixel(b.right(), b.center().y())) + 40);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(combo, &leave);
    EXPECT_FALSE(combo->Hot());

    // Widths of 13 and 33 are refused and leave the width as it was. 14 and 32 are taken, which
    // shows that 14..32 is the accepted range.
    int width = combo->ButtonWidth();
    combo->SetButtonWidth(13);
    combo->SetButtonWidth(33);
    EXPECT_EQ(combo->ButtonWidth(), width);
    combo->SetButtonWidth(14);
    EXPECT_EQ(combo->ButtonWidth(), 14);
    combo->SetButtonWidth(32);
    EXPECT_EQ(combo->ButtonWidth(), 32);

    combo->showPopup();
    QTest::qWait(50);
    // The popup's window is the dropped list, and its width is the effective drop width.
    int asWide = combo->view()->window()->width();
    Shoot(*combo->view()->window(), "flat_combo_dropped_as_wide");
    combo->hidePopup();
    EXPECT_EQ(asWide, combo->width()) << "DropWidth 0: as wide as the control, whatever the items";
    combo->SetDropWidth(240);
    combo->showPopup();
    QTest::qWait(50);
    EXPECT_EQ(combo->view()->window()->width(), 240);
    EXPECT_TRUE(combo->DroppedDown());
    Shoot(*combo->view()->window(), "flat_combo_dropped");
    combo->hidePopup();
    // A drop width of 60 is narrower than the 120 of the combo, so the list stays as wide as the
    // combo.
    combo->SetDropWidth(60);
    combo->showPopup();
    EXPECT_EQ(combo->view()->window()->width(), combo->width()) << "never narrower than the control";
    combo->hidePopup();
    combo->SetDropWidth(0);
    combo->showPopup();
    EXPECT_EQ(combo->view()->window()->width(), combo->width()) << "0 again: the control's width";
    combo->hidePopup();

    // Disabled: the parent's colour shows; enabled again: its own.
    QColor own = combo->palette().color(QPalette::Base);
    combo->setEnabled(false);
    EXPECT_EQ(combo->palette().color(QPalette::Base), form.palette().color(QPalette::Window));
    combo->setEnabled(true);
    EXPECT_EQ(combo->palette().color(QPalette::Base), own);

    combo->SetFlat(false);
    EXPECT_TRUE(combo->Ctl3D());
}

// A combo disabled while flat shows the parent's colour; switched to the
// toolkit's look meanwhile and enabled again, it has its own colour back.
TEST(FlatComboTest, EnabledAgainAfterLeavingTheFlatLookItHasItsOwnColour) {
    // Distinct colours for the parent's Window and the combo's Base let each check tell which
    // colour is showing.
    QWidget form;
    QPalette parentLook = form.palette();
    parentLook.setColor(QPalette::Window, QColor(0x20, 0x40, 0x60));
    form.setPalette(parentLook);
    auto* combo = new TExtGridComboBox(&form);
    QPalette own = combo->palette();
    own.setColor(QPalette::Base, QColor(0xF0, 0xE0, 0x10));
    combo->setPalette(own);
    combo->setEnabled(false);
    EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(0x20, 0x40, 0x60));
    // Leaving the flat look while disabled, then enabling, must still bring back the own Base
    // colour rather than leaving the parent's colour in place.
    combo->SetFlat(false);
    combo->setEnabled(true);
    EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(0xF0, 0xE0, 0x10));
    // Disabled without the flat look, it keeps its colour throughout.
    combo->setEnabled(false);
    combo->SetFlat(true);
    combo->setEnabled(true);
    EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(0xF0, 0xE0, 0x10));
}

// An editable combo leaving the flat look at once gives its text the place
// the toolkit's 3D look gives it (as a combo made without the flat look
// has), and gets its flat place back with the flat look.
TEST(FlatComboTest, TheTextTakesThePlaceOfTheLookShown) {
    // A combo that is never flat gives the reference geometry for the 3D look's line edit, and the
    // flat place is recorded before the switch.
    QWidget form;
    form.resize(400, 60);
    auto* neverFlat = new TExtGridComboBox(&form);
    neverFlat->setEditable(true);
    neverFlat->SetFlat(false);
    neverFlat->setGeometry(10, 10, 150, 24);
    auto* combo = new TExtGridComboBox(&form);
    combo->setEditable(true);
    combo->setGeometry(200, 10, 150, 24);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect flatPlace = combo->lineEdit()->geometry();
    combo->SetFlat(false);
    EXPECT_EQ(combo->lineEdit()->geometry(), neverFlat->lineEdit()->geometry());
    combo->SetFlat(true);
    EXPECT_EQ(combo->lineEdit()->geometry(), flatPlace);
}

// A press whose handler frees the control (or the form it sits on) ends
// there: nothing of the control is touched afterwards.
TEST(ControlHandlers, APressWhoseHandlerFreesTheControlEndsThere) {
    // Make answers the widget that receives the press: an arrow or the button inside the edit.
    struct TCase {
        const char* Name;
        // Makes the control on the form, sets its handler to free, and
        // gives the widget to press.
        std::function<QWidget*(QWidget& form, std::function<void()> free)> Make;
    };
    const TCase cases[] = {
        {"spin button, up arrow",
         [](QWidget& form, std::function<void()> free) -> QWidget* {
             auto* spin = new TExtGridSpinButton(&form);
             spin->OnUpClick = [free](QObject*) { free(); };
             return &spin->UpButton();
         }},
        {"spin button, down arrow",
         [](QWidget& form, std::function<void()> free) -> QWidget* {
             auto* spin = new TExtGridSpinButton(&form);
             spin->OnDownClick = [free](QObject*) { free(); };
             return &spin->DownButton();
         }},
        {"edit with button",
         [](QWidget& form, std::function<void()> free) -> QWidget* {
             auto* edit = new TExtGridEditBtn(&form);
             edit->OnClickBtn = [free](QObject*) { free(); };
             return &edit->ButtonContainer().Button();
         }},
    };
    for (const TCase& c : cases)
        for (bool wholeForm : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (wholeForm ? ", frees the form" : ", frees the control"));
            auto* form = new QWidget;
            form->resize(160, 60);
            QWidget* control = nullptr;
            // The free lambda captures control by reference. It is set just below, before any
            // press is sent, so the handler deletes the right widget.
            QPointer<QWidget> pressed = c.Make(*form, [&] {
                if (wholeForm)
                    delete form;
                else
                    delete control;
            });
            // Walks up from the pressed widget to the form's direct child, which is the spin
            // button or the edit, so the free takes away the whole control.
            control = pressed->parentWidget();
            while (control->parentWidget() != form) control = control->parentWidget();
            control->setGeometry(5, 5, 120, 24);
            QPointer<QWidget> alive(form);
            form->show();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            // sendEvent runs the press handler, and with it the free, before it returns.
            QApplication::sendEvent(pressed, &press);
            // A kit widget (the spin button, the edit with button) freed
            // inside its own call waits, hidden, for the calls to be over.
            EXPECT_TRUE(pressed.isNull() || !pressed->isVisible());
            cbtest::RunDeferredDeletes();
            EXPECT_TRUE(pressed.isNull());
            // The form is gone only when the handler freed it; otherwise the delete below removes
            // it, and on null it does nothing.
            EXPECT_EQ(alive.isNull(), wholeForm);
            delete alive.data();
        }
}
