#pragma once
// The grid's cell store: a cell is one 64-bit word, a row one pointer, the
// rows a list of blocks of rows (TGridRows).
//
// A cell word holds, by its bits:
//   0                         an empty cell without properties;
//   bit 63 set                a text of up to 7 bytes in the word itself
//                             (bytes 0..6, its length in bits 56..58);
//   bits 48..62 not all 0     a text of up to kMaxArenaText bytes in the
//                             text arena: its length in bits 48..62, its
//                             address in bits 0..47;
//   a pointer, bit 0 clear    a longer text, an allocation of its own
//                             (its length, then its bytes);
//   a pointer, bit 0 set      a record of the cell's text and property object.
// The arena hands out texts from chunks of kArenaChunkBytes, aligned to their
// size, so a text finds its chunk from its address; a chunk counts its live
// texts and goes back when the last one is freed. So a CSV file of short
// fields costs the handles and the bytes, not a string object per cell.
//
// A row points to a block of cells, or is null when none of its cells was
// ever written: reading a cell beyond a row's cells gives an empty cell, and
// the cells are made when one is first written. A grid of blank rows costs
// one pointer per row.
#include "grid/util/RowAllocator.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace cb::grid {

class TCellProperties;

namespace celltext {
inline constexpr std::size_t kArenaChunkBytes = std::size_t(64) << 10;
inline constexpr std::size_t kMaxArenaText = 2048;
// Arena chunks alive (for tests and benchmarks).
std::size_t ChunkCount();
}  // namespace celltext

class TGridCell {
public:
    TGridCell() noexcept = default;
    TGridCell(TGridCell&& other) noexcept : FWord(std::exchange(other.FWord, 0)) {}
    TGridCell& operator=(TGridCell&& other) noexcept {
        if (this != &other) {
            Release();
            FWord = std::exchange(other.FWord, 0);
        }
        return *this;
    }
    TGridCell(const TGridCell&) = delete;
    TGridCell& operator=(const TGridCell&) = delete;
    ~TGridCell() { Release(); }

    // The text; valid until the cell changes or moves.
    std::string_view Text() const noexcept;
    void SetText(std::string_view text);
    void ClearText() noexcept;
    TCellProperties* Props() const noexcept;
    // Frees the object it replaces.
    void SetProps(std::unique_ptr<TCellProperties> props);
    std::unique_ptr<TCellProperties> TakeProps() noexcept;
    // No text and no property object.
    bool Empty() const noexcept { return FWord == 0; }

private:
    struct TRecord;
    bool IsRecord() const noexcept { return FWord != 0 && (FWord >> 48) == 0 && (FWord & 1); }
    TRecord* Record() const noexcept { return reinterpret_cast<TRecord*>(FWord - 1); }
    void Release() noexcept {
        if (FWord) ReleaseSlow();
    }
    void ReleaseSlow() noexcept;
    static void FreeText(std::uint64_t word) noexcept;
    static std::uint64_t MakeText(std::string_view text);
    static std::string_view TextOf(const std::uint64_t& word) noexcept;

    std::uint64_t FWord = 0;
};

// The cells of one row (see above). Moves, never copies.
class TGridRow {
public:
    TGridRow() noexcept = default;
    TGridRow(TGridRow&& other) noexcept : FBlock(std::exchange(other.FBlock, nullptr)) {}
    TGridRow& operator=(TGridRow&& other) noexcept {
        if (this != &other) {
            Clear();
            FBlock = std::exchange(other.FBlock, nullptr);
        }
        return *this;
    }
    TGridRow(const TGridRow&) = delete;
    TGridRow& operator=(const TGridRow&) = delete;
    ~TGridRow() { Clear(); }

    // Cells made so far (0 for a row never written).
    int Size() const noexcept { return FBlock ? int(FBlock->Size) : 0; }
    // The cell, or null when it was never made (it reads as empty).
    TGridCell* Cell(int col) noexcept { return col >= 0 && col < Size() ? Cells() + col : nullptr; }
    const TGridCell* Cell(int col) const noexcept { return col >= 0 && col < Size() ? Cells() + col : nullptr; }
    // The cell, made first (the row then holds at least width cells).
    TGridCell& Make(int col, int width);
    // Frees the cells from count on.
    void Truncate(int count);
    // Removes count cells at from; the cells after them move left.
    void Erase(int from, int count);
    // Inserts count empty cells at at (nothing when the row ends before it).
    void InsertEmpty(int at, int count);
    // The cell at from goes to to; those between shift by one towards from.
    void Move(int from, int to);
    void Clear() noexcept;

