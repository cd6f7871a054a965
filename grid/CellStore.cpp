#include "grid/CellStore.h"

#include "grid/CellProperties.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace cb::grid {

static_assert(std::endian::native == std::endian::little, "a short text is read from the cell word's bytes");
static_assert(sizeof(TGridCell) == 8 && sizeof(TGridRow) == sizeof(void*));

namespace {

constexpr std::uint64_t kInlineFlag = std::uint64_t(1) << 63;
constexpr std::uint64_t kAddressMask = (std::uint64_t(1) << 48) - 1;
constexpr std::size_t kMaxInline = 7;

// ---------------------------------------------------------------------------
// The text arena. Each thread carves texts out of its current chunk; a chunk
// counts its texts alive and goes back when the last is freed. Chunks
// come from slabs of mapped memory; a slab goes back to the system when its
// last chunk is freed, except the last slab, which is kept. The slabs of a
// large grid, from the second on, ask for huge pages (fresh memory is then
// faulted in 2 MB steps, not 4 KB ones); the first does not, so the few texts
// of a small grid, as at start-up, never wait for the kernel to find and
// clear a huge page.

constexpr std::size_t kSlabBytes = std::size_t(8) << 20;
constexpr std::size_t kSlabAlign = std::size_t(2) << 20;
constexpr std::uint32_t kChunksPerSlab = std::uint32_t(kSlabBytes / celltext::kArenaChunkBytes);

// While a chunk is current its count holds kCurrentBias instead of the texts
// handed out from it, which are counted by the thread alone and settled when
// the chunk stops being current: a text costs no atomic operation. Texts of
// the current chunk freed meanwhile take the count below the bias, never to 0.
constexpr std::uint32_t kCurrentBias = std::uint32_t(1) << 31;

struct TChunk {
    std::atomic<std::uint32_t> Live{kCurrentBias};
    std::uint32_t Used = sizeof(TChunk);
    std::uint32_t Handed = 0;  // texts handed out while current
};

struct TSlab {
    char* Base = nullptr;
    std::uint32_t Fresh = 0;     // chunks from Base on never handed out yet
    std::uint32_t InUse = 0;     // chunks handed out and not returned
    void* FreeChunks = nullptr;  // part: returned chunks of the slab, linked through their first word
};

struct TArena {
    std::mutex Lock;
    std::map<std::uintptr_t, TSlab> Slabs;  // part: its own slabs, by base address
    std::size_t Chunks = 0;
};

TArena& Arena() {
    static TArena* arena = new TArena;  // outlives every grid, freed never
    return *arena;
}

char* MapSlab(bool hugePages) {
    // Mapped larger and trimmed, so that the slab starts on a huge page.
    void* p = ::mmap(nullptr, kSlabBytes + kSlabAlign, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto at = std::uintptr_t(p);
    const std::uintptr_t base = (at + kSlabAlign - 1) & ~std::uintptr_t(kSlabAlign - 1);
    if (base > at) ::munmap(p, base - at);
    if (base + kSlabBytes < at + kSlabBytes + kSlabAlign)
        ::munmap(reinterpret_cast<void*>(base + kSlabBytes), at + kSlabBytes + kSlabAlign - base - kSlabBytes);
    if (hugePages) ::madvise(reinterpret_cast<void*>(base), kSlabBytes, MADV_HUGEPAGE);  // advice only
    return reinterpret_cast<char*>(base);
}

TChunk* NewChunk() {
    TArena& a = Arena();
    std::lock_guard<std::mutex> guard(a.Lock);
    TSlab* slab = nullptr;
    for (auto& [base, s] : a.Slabs)
        if (s.FreeChunks || s.Fresh < kChunksPerSlab) {
            slab = &s;
            break;
        }
    if (!slab) {
        char* base = MapSlab(!a.Slabs.empty());
        slab = &a.Slabs[std::uintptr_t(base)];
        slab->Base = base;
    }
    void* p;
    if (slab->FreeChunks) {
        p = slab->FreeChunks;
        slab->FreeChunks = *static_cast<void**>(p);
    } else {
        p = slab->Base + std::size_t(slab->Fresh++) * celltext::kArenaChunkBytes;
    }
    ++slab->InUse;
    ++a.Chunks;
    return new (p) TChunk;
}

void Unref(TChunk* chunk, std::uint32_t count = 1) noexcept {
    if (chunk->Live.fetch_sub(count, std::memory_order_acq_rel) != count) return;
    chunk->~TChunk();
    TArena& a = Arena();
    std::lock_guard<std::mutex> guard(a.Lock);
    --a.Chunks;
    auto it = std::prev(a.Slabs.upper_bound(std::uintptr_t(chunk)));
    TSlab& slab = it->second;
    *reinterpret_cast<void**>(chunk) = slab.FreeChunks;
    slab.FreeChunks = chunk;
    if (--slab.InUse == 0 && a.Slabs.size() > 1) {
        ::munmap(slab.Base, kSlabBytes);
        a.Slabs.erase(it);
    }
}

// Ends a chunk's time as current: its count becomes its texts alive.
void Retire(TChunk* chunk) noexcept {
    Unref(chunk, kCurrentBias - chunk->Handed);
}

// The thread's current chunk, given up when the thread ends.
struct TCurrentChunk {
    TChunk* Chunk = nullptr;  // part: the thread's chunk, given back as it ends
    ~TCurrentChunk() {
        if (Chunk) Retire(Chunk);
    }
};
thread_local TCurrentChunk gCurrent;

char* ArenaAllocate(std::size_t bytes) {
    TChunk* chunk = gCurrent.Chunk;
    if (!chunk || chunk->Used + bytes > celltext::kArenaChunkBytes) {
        TChunk* fresh = NewChunk();
        if (chunk) Retire(chunk);
        gCurrent.Chunk = chunk = fresh;
    }
    char* at = reinterpret_cast<char*>(chunk) + chunk->Used;
    chunk->Used += std::uint32_t(bytes);
    ++chunk->Handed;
    return at;
}

void ArenaFree(const char* text) noexcept {
    const auto at = std::uintptr_t(text) & ~std::uintptr_t(celltext::kArenaChunkBytes - 1);
    Unref(reinterpret_cast<TChunk*>(at));
}

// A text of its own: its length, then its bytes; a very long one is mapped
// with huge-page advice.
struct TBigText {
    std::size_t Length;
    char* Bytes() { return reinterpret_cast<char*>(this + 1); }
};

void* BigAllocate(std::size_t bytes) {
    return bytes >= rowstore::kLargeBytes ? rowstore::AllocateLarge(bytes) : ::operator new(bytes);
}

void BigFree(void* p, std::size_t bytes) noexcept {
    if (bytes >= rowstore::kLargeBytes)
        rowstore::DeallocateLarge(p, bytes);
    else
        ::operator delete(p);
}

}  // namespace

namespace celltext {
std::size_t ChunkCount() {
    TArena& a = Arena();
    std::lock_guard<std::mutex> guard(a.Lock);
    return a.Chunks;
}
}  // namespace celltext

// ---------------------------------------------------------------------------
// Cells

struct TGridCell::TRecord {
    std::uint64_t Text = 0;  // a text word, never a record
    std::unique_ptr<TCellProperties> Props;
};

std::uint64_t TGridCell::MakeText(std::string_view text) {
    const std::size_t n = text.size();
    if (n == 0) return 0;
    if (n <= kMaxInline) {
        std::uint64_t w = kInlineFlag | (std::uint64_t(n) << 56);
        std::memcpy(&w, text.data(), n);
        return w;
    }
    if (n <= celltext::kMaxArenaText) {
        char* at = ArenaAllocate(n);
        std::memcpy(at, text.data(), n);
        return (std::uint64_t(n) << 48) | (std::uint64_t(std::uintptr_t(at)) & kAddressMask);
    }
    auto* big = static_cast<TBigText*>(BigAllocate(sizeof(TBigText) + n));
    big->Length = n;
    std::memcpy(big->Bytes(), text.data(), n);
    return std::uint64_t(std::uintptr_t(big));
}

void TGridCell::FreeText(std::uint64_t w) noexcept {
    if (w == 0 || (w & kInlineFlag)) return;
    if (w >> 48) {
        ArenaFree(reinterpret_cast<const char*>(std::uintptr_t(w & kAddressMask)));
        return;
    }
    auto* big = reinterpret_cast<TBigText*>(std::uintptr_t(w));
    BigFree(big, sizeof(TBigText) + big->Length);
}

std::string_view TGridCell::TextOf(const std::uint64_t& w) noexcept {
    if (w == 0) return {};
    if (w & kInlineFlag) return {reinterpret_cast<const char*>(&w), std::size_t((w >> 56) & 7)};
    if (w >> 48) return {reinterpret_cast<const char*>(std::uintptr_t(w & kAddressMask)), std::size_t(w >> 48)};
    auto* big = reinterpret_cast<TBigText*>(std::uintptr_t(w));
    return {big->Bytes(), big->Length};
}

std::string_view TGridCell::Text() const noexcept {
    return IsRecord() ? TextOf(Record()->Text) : TextOf(FWord);
}

void TGridCell::SetText(std::string_view text) {
    const std::uint64_t w = MakeText(text);
    if (IsRecord()) {
        FreeText(Record()->Text);
        Record()->Text = w;
    } else {
        FreeText(FWord);
        FWord = w;
    }
}

void TGridCell::ClearText() noexcept {
    if (IsRecord()) {
        FreeText(Record()->Text);
        Record()->Text = 0;
    } else {
        FreeText(FWord);
        FWord = 0;
    }
}

TCellProperties* TGridCell::Props() const noexcept {
    return IsRecord() ? Record()->Props.get() : nullptr;
}

void TGridCell::SetProps(std::unique_ptr<TCellProperties> props) {
    if (IsRecord()) {
        if (props) {
            Record()->Props = std::move(props);
            return;
        }
        // Back to a plain text word.
        TRecord* r = Record();
        FWord = r->Text;
        r->Text = 0;
        delete r;
        return;
    }
    if (!props) return;
    auto* r = new TRecord;
    r->Text = FWord;
    r->Props = std::move(props);
    FWord = std::uint64_t(std::uintptr_t(r)) | 1;
}

std::unique_ptr<TCellProperties> TGridCell::TakeProps() noexcept {
    if (!IsRecord()) return nullptr;
    TRecord* r = Record();
    std::unique_ptr<TCellProperties> props = std::move(r->Props);
    FWord = r->Text;
    r->Text = 0;
    delete r;
    return props;
}

void TGridCell::ReleaseSlow() noexcept {
    if (IsRecord()) {
        TRecord* r = Record();
        FreeText(r->Text);
        delete r;
    } else {
        FreeText(FWord);
    }
    FWord = 0;
}

// ---------------------------------------------------------------------------
// Rows

void TGridRow::Reserve(int count) {
    if (count <= int(FBlock ? FBlock->Capacity : 0)) return;
    const std::size_t bytes = sizeof(TBlock) + std::size_t(count) * sizeof(TGridCell);
    auto* block = static_cast<TBlock*>(rowstore::Allocate(bytes, alignof(TBlock)));
    block->Size = 0;
    block->Capacity = std::uint32_t(count);
    auto* cells = reinterpret_cast<TGridCell*>(block + 1);
    if (FBlock) {
        TGridCell* old = Cells();
        for (std::uint32_t i = 0; i < FBlock->Size; ++i) {
            new (cells + i) TGridCell(std::move(old[i]));
            old[i].~TGridCell();
        }
        block->Size = FBlock->Size;
        rowstore::Deallocate(FBlock, sizeof(TBlock) + FBlock->Capacity * sizeof(TGridCell), alignof(TBlock));
    }
    FBlock = block;
}

TGridCell& TGridRow::Make(int col, int width) {
    if (col >= Size()) {
        const int size = std::max(col + 1, width);
        Reserve(size);
        TGridCell* cells = Cells();
        for (std::uint32_t i = FBlock->Size; i < std::uint32_t(size); ++i) new (cells + i) TGridCell;
        FBlock->Size = std::uint32_t(size);
    }
    return Cells()[col];
}

void TGridRow::Truncate(int count) {
    if (count >= Size()) return;
    if (count <= 0) {
        Clear();
        return;
    }
    TGridCell* cells = Cells();
    for (std::uint32_t i = std::uint32_t(count); i < FBlock->Size; ++i) cells[i].~TGridCell();
    FBlock->Size = std::uint32_t(count);
}

void TGridRow::Erase(int from, int count) {
    const int size = Size();
    if (from < 0 || count <= 0 || from >= size) return;
    count = std::min(count, size - from);
    TGridCell* cells = Cells();
    for (int i = from; i + count < size; ++i) cells[i] = std::move(cells[i + count]);
    Truncate(size - count);
}

void TGridRow::InsertEmpty(int at, int count) {
    const int size = Size();
    if (at < 0 || count <= 0 || at >= size) return;
    Make(size + count - 1, 0);
    TGridCell* cells = Cells();
    for (int i = size + count - 1; i >= at + count; --i) cells[i] = std::move(cells[i - count]);
}

void TGridRow::Move(int from, int to) {
    if (from == to || std::min(from, to) < 0 || std::min(from, to) >= Size()) return;
    Make(std::max(from, to), 0);
    TGridCell* cells = Cells();
    if (from < to)
        std::rotate(cells + from, cells + from + 1, cells + to + 1);
    else
        std::rotate(cells + to, cells + from, cells + from + 1);
}

void TGridRow::Clear() noexcept {
    if (!FBlock) return;
    TGridCell* cells = Cells();
    for (std::uint32_t i = 0; i < FBlock->Size; ++i) cells[i].~TGridCell();
    rowstore::Deallocate(FBlock, sizeof(TBlock) + FBlock->Capacity * sizeof(TGridCell), alignof(TBlock));
    FBlock = nullptr;
}

// ---------------------------------------------------------------------------
// The list of rows

std::size_t TGridRows::LocateSlow(std::size_t i) const noexcept {
    const auto after = std::upper_bound(FBlocks.begin(), FBlocks.end(), i,
                                        [](std::size_t row, const TBlock& b) { return row < b.Start; });
    return std::size_t(after - FBlocks.begin()) - 1;
}

void TGridRows::Renumber(std::size_t block) noexcept {
    for (std::size_t b = block; b < FBlocks.size(); ++b)
        FBlocks[b].Start = b == 0 ? 0 : FBlocks[b - 1].Start + FBlocks[b - 1].Rows.size();
}

void TGridRows::Append(std::size_t count) {
    while (count > 0) {
        if (FBlocks.empty() || FBlocks.back().Rows.size() >= kBlockRows) {
            TBlock block;
            block.Start = FCount;
            block.Rows.reserve(std::min(count, kBlockRows));
            FBlocks.push_back(std::move(block));
        }
        std::vector<TGridRow>& rows = FBlocks.back().Rows;
        const std::size_t take = std::min(count, kBlockRows - std::min(rows.size(), kBlockRows));
        rows.resize(rows.size() + take);
        FCount += take;
        count -= take;
    }
}

void TGridRows::resize(std::size_t count) {
    if (count < FCount)
        Erase(count, FCount - count);
    else
        Append(count - FCount);
}

void TGridRows::push_back(TGridRow&& row) {
    Append(1);
    FBlocks.back().Rows.back() = std::move(row);
}

void TGridRows::SplitLarge(std::size_t block) {
    if (FBlocks[block].Rows.size() <= 2 * kBlockRows) return;
    std::vector<TGridRow> rows = std::move(FBlocks[block].Rows);
    const std::size_t pieces = (rows.size() + kBlockRows - 1) / kBlockRows;
    std::vector<TBlock> cut(pieces);
    for (std::size_t p = 0; p < pieces; ++p) {
        const std::size_t from = p * kBlockRows, to = std::min(rows.size(), from + kBlockRows);
        cut[p].Rows.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) cut[p].Rows.push_back(std::move(rows[i]));
    }
    FBlocks[block] = std::move(cut[0]);
    FBlocks.insert(FBlocks.begin() + std::ptrdiff_t(block) + 1, std::make_move_iterator(cut.begin() + 1),
                   std::make_move_iterator(cut.end()));
}

