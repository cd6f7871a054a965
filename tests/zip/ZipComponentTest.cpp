// The writer and reader as components: their defaults, the rules between
// their settings, copying one into another, the names that ask for a choice,
// the events of a walk and of a spanned build, an update whose replacement
// cannot be read, and the helpers that move files.
#include "tests/common/TestSupport.h"
#include "tests/zip/ZipTestSupport.h"
#include "zip/ZipErrors.h"
#include "zip/ZipUtils.h"
#include "zip/ZipWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace cb::zip;
using namespace ziptest;

namespace {

std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

// A new writer holds the documented defaults; the path settings pull each
// other along; Assign copies every setting, list and the events it names,
// but not the archive's directory.
TEST(ZipComponent, DefaultsSetterRulesAndAssign) {
    TZipWriter fresh;
    EXPECT_EQ(fresh.ThisVersion(), 223);
    EXPECT_EQ(fresh.PackLevel, 6);
    EXPECT_FALSE(fresh.Recurse || fresh.Dispose || fresh.StorePaths() || fresh.RelativePaths() ||
                 fresh.StoreVolumes() || fresh.Store83Names || fresh.SkipIfArchiveBitNotSet ||
                 fresh.ResetArchiveBitOnZip || fresh.AddDirEntriesOnRecurse || fresh.KeepZipOpen ||
                 fresh.RecreateDirs || fresh.DoAll || fresh.ReplaceReadOnly || fresh.FlushFilesOnClose);
    EXPECT_TRUE(fresh.DoProcessMessages && fresh.OEMConvert && fresh.RetainAttributes && fresh.CheckDiskLabels() &&
                fresh.MultiZipInfo.WriteDiskLabels);
    EXPECT_EQ(fresh.ZipAction, TZipAction::zaUpdate);
    EXPECT_EQ(fresh.SortMode(), TZipSortMode::ByNone);
    EXPECT_EQ(fresh.OverwriteMode, TUZOverwriteMode::Prompt);
    EXPECT_EQ(fresh.IncompleteZipMode, TIncompleteZipMode::izAssumeMulti);
    EXPECT_EQ(fresh.MultiMode(), TMultiMode::mmNone);
    EXPECT_EQ(fresh.MultiZipInfo.BlockSize, 1457600);
    EXPECT_EQ(fresh.MultiZipInfo.FirstBlockSize, 1457600);
    EXPECT_EQ(fresh.MultiZipInfo.SaveOnFirstDisk, 0);
    EXPECT_FALSE(fresh.MultiZipInfo.SaveZipInfoOnFirstDisk);
    EXPECT_TRUE(fresh.ZipName().empty() && fresh.DestDir().empty() && fresh.RootDir().empty() &&
                fresh.TempPath.empty() && fresh.Password.empty() && fresh.FilesList().empty() &&
                fresh.ExcludeList.empty() && fresh.NoCompressList.empty());

    // The path settings: each as it is set, after the one before.
    struct Step {
        const char* set;
        bool storePaths, relativePaths, storeVolumes, recurse;
    };
    const Step steps[] = {
        {"StoreVolumes on", true, false, true, false}, {"StorePaths off", false, false, false, false},
        {"RelativePaths on", true, true, false, true}, {"StoreVolumes on", true, true, true, true},
        {"StorePaths off", false, false, false, true}, {"RelativePaths off", false, false, false, true},
    };
    TZipWriter rules;
    for (const Step& step : steps) {
        const std::string set = step.set;
        if (set == "StoreVolumes on") rules.SetStoreVolumes(true);
        if (set == "StorePaths off") rules.SetStorePaths(false);
        if (set == "RelativePaths on") rules.SetRelativePaths(true);
        if (set == "RelativePaths off") rules.SetRelativePaths(false);
        EXPECT_EQ(rules.StorePaths(), step.storePaths) << set;
        EXPECT_EQ(rules.RelativePaths(), step.relativePaths) << set;
        EXPECT_EQ(rules.StoreVolumes(), step.storeVolumes) << set;
        EXPECT_EQ(rules.Recurse, step.recurse) << set;
    }

    TZipWriter source;
    std::vector<std::string> fired;
    const auto note = [&](const char* name) { fired.push_back(name); };
    source.SetZipName("/tmp/some.zip");
    source.SetDestDir("/tmp/out/");
    source.SetRootDir("/tmp/root");
    source.Sort(TZipSortMode::ByDate);
    source.RecreateDirs = source.DoAll = source.ReplaceReadOnly = source.KeepZipOpen = true;
    source.RetainAttributes = source.DoProcessMessages = false;
    source.OverwriteMode = TUZOverwriteMode::ifOlder;
    source.IncompleteZipMode = TIncompleteZipMode::izAssumeBad;
    source.FilesList() = {"a", "b"};
    source.PackLevel = 9;
    source.Recurse = source.Dispose = source.Store83Names = source.SkipIfArchiveBitNotSet =
        source.ResetArchiveBitOnZip = source.AddDirEntriesOnRecurse = true;
    source.SetRelativePaths(true);
    source.SetStoreVolumes(true);
    source.ZipAction = TZipAction::zaFreshen;
    source.SetMultiMode(TMultiMode::mmBlocks);
    source.MultiZipInfo.BlockSize = 1000;
    source.TempPath = "/tmp/t";
    source.ExcludeList = {"*.bak"};
    source.NoCompressList = {"*.jpg"};
    source.OnStartZip = [&](const std::string&, TZipHeaderInfo&, bool&) { note("OnStartZip"); };
    source.OnStartZipInfo = [&](int, std::int64_t, TEndCentral&, bool&) { note("OnStartZipInfo"); };
    source.OnEndZip = [&](const std::string&, std::uint32_t, std::uint32_t, std::int64_t) { note("OnEndZip"); };
    source.OnDisposeFile = [&](const std::string&, bool&) { note("OnDisposeFile"); };
    source.OnDeleteEntry = [&](const std::string&, bool&) { note("OnDeleteEntry"); };
    source.OnNoSuchFile = [&](const std::string&) { note("OnNoSuchFile"); };
    source.OnZipComplete = [&](int) { note("OnZipComplete"); };
    source.OnUpdate = [&](TUpdateAction, int) { note("OnUpdate"); };
    source.OnSkippingFile = [&](TSkipReason, const std::string&, int, bool&) { note("OnSkippingFile"); };
    source.OnBadCRC = [&](std::uint32_t, std::uint32_t, int) { note("OnBadCRC"); };
    TZipWriter copy;
    copy.Assign(source);
    EXPECT_EQ(copy.ZipName(), "/tmp/some.zip");
    EXPECT_EQ(copy.DestDir(), "/tmp/out");
    EXPECT_EQ(copy.RootDir(), "/tmp/root/");
    EXPECT_EQ(copy.SortMode(), TZipSortMode::ByDate);
    EXPECT_TRUE(copy.RecreateDirs && copy.DoAll && copy.ReplaceReadOnly && copy.KeepZipOpen);
    EXPECT_FALSE(copy.RetainAttributes || copy.DoProcessMessages);
    EXPECT_EQ(copy.OverwriteMode, TUZOverwriteMode::ifOlder);
    EXPECT_EQ(copy.IncompleteZipMode, TIncompleteZipMode::izAssumeBad);
    EXPECT_EQ(copy.FilesList(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(copy.PackLevel, 9);
    EXPECT_TRUE(copy.Recurse && copy.Dispose && copy.Store83Names && copy.SkipIfArchiveBitNotSet &&
                copy.ResetArchiveBitOnZip && copy.AddDirEntriesOnRecurse && copy.StorePaths() && copy.RelativePaths() &&
                copy.StoreVolumes());
    EXPECT_EQ(copy.ZipAction, TZipAction::zaFreshen);
    EXPECT_EQ(copy.MultiMode(), TMultiMode::mmBlocks);
    EXPECT_EQ(copy.MultiZipInfo.BlockSize, 1000);
    EXPECT_EQ(copy.TempPath, "/tmp/t");
    EXPECT_EQ(copy.ExcludeList, source.ExcludeList);
    EXPECT_EQ(copy.NoCompressList, source.NoCompressList);
    TZipHeaderInfo header;
    bool flag = false;
    TEndCentral end;
    copy.OnStartZip("", header, flag);
    copy.OnStartZipInfo(0, 0, end, flag);
    copy.OnEndZip("", 0, 0, 0);
    copy.OnDisposeFile("", flag);
    copy.OnDeleteEntry("", flag);
    copy.OnNoSuchFile("");
    copy.OnZipComplete(0);
    copy.OnUpdate(TUpdateAction::uaKeeping, 0);
    copy.OnSkippingFile(TSkipReason::srNoOverwrite, "", 0, flag);
    copy.OnBadCRC(0, 0, 0);
    EXPECT_EQ(fired,
              (std::vector<std::string>{"OnStartZip", "OnStartZipInfo", "OnEndZip", "OnDisposeFile", "OnDeleteEntry",
                                        "OnNoSuchFile", "OnZipComplete", "OnUpdate", "OnSkippingFile", "OnBadCRC"}));
}

// A name that ends in "?" asks for the file (or folder) through the
// component's dialog event: its title, filter and starting folder as the
// dialog would show them; a choice is taken, a cancel raises, and with no
// one to ask the setter says so.
TEST(ZipComponent, NamesThatAskForAChoice) {
    cbtest::TempDir dir;
    TZipReader reader;
    EXPECT_NE(ErrorOf([&] { reader.SetZipName(dir.file("?")); }).find("OnSelectZipName is not set"), std::string::npos);
    EXPECT_EQ(reader.ZipName(), "");
    std::vector<std::string> asked;
    std::string answer = dir.file("chosen.zip");
    reader.OnSelectZipName = [&](const std::string& title, const std::string& filter, const std::string& start,
                                 std::string& name) {
        asked = {title, filter, start};
        name = answer;
        return !answer.empty();
    };
    reader.SetZipName(dir.file("?"));
    EXPECT_EQ(reader.ZipName(), dir.file("chosen.zip"));
    EXPECT_EQ(asked, (std::vector<std::string>{"Open a Zip File",
                                               "Zip Files (*.ZIP)|*.zip|SFX Files (*.EXE)|*.exe|Jar Files "
                                               "(*.JAR)|*.jar|All Files (*.*)|*.*",
                                               dir.path().string() + "/"}));
    reader.SetZipName(dir.file("missing/folder/?"));
    EXPECT_EQ(asked[2], "/");  // a folder that is not there starts at the root
    answer.clear();
    EXPECT_EQ(ErrorOf([&] { reader.SetZipName("?"); }), "User canceled setting zip file name.");
    EXPECT_EQ(reader.ZipName(), dir.file("chosen.zip"));

    EXPECT_NE(ErrorOf([&] { reader.SetDestDir("?"); }).find("OnSelectDestDir is not set"), std::string::npos);
    std::string folder = dir.file("out/");
    reader.OnSelectDestDir = [&](const std::string& start, std::string& chosen) {
        asked = {start};
        chosen = folder;
        return !folder.empty();
    };
    reader.SetDestDir("?");
    EXPECT_EQ(reader.DestDir(), dir.file("out"));
    EXPECT_EQ(asked[0], std::filesystem::current_path().string());  // "out" is not there yet
    reader.SetDestDir(dir.path().string() + "/");
    EXPECT_EQ(reader.DestDir(), dir.path().string());
    reader.SetDestDir("?");
    EXPECT_EQ(asked[0], dir.path().string());
    folder.clear();
    EXPECT_EQ(ErrorOf([&] { reader.SetDestDir("?"); }), "User canceled Set Desination Directory");
}

// Reading keeps the archive open only when asked; clearing forgets the
// archive, its name included; a sort mode gives the view in its order.
TEST(ZipComponent, KeepOpenClearAndSort) {
    cbtest::TempDir dir;
    const std::string archive = dir.file("s.zip");
    for (const char* name : {"b.txt", "a.txt", "c.txt"}) cbtest::writeFile(dir.file(name), name);
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.FilesList() = {dir.file("b.txt"), dir.file("a.txt"), dir.file("c.txt")};
        ASSERT_EQ(zip.ZipFiles(), 3);
    }
    const auto openHandles = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            n += std::filesystem::read_symlink(e.path(), ec) == archive;
        }
        return n;
    };
    TZipReader reader;
    reader.SetZipName(archive);
    reader.OpenArchive();
    reader.CloseArchive();
    EXPECT_EQ(openHandles(), 0);
    reader.KeepZipOpen = true;
    reader.SetZipName(dir.file("other.zip"));
    reader.SetZipName(archive);
    reader.OpenArchive();
    reader.CloseArchive();
    EXPECT_EQ(openHandles(), 1);
    reader.Sort(TZipSortMode::ByName);
    EXPECT_EQ(reader.Entry(0).FileName(), "a.txt");
    reader.Sort(TZipSortMode::ByNone);
    EXPECT_EQ(reader.Entry(0).FileName(), "b.txt");
    reader.ClearDirectory();
    EXPECT_EQ(openHandles(), 0);
    EXPECT_EQ(reader.Count(), 0);
    EXPECT_EQ(reader.ZipName(), "");
    EXPECT_EQ(reader.NumberOfVolumes(), 1);
}

