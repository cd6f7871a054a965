// The layout checked (all numbers little-endian):
//
//   ITSF header at 0: "ITSF", version 2 or 3, header length 0x58 or 0x60;
//     at 72 the directory's offset and length (64 bits each); version 3
//     has the content's offset at 88 (version 2: right after the directory).
//   ITSP header at the directory's start: "ITSP", version 1, length 0x54,
//     chunk length at 16, index root at 28 (-1: none), first listing chunk
//     at 32, chunk count at 44; the chunks follow the header.
//   Listing chunks "PMGL": free space at 4, previous and next chunk at 12
//     and 16 (-1: none); entries from 20 to the free space: name length,
//     name, section, offset, length, each number a variable-length integer
//     (7 bits a byte, the high bit set on all but the last).
//   Index chunks "PMGI": free space at 4; entries from 8: name length,
//     name, chunk number.
//   The compressed section (section 1) is read through three objects of
//   section 0: the content, the LZX control data ("LZXC": version, reset
//   interval, window size, windows per reset; version 2 counts in 32 KiB)
//   and the reset table (version 2, block count, table offset,
//   uncompressed and compressed length, block length, then a 64-bit start
//   per block).
//
// chmlib allocates the chunk length and the block length as they stand,
// follows next-chunk links and index entries until it finds what it looks
// for, and divides by half the window size: each is bounded here.
#include "extras/ChmCheck.h"
#include "platform/rtl/LittleEndian.h"

#include <cstdint>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cb::extras {

namespace {

using cb::rtl::GetLE32;
using cb::rtl::GetLE64;

constexpr std::uint64_t kMaxChunkLength = 1u << 16;
constexpr std::uint64_t kMaxDirectoryLength = 64u << 20;
constexpr std::uint64_t kMaxNameLength = 512;  // chmlib's longest path
constexpr std::uint64_t kLzxBlockLength = 0x8000;
constexpr std::uint64_t kMaxControlDataLength = 256;  // chmlib's buffer for it
constexpr const char* kResetTable =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable";
constexpr const char* kContent = "::DataSpace/Storage/MSCompressed/Content";
constexpr const char* kControlData = "::DataSpace/Storage/MSCompressed/ControlData";

struct TObject {
    std::uint64_t Section = 0, Offset = 0, Length = 0;
};

class TChecker {
public:
    explicit TChecker(int fd) : FFd(fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) FSize = std::uint64_t(st.st_size);
    }

    std::string Fault() {
        std::string header;
        if (!Read(0, 0x60, header) && !Read(0, 0x58, header)) return "it is too short";
        if (header.compare(0, 4, "ITSF") != 0) return "it has no help file header";
        const std::uint32_t version = GetLE32(&header[4]), length = GetLE32(&header[8]);
        if (!((version == 2 && length == 0x58) || (version == 3 && length == 0x60)))
            return "its header is of an unknown version";
        const std::uint64_t dirOffset = GetLE64(&header[72]), dirLength = GetLE64(&header[80]);
        if (dirLength < 0x54 || dirLength > kMaxDirectoryLength || !Within(dirOffset, dirLength))
            return "its directory lies outside the file";
        FDataOffset = version == 3 ? GetLE64(&header[88]) : dirOffset + dirLength;
        if (FDataOffset > FSize) return "its content lies outside the file";
        if (!Read(dirOffset, dirLength, FDirectory)) return "its directory cannot be read";
        if (FDirectory.compare(0, 4, "ITSP") != 0 || GetLE32(&FDirectory[4]) != 1 || GetLE32(&FDirectory[8]) != 0x54)
            return "its directory header is of an unknown version";
        FChunkLength = GetLE32(&FDirectory[16]);
        const auto root = std::int32_t(GetLE32(&FDirectory[28])), head = std::int32_t(GetLE32(&FDirectory[32]));
        FChunks = GetLE32(&FDirectory[44]);
        if (FChunkLength < 64 || FChunkLength > kMaxChunkLength || FChunks == 0 ||
            FChunks > (dirLength - 0x54) / FChunkLength)
            return "its directory's chunks do not fit it";
        if (head < 0 || std::uint64_t(head) >= FChunks || root < -1 || (root >= 0 && std::uint64_t(root) >= FChunks))
            return "its directory names a chunk it does not hold";
        if (std::string why = WalkListing(std::uint64_t(head)); !why.empty()) return why;
        std::set<std::uint64_t> path;
        if (std::string why = WalkIndex(root < 0 ? std::uint64_t(head) : std::uint64_t(root), path); !why.empty())
            return why;
        return CompressedSection();
    }

private:
    bool Within(std::uint64_t offset, std::uint64_t length) const {
        return offset <= FSize && length <= FSize - offset;
    }

