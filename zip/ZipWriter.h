#pragma once
// TZipWriter: builds a zip archive from a list of files and masks, new or
// by updating an existing archive, storing or deflating each file and
// optionally encrypting it with a password (the traditional cipher, which
// is weak). The archive is written to a temporary file beside it, synced
// and renamed into place, so a failed build leaves no partial archive and
// an existing archive unchanged.
//
// Typical use, one file into a new archive:
//     TZipWriter zip;
//     zip.SetZipName("/data/copy.zip");
//     zip.Password = password;          // empty: no encryption
//     zip.AddFile("/data/copy.cub");    // stored as "copy.cub"
//     zip.ZipFiles();                   // raises unless the file is in the archive
#include "zip/Deflater.h"
#include "zip/ZipReader.h"

#include <map>
#include <set>
#include <vector>

namespace cb::zip {

enum class TZipAction {
    zaUpdate,   // replace entries older than their file, add new files
    zaReplace,  // replace matching entries whatever their date
    zaFreshen   // only replace entries older than their file
};
enum class TUpdateAction {
    uaReplacing,
    uaKeeping
};

// Volume settings.
struct TMultiZipInfo {
    std::int64_t BlockSize = 1457600;       // room of each block after the first
    std::int64_t FirstBlockSize = 1457600;  // room of the first block
    std::int64_t SaveOnFirstDisk = 0;       // bytes kept free on the first medium (span mode)
    bool SaveZipInfoOnFirstDisk = false;    // write the ".zfc" directory copy
    TMultiMode MultiMode = TMultiMode::mmNone;
    bool CheckDiskLabels = true;
    bool WriteDiskLabels = true;
};

class TZipWriter : public TZipReader {
public:
    TZipWriter();
    ~TZipWriter() override;

    int PackLevel = 6;  // 0 stores every file
    bool Recurse = false;
    bool Dispose = false;  // delete each source after a successful build
    TZipAction ZipAction = TZipAction::zaUpdate;
    TMultiZipInfo MultiZipInfo;
    bool Store83Names = false;  // no short names here: names stay as they are
    std::string TempPath;       // folder for volume data; empty: the system's
    // There is no archive attribute here: every file counts as having it.
    bool SkipIfArchiveBitNotSet = false;
    bool ResetArchiveBitOnZip = false;
    std::vector<std::string> ExcludeList;     // masks of files never zipped
    std::vector<std::string> NoCompressList;  // masks of files always stored
    bool AddDirEntriesOnRecurse = false;

    bool StorePaths() const { return FStorePaths; }
    bool RelativePaths() const { return FRelativePaths; }
    bool StoreVolumes() const { return FStoreVolumes; }
    void SetStorePaths(bool value);
    void SetRelativePaths(bool value);
    void SetStoreVolumes(bool value);

    void SetZipName(const std::string& name) override;
    bool CheckDiskLabels() const override { return MultiZipInfo.CheckDiskLabels; }
    void SetCheckDiskLabels(bool value) override;
    TMultiMode MultiMode() const override { return MultiZipInfo.MultiMode; }
    void SetMultiMode(TMultiMode value) override;

    // Adds one file, taken literally: wildcard characters and backslashes
    // in its name are part of the name. StoredName, when given, is the name
    // inside the archive ("dir/name"); else the usual path rules apply. A
    // file added this way that is missing when the build runs raises.
    void AddFile(const std::string& fileName, const std::string& storedName = {});

    // Builds the archive and returns the count of files written into it
    // (new and replaced entries). Failures raise; FilesList is cleared.
    int ZipFiles();
    int BuildArchive();

    // Events; an empty one means the default behaviour.
    std::function<void(int numFiles, std::int64_t totalBytes, TEndCentral& endCentral, bool& stopNow)> OnStartZipInfo;
    std::function<void(const std::string& fName, TZipHeaderInfo& zipHeader, bool& skip)> OnStartZip;
    std::function<void(const std::string& fName, std::uint32_t uncompressedSize, std::uint32_t compressedSize,
                       std::int64_t currentZipSize)>
        OnEndZip;
    std::function<void(const std::string& fName, bool& skip)> OnDisposeFile;
    std::function<void(const std::string& fName, bool& skip)> OnDeleteEntry;
    std::function<void(const std::string& fName)> OnNoSuchFile;
    std::function<void(int fileCount)> OnZipComplete;
    std::function<void(TUpdateAction action, int fileIndex)> OnUpdate;
    std::function<void(int diskNum)> OnPrepareNextDisk;
    std::function<void(const std::string& fName)> OnRecursingFile;
    // Replaces the built-in encryption of each output buffer.
    std::function<void(std::uint8_t* buffer, std::size_t length, const std::string& password)> OnEncrypt;
    std::function<void(const std::string& fName, std::int64_t fileSize)> OnStartSpanCopy;
    // Messages the build shows without failing (the ".zfc" file).
    std::function<void(const std::string& text)> OnShowMessage;
    // The messages of the last build, shown or not: a build that succeeded
    // without its ".zfc" directory copy says so here.
    const std::vector<std::string>& BuildMessages() const { return FBuildMessages; }

