// Every numeric editor of the grid at the ends of its type and of its
// range, with steps of any size: the cases are made from the editor kinds
// the grid registers (each kind's control found by opening it) crossed
// with ranges, steps, starting values and keys, and the expected value is
// worked out in 64 bits beside them. Under the sanitizers an overflow
// anywhere on the way fails the run.
#include "grid/ExtStringGrid.h"
#include "grid/controls/SpinEdit.h"
#include "grid/edit/GridEditPart.h"
#include "grid/edit/GridEditorControls.h"
#include "grid/util/DateUtils.h"
#include "platform/rtl/DateTime.h"
#include "tests/grid/EditingTestSupport.h"

#include <QDateTimeEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using namespace cb::grid;
using namespace cb::grid::test;

namespace {

constexpr int kKeys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};

std::string KeyName(int key) {
    switch (key) {
    case Qt::Key_Up:
        return "Up";
    case Qt::Key_Down:
        return "Down";
    case Qt::Key_PageUp:
        return "PageUp";
    case Qt::Key_PageDown:
        return "PageDown";
    case Qt::Key_Home:
        return "Home";
    default:
        return "End";
    }
}

// What a spin does with a key, worked out apart from the editor: the value
// is held to the range, then arrows step and stop at the ends, page keys
// step only within the range, Home and End go to the maximum and the
// minimum. Equal ends: the type's ends.
template <class T>
T Expected(T value, T step, T low, T high, int key) {
    using W = std::conditional_t<std::is_integral_v<T>, std::int64_t, long double>;
    const W lo = low == high ? W(std::numeric_limits<T>::lowest()) : W(std::min(low, high));
    const W hi = low == high ? W(std::numeric_limits<T>::max()) : W(std::max(low, high));
    const auto hold = [&](W v) { return T(std::clamp(v, lo, hi)); };
    const W v = W(hold(W(value)));
    switch (key) {
    case Qt::Key_Up:
        return hold(v + W(step));
    case Qt::Key_Down:
        return hold(v - W(step));
    case Qt::Key_PageUp:
        return v + W(step) >= lo && v + W(step) <= hi ? T(v + W(step)) : T(v);
    case Qt::Key_PageDown:
        return v - W(step) >= lo && v - W(step) <= hi ? T(v - W(step)) : T(v);
    case Qt::Key_Home:
        return hold(W(high));
    default:
        return hold(W(low));
    }
}

