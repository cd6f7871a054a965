/*
 * Holds the process-wide system facts and the version-code mapping. SystemInfoSetup asks sysconf
 * for the processor count and page size, fills a fresh record with every version flag off, and
 * replaces the shared record whole. KitSystemInfo returns that record by reference.
 */
#include "extras/KitSysInfo.h"

#include <unistd.h>

namespace cb::extras {

namespace {

TKitSystemInfo& Info() {
    static TKitSystemInfo info;
    return info;
}

// Strips spaces and tabs at both ends; an all-blank string gives an empty one.
std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

int WindowsVersionCode(bool nt, int major, int minor, const std::string& servicePack,
                       std::uint32_t kernel32ProductVersion) {
    const std::string sp = Trimmed(servicePack);
    if (!nt) {
        if (minor < 10) return sp == "B" ? 2 : 1;
        if (minor < 90) {
            // With nt false, minor from 10 to 89 and kernel32ProductVersion 4<<16|90 (262234), the
            // result is 5 whatever the service pack says.
            if (kernel32ProductVersion == (4u << 16 | 90u)) return 5;
            return sp == "A" ? 4 : 3;
        }
        return minor == 90 ? 5 : 0;
    }
    if (major == 3) return minor == 10 ? 6 : minor == 50 ? 7 : minor == 51 ? 8 : 0;
    if (major == 4) return 9;
    if (major == 5) return minor == 0 ? 10 : minor == 1 ? 11 : 0;
    return 0;
}

void SetVersionFlags(TKitSystemInfo& i, int code) {
    bool* flags[] = {nullptr,   &i.Is95,   &i.Is95OSR2, &i.Is98,  &i.Is98SE, &i.IsME,
                     &i.IsNT31, &i.IsNT35, &i.IsNT351,  &i.IsNT4, &i.Is2000, &i.IsXP};
    i.VersionCode = code;
    // Flags are indexed by code, so codes outside 1 to 11 set none, and a flag already set is
    // never cleared.
    if (code >= 1 && code <= 11) *flags[code] = true;
    i.IsNT3 = code >= 6 && code <= 8;
}

const TKitSystemInfo& KitSystemInfo() {
    return Info();
}

void SystemInfoSetup() {
    TKitSystemInfo i;
    const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure; such results fall back to 1 processor and a 4096-byte page.
    i.ProcessorCount = cpus > 0 ? int(cpus) : 1;
    const long page = ::sysconf(_SC_PAGESIZE);
    i.PageSize = page > 0 ? std::uint32_t(page) : 4096;
    i.AllocationGranularity = i.PageSize;  // mmap maps whole pages
    SetVersionFlags(i, 0);
    Info() = i;
}

}  // namespace cb::extras
