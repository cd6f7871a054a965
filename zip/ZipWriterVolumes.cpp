// The writer's volumes: fixed-size blocks name.001, name.002, ... or media
// asked for one after another under one name.
#include "zip/ZipErrors.h"
#include "zip/ZipUtils.h"
#include "zip/ZipWriterBuild.h"

#include "platform/os/Files.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace cb::zip {

using cb::rtl::TSeekOrigin;

namespace {

constexpr std::int64_t kMinBlockSize = 64;

std::int64_t FreeSpace(const std::string& file) {
    const std::string dir = DirectoryOf(file).empty() ? "." : DirectoryOf(file);
    struct statvfs st {};
    if (::statvfs(dir.c_str(), &st) != 0) return 0;
    return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
}

}  // namespace

std::string TZipWriter::BlockName(int volume) const {
    char ext[16];
    std::snprintf(ext, sizeof ext, ".%3.3d", volume + 1);
    return ReplaceExtension(FZipName, ext);
}

std::int64_t TZipWriter::RoomLeft(TBuild& b) {
    return b.VolumeRoom - b.Output->Position();
}

namespace {

// Whether the file is one a build may write over: an archive or the first
// volume of one (empty, or starting with a local header or an end record),
// or a directory copy (".zfc", starting with a central header).
bool IsZipStart(const std::string& name) {
    const TFileInfo info = GetFileInfo(name);
    if (!info.IsRegular) return false;
    if (info.Size == 0) return true;
    char sig[4] = {};
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    const std::size_t n = std::fread(sig, 1, sizeof sig, f);
    std::fclose(f);
    return n == 4 && sig[0] == 'P' && sig[1] == 'K' &&
           ((sig[2] == 3 && sig[3] == 4) || (sig[2] == 5 && sig[3] == 6) || (sig[2] == 1 && sig[3] == 2));
}

[[noreturn]] void Refuse(const std::string& name, const std::string& why) {
    throw EVolumeExists("Cannot write the volume \"" + name + "\": " + why + "; move it away or choose another name");
}

void StartVolumeFile(TZipWriter::TBuild& b, const std::string& name, bool flushOnClose) {
    b.Output = std::make_unique<TLFNFileStream>(name, TLFNMode::Create, flushOnClose);
    b.VolumeBytes = 0;
    b.NewEnd.EntriesThisDisk = 0;
}

}  // namespace

int TZipWriter::CountEarlierBlocks() const {
    int blocks = 0;
    if (IsZipStart(BlockName(0)))
        while (blocks < 1000 && GetFileInfo(BlockName(blocks)).IsRegular) ++blocks;
    return blocks;
}

void TZipWriter::CreateBlock(TBuild& b) {
    const std::string name = BlockName(b.Volume);
    // An earlier set of this archive is replaced; anything else is not ours.
    const TFileInfo there = GetFileInfo(name);
    if (there.Exists && !there.IsRegular) Refuse(name, "it is not a regular file");
    // Another build of the archive may have put a longer set in place since.
    if (there.Exists && b.Volume >= b.EarlierBlocks) b.EarlierBlocks = CountEarlierBlocks();
    if (there.Exists && b.Volume >= b.EarlierBlocks)
        Refuse(name, "a file that is not a volume of this archive is there");
    b.Blocks.push_back(std::make_unique<cb::rtl::TAtomicReplace>(name));
    StartVolumeFile(b, b.Blocks.back()->TempName(), FlushFilesOnClose);
}

namespace {

// Whether path names what a span volume's file is.
bool IsVolumeFile(const TZipWriter::TBuild::TSpanVolume& v, const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_dev == v.Device && st.st_ino == v.Inode;
}

}  // namespace

