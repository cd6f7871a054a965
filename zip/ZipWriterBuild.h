#pragma once
// Working state of one TZipWriter build (private to the writer).
#include "platform/rtl/AtomicFile.h"
#include "zip/ZipWriter.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace cb::zip {

struct TZipWriter::TBuild {
    std::unique_ptr<TDeflater> Deflater;
    // The file being written: the archive's temporary file, or a volume.
    std::unique_ptr<TLFNFileStream> Output;
    std::string OutputName;
    // A file's data in a volume mode, before they are spread over volumes.
    std::unique_ptr<TLFNFileStream> DataTemp;
    std::string DataTempName;
    std::unique_ptr<TLFNFileStream> Source;
    std::set<std::string> Names;         // the entries' names, as stored: refuses a second entry of a name
    std::unique_ptr<TSortedZip> NewDir;  // owning, archive order: the new directory
    TEndCentral NewEnd;
    std::map<const TZipHeaderInfo*, std::string> CentralExtras;  // local: one build; carried over from the old archive
    // The extra field of the file being added (its name in UTF-8), written
    // in both its headers.
    std::string NameExtra;
    std::vector<std::string> DisposeList;
    std::vector<std::string> Files;  // the files to add, as the file list expands
    std::string Password;
    std::vector<std::uint8_t> EncBuf;
    std::int64_t TotalBytes = 0;
    std::int64_t DoneBytes = 0;
    std::uint64_t FileDone = 0;
    std::uint64_t FileSize = 0;
    std::uint64_t EntryBytesOut = 0;
    std::string ArchiveName;
    bool Update = false;
    bool Multi = false;
    int Volume = 0;
    std::int64_t VolumeRoom = 0;
    std::int64_t VolumeBytes = 0;
    // Block mode: each block in a temporary file beside it, renamed into
    // place once the whole set is written.
    std::vector<std::unique_ptr<cb::rtl::TAtomicReplace>> Blocks;
    int EarlierBlocks = 0;  // blocks name.001... of an earlier set, replaced by this one
    // Span mode: each volume is written to a temporary file beside its name
    // on its medium and renamed over that name once every volume is written,
    // the first one last, so an archive that was on the media stays until
    // the new one is whole. The device and inode of what was written tell a
    // medium that was not changed.
    struct TSpanVolume {
        std::string Name;
        std::unique_ptr<cb::rtl::TAtomicReplace> File;
        std::uint64_t Device = 0;
        std::uint64_t Inode = 0;
        bool Placed = false;  // renamed over the name
        std::string Kept;     // where the file that was under the name is kept meanwhile
        std::uint64_t KeptInode = 0;
    };
    std::vector<TSpanVolume> SpanVolumes;
};

// What a span build that failed wrote goes: the temporary files, and the
// volumes put in place on media still there.
void DiscardSpanVolumes(TZipWriter::TBuild& b);

// Removes a file, ignoring failure.
void DeleteFileQuietly(const std::string& name);
bool DirectoryExists(const std::string& dir);

}  // namespace cb::zip