    TGridCell* begin() noexcept { return FBlock ? Cells() : nullptr; }
    TGridCell* end() noexcept { return FBlock ? Cells() + FBlock->Size : nullptr; }

private:
    struct TBlock {
        std::uint32_t Size;
        std::uint32_t Capacity;
    };
    TGridCell* Cells() const noexcept { return reinterpret_cast<TGridCell*>(FBlock + 1); }
    void Reserve(int count);
    TBlock* FBlock = nullptr;  // part
};

// A grid's rows, in order, held in blocks of up to 2 * kBlockRows rows:
// rows inserted or erased in the middle move the rows of their block alone
// (the blocks after it are renumbered), so hiding or showing k rows of a
// grid of millions costs O(k + kBlockRows + blocks), not a move of every
// row below. A row is found by its index at once near the last one found
// (painting, sorting and loops walk rows in order), else by a binary search
// over the blocks. Every block holds at least one row.
class TGridRows {
    struct TBlock {
        std::size_t Start = 0;  // index of its first row
        std::vector<TGridRow> Rows;
    };

public:
    static constexpr std::size_t kBlockRows = 2048;

    TGridRows() = default;
    TGridRows(TGridRows&& other) noexcept { *this = std::move(other); }
    TGridRows& operator=(TGridRows&& other) noexcept {
        FBlocks = std::move(other.FBlocks);
        FCount = std::exchange(other.FCount, 0);
        FHint = 0;
        other.FBlocks.clear();
        other.FHint = 0;
        return *this;
    }

    std::size_t size() const noexcept { return FCount; }
    bool empty() const noexcept { return FCount == 0; }
    TGridRow& operator[](std::size_t i) noexcept {
        TBlock& b = FBlocks[Locate(i)];
        return b.Rows[i - b.Start];
    }
    const TGridRow& operator[](std::size_t i) const noexcept {
        const TBlock& b = FBlocks[Locate(i)];
        return b.Rows[i - b.Start];
    }
    // Grows by empty rows at the end, or frees the rows from count on.
    void resize(std::size_t count);
    void reserve(std::size_t) {}
    void push_back(TGridRow&& row);
    // Inserts count empty rows before row at (at the end for size()).
    void Insert(std::size_t at, std::size_t count);
    // Frees count rows from row at on; the rows after them move up.
    void Erase(std::size_t at, std::size_t count);

    template <class Row, class Blocks>
    class TIterator {
    public:
        TIterator(Blocks* blocks, std::size_t block) : FBlocks(blocks), FBlock(block) {}
        Row& operator*() const { return (*FBlocks)[FBlock].Rows[FIndex]; }
        TIterator& operator++() {
            if (++FIndex == (*FBlocks)[FBlock].Rows.size()) {
                ++FBlock;
                FIndex = 0;
            }
            return *this;
        }
        bool operator==(const TIterator& other) const { return FBlock == other.FBlock && FIndex == other.FIndex; }

    private:
        Blocks* FBlocks;
        std::size_t FBlock;
        std::size_t FIndex = 0;
    };
    using iterator = TIterator<TGridRow, std::vector<TBlock>>;
    using const_iterator = TIterator<const TGridRow, const std::vector<TBlock>>;
    iterator begin() { return {&FBlocks, 0}; }
    iterator end() { return {&FBlocks, FBlocks.size()}; }
    const_iterator begin() const { return {&FBlocks, 0}; }
    const_iterator end() const { return {&FBlocks, FBlocks.size()}; }

private:
    // The block that holds row i (i < size()).
    std::size_t Locate(std::size_t i) const noexcept {
        if (FHint < FBlocks.size() && i - FBlocks[FHint].Start < FBlocks[FHint].Rows.size()) return FHint;
        return FHint = LocateSlow(i);
    }
    std::size_t LocateSlow(std::size_t i) const noexcept;
    // Adds count empty rows at the end.
    void Append(std::size_t count);
    // Blocks from block on take their first row's index again.
    void Renumber(std::size_t block) noexcept;
    // A block grown past 2 * kBlockRows is cut into blocks of kBlockRows.
    void SplitLarge(std::size_t block);
    // A small block joins its neighbour when the two fit in one.
    void JoinSmall(std::size_t block);

    std::vector<TBlock> FBlocks;
    std::size_t FCount = 0;
    mutable std::size_t FHint = 0;
};

}  // namespace cb::grid