namespace {

// The files span builds of this process left on media that were not in
// when they ended (a failed build's volumes, the old volumes kept while a
// build's volumes went in): a later build removes those of a medium once
// it is in, before it measures the medium's room. The next save into the
// medium's folder removes them too once this process has ended.
struct TLeftFile {
    std::string Path;
    std::uint64_t Device = 0, Inode = 0;
};
std::mutex gLeftLock;
std::vector<TLeftFile> gLeft;

void NoteLeftFile(const std::string& path, std::uint64_t device, std::uint64_t inode) {
    if (path.empty()) return;
    const std::lock_guard guard(gLeftLock);
    // A medium never put in again: its oldest notes go.
    if (gLeft.size() >= 1000) gLeft.erase(gLeft.begin());
    gLeft.push_back({path, device, inode});
}

void RemoveLeftFiles(const std::string& folderOf) {
    struct stat folder {};
    const std::string dir = DirectoryOf(folderOf).empty() ? "." : DirectoryOf(folderOf);
    if (::stat(dir.c_str(), &folder) != 0) return;
    const std::lock_guard guard(gLeftLock);
    for (auto it = gLeft.begin(); it != gLeft.end();) {
        struct stat st {};
        if (it->Device != folder.st_dev) {
            ++it;
        } else {
            if (::lstat(it->Path.c_str(), &st) == 0 && st.st_dev == it->Device && st.st_ino == it->Inode)
                ::unlink(it->Path.c_str());
            it = gLeft.erase(it);
        }
    }
}

}  // namespace

void TZipWriter::CreateSpanVolume(TBuild& b, const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) Refuse(name, "it is not a regular file");
        if (b.Volume == 0 && !IsZipStart(name)) Refuse(name, "it is not a zip archive");
    }
    // A volume before this one on the medium (in place, or the first one's
    // temporary file waiting beside the name) says it was not changed.
    const std::string folder =
        DirectoryOf(name).empty() ? "" : cb::rtl::IncludeTrailingPathDelimiter(DirectoryOf(name));
    for (std::size_t v = 0; v < b.SpanVolumes.size(); ++v) {
        const auto& earlier = b.SpanVolumes[v];
        const std::string temp = earlier.File->TempName();
        if (IsVolumeFile(earlier, name) || IsVolumeFile(earlier, folder + temp.substr(temp.rfind('/') + 1)))
            Refuse(name, "it is volume " + std::to_string(v + 1) + " of this archive (the medium was not changed)");
    }
    RemoveLeftFiles(name);
    TBuild::TSpanVolume volume;
    volume.Name = name;
    volume.File = std::make_unique<cb::rtl::TAtomicReplace>(name);
    StartVolumeFile(b, volume.File->TempName(), FlushFilesOnClose);
    if (::stat(volume.File->TempName().c_str(), &st) == 0) {
        volume.Device = st.st_dev;
        volume.Inode = st.st_ino;
    }
    b.SpanVolumes.push_back(std::move(volume));
}

namespace {

void SyncFolderOf(const std::string& name) {
    const std::string dir = DirectoryOf(name).empty() ? "." : DirectoryOf(name);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Puts a volume's file over its name. Where keep is asked for and a file
// stands there (a volume of the archive that was there), that file is kept
// under the temporary file's name (exchanged with it in one step where the
// file system can), so that the build can put it back.
void PlaceSpanVolume(TZipWriter::TBuild::TSpanVolume& v, bool keep) {
    const std::string& temp = v.File->TempName();
    struct stat st {};
    if (keep && ::lstat(v.Name.c_str(), &st) == 0) {
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, v.Name.c_str(), RENAME_EXCHANGE) == 0) {
            v.Kept = temp;
        } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            // Two steps: the old volume aside under a name of ours, then the new one in.
            std::string aside = temp;
            aside.replace(aside.size() - 6, 6, "XXXXXX");
            const int fd = ::mkostemp(aside.data(), O_CLOEXEC);
            if (fd < 0) throw EZipError("Cannot write the volume \"" + v.Name + "\": " + std::strerror(errno));
            ::close(fd);
            if (::rename(v.Name.c_str(), aside.c_str()) != 0) {
                const int err = errno;
                ::unlink(aside.c_str());
                throw EZipError("Cannot write the volume \"" + v.Name + "\": " + std::strerror(err));
            }
            v.Kept = aside;
            if (::rename(temp.c_str(), v.Name.c_str()) != 0) {
                const int err = errno;
                ::rename(aside.c_str(), v.Name.c_str());
                v.Kept.clear();
                throw EZipError("Cannot write the volume \"" + v.Name + "\": " + std::strerror(err));
            }
        } else {
            throw EZipError("Cannot write the volume \"" + v.Name + "\": " + std::strerror(errno));
        }
    } else if (::rename(temp.c_str(), v.Name.c_str()) != 0) {
        throw EZipError("Cannot write the volume \"" + v.Name + "\": " + std::strerror(errno));
    }
    if (!v.Kept.empty() && ::lstat(v.Kept.c_str(), &st) == 0) v.KeptInode = st.st_ino;
    v.Placed = true;
    SyncFolderOf(v.Name);
}

}  // namespace

