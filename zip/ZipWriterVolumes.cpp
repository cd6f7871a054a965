// The writer's volumes: fixed-size blocks name.001, name.002, ... or media
// asked for one after another under one name.
#include "zip/ZipErrors.h"
#include "zip/ZipUtils.h"
#include "zip/ZipWriterBuild.h"

#include "platform/rtl/Streams.h"

#include <algorithm>
#include <sys/statvfs.h>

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

void CreateVolume(TZipWriter::TBuild& b, const std::string& name, bool flushOnClose) {
    // Never replace a file that is there: it may be an earlier volume.
    if (GetFileInfo(name).Exists)
        throw EVolumeExists("The volume file \"" + name + "\" exists already; move it away or choose another name");
    b.Output = std::make_unique<TLFNFileStream>(name, TLFNMode::Create, flushOnClose);
    b.VolumeFiles.push_back(name);
    b.VolumeBytes = 0;
    b.NewEnd.EntriesThisDisk = 0;
}

}  // namespace

void TZipWriter::StartVolumes(TBuild& b) {
    b.Volume = 0;
    if (MultiMode() == TMultiMode::mmBlocks) {
        if (MultiZipInfo.FirstBlockSize < kMinBlockSize || MultiZipInfo.BlockSize < kMinBlockSize)
            throw EZipError("Block sizes below " + std::to_string(kMinBlockSize) +
                            " bytes cannot hold an archive header");
        b.VolumeRoom = MultiZipInfo.FirstBlockSize;
        CreateVolume(b, BlockName(0), FlushFilesOnClose);
    } else {
        b.VolumeRoom = FreeSpace(b.ArchiveName) - MultiZipInfo.SaveOnFirstDisk;
        CreateVolume(b, b.ArchiveName, FlushFilesOnClose);
    }
    b.NewEnd.EntriesThisDisk = 0;
}

void TZipWriter::NextVolume(TBuild& b) {
    b.Output->Close();
    b.Output.reset();
    std::string name;
    if (MultiMode() == TMultiMode::mmBlocks) {
        ++b.Volume;
        name = BlockName(b.Volume);
        b.VolumeRoom = MultiZipInfo.BlockSize;
    } else {
        name = b.ArchiveName;
        GetNextDisk(b.Volume + 2, name);
        if (name.empty()) throw EUserCanceled(texts::kCanceledZip);
        ++b.Volume;
        if (OnPrepareNextDisk) OnPrepareNextDisk(b.Volume + 1);
        b.VolumeRoom = FreeSpace(name);
    }
    if (b.Volume > 999) throw EZipError("An archive cannot have more than 1000 volumes");
    CreateVolume(b, name, FlushFilesOnClose);
}

void TZipWriter::CopyDataToVolumes(TBuild& b, TZipHeaderInfo& e) {
    e.WriteLocal(*b.Output);
    b.DataTemp->Flush();
    const std::int64_t tempSize = b.DataTemp->Size();
    b.DataTemp->Seek(0, TSeekOrigin::soBeginning);
    if (OnStartSpanCopy) OnStartSpanCopy(e.FileName(), tempSize);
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
        if (OnFilePercentDone) OnFilePercentDone(Percentage(done, whole));
        if (OnTotalPercentDone) OnTotalPercentDone(Percentage(b.DoneBytes, b.TotalBytes));
        ProcessMessages();
    }
    if (RoomLeft(b) <= 0) NextVolume(b);
}

void TZipWriter::FinishVolumes(TBuild& b) {
    if (MultiMode() == TMultiMode::mmBlocks) {
        if (b.Volume == 0) {
            if (!MoveFile(BlockName(0), b.ArchiveName))
                throw EZipError(std::string(texts::kCouldNotCopy) + BlockName(0) + " -> " + b.ArchiveName);
            FZipName = b.ArchiveName;
        } else {
            FZipName = BlockName(b.Volume);
        }
    } else {
        FZipName = b.ArchiveName;
    }
}

void TZipWriter::WriteZfcFile(TBuild& b) {
    const std::string name = ReplaceExtension(b.ArchiveName, ".zfc");
    std::unique_ptr<cb::rtl::TAtomicFileStream> out;
    try {
        out = std::make_unique<cb::rtl::TAtomicFileStream>(name);
    } catch (const std::exception&) {
        if (OnShowMessage) OnShowMessage("Unable to create Zip Configuration File to disk");
        return;
    }
    try {
        std::uint32_t size = 0;
        for (int i = 0; i < FDirectory->Count(); ++i) {
            FDirectory->Items(i)->WriteCentral(*out);
            size += FDirectory->Items(i)->CentralHeaderSize();
        }
        TEndCentral end;
        end.Assign(FEndCentral);
        end.DirectoryOffset = 0;
        end.DirectorySize = size;
        end.Write(*out);
        out->Commit();
    } catch (const std::exception&) {
        if (OnShowMessage) OnShowMessage("Unable to save Zip Configuration File to disk");
    }
}

}  // namespace cb::zip
