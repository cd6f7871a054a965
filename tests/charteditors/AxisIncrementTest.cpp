// The axis increment dialog: captions map to their own steps, custom texts
// are read as days and a time, bad text keeps the dialog open.
#include "EditorTestSupport.h"
#include "chart/core/PlotHelpers.h"
#include "charteditors/format/AxisIncrementDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace cb::charteditors;
using cb::chart::kDateTimeSteps;

namespace {

// The length in days goes through DateTimeStepIndex to get a step index, and IsExact is set. The
// dialog must open on the Standard radio with that step's caption, and OK must give back the same
// number of days. Name and combo box are checked against each other, so the list and
// DateTimeStepCaption must agree.
TEST(AxisIncrement, EachCaptionStandsForItsOwnStep) {
    struct Case {
        const char* caption;
        double days;
    };
    // One Millisecond is 1/86400000 of a day and One Second is 1/86400. The 1e-12 tolerance is far
    // below the smallest step, about 1.16e-8 days, so a neighbouring step could not pass for the
    // right one.
    for (const Case c : {Case{"One Millisecond", 1.0 / 86400000}, Case{"One Second", 1.0 / 86400},
                         Case{"Twelve Hours", 0.5}, Case{"One Day", 1}, Case{"One Week", 7}, Case{"One Year", 365}}) {
        TAxisIncrement d;
        d.IsDateTime = true;
        d.IsExact = true;
        // Step is found from the length in days and not written as an index, so the cases do not
        // depend on where a caption sits in kDateTimeSteps.
        d.Step = cb::chart::DateTimeStepIndex(c.days);
        d.show();
        EXPECT_TRUE(d.RBStandard->isChecked()) << c.caption;
        EXPECT_EQ(d.CBSteps->currentText().toStdString(), c.caption);
        EXPECT_EQ(DateTimeStepCaption(d.Step), c.caption);
        // OK is clicked with the Standard radio still chosen, so Increment comes from the step and
        // not from the custom text.
        QTest::mouseClick(d.BOk, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_NEAR(d.Increment, c.days, 1e-12) << c.caption;
    }
}

// An increment of 3 with no exact flag opens on the Custom radio with the plain number. A click on
// Standard must set IsExact, and picking One Day must then replace the 3 when OK is pressed.
TEST(AxisIncrement, ChoosingAStepByCaption) {
    TAxisIncrement d;
    d.IsDateTime = true;
    d.Increment = 3;
    d.show();
    EXPECT_TRUE(d.RBCustom->isChecked());
    EXPECT_EQ(d.ECustom->text(), "3");
    // The click lands 5 pixels in from the left at half the height, on the radio's indicator, so
    // it hits the button even if the caption is drawn narrower.
    QTest::mouseClick(d.RBStandard, Qt::LeftButton, {}, QPoint(5, d.RBStandard->height() / 2));
    EXPECT_TRUE(d.IsExact);
    d.CBSteps->setCurrentText("One Day");
    // setCurrentText does not emit activated, so the signal is emitted by hand to run the handler
    // that a person's choice in the list would run.
    emit d.CBSteps->activated(d.CBSteps->currentIndex());
    QTest::mouseClick(d.BOk, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(d.Increment, 1.0);
    EXPECT_EQ(DateTimeStepCaption(d.Step), "One Day");
}

// Custom text is read as days with a time, as a plain number of days, or as a time alone. For
// example "2 06:00:00" is 2 + 6/24 = 2.25, "06:00" is 6/24 = 0.25, and "00:00:30" is 30/86400.
TEST(AxisIncrement, CustomTexts) {
    struct Case {
        const char* text;
        double days;
    };
    for (const Case c :
         {Case{"2 06:00:00", 2.25}, Case{"1.5", 1.5}, Case{"06:00", 0.25}, Case{"00:00:30", 30.0 / 86400}}) {
        TAxisIncrement d;
        d.IsDateTime = true;
        d.show();
        d.ECustom->setText(c.text);
        QTest::mouseClick(d.BOk, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted) << c.text;
        EXPECT_NEAR(d.Increment, c.days, 1e-9) << c.text;
    }
}

// OK on the text as shown keeps the increment as it was: a time shows its
// milliseconds when it has any, and what the text rounds away stays.
TEST(AxisIncrement, UntouchedOkKeepsTheIncrement) {
    struct Case {
        bool dateTime;
        double value;
        const char* shown;
    };
    // One second as a fraction of a day, so the cases below can be written in seconds.
    const double second = 1.0 / 86400;
    // 1e-6 of a second shows as "00:00:00" but must come back unchanged. The non-date case shows
    // 1/3 cut to 15 digits, and that too must come back as the full value.
    for (const Case c : {Case{true, 1.5 * second, "00:00:01.500"}, Case{true, 0.001 * second, "00:00:00.001"},
                         Case{true, 2.25 + 0.5 * second, "2 06:00:00.500"}, Case{true, 1e-6 * second, "00:00:00"},
                         Case{true, 0.25, "06:00:00"}, Case{false, 1.0 / 3, "0.333333333333333"}}) {
        TAxisIncrement d;
        d.IsDateTime = c.dateTime;
        d.Increment = c.value;
        d.show();
        EXPECT_EQ(d.ECustom->text().toStdString(), c.shown);
        // Only the first case is photographed; it is picked out by its value.
        if (c.value == 1.5 * second) cbtest::Screenshot(&d, "axis_increment_milliseconds");
        QTest::mouseClick(d.BOk, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted) << c.shown;
        // Exact equality is wanted here, not a tolerance: reading back the rounded text would lose
        // what the shown text left out.
        EXPECT_EQ(d.Increment, c.value) << c.shown;
    }
}

// In both date-time and number mode, "abc" must bring up a message that starts with the fixed
// prefix and quotes the text. The dialog must stay shown and keep the increment of 5.
TEST(AxisIncrement, BadTextShowsTheReasonAndKeepsTheDialogOpen) {
    for (const bool dateTime : {true, false}) {
        TAxisIncrement d;
        d.IsDateTime = dateTime;
        d.Increment = 5;
        d.show();
        d.ECustom->setText("abc");
        std::string shown;
        // The handler is set up before the click, because the modal box would block mouseClick
        // until it closes. The handler records the box's text and accepts it so the click can
        // return.
        cbtest::OnNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            shown = box->text().toStdString();
            box->accept();
        });
        QTest::mouseClick(d.BOk, Qt::LeftButton);
        // rfind with position 0 can only match at the start, so this checks the prefix.
        EXPECT_EQ(shown.rfind("Incorrect value. Reason: ", 0), 0u) << shown;
        EXPECT_NE(shown.find("abc"), std::string::npos);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Increment, 5);
    }
}

