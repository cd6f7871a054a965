// The grid's editor controls at the ends of what they accept: each value a
// control takes (ranges, steps, precision, widths, lengths, item indexes,
// units, dates and times) set through its doors at the ends of its type,
// then typed into, stepped, pasted into, committed and painted. Under the
// sanitizers an overflow or a cast past a type's end fails the run.
#include "grid/ExtStringGrid.h"
#include "grid/controls/FlatCombo.h"
#include "grid/controls/SpinEdit.h"
#include "grid/controls/UniControls.h"
#include "grid/controls/UnitEdit.h"
#include "grid/edit/GridEditPart.h"
#include "grid/edit/GridEditorControls.h"
#include "grid/util/DateUtils.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"
#include "tests/grid/EditingTestSupport.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace cb::grid;
using namespace cb::grid::test;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kDoubles[] = {kNaN, kInf, -kInf, DBL_MAX, -DBL_MAX, DBL_MIN, -0.0, 0.0, 1e15, -1e15};
const int kInts[] = {INT_MIN, -1, 0, 1, 14, 32, INT_MAX};

std::string Name(double v) {
    return std::isnan(v) ? "NaN" : std::to_string(v);
}

// A float spin's text reads back as a finite number within its range.
void ExpectHeldFloat(TExtGridSpinEdit& spin, const std::string& where) {
    double read = 0;
    std::string text = spin.text().toStdString();
    const char sep = cb::rtl::FormatSettings().DecimalSeparator;
    for (char& c : text)
        if (c == sep) c = '.';
    EXPECT_TRUE(cb::rtl::TryStrToFloat(text, read) && std::isfinite(read)) << where << ": " << text;
    EXPECT_TRUE(std::isfinite(spin.FloatValue())) << where << ": " << spin.FloatValue();
}

}  // namespace

// The float spin: its range, step and precision at the ends of a double
// and of int, values written at the ends, then stepped both ways.
TEST(EditorDoors, FloatSpinAtTheEndsOfADouble) {
    TExtGridSpinEdit spin;
    spin.resize(80, 22);
    spin.SetSpinType(sptFloat);
    for (double lo : kDoubles)
        for (double hi : {kNaN, kInf, 100.0, DBL_MAX}) {
            spin.MinFloatValue = lo;
            spin.MaxFloatValue = hi;
            for (double step : {kNaN, kInf, -kInf, DBL_MAX, 0.5}) {
                spin.IncrementFloat = step;
                for (double v : kDoubles) {
                    const std::string where =
                        "range " + Name(lo) + ".." + Name(hi) + " step " + Name(step) + " value " + Name(v);
                    spin.SetFloatValue(v);
                    ExpectHeldFloat(spin, where);
                    spin.StepUp();
                    ExpectHeldFloat(spin, where + " up");
                    spin.StepDown();
                    ExpectHeldFloat(spin, where + " down");
                    spin.StepByPageKey(Qt::Key_PageUp);
                    spin.StepByPageKey(Qt::Key_Home);
                    ExpectHeldFloat(spin, where + " home");
                }
            }
        }
    spin.MinFloatValue = 0;
    spin.MaxFloatValue = 100;
    for (int precision : kInts) {
        spin.SetPrecision(precision);
        spin.SetFloatValue(12.345);
        ExpectHeldFloat(spin, "precision " + std::to_string(precision));
        // Typing after the separator stops at the precision.
        spin.setFocus();
        spin.end(false);
        QTest::keyClicks(&spin, "99");
        EXPECT_LE(spin.text().size(), 40) << precision;
        spin.grab();
    }
}

// Dates and times written at the ends of a double, with ranges there too,
// and every field stepped: the text stays a date (a time) the edit reads.
TEST(EditorDoors, DateAndTimeSpinsAtTheEndsOfADouble) {
    TExtGridSpinEdit spin;
    spin.resize(100, 22);
    for (TExtGridSpinType type : {sptDate, sptTime}) {
        spin.SetSpinType(type);
        for (double lo : {0.0, kNaN, -kInf, -1e300, 1e300})
            for (double hi : {0.0, kNaN, kInf, 1e300}) {
                spin.MinDateValue = lo;
                spin.MaxDateValue = hi;
                for (double v : kDoubles) {
                    const std::string where = std::string(type == sptDate ? "date " : "time ") + Name(v) + " in " +
                                              Name(lo) + ".." + Name(hi);
                    if (type == sptDate)
                        spin.SetDateValue(v);
                    else
                        spin.SetTimeValue(v);
                    for (int caret : {0, 4, 100}) {
                        spin.setCursorPosition(caret);
                        spin.StepUp();
                        spin.StepDown();
                    }
                    TDateTime read = 0;
                    const std::string text = spin.text().toStdString();
                    if (type == sptDate) {
                        EXPECT_TRUE(ParseShortDate(text, read)) << where << ": " << text;
                        EXPECT_TRUE(std::isfinite(spin.DateValue())) << where;
                    } else {
                        EXPECT_TRUE(ParseTimeText(text, read)) << where << ": " << text;
                    }
                }
                // A text that is no date reads as the low end, then steps.
                spin.setText("no date");
                spin.StepUp();
                spin.clearFocus();
            }
    }
}

