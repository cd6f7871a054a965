// The cell store: texts of every length kept exactly (short ones in the cell
// word, middling ones in the text arena, long ones on their own), rows that
// are never written hold no cells, rows written in bulk come from the row
// store's blocks, and cells stay through every row and column operation;
// the blocks and arena chunks go back to the system once their cells are
// gone.
#include "grid/ExtStringGrid.h"
#include "grid/util/RowAllocator.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

std::string Text(int col, int row) {
    return std::to_string(col) + ":" + std::to_string(row);
}

// A grid of `rows` rows written in bulk (as an import writes), the first 3
// cells of each holding their coordinates; every 7th row holds longer texts, in
// the arena, and every 1001st a text of its own.
std::unique_ptr<TExtStringGrid> Filled(int rows, int cols = 3) {
    auto g = std::make_unique<TExtStringGrid>();
    g->SetColCount(cols);
    g->SetRowCount(rows);
    TRowBulkScope bulk;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 3; ++c)
            g->SetRawCellText(c, r,
                              r % 1001 == 0 ? Text(c, r) + std::string(3000, 'y')
                              : r % 7 == 0  ? Text(c, r) + std::string(40, 'x')
                                            : Text(c, r));
    return g;
}

std::string Expected(int col, int row) {
    return row % 1001 == 0 ? Text(col, row) + std::string(3000, 'y')
           : row % 7 == 0  ? Text(col, row) + std::string(40, 'x')
                           : Text(col, row);
}

}  // namespace

TEST(RowStore, TextsOfEveryLengthReadBackExactly) {
    // The lengths around each form's limit, and bytes a C string would cut.
    std::vector<std::string> texts;
    for (std::size_t n : {std::size_t(1), std::size_t(6), std::size_t(7), std::size_t(8), std::size_t(100),
                          celltext::kMaxArenaText, celltext::kMaxArenaText + 1, std::size_t(1) << 20}) {
        std::string t(n, '\0');
        for (std::size_t i = 0; i < n; ++i) t[i] = char((i * 37 + n) % 256);
        texts.push_back(t);
    }
    texts.push_back(std::string("|\\\0\xE9", 4));  // a wide text: zeros inside
    TExtStringGrid g;
    g.SetColCount(int(texts.size()));
    g.SetRowCount(3);
    for (int c = 0; c < int(texts.size()); ++c) {
        SCOPED_TRACE(texts[size_t(c)].size());
        g.SetRawCellText(c, 1, texts[size_t(c)]);
        ASSERT_EQ(g.Cells(c, 1), texts[size_t(c)]);
        // Properties come and go around the text.
        g.EnsureCellProperties(c, 1)->FontSize = 12;
        ASSERT_EQ(g.RawCellView(c, 1), texts[size_t(c)]);
        g.SetRawCellText(c, 1, texts[size_t(c)] + "!");
        ASSERT_EQ(g.Cells(c, 1), texts[size_t(c)] + "!");
        ASSERT_EQ(g.GetCellObject(c, 1)->FontSize, 12);
        g.ReplaceCellObject(c, 1, nullptr);
        ASSERT_EQ(g.Cells(c, 1), texts[size_t(c)] + "!");
        g.SetRawCellText(c, 1, texts[size_t(c)]);
    }
    // Rows move with their cells, whatever form each text has.
    g.MoveRow(1, 2);
    for (int c = 0; c < int(texts.size()); ++c) {
        EXPECT_EQ(g.Cells(c, 2), texts[size_t(c)]);
        EXPECT_EQ(g.Cells(c, 1), "");
    }
}

TEST(RowStore, ArenaChunksGoBackWithTheirTexts) {
    const std::size_t before = celltext::ChunkCount();
    {
        auto g = std::make_unique<TExtStringGrid>();
        g->SetColCount(4);
        g->SetRowCount(20000);
        for (int r = 0; r < 20000; ++r)
            for (int c = 0; c < 4; ++c) g->SetRawCellText(c, r, Text(c, r) + " in the arena");
        EXPECT_GE(celltext::ChunkCount(), before + 10);
        // Overwriting every text frees the chunks the old ones filled: what
        // is left is what the new texts fill, and one chunk begun.
        std::size_t bytes = 0;
        for (int r = 0; r < 20000; ++r)
            for (int c = 0; c < 4; ++c) {
                const std::string t = Text(c, r) + " written again";
                g->SetRawCellText(c, r, t);
                bytes += t.size();
            }
        EXPECT_LE(celltext::ChunkCount(), before + bytes / (celltext::kArenaChunkBytes - 64) + 2);
        EXPECT_EQ(g->Cells(3, 19999), "3:19999 written again");
    }
    // The thread keeps its current chunk.
    EXPECT_LE(celltext::ChunkCount(), std::max<std::size_t>(before, 1));
}

TEST(RowStore, BlocksComeAndGoWithTheirRows) {
    // 300,000 rows of 16 cells written in bulk take more than one block.
    auto g = Filled(300000, 16);
    EXPECT_GE(rowstore::BlockCount(), 2u);
    g->SetRowCount(300010);  // rows never written hold no cells
    g->SetColCount(20);      // nor do columns added
    EXPECT_GE(rowstore::BlockCount(), 2u);
    EXPECT_EQ(g->Cells(2, 299999), Expected(2, 299999));
    EXPECT_EQ(g->Cells(18, 299999), "");
    EXPECT_EQ(g->Cells(2, 300005), "");
    g->SetColCount(2);  // rows written lose their third cell, in place
    EXPECT_EQ(g->Cells(1, 299999), Expected(1, 299999));
    EXPECT_EQ(g->Cells(2, 299999), "");
    g->SetColCount(3);
    EXPECT_EQ(g->Cells(2, 299999), "") << "a cell cut off stays empty when the column comes back";
    g.reset();
    EXPECT_EQ(rowstore::BlockCount(), 0u);
}

