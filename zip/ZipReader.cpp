/*
 * Keeps a zip archive's name, stream and central directory for reading, along with the settings
 * and handlers that extraction uses. Setting a new name drops everything read before. OpenArchive
 * opens the file and reads its directory only when there is none or the file's stamp has changed.
 * ReadDirectory finds the end record, either in the archive or in a .zfc file beside it, loads
 * other volumes of a set when needed, and falls back to a scan of local headers when the directory
 * is missing or damaged. Indexes go through a sorted view when one exists, and comments are read
 * lazily. While FBusy is above zero, RefuseWhileBusy makes the changing calls throw.
 */
#include "zip/ZipReader.h"

#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"
#include "zip/ZipErrors.h"
#include "zip/ZipUtils.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace cb::zip {

using cb::rtl::TSeekOrigin;

TZipReader::TZipReader() = default;

// A set OnGetNextDisk handler chooses the volume's name, and DefaultGetNextDisk does otherwise. If
// fName comes back empty, LoadVolume treats it as a cancel.
void TZipReader::GetNextDisk(int nextDisk, std::string& fName) {
    if (OnGetNextDisk)
        Fire(OnGetNextDisk, nextDisk, fName);
    else
        DefaultGetNextDisk(nextDisk, fName);
}

TZipReader::~TZipReader() {
    ForgetArchive();
}

void TZipReader::RefuseWhileBusy(const char* what) const {
    if (FBusy > 0)
        throw EZipError("The archive \"" + FZipName + "\" is being read or built: it cannot be " + what +
                        " until that ends");
}

// Renaming to the current name returns before the busy check, so it is allowed even while work
// runs.
void TZipReader::SetZipName(const std::string& name) {
    // File names on this system are case-sensitive.
    if (name == FZipName) return;
    RefuseWhileBusy("given another name");
    std::string chosen = name;
    // A trailing '?' asks the handler to pick a file. The dialog starts in the directory part of
    // the name without the '?', or in "/" when that is not a directory.
    if (!name.empty() && name.back() == '?') {
        if (!OnSelectZipName)
            throw EZipError("The archive's name \"" + name +
                            "\" asks for a file to be chosen, but there is no one to ask (OnSelectZipName is not set)");
        const std::string dir = DirectoryOf(name.substr(0, name.size() - 1));
        if (!Ask(OnSelectZipName, texts::kOpenZipTitle, texts::kOpenZipFilter, GetFileInfo(dir).IsDirectory ? dir : "/",
                 chosen))
            throw EUserCanceled(texts::kCanceledZipName);
        // Picking the archive that is already open keeps its directory.
        if (chosen == FZipName) return;
    }
    StoreZipName(chosen);
}

// A new name drops the directory, the view, the end record, the stream and the stamp, so the next
// open reads the new file from scratch. Clearing FScanned lets a recovery scan run again.
void TZipReader::StoreZipName(const std::string& name) {
    if (name == FZipName) return;
    FZipName = name;
    FSortedView.reset();
    FDirectory.reset();
    FFileStamp = {};
    FEndCentral.Reset();
    FArchive.reset();
    FScanned = false;
}

void TZipReader::SetDestDir(const std::string& dir) {
    std::string chosen = dir;
    if (dir == "?") {
        if (!OnSelectDestDir)
            throw EZipError("The folder to extract to asks for a folder to be chosen, but there is no one to ask "
                            "(OnSelectDestDir is not set)");
        std::error_code ec;
        // A failed current_path leaves an empty start folder rather than throwing.
        const std::string start =
            GetFileInfo(FDestDir).IsDirectory ? FDestDir : std::filesystem::current_path(ec).string();
        if (!Ask(OnSelectDestDir, start, chosen)) throw EUserCanceled(texts::kCanceledDestDir);
    }
    // Trailing slashes are stripped, but a lone root is kept: "/out//" becomes "/out", and "/"
    // stays "/".
    FDestDir = chosen;
    while (FDestDir.size() > 1 && FDestDir.back() == '/') FDestDir.pop_back();
}

void TZipReader::SetRootDir(const std::string& dir) {
    FRootDir = dir;
    // A non-empty root always ends in exactly one added slash ("a" becomes "a/"). An empty root
    // stays empty.
    if (!FRootDir.empty() && FRootDir.back() != '/') FRootDir += '/';
}