    // Writes straight into the file ZipName names, a fresh file the caller
    // made as a temporary file of its own and renames into place itself;
    // nothing is updated and no temporary file is made beside it.
    bool DirectOutput = false;

    // Copies settings, lists and events of another writer.
    void Assign(const TZipWriter& source);

    // Working state of one build, private to the writer's sources.
    struct TBuild;

private:
    // Turns FilesList into full names of existing files; sums their sizes.
    void ExpandFileList(TBuild& b);
    // Copies kept entries, replaces matching ones; returns the replaced count.
    int ProcessExistingEntries(TBuild& b);
    bool AddOneFile(TBuild& b, const std::string& name, TZipHeaderInfo& entry);
    void Bookkeep(TBuild& b, std::unique_ptr<TZipHeaderInfo> entry, const std::string& name);
    void WriteCentralDirectory(TBuild& b);
    // The name's stored path and name per StorePaths, RelativePaths, OEM.
    std::string StoredForm(const std::string& fullName) const;
    std::string StoredPath(const std::string& fullName) const;
    bool MatchesList(const std::vector<std::string>& masks, const std::string& fullName) const;

    // Output of the build.
    void WriteOut(TBuild& b, const std::uint8_t* buffer, std::size_t count);
    void WriteRaw(TBuild& b, const void* buffer, std::size_t count);
    std::size_t ReadIn(TBuild& b, std::uint8_t* buffer, std::size_t count);
    cb::rtl::TStream& DataStream(TBuild& b);

    // Volumes.
    void StartVolumes(TBuild& b);
    void NextVolume(TBuild& b);
    void CreateBlock(TBuild& b);
    void CreateSpanVolume(TBuild& b, const std::string& name);
    std::int64_t RoomLeft(TBuild& b);
    void CopyDataToVolumes(TBuild& b, TZipHeaderInfo& entry);
    void FinishVolumes(TBuild& b);
    // Span mode: once every volume is written, each goes in place, the last
    // first and the first last, its medium asked for again when it is not
    // there.
    void PutSpanVolumesInPlace(TBuild& b);
    // The media a failed span build changed, put back as they were.
    void TakeSpanVolumesBack(TBuild& b);
    // The blocks name.001... of an earlier build, without a gap; 0 when
    // name.001 starts no archive.
    int CountEarlierBlocks() const;
    // What a set of blocks removes of the set in place: its directory (the
    // ".zfc" copy, its last block) first, the blocks past the new last after.
    // Refuses a name the new set takes that is no block of the set in place.
    void EarlierSetNames(TBuild& b, std::vector<std::string>& directory, std::vector<std::string>& rest);
    // The ".zfc" directory copy: in block mode one more file of the set, in
    // span mode on the first medium once the build is done.
    void AddZfcBlock(TBuild& b, const std::string& name);
    void WriteZfcFile(TBuild& b);
    // A message of the build: kept in BuildMessages, shown through OnShowMessage.
    void BuildMessage(const std::string& text);
    std::vector<std::string> FBuildMessages;
    std::string BlockName(int volume) const;

    // SaveOnFirstDisk as the caller set it, and as the last build raised it.
    std::int64_t FSaveSetting = 0;
    std::int64_t FSaveRaisedTo = -1;
    bool FStorePaths = false;
    bool FRelativePaths = false;
    bool FStoreVolumes = false;
    std::set<std::string> FLiteralFiles;
    std::map<std::string, std::string> FStoredNames;
};

// Packs one file into Archive under its bare name, deflated at level 6 and
// encrypted when Password is not empty. An existing Archive is replaced, not
// added to, and only once the new one is complete and checked; as for every
// file the program writes, a symbolic link is followed and the file it names
// replaced, and a FIFO, device or folder at Archive is refused. Raises on
// any failure; on return the archive holds the file and the source is closed.
void ZipSingleFile(const std::string& source, const std::string& archive, const std::string& password = {});

}  // namespace cb::zip
