// Cells whose text holds TABs, line breaks or a leading quote go through the
// clipboard's plain text, and through a drag of cells, quoted as spreadsheets
// quote them, and come back as one cell each: copied and pasted with the
// grid's keys, dragged with the mouse and dropped on another grid.
#include "grid/ExtStringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace cb::grid;

namespace {

void Key(TExtStringGrid& grid, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(&grid, &press);
}

void MakeEditable(TExtStringGrid& grid, int cols, int rows) {
    grid.resize(500, 400);
    grid.SetColCount(cols);
    grid.SetRowCount(rows);
    grid.SetOptions(grid.Options() | goEditing | goRangeSelect);
    grid.Navigation.AllowClipboardShortCuts = true;
    grid.Navigation.AllowClipboardColGrow = true;
    grid.Navigation.AllowClipboardRowGrow = true;
}

QPoint Centre(const TExtStringGrid& g, int col, int row) {
    const TRect r = g.GetPlainCellRect(col, row);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// A grid whose drags are dropped at once on another grid, at a point.
class TDragSource : public TExtStringGrid {
public:
    QPointer<TExtStringGrid> Target;
    QPoint At;

protected:
    Qt::DropAction ExecDrag(QMimeData* data, Qt::DropActions actions, Qt::DropAction) override {
        const std::unique_ptr<QMimeData> held(data);
        if (!Target) return Qt::IgnoreAction;
        QDragEnterEvent enter(At, actions, held.get(), Qt::LeftButton, {});
        QApplication::sendEvent(Target.data(), &enter);
        QDragMoveEvent move(At, actions, held.get(), Qt::LeftButton, {});
        QApplication::sendEvent(Target.data(), &move);
        QDropEvent drop(QPointF(At), Qt::CopyAction, held.get(), Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(Target.data(), &drop);
        return Qt::CopyAction;
    }
};

}  // namespace

TEST(TabTextQuoting, CellsWithTabsAndLineBreaksRoundTripThroughCopyAndPaste) {
    const std::string wide(100000, 'w');
    const std::vector<std::string> texts = {
        "a\tb",
        "line one\r\nline two",
        "lf\nonly",
        "cr\ronly",
        "\"quoted\" at the start",
        "say \"hi\"\tthen\ttabs",
        "\"",
        "\t",
        "\r\n",
        "ends with a break\n",
        "plain",
        "",
        "\xF0\x9F\x98\x80\tabove U+FFFF",
        wide + "\t" + wide,
    };
    TExtStringGrid grid;
    MakeEditable(grid, 4, int(texts.size()) + 2);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        grid.SetCells(1, int(i) + 1, texts[i]);
        grid.SetCells(2, int(i) + 1, "right of " + std::to_string(i));
    }
    const int last = int(texts.size());
    grid.SetSelection({1, 1, 2, last});
    Key(grid, Qt::Key_C);

    // Into another grid, at another place.
    TExtStringGrid target;
    MakeEditable(target, 2, 2);
    target.SetSelection({1, 1, 1, 1});
    Key(target, Qt::Key_V);
    ASSERT_EQ(target.ColCount(), 3) << "two columns, not one per TAB";
    ASSERT_EQ(target.RowCount(), last + 1) << "one row per copied row, not per line break";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        EXPECT_EQ(target.Cells(1, int(i) + 1), texts[i]);
        EXPECT_EQ(target.Cells(2, int(i) + 1), "right of " + std::to_string(i));
    }

    // One cell alone, as the last field of the text.
    for (const std::string& text : {texts[1], texts[3], texts[9]}) {
        SCOPED_TRACE(text);
        grid.SetCells(1, 1, text);
        grid.SetSelection({1, 1, 1, 1});
        Key(grid, Qt::Key_C);
        grid.SetSelection({3, 2, 3, 2});
        Key(grid, Qt::Key_V);
        EXPECT_EQ(grid.Cells(3, 2), text);
        EXPECT_EQ(grid.Cells(3, 3), "") << "nothing spilled into the next row";
    }
}

// Texts from other programs: a field is quoted only when its quotes close
// right before a TAB, a line break or the end; otherwise it stands as it is.
TEST(TabTextQuoting, PastedTextReadsQuotedFieldsAndLeavesOtherQuotes) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::vector<std::string>> cells;  // rows of fields from (1, 1)
    } cases[] = {
        {"quoted tab", "\"x\ty\"\tz", {{"x\ty", "z"}}},
        {"quoted break over rows", "\"a\r\nb\"\tc\r\nd\te\r\n", {{"a\r\nb", "c"}, {"d", "e"}}},
        {"doubled quote", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        {"empty quoted", "\"\"\tq", {{"", "q"}}},
        {"quote inside", "a\"b\tc", {{"a\"b", "c"}}},
        {"unclosed", "\"open\tfield", {{"\"open", "field"}}},
        {"text after closing", "\"a\"b\tc", {{"\"a\"b", "c"}}},
        {"unclosed over a break", "\"x\r\ny", {{"\"x"}, {"y"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid grid;
        MakeEditable(grid, 2, 2);
        QApplication::clipboard()->setText(QString::fromStdString(c.text));
        grid.SetSelection({1, 1, 1, 1});
        Key(grid, Qt::Key_V);
        ASSERT_EQ(grid.RowCount(), 1 + int(c.cells.size()));
        for (std::size_t r = 0; r < c.cells.size(); ++r)
            for (std::size_t f = 0; f < c.cells[r].size(); ++f)
                EXPECT_EQ(grid.Cells(1 + int(f), 1 + int(r)), c.cells[r][f]) << r << "," << f;
    }
}

// A block of such cells dragged from one grid to another lands cell for cell.
TEST(TabTextQuoting, DraggedCellsWithTabsAndLineBreaksLandAsTheyWere) {
    const std::vector<std::vector<std::string>> block = {
        {"a\tb", "line one\r\nline two"},
        {"\"quoted\"", "plain"},
        {"\xF0\x9F\x98\x80\n", "\t\t"},
    };
    TDragSource source;
    TExtStringGrid target;
    source.resize(500, 300);
    target.resize(500, 300);
    for (TExtStringGrid* g : {static_cast<TExtStringGrid*>(&source), &target}) {
        g->SetColCount(4);
        g->SetRowCount(5);
    }
    for (std::size_t r = 0; r < block.size(); ++r)
        for (std::size_t c = 0; c < block[r].size(); ++c) source.SetCells(1 + int(c), 1 + int(r), block[r][c]);
    source.DragDropSettings.OleDropSource = true;
    target.DragDropSettings.OleDropTarget = true;
    source.show();
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    source.Target = &target;
    source.At = Centre(target, 1, 1);
    source.SetSelection({1, 1, 2, 3});
    const QPoint p = Centre(source, 2, 2);
    QTest::mousePress(&source, Qt::LeftButton, {}, p);
    QTest::mouseMove(&source, p + QPoint(0, 10));
    QTest::mouseRelease(&source, Qt::LeftButton, {}, p + QPoint(0, 10));
    EXPECT_EQ(target.RowCount(), 5);
    for (std::size_t r = 0; r < block.size(); ++r)
        for (std::size_t c = 0; c < block[r].size(); ++c)
            EXPECT_EQ(target.Cells(1 + int(c), 1 + int(r)), block[r][c]) << r << "," << c;
    EXPECT_EQ(target.Cells(3, 1), "") << "no field spilled into the next column";
    EXPECT_EQ(target.Cells(1, 4), "") << "no line spilled into the next row";
}
