// The data grid as a person drives it with keys and clicks: the current
// cell stays among the data cells, a date or a number shown in a cell can be
// typed back, and handlers that take the edited series away end the edit cleanly.
#include "EditorTestSupport.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/line/LineSeries.h"
#include "charteditors/controls/ChartGrid.h"
#include "platform/desktop/RegionalSettings.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"

#include <QApplication>
#include <QLineEdit>

using namespace cb::charteditors;
using cb::chart::TChartSeries;

namespace {

class ChartGridUse : public ::testing::Test {
protected:
    void SetUp() override {
        chart = std::make_unique<cb::chart::TChart>();
        chart->resize(400, 300);
        line = chart->AdoptSeries(std::make_unique<cb::chart::TLineSeries>());
        line->SetTitle("Sales");
        for (int i = 0; i < 5; ++i) line->AddValue(10 + i, std::string(1, char('a' + i)));
        grid.resize(400, 260);
        grid.SetChart(chart.get());
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
    }
    // Opens the cell editor on the current cell, types the text and Enter.
    void TypeHere(const QString& text) {
        QTest::keyClick(&grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no cell editor";
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    std::unique_ptr<cb::chart::TChart> chart;
    TChartSeries* line = nullptr;
    TChartGrid grid;
};

TEST_F(ChartGridUse, TheCurrentCellStaysAmongTheDataCells) {
    struct Gesture {
        const char* Name;
        std::function<void(TChartGrid&)> Do;
    };
    const Gesture gestures[] = {
        {"Left from the first value column", [](TChartGrid& g) { QTest::keyClick(&g, Qt::Key_Left); }},
        {"Home", [](TChartGrid& g) { QTest::keyClick(&g, Qt::Key_Home); }},
        {"Up from the first data row", [](TChartGrid& g) { QTest::keyClick(&g, Qt::Key_Up); }},
        {"Page Up", [](TChartGrid& g) { QTest::keyClick(&g, Qt::Key_PageUp); }},
        {"Ctrl+Home", [](TChartGrid& g) { QTest::keyClick(&g, Qt::Key_Home, Qt::ControlModifier); }},
        {"Shift+Tab", [](TChartGrid& g) { QTest::keyClick(&g, Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"a click on a point number",
         [](TChartGrid& g) {
             QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(4, 0)).center());
         }},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.Name);
        grid.setCurrentIndex(grid.model()->index(grid.HeaderRows(), 1));
        std::vector<std::pair<int, int>> selected;
        grid.SelectCellHook = [&](int col, int row) { selected.push_back({col, row}); };
        g.Do(grid);
        EXPECT_GE(grid.Col(), 1);
        EXPECT_GE(grid.Row(), grid.HeaderRows());
        for (const auto& [col, row] : selected) {
            EXPECT_GE(col, 1) << "the select-cell hook heard the number column";
            EXPECT_GE(row, grid.HeaderRows()) << "the select-cell hook heard a header row";
        }
        grid.SelectCellHook = nullptr;
    }
}

TEST_F(ChartGridUse, ADateShownInACellIsTypedBack) {
    // 4 March 2024 at 10:00, 1 second past midnight, midnight of 5 March 2024.
    const double tenOClock = 45355 + 10.0 / 24, pastMidnight = 45355 + 1.0 / 86400, midnight = 45356;
    line->XValues().SetDateTime(true);
    line->XValues().SetValue(0, tenOClock);
    line->XValues().SetValue(1, pastMidnight);
    line->XValues().SetValue(2, midnight);
    grid.SetShowXValues(cgsYes);
    const int x = 2;  // #, Text, X, Y
    ASSERT_EQ(grid.ColumnList(x), &line->XValues());
    for (const double v : {tenOClock, pastMidnight, midnight}) {
        const int i = v == tenOClock ? 0 : v == pastMidnight ? 1 : 2;
        SCOPED_TRACE(grid.CellText(x, grid.HeaderRows() + i));
        grid.setCurrentIndex(grid.model()->index(grid.HeaderRows() + i, x));
        // The text as shown, unchanged: the same value.
        TypeHere(QString::fromStdString(grid.CellText(x, grid.HeaderRows() + i)));
        EXPECT_NEAR(line->XValues().Value(i), v, 1e-6);
        // The shown text a day later: a day later.
        TypeHere(QString::fromStdString(cb::rtl::DateTimeToStr(v + 1)));
        EXPECT_NEAR(line->XValues().Value(i), v + 1, 1e-6);
    }
}

// A number is typed as the cells show it, grouped in thousands and with
// the user's decimal separator, or as the program writes it ("1234.5").
TEST_F(ChartGridUse, ANumberShownInACellIsTypedBack) {
    const cb::rtl::TFormatSettings kept = cb::rtl::FormatSettings();
    auto restore = cb::rtl::OnScopeExit([&] { cb::rtl::FormatSettings() = kept; });
    const int y = 2;  // #, Text, Y
    for (const char* locale : {"C", "en_US", "de_DE", "fr_FR"}) {
        SCOPED_TRACE(locale);
        cb::os::LoadRegionalSettings(QLocale(QString::fromLatin1(locale)));
        grid.setCurrentIndex(grid.model()->index(grid.HeaderRows(), y));
        for (const double v : {1234.5, -98765.125, 12.25, 1234567.0}) {
            const std::string shown = cb::rtl::FormatFloat(line->ValueFormat(), v);
            SCOPED_TRACE(shown);
            TypeHere(QString::fromStdString(shown));
            EXPECT_DOUBLE_EQ(line->YValues().Value(0), v);
            EXPECT_EQ(grid.CellText(y, grid.HeaderRows()), shown);
            TypeHere("4321.5");
            EXPECT_DOUBLE_EQ(line->YValues().Value(0), 4321.5);
        }
        // Digits that are not grouped in threes are no number.
        TypeHere(cb::rtl::FormatSettings().DecimalSeparator == ',' ? "12.34.5" : "12,34,5");
        EXPECT_DOUBLE_EQ(line->YValues().Value(0), 4321.5);
    }
}

// Series added or changed elsewhere while a cell is edited show once the
// edit ends, however it ends.
TEST_F(ChartGridUse, WhatChangedDuringAnEditShowsWhenItEnds) {
    for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(end == Qt::Key_Return ? "Enter" : "Escape");
        grid.setCurrentIndex(grid.model()->index(grid.HeaderRows(), 2));
        QTest::keyClick(&grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        const int columns = grid.ColCount();
        TChartSeries* added = chart->AdoptSeries(std::make_unique<cb::chart::TLineSeries>());
        added->AddValue(1);
        added->NotifyDataChanged();
        QTest::keyClick(editor, end);
        QApplication::processEvents();
        EXPECT_FALSE(grid.Editing());
        EXPECT_EQ(grid.ColCount(), columns + 1);
        EXPECT_EQ(grid.ColumnSeries(columns), added);
    }
}

TEST_F(ChartGridUse, AHandlerThatTakesTheEditedSeriesAwayEndsTheEdit) {
    grid.SetShowColors(true);
    const int y = 3;  // #, Colors, Text, Y
    // The value is written, then the handler removes and frees the series.
    grid.OnSetEditText = [&](int, int, const std::string&) {
        if (line) {
            TChartSeries* s = std::exchange(line, nullptr);
            chart->RemoveSeries(s);
            delete s;
        }
    };
    grid.setCurrentIndex(grid.model()->index(grid.HeaderRows() + 1, y));
    TypeHere("42");
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(chart->NumberOfSeries(), 0);
    EXPECT_EQ(grid.ColCount(), 3);  // #, Colors, Text
    // The grid goes on: keys reach it without the series.
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClick(&grid, Qt::Key_Escape);
    grid.viewport()->repaint();
}

}  // namespace