// An update whose replacement cannot be added (the file cannot be opened
// and the handler does not retry, or the start handler skips it) keeps the
// entry it would have replaced, data and all, and says it kept it.
TEST(ZipComponent, AnUpdateKeepsAnEntryItCannotReplace) {
    cbtest::TempDir dir;
    const std::string archive = dir.file("u.zip");
    cbtest::writeFile(dir.file("cube.cub"), "the first cube");
    cbtest::writeFile(dir.file("notes.txt"), "notes");
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.FilesList() = {dir.file("cube.cub"), dir.file("notes.txt")};
        ASSERT_EQ(zip.ZipFiles(), 2);
    }
    struct Row {
        const char* name;
        bool socket;  // else skipped at the start
    };
    for (const Row row : {Row{"cannot be opened", true}, Row{"skipped by the start handler", false}}) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(dir.file("cube.cub"));
        if (row.socket) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", dir.file("cube.cub").c_str());
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ::close(fd);
        } else {
            cbtest::writeFile(dir.file("cube.cub"), "a newer cube");
        }
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.ZipAction = TZipAction::zaReplace;
        std::vector<std::pair<TUpdateAction, int>> updates;
        zip.OnUpdate = [&](TUpdateAction a, int i) { updates.emplace_back(a, i); };
        zip.OnSkippingFile = [](TSkipReason, const std::string&, int, bool& retry) { retry = false; };
        zip.OnStartZip = [](const std::string&, TZipHeaderInfo&, bool& skip) { skip = true; };
        zip.FilesList() = {dir.file("cube.cub")};
        EXPECT_EQ(zip.ZipFiles(), 0);
        EXPECT_EQ(updates, (std::vector<std::pair<TUpdateAction, int>>{{TUpdateAction::uaReplacing, 0},
                                                                       {TUpdateAction::uaKeeping, 0}}));
        std::string out;
        ASSERT_EQ(RunPython("import zipfile\nz = zipfile.ZipFile(" + Quote(archive) +
                                ")\nprint(z.testzip(), [(i.filename, z.read(i)) for i in z.infolist()])\n",
                            &out),
                  0)
            << out;
        EXPECT_EQ(out, "None [('cube.cub', b'the first cube'), ('notes.txt', b'notes')]\n");
    }
}