void TZipWriter::PutSpanVolumesInPlace(TBuild& b) {
    // The last medium is in; each one before it is asked for in turn, the
    // first one last, as the reader asks for a disk: until it is there or
    // refused. Until the first medium has its volume, the volume each
    // medium held under the name is kept beside it: a medium refused, or a
    // volume that cannot go in, has every medium changed so far put back
    // as it was (each asked for again), so the archive that was there
    // stays whole and no volume of the new one is left on a medium.
    const cb::rtl::TObjectRef<TZipReader> self(this);
    try {
        for (int v = static_cast<int>(b.SpanVolumes.size()) - 1; v >= 0; --v) {
            TBuild::TSpanVolume& volume = b.SpanVolumes[static_cast<std::size_t>(v)];
            for (int asked = 0; !IsVolumeFile(volume, volume.File->TempName()); ++asked) {
                if (asked == 100)
                    throw EZipError("Medium " + std::to_string(v + 1) + " of \"" + b.ArchiveName +
                                    "\" was not put back");
                std::string name = volume.Name;
                GetNextDisk(v + 1, name);
                if (name.empty()) throw EUserCanceled(texts::kCanceledZip);
            }
            PlaceSpanVolume(volume, v > 0);
        }
    } catch (const EZipComponentGone&) {
        throw;  // nothing of the component may be touched, nor a medium asked for
    } catch (...) {
        if (self) TakeSpanVolumesBack(b);
        throw;
    }
    // The old volumes kept on the other media are left for a later build.
    for (const TBuild::TSpanVolume& volume : b.SpanVolumes) NoteLeftFile(volume.Kept, volume.Device, volume.KeptInode);
}

void TZipWriter::TakeSpanVolumesBack(TBuild& b) {
    // The medium changed last is in; the others are asked for again, the
    // last changed first.
    for (int v = 0; v < static_cast<int>(b.SpanVolumes.size()); ++v) {
        TBuild::TSpanVolume& volume = b.SpanVolumes[static_cast<std::size_t>(v)];
        if (!volume.Placed) continue;
        try {
            for (int asked = 0; !IsVolumeFile(volume, volume.Name); ++asked) {
                std::string name = volume.Name;
                if (asked < 100) GetNextDisk(v + 1, name);
                if (asked == 100 || name.empty()) {
                    BuildMessage("Medium " + std::to_string(v + 1) + " of \"" + b.ArchiveName +
                                 "\" was not put back as it was: it holds volume " + std::to_string(v + 1) +
                                 " of the archive that was not finished" +
                                 (volume.Kept.empty()
                                      ? std::string()
                                      : ", and its old volume is kept beside it as \"" + NameOf(volume.Kept) + "\""));
                    return;
                }
            }
        } catch (const EZipComponentGone&) {
            throw;
        } catch (const std::exception& e) {
            BuildMessage("Medium " + std::to_string(v + 1) + " of \"" + b.ArchiveName +
                         "\" was not put back as it was: " + e.what());
            return;
        }
        if (volume.Kept.empty())
            ::unlink(volume.Name.c_str());
        else
            ::rename(volume.Kept.c_str(), volume.Name.c_str());
        volume.Kept.clear();
        volume.Placed = false;
        SyncFolderOf(volume.Name);
    }
}