    bool Read(std::uint64_t offset, std::uint64_t length, std::string& out) const {
        if (!Within(offset, length)) return false;
        out.assign(std::size_t(length), '\0');
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = ::pread(FFd, out.data() + done, out.size() - done, off_t(offset + done));
            if (n <= 0) return false;
            done += std::size_t(n);
        }
        return true;
    }

    const char* Chunk(std::uint64_t index) const { return FDirectory.data() + 0x54 + index * FChunkLength; }

    // A variable-length integer at at (moved past it), within end.
    static bool Number(const char* chunk, std::uint64_t& at, std::uint64_t end, std::uint64_t& value) {
        value = 0;
        for (int bytes = 0; bytes < 9; ++bytes) {
            if (at >= end) return false;
            const auto b = static_cast<unsigned char>(chunk[at++]);
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }

    // The entries area of a chunk whose header is headerLength bytes long.
    bool EntriesEnd(const char* chunk, std::uint64_t headerLength, std::uint64_t& end) const {
        const std::uint64_t free = GetLE32(chunk + 4);
        if (free > FChunkLength - headerLength) return false;
        end = FChunkLength - free;
        return true;
    }

    bool Name(const char* chunk, std::uint64_t& at, std::uint64_t end, std::string* name) const {
        std::uint64_t length = 0;
        if (!Number(chunk, at, end, length) || length > kMaxNameLength || length > end - at) return false;
        if (name) name->assign(chunk + at, std::size_t(length));
        at += length;
        return true;
    }

    // The listing chunks from the first, each once, entries whole.
    std::string WalkListing(std::uint64_t chunk) {
        std::set<std::uint64_t> seen;
        while (true) {
            if (!seen.insert(chunk).second) return "its directory's listing runs in a circle";
            const char* c = Chunk(chunk);
            std::uint64_t end = 0;
            if (std::string(c, 4) != "PMGL" || !EntriesEnd(c, 20, end)) return "its directory has a damaged chunk";
            for (std::uint64_t at = 20; at < end;) {
                std::string name;
                TObject o;
                if (!Name(c, at, end, &name) || !Number(c, at, end, o.Section) || !Number(c, at, end, o.Offset) ||
                    !Number(c, at, end, o.Length) || o.Section > 1)
                    return "its directory has a damaged entry";
                FObjects.emplace(std::move(name), o);
            }
            const auto next = std::int32_t(GetLE32(c + 16));
            if (next == -1) return {};
            if (next < 0 || std::uint64_t(next) >= FChunks) return "its directory names a chunk it does not hold";
            chunk = std::uint64_t(next);
        }
    }

    // The index from chunk down to the listing chunks, with no chunk met
    // twice on one way down (each chunk is checked once).
    std::string WalkIndex(std::uint64_t chunk, std::set<std::uint64_t>& path) {
        const char* c = Chunk(chunk);
        if (std::string(c, 4) == "PMGL" || FIndexChecked.count(chunk)) return {};
        if (std::string(c, 4) != "PMGI") return "its directory has a damaged chunk";
        if (!path.insert(chunk).second || path.size() > 64) return "its directory's index runs in a circle";
        std::uint64_t end = 0;
        if (!EntriesEnd(c, 8, end)) return "its directory has a damaged chunk";
        for (std::uint64_t at = 8; at < end;) {
            std::uint64_t child = 0;
            if (!Name(c, at, end, nullptr) || !Number(c, at, end, child)) return "its directory has a damaged entry";
            if (child >= FChunks) return "its directory names a chunk it does not hold";
            if (std::string why = WalkIndex(child, path); !why.empty()) return why;
        }
        path.erase(chunk);
        FIndexChecked.insert(chunk);
        return {};
    }

    // The bytes of an object of section 0.
    bool Object(const TObject& o, std::uint64_t length, std::string& out) const {
        return o.Length >= length && o.Offset <= FSize && Read(FDataOffset + o.Offset, length, out);
    }

    // The tables chmlib decompresses with, when it would use them (all
    // three objects in section 0).
    std::string CompressedSection() const {
        const auto table = FObjects.find(kResetTable), content = FObjects.find(kContent),
                   control = FObjects.find(kControlData);
        if (table == FObjects.end() || content == FObjects.end() || control == FObjects.end() ||
            table->second.Section != 0 || content->second.Section != 0 || control->second.Section != 0) {
            for (const auto& [name, o] : FObjects)
                if (o.Section == 1) return "its compressed section has no tables";
            return {};
        }
        const std::string bad = "its compressed section's tables are damaged";
        std::string data;
        if (control->second.Length > kMaxControlDataLength || !Object(control->second, 28, data) ||
            data.compare(4, 4, "LZXC") != 0)
            return bad;
        const std::uint32_t version = GetLE32(&data[8]);
        std::uint64_t resetInterval = GetLE32(&data[12]), window = GetLE32(&data[16]);
        const std::uint64_t windowsPerReset = GetLE32(&data[20]);
        if (version == 2) resetInterval *= 0x8000, window *= 0x8000;
        if ((version != 1 && version != 2) || window < (1u << 15) || window > (1u << 21) ||
            (window & (window - 1)) != 0 || resetInterval == 0 || resetInterval % (window / 2) != 0 ||
            windowsPerReset == 0 || windowsPerReset > 1024)
            return bad;
        if (!Object(table->second, 40, data) || GetLE32(&data[0]) != 2) return bad;
        const std::uint64_t blocks = GetLE32(&data[4]), tableOffset = GetLE32(&data[12]);
        const std::uint64_t uncompressed = GetLE64(&data[16]), compressed = GetLE64(&data[24]),
                            blockLength = GetLE64(&data[32]);
        const TObject& stored = content->second;
        if (blockLength != kLzxBlockLength || compressed > stored.Length || !Within(FDataOffset, stored.Offset) ||
            !Within(FDataOffset + stored.Offset, stored.Length) || uncompressed > blocks * blockLength ||
            tableOffset > table->second.Length || blocks > (table->second.Length - tableOffset) / 8)
            return bad;
        std::string starts;
        if (!Read(FDataOffset + table->second.Offset + tableOffset, blocks * 8, starts)) return bad;
        // Each block starts where the one before ended, and no compressed
        // block is longer than LZX makes one (its length plus 6 KiB).
        std::uint64_t previous = 0;
        for (std::uint64_t b = 0; b <= blocks; ++b) {
            const std::uint64_t start = b < blocks ? GetLE64(&starts[b * 8]) : compressed;
            if (start < previous || start > compressed || (b > 0 && start - previous > blockLength + 6144)) return bad;
            if (b == 0 && start != 0) return bad;
            previous = start;
        }
        for (const auto& [name, o] : FObjects)
            if (o.Section == 1 && (o.Offset > uncompressed || o.Length > uncompressed - o.Offset))
                return "its compressed section does not hold \"" + name.substr(0, 80) + "\"";
        return {};
    }

    int FFd;
    std::uint64_t FSize = 0;
    std::uint64_t FDataOffset = 0;
    std::string FDirectory;
    std::uint64_t FChunkLength = 0, FChunks = 0;
    std::map<std::string, TObject> FObjects;
    std::set<std::uint64_t> FIndexChecked;
};

}  // namespace

std::string ChmStructureFault(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "it cannot be opened";
    std::string fault = TChecker(fd).Fault();
    ::close(fd);
    return fault;
}

}  // namespace cb::extras
