#pragma once
// TBlockVector: a sequence held in blocks of up to 2 * kBlockItems items,
// each block knowing the index of its first item. Inserting or erasing k
// items in the middle moves the items of their block alone (the blocks
// after it are renumbered): O(k + kBlockItems + blocks), not a move of
// every item behind them, whatever the length. An item is found by its
// index at once near the last one found, else by a binary search over the
// blocks; a monotone test is searched the same way (PartitionPoint).
// For the grid's row marks and the records of rows out of view, which
// change a few at a time in sequences of millions.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace cb::grid {

// Runs of consecutive numbers in an ascending list: (first, length).
inline std::vector<std::pair<int, int>> ConsecutiveRuns(const std::vector<int>& sorted) {
    std::vector<std::pair<int, int>> runs;
    for (int v : sorted)
        if (!runs.empty() && runs.back().first + runs.back().second == v)
            ++runs.back().second;
        else
            runs.push_back({v, 1});
    return runs;
}

template <class T>
class TBlockVector {
    struct TBlock {
        std::size_t Start = 0;  // index of its first item
        std::vector<T> Items;
    };

public:
    static constexpr std::size_t kBlockItems = 1024;

    std::size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    T& operator[](std::size_t i) {
        TBlock& b = FBlocks[Locate(i)];
        return b.Items[i - b.Start];
    }
    const T& operator[](std::size_t i) const {
        const TBlock& b = FBlocks[Locate(i)];
        return b.Items[i - b.Start];
    }
    void clear() {
        FBlocks.clear();
        FCount = 0;
        FHint = 0;
    }
    // Grows with copies of value, or drops the items from count on.
    void resize(std::size_t count, const T& value = T()) {
        if (count < FCount) return Erase(count, FCount - count);
        while (FCount < count) {
            if (FBlocks.empty() || FBlocks.back().Items.size() >= kBlockItems) FBlocks.push_back({FCount, {}});
            std::vector<T>& items = FBlocks.back().Items;
            const std::size_t take = std::min(count - FCount, kBlockItems - std::min(items.size(), kBlockItems));
            items.insert(items.end(), take, value);
            FCount += take;
        }
    }
    void push_back(T value) {
        resize(FCount + 1);
        FBlocks.back().Items.back() = std::move(value);
    }
    // Inserts the items of [first, last) before index at (at the end for size()).
    template <class It>
    void Insert(std::size_t at, It first, It last) {
        const std::size_t count = std::size_t(std::distance(first, last));
        if (count == 0) return;
        at = std::min(at, FCount);
        if (FBlocks.empty() || (at == FCount && FBlocks.back().Items.size() >= kBlockItems))
            FBlocks.push_back({FCount, {}});
        const std::size_t block = at == FCount ? FBlocks.size() - 1 : Locate(at);
        std::vector<T>& items = FBlocks[block].Items;
        items.insert(items.begin() + std::ptrdiff_t(at - FBlocks[block].Start), first, last);
        FCount += count;
        SplitLarge(block);
        Renumber(block);
    }
    void Insert(std::size_t at, std::size_t count, const T& value) {
        const std::vector<T> items(count, value);
        Insert(at, items.begin(), items.end());
    }
    // Erases count items from index at on; the items after them move up.
    void Erase(std::size_t at, std::size_t count) {
        if (at >= FCount || count == 0) return;
        count = std::min(count, FCount - at);
        const std::size_t first = Locate(at);
        std::size_t offset = at - FBlocks[first].Start;
        for (std::size_t b = first, left = count; left > 0; ++b) {
            std::vector<T>& items = FBlocks[b].Items;
            const std::size_t n = std::min(left, items.size() - offset);
            items.erase(items.begin() + std::ptrdiff_t(offset), items.begin() + std::ptrdiff_t(offset + n));
            left -= n;
            offset = 0;
        }
        FBlocks.erase(std::remove_if(FBlocks.begin() + std::ptrdiff_t(first), FBlocks.end(),
                                     [](const TBlock& b) { return b.Items.empty(); }),
                      FBlocks.end());
        FCount -= count;
        JoinSmall(first);
        Renumber(first == 0 ? 0 : first - 1);
    }
    // Erases the items at the indexes named (ascending, in the numbering
    // before): each run of indexes costs its items and a block; with many
    // runs the whole sequence is passed once.
    void EraseEach(const std::vector<int>& indexes) {
        const std::vector<std::pair<int, int>> runs = ConsecutiveRuns(indexes);
        if (runs.empty() || std::size_t(runs.front().first) >= FCount) return;
        if (OnePass(runs.size())) {
            std::vector<T> kept;
            kept.reserve(FCount);
            auto gone = indexes.begin();
            ForEach([&](T& item, std::size_t i) {
                while (gone != indexes.end() && std::size_t(*gone) < i) ++gone;
                if (gone == indexes.end() || std::size_t(*gone) != i) kept.push_back(std::move(item));
            });
            Assign(std::move(kept));
            return;
        }
        // From the last run up, so that the runs above keep their places.
        for (auto run = runs.rbegin(); run != runs.rend(); ++run)
            if (std::size_t(run->first) < FCount) Erase(std::size_t(run->first), std::size_t(run->second));
    }
    // Puts copies of value in at the places named (ascending, in the
    // numbering after); places past the end put nothing in (the sequence
    // ends where its last item ends).
    void InsertEach(const std::vector<int>& places, const T& value) {
        const std::vector<std::pair<int, int>> runs = ConsecutiveRuns(places);
        if (runs.empty() || std::size_t(runs.front().first) >= FCount) return;
        if (OnePass(runs.size())) {
            std::vector<T> rebuilt;
            rebuilt.reserve(FCount + places.size());
            auto next = places.begin();
            ForEach([&](T& item, std::size_t) {
                while (next != places.end() && std::size_t(*next) == rebuilt.size()) {
                    rebuilt.push_back(value);
                    ++next;
                }
                rebuilt.push_back(std::move(item));
            });
            Assign(std::move(rebuilt));
            return;
        }
        // From the first run down: each lands where the items above it, old
        // and new, already stand.
        for (const auto& [at, length] : runs)
            if (std::size_t(at) < FCount) Insert(std::size_t(at), std::size_t(length), value);
    }
    // Moves count items from index at on out (in order), erasing them.
    std::vector<T> Take(std::size_t at, std::size_t count) {
        std::vector<T> taken;
        count = at < FCount ? std::min(count, FCount - at) : 0;
        taken.reserve(count);
        for (std::size_t i = at; i < at + count; ++i) taken.push_back(std::move((*this)[i]));
        Erase(at, count);
        return taken;
    }
    // The first index whose item fails test(item, index), size() when all
    // pass; the test holds for a prefix of the sequence.
    template <class F>
    std::size_t PartitionPoint(F test) const {
        const auto block = std::partition_point(FBlocks.begin(), FBlocks.end(), [&](const TBlock& b) {
            return test(b.Items.back(), b.Start + b.Items.size() - 1);
        });
        if (block == FBlocks.end()) return FCount;
        std::size_t i = 0;
        while (i < block->Items.size() && test(block->Items[i], block->Start + i)) ++i;
        return block->Start + i;
    }
    // Every item in order, with its index.
    template <class F>
    void ForEach(F visit) {
        for (TBlock& b : FBlocks)
            for (std::size_t i = 0; i < b.Items.size(); ++i) visit(b.Items[i], b.Start + i);
    }
    template <class F>
    void ForEach(F visit) const {
        for (const TBlock& b : FBlocks)
            for (std::size_t i = 0; i < b.Items.size(); ++i) visit(b.Items[i], b.Start + i);
    }

private:
    // Whether one pass over the items is cheaper than a change per run.
    bool OnePass(std::size_t runs) const { return runs * kBlockItems > FCount; }
    void Assign(std::vector<T> items) {
        clear();
        Insert(0, std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    }
    std::size_t Locate(std::size_t i) const {
        if (FHint < FBlocks.size() && i - FBlocks[FHint].Start < FBlocks[FHint].Items.size()) return FHint;
        const auto after = std::upper_bound(FBlocks.begin(), FBlocks.end(), i,
                                            [](std::size_t index, const TBlock& b) { return index < b.Start; });
        return FHint = std::size_t(after - FBlocks.begin()) - 1;
    }
    void Renumber(std::size_t block) {
        for (std::size_t b = block; b < FBlocks.size(); ++b)
            FBlocks[b].Start = b == 0 ? 0 : FBlocks[b - 1].Start + FBlocks[b - 1].Items.size();
    }
    // A block grown past 2 * kBlockItems is cut into blocks of kBlockItems.
    void SplitLarge(std::size_t block) {
        if (FBlocks[block].Items.size() <= 2 * kBlockItems) return;
        std::vector<T> items = std::move(FBlocks[block].Items);
        std::vector<TBlock> cut;
        for (std::size_t from = 0; from < items.size(); from += kBlockItems) {
            const std::size_t to = std::min(items.size(), from + kBlockItems);
            cut.push_back({0, std::vector<T>(std::make_move_iterator(items.begin() + std::ptrdiff_t(from)),
                                             std::make_move_iterator(items.begin() + std::ptrdiff_t(to)))});
        }
        FBlocks[block] = std::move(cut[0]);
        FBlocks.insert(FBlocks.begin() + std::ptrdiff_t(block) + 1, std::make_move_iterator(cut.begin() + 1),
                       std::make_move_iterator(cut.end()));
    }
    // A small block joins its neighbour when the two fit in one.
    void JoinSmall(std::size_t block) {
        for (std::size_t left : {block, block - 1}) {
            if (left >= FBlocks.size() || left + 1 >= FBlocks.size()) continue;
            std::vector<T>& a = FBlocks[left].Items;
            std::vector<T>& b = FBlocks[left + 1].Items;
            if (std::min(a.size(), b.size()) >= kBlockItems / 4 || a.size() + b.size() > kBlockItems) continue;
            a.insert(a.end(), std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()));
            FBlocks.erase(FBlocks.begin() + std::ptrdiff_t(left) + 1);
            return;
        }
    }

    std::vector<TBlock> FBlocks;  // every block holds at least one item
    std::size_t FCount = 0;
    mutable std::size_t FHint = 0;
};

}  // namespace cb::grid