class NumericBounds : public EditingFixture {
protected:
    // The editor kinds whose control edits a number, a date or a time, found
    // from the grid's own controls.
    std::vector<TEditorType> NumericKinds() {
        std::vector<TEditorType> kinds;
        for (int k = 0; k <= int(edUniMemo); ++k) {
            Kind = TEditorType(k);
            Grid.SetCells(2, 2, "1");
            if (!Open()) continue;
            QWidget* w = EditPartOf(Grid)->EditorWidget();
            auto* spin = dynamic_cast<TGridSpin*>(w);
            if ((spin && spin->SpinType() != sptTime) || dynamic_cast<TGridDatePicker*>(w)) kinds.push_back(Kind);
            QTest::keyClick(Focus(), Qt::Key_Escape);
        }
        return kinds;
    }
    bool Open() {
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        return Grid.EditorShown();
    }
    // The cell after an edit from text: the key pressed, then Enter.
    std::string Edit(const std::string& text, int key, const char* typed = nullptr) {
        Grid.SetCells(2, 2, text);
        if (!Open()) return "(no editor)";
        if (typed) {
            QTest::keyClick(Focus(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(Focus(), typed);
        }
        if (key) QTest::keyClick(Focus(), Qt::Key(key));
        QTest::keyClick(Focus(), Qt::Key_Return);
        if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Escape);
        return Grid.Cells(2, 2);
    }
};

TEST_F(NumericBounds, EveryNumericEditorAtTheEndsOfItsTypeAndRange) {
    const std::vector<TEditorType> kinds = NumericKinds();
    // The spins of whole numbers and of floats, the date spin and the pickers.
    for (TEditorType k : {edSpinEdit, edFloatSpinEdit, edDateSpinEdit, edDateEdit, edDateEditUpDown})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), k), kinds.end()) << "kind " << int(k) << " found";
    TGridEditPart& part = *EditPartOf(Grid);
    int cases = 0;
    for (TEditorType kind : kinds) {
        Kind = kind;
        if (kind == edSpinEdit) {
            const std::pair<int, int> ranges[] = {{0, 100}, {INT_MIN, INT_MAX}, {0, 0}, {-5, -5}, {100, 0}};
            for (const auto& [lo, hi] : ranges)
                for (int step : {1, 5, INT_MAX, INT_MIN, -1, 0}) {
                    part.SpinMin = lo;
                    part.SpinMax = hi;
                    part.SpinIncrement = step;
                    for (int start : {lo, hi, INT_MIN, INT_MAX})
                        for (int key : kKeys) {
                            ++cases;
                            // A value the key leaves where the editor opened it
                            // (held to the range) is no change: the cell keeps its text.
                            const int want = Expected(start, step, lo, hi, key);
                            const std::string got = Edit(std::to_string(start), key);
                            EXPECT_EQ(got, std::to_string(want == Expected(start, 0, lo, hi, Qt::Key_Up) ? start : want))
                                << "range " << lo << ".." << hi << ", step " << step << ", " << start << " "
                                << KeyName(key);
                        }
                    // Typed past the ends of int and of the range.
                    for (const char* typed : {"99999999999", "-99999999999", "2147483648"}) {
                        ++cases;
                        const std::int64_t v = std::stoll(typed);
                        const std::int64_t want = lo == hi ? std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)
                                                           : std::clamp<std::int64_t>(v, std::min(lo, hi), std::max(lo, hi));
                        EXPECT_EQ(Edit("1", 0, typed), std::to_string(want))
                            << "typed " << typed << " in " << lo << ".." << hi;
                    }
                }
        } else if (kind == edFloatSpinEdit) {
            const std::pair<double, double> ranges[] = {{0, 100}, {-DBL_MAX, DBL_MAX}, {0, 0}};
            for (const auto& [lo, hi] : ranges)
                for (double step : {0.5, DBL_MAX, -1.0, 0.0}) {
                    part.SpinFloatMin = lo;
                    part.SpinFloatMax = hi;
                    part.SpinFloatIncrement = step;
                    for (double start : {lo, hi, -DBL_MAX, DBL_MAX})
                        for (int key : kKeys) {
                            ++cases;
                            const double want = Expected(start, step, lo, hi, key);
                            const bool same = want == Expected(start, 0.0, lo, hi, Qt::Key_Up);
                            EXPECT_EQ(Edit(Grid.FormatCellFloat(start), key), Grid.FormatCellFloat(same ? start : want))
                                << "range " << lo << ".." << hi << ", step " << step << ", " << start << " "
                                << KeyName(key);
                        }
                }
        } else if (kind == edDateSpinEdit) {
            // Each field (day, month, year) stepped at the first and the last date.
            const TDateTime first = EncodeDate(1, 1, 1), last = EncodeDate(9999, 12, 31);
            for (TDateTime start : {first, last})
                for (int key : {Qt::Key_Up, Qt::Key_Down})
                    for (int field = 0; field < 3; ++field) {
                        ++cases;
                        Grid.SetCells(2, 2, FormatShortDate(start));
                        ASSERT_TRUE(Open());
                        auto* spin = dynamic_cast<TGridSpin*>(EditPartOf(Grid)->EditorWidget());
                        const std::string text = spin->text().toStdString();
                        std::size_t caret = 0;
                        for (int f = 0; f < field; ++f) caret = text.find(cb::rtl::FormatSettings().DateSeparator, caret) + 1;
                        spin->setCursorPosition(int(caret));
                        QTest::keyClick(Focus(), Qt::Key(key));
                        QTest::keyClick(Focus(), Qt::Key_Return);
                        TDateTime got = 0;
                        ASSERT_TRUE(ParseShortDate(Grid.Cells(2, 2), got)) << Grid.Cells(2, 2);
                        EXPECT_TRUE(got >= first && got <= last + 1) << Grid.Cells(2, 2);
                        const bool pastTheEnd = (start == first) == (key == Qt::Key_Down);
                        if (pastTheEnd) EXPECT_EQ(Grid.Cells(2, 2), FormatShortDate(start)) << "field " << field;
                    }
        } else {
            // The pickers: their own first and last dates, stepped past.
            for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
                ++cases;
                Grid.SetCells(2, 2, FormatShortDate(key == Qt::Key_Up || key == Qt::Key_PageUp ? EncodeDate(9999, 12, 31)
                                                                                               : EncodeDate(1752, 9, 14)));
                const std::string before = Grid.Cells(2, 2);
                ASSERT_TRUE(Open());
                QTest::keyClick(Focus(), Qt::Key(key));
                QTest::keyClick(Focus(), Qt::Key_Return);
                if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Escape);
                TDateTime got = 0;
                // A picker that changed nothing leaves the cell as it was.
                if (!Grid.Cells(2, 2).empty() && Grid.Cells(2, 2) != before)
                    EXPECT_TRUE(kind == edTimeEdit ? ParseTimeText(Grid.Cells(2, 2), got)
                                                   : ParseShortDate(Grid.Cells(2, 2), got))
                        << int(kind) << ": " << Grid.Cells(2, 2);
            }
        }
    }
    std::printf("%zu numeric editor kinds, %d cases\n", kinds.size(), cases);
}

// The spin edit on its own, stepped by its buttons and arrow keys at the
// ends of int, and a time spin stepped over midnight both ways.
TEST(SpinEditBounds, ButtonsAndKeysAtTheEndsOfInt) {
    TExtGridSpinEdit spin;
    for (int step : {1, INT_MAX, INT_MIN}) {
        spin.Increment = step;
        for (const auto& [lo, hi] : {std::pair{0, 0}, std::pair{INT_MIN, INT_MAX}})
            for (int start : {INT_MIN, INT_MAX}) {
                spin.MinValue = lo;
                spin.MaxValue = hi;
                for (int key : {Qt::Key_Up, Qt::Key_Down}) {
                    spin.SetValue(start);
                    QTest::keyClick(&spin, Qt::Key(key));
                    EXPECT_EQ(spin.Value(), Expected(start, step, lo, hi, key)) << step << " " << start;
                    spin.SetValue(start);
                    if (key == Qt::Key_Up)
                        spin.Button().UpButton().Click();
                    else
                        spin.Button().DownButton().Click();
                    EXPECT_EQ(spin.Value(), Expected(start, step, lo, hi, key)) << "button, " << step << " " << start;
                }
                for (int key : {Qt::Key_PageUp, Qt::Key_PageDown}) {
                    spin.SetValue(start);
                    spin.StepByPageKey(key);
                    EXPECT_EQ(spin.Value(), Expected(start, step, lo, hi, key)) << step << " " << start;
                }
            }
    }
    spin.SetSpinType(sptTime);
    spin.SetTimeValue(1 - 1.0 / 86400);
    spin.setCursorPosition(int(spin.text().size()));
    spin.StepUp();
    EXPECT_EQ(spin.text().toStdString(), cb::rtl::TimeToStr(0));
    spin.StepDown();
    EXPECT_EQ(spin.text().toStdString(), cb::rtl::TimeToStr(1 - 1.0 / 86400));
}

}  // namespace