// Every file and folder a walk finds is told before it is judged, excluded
// ones too; a spanned build tells each new medium before it writes on it.
TEST(ZipComponent, WalkAndMediaEvents) {
    cbtest::TempDir dir;
    std::filesystem::create_directories(dir.file("tree/sub"));
    for (const char* name : {"tree/a.txt", "tree/b.bak", "tree/sub/c.txt"}) cbtest::writeFile(dir.file(name), name);
    TZipWriter zip;
    zip.SetZipName(dir.file("walk.zip"));
    zip.Recurse = true;
    zip.ExcludeList = {"*.bak"};
    std::vector<std::string> found;
    zip.OnRecursingFile = [&](const std::string& name) { found.push_back(name.substr(dir.path().string().size())); };
    zip.FilesList() = {dir.file("tree/*.*")};
    EXPECT_EQ(zip.ZipFiles(), 2);
    EXPECT_EQ(found, (std::vector<std::string>{"/tree/a.txt", "/tree/b.bak", "/tree/sub/", "/tree/sub/c.txt"}));

    cbtest::writeFile(dir.file("big.bin"), MakeRandom(3000, 5));
    TZipWriter span;
    span.SetZipName(dir.file("m1/span.zip"));
    std::filesystem::create_directories(dir.file("m1"));
    span.SetMultiMode(TMultiMode::mmSpan);
    // No room on the first medium but for its first header.
    span.MultiZipInfo.SaveOnFirstDisk = std::numeric_limits<std::int64_t>::max() / 2;
    std::vector<std::string> events;
    span.OnGetNextDisk = [&](int disk, std::string& name) {
        events.push_back("asked " + std::to_string(disk));
        std::filesystem::create_directories(dir.file("m" + std::to_string(disk)));
        name = dir.file("m" + std::to_string(disk) + "/span.zip");
    };
    span.OnPrepareNextDisk = [&](int disk) { events.push_back("prepare " + std::to_string(disk)); };
    span.FilesList() = {dir.file("big.bin")};
    EXPECT_EQ(span.ZipFiles(), 1);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "asked 2");
    EXPECT_EQ(events[1], "prepare 2");
}

