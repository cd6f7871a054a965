// The spin editor one step past its own tests: handlers that free the edit
// or the arrow pair they were handed, in the middle of each gesture that
// reaches them, and the separators typed under locales whose number and
// date separators meet.
#include "grid/controls/SpinEdit.h"
#include "platform/desktop/RegionalSettings.h"
#include "platform/rtl/FormatSettings.h"

#include "tests/common/DeferredDeletes.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace cb::grid;

namespace {

// A gesture on a shown spin edit (with its window active).
struct TSpinEditGesture {
    const char* Name;
    std::function<void(TExtGridSpinEdit&)> Give;
};

const TSpinEditGesture kEditGestures[] = {
    {"up arrow pressed", [](TExtGridSpinEdit& e) { QTest::mouseClick(&e.Button().UpButton(), Qt::LeftButton); }},
    {"down arrow held",
     [](TExtGridSpinEdit& e) {
         QTest::mousePress(&e.Button().DownButton(), Qt::LeftButton);
         // The repeat's tick, as the timer gives it.
         QPointer<TExtTimerSpeedButton> arrow(&e.Button().DownButton());
         if (arrow && arrow->RepeatTimer()) arrow->RepeatTick();
     }},
    {"Up key", [](TExtGridSpinEdit& e) { QTest::keyClick(&e, Qt::Key_Up); }},
    {"typed digit", [](TExtGridSpinEdit& e) { QTest::keyClick(&e, Qt::Key_7); }},
    {"pasted number",
     [](TExtGridSpinEdit& e) {
         QApplication::clipboard()->setText("42");
         QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
     }},
    {"focus leaving past the range",
     [](TExtGridSpinEdit& e) {
         e.setText("500");
         QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
         QApplication::sendEvent(&e, &out);
     }},
};

TEST(SpinEditHandlers, AnEditFreedByItsChangeHandlerEndsEachGesture) {
    for (const bool editorEnabled : {true, false}) {
        for (const TSpinEditGesture& g : kEditGestures) {
            SCOPED_TRACE(std::string(g.Name) + (editorEnabled ? "" : ", editor off"));
            auto* edit = new TExtGridSpinEdit;
            edit->SetEditorEnabled(editorEnabled);
            edit->show();
            QApplication::setActiveWindow(edit);
            edit->setFocus();
            QPointer<TExtGridSpinEdit> watch(edit);
            edit->setText("50");
            int changes = 0;
            // As a caller writes it: the handler reads what it holds after
            // the delete.
            edit->OnChange = [&](QObject* sender) {
                ++changes;
                EXPECT_EQ(sender, edit);
                delete edit;
                edit = nullptr;
            };
            g.Give(*watch);
            if (watch && !editorEnabled && changes == 0) {
                // Typing and pasting change nothing with the editor off.
                delete watch.data();
                continue;
            }
            EXPECT_EQ(changes, 1);
            EXPECT_EQ(edit, nullptr);
            EXPECT_TRUE(cbtest::WentOnceCallsAreOver(watch));
        }
    }
}

// The arrow pair alone: a click handler freeing it, by the mouse, a held
// arrow's repeat, and the keys.
TEST(SpinEditHandlers, AnArrowPairFreedByItsClickHandlerEndsEachGesture) {
    const struct {
        const char* Name;
        std::function<void(TExtGridSpinButton&)> Give;
    } gestures[] = {
        {"up pressed", [](TExtGridSpinButton& b) { QTest::mouseClick(&b.UpButton(), Qt::LeftButton); }},
        {"down pressed", [](TExtGridSpinButton& b) { QTest::mouseClick(&b.DownButton(), Qt::LeftButton); }},
        {"up held",
         [](TExtGridSpinButton& b) {
             QTest::mousePress(&b.UpButton(), Qt::LeftButton);
             QPointer<TExtTimerSpeedButton> arrow(&b.UpButton());
             if (arrow && arrow->RepeatTimer()) arrow->RepeatTick();
         }},
        {"Space", [](TExtGridSpinButton& b) { QTest::keyClick(&b, Qt::Key_Space); }},
        {"Down key", [](TExtGridSpinButton& b) { QTest::keyClick(&b, Qt::Key_Down); }},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.Name);
        auto* pair = new TExtGridSpinButton;
        pair->show();
        QApplication::setActiveWindow(pair);
        pair->setFocus();
        QPointer<TExtGridSpinButton> watch(pair);
        int clicks = 0;
        const auto freeIt = [&](QObject* sender) {
            ++clicks;
            EXPECT_EQ(sender, pair);
            delete pair;
            pair = nullptr;
        };
        pair->OnUpClick = freeIt;
        pair->OnDownClick = freeIt;
        // The held arrow clicks on the press; its tick finds the pair gone.
        g.Give(*watch);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(pair, nullptr);
        EXPECT_TRUE(cbtest::WentOnceCallsAreOver(watch));
    }
}

// The process's regional settings put back when a case ends.
struct TKeptRegionalSettings {
    cb::rtl::TFormatSettings Kept = cb::rtl::FormatSettings();
    ~TKeptRegionalSettings() { cb::rtl::FormatSettings() = Kept; }
};

// Under each locale a person types the number keys and both separator keys
// of the keyboard: a float takes either separator as its decimal one, the
// date and time separators stay out of numbers unless they are also the
// number's own.
TEST(SpinEditLocales, SeparatorsTypedIntoNumbersDatesAndTimes) {
    const struct {
        const char* Locale;
        TExtGridSpinType Type;
        const char* Keys;
        const char* Want;
    } cases[] = {
        {"en_US", sptFloat, "3.5", "3.5"},       {"en_US", sptFloat, "3,5", "3.5"},
        {"en_US", sptNormal, "3/5", "35"},       {"de_DE", sptFloat, "3,5", "3,5"},
        {"de_DE", sptFloat, "3.5", "3,5"},       {"de_DE", sptFloat, "3.5.2", "3,52"},
        {"de_DE", sptNormal, "1.000", "1.000"},  {"de_DE", sptDate, "1.2.2024", "1.2.2024"},
        {"de_DE", sptTime, "1:2:3:4", "1:2:34"}, {"fi_FI", sptFloat, "3,5", "3,5"},
        {"fi_FI", sptTime, "1.2", "1.2"},        {"fi_FI", sptNormal, "1.2", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Locale) + " type " + std::to_string(int(c.Type)) + " keys " + c.Keys);
        const TKeptRegionalSettings keep;
        cb::os::LoadRegionalSettings(QLocale(QString::fromLatin1(c.Locale)));
        TExtGridSpinEdit edit;
        edit.SetSpinType(c.Type);
        edit.show();
        edit.setText("");
        QTest::keyClicks(&edit, c.Keys);
        EXPECT_EQ(edit.text().toStdString(), c.Want);
    }
}

}  // namespace
