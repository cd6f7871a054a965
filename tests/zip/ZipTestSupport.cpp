/*
 * Builds reproducible test inputs from a seeded mt19937 (word text, packed id and double records,
 * random bytes), passes data through the project's deflater and zlib's raw inflate, shell-quotes
 * paths for running Python scripts, and sets aside a root thread's permission-overriding
 * capabilities. The generators depend only on size and seed, so equal arguments give equal bytes.
 * TPermissionsApply clears the two capability bits in its constructor, and its destructor raises
 * them again only if the constructor cleared them.
 */
#include "tests/zip/ZipTestSupport.h"

#include "zip/Deflater.h"

#include <cstring>
#include <linux/capability.h>
#include <random>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

namespace ziptest {

std::string MakeText(std::size_t size, unsigned seed) {
    static const char* words[] = {"cube",  "member", "level", "measure", "revenue", "Europe", "France", "the",
                                  "and",   "of",     "2024",  "sales",   "total",   "row",    "column", "drill",
                                  "chart", "grid",   "view",  "filter",  "time",    "month",  "year",   "a"};
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(size + 16);
    int col = 0;
    while (s.size() < size) {
        const char* w = words[rng() % (sizeof(words) / sizeof(*words))];
        s += w;
        col += static_cast<int>(std::strlen(w)) + 1;
        // col counts each word plus one separator; past 70 a newline replaces the separator, so
        // lines stay near 70 characters.
        if (col > 70) {
            s += "\n";
            col = 0;
        } else {
            s += (rng() % 11 == 0) ? ", " : " ";
        }
    }
    // Cuts the last word's overshoot so the result is exactly size bytes.
    s.resize(size);
    return s;
}

std::string MakeCubeLike(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(size + 16);
    std::uint32_t id = 0;
    while (s.size() < size) {
        // One record in four jumps to a fresh id below 5000; otherwise the id repeats or steps up
        // by one, giving the repeats a compressor finds.
        if (rng() % 4 == 0) id = rng() % 5000;
        char b[12];
        // Each 12-byte record is a 4-byte id then an 8-byte double with two decimals (0.00 to
        // 999.99), copied in host byte order.
        std::memcpy(b, &id, 4);
        const double v = static_cast<double>(rng() % 100000) / 100.0;
        std::memcpy(b + 4, &v, 8);
        s.append(b, 12);
        if (rng() % 7 == 0) ++id;
    }
    s.resize(size);
    return s;
}

std::string MakeRandom(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

std::string Inflate(const std::string& raw, std::size_t expectedSize) {
    z_stream z{};
    // Negative window bits (-15) select raw deflate, with no zlib header or trailer.
    if (inflateInit2(&z, -15) != Z_OK) throw std::runtime_error("inflateInit2");
    // The spare byte beyond expectedSize keeps an over-long result from being cut to expectedSize;
    // it shows as a longer string or a failed Z_FINISH.
    std::string out(expectedSize + 1, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const auto produced = out.size() - z.avail_out;
    // Read before inflateEnd; any input left after the stream's end is rejected below.
    const bool allUsed = z.avail_in == 0;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("inflate failed: " + std::to_string(rc));
    if (!allUsed) throw std::runtime_error("bytes after the deflate stream");
    out.resize(produced);
    return out;
}

std::string Deflate(const std::string& data, int level, bool allowWholeFileStore, bool* stored, bool* text) {
    cb::zip::TDeflater d;
    std::size_t pos = 0;
    std::string out;
    d.Compress(
        level,
        [&](std::uint8_t* buf, std::size_t n) {
            // Clamps each request to the bytes left, so the reader returns 0 once data is used up.
            n = std::min(n, data.size() - pos);
            std::memcpy(buf, data.data() + pos, n);
            pos += n;
            return n;
        },
        [&](const std::uint8_t* buf, std::size_t n) { out.append(reinterpret_cast<const char*>(buf), n); },
        allowWholeFileStore);
    // Results are written only through non-null pointers.
    if (stored) *stored = d.WholeFileStored();
    if (text) *text = d.IsText();
    return out;
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        // Closes the quote, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

}  // namespace ziptest

#include "tests/common/TestSupport.h"

namespace ziptest {

int RunPython(const std::string& script, std::string* out) {
    cbtest::TempDir dir;
    const std::string file = dir.file("script.py");
    cbtest::writeFile(file, script);
    // 2>&1 merges the script's stderr into out with its stdout.
    return cbtest::runCommand("/usr/bin/python3 " + Quote(file) + " 2>&1", out);
}

namespace {

// The calling thread's capability sets (raw system calls: capabilities are
// per thread, and libcap is not needed for two bits).
bool ThreadCaps(__user_cap_data_struct (&data)[2], bool set) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 uses two 32-bit data words; both capability bits are below 32, so they sit in
    // data[0].
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

constexpr unsigned kDacBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

}  // namespace

TPermissionsApply::TPermissionsApply() {
    // Only a root thread is changed; otherwise FDropped stays false and the destructor does
    // nothing.
    if (::geteuid() != 0) return;
    __user_cap_data_struct data[2]{};
    if (!ThreadCaps(data, false)) throw std::runtime_error("cannot read the thread's capabilities");
    if ((data[0].effective & kDacBits) == 0) return;
    // Only the effective set is cleared; permitted keeps the bits so the destructor can raise them
    // again.
    data[0].effective &= ~kDacBits;
    if (!ThreadCaps(data, true))
        throw std::runtime_error("cannot set aside the capabilities that override permissions");
    FDropped = true;
}

TPermissionsApply::~TPermissionsApply() {
    if (!FDropped) return;
    __user_cap_data_struct data[2]{};
    if (ThreadCaps(data, false)) {
        // Raises only bits still permitted; a failed capset is ignored because a destructor must
        // not throw.
        data[0].effective |= kDacBits & data[0].permitted;
        ThreadCaps(data, true);
    }
}

}  // namespace ziptest
