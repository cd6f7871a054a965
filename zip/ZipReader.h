#pragma once
// TZipReader: the archive name, the file list and the directory of an
// existing archive, read from its end record and central directory, from a
// ".zfc" copy beside a multi-volume archive, or by scanning a damaged file
// for local headers. Base of TZipWriter. Nothing here extracts files.
#include "platform/rtl/ObjectRef.h"
#include "zip/BufferStream.h"
#include "zip/ZipCipher.h"
#include "zip/ZipErrors.h"
#include "zip/ZipRecords.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cb::zip {

enum class TIncompleteZipMode {
    izAssumeMulti,   // EIncompleteZip
    izAssumeBad,     // rebuild the directory from the local headers
    izAssumeNotAZip  // ENotAZipFile
};
enum class TMultiMode {
    mmNone,
    mmSpan,   // volumes on successive media under one name
    mmBlocks  // fixed-size files name.001, name.002, ...
};
// What extraction does with a file that is there; kept, copied and never
// acted on (nothing here extracts).
enum class TUZOverwriteMode {
    Prompt,
    Always,
    Never,
    ifNewer,
    ifOlder
};
enum class TSkipReason {
    srBadPassword,
    srNoOverwrite,
    srFileOpenError,
    srCreateError
};

class TZipReader : public cb::rtl::TReferencedObject {
    // Freed, it goes at once, calls or none: its archive file is closed.
    bool GoesAtOnce() const override { return true; }

public:
    TZipReader();
    virtual ~TZipReader();
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;

    static constexpr int kThisVersion = 223;
    // Always 223, whatever was stored.
    int ThisVersion() const { return kThisVersion; }

    const std::string& ZipName() const { return FZipName; }
    // A different name (ignoring case) drops the loaded directory.
    virtual void SetZipName(const std::string& name);
    const std::string& DestDir() const { return FDestDir; }
    // Kept without a trailing "/"; "?" asks OnSelectDestDir.
    void SetDestDir(const std::string& dir);
    // Ends in "/" when not empty.
    const std::string& RootDir() const { return FRootDir; }
    void SetRootDir(const std::string& dir);
    TZipSortMode SortMode() const { return FSortMode; }
    // Builds the sorted view; ByNone is archive order.
    void Sort(TZipSortMode mode);
    std::vector<std::string>& FilesList() { return FFilesList; }
    void SetFilesList(const std::vector<std::string>& list) { FFilesList = list; }
    TIncompleteZipMode IncompleteZipMode = TIncompleteZipMode::izAssumeMulti;
    bool KeepZipOpen = false;
    bool DoProcessMessages = true;
    // Files the component writes are synced to disk as each is closed. An
    // archive that replaces a file is synced before it takes the name
    // whatever this says; this adds the volumes' data on their way.
    bool FlushFilesOnClose = false;
    bool OEMConvert = true;
    std::string Password;
    // Settings of extraction: kept and copied, acted on by nothing here.
    bool RecreateDirs = false;
    TUZOverwriteMode OverwriteMode = TUZOverwriteMode::Prompt;
    bool DoAll = false;
    bool RetainAttributes = true;
    bool ReplaceReadOnly = false;

    virtual bool CheckDiskLabels() const { return FCheckDiskLabels; }
    virtual void SetCheckDiskLabels(bool value) { FCheckDiskLabels = value; }
    virtual TMultiMode MultiMode() const { return FMultiMode; }
    virtual void SetMultiMode(TMultiMode value) { FMultiMode = value; }