TEST(RowStore, CellsSurviveRowAndColumnOperations) {
    struct Case {
        const char* name;
        std::function<void(TExtStringGrid&)> change;
        std::function<std::string(int col, int row)> expect;
        int rows;
    };
    const int n = 5000;
    const Case cases[] = {
        {"none", [](TExtStringGrid&) {}, Expected, n},
        {"move a row down", [](TExtStringGrid& g) { g.MoveRow(1, 4000); },
         [](int c, int r) {
             return r >= 1 && r < 4000 ? Expected(c, r + 1) : r == 4000 ? Expected(c, 1) : Expected(c, r);
         },
         n},
        {"insert rows in bulk", [](TExtStringGrid& g) { g.InsertRows(10, 3000); },
         [](int c, int r) { return r < 10     ? Expected(c, r)
                                   : r < 3010 ? std::string()
                                              : Expected(c, r - 3000); },
         n + 3000},
        {"remove a column", [](TExtStringGrid& g) { g.RemoveCols(0, 1); },
         [](int c, int r) { return c < 2 ? Expected(c + 1, r) : std::string(); }, n},
        {"insert a column", [](TExtStringGrid& g) { g.InsertCols(1, 1); },
         [](int c, int r) { return c == 0   ? Expected(0, r)
                                   : c == 1 ? std::string()
                                            : Expected(c - 1, r); }, n},
        {"shrink", [](TExtStringGrid& g) { g.SetRowCount(100); }, Expected, 100},
        {"move a column", [](TExtStringGrid& g) { g.MoveColumn(0, 2); },
         [](int c, int r) { return c == 2 ? Expected(0, r) : Expected(c + 1, r); }, n},
        {"remove rows", [](TExtStringGrid& g) { g.RemoveRows(5, 100); },
         [](int c, int r) { return r < 5 ? Expected(c, r) : Expected(c, r + 100); }, n - 100},
        {"exchange rows", [](TExtStringGrid& g) { g.ExchangeRows(3, 4000); },
         [](int c, int r) { return r == 3      ? Expected(c, 4000)
                                   : r == 4000 ? Expected(c, 3)
                                               : Expected(c, r); }, n},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto g = Filled(n);
        k.change(*g);
        ASSERT_EQ(g->RowCount(), k.rows);
        for (int r = 0; r < k.rows; r += 1 + r % 13)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(g->Cells(c, r), k.expect(c, r)) << c << "," << r;
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The list of rows in blocks: rows inserted and erased anywhere (within a
// block, across blocks, whole blocks, at either end) keep their order, read
// back by index and in a walk, and free their cells when erased; checked
// against a plain vector of row names.
TEST(RowStore, TheRowListKeepsItsOrderThroughInsertsAndErasesAnywhere) {
    constexpr std::size_t kBlock = TGridRows::kBlockRows;
    TGridRows rows;
    std::vector<int> names;
    int next = 0;
    const auto name = [](const TGridRow& row) {
        const TGridCell* cell = row.Cell(0);
        return cell ? std::stoi(std::string(cell->Text())) : -1;
    };
    const auto insert = [&](std::size_t at, std::size_t count) {
        rows.Insert(at, count);
        std::vector<int> added;
        for (std::size_t i = 0; i < count; ++i) {
            rows[at + i].Make(0, 1).SetText(std::to_string(next));
            added.push_back(next++);
        }
        names.insert(names.begin() + std::ptrdiff_t(at), added.begin(), added.end());
    };
    const auto erase = [&](std::size_t at, std::size_t count) {
        rows.Erase(at, count);
        names.erase(names.begin() + std::ptrdiff_t(at),
                    names.begin() + std::ptrdiff_t(std::min(at + count, names.size())));
    };
    insert(0, 5 * kBlock + 17);
    std::mt19937 rng(5);
    const std::size_t spans[] = {1, 10, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock};
    for (int step = 0; step < 200; ++step) {
        const std::size_t count = spans[rng() % std::size(spans)];
        const std::size_t at = names.empty() ? 0 : rng() % (names.size() + 1);
        if (rng() % 2 || names.size() < count)
            insert(at, count);
        else
            erase(std::min(at, names.size() - count), count);
        ASSERT_EQ(rows.size(), names.size()) << "step " << step;
        for (std::size_t i = 0; i < names.size(); i += 97) ASSERT_EQ(name(rows[i]), names[i]) << i;
    }
    std::size_t i = 0;
    for (const TGridRow& row : rows) ASSERT_EQ(name(row), names[i++]);
    EXPECT_EQ(i, names.size());
    rows.resize(3);
    EXPECT_EQ(name(rows[2]), names[2]);
    rows.resize(0);
    EXPECT_TRUE(rows.empty());
}

TEST(RowStore, FreedRowsInABlockAreOutOfBoundsForTheAddressChecker) {
    auto g = Filled(5000);
    ASSERT_GE(rowstore::BlockCount(), 1u);
    // Short texts live in the cell word, inside the row.
    const void* kept = g->RawCellView(2, 3001).data();
    const void* freed = g->RawCellView(2, 4502).data();
    EXPECT_FALSE(__asan_address_is_poisoned(freed));
    // The rows kept hold their block; the rows after them are freed.
    g->SetRowCount(4000);
    ASSERT_GE(rowstore::BlockCount(), 1u);
    EXPECT_FALSE(__asan_address_is_poisoned(kept));
    EXPECT_TRUE(__asan_address_is_poisoned(freed));
    EXPECT_EQ(g->Cells(2, 3001), Expected(2, 3001));
}
#endif
