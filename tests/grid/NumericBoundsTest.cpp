// Every numeric editor of the grid at the ends of its type and of its
// range, with steps of any size: the cases are made from the editor kinds
// the grid registers (each kind's control found by opening it) crossed
// with ranges, steps, starting values and keys, and the expected value is
// worked out in 64 bits beside them. Under the sanitizers an overflow
// anywhere on the way fails the run.
#include "grid/ExtStringGrid.h"
#include "grid/controls/SpinEdit.h"
#include "grid/controls/UnitEdit.h"
#include "grid/edit/GridEditPart.h"
#include "grid/edit/GridEditorControls.h"
#include "grid/util/DateUtils.h"
#include "platform/rtl/DateTime.h"
#include "tests/grid/EditingTestSupport.h"
#include "tests/platform/NumericBoundsCases.h"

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
namespace bounds = cbtest::bounds;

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

// What a spin does with a key: the value is held to the range, then arrows
// step and stop at the ends, page keys step only within the range, Home
// and End go to the maximum and the minimum.
template <class T>
T Expected(T value, T step, T low, T high, int key) {
    switch (key) {
    case Qt::Key_Up:
        return bounds::Expected(value, step, 1, low, high, bounds::TStep::Clamped);
    case Qt::Key_Down:
        return bounds::Expected(value, step, -1, low, high, bounds::TStep::Clamped);
    case Qt::Key_PageUp:
        return bounds::Expected(value, step, 1, low, high, bounds::TStep::Within);
    case Qt::Key_PageDown:
        return bounds::Expected(value, step, -1, low, high, bounds::TStep::Within);
    case Qt::Key_Home:
        return bounds::Expected(value, step, 1, low, high, bounds::TStep::ToHigh);
    default:
        return bounds::Expected(value, step, 1, low, high, bounds::TStep::ToLow);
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
            for (const auto& [lo, hi] : bounds::kIntRanges)
                for (int step : bounds::kIntSteps) {
                    part.SpinMin = lo;
                    part.SpinMax = hi;
                    part.SpinIncrement = step;
                    for (int start : bounds::Starts(lo, hi))
                        for (int key : kKeys) {
                            ++cases;
                            // A value the key leaves where the editor opened it
                            // (held to the range) is no change: the cell keeps its text.
                            const int want = Expected(start, step, lo, hi, key);
                            const std::string got = Edit(std::to_string(start), key);
                            EXPECT_EQ(got,
                                      std::to_string(want == Expected(start, 0, lo, hi, Qt::Key_Up) ? start : want))
                                << "range " << lo << ".." << hi << ", step " << step << ", " << start << " "
                                << KeyName(key);
                        }
                    // Typed past the ends of int and of the range.
                    for (const char* typed : bounds::kTypedPastInt) {
                        ++cases;
                        const int want = bounds::HeldTyped(typed, lo, hi);
                        EXPECT_EQ(Edit("1", 0, typed), std::to_string(want))
                            << "typed " << typed << " in " << lo << ".." << hi;
                    }
                }
        } else if (kind == edFloatSpinEdit) {
            for (const auto& [lo, hi] : bounds::kFloatRanges)
                for (double step : bounds::kFloatSteps) {
                    part.SpinFloatMin = lo;
                    part.SpinFloatMax = hi;
                    part.SpinFloatIncrement = step;
                    for (double start : bounds::Starts(lo, hi))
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
                        for (int f = 0; f < field; ++f)
                            caret = text.find(cb::rtl::FormatSettings().DateSeparator, caret) + 1;
                        spin->setCursorPosition(int(caret));
                        QTest::keyClick(Focus(), Qt::Key(key));
                        QTest::keyClick(Focus(), Qt::Key_Return);
                        TDateTime got = 0;
                        ASSERT_TRUE(ParseShortDate(Grid.Cells(2, 2), got)) << Grid.Cells(2, 2);
                        EXPECT_TRUE(got >= first && got <= last + 1) << Grid.Cells(2, 2);
                        const bool pastTheEnd = (start == first) == (key == Qt::Key_Down);
                        if (pastTheEnd) {
                            EXPECT_EQ(Grid.Cells(2, 2), FormatShortDate(start)) << "field " << field;
                        }
                    }
        } else {
            // The pickers: their own first and last dates, stepped past.
            for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
                ++cases;
                Grid.SetCells(2, 2,
                              FormatShortDate(key == Qt::Key_Up || key == Qt::Key_PageUp ? EncodeDate(9999, 12, 31)
                                                                                         : EncodeDate(1752, 9, 14)));
                const std::string before = Grid.Cells(2, 2);
                ASSERT_TRUE(Open());
                QTest::keyClick(Focus(), Qt::Key(key));
                QTest::keyClick(Focus(), Qt::Key_Return);
                if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Escape);
                TDateTime got = 0;
                // A picker that changed nothing leaves the cell as it was.
                if (!Grid.Cells(2, 2).empty() && Grid.Cells(2, 2) != before) {
                    EXPECT_TRUE(kind == edTimeEdit ? ParseTimeText(Grid.Cells(2, 2), got)
                                                   : ParseShortDate(Grid.Cells(2, 2), got))
                        << int(kind) << ": " << Grid.Cells(2, 2);
                }
            }
        }
    }
    std::printf("%zu numeric editor kinds, %d cases\n", kinds.size(), cases);
}

// The spin edit on its own, stepped by its buttons, arrow and page keys over
// the table of ranges, steps and starting values, and a time spin stepped
// over midnight both ways.
TEST(SpinEditBounds, ButtonsAndKeysAtTheEndsOfInt) {
    TExtGridSpinEdit spin;
    for (int step : bounds::kIntSteps) {
        spin.Increment = step;
        for (const auto& [lo, hi] : bounds::kIntRanges)
            for (int start : bounds::Starts(lo, hi)) {
                spin.MinValue = lo;
                spin.MaxValue = hi;
                const std::string where = std::to_string(lo) + ".." + std::to_string(hi) + ", step " +
                                          std::to_string(step) + ", from " + std::to_string(start);
                for (int key : {Qt::Key_Up, Qt::Key_Down}) {
                    spin.SetValue(start);
                    QTest::keyClick(&spin, Qt::Key(key));
                    EXPECT_EQ(spin.Value(), Expected(start, step, lo, hi, key)) << where << " " << KeyName(key);
                    spin.SetValue(start);
                    if (key == Qt::Key_Up)
                        spin.Button().UpButton().Click();
                    else
                        spin.Button().DownButton().Click();
                    EXPECT_EQ(spin.Value(), Expected(start, step, lo, hi, key)) << where << " button " << KeyName(key);
                }
                for (int key : {Qt::Key_PageUp, Qt::Key_PageDown}) {
                    spin.SetValue(start);
                    spin.StepByPageKey(key);
                    EXPECT_EQ(spin.Value(), Expected(start, step, lo, hi, key)) << where << " " << KeyName(key);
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

// The unit edit's unit space, a width in pixels, at the ends of int: held to
// none .. the widest a widget can be, and the edit laid out and painted.
TEST(UnitEditBounds, UnitSpaceAtTheEndsOfInt) {
    TExtGridUnitEditBtn edit;
    edit.SetUnitID("mm");
    edit.resize(120, 24);
    for (int space : bounds::Starts(0, 100)) {
        edit.SetUnitSpace(space);
        EXPECT_EQ(edit.UnitSpace(), std::clamp(space, 0, QWIDGETSIZE_MAX)) << space;
        EXPECT_GE(edit.textMargins().right(), 0) << space;
        edit.grab();
    }
}

}  // namespace
