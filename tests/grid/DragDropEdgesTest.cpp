// Drops whose handlers free the grid or take its rows and columns away
// while the drop is under way.
#include "LifetimeTestSupport.h"
#include "grid/ExtStringGrid.h"

#include <QApplication>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <fstream>

using namespace cb::grid;

namespace {

QPoint Centre(const TExtStringGrid& g, int col, int row) {
    const TRect r = g.GetPlainCellRect(col, row);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// Sends the enter, move and drop events straight to the target, as the drag loop would, and
// returns nothing. It does not check whether each event was accepted, so the drop is sent even
// after a refused enter. The cases then look at the grid's state instead.
void Drop(QWidget* target, const QMimeData& data, QPoint at) {
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QPointer<QWidget> alive(target);
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    // A QPointer becomes null once its QObject is destroyed. If a handler freed the grid during
    // the enter, the move and drop events are not sent to the freed widget.
    if (!alive) return;
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    if (!alive) return;
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
}

// A grid whose drags end at once with a move.
class TDragGrid : public TExtStringGrid {
protected:
    // Frees the mime data it is handed and reports a move without any target. This makes every
    // drag end within the mouse sequence, and the source runs its end-of-drag work, OnOleDragStop
    // included, straight away.
    Qt::DropAction ExecDrag(QMimeData* data, Qt::DropActions, Qt::DropAction) override {
        delete data;
        return Qt::MoveAction;
    }
};

// Chooses what the drop carries: plain text, rich text under kRichTextMimeType, a column number
// under kGridColumnMimeType, or a file URL.
enum TKind {
    kText,
    kRich,
    kColumn,
    kFile
};

}  // namespace

// Each handler of a drop frees the grid; the drop ends there without
// touching it.
TEST(DragDropEdges, AHandlerThatFreesTheGridEndsTheDrop) {
    // The temporary directory removes the written CSV when the test ends. The file only has to
    // exist for the file-drop cases.
    QTemporaryDir dir;
    const std::string csv = dir.filePath("report.csv").toStdString();
    std::ofstream(csv) << "a,b\n";
    const struct {
        const char* name;
        TKind kind;
        int handler;  // 0 drag over, 1 drop, 2 dropped, 3 drop column, 4 drop file
    } cases[] = {
        {"drag over, text", kText, 0}, {"drop, text", kText, 1},          {"dropped, text", kText, 2},
        {"drop, rich text", kRich, 1}, {"drop column", kColumn, 3},       {"drop file", kFile, 4},
        {"drop, csv file", kFile, 1},  {"drag over, column", kColumn, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The grid is made with new because the handler under test deletes it. The QPointer then
        // shows whether it survived.
        auto* g = new TExtStringGrid;
        QPointer<TExtStringGrid> alive(g);
        g->resize(400, 300);
        g->SetColCount(5);
        g->SetRowCount(6);
        g->DragDropSettings.OleDropTarget = true;
        g->DragDropSettings.OleDropRTF = true;
        g->DragDropSettings.OleColumnDragDrop = true;
        g->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g));
        // Captures the raw pointer by value. Whichever handler the switch installs calls it, so
        // the grid is deleted from inside that callback.
        const auto free = [g] { delete g; };
        switch (c.handler) {
        case 0:
            g->OnOleDragOver = [free](QObject*, int, int, bool&) { free(); };
            break;
        case 1:
            g->OnOleDrop = [free](QObject*, int, int, const std::string&, bool&) { free(); };
            break;
        case 2:
            g->OnOleDropped = [free](QObject*, const TGridRect&) { free(); };
            break;
        case 3:
            g->OnOleDropCol = [free](QObject*, int, int, int) { free(); };
            break;
        case 4:
            g->OnOleDropFile = [free](QObject*, int, int, const std::string&, bool&) { free(); };
            break;
        }
        QMimeData data;
        // The 2x2 text block lands at (2,3). Column data is aimed at header row 0 instead.
        QPoint at = Centre(*g, 2, 3);
        switch (c.kind) {
        case kText:
            data.setText("1\t2\r\n3\t4");
            break;
        case kRich:
            data.setData(kRichTextMimeType, "{\\rtf1 x}");
            break;
        case kColumn:
            data.setData(kGridColumnMimeType, "3");
            at = Centre(*g, 2, 0);
            break;
        case kFile:
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(csv))});
            break;
        }
        Drop(g, data, at);
        EXPECT_TRUE(cbtest::WentOnceCallsAreOver(alive));
        // Deletes the grid if no handler did. When it was freed, alive.data() is null and deleting
        // null does nothing.
        delete alive.data();
    }
}

