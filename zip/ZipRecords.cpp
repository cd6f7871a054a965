/*
 * Packs and unpacks the little-endian byte layouts of entry headers and the end record, and
 * supplies the comparison that orders entries in sorted views. Writing fills a fixed buffer at
 * offsets the local and central forms share, then appends the name, extra field and comment, so
 * each record goes out in one write. A read that finds a short or mismatched record puts the
 * stream back where it was, so callers can probe for a header. A comment can be known only by its
 * length until its text is read; writing a record whose comment was not read throws rather than
 * write a short record.
 */
#include "zip/ZipRecords.h"

#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/Strings.h"

#include "zip/Crc32.h"
#include "zip/ZipErrors.h"
#include "zip/ZipUtils.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace cb::zip {

using cb::rtl::GetLE16;
using cb::rtl::GetLE32;
using cb::rtl::SetLE16;
using cb::rtl::SetLE32;
using cb::rtl::TSeekOrigin;

namespace {

// Loops because a single Read may return fewer bytes than asked; a result below count means the
// stream ended (Read returned 0).
std::size_t ReadUpTo(cb::rtl::TStream& s, void* buffer, std::size_t count) {
    auto p = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n = s.Read(p + done, count - done);
        if (n == 0) break;
        done += n;
    }
    return done;
}

}  // namespace

// --- TZipComment ------------------------------------------------------------

void TZipComment::Set(std::string_view text) {
    // Anything past 65535 bytes is dropped, since the record keeps the length in 16 bits; an empty
    // text leaves length 0 and counts as loaded.
    FText.assign(text.substr(0, 0xFFFF));
    FLength = static_cast<std::uint16_t>(FText.size());
    FLoaded = true;
}

void TZipComment::SetLengthOnly(std::uint16_t length) {
    FText.clear();
    FLength = length;
    // A zero length has no text to fetch, so it counts as loaded at once; any other length waits
    // for its text to be read from the archive.
    FLoaded = length == 0;
}

// --- TZipHeaderInfo ---------------------------------------------------------

void TZipHeaderInfo::SetDirectory(std::string dir) {
    // An empty directory stays empty so a name at the archive root gets no leading "/".
    if (!dir.empty() && dir.back() != '/') dir += '/';
    FDirectory = std::move(dir);
}

bool TZipHeaderInfo::NamesInOemCodePage() const {
    // Only names from host 0 (the high byte of VersionMadeBy) that do not carry the UTF-8 flag
    // pass the OEM code page.
    return OEMConvert && (VersionMadeBy >> 8) == 0 && (Flags & kUtf8NameFlag) == 0;
}

std::string TZipHeaderInfo::StoredName() const {
    const std::string name = FDirectory + FFileName;
    return NamesInOemCodePage() ? AnsiToOem(name) : name;
}

void TZipHeaderInfo::Assign(const TZipHeaderInfo& s) {
    if (&s == this) return;
    // Each record keeps its own OEM setting, because it decides how this component stores names.
    const bool oem = OEMConvert;
    // The comment comes along when the source has one.
    TZipComment comment = FComment;
    *this = s;
    // `*this = s` copied the source's empty comment, so the previous comment is put back.
    if (!s.FComment.HasText()) FComment = std::move(comment);
    OEMConvert = oem;
}

// The two headers share the fields from the version needed to the extra
// field's length; the central one has the version made by before them and
// the comment's length, disk, attributes and local header's offset after.
void TZipHeaderInfo::WriteHeader(cb::rtl::TStream& stream, bool central, std::uint16_t extraLength,
                                 std::string_view extra) const {
    // The stored form sets the length written below, so a name that grows under OEM conversion is
    // measured as written.
    const std::string name = StoredName();
    // A header keeps these lengths in 16 bits, and a comment known by its
    // length only has no text to write.
    if (name.size() > 0xFFFF || extra.size() > 0xFFFF)
        throw EZipError("Cannot write the header of \"" + FullName().substr(0, 200) +
                        "\": its name or extra field is longer than 65535 bytes");
    // A comment known only by its length would make the length field promise bytes that are not
    // there.
    if (central && FComment.HasText() && !FComment.Loaded())
        throw EZipError("Cannot write the header of \"" + FullName() + "\": its comment was not read");
    std::uint8_t h[kCentralHeaderFixedSize];
    SetLE32(h, central ? kCentralSignature : kLocalSignature);
    // The central form has VersionMadeBy at offset 4, so its shared fields start two bytes later:
    // name length lands at 28 in the central form and at 26 in the local form, the offsets the two
    // readers use.
    std::uint8_t* p = central ? h + 6 : h + 4;
    if (central) SetLE16(h + 4, VersionMadeBy);
    SetLE16(p, VersionNeeded);
    SetLE16(p + 2, Flags);
    SetLE16(p + 4, Method);
    SetLE32(p + 6, DateTime);
    SetLE32(p + 10, Crc32);
    SetLE32(p + 14, CompressedSize);
    SetLE32(p + 18, UncompressedSize);
    SetLE16(p + 22, static_cast<std::uint16_t>(name.size()));
    SetLE16(p + 24, extraLength);
    if (central) {
        SetLE16(p + 26, FComment.Length());
        SetLE16(p + 28, DiskNumberStart);
        SetLE16(p + 30, InternalAttributes);
        SetLE32(p + 32, ExternalAttributes);
        SetLE32(p + 36, LocalHeaderOffset);
    }
    std::string rec(reinterpret_cast<const char*>(h), central ? kCentralHeaderFixedSize : kLocalHeaderFixedSize);
    rec += name;
    rec += extra;
    if (central && FComment.HasText()) rec += FComment.Text();
    // Header, name, extra and comment are built in one string first, so a throw above leaves
    // nothing half-written on the stream.
    stream.WriteBuffer(rec);
}