void DiscardSpanVolumes(TZipWriter::TBuild& b) {
    for (auto& v : b.SpanVolumes) {
        if (v.Placed || v.File->Committed()) {
            // On a medium the build could not put back as it was: it stays.
            continue;
        }
        // A volume's file on a medium that is not in is left for a later build.
        if (!IsVolumeFile(v, v.File->TempName())) NoteLeftFile(v.File->TempName(), v.Device, v.Inode);
        v.File->Discard();
    }
}

void TZipWriter::StartVolumes(TBuild& b) {
    b.Volume = 0;
    // The folder of the volumes' data (AddOneFile): what killed writers left there goes.
    cb::rtl::RemoveStaleTempFiles(
        cb::rtl::IncludeTrailingPathDelimiter(DirectoryExists(TempPath) ? TempPath : cb::os::GetTempDirectory()) +
        ".KPZ");
    if (MultiMode() == TMultiMode::mmBlocks) {
        // A set a killed build was putting in place is finished first; one
        // that cannot be is kept, and the build says so.
        std::vector<std::string> said;
        cb::rtl::RemoveStaleTempFiles(BlockName(0), &said);
        for (const std::string& text : said) BuildMessage(text);
        if (MultiZipInfo.FirstBlockSize < kMinBlockSize || MultiZipInfo.BlockSize < kMinBlockSize)
            throw EZipError("Block sizes below " + std::to_string(kMinBlockSize) +
                            " bytes cannot hold an archive header");
        // The blocks of an earlier build: name.001 starts an archive and
        // the blocks after it follow without a gap.
        b.EarlierBlocks = CountEarlierBlocks();
        b.VolumeRoom = MultiZipInfo.FirstBlockSize;
        CreateBlock(b);
    } else {
        // Keeping less than nothing free keeps nothing.
        CreateSpanVolume(b, b.ArchiveName);
        b.VolumeRoom = FreeSpace(b.ArchiveName) - std::max<std::int64_t>(MultiZipInfo.SaveOnFirstDisk, 0);
    }
    b.NewEnd.EntriesThisDisk = 0;
}

void TZipWriter::NextVolume(TBuild& b) {
    b.Output->Close();
    b.Output.reset();
    if (MultiMode() == TMultiMode::mmBlocks) {
        ++b.Volume;
        if (b.Volume > 999) throw EZipError("An archive cannot have more than 1000 volumes");
        b.VolumeRoom = MultiZipInfo.BlockSize;
        CreateBlock(b);
        return;
    }
    // The medium is done; its volume waits beside its name until every
    // volume is written.
    // The handler is handed the name of the volume just written.
    std::string name = b.SpanVolumes.back().Name;
    GetNextDisk(b.Volume + 2, name);
    if (name.empty()) throw EUserCanceled(texts::kCanceledZip);
    ++b.Volume;
    if (b.Volume > 999) throw EZipError("An archive cannot have more than 1000 volumes");
    Fire(OnPrepareNextDisk, b.Volume + 1);
    // Measured once an old file of that name is emptied: its room is free.
    CreateSpanVolume(b, name);
    b.VolumeRoom = FreeSpace(name);
}