void TGridRows::JoinSmall(std::size_t block) {
    if (block >= FBlocks.size()) return;
    for (std::size_t left : {block, block - 1}) {
        if (left + 1 >= FBlocks.size() || left >= FBlocks.size()) continue;
        std::vector<TGridRow>& a = FBlocks[left].Rows;
        std::vector<TGridRow>& b = FBlocks[left + 1].Rows;
        if (std::min(a.size(), b.size()) >= kBlockRows / 4 || a.size() + b.size() > kBlockRows) continue;
        a.reserve(a.size() + b.size());
        for (TGridRow& row : b) a.push_back(std::move(row));
        FBlocks.erase(FBlocks.begin() + std::ptrdiff_t(left) + 1);
        return;
    }
}

void TGridRows::Insert(std::size_t at, std::size_t count) {
    if (count == 0) return;
    if (at >= FCount) {
        Append(count);
        return;
    }
    const std::size_t block = Locate(at);
    std::vector<TGridRow>& rows = FBlocks[block].Rows;
    const std::size_t offset = at - FBlocks[block].Start;
    if (count <= kBlockRows) {
        rows.resize(rows.size() + count);
        std::rotate(rows.begin() + std::ptrdiff_t(offset), rows.end() - std::ptrdiff_t(count), rows.end());
        FCount += count;
        SplitLarge(block);
        Renumber(block);
        return;
    }
    // Many rows: the block is cut where they go and blocks of new rows stand
    // between its parts, so no row is moved more than once.
    std::vector<TBlock> added;
    added.reserve((count + kBlockRows - 1) / kBlockRows + 1);
    for (std::size_t left = count; left > 0;) {
        const std::size_t n = std::min(left, kBlockRows);
        added.emplace_back().Rows.resize(n);
        left -= n;
    }
    if (offset < rows.size()) {
        TBlock& tail = added.emplace_back();
        tail.Rows.reserve(rows.size() - offset);
        for (std::size_t i = offset; i < rows.size(); ++i) tail.Rows.push_back(std::move(rows[i]));
        rows.erase(rows.begin() + std::ptrdiff_t(offset), rows.end());
    }
    FBlocks.insert(FBlocks.begin() + std::ptrdiff_t(block) + 1, std::make_move_iterator(added.begin()),
                   std::make_move_iterator(added.end()));
    if (FBlocks[block].Rows.empty()) FBlocks.erase(FBlocks.begin() + std::ptrdiff_t(block));
    FCount += count;
    Renumber(block);
}

void TGridRows::Erase(std::size_t at, std::size_t count) {
    if (at >= FCount || count == 0) return;
    count = std::min(count, FCount - at);
    const std::size_t first = Locate(at);
    std::size_t offset = at - FBlocks[first].Start;
    std::size_t left = count;
    std::size_t emptied = 0;
    for (std::size_t b = first; left > 0; ++b) {
        std::vector<TGridRow>& rows = FBlocks[b].Rows;
        const std::size_t n = std::min(left, rows.size() - offset);
        rows.erase(rows.begin() + std::ptrdiff_t(offset), rows.begin() + std::ptrdiff_t(offset + n));
        if (rows.empty()) ++emptied;
        left -= n;
        offset = 0;
    }
    if (emptied > 0)
        FBlocks.erase(std::remove_if(FBlocks.begin() + std::ptrdiff_t(first), FBlocks.end(),
                                     [](const TBlock& b) { return b.Rows.empty(); }),
                      FBlocks.end());
    FCount -= count;
    JoinSmall(first);
    Renumber(first == 0 ? 0 : first - 1);
}

}  // namespace cb::grid
