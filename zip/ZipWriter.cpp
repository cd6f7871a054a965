#include "zip/ZipWriter.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"
#include "zip/Crc32.h"
#include "zip/Wildcard.h"
#include "zip/ZipErrors.h"
#include "zip/ZipUtils.h"
#include "zip/ZipWriterBuild.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <time.h>

namespace cb::zip {

using cb::rtl::TSeekOrigin;

TZipWriter::TZipWriter() = default;
TZipWriter::~TZipWriter() = default;

void TZipWriter::SetStorePaths(bool value) {
    FStorePaths = value;
    if (!value) FStoreVolumes = FRelativePaths = false;
}

void TZipWriter::SetRelativePaths(bool value) {
    FRelativePaths = value;
    if (value) FStorePaths = Recurse = true;
}

void TZipWriter::SetStoreVolumes(bool value) {
    FStoreVolumes = value;
    if (value) FStorePaths = true;
}

void TZipWriter::SetZipName(const std::string& name) {
    if (name != ZipName()) TZipReader::SetZipName(name);
}

void TZipWriter::SetCheckDiskLabels(bool value) {
    MultiZipInfo.CheckDiskLabels = value;
    FCheckDiskLabels = value;
}

void TZipWriter::SetMultiMode(TMultiMode value) {
    MultiZipInfo.MultiMode = value;
    FMultiMode = value;
}

void TZipWriter::AddFile(const std::string& fileName, const std::string& storedName) {
    FFilesList.push_back(fileName);
    FLiteralFiles.insert(fileName);
    if (!storedName.empty()) FStoredNames[fileName] = storedName;
}

void TZipWriter::Assign(const TZipWriter& s) {
    if (&s == this) return;
    TZipReader::Assign(s);
    PackLevel = s.PackLevel;
    Recurse = s.Recurse;
    Dispose = s.Dispose;
    FStorePaths = s.FStorePaths;
    FRelativePaths = s.FRelativePaths;
    FStoreVolumes = s.FStoreVolumes;
    ZipAction = s.ZipAction;
    MultiZipInfo = s.MultiZipInfo;
    FMultiMode = s.FMultiMode;
    FCheckDiskLabels = s.FCheckDiskLabels;
    Store83Names = s.Store83Names;
    TempPath = s.TempPath;
    SkipIfArchiveBitNotSet = s.SkipIfArchiveBitNotSet;
    ResetArchiveBitOnZip = s.ResetArchiveBitOnZip;
    ExcludeList = s.ExcludeList;
    NoCompressList = s.NoCompressList;
    AddDirEntriesOnRecurse = s.AddDirEntriesOnRecurse;
    FLiteralFiles = s.FLiteralFiles;
    FStoredNames = s.FStoredNames;
    OnStartZip = s.OnStartZip;
    OnStartZipInfo = s.OnStartZipInfo;
    OnEndZip = s.OnEndZip;
    OnDisposeFile = s.OnDisposeFile;
    OnDeleteEntry = s.OnDeleteEntry;
    OnNoSuchFile = s.OnNoSuchFile;
    OnZipComplete = s.OnZipComplete;
    OnUpdate = s.OnUpdate;
}

int TZipWriter::ZipFiles() {
    const cb::rtl::TObjectRef<TZipReader> self(this);
    const int result = BuildArchive();
    if (!self) return result;
    try {
        Fire(OnZipComplete, result);
    } catch (const EZipComponentGone&) {
        // freed by its own handler once the archive was written
    }
    return result;
}

// --- names ------------------------------------------------------------------

std::string TZipWriter::StoredPath(const std::string& fullName) const {
    if (!FStorePaths) return {};
    std::string path = DirectoryOf(fullName);
    if (FRelativePaths && !FRootDir.empty() && path.size() >= FRootDir.size() &&
        path.compare(0, FRootDir.size(), FRootDir) == 0)
        path.erase(0, FRootDir.size());
    // No absolute names in an archive: the leading "/" goes, as a drive would.
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    while (path.starts_with("./")) path.erase(0, 2);
    return path;
}

std::string TZipWriter::StoredForm(const std::string& fullName) const {
    // As AddOneFile stores it: a name code page 437 holds comes back from it
    // unchanged, any other is stored as UTF-8, so either way as it stands.
    const auto it = FStoredNames.find(fullName);
    return it != FStoredNames.end() ? it->second : StoredPath(fullName) + NameOf(fullName);
}

bool TZipWriter::MatchesList(const std::vector<std::string>& masks, const std::string& fullName) const {
    for (const auto& m : masks) {
        const bool whole = m.find('/') != std::string::npos;
        if (WildcardMatch(m, whole ? fullName : NameOf(fullName))) return true;
    }
    return false;
}

// --- output -----------------------------------------------------------------

cb::rtl::TStream& TZipWriter::DataStream(TBuild& b) {
    return b.DataTemp ? *b.DataTemp : *b.Output;
}

void TZipWriter::WriteRaw(TBuild& b, const void* buffer, std::size_t count) {
    cb::rtl::TStream& s = DataStream(b);
    if (s.Write(buffer, count) < count) throw ENotEnoughRoom(texts::kNotEnoughRoom);
    if (!b.DataTemp) b.VolumeBytes += static_cast<std::int64_t>(count);
    ProcessMessages();
}

void TZipWriter::WriteOut(TBuild& b, const std::uint8_t* buffer, std::size_t count) {
    if (!b.Password.empty()) {
        b.EncBuf.assign(buffer, buffer + count);
        if (OnEncrypt)
            Fire(OnEncrypt, b.EncBuf.data(), count, b.Password);
        else
            FCipher.Encrypt(b.EncBuf.data(), count);
        buffer = b.EncBuf.data();
    }
    b.EntryBytesOut += count;
    WriteRaw(b, buffer, count);
}

std::size_t TZipWriter::ReadIn(TBuild& b, std::uint8_t* buffer, std::size_t count) {
    const std::size_t n = b.Source->Read(buffer, count);
    if (n > 0) {
        b.FileDone += n;
        b.DoneBytes += static_cast<std::int64_t>(n);
        if (OnFilePercentDone) {
            int p = Percentage(static_cast<std::int64_t>(b.FileDone), static_cast<std::int64_t>(b.FileSize));
            if (b.Multi) p /= 2;
            Fire(OnFilePercentDone, p);
        }
        Fire(OnTotalPercentDone, Percentage(b.DoneBytes, b.TotalBytes));
        FCrc = UpdateCrc32(FCrc, buffer, n);
    }
    return n;
}

// --- one file ---------------------------------------------------------------

namespace {

std::uint32_t ClockSeed() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint32_t>(ts.tv_nsec) ^ static_cast<std::uint32_t>(ts.tv_sec * 1000003u);
}

mode_t DefaultFileMode() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// Which file a name stands for, and as it was written: another writer
// that replaced or rewrote it shows in one of these.
struct TFileIdentity {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    bool operator==(const TFileIdentity& o) const {
        return Exists == o.Exists &&
               (!Exists || (Device == o.Device && Inode == o.Inode && Size == o.Size &&
                            Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec));
    }
};

TFileIdentity IdentityOf(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

TFileIdentity IdentityOf(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? IdentityOf(st) : TFileIdentity{};
}

[[noreturn]] void TooLarge(const std::string& what) {
    throw EZipTooLarge("Cannot zip " + what + ": archives and entries of 4 GiB or more are not supported");
}

}  // namespace

bool TZipWriter::AddOneFile(TBuild& b, const std::string& name, TZipHeaderInfo& e) {
    b.NameExtra.clear();
    const bool isDirEntry = !name.empty() && name.back() == '/';
    const TFileInfo info = GetFileInfo(isDirEntry ? name.substr(0, name.size() - 1) : name);
    const bool literal = FLiteralFiles.count(name) > 0;
    const auto stored = FStoredNames.find(name);
    std::uint64_t size = 0;
    if (isDirEntry) {
        e.DateTime = UnixToDosDateTime(info.Exists ? info.ModTime : std::time(nullptr));
        e.CompressedSize = e.UncompressedSize = 0;
        e.Crc32 = 0;
        e.Method = 0;
        if (info.Exists) e.ExternalAttributes = info.Attributes;
        e.SetFileName({});
        std::string dir = stored != FStoredNames.end() ? stored->second : StoredPath(name);
        if (dir.empty()) dir = NameOf(name.substr(0, name.size() - 1)) + "/";
        e.SetDirectory(dir);
        e.InternalAttributes = 0;
    } else {
        if (!info.Exists || info.IsDirectory) {
            if (literal)
                throw EZipError("Cannot zip \"" + name +
                                "\": " + (info.IsDirectory ? "it is a folder" : "the file does not exist"));
            return false;
        }
        size = info.Size;
        if (size >= kMaxZipSize) TooLarge("\"" + name + "\"");
        e.ExternalAttributes = info.Attributes;
        while (true) {
            try {
                b.Source = std::make_unique<TLFNFileStream>(name, TLFNMode::ReadShared);
                break;
            } catch (const cb::rtl::EStreamError& err) {
                bool retry = false;
                if (!OnSkippingFile) throw EZipError("Cannot zip \"" + name + "\": " + err.what());
                Fire(OnSkippingFile, TSkipReason::srFileOpenError, name, -1, retry);
                if (!retry) return false;
            }
        }
        // Date, size and attributes of the file opened, which may not be the
        // one the name held when it was looked at (a retry, another writer).
        std::time_t modTime = info.ModTime;
        struct stat opened {};
        if (::fstat(b.Source->Handle(), &opened) == 0) {
            modTime = opened.st_mtime;
            size = static_cast<std::uint64_t>(opened.st_size);
            if (size >= kMaxZipSize) TooLarge("\"" + name + "\"");
            e.ExternalAttributes = faArchive | ((opened.st_mode & S_IWUSR) ? 0 : faReadOnly);
        }
        e.DateTime = UnixToDosDateTime(modTime);
        e.UncompressedSize = static_cast<std::uint32_t>(size);
        if (stored != FStoredNames.end()) {
            e.SetFileName(NameOf(stored->second));
            e.SetDirectory(DirectoryOf(stored->second));
        } else {
            e.SetFileName(NameOf(name));
            e.SetDirectory(StoredPath(name));
        }
        e.InternalAttributes = 2;
    }
    // A name that code page 437 cannot hold is stored as UTF-8, marked so.
    if (OEMConvert && OemRoundTrip(e.FullName()) != e.FullName()) e.Flags |= kUtf8NameFlag;
    e.DiskNumberStart = static_cast<std::uint16_t>(b.Volume);
    auto dropSource = cb::rtl::OnScopeExit([&] { b.Source.reset(); });

    // Refuse a second entry of the same name.
    // Names are told apart as the file system tells them: by every byte.
    if (b.Names.count(e.FullName()) > 0) {
        bool retry = false;
        Fire(OnSkippingFile, TSkipReason::srNoOverwrite, name, -1, retry);
        b.TotalBytes -= static_cast<std::int64_t>(size);
        return false;
    }
    bool skip = false;
    const std::string nameBefore = e.FullName();
    Fire(OnStartZip, name, e, skip);
    if (skip) {
        b.TotalBytes -= static_cast<std::int64_t>(size);
        return false;
    }
    // A name the handler gave is stored and checked as any other.
    if (e.FullName() != nameBefore) {
        if (OEMConvert && OemRoundTrip(e.FullName()) != e.FullName()) e.Flags |= kUtf8NameFlag;
        if (b.Names.count(e.FullName()) > 0) {
            bool retry = false;
            Fire(OnSkippingFile, TSkipReason::srNoOverwrite, name, -1, retry);
            b.TotalBytes -= static_cast<std::int64_t>(size);
            return false;
        }
    }
    // A header keeps the name's length in 16 bits.
    if (e.StoredName().size() > 0xFFFF)
        throw EZipError("Cannot zip \"" + name + "\": its name in the archive is longer than 65535 bytes");
    // A name beyond ASCII also goes in UTF-8 in an extra field of both headers.
    b.NameExtra = e.UnicodePathField();
    e.LocalExtraLength = e.CentralExtraLength = static_cast<std::uint16_t>(b.NameExtra.size());

    // The entry's data on its way to the volumes: removed once copied onto
    // them, or when anything fails.
    auto dropTemp = cb::rtl::OnScopeExit([&] {
        b.DataTemp.reset();
        if (!b.DataTempName.empty()) DeleteFileQuietly(b.DataTempName);
        b.DataTempName.clear();
    });
    if (b.Multi) {
        if (RoomLeft(b) <= static_cast<std::int64_t>(e.LocalHeaderSize())) NextVolume(b);
        e.DiskNumberStart = static_cast<std::uint16_t>(b.Volume);
        if (!isDirEntry) {
            b.DataTempName = MakeTempFileName(DirectoryExists(TempPath) ? TempPath : std::string());
            b.DataTemp = std::make_unique<TLFNFileStream>(b.DataTempName, TLFNMode::Create, FlushFilesOnClose);
        }
    }
    if (!b.Multi || isDirEntry) {
        if (static_cast<std::uint64_t>(b.Output->Position()) + e.LocalHeaderSize() >= kMaxZipSize)
            TooLarge("the archive");
        e.WriteLocal(*b.Output, b.NameExtra);
        b.VolumeBytes += e.LocalHeaderSize();
    }

    // A read the disk refuses fails the entry: what came before it is not the file.
    if (!isDirEntry) {
        try {
            b.FileDone = 0;
            b.FileSize = size;
            b.EntryBytesOut = 0;
            std::uint32_t headerCrc = 0;
            if (!b.Password.empty()) {
                // The encryption header needs the CRC first: one pass to get it.
                FCrc = 0xFFFFFFFF;
                std::vector<std::uint8_t> buf(32768);
                std::size_t n;
                while ((n = b.Source->Read(buf.data(), buf.size())) > 0) FCrc = UpdateCrc32(FCrc, buf.data(), n);
                headerCrc = ~FCrc;
                b.Source->Seek(0, TSeekOrigin::soBeginning);
                FCipher.InitKeys(b.Password);
                TZipRandom rnd(ClockSeed());
                std::uint8_t header[12];
                for (int i = 0; i < 10; ++i)
                    header[i] = FCipher.EncryptByte(static_cast<std::uint8_t>(rnd.Next(32767) >> 7));
                header[10] = FCipher.EncryptByte(static_cast<std::uint8_t>(headerCrc >> 16));
                header[11] = FCipher.EncryptByte(static_cast<std::uint8_t>(headerCrc >> 24));
                WriteRaw(b, header, sizeof header);
            }
            FCrc = 0xFFFFFFFF;
            const auto reader = [&](std::uint8_t* buf, std::size_t n) { return ReadIn(b, buf, n); };
            const auto writer = [&](const std::uint8_t* buf, std::size_t n) { WriteOut(b, buf, n); };
            std::uint64_t compressed;
            if (PackLevel <= 0 || MatchesList(NoCompressList, e.FileName())) {
                std::vector<std::uint8_t> buf(32768);
                std::size_t n;
                while ((n = reader(buf.data(), buf.size())) > 0) writer(buf.data(), n);
                compressed = b.EntryBytesOut;
                e.Method = 0;
                e.InternalAttributes = 0;
            } else {
                const int level = std::min(PackLevel, 9);
                if (level == 1 || level == 2) e.Flags |= 4;
                if (level == 8 || level == 9) e.Flags |= 2;
                compressed = b.Deflater->Compress(level, reader, writer);
                e.Method = b.Deflater->WholeFileStored() ? 0 : 8;
                e.InternalAttributes = b.Deflater->IsText() ? 1 : 0;
            }
            e.Crc32 = ~FCrc;
            if (b.FileDone >= kMaxZipSize) TooLarge("\"" + name + "\"");
            // The size and CRC of what was read, not what the folder said.
            e.UncompressedSize = static_cast<std::uint32_t>(b.FileDone);
            if (!b.Password.empty()) {
                if (e.Crc32 != headerCrc)
                    throw EZipError("Cannot zip \"" + name + "\": the file changed while it was read");
                e.Flags |= 1;
                compressed += 12;
            }
            if (compressed >= kMaxZipSize) TooLarge("\"" + name + "\"");
            e.CompressedSize = static_cast<std::uint32_t>(compressed);
            if (b.Multi) {
                CopyDataToVolumes(b, e);
            } else {
                const std::int64_t end = b.Output->Position();
                if (static_cast<std::uint64_t>(end) >= kMaxZipSize) TooLarge("the archive");
                b.Output->Seek(e.LocalHeaderOffset, TSeekOrigin::soBeginning);
                e.WriteLocal(*b.Output, b.NameExtra);
                b.Output->Seek(end, TSeekOrigin::soBeginning);
            }
        } catch (const cb::rtl::EReadError& err) {
            throw EZipError("Cannot zip \"" + name + "\": " + err.what());
        }
    }
    if (isDirEntry)
        Fire(OnEndZip, name, 0u, 0u, std::int64_t(0));
    else
        Fire(OnEndZip, name, e.UncompressedSize, e.CompressedSize, b.Output->Position());
    return true;
}

void TZipWriter::Bookkeep(TBuild& b, std::unique_ptr<TZipHeaderInfo> entry, const std::string& name) {
    if (b.NewDir->Count() >= 0xFFFF) throw EZipTooLarge("Cannot zip more than 65535 entries into one archive");
    b.NewEnd.EntriesThisDisk++;
    b.NewEnd.TotalEntries++;
    TZipHeaderInfo* raw = entry.get();
    b.NewDir->Add(raw);
    entry.release();
    b.Names.insert(raw->FullName());
    // A new file's extra field goes in its central header too.
    if (!name.empty() && !b.NameExtra.empty()) b.CentralExtras[raw] = b.NameExtra;
    b.NameExtra.clear();
    if (Dispose && !name.empty() && name.back() != '/') b.DisposeList.push_back(name);
}

// --- central directory --------------------------------------------------------

void TZipWriter::WriteCentralDirectory(TBuild& b) {
    cb::rtl::TStream* out = b.Output.get();
    std::uint64_t offset = static_cast<std::uint64_t>(out->Position());
    int startVolume = b.Volume;
    std::uint64_t size = 0;
    for (int i = 0; i < b.NewDir->Count(); ++i) {
        TZipHeaderInfo* e = b.NewDir->Items(i);
        const auto extra = b.CentralExtras.find(e);
        const std::string_view extraBytes = extra != b.CentralExtras.end() ? extra->second : std::string_view();
        const std::uint32_t headerSize = kCentralHeaderFixedSize + e->NameLength() +
                                         static_cast<std::uint32_t>(extraBytes.size()) + e->CommentLength();
        if (b.Multi && RoomLeft(b) < static_cast<std::int64_t>(headerSize)) {
            NextVolume(b);
            if (RoomLeft(b) < static_cast<std::int64_t>(headerSize))
                throw EZipError("The block size is smaller than one header of the archive");
            if (i == 0) {
                offset = 0;
                startVolume = b.Volume;
            }
        }
        // The directory this build leaves in the component is that of the
        // archive it wrote: a later update reads each kept entry's extra
        // field from where its header stands now.
        e->CentralHeaderOffset = static_cast<std::uint32_t>(b.Output->Position());
        e->CentralExtraLength = static_cast<std::uint16_t>(extraBytes.size());
        e->WriteCentral(*b.Output, extraBytes);
        b.VolumeBytes += headerSize;
        size += headerSize;
    }
    if (offset >= kMaxZipSize || size >= kMaxZipSize || offset + size >= kMaxZipSize) TooLarge("the archive");
    b.NewEnd.DirectoryOffset = static_cast<std::uint32_t>(offset);
    b.NewEnd.DirectorySize = static_cast<std::uint32_t>(size);
    b.NewEnd.StartDisk = static_cast<std::uint16_t>(startVolume);
    if (b.Multi && RoomLeft(b) < static_cast<std::int64_t>(b.NewEnd.Size())) {
        NextVolume(b);
        if (RoomLeft(b) < static_cast<std::int64_t>(b.NewEnd.Size()))
            throw EZipError("The block size is smaller than the end record of the archive");
    }
    b.NewEnd.ThisDisk = static_cast<std::uint16_t>(b.Volume);
    b.NewEnd.Write(*b.Output);
    b.VolumeBytes += b.NewEnd.Size();
}

// --- the build ----------------------------------------------------------------

int TZipWriter::BuildArchive() {
    RefuseWhileBusy("built again");
    FBuildMessages.clear();
    if (cb::rtl::Trim(FZipName).empty()) return 0;
    TBuild build;
    const std::string archive = FZipName;
    build.ArchiveName = archive;
    // The build's password: one changed meanwhile counts from the next build.
    build.Password = Password;
    const TZipSortMode savedSort = FSortMode;
    const bool savedKeep = KeepZipOpen;
    KeepZipOpen = true;
    if (FDirectory) SortView(TZipSortMode::ByNone);
    // Handlers may free the component (then nothing of it is touched) but
    // not sort, clear, close or rename it while the build walks it.
    const cb::rtl::TObjectRef<TZipReader> self(this);
    const TBusy busy(*this);
    auto restore = cb::rtl::OnScopeExit([&] {
        if (!self) return;
        KeepZipOpen = savedKeep;
        FSortMode = savedSort;
        if (FDirectory) SortView(savedSort);
        if (!KeepZipOpen) FArchive.reset();
        FFilesList.clear();
        FLiteralFiles.clear();
        FStoredNames.clear();
    });

    ExpandFileList(build);
    build.Multi = MultiMode() != TMultiMode::mmNone;
    if (build.Multi && MultiZipInfo.SaveZipInfoOnFirstDisk) {
        // Room for the directory copy; a figure past int64 stays at its end.
        const std::int64_t room = static_cast<std::int64_t>(build.Files.size()) * (FStorePaths ? 83 : 58) +
                                  FEndCentral.CommentLength() + 2070;
        std::int64_t& save = MultiZipInfo.SaveOnFirstDisk;
        // Raised from the caller's figure, not from what an earlier build raised it to.
        if (save == FSaveRaisedTo) save = FSaveSetting;
        FSaveSetting = save;
        save = save > std::numeric_limits<std::int64_t>::max() - room ? std::numeric_limits<std::int64_t>::max()
                                                                      : std::max<std::int64_t>(save, 0) + room;
        FSaveRaisedTo = save;
    }
    const TFileInfo existing = GetFileInfo(archive);
    if (existing.IsDirectory) throw EZipError("Cannot write the archive \"" + archive + "\": it is a folder");
    if (existing.Exists && !existing.IsRegular)
        throw EZipError("Cannot write the archive \"" + archive + "\": it is not a regular file");
    build.Update = existing.Exists && !build.Multi && !DirectOutput;
    // The temporary file beside the archive, renamed over it (or over the
    // file a link names) at the end; stale ones of killed writers go first.
    std::unique_ptr<cb::rtl::TAtomicReplace> replace;
    // The archive as the build found it (none for a new one): the build goes
    // in only over that, or it would drop what another writer put there.
    TFileIdentity startedFrom;
    build.NewDir = std::make_unique<TSortedZip>(true, TDuplicates::dupAccept, TZipSortMode::ByNone);

    int count = 0;
    int replaced = 0;
    try {
        build.Deflater = std::make_unique<TDeflater>();
        if (build.Update) {
            // Read the old directory first, so the archive comment carries over.
            OpenArchiveNow();
            struct stat opened {};
            if (::fstat(FArchive->Handle(), &opened) == 0) startedFrom = IdentityOf(opened);
            if (NumberOfVolumes() > 1) throw EZipError("Cannot update the multi-volume archive \"" + archive + "\"");
            // Entries the directory lost would be dropped by the update.
            if (!DirectoryFault().empty())
                throw EBadZipFile("Cannot update the archive \"" + archive + "\": " + DirectoryFault());
        }
        if (build.Update || FEndCentral.Modified) {
            ZipComment();
            build.NewEnd.Assign(FEndCentral);
            build.NewEnd.EntriesThisDisk = build.NewEnd.TotalEntries = 0;
            build.NewEnd.ThisDisk = build.NewEnd.StartDisk = 0;
        }
        if (build.Multi) {
            StartVolumes(build);
        } else if (DirectOutput) {
            build.Output = std::make_unique<TLFNFileStream>(archive, TLFNMode::Create, FlushFilesOnClose);
        } else {
            replace = std::make_unique<cb::rtl::TAtomicReplace>(archive);
            build.OutputName = replace->TempName();
            // The archive keeps the old one's permissions, or gets the usual ones.
            ::chmod(build.OutputName.c_str(), existing.Exists ? existing.Mode : DefaultFileMode());
            build.Output = std::make_unique<TLFNFileStream>(build.OutputName, TLFNMode::Create, FlushFilesOnClose);
        }
        if (build.Update) {
            SortView(TZipSortMode::ByNone);
            replaced = ProcessExistingEntries(build);
        }
        if (!build.Files.empty()) {
            bool stop = false;
            // The handler may change the end record's comment; its counts
            // stay those of the entries written.
            const std::uint16_t thisDisk = build.NewEnd.EntriesThisDisk, total = build.NewEnd.TotalEntries;
            Fire(OnStartZipInfo, static_cast<int>(build.Files.size()), build.TotalBytes, build.NewEnd, stop);
            build.NewEnd.EntriesThisDisk = thisDisk;
            build.NewEnd.TotalEntries = total;
            if (stop) throw EUserCanceled(texts::kCanceledZip);
            if (build.Multi) build.TotalBytes *= 2;
        }
        for (const std::string& name : build.Files) {
            auto e = NewEntry();
            if (AddOneFile(build, name, *e)) {
                ++count;
                Bookkeep(build, std::move(e), name);
            }
        }
        WriteCentralDirectory(build);
        build.Output->Close();
        build.Output.reset();
        if (build.Update) {
            FArchive.reset();
            FreeDirectory();
        }
        if (build.Multi) {
            FinishVolumes(build);
        } else if (replace) {
            // Checked and renamed under the folder's lock, which every other
            // build of an archive there takes for the same step.
            const cb::rtl::TFolderLock lock(replace->Target());
            if (!(IdentityOf(replace->Target()) == startedFrom))
                throw EZipError("The archive \"" + archive +
                                "\" was written by another writer while this build ran: it is left as that writer "
                                "made it, and this build is not saved");
            replace->Commit();
            build.OutputName.clear();
        }
    } catch (...) {
        build.Source.reset();
        build.Output.reset();
        if (!build.OutputName.empty()) DeleteFileQuietly(build.OutputName);
        if (build.Multi) DiscardSpanVolumes(build);
        throw;
    }
    // Success: the component now holds the new archive's directory. The
    // archive is in place: a handler that frees the component from here on
    // ends the work that is left (its sources stay), not the build.
    FEndCentral.Assign(build.NewEnd);
    FEndCentral.Modified = false;
    FEndCentral.CommentOffset = 0;
    FDirectory = std::move(build.NewDir);
    FSortedView.reset();
    FFileStamp = FileStamp(FZipName);
    FNumVolumes = build.Volume + 1;
    try {
        for (const std::string& name : build.DisposeList) {
            bool skip = false;
            Fire(OnDisposeFile, name, skip);
            if (!skip) DeleteFileQuietly(name);
        }
        // The last progress event sees the new directory in the caller's order.
        SortView(savedSort);
        Fire(OnTotalPercentDone, 100);
        if (MultiMode() == TMultiMode::mmSpan && MultiZipInfo.SaveZipInfoOnFirstDisk && build.Volume > 0)
            WriteZfcFile(build);
    } catch (const EZipComponentGone&) {
        // nothing of the component is left to touch
    }
    return count + replaced;
}

}  // namespace cb::zip