void TZipHeaderInfo::WriteCentral(cb::rtl::TStream& stream, std::string_view extra) const {
    WriteHeader(stream, true, static_cast<std::uint16_t>(extra.size()), extra);
}

void TZipHeaderInfo::WriteLocal(cb::rtl::TStream& stream, std::string_view extra) {
    // The offset field is 32 bits, so a header starting at 4 GiB or beyond cannot be recorded.
    const std::int64_t position = stream.Position();
    if (static_cast<std::uint64_t>(position) >= kMaxZipSize)
        throw EZipTooLarge("Cannot write the header of \"" + FullName() + "\": it would start at 4 GiB or more");
    LocalHeaderOffset = static_cast<std::uint32_t>(position);
    // With no extra bytes given, LocalExtraLength keeps its current value and the caller writes
    // those bytes after the header.
    if (!extra.empty()) LocalExtraLength = static_cast<std::uint16_t>(std::min<std::size_t>(extra.size(), 0xFFFF));
    WriteHeader(stream, false, LocalExtraLength, extra);
}

std::string TZipHeaderInfo::UnicodePathField() const {
    const std::string name = FullName();
    // A field keeps its size in 16 bits; a name too long for it goes without.
    if (name.size() > 0xFFFF - 9 ||
        std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return {};
    // Tag, size, version 1, the CRC-32 of the name as stored, the name.
    const std::string stored = StoredName();
    // Nine fixed bytes: 2 tag, 2 size, 1 version, 4 CRC. For a 10-byte name the size field is 5 +
    // 10 = 15 and the field is 19 bytes.
    std::string field(9, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(field.data());
    SetLE16(p, 0x7075);
    SetLE16(p + 2, static_cast<std::uint16_t>(5 + name.size()));
    p[4] = 1;
    // The CRC covers the stored (possibly OEM) name, not the UTF-8 one.
    SetLE32(p + 5, cb::zip::Crc32(stored.data(), stored.size()));
    return field + name;
}

void TZipHeaderInfo::SetNameFromStored(std::string name, bool convert) {
    if (convert) name = OemToAnsi(name);
    // Splits at the last "/" with the slash kept in the directory: "a/b/c.txt" gives "a/b/" and
    // "c.txt"; "dir/" gives "dir/" and an empty file name.
    const auto slash = name.rfind('/');
    if (slash == std::string::npos) {
        FDirectory.clear();
        FFileName = std::move(name);
    } else {
        FDirectory = name.substr(0, slash + 1);
        FFileName = name.substr(slash + 1);
    }
}

bool TZipHeaderInfo::ReadCentral(cb::rtl::TStream& stream, const TNextVolumeFunc& nextVolume) {
    cb::rtl::TStream* s = &stream;
    const std::int64_t start = s->Position();
    std::uint8_t h[kCentralHeaderFixedSize];
    std::size_t got = ReadUpTo(*s, h, sizeof h);
    // A header cut short by a volume's end goes on in the next volume when nothing was read, or
    // when at least the signature was read and matches; then the missing bytes are read from the
    // new stream.
    if (nextVolume && got < sizeof h && (got == 0 || (got >= 4 && GetLE32(h) == kCentralSignature))) {
        if (cb::rtl::TStream* next = nextVolume()) {
            s = next;
            got += ReadUpTo(*s, h + got, sizeof h - got);
        }
    }
    auto fail = [&] {
        // After a volume switch the original stream is left as it is; only a read still on it is
        // rewound.
        if (s == &stream) stream.Seek(start, TSeekOrigin::soBeginning);
        return false;
    };
    if (got < sizeof h || GetLE32(h) != kCentralSignature) return fail();
    const std::uint16_t nameLen = GetLE16(h + 28);
    std::string name(nameLen, '\0');
    // The name is read before any field is assigned, so a failed read leaves the record unchanged.
    if (ReadUpTo(*s, name.data(), nameLen) < nameLen) return fail();
    VersionMadeBy = GetLE16(h + 4);
    VersionNeeded = GetLE16(h + 6);
    Flags = GetLE16(h + 8);
    Method = GetLE16(h + 10);
    DateTime = CheckDosDateTime(GetLE32(h + 12));
    Crc32 = GetLE32(h + 16);
    CompressedSize = GetLE32(h + 20);
    UncompressedSize = GetLE32(h + 24);
    CentralExtraLength = GetLE16(h + 30);
    SetCommentLengthOnly(GetLE16(h + 32));
    DiskNumberStart = GetLE16(h + 34);
    InternalAttributes = GetLE16(h + 36);
    ExternalAttributes = GetLE32(h + 38);
    LocalHeaderOffset = GetLE32(h + 42);
    // An offset is recorded only for a header read wholly from the stream it started on; a header
    // continued in the next volume gets 0.
    CentralHeaderOffset = static_cast<std::uint32_t>(s == &stream ? start : 0);
    std::memset(Marks, 0, sizeof Marks);
    SetNameFromStored(std::move(name), NamesInOemCodePage());
    return true;
}

bool TZipHeaderInfo::ReadLocal(cb::rtl::TStream& stream) {
    const std::int64_t start = stream.Position();
    std::uint8_t h[kLocalHeaderFixedSize];
    auto fail = [&] {
        stream.Seek(start, TSeekOrigin::soBeginning);
        return false;
    };
    if (ReadUpTo(stream, h, sizeof h) < sizeof h || GetLE32(h) != kLocalSignature) return fail();
    const std::uint16_t nameLen = GetLE16(h + 26);
    std::string name(nameLen, '\0');
    if (ReadUpTo(stream, name.data(), nameLen) < nameLen) return fail();
    // A local header has no host byte; 0 (MS-DOS) makes the conversion below match
    // NamesInOemCodePage.
    VersionMadeBy = 0;
    VersionNeeded = GetLE16(h + 4);
    Flags = GetLE16(h + 6);
    Method = GetLE16(h + 8);
    DateTime = CheckDosDateTime(GetLE32(h + 10));
    Crc32 = GetLE32(h + 14);
    CompressedSize = GetLE32(h + 18);
    UncompressedSize = GetLE32(h + 22);
    LocalExtraLength = GetLE16(h + 28);
    CentralExtraLength = 0;
    SetCommentLengthOnly(0);
    DiskNumberStart = 0;
    InternalAttributes = 0;
    ExternalAttributes = 0;
    LocalHeaderOffset = static_cast<std::uint32_t>(start);
    CentralHeaderOffset = 0;
    SetNameFromStored(std::move(name), OEMConvert && (Flags & kUtf8NameFlag) == 0);
    return true;
}

// --- TEndCentral ------------------------------------------------------------

void TEndCentral::Reset() {
    *this = TEndCentral();
}

void TEndCentral::Assign(const TEndCentral& s) {
    const bool modified = Modified;
    *this = s;
    // The caller's modified mark survives, since copying values is not a change by this record.
    Modified = modified;
}

void TEndCentral::Write(cb::rtl::TStream& stream) const {
    std::uint8_t h[kEndRecordFixedSize];
    SetLE32(h, Signature);
    SetLE16(h + 4, ThisDisk);
    SetLE16(h + 6, StartDisk);
    SetLE16(h + 8, EntriesThisDisk);
    SetLE16(h + 10, TotalEntries);
    SetLE32(h + 12, DirectorySize);
    SetLE32(h + 16, DirectoryOffset);
    SetLE16(h + 20, FComment.Length());
    std::string rec(reinterpret_cast<const char*>(h), sizeof h);
    // Checked before anything is written, so a refused record leaves the stream untouched.
    if (FComment.HasText() && !FComment.Loaded())
        throw EZipError("Cannot write the end record: the archive's comment was not read");
    if (FComment.HasText()) rec += FComment.Text();
    stream.WriteBuffer(rec);
}

bool TEndCentral::Find(cb::rtl::TStream& stream) {
    const std::int64_t size = stream.Size();
    // Fewer bytes than the fixed record: an empty stream is a valid archive with no entries; 1 to
    // 21 bytes are not an archive.
    if (size < static_cast<std::int64_t>(kEndRecordFixedSize)) {
        if (size == 0) Reset();
        return size == 0;
    }
    // No record found: the stream goes back to where it was.
    const std::int64_t start = stream.Position();
    auto fail = [&] {
        stream.Seek(start, TSeekOrigin::soBeginning);
        return false;
    };
    // 22 fixed bytes plus the largest comment of 65535 is the farthest back a record can start.
    const std::int64_t span = std::min<std::int64_t>(65557, size);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(span));
    stream.Seek(size - span, TSeekOrigin::soBeginning);
    if (ReadUpTo(stream, tail.data(), tail.size()) < tail.size()) return fail();
    // The nearest record whose comment reaches exactly to the end wins; a
    // signature inside a comment does not. Failing that, the nearest one.
    std::int64_t chosen = -1;
    // Pass 0 takes only a record whose comment ends exactly at the file's end; pass 1, run only
    // when that found none, takes the nearest signature.
    for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
        for (std::int64_t i = span - kEndRecordFixedSize; i >= 0; --i) {
            const std::uint8_t* p = tail.data() + i;
            // 0x50 is the signature's low byte; the cheap byte test skips most positions before
            // the full 32-bit compare.
            if (p[0] != 0x50 || GetLE32(p) != kEndSignature) continue;
            // Example: a 100-byte file, whole tail read, signature at 78 with comment length 0: 78
            // + 22 + 0 = 100, so it is chosen.
            if (pass == 0 && i + static_cast<std::int64_t>(kEndRecordFixedSize) + GetLE16(p + 20) != span) continue;
            chosen = i;
            break;
        }
    }
    if (chosen >= 0) {
        const std::uint8_t* p = tail.data() + chosen;
        Reset();
        ThisDisk = GetLE16(p + 4);
        StartDisk = GetLE16(p + 6);
        EntriesThisDisk = GetLE16(p + 8);
        TotalEntries = GetLE16(p + 10);
        DirectorySize = GetLE32(p + 12);
        DirectoryOffset = GetLE32(p + 16);
        SetCommentLengthOnly(GetLE16(p + 20));
        // Turns the tail index back into a file position; in the example above: 100 - 100 + 78 +
        // 22 = 100.
        CommentOffset = size - span + chosen + kEndRecordFixedSize;
        return true;
    }
    return fail();
}

