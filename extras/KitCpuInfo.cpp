/*
 * Identifies the x86 processor through CPUID and measures its clock with the time-stamp counter.
 * CpuIdentify builds a local TCpuInfo and fills it in stages: the vendor from leaf 0, the family,
 * model, stepping and features from leaf 1, Intel cache descriptors from leaf 2, and the brand
 * string from the extended leaves. When the brand string is missing, the name comes from the
 * vendor name tables instead. The record is then published under InfoLock into the shared static,
 * together with a pending-speed flag. The first KitCpuInfo call after that runs the timing rounds,
 * and SpeedFromTotals turns their totals into raw and rounded MHz.
 */
#include "extras/KitCpuInfo.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// Everything that uses cpuid or rdtsc sits behind this macro; without it the record keeps its
// defaults except FDivOK.
#define CB_HAS_CPUID 1
#endif

namespace cb::extras {

namespace {

// The record, the pending flag and the lock are function-local statics, built on first use; the
// shown callers touch the record and flag only while holding InfoLock.
TCpuInfo& Info() {
    static TCpuInfo info;
    return info;
}

// Set by CpuIdentify and cleared by the first KitCpuInfo that measures, so each identification is
// measured at most once.
bool& SpeedPending() {
    static bool pending = false;
    return pending;
}

std::mutex& InfoLock() {
    static std::mutex lock;
    return lock;
}

// L2KB is -1 when the descriptor says nothing about L2 and 0 for "No L2 cache".
struct TDescriptor {
    unsigned Code;
    const char* Text;
    int L2KB;
};

const TDescriptor kDescriptors[] = {
    {0x01, "Instruction TLB: 4KB pages, 4-way set associative, 32 entries", -1},
    {0x02, "Instruction TLB: 4MB pages, fully associative, 2 entries", -1},
    {0x03, "Data TLB: 4KB pages, 4-way set associative, 64 entries", -1},
    {0x04, "Data TLB: 4MB pages, 4-way set associative, 8 entries", -1},
    {0x06, "8KB instruction cache, 4-way set associative, 32 byte line size", -1},
    {0x08, "16KB instruction cache, 4-way set associative, 32 byte line size", -1},
    {0x0A, "8KB data cache 2-way set associative, 32 byte line size", -1},
    {0x0C, "16KB data cache, 4-way set associative, 32 byte line size", -1},
    {0x40, "No L2 cache", 0},
    {0x41, "128KB L2 cache, 4-way set associative, 32 byte line size", 128},
    {0x42, "256KB L2 cache, 4-way set associative, 32 byte line size", 256},
    {0x43, "512KB L2 cache, 4-way set associative, 32 byte line size", 512},
    {0x44, "1MB L2 cache, 4-way set associative, 32 byte line size", 1024},
    {0x45, "2MB L2 cache, 4-way set associative, 32 byte line size", 2048},
};

// Output longer than the 64-byte buffer is cut off by snprintf.
std::string Printf(const char* format, int value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// l2 is the KB size taken from the descriptors and stays 0 when none was found, so family 6 model
// 5 without descriptors gives "Celeron". Model 5 with 2048 gives "Pentium II Xeon".
std::string IntelName(int family, int model, int l2, int brand) {
    switch (family) {
    case 4:
        switch (model) {
        case 1:
            return "Intel 486DX Processor";
        case 2:
            return "Intel 486SX Processor";
        case 3:
            return "Intel DX2 Processor";
        case 5:
            return "Intel SX2 Processor";
        case 7:
            return "Write-Back Enhanced Intel DX2 Processor";
        case 8:
            return "Intel DX4 Processor";
        default:
            return "Intel 486 Processor";
        }
    case 5:
        return "Pentium";
    case 6:
        switch (model) {
        case 1:
            return "Pentium Pro";
        case 3:
            return "Pentium II";
        case 5:
        case 6:
            if (l2 == 0 || model == 6) return "Celeron";
            return l2 >= 1024 ? "Pentium II Xeon" : "Pentium II";
        case 7:
        case 8:
        case 10:
        case 11:
            if (l2 == 128) return "Celeron";
            return l2 >= 1024 ? "Pentium III Xeon" : "Pentium III";
        default:
            return Printf("P6 (Model %d)", model);
        }
    case 15:
        switch (brand) {
        case 0x0A:
            return "Celeron";
        case 0x0B:
        case 0x0E:
            return "Xeon";
        default:
            return "Pentium 4";
        }
    default:
        // An unlisted family such as 3 gives "P3".
        return Printf("P%d", family);
    }
}

std::string CyrixName(int family, int model) {
    if (family == 4 && model == 4) return "Cyrix MediaGX";
    if (family == 5 && model == 2) return "Cyrix 6x86";
    if (family == 5 && model == 4) return "Cyrix GXm";
    if (family == 6) return "6x86MX";
    // For example, family 5 model 0 gives "5x86".
    return Printf("%dx86", family);
}

std::string AmdName(int family, int model) {
    if (family == 4) return "Am486(R) or Am5x86";
    if (family != 5) return "Unknown AMD Chip";
    switch (model) {
    case 0:
    case 1:
    case 2:
    case 3:
        return Printf("AMD-K5 (Model %d)", model);
    case 6:
        return "AMD-K6(R)";
    case 7:
        return "AMD-K6";
    case 8:
        return "AMD-K6(R) -2";
    case 9:
        return "AMD-K6(R) -3";
    default:
        return "Unknown AMD Model";
    }
}

#ifdef CB_HAS_CPUID
// steady_clock cannot be set back, so changes to the wall clock do not disturb the timing.
std::int64_t MonotonicMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// One round: wait for the counter to advance 50 ticks, then count cycles
// over 1000 more (microsecond ticks here).
void MeasureRound(std::int64_t& cycles, std::int64_t& micros) {
    std::int64_t t0 = MonotonicMicroseconds();
    while (MonotonicMicroseconds() - t0 < 50) {}
    t0 = MonotonicMicroseconds();
    // The counter is read right after the start time, so both intervals begin together.
    const std::uint64_t c0 = __rdtsc();
    std::int64_t t1 = t0;
    while ((t1 = MonotonicMicroseconds()) - t0 < 1000) {}
    cycles = std::int64_t(__rdtsc() - c0);
    micros = t1 - t0;
}
#endif

// At least 3 and at most 20 rounds, until the last three agree.
void MeasureSpeed([[maybe_unused]] TCpuInfo& i) {
#ifdef CB_HAS_CPUID
    // Each element is one round's cycles per microsecond, which is that round's MHz. The totals
    // are added to the record across all rounds.
    std::vector<int> rounds;
    while (rounds.size() < 20 && (rounds.size() < 3 || !SpeedRoundsAgree(rounds))) {
        std::int64_t cycles = 0, micros = 0;
        MeasureRound(cycles, micros);
        i.Cycles += cycles;
        i.Microseconds += micros;
        rounds.push_back(micros > 0 ? int(cycles / micros) : 0);
    }
    // The reported speed comes from the summed totals, not from the individual round values.
    SpeedFromTotals(i.Cycles, i.Microseconds, i.RawMHz, i.MHz);
#endif
}

}  // namespace

// Exact, case-sensitive match; any other string gives cvUnknown.
TCpuVendor CpuVendorOf(const std::string& v) {
    if (v == "GenuineIntel") return cvIntel;
    if (v == "CyrixInstead") return cvCyrix;
    if (v == "AuthenticAMD") return cvAMD;
    if (v == "GenuineTMx86") return cvTransmeta;
    return cvUnknown;
}

// cvUnknown, or any other value, yields an empty name.
std::string CpuName(TCpuVendor vendor, int family, int model, int l2CacheKB, int brandIndex) {
    switch (vendor) {
    case cvIntel:
        return IntelName(family, model, l2CacheKB, brandIndex);
    case cvCyrix:
        return CyrixName(family, model);
    case cvAMD:
        return AmdName(family, model);
    case cvTransmeta:
        return "Crusoe";
    default:
        return {};
    }
}

std::string IntelCacheDescriptorText(unsigned d) {
    for (const auto& e : kDescriptors)
        if (e.Code == d) return e.Text;
    return {};
}

// Codes missing from the table give -1, the same as TLB and L1 entries.
int IntelL2CacheKB(unsigned d) {
    for (const auto& e : kDescriptors)
        if (e.Code == d) return e.L2KB;
    return -1;
}

bool FDivCheck() {
    // volatile keeps the compiler from folding the expression at compile time, so the division
    // really runs on the FPU.
    volatile double x = 2658955.0, pi = std::numbers::pi;
    return x - (x / pi) * pi < 1.0;
}

// For example, 745 has remainder 45, and 50 is nearest, giving 750. For 785 the remainder 85 ties
// 80 and 90; the <= lets the later 90 win, giving 790. 795 becomes 800.
int NiceMegahertz(int megahertz) {
    static const int kNice[] = {0, 20, 33, 50, 60, 66, 80, 90, 100};
    const int r = megahertz % 100;
    int best = 0;
    for (int n : kNice)
        if (std::abs(n - r) <= std::abs(best - r)) best = n;
    // Near the top of the range the hundred above does not exist.
    return int(std::min<std::int64_t>(std::int64_t(megahertz) - r + best, INT_MAX));
}

// For example, 500, 501 and 502 sum to 1503; the products 1500, 1503 and 1506 are each within 3 of
// it, so they agree.
bool SpeedRoundsAgree(const std::vector<int>& r) {
    if (r.size() < 3) return false;
    const std::int64_t a = r[r.size() - 3], b = r[r.size() - 2], c = r[r.size() - 1], sum = a + b + c;
    return std::abs(a * 3 - sum) <= 3 && std::abs(b * 3 - sum) <= 3 && std::abs(c * 3 - sum) <= 3;
}

// For example, 733,200 cycles over 1000 µs gives 733.2 MHz, raw 733; NiceMegahertz keeps the
// remainder 33, so 733 is reported.
void SpeedFromTotals(std::int64_t cycles, std::int64_t microseconds, int& raw, int& reported) {
    raw = reported = 0;
    // A counter that went back, or no time at all, measures nothing; a speed
    // past what an int holds is held there.
    if (microseconds <= 0 || cycles <= 0) return;
    const long double mhz = static_cast<long double>(cycles) / static_cast<long double>(microseconds);
    // The value is clamped before conversion, since converting an out-of-range long double to int
    // is undefined.
    raw = int(std::min<long double>(std::round(mhz), INT_MAX));
    const long double tenths = std::floor(mhz * 10);
    reported = raw;
    if (tenths - static_cast<long double>(raw) * 10 > 5 && raw < INT_MAX) reported = raw + 1;
    reported = NiceMegahertz(reported);
}

// The measurement runs while the lock is held, so concurrent first callers wait and then see the
// finished speed.
const TCpuInfo& KitCpuInfo() {
    std::lock_guard lock(InfoLock());
    if (SpeedPending()) {
        SpeedPending() = false;
        MeasureSpeed(Info());
    }
    return Info();
}

// Never triggers the pending speed measurement.
bool KitCpuHasMMX() {
    std::lock_guard lock(InfoLock());
    return Info().MMX;
}

// A new identification replaces the whole record, including any measured speed, and arms the
// measurement again.
void CpuIdentify() {
    TCpuInfo i;
    i.FDivOK = FDivCheck();
#ifdef CB_HAS_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid_max returns 0 when CPUID is unavailable.
    i.CpuIdPresent = __get_cpuid_max(0, nullptr) != 0;
    if (i.CpuIdPresent) {
        const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
        __cpuid(0, a, b, c, d);
        // The vendor bytes come in EBX, EDX, ECX order; the 13th zero byte ends the string.
        char vendor[13] = {};
        std::memcpy(vendor, &b, 4);
        std::memcpy(vendor + 4, &d, 4);
        std::memcpy(vendor + 8, &c, 4);
        i.VendorString = vendor;
        i.Vendor = CpuVendorOf(i.VendorString);
        int brand = 0;
        if (maxLeaf >= 1) {
            __cpuid(1, a, b, c, d);
            // Only the base 4-bit fields are read, so family and model stay within 0 to 15.
            i.Family = int(a >> 8 & 0xF);
            i.Model = int(a >> 4 & 0xF);
            i.Stepping = int(a & 0xF);
            i.Features = d;
            i.MMX = (d >> 23 & 1) != 0;
            brand = int(b & 0xFF);
        }
        if (i.Vendor == cvIntel && maxLeaf >= 2) {
            __cpuid(2, a, b, c, d);
            // The low byte of EAX is masked off so it is not read as a descriptor; zero bytes
            // match no table entry and are skipped.
            for (unsigned reg : {a & 0xFFFFFF00u, b, c, d}) {
                if (reg & 0x80000000u) continue;  // no descriptors in this register
                for (int k = 0; k < 4; ++k) {
                    const unsigned desc = reg >> (8 * k) & 0xFF;
                    if (const std::string text = IntelCacheDescriptorText(desc); !text.empty()) {
                        i.CacheDescriptors.push_back(text);
                        // When several descriptors give an L2 size, the last one seen wins.
                        if (IntelL2CacheKB(desc) >= 0) i.L2CacheKB = IntelL2CacheKB(desc);
                    }
                }
            }
        }
        const unsigned maxExt = __get_cpuid_max(0x80000000u, nullptr);
        if (maxExt >= 0x80000004u) {
            // Three leaves of 16 bytes each make 48 characters, plus a terminator.
            char name[49] = {};
            for (unsigned leaf = 0; leaf < 3; ++leaf) {
                __cpuid(0x80000002u + leaf, a, b, c, d);
                std::memcpy(name + leaf * 16, &a, 4);
                std::memcpy(name + leaf * 16 + 4, &b, 4);
                std::memcpy(name + leaf * 16 + 8, &c, 4);
                std::memcpy(name + leaf * 16 + 12, &d, 4);
            }
            i.Name = name;
            // Only leading spaces are removed; an all-space name becomes empty and falls back to
            // CpuName below.
            i.Name.erase(0, i.Name.find_first_not_of(' '));
        }
        if (i.Name.empty()) i.Name = CpuName(i.Vendor, i.Family, i.Model, i.L2CacheKB, brand);
    }
#endif
    std::lock_guard lock(InfoLock());
    Info() = i;
    // The time-stamp counter present (feature bit 4): the speed is measured
    // when first read, not at start-up where it would cost 3 ms or more.
    SpeedPending() = (i.Features >> 4 & 1) != 0;
}

}  // namespace cb::extras
