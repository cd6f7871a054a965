#pragma once
// The fact columns of a cube, each stored as narrow as what it holds
// exactly: member ids in 1, 2 or 4 bytes (as many as the dimension's member
// count needs), measure values as whole numbers of 1, 2 or 4 bytes scaled by
// a power of ten when every value is one (123.45 is 12345 with 2 decimals,
// and reads back as the same double), else as doubles. The file stores each
// column in the same layout, so an open copies the bytes as they stand.
//
// The aggregation reads the columns' bytes as they stand (data(), width(),
// layout()).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace cb::olap {

using MemberId = uint32_t;

// Storage for n bytes, mapped on its own when n is large; freed with the
// same n.
void* AllocateFactStorage(size_t bytes);
void FreeFactStorage(void* p, size_t bytes) noexcept;

// Whether fact storage of this many bytes asks the kernel for huge pages:
// only where a fault on it will not compact memory on the faulting thread
// (FactColumn.cpp). CB_FACT_HUGE_PAGES=1 or 0 decides instead, for a
// measurement.
bool FactStorageTakesHugePages(size_t bytes);

// A std::vector allocator over the fact storage whose resize() leaves new
// elements uninitialised (the cube builder's growing columns).
template <class T>
struct TFactAllocator {
    using value_type = T;

    TFactAllocator() = default;
    template <class U>
    TFactAllocator(const TFactAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateFactStorage(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeFactStorage(p, n * sizeof(T)); }

    // Default-initialisation: resize(n) does not zero what will be overwritten.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }

    template <class U>
    bool operator==(const TFactAllocator<U>&) const noexcept {
        return true;
    }
};

// The bytes of one column, uninitialised when made; one owner, copied whole.
class FactBytes {
public:
    FactBytes() = default;
    explicit FactBytes(size_t bytes);
    FactBytes(const FactBytes& other);
    FactBytes(FactBytes&& other) noexcept
        : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)) {}
    FactBytes& operator=(const FactBytes& other);
    FactBytes& operator=(FactBytes&& other) noexcept;
    ~FactBytes();

    unsigned char* data() { return FData; }
    const unsigned char* data() const { return FData; }
    size_t size() const { return FSize; }

private:
    unsigned char* FData = nullptr;
    size_t FSize = 0;
};

// The leaf member id of every fact in one dimension.
class FactKeyColumn {
public:
    FactKeyColumn() = default;  // no facts, 4-byte ids
    FactKeyColumn(std::initializer_list<MemberId> ids);
    // count ids of width bytes (1, 2 or 4), uninitialised.
    FactKeyColumn(size_t count, unsigned width);

    size_t size() const { return FCount; }
    unsigned width() const { return FWidth; }
    void* data() { return FBytes.data(); }
    const void* data() const { return FBytes.data(); }

    MemberId operator[](size_t f) const;
    // id must fit the width.
    void Set(size_t f, MemberId id);
    // Keeps the first ids; new ones are 0.
    void Resize(size_t count);
    // The same ids in width bytes each (every id must fit).
    FactKeyColumn Recoded(unsigned width) const;

    // The ids of facts [first, first + n) as 32-bit ids: the column itself
    // when it holds 4-byte ids, else buf (n entries) filled.
    const MemberId* Ids(size_t first, size_t n, MemberId* buf) const;

    friend bool operator==(const FactKeyColumn& a, const FactKeyColumn& b);

private:
    FactBytes FBytes;
    size_t FCount = 0;
    uint8_t FWidth = 4;
};

// The narrowest key width (1, 2 or 4 bytes) for ids below memberCount.
unsigned KeyWidthFor(size_t memberCount);

// How a value column stores its values: width 8 is IEEE doubles (NaN is
// null); 1, 2 or 4 is signed whole numbers n standing for n / 10^decimals,
// the lowest number of the width standing for null.
struct ValueLayout {
    uint8_t width = 8;
    uint8_t decimals = 0;
    friend bool operator==(const ValueLayout&, const ValueLayout&) = default;
};

constexpr unsigned kMaxValueDecimals = 9;

// The whole number that stands for null in a value column of T.
template <class T>
constexpr T kNullWhole = std::numeric_limits<T>::min();

// The value of every fact for one measure.
class FactValueColumn {
public:
    FactValueColumn() = default;  // no facts, doubles
    FactValueColumn(std::initializer_list<double> values);
    // count values in layout, uninitialised.
    FactValueColumn(size_t count, ValueLayout layout);
    // n values, stored in the narrowest layout that gives each back exactly.
    static FactValueColumn Narrowest(const double* values, size_t n);

    size_t size() const { return FCount; }
    ValueLayout layout() const { return FLayout; }
    void* data() { return FBytes.data(); }
    const void* data() const { return FBytes.data(); }

    // The value as stored: NaN for null.
    double operator[](size_t f) const;
    // value must be one the layout holds exactly.
    void Set(size_t f, double value);
    // Keeps the first values; new ones are null.
    void Resize(size_t count);
    FactValueColumn Recoded(ValueLayout layout) const;

    // A value as stored (a whole number of an integer layout) divided by
    // 10^decimals: sums, minima and maxima of the stored numbers divided
    // once are those of the values.
    double Unscale(double scaled) const;

    friend bool operator==(const FactValueColumn& a, const FactValueColumn& b);

private:
    FactBytes FBytes;
    size_t FCount = 0;
    ValueLayout FLayout;
};

// Whether layout is one a column may have.
bool IsValueLayout(ValueLayout layout);
// The narrowest layout that gives each of n values back exactly.
ValueLayout NarrowestValueLayout(const double* values, size_t n);
ValueLayout NarrowestValueLayout(const FactValueColumn& column);

}  // namespace cb::olap