// --- TSortedZip -------------------------------------------------------------

namespace {

int Sign(std::int64_t v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int ArchiveOrder(const TZipHeaderInfo* a, const TZipHeaderInfo* b) {
    if (a->DiskNumberStart != b->DiskNumberStart) return a->DiskNumberStart - b->DiskNumberStart;
    // The difference of two 32-bit offsets may not fit an int, so only its sign is returned.
    return Sign(static_cast<std::int64_t>(a->LocalHeaderOffset) - b->LocalHeaderOffset);
}

int CompareText(const std::string& a, const std::string& b) {
    // Case-insensitive by lowercasing both names before comparing.
    const std::string lowerA = cb::rtl::LowerCase(a), lowerB = cb::rtl::LowerCase(b);
    return lowerA < lowerB ? -1 : (lowerA > lowerB ? 1 : 0);
}

int Rate(const TZipHeaderInfo* e) {
    return Percentage(e->CompressedSize, e->UncompressedSize);
}

// Larger key first; equal keys in archive order, then by name.
int Descending(std::int64_t keyA, std::int64_t keyB, const TZipHeaderInfo* a, const TZipHeaderInfo* b) {
    // Returns 1 when b's key is larger, so larger keys come first.
    if (keyA != keyB) return keyB > keyA ? 1 : -1;
    const int order = ArchiveOrder(a, b);
    return order != 0 ? order : CompareText(a->FullName(), b->FullName());
}

}  // namespace

int TSortedZip::Compare(const TZipHeaderInfo* a, const TZipHeaderInfo* b) const {
    switch (FSortType) {
    case TZipSortMode::ByName:
        return CompareText(a->FullName(), b->FullName());
    case TZipSortMode::ByFileName:
        return CompareText(a->FileName(), b->FileName());
    case TZipSortMode::ByDirectoryName:
        return CompareText(a->Directory(), b->Directory());
    case TZipSortMode::ByDate: {
        std::time_t ta = 0, tb = 0;
        // A stamp that does not convert counts as 0, so it sorts after every valid date.
        if (!DosDateTimeToUnix(a->DateTime, ta)) ta = 0;
        if (!DosDateTimeToUnix(b->DateTime, tb)) tb = 0;
        return Descending(ta, tb, a, b);
    }
    case TZipSortMode::ByCompressedSize:
        return Descending(a->CompressedSize, b->CompressedSize, a, b);
    case TZipSortMode::ByUnCompressedSize:
        return Descending(a->UncompressedSize, b->UncompressedSize, a, b);
    case TZipSortMode::ByRate:
        return Rate(b) - Rate(a);
    case TZipSortMode::ByNone:
        break;
    }
    // ByNone, and any value not listed above, orders by disk and then local header offset, which
    // is archive order.
    return ArchiveOrder(a, b);
}

}  // namespace cb::zip
