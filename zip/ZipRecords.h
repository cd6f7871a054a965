#pragma once
// The records of a zip archive: the entry record (local and central
// header), the end-of-central-directory record and the sorted entry list
// that forms an archive's directory. Little-endian, no ZIP64, no data
// descriptors written; the only extra field created carries a name beyond
// ASCII in UTF-8.
#include "platform/rtl/Streams.h"
#include "zip/ObjectList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cb::zip {

inline constexpr std::uint32_t kLocalSignature = 0x04034B50;
inline constexpr std::uint32_t kCentralSignature = 0x02014B50;
inline constexpr std::uint32_t kEndSignature = 0x06054B50;
inline constexpr std::uint32_t kLocalHeaderFixedSize = 30;
inline constexpr std::uint32_t kCentralHeaderFixedSize = 46;
inline constexpr std::uint32_t kEndRecordFixedSize = 22;
// General purpose flag: the name and comment are UTF-8.
inline constexpr std::uint16_t kUtf8NameFlag = 0x800;

// Replaces the stream by the next volume's, or returns nullptr.
using TNextVolumeFunc = std::function<cb::rtl::TStream*()>;

// A record's comment: its text, or only its length while the text is still
// in the archive, to be read when asked for. Cut to 65535 bytes.
class TZipComment {
public:
    bool HasText() const { return FLength > 0; }
    bool Loaded() const { return FLoaded; }
    std::uint16_t Length() const { return FLength; }
    const std::string& Text() const { return FText; }
    // A copy; an empty text clears it.
    void Set(std::string_view text);
    // Only the length is known (read from a header).
    void SetLengthOnly(std::uint16_t length);

private:
    std::string FText;
    std::uint16_t FLength = 0;
    bool FLoaded = true;
};

class TZipHeaderInfo {
public:
    std::uint16_t VersionMadeBy = 20;  // low byte 2.0, high byte host 0 (MS-DOS)
    std::uint16_t VersionNeeded = 20;
    std::uint16_t Flags = 0;  // bit 0 encrypted, bits 1-2 level class, bit 3 data descriptor
    std::uint16_t Method = 8;
    std::uint32_t DateTime = 0;  // MS-DOS stamp
    std::uint32_t Crc32 = 0xFFFFFFFF;
    std::uint32_t CompressedSize = 0;  // with a 12-byte encryption header
    std::uint32_t UncompressedSize = 0;
    std::uint16_t CentralExtraLength = 0;
    std::uint16_t LocalExtraLength = 0;
    std::uint16_t DiskNumberStart = 0;
    std::uint16_t InternalAttributes = 1;  // bit 0 text
    std::uint32_t ExternalAttributes = 0x20;
    std::uint32_t LocalHeaderOffset = 0;
    std::uint32_t CentralHeaderOffset = 0;  // where the central header was read
    std::uint8_t Marks[3] = {};
    bool OEMConvert = false;  // names pass the OEM code page

    // Without directory.
    const std::string& FileName() const { return FFileName; }
    void SetFileName(std::string name) { FFileName = std::move(name); }
    // Ends in "/" when not empty.
    const std::string& Directory() const { return FDirectory; }
    void SetDirectory(std::string dir);
    std::string FullName() const { return FDirectory + FFileName; }
    // The name's bytes as written: the OEM code page when OEMConvert, unless
    // the record came from another host or marks its name as UTF-8.
    std::string StoredName() const;
    bool NamesInOemCodePage() const;
    std::uint16_t NameLength() const { return static_cast<std::uint16_t>(StoredName().size()); }

    bool HasComment() const { return FComment.HasText(); }
    bool CommentLoaded() const { return FComment.Loaded(); }
    std::uint16_t CommentLength() const { return FComment.Length(); }
    const std::string& Comment() const { return FComment.Text(); }
    void SetComment(std::string_view comment) { FComment.Set(comment); }
    void SetCommentLengthOnly(std::uint16_t length) { FComment.SetLengthOnly(length); }

    bool HasDataDescriptor() const { return (Flags & 8) != 0; }
    std::uint32_t LocalHeaderSize() const { return kLocalHeaderFixedSize + NameLength() + LocalExtraLength; }
    std::uint32_t CentralHeaderSize() const {
        return kCentralHeaderFixedSize + NameLength() + CentralExtraLength + FComment.Length();
    }