void TZipWriter::CopyDataToVolumes(TBuild& b, TZipHeaderInfo& e) {
    e.WriteLocal(*b.Output, b.NameExtra);
    b.DataTemp->Flush();
    const std::int64_t tempSize = b.DataTemp->Size();
    b.DataTemp->Seek(0, TSeekOrigin::soBeginning);
    Fire(OnStartSpanCopy, e.FileName(), tempSize);
    // The second pass over the data: progress counts the copy.
    const std::int64_t whole = static_cast<std::int64_t>(e.UncompressedSize) + tempSize;
    b.TotalBytes -= static_cast<std::int64_t>(e.UncompressedSize) - tempSize;
    std::int64_t done = e.UncompressedSize;
    std::vector<std::uint8_t> buf(16384);
    std::int64_t left = tempSize;
    while (left > 0) {
        std::int64_t room = RoomLeft(b);
        if (room <= 0) {
            NextVolume(b);
            continue;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>({left, room, 16384}));
        if (b.DataTemp->Read(buf.data(), n) != n) throw cb::rtl::EReadError("Cannot read back " + b.DataTempName);
        if (b.Output->Write(buf.data(), n) < n) throw ENotEnoughRoom(texts::kNotEnoughRoom);
        left -= static_cast<std::int64_t>(n);
        done += static_cast<std::int64_t>(n);
        b.DoneBytes += static_cast<std::int64_t>(n);
        Fire(OnFilePercentDone, Percentage(done, whole));
        Fire(OnTotalPercentDone, Percentage(b.DoneBytes, b.TotalBytes));
        ProcessMessages();
    }
    if (RoomLeft(b) <= 0) NextVolume(b);
}

// A build's blocks replace the blocks of an earlier build of the archive as
// one change (cb::rtl::CommitSet): a kill at any point leaves the earlier
// set whole, or a set that the next save into the folder puts wholly in
// place. Meanwhile no name reads as a mix of the two: the earlier set's
// directory (its ".zfc" copy, then its last block) goes first, the new
// blocks follow in order, the last (with the directory) and the new copy
// after them, and the earlier blocks past the new last go at the end. A
// build of one block replaces the archive itself the same way, the earlier
// blocks going with it (one after it, when a link puts the archive in
// another folder). The earlier set is the one in place when the folder's
// lock is held, so two builds of one archive at once go in one after the
// other, each whole.
void TZipWriter::EarlierSetNames(TBuild& b, std::vector<std::string>& directory, std::vector<std::string>& rest) {
    directory.clear();
    rest.clear();
    const int earlier = CountEarlierBlocks();
    for (int v = 0; v <= b.Volume && b.Volume > 0; ++v)
        if (v >= earlier && GetFileInfo(BlockName(v)).Exists)
            Refuse(BlockName(v), "a file that is not a volume of this archive is there");
    const std::string zfc = ReplaceExtension(b.ArchiveName, ".zfc");
    if (earlier > 0 && IsZipStart(zfc)) directory.push_back(zfc);
    if (earlier > 0) directory.push_back(BlockName(earlier - 1));
    for (int v = b.Volume == 0 ? 0 : b.Volume + 1; v < earlier - 1; ++v) rest.push_back(BlockName(v));
}