// One update, its events in the order of its steps: the list is expanded
// (a missing name told), existing entries are matched (one replaced), the
// new files start, a name given twice is skipped, the sources are disposed,
// and the last progress event sees the new directory in the caller's sort
// order, before the build says it is complete.
TEST(ZipComponent, AnUpdateFiresItsEventsInTheOrderOfItsSteps) {
    cbtest::TempDir dir;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) cbtest::writeFile(dir.file(name), MakeText(20000, name[0]));
    const std::string archive = dir.file("u.zip");
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.FilesList() = {dir.file("b.txt"), dir.file("a.txt")};
        ASSERT_EQ(zip.ZipFiles(), 2);
    }
    TZipWriter zip;
    zip.SetZipName(archive);
    zip.Sort(TZipSortMode::ByName);
    zip.ZipAction = TZipAction::zaReplace;
    zip.Dispose = true;
    std::vector<std::string> events;
    const auto note = [&](const std::string& text) { events.push_back(text); };
    zip.OnNoSuchFile = [&](const std::string& name) { note("no such file " + NameOf(name)); };
    zip.OnUpdate = [&](TUpdateAction action, int index) {
        note((action == TUpdateAction::uaReplacing ? "replacing " : "keeping ") + std::to_string(index));
    };
    zip.OnStartZipInfo = [&](int files, std::int64_t, TEndCentral&, bool&) {
        note("start info " + std::to_string(files));
    };
    zip.OnStartZip = [&](const std::string& name, TZipHeaderInfo&, bool&) { note("start " + NameOf(name)); };
    zip.OnEndZip = [&](const std::string& name, std::uint32_t, std::uint32_t, std::int64_t) {
        note("end " + NameOf(name));
    };
    zip.OnSkippingFile = [&](TSkipReason reason, const std::string& name, int index, bool&) {
        note((reason == TSkipReason::srNoOverwrite ? "no overwrite " : "skip ") + NameOf(name) + " " +
             std::to_string(index));
    };
    zip.OnDisposeFile = [&](const std::string& name, bool& skip) {
        skip = true;
        note("dispose " + NameOf(name));
    };
    zip.OnTotalPercentDone = [&](int percent) {
        if (percent < 100) return;
        std::string names;
        for (int i = 0; i < zip.Count(); ++i) names += " " + zip.Entry(i).FileName();
        note("100% by name:" + std::string(zip.SortMode() == TZipSortMode::ByName ? "" : " no") + names);
    };
    zip.OnZipComplete = [&](int count) { note("complete " + std::to_string(count)); };
    zip.FilesList() = {dir.file("a.txt"), dir.file("d.txt"), dir.file("c.txt"), dir.file("c.txt")};
    EXPECT_EQ(zip.ZipFiles(), 2);
    EXPECT_EQ(events,
              (std::vector<std::string>{"no such file d.txt", "replacing 1", "start a.txt", "end a.txt", "start info 2",
                                        "start c.txt", "end c.txt", "no overwrite c.txt -1", "dispose a.txt",
                                        "dispose c.txt", "100% by name: a.txt b.txt c.txt", "complete 2"}));
}