// Copies settings and handlers but not the other reader's directory. StoreZipName drops this
// reader's own directory unless the name is the same.
void TZipReader::Assign(const TZipReader& s) {
    if (&s == this) return;
    RefuseWhileBusy("assigned");
    StoreZipName(s.FZipName);
    FDestDir = s.FDestDir;
    FRootDir = s.FRootDir;
    FSortMode = s.FSortMode;
    RecreateDirs = s.RecreateDirs;
    OverwriteMode = s.OverwriteMode;
    FFilesList = s.FFilesList;
    DoAll = s.DoAll;
    IncompleteZipMode = s.IncompleteZipMode;
    KeepZipOpen = s.KeepZipOpen;
    DoProcessMessages = s.DoProcessMessages;
    RetainAttributes = s.RetainAttributes;
    ReplaceReadOnly = s.ReplaceReadOnly;
    OnFilePercentDone = s.OnFilePercentDone;
    OnTotalPercentDone = s.OnTotalPercentDone;
    OnSkippingFile = s.OnSkippingFile;
    OnInCompleteZip = s.OnInCompleteZip;
    OnGetNextDisk = s.OnGetNextDisk;
    OnPromptForDisk = s.OnPromptForDisk;
    OnProcessMessages = s.OnProcessMessages;
    OnSelectZipName = s.OnSelectZipName;
    OnSelectDestDir = s.OnSelectDestDir;
    OnStartUnZipInfo = s.OnStartUnZipInfo;
    OnStartUnZip = s.OnStartUnZip;
    OnEndUnZip = s.OnEndUnZip;
    OnPromptForOverwrite = s.OnPromptForOverwrite;
    OnBadPassword = s.OnBadPassword;
    OnBadCRC = s.OnBadCRC;
    OnUnZipComplete = s.OnUnZipComplete;
    OnGetNextBuffer = s.OnGetNextBuffer;
    OnDecrypt = s.OnDecrypt;
    // A directory kept under the same name is viewed in the order taken.
    if (FDirectory) SortView(FSortMode);
}

// Each entry takes the reader's OEMConvert setting at the moment it is created.
std::unique_ptr<TZipHeaderInfo> TZipReader::NewEntry() const {
    auto e = std::make_unique<TZipHeaderInfo>();
    e->OEMConvert = OEMConvert;
    return e;
}

void TZipReader::Sort(TZipSortMode mode) {
    RefuseWhileBusy("sorted");
    SortView(mode);
}

// The view holds the same entry pointers as the directory, so a change made through one shows in
// the other. With dupAccept, entries whose sort keys are equal are all kept. ByNone, or having no
// directory, leaves no view, and indexes then follow directory order.
void TZipReader::SortView(TZipSortMode mode) {
    FSortedView.reset();
    if (mode != TZipSortMode::ByNone && FDirectory) {
        FSortedView = std::make_unique<TSortedZip>(false, TDuplicates::dupAccept, mode);
        for (int i = 0; i < FDirectory->Count(); ++i) FSortedView->Add(FDirectory->Items(i));
    }
    FSortMode = mode;
}

int TZipReader::Count() const {
    return FDirectory ? FDirectory->Count() : 0;
}

// With no directory, Count is 0, so every index throws.
void TZipReader::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) {
        char msg[64];
        std::snprintf(msg, sizeof msg, texts::kIndexOutOfRange, index);
        throw cb::rtl::EListError(msg);
    }
}

// An index counts in the sorted view when there is one, and in directory order otherwise.
TZipHeaderInfo& TZipReader::EntryRef(int index) const {
    CheckIndex(index);
    return *(FSortedView ? FSortedView->Items(index) : FDirectory->Items(index));
}

const TZipHeaderInfo& TZipReader::Entry(int index) const {
    return EntryRef(index);
}

std::time_t TZipReader::EntryDateTime(int index) const {
    return DosDateTimeOrNow(EntryRef(index).DateTime);
}

// Returns true when the stream was already open, so a caller closes only a stream it opened
// itself. The stream is released before the throw, so a changed file is not left open.
bool TZipReader::OpenForDemand() {
    if (FArchive) return true;
    FArchive = std::make_unique<TLFNFileStream>(FZipName, TLFNMode::ReadDenyWrite);
    // Offsets of the directory read before hold only for the file it was read from.
    if (!(FileStamp(FZipName) == FFileStamp)) {
        FArchive.reset();
        throw EZipError("The archive \"" + FZipName + "\" changed since its directory was read: open it again");
    }
    return false;
}

