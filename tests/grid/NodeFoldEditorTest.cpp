// Folding a node while an editor control is open on the current cell.
#include "LifetimeTestSupport.h"
#include "grid/ExtStringGrid.h"
#include "grid/rows/HiddenRowRecords.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <string>

using namespace cb::grid;

// Contracting a node first hides an editor control shown for the current
// cell, whether the group then hides rows or (a group of one row) none;
// the control's value stays in its cell.
TEST(NodeFoldEditor, ContractingHidesAnOpenEditorControl) {
    for (int span : {1, 3}) {
        SCOPED_TRACE("span " + std::to_string(span));
        TExtStringGrid grid;
        grid.resize(400, 300);
        grid.show();
        grid.SetColCount(3);
        grid.SetRowCount(10);
        grid.SetOptions(grid.Options() | goEditing);
        for (int r = 0; r < 10; ++r) grid.SetCellText(1, r, std::to_string(r));
        TCellGraphic* node = grid.CreateCellGraphic(0, 2);
        node->CellType = ctNode;
        node->CellIndex = span;
        grid.OnGetEditorType = [](QObject*, int, int, TEditorType& kind) { kind = edSpinEdit; };
        grid.SetSelection({1, 7, 1, 7});
        grid.ShowCellEditor();
        ASSERT_TRUE(grid.EditorShown());
        ASSERT_EQ(grid.EditorKind(), edSpinEdit);

        grid.ContractNode(2);
        EXPECT_TRUE(node->CellBoolean);
        EXPECT_FALSE(grid.EditorShown());
        EXPECT_EQ(grid.Cells(1, grid.RealToDisplayRow(7)), "7");
    }
}

// The end of the edit may free the grid, or take its rows away: the fold
// stops there.
TEST(NodeFoldEditor, AValidateHandlerThatFreesOrEmptiesTheGrid) {
    for (bool free : {true, false}) {
        SCOPED_TRACE(free ? "freed" : "emptied");
        auto* grid = new TExtStringGrid;
        QPointer<TExtStringGrid> alive(grid);
        grid->resize(400, 300);
        grid->show();
        grid->SetColCount(3);
        grid->SetRowCount(10);
        grid->SetOptions(grid->Options() | goEditing);
        TCellGraphic* node = grid->CreateCellGraphic(0, 2);
        node->CellType = ctNode;
        node->CellIndex = 3;
        grid->OnGetEditorType = [](QObject*, int, int, TEditorType& kind) { kind = edSpinEdit; };
        int calls = 0;
        const auto act = cb::grid::test::FreeOrEmpty(grid, free, calls);
        grid->OnEditingDone = [&](QObject*) { act(); };
        grid->SetSelection({1, 7, 1, 7});
        grid->ShowCellEditor();
        ASSERT_TRUE(grid->EditorShown());
        grid->ContractNode(2);
        cbtest::RunDeferredDeletes();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(alive.isNull(), free);
        if (alive) {
            EXPECT_EQ(grid->HiddenRows().Count(), 0);
            delete grid;
        }
    }
}
