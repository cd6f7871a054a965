// Drags of cells and header columns from one grid to another, driven by
// the mouse, and drops of other programs' data: what each side writes,
// empties and reports, and how the target scrolls while the drag moves.
#include "grid/ExtStringGrid.h"

#include <QApplication>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

QPoint Centre(const TExtStringGrid& g, int col, int row) {
    const TRect r = g.GetPlainCellRect(col, row);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

constexpr Qt::DropActions kActions = Qt::CopyAction | Qt::MoveAction;

// Enter, one move and the drop at one point, as the drag loop sends them;
// the action the drop took (IgnoreAction when refused).
Qt::DropAction Drop(QWidget* target, const QMimeData& data, QPoint at, Qt::KeyboardModifiers keys = {}) {
    QPointer<QWidget> alive(target);
    QDragEnterEvent enter(at, kActions, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &enter);
    if (!alive || !enter.isAccepted()) return Qt::IgnoreAction;
    QDragMoveEvent move(at, kActions, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &move);
    if (!alive) return Qt::IgnoreAction;
    QDropEvent drop(QPointF(at), kActions, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// A grid whose drag loop carries its data to Target at At, holding Keys.
class TSourceGrid : public TExtStringGrid {
public:
    QWidget* Target = nullptr;
    QPoint At;
    Qt::KeyboardModifiers Keys;
    std::string Text, Column, Rich;

protected:
    Qt::DropAction ExecDrag(QMimeData* data, Qt::DropActions, Qt::DropAction) override {
        Text = data->text().toStdString();
        Rich = data->data(kRichTextMimeType).toStdString();
        Column = data->data(kGridColumnMimeType).toStdString();
        const Qt::DropAction action = Target ? Drop(Target, *data, At, Keys) : Qt::IgnoreAction;
        delete data;
        return action;
    }
};

void Shape(TExtStringGrid& g, int cols, int rows) {
    g.resize(400, 300);
    g.SetColCount(cols);
    g.SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) g.SetCells(c, r, std::to_string(c) + ":" + std::to_string(r));
}

// A press on the cell and a move far enough to start the drag.
void DragFrom(TExtStringGrid& g, QPoint p) {
    QTest::mousePress(&g, Qt::LeftButton, {}, p);
    QTest::mouseMove(&g, p + QPoint(0, 12));
    QTest::mouseMove(&g, p + QPoint(0, 24));
    QTest::mouseRelease(&g, Qt::LeftButton, {}, p + QPoint(0, 24));
}

}  // namespace

// Selected cells dragged onto another grid land at the drop cell; a move
// empties them in the source unless OleCopyAlways, a drag holding Ctrl
// copies, and the source hears the effect.
TEST(DragDropBetweenGrids, CellsDraggedOntoAnotherGridMoveOrCopy) {
    const struct {
        const char* name;
        bool copyAlways;
        Qt::KeyboardModifiers keys;
        Qt::DropAction effect;
    } cases[] = {
        {"move", false, {}, Qt::MoveAction},
        {"move, copy always", true, {}, Qt::MoveAction},
        {"Ctrl held", false, Qt::ControlModifier, Qt::CopyAction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSourceGrid a;
        TExtStringGrid b;
        Shape(a, 5, 6);
        Shape(b, 5, 6);
        a.DragDropSettings.OleDropSource = true;
        a.DragDropSettings.OleCopyAlways = c.copyAlways;
        b.DragDropSettings.OleDropTarget = true;
        a.show();
        b.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
        a.Target = &b;
        a.At = Centre(b, 1, 1);
        a.Keys = c.keys;
        std::vector<std::string> heard;
        a.OnOleDragStart = [&](QObject*, int row, int col) {
            heard.push_back("start " + std::to_string(row) + "," + std::to_string(col));
        };
        a.OnOleDragStop = [&](QObject*, Qt::DropAction effect) { heard.push_back("stop " + std::to_string(effect)); };
        b.OnOleDropped = [&](QObject*, const TGridRect& r) {
            heard.push_back("dropped " + std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" +
                            std::to_string(r.Right) + "," + std::to_string(r.Bottom));
        };
        a.SetSelection({2, 2, 3, 3});
        DragFrom(a, Centre(a, 2, 2));
        EXPECT_EQ(a.Text, "2:2\t3:2\r\n2:3\t3:3");
        EXPECT_EQ(heard,
                  (std::vector<std::string>{"start 2,2", "dropped 1,1-2,2", "stop " + std::to_string(c.effect)}));
        EXPECT_EQ((std::vector<std::string>{b.Cells(1, 1), b.Cells(2, 1), b.Cells(1, 2), b.Cells(2, 2)}),
                  (std::vector<std::string>{"2:2", "3:2", "2:3", "3:3"}));
        const bool emptied = c.effect == Qt::MoveAction && !c.copyAlways;
        for (const auto& [col, row] : {std::pair{2, 2}, {3, 2}, {2, 3}, {3, 3}})
            EXPECT_EQ(a.Cells(col, row).empty(), emptied) << col << "," << row;
        EXPECT_EQ(a.Cells(1, 2), "1:2") << "cells outside the selection stay";
    }
}

// A header cell dragged onto another grid's header reports the column to
// that grid, which moves nothing itself; onto a data row it is refused.
TEST(DragDropBetweenGrids, AHeaderColumnDraggedOntoAnotherGrid) {
    for (const int row : {0, 2}) {
        SCOPED_TRACE(row);
        TSourceGrid a;
        TExtStringGrid b;
        Shape(a, 5, 6);
        Shape(b, 5, 6);
        a.DragDropSettings.OleDropSource = true;
        a.DragDropSettings.OleColumnDragDrop = true;
        b.DragDropSettings.OleDropTarget = true;
        b.DragDropSettings.OleColumnDragDrop = true;
        a.show();
        b.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
        a.Target = &b;
        a.At = Centre(b, 2, row);
        std::vector<int> dropped;
        b.OnOleDropCol = [&](QObject*, int r, int c, int dragged) { dropped = {r, c, dragged}; };
        Qt::DropAction stopped = Qt::IgnoreAction;
        a.OnOleDragStop = [&](QObject*, Qt::DropAction effect) { stopped = effect; };
        DragFrom(a, Centre(a, 3, 0));
        EXPECT_EQ(a.Column, "3");
        const std::vector<int> expected = row == 0 ? std::vector<int>{0, 2, 3} : std::vector<int>{};
        EXPECT_EQ(dropped, expected);
        EXPECT_EQ(stopped, row == 0 ? Qt::MoveAction : Qt::IgnoreAction);
        EXPECT_EQ(b.Cells(2, 1), "2:1");
        EXPECT_EQ(a.Cells(3, 1), "3:1");
    }
}

// Text from another program with characters beyond 16 bits lands whole,
// each field in its cell.
TEST(DragDropBetweenGrids, TextWithCharactersBeyondSixteenBits) {
    TExtStringGrid g;
    Shape(g, 5, 6);
    g.DragDropSettings.OleDropTarget = true;
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QMimeData data;
    data.setText(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                   "b\t\xF0\x90\x8D\x88\r\nc"));
    EXPECT_EQ(Drop(&g, data, Centre(g, 1, 1)), Qt::MoveAction);
    EXPECT_EQ(g.GetWideCellText(1, 1), std::u16string(u"a\U0001F600b"));
    EXPECT_EQ(g.GetWideCellText(2, 1), std::u16string(u"\U00010348"));
    EXPECT_EQ(g.Cells(1, 2), "c");
}

// What a drop takes, by its kind, the settings and the cell under it.
TEST(DragDropBetweenGrids, WhatADropTakes) {
    QTemporaryDir dir;
    const std::string csv = dir.filePath("report.csv").toStdString();
    std::ofstream(csv) << "x,y\n";
    const std::string txt = dir.filePath("notes.txt").toStdString();
    std::ofstream(txt) << "a";
    enum {
        kText,
        kRich,
        kFile,
        kTxtFile,
        kColumn
    };
    const struct {
        const char* name;
        int kind;
        bool acceptText, acceptFiles, rtf;
        int col, row;
        bool taken;
    } cases[] = {
        {"text", kText, true, true, false, 1, 1, true},
        {"text, not accepted", kText, false, true, false, 1, 1, false},
        {"text over the fixed row", kText, true, true, false, 1, 0, false},
        {"text over the fixed column", kText, true, true, false, 0, 1, true},
        {"rich text without OleDropRTF", kRich, true, true, false, 1, 1, false},
        {"rich text", kRich, true, true, true, 1, 1, true},
        {"rich text, text not accepted", kRich, false, true, true, 1, 1, false},
        {"a file", kFile, true, true, false, 1, 1, true},
        {"a file, not accepted", kFile, true, false, false, 1, 1, false},
        {"a file the grid does not import", kTxtFile, true, true, false, 1, 1, false},
        {"a column over a data row", kColumn, true, true, false, 2, 2, false},
        {"a column over a header", kColumn, true, true, false, 2, 0, true},
        {"a column over the fixed column's header", kColumn, true, true, false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid g;
        Shape(g, 6, 8);
        g.DragDropSettings.OleDropTarget = true;
        g.DragDropSettings.OleAcceptText = c.acceptText;
        g.DragDropSettings.OleAcceptFiles = c.acceptFiles;
        g.DragDropSettings.OleDropRTF = c.rtf;
        g.DragDropSettings.OleColumnDragDrop = true;
        g.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        int heard = 0;
        g.OnOleDropCol = [&](QObject*, int, int, int) { ++heard; };
        if (c.kind == kFile || c.kind == kTxtFile)
            g.OnOleDropFile = [&](QObject*, int, int, const std::string&, bool&) { ++heard; };
        else
            g.OnOleDrop = [&](QObject*, int, int, const std::string&, bool&) { ++heard; };
        QMimeData data;
        if (c.kind == kText) data.setText("q");
        if (c.kind == kRich) data.setData(kRichTextMimeType, "{\\rtf1 x}");
        if (c.kind == kFile) data.setUrls({QUrl::fromLocalFile(QString::fromStdString(csv))});
        if (c.kind == kTxtFile) data.setUrls({QUrl::fromLocalFile(QString::fromStdString(txt))});
        if (c.kind == kColumn) data.setData(kGridColumnMimeType, "3");
        const Qt::DropAction action = Drop(&g, data, Centre(g, c.col, c.row));
        // A file is read, never moved.
        EXPECT_EQ(action, !c.taken ? Qt::IgnoreAction : c.kind == kFile ? Qt::CopyAction : Qt::MoveAction);
        EXPECT_EQ(heard, c.taken || c.kind == kTxtFile ? 1 : 0);
    }
}

// A drag of text that enters over the top row scrolls the grid up one row
// for each move there (and asks OnOleDragOver once for each), not one more
// for the entry itself; below the last visible row it scrolls down.
TEST(DragDropBetweenGrids, ADragOverTheEdgesScrollsOneRowAMove) {
    TExtStringGrid g;
    g.resize(300, 200);
    g.SetColCount(4);
    g.SetRowCount(50);
    g.DragDropSettings.OleDropTarget = true;
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.SetTopRow(10);
    int asked = 0;
    g.OnOleDragOver = [&](QObject*, int, int, bool&) { ++asked; };
    QMimeData data;
    data.setText("a");
    const QPoint top = Centre(g, 1, 0);
    QDragEnterEvent enter(top, kActions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&g, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(top, kActions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&g, &move);
    EXPECT_EQ(g.TopRow(), 9);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(move.isAccepted()) << "the fixed row takes no drop";
    QDragMoveEvent again(top, kActions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&g, &again);
    EXPECT_EQ(g.TopRow(), 8);
    const int below = g.TopRow() + g.VisibleRowCount();
    const TRect r = g.GetPlainCellRect(1, below);
    ASSERT_LT(r.Top, g.height() - 2) << "the row below the last visible shows in part";
    const QPoint bottom((r.Left + r.Right) / 2, (r.Top + std::min(r.Bottom, g.height() - 2)) / 2);
    QDragMoveEvent down(bottom, kActions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&g, &down);
    EXPECT_EQ(g.TopRow(), 9);
    QDragLeaveEvent leave;
    QApplication::sendEvent(&g, &leave);
}

// A drop the target refuses (its OnOleDrop, its OnOleDragOver, a drop
// cell its handler took away) or that takes nothing reports no effect:
// the grid the cells came from keeps them.
TEST(DragDropBetweenGrids, ARefusedDropLeavesTheSourceCells) {
    const struct {
        const char* name;
        std::function<void(TExtStringGrid&)> refuse;
    } cases[] = {
        {"OnOleDrop refuses",
         [](TExtStringGrid& b) {
             b.OnOleDrop = [](QObject*, int, int, const std::string&, bool& allow) { allow = false; };
         }},
        {"OnOleDragOver refuses",
         [](TExtStringGrid& b) { b.OnOleDragOver = [](QObject*, int, int, bool& allow) { allow = false; }; }},
        {"OnOleDrop takes the drop cell away",
         [](TExtStringGrid& b) {
             b.OnOleDrop = [&b](QObject*, int, int, const std::string&, bool&) { b.SetRowCount(1); };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSourceGrid a;
        TExtStringGrid b;
        Shape(a, 5, 6);
        Shape(b, 5, 6);
        a.DragDropSettings.OleDropSource = true;
        b.DragDropSettings.OleDropTarget = true;
        c.refuse(b);
        a.show();
        b.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
        a.Target = &b;
        a.At = Centre(b, 1, 1);
        bool stopped = false;
        a.OnOleDragStop = [&](QObject*, Qt::DropAction) { stopped = true; };
        a.SetSelection({2, 2, 3, 3});
        DragFrom(a, Centre(a, 2, 2));
        EXPECT_EQ(a.Text, "2:2\t3:2\r\n2:3\t3:3") << "the drag ran";
        EXPECT_FALSE(stopped) << "a drag that moved nothing stops unheard";
        EXPECT_EQ((std::vector<std::string>{a.Cells(2, 2), a.Cells(3, 2), a.Cells(2, 3), a.Cells(3, 3)}),
                  (std::vector<std::string>{"2:2", "3:2", "2:3", "3:3"}));
    }
}

// Between grids that take rich text, rich text goes only with a drag of
// the one cell that holds it; a block goes whole as text, and the move
// empties only what landed.
TEST(DragDropBetweenGrids, RichTextGoesWithADragOfOneRichCell) {
    const std::string rtf = "{\\rtf1 rich}";
    const struct {
        const char* name;
        TGridRect block;
        bool rich;  // the pressed cell holds rich text
        std::string offered;
        std::vector<std::string> landed;  // (1,1), (2,1), (1,2), (2,2)
    } cases[] = {
        {"a block of plain cells", {2, 2, 3, 3}, false, "", {"2:2", "3:2", "2:3", "3:3"}},
        // In a block a rich cell goes as its plain text, as copies take it.
        {"a block led by a rich cell", {2, 2, 3, 3}, true, "", {"rich", "3:2", "2:3", "3:3"}},
        {"one plain cell", {2, 2, 2, 2}, false, "", {"2:2", "", "", ""}},
        {"one rich cell", {2, 2, 2, 2}, true, rtf, {rtf, "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSourceGrid a;
        TExtStringGrid b;
        Shape(a, 5, 6);
        Shape(b, 5, 6);
        for (int r = 1; r < 3; ++r)
            for (int col = 1; col < 3; ++col) b.SetCells(col, r, "");
        if (c.rich) a.SetCells(2, 2, rtf);
        a.DragDropSettings.OleDropSource = true;
        a.DragDropSettings.OleDropRTF = true;
        b.DragDropSettings.OleDropTarget = true;
        b.DragDropSettings.OleDropRTF = true;
        a.show();
        b.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
        a.Target = &b;
        a.At = Centre(b, 1, 1);
        a.SetSelection(c.block);
        DragFrom(a, Centre(a, 2, 2));
        EXPECT_EQ(a.Rich, c.offered);
        EXPECT_EQ((std::vector<std::string>{b.Cells(1, 1), b.Cells(2, 1), b.Cells(1, 2), b.Cells(2, 2)}), c.landed);
        for (int r = c.block.Top; r <= c.block.Bottom; ++r)
            for (int col = c.block.Left; col <= c.block.Right; ++col)
                EXPECT_EQ(a.Cells(col, r), "") << "moved: " << col << "," << r;
    }
}

// A drop onto the cell being edited: the editor ends first, so the text it
// held no longer overwrites the dropped one when it ends later; a drop
// elsewhere keeps the edit.
TEST(DragDropBetweenGrids, ADropOntoTheEditedCellOutlastsTheEditor) {
    const struct {
        const char* name;
        bool rich;
        int col, row;                // the drop cell
        std::string edited, beside;  // (2,3) and (3,3) at the end
    } cases[] = {
        {"text onto the edited cell", false, 2, 3, "dropped", "x"},
        {"a block covering the edited cell", false, 1, 2, "x", "3:3"},
        {"rich text onto the edited cell", true, 2, 3, "{\\rtf1 dropped}", "3:3"},
        {"text elsewhere", false, 3, 4, "2:3Z", "3:3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid g;
        Shape(g, 6, 8);
        g.SetOptions(g.Options() | goEditing);
        g.DragDropSettings.OleDropTarget = true;
        g.DragDropSettings.OleDropRTF = true;
        g.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        g.FocusCell(2, 3, true);
        g.ShowCellEditor();
        ASSERT_TRUE(g.EditorShown());
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, "Z");
        QMimeData data;
        if (c.rich)
            data.setData(kRichTextMimeType, "{\\rtf1 dropped}");
        else if (c.col == 1)
            data.setText("a\tb\r\nc\tx");
        else
            data.setText("dropped\tx");
        EXPECT_NE(Drop(&g, data, Centre(g, c.col, c.row)), Qt::IgnoreAction);
        if (g.EditorShown() && QApplication::focusWidget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(g.EditorShown());
        EXPECT_EQ(g.Cells(2, 3), c.edited);
        EXPECT_EQ(g.Cells(3, 3), c.beside);
    }
}

// A block dropped where only part of it fits (at the last row, at the
// last column) writes what fits and is a copy: the source keeps its cells.
// Where nothing fits (under the header of a grid of only its header row)
// the drop takes nothing.
TEST(DragDropBetweenGrids, ABlockThatDoesNotFitIsACopy) {
    const struct {
        const char* name;
        int rows;  // of the target
        bool headerOnly;
        int col, row;  // the drop cell
        Qt::DropAction effect;
        std::vector<std::string> landed;  // (col, row), (col + 1, row)
    } cases[] = {
        {"on the last row", 6, false, 1, 5, Qt::CopyAction, {"2:2", "3:2"}},
        {"on the last column", 6, false, 4, 1, Qt::CopyAction, {"2:2", ""}},
        {"under the header of a header-only grid", 1, true, 1, 0, Qt::IgnoreAction, {"", ""}},
        {"where it fits", 6, false, 1, 1, Qt::MoveAction, {"2:2", "3:2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSourceGrid a;
        TExtStringGrid b;
        Shape(a, 5, 6);
        b.resize(400, 300);
        b.SetColCount(5);
        b.SetRowCount(c.rows);
        b.SetFixedRowAlways(c.headerOnly);
        a.DragDropSettings.OleDropSource = true;
        b.DragDropSettings.OleDropTarget = true;
        a.show();
        b.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
        a.Target = &b;
        a.At = Centre(b, c.col, c.row);
        Qt::DropAction stopped = Qt::IgnoreAction;
        a.OnOleDragStop = [&](QObject*, Qt::DropAction effect) { stopped = effect; };
        a.SetSelection({2, 2, 3, 4});
        DragFrom(a, Centre(a, 2, 2));
        EXPECT_EQ(stopped, c.effect);
        const int row = c.headerOnly ? 1 : c.row;
        const auto at = [&b](int col, int r) { return col < b.ColCount() && r < b.RowCount() ? b.Cells(col, r) : ""; };
        EXPECT_EQ((std::vector<std::string>{at(c.col, row), at(c.col + 1, row)}), c.landed);
        const bool emptied = c.effect == Qt::MoveAction;
        for (int r = 2; r <= 4; ++r)
            for (int col = 2; col <= 3; ++col) EXPECT_EQ(a.Cells(col, r).empty(), emptied) << col << "," << r;
    }
}