// The earlier position is restored, so a read in progress on the same stream goes on where it was.
// The guard keeps the stream open when KeepZipOpen is set or a volume set is in use.
std::string TZipReader::ReadCommentAt(std::int64_t offset, std::uint16_t length) {
    const bool wasOpen = OpenForDemand();
    auto close = cb::rtl::OnScopeExit([&] {
        if (!wasOpen && !KeepZipOpen && FMultiMode == TMultiMode::mmNone) FArchive.reset();
    });
    const std::int64_t keep = FArchive->Position();
    FArchive->Seek(offset, TSeekOrigin::soBeginning);
    std::string text = FArchive->ReadString(length);
    FArchive->Seek(keep, TSeekOrigin::soBeginning);
    return text;
}

// The comment is read from the central header. After the fixed part, the name and extra lengths at
// offsets 28 and 30 are skipped; for example, a name of 10 and an extra of 24 skip 34 bytes before
// the comment.
std::string TZipReader::EntryComment(int index) {
    TZipHeaderInfo& e = EntryRef(index);
    if (e.HasComment() && !e.CommentLoaded()) {
        const bool wasOpen = OpenForDemand();
        auto close = cb::rtl::OnScopeExit([&] {
            if (!wasOpen && !KeepZipOpen && FMultiMode == TMultiMode::mmNone) FArchive.reset();
        });
        const std::int64_t keep = FArchive->Position();
        FArchive->Seek(e.CentralHeaderOffset, TSeekOrigin::soBeginning);
        const std::string fixed = FArchive->ReadString(kCentralHeaderFixedSize);
        const int skip = cb::rtl::GetLE16(fixed.data() + 28) + cb::rtl::GetLE16(fixed.data() + 30);
        FArchive->Seek(skip, TSeekOrigin::soCurrent);
        e.SetComment(FArchive->ReadString(e.CommentLength()));
        FArchive->Seek(keep, TSeekOrigin::soBeginning);
    }
    return e.Comment();
}

void TZipReader::SetEntryComment(int index, const std::string& comment) {
    TZipHeaderInfo& e = EntryRef(index);
    // Comparing with the loaded comment first means that setting an unchanged text does not mark
    // the end record modified.
    if (EntryComment(index) == comment) return;
    e.SetComment(comment);
    FEndCentral.Modified = true;
}

std::string TZipReader::ZipComment() {
    if (FEndCentral.HasComment() && !FEndCentral.CommentLoaded())
        FEndCentral.SetComment(ReadCommentAt(FEndCentral.CommentOffset, FEndCentral.CommentLength()));
    return FEndCentral.Comment();
}

// Any change to the archive comment marks the end record modified, just as an entry comment does.
void TZipReader::SetZipComment(const std::string& comment) {
    if (ZipComment() == comment) return;
    FEndCentral.SetComment(comment);
    FEndCentral.Modified = true;
}

// The stamp is built from the device, inode, modification time in nanoseconds and size. A failed
// stat gives an empty stamp, the same value a reset reader holds.
TZipReader::TFileStamp TZipReader::FileStamp(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_size)};
}

TZipReader::TFileStamp TZipReader::FileStamp(int handle) {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_size)};
}

// A dot counts only when it lies after the last slash: "a.zip" becomes "a.zfc", while "dir.v/a"
// becomes "dir.v/a.zfc".
std::string TZipReader::ReplaceExtension(const std::string& name, const std::string& ext) {
    const auto slash = name.rfind('/');
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ext;
    return name.substr(0, dot) + ext;
}

// Outside span mode, volumes are named by number in the extension, zero-padded to three digits:
// disk 3 of "set.zip" becomes "set.003".
void TZipReader::DefaultGetNextDisk(int nextDisk, std::string& fName) {
    if (MultiMode() != TMultiMode::mmSpan) {
        char ext[16];
        std::snprintf(ext, sizeof ext, ".%3.3d", nextDisk);
        fName = ReplaceExtension(fName, ext);
        return;
    }
    // Without a prompt no medium can be asked for: say so rather than cancel.
    if (!OnPromptForDisk)
        throw EZipError("Disk " + std::to_string(nextDisk) + " of \"" + fName +
                        "\" is needed, but span mode has no way to ask for it (neither OnGetNextDisk nor "
                        "OnPromptForDisk is set)");
    const std::string text = texts::kInsertDisk + std::to_string(nextDisk) + texts::kOfMultiDisk;
    // If the prompt is accepted, the name is kept unchanged; if it is declined, the name is
    // cleared and LoadVolume reports a cancel.
    if (!Ask(OnPromptForDisk, text)) fName.clear();
}