// In span mode each medium is asked for with the name of the volume just
// written, which the handler may have put elsewhere.
TEST(ZipComponent, EachMediumIsAskedForWithTheVolumeJustWritten) {
    cbtest::TempDir dir;
    cbtest::SmallFileSystem second(std::size_t(1) << 20);
    ASSERT_TRUE(second.mounted()) << second.error();
    second.fill(40000);
    cbtest::writeFile(dir.file("big.bin"), MakeRandom(200000, 5));
    std::filesystem::create_directories(dir.file("m1"));
    TZipWriter span;
    span.SetZipName(dir.file("m1/span.zip"));
    span.SetMultiMode(TMultiMode::mmSpan);
    span.MultiZipInfo.SaveOnFirstDisk = std::numeric_limits<std::int64_t>::max() / 2;
    std::vector<std::string> asked;
    span.OnGetNextDisk = [&](int disk, std::string& name) {
        asked.push_back(std::to_string(disk) + " " + name);
        if (disk == 2) {
            name = second.file("span.zip");
        } else {
            std::filesystem::create_directories(dir.file("m" + std::to_string(disk)));
            name = dir.file("m" + std::to_string(disk) + "/span.zip");
        }
    };
    span.FilesList() = {dir.file("big.bin")};
    EXPECT_EQ(span.ZipFiles(), 1);
    EXPECT_EQ(asked, (std::vector<std::string>{"2 " + dir.file("m1/span.zip"), "3 " + second.file("span.zip")}));
    EXPECT_EQ(span.NumberOfVolumes(), 3);
}