// A drop handler that shrinks the grid under the drop point: the drop
// writes what still fits and selects nothing outside the grid.
TEST(DragDropEdges, AHandlerThatShrinksTheGrid) {
    const struct {
        const char* name;
        TKind kind;
        int cols, rows;  // left by the handler
        bool insertRows;
    } cases[] = {
        {"text, one column left", kText, 1, 6, false},    {"text, one row left", kText, 5, 1, false},
        {"text, one cell left", kText, 1, 1, false},      {"text, one cell left, inserting", kText, 1, 1, true},
        {"rich text, one cell left", kRich, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid g;
        g.resize(400, 300);
        g.SetColCount(5);
        g.SetRowCount(6);
        g.DragDropSettings.OleDropTarget = true;
        g.DragDropSettings.OleDropRTF = true;
        g.DragDropSettings.OleInsertRows = c.insertRows;
        g.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        // Shrinks the grid from inside OnOleDrop, before the data is written. A 2x2 block aimed at
        // (2,3) in a 5x6 grid would cover columns 2-3 and rows 3-4. With one column or one row
        // left, all of that lies outside the grid.
        g.OnOleDrop = [&](QObject*, int, int, const std::string&, bool&) {
            g.SetColCount(c.cols);
            g.SetRowCount(c.rows);
        };
        // Stays at -9 unless OnOleDropped reports the rectangle that was written.
        TGridRect dropped{-9, -9, -9, -9};
        g.OnOleDropped = [&](QObject*, const TGridRect& r) { dropped = r; };
        QMimeData data;
        if (c.kind == kText)
            data.setText("1\t2\r\n3\t4");
        else
            data.setData(kRichTextMimeType, "{\\rtf1 x}");
        Drop(&g, data, Centre(g, 2, 3));
        EXPECT_EQ(g.ColCount(), c.cols);
        // The selection is checked in every case. A drop usually selects what it wrote, and here
        // that must be clipped to the shrunken grid.
        const TGridRect s = g.Selection();
        EXPECT_LT(s.Right, g.ColCount());
        EXPECT_LT(s.Bottom, g.RowCount());
        // Only the text cases check the reported rectangle. It must be ordered and end inside the
        // remaining columns.
        if (c.kind == kText) {
            EXPECT_LT(dropped.Right, g.ColCount());
            EXPECT_LE(dropped.Left, dropped.Right);
        }
    }
}

// Each handler of a drag of cells (or of a header's column) frees the grid
// or takes the pressed cell away: the drag ends there.
TEST(DragDropEdges, AHandlerOfTheDragSourceThatFreesOrShrinksTheGrid) {
    const struct {
        const char* name;
        int handler;  // 0 OnOleDrag, 1 OnOleDragStart, 2 OnOleDragStop
        bool shrink;  // else free
        bool header;
    } cases[] = {
        {"drag frees", 0, false, false},
        {"drag start frees", 1, false, false},
        {"drag stop frees", 2, false, false},
        {"drag start shrinks", 1, true, false},
        {"header: drag start frees", 1, false, true},
        {"header: drag start shrinks", 1, true, true},
        {"header: drag stop frees", 2, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A TDragGrid, so a drag completes inside the mouse sequence without a target.
        auto* g = new TDragGrid;
        QPointer<TExtStringGrid> alive(g);
        g->resize(400, 300);
        g->SetColCount(5);
        g->SetRowCount(6);
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 5; ++col) g->SetCells(col, r, "x");
        g->DragDropSettings.OleDropSource = true;
        g->DragDropSettings.OleColumnDragDrop = c.header;
        g->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g));
        // Copies g and the case by value, so the handler works after the loop's locals change.
        // Shrinking to 1x1 removes the pressed cell, (3,4) or header cell (3,0).
        const auto act = [g, c] {
            if (c.shrink) {
                g->SetColCount(1);
                g->SetRowCount(1);
            } else {
                delete g;
            }
        };
        bool stopped = false;
        if (c.handler == 0) g->OnOleDrag = [act](QObject*, int, int, const std::string&, bool&) { act(); };
        if (c.handler == 1) g->OnOleDragStart = [act](QObject*, int, int) { act(); };
        g->OnOleDragStop = [&, act](QObject*, Qt::DropAction) {
            stopped = true;
            if (c.handler == 2) act();
        };
        const QPoint p = Centre(*g, 3, c.header ? 0 : 4);
        // The click first selects the body cell, so the following press lands on a selection and
        // can start a cell drag. A header press needs no selection.
        if (!c.header) QTest::mouseClick(g, Qt::LeftButton, {}, p);  // selects the cell
        QTest::mousePress(g, Qt::LeftButton, {}, p);
        // Each later mouse event is guarded, because a handler may have deleted the grid during
        // the press or the move.
        if (alive) QTest::mouseMove(g, p + QPoint(0, 10));
        if (alive) QTest::mouseRelease(g, Qt::LeftButton, {}, p + QPoint(0, 10));
        // A shrinking handler must leave the grid alive. A freeing one is checked through the
        // lifetime helper.
        EXPECT_TRUE(c.shrink ? bool(alive) : cbtest::WentOnceCallsAreOver(alive));
        if (c.shrink) {
            EXPECT_FALSE(stopped) << "no drag starts from a cell that went";
        }
        delete alive.data();
    }
}