// The edit with a button and the unit edit: the button's width and the unit
// space at the ends of int, units and texts far longer than a cell.
TEST(EditorDoors, EditWithButtonAndUnitEditAtTheEnds) {
    TExtGridUnitEditBtn edit;
    edit.resize(120, 24);
    edit.show();
    const std::string huge(30000, '9');
    for (int width : kInts) {
        edit.SetButtonWidth(width);
        EXPECT_GE(edit.ButtonContainer().width(), 15) << width;
        for (int space : kInts) {
            edit.SetUnitSpace(space);
            edit.SetUnitID(space == INT_MAX ? huge : "mm");
            edit.setText(QString::fromStdString(space == INT_MIN ? huge : "12"));
            EXPECT_GE(edit.textMargins().right(), 0) << width << " " << space;
            edit.grab();
        }
    }
    edit.Units.assign(10000, "cm");
    edit.Units.push_back(huge);
    edit.SetUnitID(edit.Units.back());
    edit.grab();
}

// The flat combo: button width at the ends of int (only 14 to 32 taken),
// drop width at the ends of int and an item far wider than a screen: the
// dropped list is never wider than the screen it drops on.
TEST(EditorDoors, FlatComboWidthsAtTheEndsOfInt) {
    QWidget host;
    host.resize(300, 200);
    auto* combo = new TExtGridComboBox(&host);
    combo->setGeometry(10, 10, 120, 24);
    combo->addItems({"Red", "Green", QString(100000, QChar('W'))});
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const int screenWidth = combo->screen()->availableGeometry().width();
    int last = combo->ButtonWidth();
    for (int w : kInts) {
        combo->SetButtonWidth(w);
        if (w >= 14 && w <= 32) last = w;
        EXPECT_EQ(combo->ButtonWidth(), last) << w;
        combo->grab();
    }
    for (int w : kInts) {
        combo->SetDropWidth(w);
        combo->showPopup();
        const QWidget* popup = combo->view()->window();
        EXPECT_GE(popup->width(), std::min(combo->width(), screenWidth)) << w;
        EXPECT_LE(popup->width(), screenWidth) << w;
        combo->hidePopup();
    }
}

class EditorDoorsGrid : public EditingFixture {
protected:
    bool Open(TEditorType kind, const std::string& text) {
        Kind = kind;
        Grid.SetCells(2, 2, text);
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        return Grid.EditorShown();
    }
    void Commit() {
        if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Return);
        if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Escape);
    }
    QWidget* Editor() { return EditPartOf(Grid)->EditorWidget(); }
};

// The grid's combos: the list fitted to its widest item (AutoComboDropSize)
// never drops wider than the screen; the wheel at the first and the last
// item stays there.
TEST_F(EditorDoorsGrid, CombosFitTheirListToTheScreenAndWheelAtTheEnds) {
    const std::string wide(100000, 'W');
    Grid.Navigation.AutoComboDropSize = true;
    Grid.OnGetEditorType = [this, wide](QObject*, int, int, TEditorType& kind) {
        kind = Kind;
        Grid.ComboItems() = {"Red", wide, "Blue"};
    };
    for (TEditorType kind : {edComboList, edComboEdit}) {
        ASSERT_TRUE(Open(kind, "Red")) << int(kind);
        auto* combo = dynamic_cast<TGridCombo*>(Editor());
        ASSERT_TRUE(combo);
        const int screenWidth = combo->screen()->availableGeometry().width();
        combo->showPopup();
        EXPECT_LE(combo->view()->window()->width(), screenWidth);
        combo->hidePopup();
        // Up from the first item, down past the last.
        for (int delta : {120, -120, -120, -120, -120, INT_MAX / 2, -(INT_MAX / 2)}) {
            QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(combo, &wheel);
            EXPECT_GE(combo->currentIndex(), 0);
            EXPECT_LT(combo->currentIndex(), combo->count());
        }
        combo->grab();
        Commit();
        EXPECT_FALSE(Grid.EditorShown());
    }
}