// Moving a file renames it over the target in one step; across file systems
// it is copied whole (an empty file too, which is no failure), the copy
// flushed before it takes the target's name and the source removed after.
TEST(ZipComponent, MoveAndCopyFiles) {
    cbtest::TempDir dir;
    cbtest::SmallFileSystem other(std::size_t(1) << 20);
    ASSERT_TRUE(other.mounted()) << other.error();
    for (const std::string& data : {std::string("moved bytes"), std::string()}) {
        SCOPED_TRACE(data.size());
        cbtest::writeFile(dir.file("a"), data);
        cbtest::writeFile(dir.file("b"), "old target");
        EXPECT_TRUE(MoveFile(dir.file("a"), dir.file("b")));
        EXPECT_EQ(cbtest::readFile(dir.file("b")), data);
        EXPECT_FALSE(std::filesystem::exists(dir.file("a")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("b$$$")));

        cbtest::writeFile(other.file("t"), "old target");
        EXPECT_FALSE(MoveFile(dir.file("b"), other.file("t")));
        EXPECT_TRUE(MoveOrCopyFile(dir.file("b"), other.file("t")));
        EXPECT_EQ(cbtest::readFile(other.file("t")), data);
        EXPECT_FALSE(std::filesystem::exists(dir.file("b")));
        std::size_t left = 0;
        for (const auto& e : std::filesystem::directory_iterator(other.path())) left += e.path().filename() != "t";
        EXPECT_EQ(left, 0u);
    }
    EXPECT_FALSE(MoveOrCopyFile(dir.file("missing"), other.file("t")));
    EXPECT_EQ(cbtest::readFile(other.file("t")), "");
}

// A move that has to copy and cannot is told, with the source and the
// target named; an empty file copies and is no failure.
TEST(ZipComponent, ACopyThatFailsIsTold) {
    cbtest::TempDir dir;
    cbtest::SmallFileSystem other(std::size_t(1) << 20);
    ASSERT_TRUE(other.mounted()) << other.error();
    struct Case {
        const char* name;
        std::size_t size;  // of the source; 0 with missing: none
        bool missing;
        bool moved;
    };
    const Case cases[] = {
        {"an empty file", 0, false, true},
        {"a file larger than the room there", 4u << 20, false, false},
        {"no file", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = dir.file("src.bin");
        std::filesystem::remove(source);
        if (!c.missing) cbtest::writeFile(source, MakeRandom(c.size));
        std::vector<std::string> told;
        const bool moved =
            MoveOrCopyFile(source, other.file("t.bin"), [&](const std::string& text, const std::string& caption) {
                told.push_back(caption + ": " + text);
            });
        EXPECT_EQ(moved, c.moved);
        if (c.moved)
            EXPECT_TRUE(told.empty());
        else
            EXPECT_EQ(told,
                      std::vector<std::string>{"Error: Could not copy from " + source + " -> " + other.file("t.bin")});
    }
}

// A file moved to another file system keeps what a rename keeps: its
// permissions and its modification time.
TEST(ZipComponent, AFileCopiedAcrossFileSystemsKeepsItsModeAndDate) {
    cbtest::TempDir dir;
    cbtest::SmallFileSystem other(std::size_t(1) << 20);
    ASSERT_TRUE(other.mounted()) << other.error();
    for (const mode_t mode : {mode_t(0755), mode_t(0644), mode_t(0400)}) {
        SCOPED_TRACE(mode);
        const std::string source = dir.file("run.sh");
        cbtest::writeFile(source, "#!/bin/sh\n");
        ASSERT_EQ(::chmod(source.c_str(), mode), 0);
        const struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
        ASSERT_TRUE(MoveOrCopyFile(source, other.file("run.sh")));
        struct stat st {};
        ASSERT_EQ(::stat(other.file("run.sh").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(st.st_mtime, 1200000000);
        EXPECT_EQ(cbtest::readFile(other.file("run.sh")), "#!/bin/sh\n");
        EXPECT_FALSE(std::filesystem::exists(source));
    }
}