// With IsDateTime left unset the dialog is in number mode: the radio group and the exact check box
// are hidden, and the edit box reads and writes a plain number.
TEST(AxisIncrement, NumberModeShowsOnlyTheEditBox) {
    TAxisIncrement d;
    d.Increment = 2.5;
    d.show();
    EXPECT_FALSE(d.RadioGroup1->isVisible());
    EXPECT_FALSE(d.CBExact->isVisible());
    EXPECT_EQ(d.ECustom->text(), "2.5");
    cbtest::Screenshot(&d, "axis_increment_number");
    d.ECustom->setText("10");
    QTest::mouseClick(d.BOk, Qt::LeftButton);
    EXPECT_EQ(d.Increment, 10);
}

// The arguments are the date-time flag, the exact flag, a number format and the value. An exact
// 1.0 is named One Day, a non-exact 1.0 prints as "1", 2.25 prints as days and a time, and 0 shows
// as one second. The format "0.00" turns 2.5 into "2.50".
TEST(AxisIncrement, IncrementTextNamesTheIncrement) {
    EXPECT_EQ(IncrementText(true, false, "", 1.0), "1");
    EXPECT_EQ(IncrementText(true, true, "", 1.0), "One Day");
    EXPECT_EQ(IncrementText(true, false, "", 2.25), "2 06:00:00");
    EXPECT_EQ(IncrementText(true, false, "", 0), "00:00:01");
    EXPECT_EQ(IncrementText(true, false, "", 0.5), "12:00:00");
    EXPECT_EQ(IncrementText(true, false, "", 1.5 / 86400), "00:00:01.500");
    EXPECT_EQ(IncrementText(false, false, "0.00", 2.5), "2.50");
}