// n counts from 1, while FCurrentVolume counts from 0, hence n - 1. The loop keeps asking until an
// existing regular file is named. The stamp and the name then follow the loaded volume.
void TZipReader::LoadVolume(int n) {
    FArchive.reset();
    std::string name = FZipName;
    std::string lastMissing;
    while (true) {
        std::string asked = name;
        GetNextDisk(n, asked);
        if (asked.empty()) throw EUserCanceled(texts::kCanceledLoadDisk);
        if (GetFileInfo(asked).Exists && !GetFileInfo(asked).IsDirectory) {
            name = asked;
            break;
        }
        // The same missing file twice: no one can supply it.
        if (asked == lastMissing)
            throw EIncompleteZip(std::string(texts::kIncompleteZip) + ": missing volume " + asked);
        lastMissing = asked;
    }
    FArchive = std::make_unique<TLFNFileStream>(name, TLFNMode::Read);
    FCurrentVolume = n - 1;
    FFileStamp = FileStamp(name);
    FZipName = name;
}

void TZipReader::OpenArchive() {
    RefuseWhileBusy("opened again");
    OpenArchiveNow();
}

void TZipReader::OpenArchiveNow() {
    const TFileStamp now = FileStamp(FZipName);
    // A stream kept open holds the file it was opened on, which another
    // writer may have replaced under the name since: the name's file is read.
    if (FArchive && !(FileStamp(FArchive->Handle()) == now)) FArchive.reset();
    if (!FArchive) FArchive = std::make_unique<TLFNFileStream>(FZipName, TLFNMode::ReadDenyWrite);
    // The directory is read again when there is none or the file's stamp differs from the one
    // recorded at the last read.
    if (!FDirectory || !(now == FFileStamp)) ReadDirectory();
}

void TZipReader::CloseArchive() {
    // KeepZipOpen keeps the stream even against an explicit close, and the busy check is never
    // reached.
    if (KeepZipOpen) return;
    RefuseWhileBusy("closed");
    FArchive.reset();
}

void TZipReader::FreeDirectory() {
    FSortedView.reset();
    FDirectory.reset();
}

// Works like ForgetArchive but keeps the name, so a later open tries the same file again.
void TZipReader::DropDirectory() {
    const std::string name = FZipName;
    ForgetArchive();
    FZipName = name;
}

void TZipReader::ClearDirectory() {
    RefuseWhileBusy("cleared");
    ForgetArchive();
}

// Resets to the state of a reader with no archive: single file, one volume, no fault text.
void TZipReader::ForgetArchive() {
    FArchive.reset();
    FreeDirectory();
    FEndCentral.Reset();
    FScanned = false;
    FDirectoryFault.clear();
    FFileStamp = {};
    FNumVolumes = 1;
    SetMultiMode(TMultiMode::mmNone);
    FZipName.clear();
}