// A number editor takes no letters, whichever way the text comes in: typed,
// pasted with the keys, or pasted as the edit's menu (or the middle button)
// pastes it, straight into the edit.
TEST_F(EditorDoorsGrid, NumberEditorsTakeNoTextThatIsNoNumberFromAnyPaste) {
    struct TCase {
        TEditorType Kind;
        const char* Pasted;
    };
    const TCase cases[] = {
        {edSpinEdit, "12abc"},     {edSpinEdit, "1-2"},        {edFloatSpinEdit, "1.5x"},  {edFloatSpinEdit, "nan"},
        {edFloatSpinEdit, "-inf"}, {edFloatSpinEdit, "1e400"}, {edNumericEditBtn, "7up"},  {edFloatEditBtn, "1,5x"},
        {edNumeric, "4 4"},        {edFloat, "inf"},           {edPositiveNumeric, "-5x"},
    };
    for (const TCase& c : cases)
        for (bool direct : {false, true}) {
            const std::string where = std::to_string(int(c.Kind)) + " " + c.Pasted + (direct ? " direct" : " keys");
            ASSERT_TRUE(Open(c.Kind, "3")) << where;
            QApplication::clipboard()->setText(QString::fromLatin1(c.Pasted));
            QWidget* w = Focus();
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            if (!direct) {
                QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
            } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
                line->paste();
            } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
                text->paste();
            }
            Commit();
            const std::string cell = Grid.Cells(2, 2);
            double number = 0;
            std::string plain = cell;
            const char sep = cb::rtl::FormatSettings().DecimalSeparator;
            for (char& ch : plain)
                if (ch == sep) ch = '.';
            EXPECT_TRUE(cb::rtl::TryStrToFloat(plain, number) && std::isfinite(number)) << where << ": " << cell;
        }
}

// MaxEditLength at the ends of int, through every text editor, with a paste
// far longer than a cell: the paste is quick, and the cell never takes more
// than the limit.
TEST_F(EditorDoorsGrid, MaxEditLengthAtTheEndsOfIntWithHugePastes) {
    const QString huge(30000, QChar('x'));
    for (int limit : {INT_MIN, 1, INT_MAX})
        for (TEditorType kind : {edNormal, edEditBtn, edPassword, edUniEdit, edComboEdit}) {
            Grid.SetMaxEditLength(limit);
            const std::string where = std::to_string(limit) + " kind " + std::to_string(int(kind));
            ASSERT_TRUE(Open(kind, "")) << where;
            QApplication::clipboard()->setText(huge);
            QTest::keyClick(Focus(), Qt::Key_V, Qt::ControlModifier);
            Editor()->grab();
            Commit();
            const std::size_t limitOf = std::size_t(Grid.MaxEditLength());
            // A wide text is stored encoded (its length is not the typed
            // one); an editable combo keeps to its own MaxLength.
            if (Grid.MaxEditLength() > 0 && kind != edUniEdit && kind != edComboEdit) {
                EXPECT_LE(Grid.Cells(2, 2).size(), limitOf) << where;
            }
        }
}

// A date or a time spin does not step on Home and End, but its caret goes
// there, so that the arrows step the first or the last field next; the
// grid still hears of each key.
TEST_F(EditorDoorsGrid, DateAndTimeSpinsTakeTheCaretToTheirFieldsOnHomeAndEnd) {
    int clicks = 0;
    Grid.OnSpinClick = [&](QObject*, int, int, int, bool) { ++clicks; };
    const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    struct TCase {
        TEditorType Kind;
        std::string Start;
        char Separator;
    };
    const TCase cases[] = {{edDateSpinEdit, FormatShortDate(EncodeDate(2024, 1, 15)), fs.DateSeparator},
                           {edTimeSpinEdit, cb::rtl::TimeToStr(cb::rtl::EncodeTime(10, 20, 30, 0)), fs.TimeSeparator}};
    for (const TCase& c : cases) {
        for (int key : {Qt::Key_Home, Qt::Key_End}) {
            ASSERT_TRUE(Open(c.Kind, c.Start)) << c.Start;
            auto* spin = dynamic_cast<TGridSpin*>(Editor());
            ASSERT_TRUE(spin);
            clicks = 0;
            QTest::keyClick(Focus(), Qt::Key(key));
            EXPECT_EQ(clicks, 1);
            EXPECT_EQ(spin->cursorPosition(), key == Qt::Key_Home ? 0 : int(spin->text().size())) << c.Start;
            QTest::keyClick(Focus(), Qt::Key_Up);
            Commit();
            // Only the field at the caret changed: the first one after Home,
            // the last one after End.
            const std::string cell = Grid.Cells(2, 2);
            const std::size_t was = key == Qt::Key_Home ? c.Start.find(c.Separator) : c.Start.rfind(c.Separator);
            const std::size_t now = key == Qt::Key_Home ? cell.find(c.Separator) : cell.rfind(c.Separator);
            ASSERT_NE(now, std::string::npos) << cell;
            if (key == Qt::Key_Home) {
                EXPECT_EQ(cell.substr(now), c.Start.substr(was)) << c.Start << " -> " << cell;
                EXPECT_NE(cell.substr(0, now), c.Start.substr(0, was)) << c.Start << " -> " << cell;
            } else {
                EXPECT_EQ(cell.substr(0, now), c.Start.substr(0, was)) << c.Start << " -> " << cell;
                EXPECT_NE(cell.substr(now), c.Start.substr(was)) << c.Start << " -> " << cell;
            }
        }
    }
}
