#pragma once
// The grid's cell store: a cell is one 64-bit word, a row one pointer.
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
    TBlock* FBlock = nullptr;
};

// A grid's rows, in order.
using TGridRows = std::vector<TGridRow, TLargeAllocator<TGridRow>>;

}  // namespace cb::grid