// Rejects a leading slash or backslash, a drive letter such as "c:x", and any ".." part split on
// either separator. "a/../b" fails, "a..b/c" passes, and an empty name passes.
bool TZipReader::IsSafeEntryName(std::string_view name) {
    if (name.empty()) return true;
    if (name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    std::size_t start = 0;
    // Using <= with a final break lets a trailing separator yield one last, empty part, which
    // passes.
    while (start <= name.size()) {
        const auto end = name.find_first_of("/\\", start);
        const auto part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

namespace {

void CheckSafe(const TZipHeaderInfo& e) {
    if (!TZipReader::IsSafeEntryName(e.FullName()))
        throw EBadZipFile(std::string(texts::kNotAZip) + " Unsafe entry name: \"" + e.FullName() + "\"");
}

}  // namespace

// Runs at most once per name, guarded by FScanned, and returns false if it has already run or no
// local header is found. For a name ending in .exe, the search starts 14000 bytes in.
bool TZipReader::RecoveryScan() {
    if (FScanned) return false;
    FScanned = true;
    FreeDirectory();
    TLFNFileStream& s = *FArchive;
    const bool exe = cb::rtl::SameText(cb::rtl::ExtractFileExt(FZipName), ".exe");
    s.Seek(exe ? 14000 : 0, TSeekOrigin::soBeginning);
    static const std::uint8_t kSig[4] = {0x50, 0x4B, 0x03, 0x04};
    int matched = 0;
    std::int64_t counted = 0;
    std::uint8_t b;
    while (true) {
        if (s.Read(&b, 1) != 1) return false;
        if (b == kSig[matched]) {
            if (++matched < 4) continue;
            std::uint8_t ver[2];
            if (s.Read(ver, 2) != 2) return false;
            // A candidate whose second version byte is 10 or more is taken as a false match, and
            // the search resumes right after its signature.
            if (ver[1] >= 10) {
                s.Seek(-2, TSeekOrigin::soCurrent);
                matched = 0;
                continue;
            }
            // Rewinding six bytes returns to the signature, so ReadLocal reads the header from its
            // start.
            s.Seek(-6, TSeekOrigin::soCurrent);
            break;
        }
        // On a mismatch, matching restarts, but a byte equal to the first signature byte counts as
        // the start of a new match. ProcessMessages runs once for every 10240 such skipped bytes.
        matched = b == kSig[0] ? 1 : 0;
        if (b != kSig[0] && ++counted % 10240 == 0) ProcessMessages();
    }
    FDirectory = std::make_unique<TSortedZip>(true, TDuplicates::dupError);
    // The scan stops at 0xFFFF entries, at a header that does not read, or at a duplicate name,
    // which dupError reports as EListError. An unsafe name drops everything scanned and throws.
    while (FDirectory->Count() < 0xFFFF) {
        auto e = NewEntry();
        if (!e->ReadLocal(s)) break;
        try {
            CheckSafe(*e);
        } catch (...) {
            FreeDirectory();
            throw;
        }
        // ReadLocal leaves the stream before the extra field. The extra field, the compressed data
        // and a 16-byte descriptor, when there is one, are skipped to reach the next header.
        std::int64_t skip = static_cast<std::int64_t>(e->CompressedSize) + e->LocalExtraLength;
        if (e->HasDataDescriptor()) skip += 16;
        s.Seek(skip, TSeekOrigin::soCurrent);
        try {
            FDirectory->Add(e.get());
            e.release();
        } catch (const cb::rtl::EListError&) {
            break;
        }
    }
    FEndCentral.Reset();
    // The made-up end record points where the scan stopped, which is where central headers would
    // follow. Its counts are the entries found, so ReadDirectoryNow then tries to match real
    // central headers there.
    FEndCentral.DirectoryOffset = static_cast<std::uint32_t>(s.Position());
    FEndCentral.TotalEntries = FEndCentral.EntriesThisDisk = static_cast<std::uint16_t>(FDirectory->Count());
    FCurrentVolume = 0;
    FNumVolumes = 1;
    return true;
}

namespace {

// The end record's fields that a ZIP64 archive fills with all ones.
bool Saturated(const TEndCentral& end) {
    return end.TotalEntries == 0xFFFF || end.EntriesThisDisk == 0xFFFF || end.DirectorySize == 0xFFFFFFFF ||
           end.DirectoryOffset == 0xFFFFFFFF;
}

// A ZIP64 end locator right before the end record: the archive holds more
// entries or bytes than its end record can say.
bool HasZip64Locator(cb::rtl::TStream& s, const TEndCentral& end) {
    // The 20-byte locator must end where the end record's fixed part starts, and that part ends at
    // the comment. With the comment at 1000, it looks at 980 minus the fixed size.
    const std::int64_t at = end.CommentOffset - kEndRecordFixedSize - 20;
    if (at < 0) return false;
    s.Seek(at, TSeekOrigin::soBeginning);
    std::uint8_t sig[4] = {};
    return s.Read(sig, 4) == 4 && sig[0] == 0x50 && sig[1] == 0x4B && sig[2] == 0x06 && sig[3] == 0x07;
}

}  // namespace

// The cleanup runs only while self still holds, so a reader freed by one of its own handlers
// during the read is not touched.
void TZipReader::ReadDirectory() {
    // A failed read leaves no directory, no end record and the archive
    // closed, under the name and in the volume mode it had.
    const cb::rtl::TObjectRef<TZipReader> self(this);
    const std::string name = FZipName;
    const TMultiMode mode = MultiMode();
    const TBusy busy(*this);
    try {
        ReadDirectoryNow();
    } catch (...) {
        if (self) {
            ForgetArchive();
            FZipName = name;
            SetMultiMode(mode);
        }
        throw;
    }
}

void TZipReader::ReadDirectoryNow() {
    // The file read, whatever the name stands for by now.
    FFileStamp = FileStamp(FArchive->Handle());
    FreeDirectory();
    FDirectoryFault.clear();
    std::unique_ptr<TLFNFileStream> zfc;
    cb::rtl::TStream* src = FArchive.get();
    bool found = FEndCentral.Find(*FArchive);
    // A disk number above 999, or a this-disk number below the start disk, rejects the record
    // found.
    if (found &&
        (FEndCentral.ThisDisk > 999 || FEndCentral.StartDisk > 999 || FEndCentral.ThisDisk < FEndCentral.StartDisk))
        found = false;
    bool zfcMode = false;
    if (!found) {
        // A .zfc file beside the archive can hold the end record and the directory. The directory
        // is then read from offset 0 of that file.
        const std::string zfcName = ReplaceExtension(FZipName, ".zfc");
        if (GetFileInfo(zfcName).Exists) {
            zfc = std::make_unique<TLFNFileStream>(zfcName, TLFNMode::Read);
            if (FEndCentral.Find(*zfc)) {
                found = zfcMode = true;
                src = zfc.get();
            } else {
                zfc.reset();
            }
        }
    }
    if (found && !zfcMode && Saturated(FEndCentral) && HasZip64Locator(*FArchive, FEndCentral))
        throw EZipTooLarge("The archive \"" + FZipName +
                           "\" holds more than 65,535 entries or 4 GiB (ZIP64), which cannot be read");
    bool scanMode = false;
    std::int64_t dirPos = 0;
    if (found) {
        FCurrentVolume = zfcMode ? 0 : FEndCentral.ThisDisk;
        // A nonzero this-disk number means a volume set. Span mode stays if it is already chosen;
        // otherwise the set is treated as blocks.
        if (FEndCentral.ThisDisk != 0) {
            if (MultiMode() != TMultiMode::mmSpan) SetMultiMode(TMultiMode::mmBlocks);
        } else {
            SetMultiMode(TMultiMode::mmNone);
        }
        // When the directory starts on another volume, that volume is loaded, passed as 1-based,
        // and reading switches to it.
        if (FEndCentral.TotalEntries > 0 && !zfcMode && MultiMode() != TMultiMode::mmNone &&
            FEndCentral.StartDisk != FCurrentVolume) {
            LoadVolume(FEndCentral.StartDisk + 1);
            src = FArchive.get();
        }
        dirPos = zfcMode ? 0 : FEndCentral.DirectoryOffset;
    } else {
        // The handler may change the mode. Not-a-zip and incomplete both throw, and any other mode
        // tries a recovery scan.
        TIncompleteZipMode mode = IncompleteZipMode;
        Fire(OnInCompleteZip, mode);
        if (mode == TIncompleteZipMode::izAssumeNotAZip) throw ENotAZipFile(texts::kNotAZip);
        if (mode == TIncompleteZipMode::izAssumeMulti) throw EIncompleteZip(texts::kIncompleteZip);
        if (!RecoveryScan()) {
            DropDirectory();
            throw EBadZipFile(texts::kNotAZip);
        }
        scanMode = true;
        dirPos = FEndCentral.DirectoryOffset;
    }
    if (!FDirectory) FDirectory = std::make_unique<TSortedZip>(true, TDuplicates::dupError);
    const bool multi = MultiMode() != TMultiMode::mmNone;
    // Loads the next volume when a central header runs past the end of the current one.
    // FCurrentVolume is 0-based, so + 2 names the following volume 1-based.
    const TNextVolumeFunc next = [&]() -> cb::rtl::TStream* {
        LoadVolume(FCurrentVolume + 2);
        src = FArchive.get();
        return src;
    };
    const int total = FEndCentral.TotalEntries;
    src->Seek(dirPos, TSeekOrigin::soBeginning);
    TZipHeaderInfo* previous = nullptr;
    for (int i = 0; i < total; ++i) {
        auto e = NewEntry();
        const TNextVolumeFunc none;
        bool ok = e->ReadCentral(*src, !scanMode && multi ? next : none);
        // If the previous header claimed an extra field that is not there, the stream backs up by
        // its length and this header is read once more.
        if (!ok && previous && previous->CentralExtraLength > 0) {
            // An extra field that is claimed but not there.
            src->Seek(-static_cast<std::int64_t>(previous->CentralExtraLength), TSeekOrigin::soCurrent);
            previous->CentralExtraLength = 0;
            ok = e->ReadCentral(*src, !scanMode && multi ? next : none);
        }
        if (!ok) {
            if (scanMode) break;
            // A volume set cannot be rescanned. A single file restarts the loop in scan mode,
            // where i = -1 becomes 0 after ++.
            if (multi || !RecoveryScan()) {
                DropDirectory();
                throw EBadZipFile(texts::kNotAZip);
            }
            scanMode = true;
            previous = nullptr;
            i = -1;
            src->Seek(FEndCentral.DirectoryOffset, TSeekOrigin::soBeginning);
            continue;
        }
        try {
            CheckSafe(*e);
        } catch (...) {
            DropDirectory();
            throw;
        }
        const std::int64_t skip = e->CentralExtraLength;
        bool commentRead = false;
        // In a volume set, the comment is read now, because a later lazy read could need a volume
        // that is no longer open.
        if (multi && e->HasComment()) {
            src->Seek(skip, TSeekOrigin::soCurrent);
            e->SetComment(src->ReadString(e->CommentLength()));
            commentRead = true;
        }
        src->Seek((commentRead ? 0 : skip + e->CommentLength()), TSeekOrigin::soCurrent);
        // In scan mode, a central record that matches a scanned entry replaces that entry's fields
        // but keeps the local offset the scan found. Records with no match are dropped.
        if (scanMode) {
            int index;
            if (FDirectory->Find(e.get(), index)) {
                TZipHeaderInfo* found = FDirectory->Items(index);
                const std::uint32_t keepOffset = found->LocalHeaderOffset;
                found->Assign(*e);
                found->LocalHeaderOffset = keepOffset;
                previous = found;
            }
            continue;
        }
        try {
            TZipHeaderInfo* raw = e.get();
            FDirectory->Add(raw);
            e.release();
            previous = raw;
        } catch (const cb::rtl::EListError&) {
            if (!RecoveryScan()) {
                DropDirectory();
                throw EBadZipFile(texts::kNotAZip);
            }
            scanMode = true;
            previous = nullptr;
            i = -1;
            src->Seek(FEndCentral.DirectoryOffset, TSeekOrigin::soBeginning);
        }
    }
    if (multi && FEndCentral.HasComment() && !FEndCentral.CommentLoaded()) {
        if (zfcMode) {
            zfc->Seek(FEndCentral.CommentOffset, TSeekOrigin::soBeginning);
            FEndCentral.SetComment(zfc->ReadString(FEndCentral.CommentLength()));
        } else {
            // The archive comment sits after the end record, so the last volume is loaded first
            // when another volume is open.
            if (FCurrentVolume != FEndCentral.ThisDisk) LoadVolume(FEndCentral.ThisDisk + 1);
            FArchive->Seek(FEndCentral.CommentOffset, TSeekOrigin::soBeginning);
            FEndCentral.SetComment(FArchive->ReadString(FEndCentral.CommentLength()));
        }
    }
    // FNumVolumes counts volumes as this-disk + 1, so a single file counts as 1.
    FNumVolumes = FEndCentral.ThisDisk + 1;
    FCurrentVolume = zfcMode ? 0 : FEndCentral.ThisDisk;
    if (scanMode) {
        // For example, "its directory was rebuilt from 3 local headers (its end record counts 5
        // entries)".
        FDirectoryFault = "its directory was rebuilt from " + std::to_string(FDirectory->Count()) + " local headers";
        if (found) FDirectoryFault += " (its end record counts " + std::to_string(total) + " entries)";
    }
    // The directory just read is viewed again in the chosen sort order.
    SortView(FSortMode);
}

}  // namespace cb::zip
