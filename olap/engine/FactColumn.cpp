#include "olap/engine/FactColumn.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

namespace cb::olap {

namespace {

// From this size on a column is mapped on its own, so closing a cube gives
// its memory back at once instead of leaving holes in the heap.
constexpr size_t kMappedFrom = size_t(1) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

size_t MappedSize(size_t bytes) {
    static const size_t kPage = size_t(::sysconf(_SC_PAGESIZE));
    return (bytes + kPage - 1) / kPage * kPage;
}

// The word in brackets of a transparent huge page setting ("always
// [madvise] never"), or "" when the kernel has none.
std::string KernelSetting(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    const size_t open = line.find('['), close = line.find(']');
    return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : std::string();
}

// Bytes the kernel holds free in blocks of a huge page or more
// (/proc/buddyinfo: per zone, the free blocks of each order).
uint64_t FreeHugeBlockBytes() {
    static const uint64_t kPage = uint64_t(::sysconf(_SC_PAGESIZE));
    const unsigned hugeOrder = unsigned(std::countr_zero(kHugePage / kPage));
    std::ifstream in("/proc/buddyinfo");
    uint64_t bytes = 0;
    for (std::string line; std::getline(in, line);) {
        const size_t zone = line.find("zone");
        if (zone == std::string::npos) continue;
        std::istringstream counts(line.substr(zone + 4));
        std::string name;
        counts >> name;
        uint64_t n = 0;
        for (unsigned order = 0; counts >> n; ++order)
            if (order >= hugeOrder) bytes += (n << order) * kPage;
    }
    return bytes;
}

constexpr double kPow10[kMaxValueDecimals + 1] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The largest magnitude a whole number of width bytes holds; the lowest
// number of the width, one below its negative, is null.
int64_t MaxOf(unsigned width) {
    return (int64_t(1) << (8 * width - 1)) - 1;
}

// n such that n / 10^decimals gives value back bit for bit, when there is
// one of at most max in magnitude.
bool Encode(double value, unsigned decimals, int64_t max, int64_t& n) {
    const double scaled = value * kPow10[decimals];
    if (!(std::fabs(scaled) <= double(max))) return false;
    n = int64_t(std::nearbyint(scaled));
    const double back = decimals ? double(n) / kPow10[decimals] : double(n);
    return std::bit_cast<uint64_t>(back) == std::bit_cast<uint64_t>(value);
}

template <class T>
double ValueAt(const void* data, size_t f, unsigned decimals) {
    T n;
    std::memcpy(&n, static_cast<const unsigned char*>(data) + f * sizeof(T), sizeof(T));
    if (n == kNullWhole<T>) return std::numeric_limits<double>::quiet_NaN();
    return decimals ? double(n) / kPow10[decimals] : double(n);
}

template <class T>
void StoreAt(void* data, size_t f, T n) {
    std::memcpy(static_cast<unsigned char*>(data) + f * sizeof(T), &n, sizeof(T));
}

template <class T>
void WidenIds(const void* data, size_t first, size_t n, MemberId* out) {
    const T* p = static_cast<const T*>(data) + first;
    for (size_t i = 0; i < n; ++i) out[i] = p[i];
}

}  // namespace

// A huge page faults in at a fraction of the cost of its 512 small pages
// (a tenth on a virtual machine whose host backs each guest page on first
// touch). But where the kernel's defrag setting is "madvise" or "always", a
// fault in an advised region that finds no free huge page compacts memory
// first, on the faulting thread: an open that took 0.4 s took 1.6-2 s on a
// busy machine. So huge pages are asked for where the kernel never does
// that ("defer", "never"), and elsewhere only while it holds free blocks of
// a huge page or more for four times the request, so that the fault finds
// one without compacting.
bool FactStorageTakesHugePages(size_t bytes) {
    if (bytes < kHugePage) return false;
    static const int kForced = [] {
        const char* forced = std::getenv("CB_FACT_HUGE_PAGES");
        return forced && *forced ? (*forced == '1' ? 1 : 0) : -1;
    }();
    if (kForced >= 0) return kForced == 1;
    static const bool kEnabled = [] {
        const std::string enabled = KernelSetting("/sys/kernel/mm/transparent_hugepage/enabled");
        return enabled == "always" || enabled == "madvise";
    }();
    static const bool kNeverCompacts = [] {
        const std::string defrag = KernelSetting("/sys/kernel/mm/transparent_hugepage/defrag");
        return defrag == "defer" || defrag == "never";
    }();
    if (!kEnabled) return false;
    return kNeverCompacts || FreeHugeBlockBytes() / 4 >= bytes;
}

void* AllocateFactStorage(size_t bytes) {
    if (bytes < kMappedFrom) {
        void* p = std::malloc(bytes ? bytes : 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    const size_t size = MappedSize(bytes);
    if (!FactStorageTakesHugePages(size)) {
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
    // Placed at a huge page's start; the tail past the last whole huge
    // page takes small ones, so no more than the bytes asked for is faulted.
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto at = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (at + kHugePage - 1) / kHugePage * kHugePage;
    if (start > at) ::munmap(raw, start - at);
    if (at + kHugePage > start) ::munmap(reinterpret_cast<void*>(start + size), at + kHugePage - start);
    void* p = reinterpret_cast<void*>(start);
    ::madvise(p, size, MADV_HUGEPAGE);
    return p;
}

void FreeFactStorage(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kMappedFrom)
        std::free(p);
    else
        ::munmap(p, MappedSize(bytes));
}

FactBytes::FactBytes(size_t bytes) : FData(static_cast<unsigned char*>(AllocateFactStorage(bytes))), FSize(bytes) {}

FactBytes::FactBytes(const FactBytes& other) : FactBytes(other.FSize) {
    if (FSize) std::memcpy(FData, other.FData, FSize);
}

FactBytes& FactBytes::operator=(const FactBytes& other) {
    if (this != &other) *this = FactBytes(other);
    return *this;
}

FactBytes& FactBytes::operator=(FactBytes&& other) noexcept {
    if (this != &other) {
        FreeFactStorage(FData, FSize);
        FData = std::exchange(other.FData, nullptr);
        FSize = std::exchange(other.FSize, 0);
    }
    return *this;
}

FactBytes::~FactBytes() {
    FreeFactStorage(FData, FSize);
}

unsigned KeyWidthFor(size_t memberCount) {
    return memberCount <= 256 ? 1 : memberCount <= 65536 ? 2 : 4;
}

FactKeyColumn::FactKeyColumn(size_t count, unsigned width)
    : FBytes(count * width), FCount(count), FWidth(uint8_t(width)) {
    if (width != 1 && width != 2 && width != 4) throw std::invalid_argument("a fact key is 1, 2 or 4 bytes wide");
}

FactKeyColumn::FactKeyColumn(std::initializer_list<MemberId> ids) : FactKeyColumn(ids.size(), 4) {
    std::memcpy(data(), ids.begin(), ids.size() * sizeof(MemberId));
}

MemberId FactKeyColumn::operator[](size_t f) const {
    MemberId id = 0;
    switch (FWidth) {
    case 1:
        return FBytes.data()[f];
    case 2: {
        uint16_t n;
        std::memcpy(&n, FBytes.data() + 2 * f, 2);
        return n;
    }
    default:
        std::memcpy(&id, FBytes.data() + 4 * f, 4);
        return id;
    }
}

void FactKeyColumn::Set(size_t f, MemberId id) {
    if (FWidth < 4 && id >= (MemberId(1) << (8 * FWidth)))
        throw std::invalid_argument("member id " + std::to_string(id) + " does not fit a fact key of " +
                                    std::to_string(FWidth) + " bytes");
    if (FWidth == 1)
        StoreAt(data(), f, uint8_t(id));
    else if (FWidth == 2)
        StoreAt(data(), f, uint16_t(id));
    else
        StoreAt(data(), f, id);
}

void FactKeyColumn::Resize(size_t count) {
    FactKeyColumn out(count, FWidth);
    const size_t kept = std::min(count, FCount) * FWidth;
    if (kept) std::memcpy(out.data(), data(), kept);
    if (count * FWidth > kept) std::memset(static_cast<unsigned char*>(out.data()) + kept, 0, count * FWidth - kept);
    *this = std::move(out);
}

FactKeyColumn FactKeyColumn::Recoded(unsigned width) const {
    FactKeyColumn out(FCount, width);
    MemberId buf[4096];
    for (size_t first = 0; first < FCount; first += std::size(buf)) {
        const size_t n = std::min(std::size(buf), FCount - first);
        const MemberId* ids = Ids(first, n, buf);
        MemberId most = 0;
        for (size_t i = 0; i < n; ++i) most = std::max(most, ids[i]);
        if (width < 4 && most >= (MemberId(1) << (8 * width)))
            throw std::invalid_argument("member id " + std::to_string(most) + " does not fit a fact key of " +
                                        std::to_string(width) + " bytes");
        auto* dst = static_cast<unsigned char*>(out.data()) + first * width;
        if (width == 1)
            for (size_t i = 0; i < n; ++i) dst[i] = uint8_t(ids[i]);
        else if (width == 2)
            for (size_t i = 0; i < n; ++i) StoreAt(dst, i, uint16_t(ids[i]));
        else
            std::memcpy(dst, ids, n * sizeof(MemberId));
    }
    return out;
}

const MemberId* FactKeyColumn::Ids(size_t first, size_t n, MemberId* buf) const {
    switch (FWidth) {
    case 1:
        WidenIds<uint8_t>(FBytes.data(), first, n, buf);
        return buf;
    case 2:
        WidenIds<uint16_t>(FBytes.data(), first, n, buf);
        return buf;
    default:
        return reinterpret_cast<const MemberId*>(FBytes.data()) + first;
    }
}

bool operator==(const FactKeyColumn& a, const FactKeyColumn& b) {
    if (a.FCount != b.FCount) return false;
    if (a.FWidth == b.FWidth) return a.FCount == 0 || std::memcmp(a.data(), b.data(), a.FCount * a.FWidth) == 0;
    for (size_t f = 0; f < a.FCount; ++f)
        if (a[f] != b[f]) return false;
    return true;
}

bool IsValueLayout(ValueLayout layout) {
    if (layout.width == 8) return layout.decimals == 0;
    return (layout.width == 1 || layout.width == 2 || layout.width == 4) && layout.decimals <= kMaxValueDecimals;
}

ValueLayout NarrowestValueLayout(const double* values, size_t n) {
    const int64_t max32 = MaxOf(4);
    unsigned decimals = 0;
    int64_t largest = 0;  // magnitude at decimals
    for (size_t i = 0; i < n; ++i) {
        const double v = values[i];
        if (std::isnan(v)) continue;
        int64_t k = 0;
        while (!Encode(v, decimals, max32, k)) {
            // A value of more decimals: the others take them too.
            if (decimals == kMaxValueDecimals || largest > max32 / 10) return ValueLayout{};
            ++decimals;
            largest *= 10;
        }
        largest = std::max(largest, k < 0 ? -k : k);
    }
    const uint8_t width = largest <= MaxOf(1) ? 1 : largest <= MaxOf(2) ? 2 : 4;
    return ValueLayout{width, uint8_t(decimals)};
}

ValueLayout NarrowestValueLayout(const FactValueColumn& column) {
    if (column.layout().width == 8)
        return NarrowestValueLayout(static_cast<const double*>(column.data()), column.size());
    std::vector<double> values(column.size());
    for (size_t f = 0; f < values.size(); ++f) values[f] = column[f];
    return NarrowestValueLayout(values.data(), values.size());
}

FactValueColumn::FactValueColumn(size_t count, ValueLayout layout)
    : FBytes(count * layout.width), FCount(count), FLayout(layout) {
    if (!IsValueLayout(layout)) throw std::invalid_argument("no such fact value layout");
}

FactValueColumn::FactValueColumn(std::initializer_list<double> values) : FactValueColumn(values.size(), ValueLayout{}) {
    std::memcpy(data(), values.begin(), values.size() * sizeof(double));
}

namespace {

// Doubles into whole numbers that give each back (the layout was chosen so).
template <class T>
void EncodeAll(const double* values, size_t n, unsigned decimals, void* out) {
    T* dst = static_cast<T*>(out);
    const int64_t max = MaxOf(sizeof(T));
    for (size_t f = 0; f < n; ++f) {
        int64_t k = kNullWhole<T>;
        if (!std::isnan(values[f]) && !Encode(values[f], decimals, max, k))
            throw std::invalid_argument("fact value " + std::to_string(values[f]) +
                                        " does not fit its column's layout");
        dst[f] = T(k);
    }
}

void EncodeDoubles(const double* values, size_t n, ValueLayout layout, void* out) {
    switch (layout.width) {
    case 1:
        return EncodeAll<int8_t>(values, n, layout.decimals, out);
    case 2:
        return EncodeAll<int16_t>(values, n, layout.decimals, out);
    case 4:
        return EncodeAll<int32_t>(values, n, layout.decimals, out);
    default:
        if (n) std::memcpy(out, values, n * sizeof(double));
    }
}

}  // namespace

FactValueColumn FactValueColumn::Narrowest(const double* values, size_t n) {
    FactValueColumn out(n, NarrowestValueLayout(values, n));
    EncodeDoubles(values, n, out.FLayout, out.data());
    return out;
}

double FactValueColumn::operator[](size_t f) const {
    switch (FLayout.width) {
    case 1:
        return ValueAt<int8_t>(data(), f, FLayout.decimals);
    case 2:
        return ValueAt<int16_t>(data(), f, FLayout.decimals);
    case 4:
        return ValueAt<int32_t>(data(), f, FLayout.decimals);
    default: {
        double v;
        std::memcpy(&v, FBytes.data() + 8 * f, 8);
        return v;
    }
    }
}

void FactValueColumn::Set(size_t f, double value) {
    if (FLayout.width == 8) {
        StoreAt(data(), f, value);
        return;
    }
    int64_t n = 0;
    if (std::isnan(value))
        n = -MaxOf(FLayout.width) - 1;
    else if (!Encode(value, FLayout.decimals, MaxOf(FLayout.width), n))
        throw std::invalid_argument("fact value " + std::to_string(value) + " does not fit its column's layout");
    if (FLayout.width == 1)
        StoreAt(data(), f, int8_t(n));
    else if (FLayout.width == 2)
        StoreAt(data(), f, int16_t(n));
    else
        StoreAt(data(), f, int32_t(n));
}

void FactValueColumn::Resize(size_t count) {
    FactValueColumn out(count, FLayout);
    const size_t kept = std::min(count, FCount);
    if (kept) std::memcpy(out.data(), data(), kept * FLayout.width);
    for (size_t f = kept; f < count; ++f) out.Set(f, std::numeric_limits<double>::quiet_NaN());
    *this = std::move(out);
}

FactValueColumn FactValueColumn::Recoded(ValueLayout layout) const {
    FactValueColumn out(FCount, layout);
    if (FLayout.width == 8)
        EncodeDoubles(static_cast<const double*>(data()), FCount, layout, out.data());
    else
        for (size_t f = 0; f < FCount; ++f) out.Set(f, (*this)[f]);
    return out;
}

double FactValueColumn::Unscale(double scaled) const {
    return FLayout.decimals ? scaled / kPow10[FLayout.decimals] : scaled;
}

bool operator==(const FactValueColumn& a, const FactValueColumn& b) {
    if (a.FCount != b.FCount) return false;
    for (size_t f = 0; f < a.FCount; ++f) {
        const double x = a[f], y = b[f];
        if (std::isnan(x) ? !std::isnan(y) : std::bit_cast<uint64_t>(x) != std::bit_cast<uint64_t>(y)) return false;
    }
    return true;
}

}  // namespace cb::olap
