/*
 * Compresses a byte stream into deflate data, pulling input through a read callback and pushing
 * output through a write callback. TState holds the sliding window, the hash chains, the per-block
 * symbol buffers and the Huffman trees. Run resets the per-file state, fills the window and runs
 * DeflateFast for levels 1 to 3 or DeflateLazy for 4 to 9. Both find matches along hash chains and
 * record them with CtTally, and FlushBlock emits the cheapest of a stored, static or dynamic
 * block. When a file fits one final block that would not shrink, its bytes are copied raw with no
 * framing, and WholeFileStored reports this.
 */
#include "zip/Deflater.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace cb::zip {

namespace {

constexpr unsigned kWSize = 32768;
constexpr unsigned kWMask = kWSize - 1;
// The window has two halves. Once StrStart reaches the upper half, FillWindow copies that half
// down, so a match can look back up to 32 KiB.
constexpr unsigned kWindowSize = 2 * kWSize;
constexpr unsigned kHashSize = 1u << 15;
constexpr unsigned kHashMask = kHashSize - 1;
// Three updates shift a byte by 15 bits, which the mask drops, so the hash depends only on the
// last three bytes.
constexpr unsigned kHashShift = 5;
constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 258;
// Keeping this many bytes ahead lets a full 258-byte match, plus the bytes needed for the next
// hash, be read without refilling.
constexpr unsigned kMinLookahead = kMaxMatch + kMinMatch + 1;
// Matches reach back no further than this. With a full lookahead, every match source then stays
// inside the window after a slide.
constexpr unsigned kMaxDist = kWSize - kMinLookahead;
// A three-byte match further back than this is dropped in DeflateLazy and sent as literals
// instead.
constexpr unsigned kTooFar = 4096;
constexpr unsigned kLitBufSize = 0x8000;
constexpr unsigned kDistBufSize = 0x8000;
constexpr unsigned kOutBufSize = 1024;

constexpr int kMaxBits = 15;
constexpr int kMaxBlBits = 7;
constexpr int kLengthCodes = 29;
constexpr int kLiterals = 256;
constexpr int kEndBlock = 256;
constexpr int kLCodes = kLiterals + 1 + kLengthCodes;
constexpr int kDCodes = 30;
constexpr int kBlCodes = 19;
constexpr int kHeapSize = 2 * kLCodes + 1;
constexpr int kRep3To6 = 16;
constexpr int kRepZero3To10 = 17;
constexpr int kRepZero11To138 = 18;

// Extra bits for each length code. The last entry is 0 because length 258 has a code of its own.
constexpr int kExtraLBits[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kExtraDBits[kDCodes] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kExtraBlBits[kBlCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
// The order in which the lengths of the code-length codes are sent. Trailing entries with zero
// length are left out of the header.
constexpr std::uint8_t kBlOrder[kBlCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct TLevelConfig {
    unsigned Good, Lazy, Nice, Chain;
};
// Per level: Good (quarter the chain once the previous match is this long), Lazy, Nice (stop
// searching at this length) and Chain (the most chain links to follow). Entry 0 is never used
// because Run clamps the level to 1..9.
constexpr TLevelConfig kLevels[10] = {{0, 0, 0, 0},         {4, 4, 8, 4},        {4, 5, 16, 8},     {4, 6, 32, 32},
                                      {4, 4, 16, 16},       {8, 16, 32, 32},     {8, 16, 128, 128}, {8, 32, 128, 256},
                                      {32, 128, 258, 1024}, {32, 258, 258, 4096}};

// A tree node. Freq counts uses in the current block, Dad links a node to its parent while the
// tree is built, and Len is the code length in bits.
struct TCtData {
    std::uint32_t Freq = 0;
    std::uint16_t Code = 0;
    std::uint16_t Dad = 0;
    std::uint16_t Len = 0;
};

// Reverses the low len bits, because deflate sends Huffman codes starting with the top bit.
// Example: code 6 (110) with len 3 gives 3 (011).
unsigned BiReverse(unsigned code, int len) {
    unsigned res = 0;
    do {
        res |= code & 1;
        code >>= 1;
        res <<= 1;
    } while (--len > 0);
    return res >> 1;
}

// Canonical codes from the bit lengths of the leaves 0..maxCode.
void GenCodes(TCtData* tree, int maxCode, const std::uint16_t* blCount) {
    std::uint16_t nextCode[kMaxBits + 1];
    unsigned code = 0;
    for (int bits = 1; bits <= kMaxBits; bits++) {
        // The first code of each length is the previous first code plus the number of codes of the
        // shorter length, shifted left one bit. Codes of equal length then count up in symbol
        // order.
        code = (code + blCount[bits - 1]) << 1;
        nextCode[bits] = static_cast<std::uint16_t>(code);
    }
    for (int n = 0; n <= maxCode; n++) {
        const int len = tree[n].Len;
        if (len == 0) continue;
        tree[n].Code = static_cast<std::uint16_t>(BiReverse(nextCode[len]++, len));
    }
}

// Length and distance codes and the fixed trees, built once.
struct TStaticTables {
    std::uint8_t LengthCode[kMaxMatch - kMinMatch + 1];
    std::uint8_t DistCode[512];
    int BaseLength[kLengthCodes];
    int BaseDist[kDCodes];
    TCtData StaticLTree[kLCodes + 2];
    TCtData StaticDTree[kDCodes];

    TStaticTables() {
        int length = 0;
        int code;
        // The first 28 length codes cover 1 + ... entries, 256 in all, so LengthCode maps every
        // match length minus 3 from 0 to 255.
        for (code = 0; code < kLengthCodes - 1; code++) {
            BaseLength[code] = length;
            for (int n = 0; n < (1 << kExtraLBits[code]); n++) LengthCode[length++] = static_cast<std::uint8_t>(code);
        }
        BaseLength[kLengthCodes - 1] = 0;
        // Length 258 has a code of its own.
        LengthCode[length - 1] = static_cast<std::uint8_t>(code);
        int dist = 0;
        for (code = 0; code < 16; code++) {
            BaseDist[code] = dist;
            for (int n = 0; n < (1 << kExtraDBits[code]); n++) DistCode[dist++] = static_cast<std::uint8_t>(code);
        }
        // The first 16 distance codes fill DistCode[0..255] exactly. Longer distances are indexed
        // by dist >> 7, so codes 16 and up fill DistCode[258..511], starting from base 2 << 7 =
        // 256.
        dist >>= 7;
        for (; code < kDCodes; code++) {
            BaseDist[code] = dist << 7;
            for (int n = 0; n < (1 << (kExtraDBits[code] - 7)); n++)
                DistCode[256 + dist++] = static_cast<std::uint8_t>(code);
        }
        std::uint16_t blCount[kMaxBits + 1] = {};
        int n = 0;
        while (n <= 143) StaticLTree[n++].Len = 8, blCount[8]++;
        while (n <= 255) StaticLTree[n++].Len = 9, blCount[9]++;
        while (n <= 279) StaticLTree[n++].Len = 7, blCount[7]++;
        while (n <= 287) StaticLTree[n++].Len = 8, blCount[8]++;
        // maxCode 287 also gives the two literal/length codes beyond kLCodes a code, as the fixed
        // tree defines all 288 of them.
        GenCodes(StaticLTree, kLCodes + 1, blCount);
        for (n = 0; n < kDCodes; n++) {
            StaticDTree[n].Len = 5;
            // Every fixed distance code is 5 bits long, so its code is just its index,
            // bit-reversed.
            StaticDTree[n].Code = static_cast<std::uint16_t>(BiReverse(n, 5));
        }
    }
};

const TStaticTables& Static() {
    static const TStaticTables kTables;
    return kTables;
}

struct TTreeDesc {
    TCtData* DynTree;           // local
    const TCtData* StaticTree;  // static
    const int* ExtraBits;
    int ExtraBase;
    int Elems;
    int MaxLength;
    int MaxCode;
};

}  // namespace

// Holds all compression state. One TDeflater reuses the buffers and trees for each Compress, and
// Run resets the per-file fields each time.
struct TDeflater::TState {
    const TStaticTables& S = Static();  // static

    // Buffers of one build.
    std::vector<std::uint8_t> Window = std::vector<std::uint8_t>(kWindowSize + 16);
    std::vector<std::uint16_t> Prev = std::vector<std::uint16_t>(kWSize);
    std::vector<std::uint16_t> Head = std::vector<std::uint16_t>(kHashSize);
    std::vector<std::uint8_t> LBuf = std::vector<std::uint8_t>(kLitBufSize);
    std::vector<std::uint16_t> DBuf = std::vector<std::uint16_t>(kDistBufSize);
    std::vector<std::uint8_t> FlagBuf = std::vector<std::uint8_t>(kLitBufSize / 8);
    // SendBits flushes once more than kOutBufSize - 4 bytes are pending, so each of its four-byte
    // writes fits.
    std::uint8_t OutBuf[kOutBufSize + 8];

    // Trees.
    TCtData DynLTree[kHeapSize];
    TCtData DynDTree[2 * kDCodes + 1];
    TCtData BlTree[2 * kBlCodes + 1];
    // Extra bits apply only from symbol 257 on, the first length code, so extra[n - base] indexes
    // kExtraLBits by length code.
    TTreeDesc LDesc{DynLTree, S.StaticLTree, kExtraLBits, kLiterals + 1, kLCodes, kMaxBits, 0};
    TTreeDesc DDesc{DynDTree, S.StaticDTree, kExtraDBits, 0, kDCodes, kMaxBits, 0};
    TTreeDesc BlDesc{BlTree, nullptr, kExtraBlBits, 0, kBlCodes, kMaxBlBits, 0};
    std::uint16_t BlCount[kMaxBits + 1];
    int Heap[kHeapSize];
    int HeapLen = 0;
    int HeapMax = 0;
    std::uint8_t Depth[kHeapSize];

    // Per file.
    const TReadFunc* Read = nullptr;    // local: one file
    const TWriteFunc* Write = nullptr;  // local: one file
    int Level = 6;
    bool AllowStore = true;
    unsigned GoodMatch = 0, MaxLazyMatch = 0, NiceMatch = 0, MaxChainLength = 0;
    unsigned StrStart = 0;
    unsigned Lookahead = 0;
    long BlockStart = 0;
    unsigned MatchStart = 0;
    unsigned PrevLength = 0;
    unsigned InsH = 0;
    bool AtEnd = false;
    unsigned LastLit = 0, LastDist = 0, LastFlags = 0;
    std::uint8_t Flags = 0, FlagBit = 1;
    std::uint64_t OptLen = 0, StaticLen = 0;
    std::uint64_t InputLen = 0;
    bool AnyBlock = false;
    bool WholeStored = false;
    int FileType = -1;  // -1 unknown, 0 binary, 1 text
    std::uint64_t BiBuf = 0;
    int BiValid = 0;
    unsigned OutCount = 0;
    std::uint64_t BytesOut = 0;

    // --- output -----------------------------------------------------------

    void FlushOutbuf() {
        // An empty buffer makes no call on the write callback.
        if (OutCount) {
            (*Write)(OutBuf, OutCount);
            BytesOut += OutCount;
            OutCount = 0;
        }
    }
    void PutByte(std::uint8_t c) {
        OutBuf[OutCount++] = c;
        if (OutCount == kOutBufSize) FlushOutbuf();
    }
    void SendBits(unsigned value, int length) {
        // Bits fill BiBuf from the low end, and value must have no bits set above length. Whenever
        // 32 or more are pending, the low 32 go out as four bytes, least significant first.
        BiBuf |= static_cast<std::uint64_t>(value) << BiValid;
        BiValid += length;
        if (BiValid >= 32) {
            if (OutCount > kOutBufSize - 4) FlushOutbuf();
            const std::uint32_t w = static_cast<std::uint32_t>(BiBuf);
            OutBuf[OutCount] = static_cast<std::uint8_t>(w);
            OutBuf[OutCount + 1] = static_cast<std::uint8_t>(w >> 8);
            OutBuf[OutCount + 2] = static_cast<std::uint8_t>(w >> 16);
            OutBuf[OutCount + 3] = static_cast<std::uint8_t>(w >> 24);
            OutCount += 4;
            BiBuf >>= 32;
            BiValid -= 32;
        }
    }
    void SendCode(int c, const TCtData* tree) { SendBits(tree[c].Code, tree[c].Len); }
    // Pads the last partial byte with zero bits. BiValid may go below zero here, which is why it
    // is reset afterwards.
    void BiWindup() {
        while (BiValid > 0) {
            PutByte(static_cast<std::uint8_t>(BiBuf));
            BiBuf >>= 8;
            BiValid -= 8;
        }
        BiBuf = 0;
        BiValid = 0;
    }
    // Aligns to a byte, then writes LEN and its complement NLEN, both little-endian, when header
    // is set. The data goes straight to the write callback, after the pending output, with no copy
    // through OutBuf.
    void CopyBlock(const std::uint8_t* buf, unsigned len, bool header) {
        BiWindup();
        if (header) {
            PutByte(static_cast<std::uint8_t>(len));
            PutByte(static_cast<std::uint8_t>(len >> 8));
            PutByte(static_cast<std::uint8_t>(~len));
            PutByte(static_cast<std::uint8_t>(~len >> 8));
        }
        FlushOutbuf();
        if (len) {
            (*Write)(buf, len);
            BytesOut += len;
        }
    }

    // --- trees ------------------------------------------------------------

    void InitBlock() {
        for (int n = 0; n < kLCodes; n++) DynLTree[n].Freq = 0;
        for (int n = 0; n < kDCodes; n++) DynDTree[n].Freq = 0;
        for (int n = 0; n < kBlCodes; n++) BlTree[n].Freq = 0;
        // Each block ends with exactly one end-of-block code, so its count starts at 1.
        DynLTree[kEndBlock].Freq = 1;
        OptLen = StaticLen = 0;
        LastLit = LastDist = LastFlags = 0;
        Flags = 0;
        FlagBit = 1;
    }

    // Takes dist minus 1. Distances under 256 index DistCode directly, and larger ones by dist >>
    // 7. Example: 1000 gives DistCode[256 + 7].
    int DCode(unsigned dist) const { return dist < 256 ? S.DistCode[dist] : S.DistCode[256 + (dist >> 7)]; }

    bool Smaller(const TCtData* tree, int n, int m) const {
        // Breaks ties in frequency by the smaller subtree depth, which keeps the tree shallower.
        return tree[n].Freq < tree[m].Freq || (tree[n].Freq == tree[m].Freq && Depth[n] <= Depth[m]);
    }

    // Sifts Heap[k] down the 1-based min-heap until both children are no smaller.
    void PqDownHeap(const TCtData* tree, int k) {
        const int v = Heap[k];
        int j = k << 1;
        while (j <= HeapLen) {
            if (j < HeapLen && Smaller(tree, Heap[j + 1], Heap[j])) j++;
            if (Smaller(tree, v, Heap[j])) break;
            Heap[k] = Heap[j];
            k = j;
            j <<= 1;
        }
        Heap[k] = v;
    }

    void GenBitLen(TTreeDesc& desc) {
        TCtData* tree = desc.DynTree;
        const int* extra = desc.ExtraBits;
        const int base = desc.ExtraBase;
        const int maxCode = desc.MaxCode;
        const int maxLength = desc.MaxLength;
        const TCtData* stree = desc.StaticTree;
        int overflow = 0;
        for (int bits = 0; bits <= kMaxBits; bits++) BlCount[bits] = 0;
        // Nodes sit at Heap[HeapMax..] with the root first, so each node's parent already has its
        // length when the node is reached. The root gets 0.
        tree[Heap[HeapMax]].Len = 0;
        int h;
        for (h = HeapMax + 1; h < kHeapSize; h++) {
            const int n = Heap[h];
            int bits = tree[tree[n].Dad].Len + 1;
            if (bits > maxLength) bits = maxLength, overflow++;
            tree[n].Len = static_cast<std::uint16_t>(bits);
            // Internal nodes and fake entries above maxCode get a length for their children's sake
            // but are not counted as codes.
            if (n > maxCode) continue;
            BlCount[bits]++;
            int xbits = 0;
            if (n >= base) xbits = extra[n - base];
            const std::uint64_t f = tree[n].Freq;
            // OptLen and StaticLen add up the block's bit cost under the dynamic and the fixed
            // tree. Extra bits count in both.
            OptLen += f * static_cast<unsigned>(bits + xbits);
            if (stree) StaticLen += f * static_cast<unsigned>(stree[n].Len + xbits);
        }
        if (overflow == 0) return;
        // Each step moves one leaf from the deepest level below maxLength down a level. That frees
        // room for two leaves there: one is the moved leaf, and the other takes an overflowing
        // leaf from maxLength.
        do {
            int bits = maxLength - 1;
            while (BlCount[bits] == 0) bits--;
            BlCount[bits]--;
            BlCount[bits + 1] += 2;
            BlCount[maxLength]--;
            overflow -= 2;
        } while (overflow > 0);
        // Hands out the corrected counts again, longest lengths first. Walking Heap from the end
        // visits the least frequent leaves first, and OptLen is adjusted for each length that
        // changes.
        for (int bits = maxLength; bits != 0; bits--) {
            int n = BlCount[bits];
            while (n != 0) {
                const int m = Heap[--h];
                if (m > maxCode) continue;
                if (tree[m].Len != static_cast<unsigned>(bits)) {
                    OptLen += static_cast<std::int64_t>(bits - tree[m].Len) * static_cast<std::int64_t>(tree[m].Freq);
                    tree[m].Len = static_cast<std::uint16_t>(bits);
                }
                n--;
            }
        }
    }

    void BuildTree(TTreeDesc& desc) {
        TCtData* tree = desc.DynTree;
        const TCtData* stree = desc.StaticTree;
        const int elems = desc.Elems;
        int maxCode = -1;
        HeapLen = 0;
        HeapMax = kHeapSize;
        // Only symbols used in the block enter the heap, and unused ones get length 0, so they are
        // never sent.
        for (int n = 0; n < elems; n++) {
            if (tree[n].Freq != 0) {
                Heap[++HeapLen] = maxCode = n;
                Depth[n] = 0;
            } else {
                tree[n].Len = 0;
            }
        }
        // At least two codes of non-zero frequency.
        while (HeapLen < 2) {
            // Adds a fake symbol with frequency 1: the next low index while maxCode is under 2,
            // otherwise 0. Example: if only symbol 5 is used, 0 is added. The adjustments to
            // OptLen and StaticLen take the fake symbol back out of the cost.
            const int node = Heap[++HeapLen] = (maxCode < 2 ? ++maxCode : 0);
            tree[node].Freq = 1;
            Depth[node] = 0;
            OptLen--;
            if (stree) StaticLen -= stree[node].Len;
        }
        desc.MaxCode = maxCode;
        // Builds the heap from the bottom up, starting at the last parent.
        for (int n = HeapLen / 2; n >= 1; n--) PqDownHeap(tree, n);
        // Internal nodes are numbered from elems upwards, after all the leaves.
        int node = elems;
        do {
            const int n = Heap[1];
            Heap[1] = Heap[HeapLen--];
            PqDownHeap(tree, 1);
            const int m = Heap[1];
            // The two smallest nodes are stored below HeapMax, so Heap[HeapMax..] ends up in order
            // of decreasing frequency, which GenBitLen relies on.
            Heap[--HeapMax] = n;
            Heap[--HeapMax] = m;
            tree[node].Freq = tree[n].Freq + tree[m].Freq;
            Depth[node] = static_cast<std::uint8_t>(std::max(Depth[n], Depth[m]) + 1);
            tree[n].Dad = tree[m].Dad = static_cast<std::uint16_t>(node);
            Heap[1] = node++;
            PqDownHeap(tree, 1);
        } while (HeapLen >= 2);
        Heap[--HeapMax] = Heap[1];
        GenBitLen(desc);
        GenCodes(tree, maxCode, BlCount);
    }

    // Counts how often each code-length symbol will be used when SendTree encodes this tree's
    // lengths. A run repeating the previous nonzero length 3 to 6 times uses code 16, and runs of
    // 3 to 10 or 11 to 138 zeros use codes 17 and 18. Shorter runs are sent one by one.
    void ScanTree(TCtData* tree, int maxCode) {
        int prevlen = -1;
        int nextlen = tree[0].Len;
        int count = 0;
        int maxCount = 7;
        int minCount = 4;
        if (nextlen == 0) maxCount = 138, minCount = 3;
        // Sets a sentinel length that matches no real length, so the last run ends at maxCode.
        // SendTree needs ScanTree to have set it for that same tree.
        tree[maxCode + 1].Len = 0xFFFF;
        for (int n = 0; n <= maxCode; n++) {
            const int curlen = nextlen;
            nextlen = tree[n + 1].Len;
            if (++count < maxCount && curlen == nextlen) {
                continue;
            } else if (count < minCount) {
                BlTree[curlen].Freq += count;
            } else if (curlen != 0) {
                if (curlen != prevlen) BlTree[curlen].Freq++;
                BlTree[kRep3To6].Freq++;
            } else if (count <= 10) {
                BlTree[kRepZero3To10].Freq++;
            } else {
                BlTree[kRepZero11To138].Freq++;
            }
            count = 0;
            prevlen = curlen;
            if (nextlen == 0) {
                maxCount = 138, minCount = 3;
            } else if (curlen == nextlen) {
                maxCount = 6, minCount = 3;
            } else {
                maxCount = 7, minCount = 4;
            }
        }
    }

    // Must make the same run choices as ScanTree, or the lengths sent would not match the
    // code-length tree. Example: five 8s after a different length send 8, then code 16 with the 2
    // bits 1, which means repeat 4 times.
    void SendTree(const TCtData* tree, int maxCode) {
        int prevlen = -1;
        int nextlen = tree[0].Len;
        int count = 0;
        int maxCount = 7;
        int minCount = 4;
        if (nextlen == 0) maxCount = 138, minCount = 3;
        for (int n = 0; n <= maxCode; n++) {
            const int curlen = nextlen;
            nextlen = tree[n + 1].Len;
            if (++count < maxCount && curlen == nextlen) {
                continue;
            } else if (count < minCount) {
                do SendCode(curlen, BlTree);
                while (--count != 0);
            } else if (curlen != 0) {
                if (curlen != prevlen) {
                    SendCode(curlen, BlTree);
                    // The first length of a new value is sent as a literal, so code 16 repeats
                    // only the rest of the run.
                    count--;
                }
                SendCode(kRep3To6, BlTree);
                SendBits(count - 3, 2);
            } else if (count <= 10) {
                SendCode(kRepZero3To10, BlTree);
                SendBits(count - 3, 3);
            } else {
                SendCode(kRepZero11To138, BlTree);
                SendBits(count - 11, 7);
            }
            count = 0;
            prevlen = curlen;
            if (nextlen == 0) {
                maxCount = 138, minCount = 3;
            } else if (curlen == nextlen) {
                maxCount = 6, minCount = 3;
            } else {
                maxCount = 7, minCount = 4;
            }
        }
    }

    // Builds the code-length tree and returns the index in kBlOrder of the last nonzero length. At
    // least four lengths are always sent.
    int BuildBlTree() {
        ScanTree(DynLTree, LDesc.MaxCode);
        ScanTree(DynDTree, DDesc.MaxCode);
        BuildTree(BlDesc);
        int maxBlindex;
        for (maxBlindex = kBlCodes - 1; maxBlindex >= 3; maxBlindex--)
            if (BlTree[kBlOrder[maxBlindex]].Len != 0) break;
        // Adds the header cost: 3 bits for each code-length length, plus 5, 5 and 4 bits for the
        // three counts.
        OptLen += 3 * (maxBlindex + 1) + 5 + 5 + 4;
        return maxBlindex;
    }

    // Writes the dynamic block header: counts less 257, 1 and 4 in 5, 5 and 4 bits, then the
    // code-length lengths in kBlOrder order, then both run-length-coded trees.
    void SendAllTrees(int lcodes, int dcodes, int blcodes) {
        SendBits(lcodes - 257, 5);
        SendBits(dcodes - 1, 5);
        SendBits(blcodes - 4, 4);
        for (int rank = 0; rank < blcodes; rank++) SendBits(BlTree[kBlOrder[rank]].Len, 3);
        SendTree(DynLTree, lcodes - 1);
        SendTree(DynDTree, dcodes - 1);
    }

    void CompressBlock(const TCtData* ltree, const TCtData* dtree) {
        unsigned lx = 0, dx = 0, fx = 0;
        std::uint8_t flag = 0;
        // Each FlagBuf byte holds eight flags, one per LBuf entry and lowest bit first. A set flag
        // means a match, whose LBuf entry is its length minus 3 and whose next DBuf entry is its
        // distance minus 1.
        if (LastLit != 0) do {
                if ((lx & 7) == 0) flag = FlagBuf[fx++];
                int lc = LBuf[lx++];
                if ((flag & 1) == 0) {
                    SendCode(lc, ltree);
                } else {
                    int code = S.LengthCode[lc];
                    SendCode(code + kLiterals + 1, ltree);
                    int extra = kExtraLBits[code];
                    if (extra != 0) SendBits(lc - S.BaseLength[code], extra);
                    unsigned dist = DBuf[dx++];
                    code = DCode(dist);
                    SendCode(code, dtree);
                    extra = kExtraDBits[code];
                    if (extra != 0) SendBits(dist - S.BaseDist[code], extra);
                }
                flag >>= 1;
            } while (lx < LastLit);
        SendCode(kEndBlock, ltree);
    }

    void SetFileType() {
        int n = 0;
        unsigned asciiFreq = 0, binFreq = 0;
        while (n < 7) binFreq += DynLTree[n++].Freq;
        while (n < 128) asciiFreq += DynLTree[n++].Freq;
        while (n < kLiterals) binFreq += DynLTree[n++].Freq;
        // Bytes 0 to 6 and 128 to 255 count as binary and 7 to 127 as text. Example: 100 text and
        // 26 binary gives 26 > 100 >> 2 = 25, so binary. This runs only for the first block of a
        // file.
        FileType = binFreq > (asciiFreq >> 2) ? 0 : 1;
    }

    void FlushBlock(bool eof) {
        // A negative BlockStart means the block began in data already slid out of the window. With
        // no buffer, no stored block is possible.
        const std::uint8_t* buf = BlockStart >= 0 ? Window.data() + BlockStart : nullptr;
        const std::uint64_t storedLen = static_cast<std::uint64_t>(static_cast<long>(StrStart) - BlockStart);
        FlagBuf[LastFlags] = Flags;
        if (FileType < 0) SetFileType();
        BuildTree(LDesc);
        BuildTree(DDesc);
        const int maxBlindex = BuildBlTree();
        // Turns the bit cost into bytes, adding the 3-bit block header and rounding up.
        std::uint64_t optLenb = (OptLen + 3 + 7) >> 3;
        const std::uint64_t staticLenb = (StaticLen + 3 + 7) >> 3;
        InputLen += storedLen;
        if (staticLenb <= optLenb) optLenb = staticLenb;
        // The whole file can go out raw only when this is the first block and also the last. The
        // bytes are then written without any block header.
        if (AllowStore && storedLen <= optLenb && eof && !AnyBlock && buf) {
            CopyBlock(buf, static_cast<unsigned>(storedLen), false);
            WholeStored = true;
        } else if (storedLen + 4 <= optLenb && buf && storedLen <= 0xFFFF) {
            SendBits((0 << 1) + (eof ? 1 : 0), 3);
            CopyBlock(buf, static_cast<unsigned>(storedLen), true);
        } else if (staticLenb == optLenb) {
            SendBits((1 << 1) + (eof ? 1 : 0), 3);
            CompressBlock(S.StaticLTree, S.StaticDTree);
        } else {
            SendBits((2 << 1) + (eof ? 1 : 0), 3);
            SendAllTrees(LDesc.MaxCode + 1, DDesc.MaxCode + 1, maxBlindex + 1);
            CompressBlock(DynLTree, DynDTree);
        }
        AnyBlock = true;
        InitBlock();
        if (eof) BiWindup();
    }

    void FlushBlockAt(bool eof) {
        FlushBlock(eof);
        BlockStart = StrStart;
    }

    // Records a literal (dist 0) or a match; true when the block should end.
    bool CtTally(unsigned dist, unsigned lc) {
        LBuf[LastLit++] = static_cast<std::uint8_t>(lc);
        if (dist == 0) {
            DynLTree[lc].Freq++;
        } else {
            // The distance is stored minus 1, the form DCode and CompressBlock expect.
            dist--;
            DynLTree[S.LengthCode[lc] + kLiterals + 1].Freq++;
            DynDTree[DCode(dist)].Freq++;
            DBuf[LastDist++] = static_cast<std::uint16_t>(dist);
            Flags |= FlagBit;
        }
        FlagBit <<= 1;
        if ((LastLit & 7) == 0) {
            FlagBuf[LastFlags++] = Flags;
            Flags = 0;
            FlagBit = 1;
        }
        // Above level 2, every 4096 entries, estimates the block's output at 8 bits per entry plus
        // each distance's code and extra bits. When fewer than half the entries are matches but
        // the output is under half the input, the block ends early.
        if (Level > 2 && (LastLit & 0xFFF) == 0) {
            std::uint64_t outLength = static_cast<std::uint64_t>(LastLit) * 8;
            const std::uint64_t inLength = static_cast<std::uint64_t>(static_cast<long>(StrStart) - BlockStart);
            for (int dcode = 0; dcode < kDCodes; dcode++)
                outLength += static_cast<std::uint64_t>(DynDTree[dcode].Freq) * (5 + kExtraDBits[dcode]);
            outLength >>= 3;
            if (LastDist < LastLit / 2 && outLength < inLength / 2) return true;
        }
        // Ends the block before LBuf or DBuf would overflow. Stopping at 0x7FFF entries keeps the
        // flag byte index that FlushBlock writes inside FlagBuf.
        return LastLit == kLitBufSize - 1 || LastDist == kDistBufSize;
    }

    // --- matching ---------------------------------------------------------

    void UpdateHash(std::uint8_t c) { InsH = ((InsH << kHashShift) ^ c) & kHashMask; }
    // Hashes the three bytes at s, adding the third to the two already in InsH, and links s to the
    // head of its chain. It returns the previous head, where 0 stands for no match.
    unsigned InsertString(unsigned s) {
        UpdateHash(Window[s + kMinMatch - 1]);
        const unsigned hashHead = Head[InsH];
        Prev[s & kWMask] = static_cast<std::uint16_t>(hashHead);
        Head[InsH] = static_cast<std::uint16_t>(s);
        return hashHead;
    }

    void FillWindow() {
        unsigned more = kWindowSize - Lookahead - StrStart;
        if (more == 0xFFFF) {
            more--;
        } else if (StrStart >= kWSize + kMaxDist) {
            std::memcpy(Window.data(), Window.data() + kWSize, kWSize);
            MatchStart -= kWSize;
            StrStart -= kWSize;
            BlockStart -= static_cast<long>(kWSize);
            // Chain entries that pointed into the dropped half become 0, the empty mark, so chains
            // end there.
            for (auto& h : Head) h = static_cast<std::uint16_t>(h >= kWSize ? h - kWSize : 0);
            for (auto& p : Prev) p = static_cast<std::uint16_t>(p >= kWSize ? p - kWSize : 0);
            more += kWSize;
        }
        if (!AtEnd) {
            const std::size_t n = ReadInput(Window.data() + StrStart + Lookahead, more);
            if (n == 0) {
                AtEnd = true;
                // Zeroing the two bytes past the data gives InsertString defined bytes to hash
                // near the end.
                std::memset(Window.data() + StrStart + Lookahead, 0, kMinMatch - 1);
            } else {
                Lookahead += static_cast<unsigned>(n);
            }
        }
    }

    // Keeps calling the read callback until count bytes arrive or a call returns 0.
    std::size_t ReadInput(std::uint8_t* buf, std::size_t count) {
        std::size_t got = 0;
        while (got < count) {
            const std::size_t n = (*Read)(buf + got, count - got);
            if (n == 0) break;
            got += n;
        }
        return got;
    }

    static std::uint16_t Load16(const std::uint8_t* p) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }

    // Starts at offset 2 because the caller has already compared the first two bytes, and compares
    // eight bytes per step. When the words differ, the trailing zero count of their XOR, divided
    // by 8, is added as further equal bytes. Example: an XOR of 0xFF0000 adds 2. The result is
    // capped at 258.
    static unsigned MatchLength(const std::uint8_t* a, const std::uint8_t* b) {
        unsigned len = 2;
        while (len < kMaxMatch) {
            std::uint64_t x, y;
            std::memcpy(&x, a + len, 8);
            std::memcpy(&y, b + len, 8);
            const std::uint64_t d = x ^ y;
            if (d) {
                len += static_cast<unsigned>(__builtin_ctzll(d)) >> 3;
                break;
            }
            len += 8;
        }
        return len > kMaxMatch ? kMaxMatch : len;
    }

    unsigned LongestMatch(unsigned curMatch) {
        unsigned chainLength = MaxChainLength;
        const std::uint8_t* scan = Window.data() + StrStart;
        unsigned bestLen = PrevLength;
        // The chain walk stops at positions kMaxDist or more behind StrStart.
        const unsigned limit = StrStart > kMaxDist ? StrStart - kMaxDist : 0;
        const std::uint8_t* base = Window.data();
        // The last byte pair of the best match and the first pair, two bytes at a time.
        std::uint16_t scanEnd = Load16(scan + bestLen - 1);
        const std::uint16_t scanStart = Load16(scan);
        // When the previous match is already good, only a quarter of the chain is searched.
        if (PrevLength >= GoodMatch) chainLength >>= 2;
        do {
            const std::uint8_t* match = base + curMatch;
            // A candidate that differs at the end of the best match so far, or at its first two
            // bytes, cannot beat bestLen. The continue goes straight on to the next link.
            if (Load16(match + bestLen - 1) != scanEnd || Load16(match) != scanStart) continue;
            const unsigned len = MatchLength(scan, match);
            if (len > bestLen) {
                MatchStart = curMatch;
                bestLen = len;
                if (len >= NiceMatch) break;
                scanEnd = Load16(scan + bestLen - 1);
            }
        } while ((curMatch = Prev[curMatch & kWMask]) > limit && --chainLength != 0);
        return bestLen;
    }

    // Levels 1 to 3 take each match at once. Every position not covered by a match becomes a
    // literal.
    void DeflateFast() {
        unsigned hashHead = 0;
        unsigned matchLength = 0;
        PrevLength = kMinMatch - 1;
        while (Lookahead != 0) {
            hashHead = InsertString(StrStart);
            if (hashHead != 0 && StrStart - hashHead <= kMaxDist && StrStart <= kWindowSize - kMinLookahead) {
                matchLength = LongestMatch(hashHead);
                if (matchLength > Lookahead) matchLength = Lookahead;
            }
            bool flush;
            if (matchLength >= kMinMatch) {
                flush = CtTally(StrStart - MatchStart, matchLength - kMinMatch);
                Lookahead -= matchLength;
                // Here MaxLazyMatch is the longest match whose positions are all inserted into the
                // hash. Example: at level 2 (limit 5), a 5-byte match inserts its 4 later
                // positions.
                if (matchLength <= MaxLazyMatch) {
                    matchLength--;
                    do {
                        StrStart++;
                        InsertString(StrStart);
                    } while (--matchLength != 0);
                    StrStart++;
                } else {
                    StrStart += matchLength;
                    matchLength = 0;
                    // Longer matches skip insertion. The hash restarts from the first two bytes at
                    // the new position.
                    InsH = Window[StrStart];
                    UpdateHash(Window[StrStart + 1]);
                }
            } else {
                flush = CtTally(0, Window[StrStart]);
                Lookahead--;
                StrStart++;
            }
            if (flush) FlushBlockAt(false);
            while (Lookahead < kMinLookahead && !AtEnd) FillWindow();
        }
        FlushBlock(true);
    }

    // Levels 4 to 9 defer each match by one byte. If the match at the next position is longer, the
    // current byte becomes a literal and the longer match is kept, otherwise the earlier match is
    // sent.
    void DeflateLazy() {
        unsigned hashHead = 0;
        unsigned prevMatch = 0;
        bool matchAvailable = false;
        unsigned matchLength = kMinMatch - 1;
        while (Lookahead != 0) {
            hashHead = InsertString(StrStart);
            PrevLength = matchLength;
            prevMatch = MatchStart;
            matchLength = kMinMatch - 1;
            if (hashHead != 0 && PrevLength < MaxLazyMatch && StrStart - hashHead <= kMaxDist &&
                StrStart <= kWindowSize - kMinLookahead) {
                matchLength = LongestMatch(hashHead);
                if (matchLength > Lookahead) matchLength = Lookahead;
                // A three-byte match more than kTooFar back is treated as no match.
                if (matchLength == kMinMatch && StrStart - MatchStart > kTooFar) matchLength--;
            }
            // StrStart is already one past the start of the previous match, so Lookahead drops by
            // PrevLength - 1. The loop inserts PrevLength - 2 positions. Example: length 5 at p
            // inserts p+2..p+4, and StrStart ends at p+5.
            if (PrevLength >= kMinMatch && matchLength <= PrevLength) {
                const bool flush = CtTally(StrStart - 1 - prevMatch, PrevLength - kMinMatch);
                Lookahead -= PrevLength - 1;
                PrevLength -= 2;
                do {
                    StrStart++;
                    InsertString(StrStart);
                } while (--PrevLength != 0);
                matchAvailable = false;
                matchLength = kMinMatch - 1;
                StrStart++;
                if (flush) FlushBlockAt(false);
            } else if (matchAvailable) {
                if (CtTally(0, Window[StrStart - 1])) FlushBlockAt(false);
                StrStart++;
                Lookahead--;
            } else {
                matchAvailable = true;
                StrStart++;
                Lookahead--;
            }
            while (Lookahead < kMinLookahead && !AtEnd) FillWindow();
        }
        // Sends the byte still held back as a literal.
        if (matchAvailable) CtTally(0, Window[StrStart - 1]);
        FlushBlock(true);
    }

    std::uint64_t Run(int level, const TReadFunc& read, const TWriteFunc& write, bool allowStore) {
        // Out-of-range levels are clamped, so level 0 compresses as level 1.
        Level = std::clamp(level, 1, 9);
        Read = &read;
        Write = &write;
        AllowStore = allowStore;
        const TLevelConfig& cfg = kLevels[Level];
        GoodMatch = cfg.Good;
        MaxLazyMatch = cfg.Lazy;
        NiceMatch = cfg.Nice;
        MaxChainLength = cfg.Chain;
        InputLen = 0;
        AnyBlock = false;
        WholeStored = false;
        FileType = -1;
        BiBuf = 0;
        BiValid = 0;
        OutCount = 0;
        BytesOut = 0;
        InitBlock();
        std::fill(Head.begin(), Head.end(), 0);
        std::fill(Prev.begin(), Prev.end(), 0);
        StrStart = 0;
        BlockStart = 0;
        MatchStart = 0;
        InsH = 0;
        AtEnd = false;
        // The first read fills the lower half of the window. An empty input goes straight to a
        // single empty final block.
        Lookahead = static_cast<unsigned>(ReadInput(Window.data(), kWSize));
        if (Lookahead == 0) {
            AtEnd = true;
        } else {
            while (Lookahead < kMinLookahead && !AtEnd) FillWindow();
        }
        // Primes the hash with the first two bytes, so InsertString at position 0 adds the third.
        for (unsigned j = 0; j < kMinMatch - 1; j++) UpdateHash(Window[j]);
        if (Level <= 3)
            DeflateFast();
        else
            DeflateLazy();
        FlushOutbuf();
        // Clears the pointers to the caller's callbacks, which are valid only during this call.
        Read = nullptr;
        Write = nullptr;
        return BytesOut;
    }
};

TDeflater::TDeflater() : FState(std::make_unique<TState>()) {}
TDeflater::~TDeflater() = default;

// Returns the number of bytes written. allowWholeFileStore permits the raw copy without framing
// that WholeFileStored reports.
std::uint64_t TDeflater::Compress(int level, const TReadFunc& read, const TWriteFunc& write, bool allowWholeFileStore) {
    return FState->Run(level, read, write, allowWholeFileStore);
}

// True when the last Compress wrote the input as it was, with no deflate framing.
bool TDeflater::WholeFileStored() const {
    return FState->WholeStored;
}
// Reflects the byte statistics of the first block of the last Compress.
bool TDeflater::IsText() const {
    return FState->FileType == 1;
}

}  // namespace cb::zip