void TZipWriter::FinishVolumes(TBuild& b) {
    if (MultiMode() != TMultiMode::mmBlocks) {
        PutSpanVolumesInPlace(b);
        FZipName = b.ArchiveName;
        return;
    }
    const auto earlierSet = [&](std::vector<std::string>& directory, std::vector<std::string>& rest) {
        EarlierSetNames(b, directory, rest);
    };
    if (b.Volume > 0) {
        if (MultiZipInfo.SaveZipInfoOnFirstDisk) AddZfcBlock(b, ReplaceExtension(b.ArchiveName, ".zfc"));
        cb::rtl::CommitSet(b.Blocks, earlierSet);
        FZipName = BlockName(b.Volume);
        return;
    }
    // One block: it becomes the archive itself, replacing an archive of that
    // name (or the file a link there names) only now.
    if (GetFileInfo(b.ArchiveName).Exists && !IsZipStart(b.ArchiveName))
        Refuse(b.ArchiveName, "it is not a zip archive");
    std::vector<std::unique_ptr<cb::rtl::TAtomicReplace>> archive;
    archive.push_back(std::make_unique<cb::rtl::TAtomicReplace>(b.ArchiveName));
    {
        TLFNFileStream block(b.Blocks[0]->TempName(), TLFNMode::Read);
        TLFNFileStream out(archive[0]->TempName(), TLFNMode::Create, FlushFilesOnClose);
        std::vector<std::uint8_t> buf(65536);
        while (const std::size_t n = block.Read(buf.data(), buf.size()))
            if (out.Write(buf.data(), n) < n) throw ENotEnoughRoom(texts::kNotEnoughRoom);
        // The last bytes are written here, where a full disk is told (a
        // destructor keeps quiet about it).
        out.Close();
    }
    b.Blocks[0]->Discard();
    if (DirectoryOf(archive[0]->Target()) == DirectoryOf(BlockName(0))) {
        cb::rtl::CommitSet(archive, earlierSet);
    } else {
        archive[0]->Commit();
        // The earlier blocks go as a set would take them, under their folder's lock.
        const cb::rtl::TFolderLock lock(BlockName(0));
        std::vector<std::string> directory, rest;
        EarlierSetNames(b, directory, rest);
        for (const std::string& name : directory) DeleteFileQuietly(name);
        for (const std::string& name : rest) DeleteFileQuietly(name);
    }
    FZipName = b.ArchiveName;
}

void TZipWriter::BuildMessage(const std::string& text) {
    FBuildMessages.push_back(text);
    Fire(OnShowMessage, text);
}

namespace {

// The ".zfc" copy of a directory: its central headers and end record.
void WriteZfc(cb::rtl::TStream& out, const TSortedZip& directory, const TEndCentral& endCentral) {
    // The headers without their extra fields.
    const std::int64_t start = out.Position();
    for (int i = 0; i < directory.Count(); ++i) directory.Items(i)->WriteCentral(out);
    const auto size = static_cast<std::uint32_t>(out.Position() - start);
    TEndCentral end;
    end.Assign(endCentral);
    end.DirectoryOffset = 0;
    end.DirectorySize = size;
    end.Write(out);
}

}  // namespace

void TZipWriter::AddZfcBlock(TBuild& b, const std::string& name) {
    std::unique_ptr<cb::rtl::TAtomicReplace> file;
    try {
        file = std::make_unique<cb::rtl::TAtomicReplace>(name);
    } catch (const std::exception&) {
        BuildMessage("Unable to create Zip Configuration File to disk");
        return;
    }
    try {
        TLFNFileStream out(file->TempName(), TLFNMode::Create, FlushFilesOnClose);
        WriteZfc(out, *b.NewDir, b.NewEnd);
        out.Close();
    } catch (const std::exception&) {
        BuildMessage("Unable to save Zip Configuration File to disk");
        return;
    }
    b.Blocks.push_back(std::move(file));
}

void TZipWriter::WriteZfcFile(TBuild& b) {
    // The copy goes on the first medium.
    std::string first = b.ArchiveName;
    try {
        GetNextDisk(1, first);
    } catch (const EZipComponentGone&) {
        throw;
    } catch (const EZipError&) {
        first.clear();
    }
    if (first.empty() || !GetFileInfo(first).IsRegular) {
        BuildMessage("Unable to create Zip Configuration File to disk");
        return;
    }
    const std::string name = ReplaceExtension(first, ".zfc");
    std::unique_ptr<cb::rtl::TAtomicFileStream> out;
    try {
        out = std::make_unique<cb::rtl::TAtomicFileStream>(name);
    } catch (const std::exception&) {
        BuildMessage("Unable to create Zip Configuration File to disk");
        return;
    }
    try {
        WriteZfc(*out, *FDirectory, FEndCentral);
        out->Commit();
    } catch (const std::exception&) {
        BuildMessage("Unable to save Zip Configuration File to disk");
    }
}

}  // namespace cb::zip