// What a person sees of an exact one-hour increment: the standard step
// chosen and named, every caption whole and inked.
TEST(AxisIncrement, DateTimeDialogShowsTheChosenStepReadably) {
    TAxisIncrement d;
    d.IsDateTime = true;
    d.IsExact = true;
    // 1/24 of a day is one hour, so the dialog should open on One Hour.
    d.Step = cb::chart::DateTimeStepIndex(1.0 / 24);
    d.show();
    cbtest::Screenshot(&d, "axis_increment_datetime");
    EXPECT_TRUE(d.RBStandard->isChecked());
    EXPECT_TRUE(d.CBSteps->isEnabled());
    EXPECT_EQ(d.CBSteps->currentText(), "One Hour");
    EXPECT_TRUE(d.CBExact->isVisible());
    EXPECT_TRUE(d.CBExact->isChecked());
    // ExpectCaptionsReadable returns a number, and at least five captions must pass its check.
    EXPECT_GE(cbtest::ExpectCaptionsReadable(&d, &d), 5);
}

}  // namespace

// Under regional settings with another decimal or time separator the dialog
// reads back what it shows and what a person of that region types.
TEST(AxisIncrement, ReadsNumbersAndTimesInTheRegionsNotation) {
    // Two regions are tried. The expected texts are built from the separators the format settings
    // report after Use, so the cases hold whatever each region uses.
    for (const char* name : {"de_DE", "fi_FI"}) {
        SCOPED_TRACE(name);
        cbtest::TLocaleScope scope;
        cbtest::TLocaleScope::Use(name);
        // The separators are read after the region is switched, so the shown and typed texts use
        // that region's notation.
        const QString dec(QChar(cb::rtl::FormatSettings().DecimalSeparator));
        const QString sep(QChar(cb::rtl::FormatSettings().TimeSeparator));
        const struct {
            bool dateTime;
            double shownValue;
            QString shown, typed;
            double days;
        } cases[] = {
            {false, 2.5, "2" + dec + "5", "0" + dec + "75", 0.75},
            {true, 0.25, "06" + sep + "00" + sep + "00", "07" + sep + "00" + sep + "00", 7.0 / 24},
            {true, 2.25, "2 06" + sep + "00" + sep + "00", "3 12" + sep + "00" + sep + "00", 3.5},
            {true, 1, "1", "1" + dec + "5", 1.5},
        };
        // For each case the shown value's text must match the region's notation. Then the typed
        // text is entered, for example "3 12" and two time groups, which should read back as 3 +
        // 12/24 = 3.5 days.
        for (const auto& c : cases) {
            TAxisIncrement d;
            d.IsDateTime = c.dateTime;
            d.Increment = c.shownValue;
            d.show();
            EXPECT_EQ(d.ECustom->text(), c.shown);
            d.ECustom->setText(c.typed);
            // A refusal's message box, closed as it comes up.
            bool refused = false;
            // A timer fires every 20 ms while OK is being clicked. A refusal's modal box would
            // otherwise block mouseClick, so when one shows up it is counted and accepted, and the
            // click returns.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    refused = true;
                    box->accept();
                }
            });
            closer.start(20);
            QTest::mouseClick(d.BOk, Qt::LeftButton);
            // The timer is stopped right after the click, so it cannot catch a box from a later
            // case.
            closer.stop();
            // A refusal means the dialog did not accept the region's own notation.
            EXPECT_FALSE(refused) << c.typed.toStdString();
            EXPECT_EQ(d.result(), QDialog::Accepted) << c.typed.toStdString();
            EXPECT_NEAR(d.Increment, c.days, 1e-9) << c.typed.toStdString();
        }
    }
}