    // Events; an empty one means the default behaviour.
    std::function<void(int percent)> OnFilePercentDone;
    std::function<void(int percent)> OnTotalPercentDone;
    std::function<void(TSkipReason reason, const std::string& fName, int fileIndex, bool& retry)> OnSkippingFile;
    std::function<void(TIncompleteZipMode& mode)> OnInCompleteZip;
    // Asked for the file of volume nextDisk (1-based); an empty fName
    // cancels. Unset: block volumes are name.001, name.002, ...; span mode
    // asks OnPromptForDisk (and fails, saying so, without it).
    std::function<void(int nextDisk, std::string& fName)> OnGetNextDisk;
    // Span mode's prompt ("Please insert disk n of the multi-disk set.");
    // false or unset cancels.
    std::function<bool(const std::string& text)> OnPromptForDisk;
    // The caller's message pump, run during long loops.
    std::function<void()> OnProcessMessages;
    // The dialogs a name of "?" asks for (the library shows none itself):
    // a file to open (title "Open a Zip File", the filter of zip, self-
    // extracting, jar and all files, the folder to start in) and a folder
    // to extract to. True with the choice; false when cancelled. Unset, a
    // "?" fails, saying no one can be asked.
    std::function<bool(const std::string& title, const std::string& filter, const std::string& initialDir,
                       std::string& fileName)>
        OnSelectZipName;
    std::function<bool(const std::string& initialDir, std::string& dir)> OnSelectDestDir;
    // Events of extraction: kept and copied, fired by nothing here.
    std::function<void(int numFiles, std::int64_t totalBytes, bool& stopNow)> OnStartUnZipInfo;
    std::function<void(int fileIndex, const std::string& fName, bool& skip)> OnStartUnZip;
    std::function<void(int fileIndex, const std::string& fName)> OnEndUnZip;
    std::function<void(bool& overwriteIt, int fileIndex, const std::string& fName)> OnPromptForOverwrite;
    std::function<void(int fileIndex, std::string& newPassword)> OnBadPassword;
    std::function<void(std::uint32_t calcCrc, std::uint32_t storedCrc, int fileIndex)> OnBadCRC;
    std::function<void(int fileCount)> OnUnZipComplete;
    std::function<void(std::uint8_t* buffer, const std::string& fName, std::size_t amountUsed, int bufferNum,
                       bool& quit)>
        OnGetNextBuffer;
    std::function<void(std::uint8_t* buffer, std::size_t length, const std::string& password)> OnDecrypt;

    // Copies the names, settings, file list and events of another reader
    // (not its archive's directory, nor the password).
    void Assign(const TZipReader& source);

    // Opens the archive and reads its directory unless it is loaded and the
    // file has not changed since.
    void OpenArchive();
    // Frees the stream unless KeepZipOpen.
    void CloseArchive();
    // Forgets everything about the archive, ZipName included.
    void ClearDirectory();

    int Count() const;
    // In the sorted view's order. A bad index raises EListError.
    const TZipHeaderInfo& Entry(int index) const;
    std::time_t EntryDateTime(int index) const;
    std::string EntryComment(int index);
    void SetEntryComment(int index, const std::string& comment);
    std::string ZipComment();
    void SetZipComment(const std::string& comment);
    const TEndCentral& EndCentral() const { return FEndCentral; }
    int NumberOfVolumes() const { return FNumVolumes; }

    // Empty when the directory read adds up: every entry the end record
    // counts was read from the central directory, each at a local header of
    // its own. Otherwise why not (the directory was rebuilt from the local
    // headers: entries sharing a header, names twice, a damaged directory);
    // such an archive is listed but never updated.
    const std::string& DirectoryFault() const { return FDirectoryFault; }

    // An entry name that is safe to extract: relative, without "..".
    static bool IsSafeEntryName(std::string_view name);