    // Every field but the OEM flag.
    void Assign(const TZipHeaderInfo& source);

    // 46 bytes, the name, extra (a carried-over central extra field) and
    // the comment.
    void WriteCentral(cb::rtl::TStream& stream, std::string_view extra = {}) const;
    // Records the position as LocalHeaderOffset, then writes 30 bytes and
    // the name; with extra, also those bytes as the extra field (else the
    // field's length stays LocalExtraLength and its bytes are the caller's).
    void WriteLocal(cb::rtl::TStream& stream, std::string_view extra = {});
    // For a name beyond ASCII, the extra field that carries it in UTF-8 beside
    // the name as stored (Info-ZIP's Unicode path field, 0x7075): readers
    // that take a name from an MS-DOS host as Latin-1, as unzip does on
    // Linux, read this one. Empty for a plain ASCII name.
    std::string UnicodePathField() const;
    // False with the stream back where it was when no valid record is there.
    bool ReadCentral(cb::rtl::TStream& stream, const TNextVolumeFunc& nextVolume = {});
    bool ReadLocal(cb::rtl::TStream& stream);

private:
    // The local or the central header, the name, extra and (central) the comment.
    void WriteHeader(cb::rtl::TStream& stream, bool central, std::uint16_t extraLength, std::string_view extra) const;
    void SetNameFromStored(std::string name, bool convert);
    std::string FFileName;
    std::string FDirectory;
    TZipComment FComment;
};

class TEndCentral {
public:
    std::uint32_t Signature = kEndSignature;
    std::uint16_t ThisDisk = 0;
    std::uint16_t StartDisk = 0;
    std::uint16_t EntriesThisDisk = 0;
    std::uint16_t TotalEntries = 0;
    std::uint32_t DirectorySize = 0;
    std::uint32_t DirectoryOffset = 0;  // unsigned: offsets up to 4 GiB
    std::int64_t CommentOffset = 0;     // file position right after the 22 bytes
    bool Modified = false;

    void Reset();
    bool HasComment() const { return FComment.HasText(); }
    bool CommentLoaded() const { return FComment.Loaded(); }
    std::uint16_t CommentLength() const { return FComment.Length(); }
    const std::string& Comment() const { return FComment.Text(); }
    void SetComment(std::string_view comment) { FComment.Set(comment); }
    void SetCommentLengthOnly(std::uint16_t length) { FComment.SetLengthOnly(length); }
    std::uint32_t Size() const { return kEndRecordFixedSize + FComment.Length(); }
    // All but the modified mark.
    void Assign(const TEndCentral& source);
    void Write(cb::rtl::TStream& stream) const;
    // Searches the last 65557 bytes, nearest to the end first, preferring a
    // record whose comment ends the file. An empty
    // stream is a valid archive with no entries; 1..21 bytes are not. False
    // with the stream where it was when there is no record.
    bool Find(cb::rtl::TStream& stream);

private:
    TZipComment FComment;
};

enum class TZipSortMode {
    ByName,
    ByFileName,
    ByDirectoryName,
    ByDate,
    ByCompressedSize,
    ByUnCompressedSize,
    ByRate,
    ByNone
};

// An archive's directory or a sorted view of it.
class TSortedZip : public TSortedObjectList<TZipHeaderInfo> {
public:
    TSortedZip(bool ownsObjects, TDuplicates duplicates, TZipSortMode sortType = TZipSortMode::ByNone)
        : TSortedObjectList<TZipHeaderInfo>(ownsObjects, duplicates), FSortType(sortType) {}
    TZipSortMode SortType() const { return FSortType; }
    // Date and size orders put the newer or larger first and break ties by
    // archive position, so they are strict weak orders.
    int Compare(const TZipHeaderInfo* a, const TZipHeaderInfo* b) const override;

private:
    TZipSortMode FSortType;
};

// Entry and archive sizes this library can write without ZIP64.
inline constexpr std::uint64_t kMaxZipSize = 0xFFFFFFFFull;

}  // namespace cb::zip
