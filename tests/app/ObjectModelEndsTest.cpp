// The object model as the program reaches it through the start-up cube's
// connection, at the ends of what each call accepts: every collection and
// the cellset's cells at INT_MIN, -1, the count and INT_MAX give the
// model's error, never a read outside, and what stands inside reads whole.
#include "MDXTestSupport.h"
#include "app/core/cube/CubeConnection.h"
#include "olap/adomd/Adomd.h"

#include <gtest/gtest.h>

#include <climits>

using namespace cb::app;
using cb::olap::EOlapError;

namespace {

// Each index outside 0 .. count - 1 throws the model's error.
template <class T>
void ExpectEnds(const cb::olap::Collection<T>& items, const std::string& what) {
    SCOPED_TRACE(what);
    // The indexes lie just outside both ends of the range and at the int limits. Count()+1 and
    // INT_MAX also catch a check made only against the count, and INT_MIN catches one that rejects
    // only -1.
    for (int index : {INT_MIN, -1, items.Count(), items.Count() + 1, INT_MAX})
        EXPECT_THROW(items.Item(index), EOlapError) << index;
    // Only the first three entries are read, so long member lists stay quick; an empty collection
    // skips this loop.
    for (int index = 0; index < items.Count() && index < 3; ++index) EXPECT_TRUE(items.Item(index));
}

}  // namespace

TEST(ObjectModelEnds, CollectionsAndCellsAtTheEndsOfTheirIndexes) {
    cbtest::TTestContext app;
    auto connection = cbtest::OpenLocalCube(cbtest::SampleCubePath(), app.Context());
    ASSERT_TRUE(connection->Active);
    const auto defs = connection->GetCubeDefs();
    ASSERT_TRUE(defs);
    ExpectEnds(*defs, "cube definitions");
    // An out-of-range CubeIndex yields a null definition, not an error. Index 1 counts as outside,
    // so the sample file is taken to hold one cube.
    for (int index : {INT_MIN, -1, 1, INT_MAX}) {
        connection->CubeIndex = index;
        EXPECT_EQ(connection->GetCurrentCubeDef(), nullptr) << index;
    }
    // The loop above leaves INT_MAX in CubeIndex, so it is set back before the cube is read.
    connection->CubeIndex = 0;
    const auto cube = connection->GetCurrentCubeDef();
    ASSERT_TRUE(cube);
    ExpectEnds(cube->Properties(), "cube properties");
    ExpectEnds(cube->Dimensions(), "dimensions");
    for (const auto& dimension : cube->Dimensions()) {
        ExpectEnds(dimension->Properties(), dimension->Name() + " properties");
        ExpectEnds(dimension->Hierarchies(), dimension->Name() + " hierarchies");
        const auto levels = dimension->Hierarchies().Item(0)->Levels();
        ExpectEnds(levels, dimension->Name() + " levels");
        // Only the first hierarchy is walked. If it had no levels, Item(-1) would throw and fail
        // the test here.
        const auto last = levels.Item(levels.Count() - 1)->Members();
        ASSERT_GT(last.Count(), 0);
        ExpectEnds(last, dimension->Name() + " members of the last level");
        // A member of the last level has no children.
        EXPECT_EQ(last.Item(0)->Children().Count(), 0);
        // On this empty collection Count() is 0, so even index 0 must throw.
        ExpectEnds(last.Item(0)->Children(), "children of a leaf");
        ExpectEnds(last.Item(0)->Properties(), "member properties");
    }

    cb::olap::Cellset cellset;
    cellset.SetActiveConnection(connection->GetActiveConnection());
    // Two measures on columns fix the column count at 2; the row count depends on the sample
    // cube's customers.
    cellset.Open("SELECT {[Customer].[All].Children} ON ROWS, {[Measures].[Revenue], [Measures].[Units]} ON "
                 "COLUMNS FROM [" +
                 cube->Name() + "]");
    ASSERT_EQ(cellset.State(), cb::olap::Cellset::adStateOpen);
    ExpectEnds(cellset.Axes(), "axes");
    const int columns = cellset.Axes().Item(0)->Positions().Count();
    const int rows = cellset.Axes().Item(1)->Positions().Count();
    ASSERT_EQ(columns, 2);
    ASSERT_GT(rows, 0);
    ExpectEnds(cellset.Axes().Item(0)->Positions(), "column positions");
    ExpectEnds(cellset.Axes().Item(0)->Positions().Item(0)->Members(), "members of a position");
    // The 6×6 probe gives 36 pairs. Only pairs with column 0 or 1 and row 0 or rows-1 fall inside,
    // and each of those must have a formatted value.
    for (int column : {INT_MIN, -1, 0, columns - 1, columns, INT_MAX})
        for (int row : {INT_MIN, -1, 0, rows - 1, rows, INT_MAX}) {
            const bool inside = column >= 0 && column < columns && row >= 0 && row < rows;
            if (inside)
                EXPECT_FALSE(cellset.Item(column, row)->FormattedValue().empty()) << column << ", " << row;
            else
                EXPECT_THROW(cellset.Item(column, row), EOlapError) << column << ", " << row;
        }
    // Once closed, the cellset gives the model's error for both cells and axes.
    cellset.Close();
    EXPECT_EQ(cellset.State(), cb::olap::Cellset::adStateClosed);
    EXPECT_THROW(cellset.Item(0, 0), EOlapError);
    EXPECT_THROW(cellset.Axes(), EOlapError);
}