    // A new record with this component's OEM setting.
    std::unique_ptr<TZipHeaderInfo> NewEntry() const;

protected:
    void ProcessMessages() {
        if (DoProcessMessages) Fire(OnProcessMessages);
    }
    // Runs an event through a copy of its handler. A handler may free this
    // component: the work then ends with EZipComponentGone, and whatever
    // catches it touches nothing of the component.
    template <class F, class... A>
    void Fire(const F& event, A&&... args) {
        if (!event) return;
        const cb::rtl::TObjectRef<TZipReader> self(this);
        const F handler = event;
        handler(std::forward<A>(args)...);
        if (!self) throw EZipComponentGone("The zip component was freed by one of its own handlers while it worked");
    }
    // Asks a handler that answers, as Fire runs one (a handler that frees
    // the component ends the work with EZipComponentGone).
    template <class F, class... A>
    bool Ask(const F& event, A&&... args) {
        const cb::rtl::TObjectRef<TZipReader> self(this);
        const F handler = event;
        const bool answer = handler(std::forward<A>(args)...);
        if (!self) throw EZipComponentGone("The zip component was freed by one of its own handlers while it worked");
        return answer;
    }
    // While the directory is read or a build runs, what would change the
    // directory they walk or the archive they read (sorting, clearing,
    // closing, opening, another name, a build) is refused, saying so.
    void RefuseWhileBusy(const char* what) const;
    // Marks the component busy while it lives (and the component is there).
    class TBusy {
    public:
        explicit TBusy(TZipReader& reader) : FReader(&reader) { ++reader.FBusy; }
        ~TBusy() {
            if (FReader) --FReader->FBusy;
        }
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;

    private:
        cb::rtl::TObjectRef<TZipReader> FReader;
    };
    int FBusy = 0;
    // OpenArchive, for the component's own use.
    void OpenArchiveNow();
    // Sort, for the component's own use during a build.
    void SortView(TZipSortMode mode);
    // ClearDirectory, for the component's own use.
    void ForgetArchive();
    // The name, dropping what was loaded of another archive.
    void StoreZipName(const std::string& name);
    void CheckIndex(int index) const;
    TZipHeaderInfo& EntryRef(int index) const;
    void ReadDirectory();
    void ReadDirectoryNow();
    bool RecoveryScan();
    // Opens volume n (1-based) through OnGetNextDisk as the archive stream.
    void LoadVolume(int n);
    void FreeDirectory();
    // ClearDirectory that keeps ZipName (a failed read).
    void DropDirectory();
    void DefaultGetNextDisk(int nextDisk, std::string& fName);
    // OnGetNextDisk, or the built-in handler when it is unset.
    void GetNextDisk(int nextDisk, std::string& fName);
    std::string ReadCommentAt(std::int64_t offset, std::uint16_t length);
    // Opens the archive for a read on demand unless it is open (true then);
    // refuses a file that changed since its directory was read.
    bool OpenForDemand();
    // The file (device and inode), its modification time in nanoseconds and
    // its size: a rewrite, or another file put in its place, shows in one.
    struct TFileStamp {
        std::uint64_t Device = 0;
        std::uint64_t Inode = 0;
        std::int64_t ModNs = 0;
        std::int64_t Size = -1;
        bool operator==(const TFileStamp&) const = default;
    };
    static TFileStamp FileStamp(const std::string& name);
    // Of the file an open handle holds.
    static TFileStamp FileStamp(int handle);
    // Name with its extension replaced (ext with the dot).
    static std::string ReplaceExtension(const std::string& name, const std::string& ext);

    std::string FZipName;
    std::string FDestDir;
    std::string FRootDir;
    std::vector<std::string> FFilesList;
    TZipSortMode FSortMode = TZipSortMode::ByNone;
    bool FCheckDiskLabels = true;
    TMultiMode FMultiMode = TMultiMode::mmNone;

    std::unique_ptr<TLFNFileStream> FArchive;
    std::unique_ptr<TSortedZip> FDirectory;   // archive order, owns the records
    std::unique_ptr<TSortedZip> FSortedView;  // when SortMode is not ByNone
    TEndCentral FEndCentral;
    TFileStamp FFileStamp;
    int FCurrentVolume = 0;
    int FNumVolumes = 1;
    bool FScanned = false;
    std::string FDirectoryFault;
    std::uint32_t FCrc = 0xFFFFFFFF;
    TZipCipher FCipher;
};

}  // namespace cb::zip