namespace cb::zip {

void ZipSingleFile(const std::string& source, const std::string& archive, const std::string& password) {
    const TFileInfo sourceInfo = GetFileInfo(source);
    if (!sourceInfo.Exists || sourceInfo.IsDirectory)
        throw EZipError("Cannot zip \"" + source + "\": the file does not exist");
    const TFileInfo there = GetFileInfo(archive);
    if (there.Exists && !there.IsRegular)
        throw EZipError("Cannot write the archive \"" + archive + "\": it is not a regular file");
    // Built in a temporary file beside the archive (beside the file a link
    // names), checked, then renamed over it.
    cb::rtl::TAtomicReplace fresh(archive);
    {
        TZipWriter zip;
        zip.Password = password;
        zip.DirectOutput = true;
        zip.SetZipName(fresh.TempName());
        zip.AddFile(source);
        if (zip.ZipFiles() != 1) throw EZipError("Cannot zip \"" + source + "\" into \"" + archive + "\"");
    }
    // Check what was written before it replaces anything.
    {
        TZipReader check;
        check.SetZipName(fresh.TempName());
        check.OpenArchive();
        const bool ok = check.Count() == 1 && check.Entry(0).FullName() == NameOf(source) &&
                        check.Entry(0).UncompressedSize == sourceInfo.Size;
        check.CloseArchive();
        if (!ok) throw EZipError("The archive \"" + archive + "\" does not hold \"" + source + "\" as it should");
    }
    fresh.Commit();
}

}  // namespace cb::zip
