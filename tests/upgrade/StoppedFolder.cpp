/*
 * Parses recorded folder states from a text file of the test data, turns each into the TState
 * expected on reading the folder back, and rebuilds it on disk. TStoppedFolder makes a rebuilt or
 * custom folder under a numbered case folder on the first in-memory file system, then optionally
 * edits it, copies it or moves it to the second. Rebuild runs in two passes: plain files, links
 * and hard links first, then journals. The journals' "{text}" markers become the inode numbers of
 * the files written in the first pass, and each journal is dated after every other file. The
 * destructor removes the case folder and any moved copy.
 */
#include "tests/upgrade/StoppedFolder.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace upgradetest {

std::string TRecordedState::Direction() const {
    // Returns the journal's second line; at() throws when the journal has fewer than two lines.
    for (const TRecordedName& n : Names)
        if (n.Name == kJournal) return n.Lines.at(1);
    return {};
}

std::vector<TRecordedState> RecordedStates(const std::string& file) {
    std::istringstream in(cbtest::readFile(CB_TEST_DATA_DIR "/upgrade/" + file));
    std::vector<TRecordedState> states;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and lines starting with '#' are comments.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        // "state forward 5" gives Way "forward" and Stop "5"; a line with no third word leaves
        // Stop empty, so Label() is the Way alone.
        if (first == "state") {
            states.push_back({second, {}, {}});
            words >> states.back().Stop;
        } else if (first == "|") {
            // A "| text" line is a journal line; everything after "| " is appended to the most
            // recent name.
            states.back().Names.back().Lines.push_back(line.substr(line.find('|') + 2));
        } else if (second == "->") {
            states.back().Names.push_back({first, line.substr(line.find("-> ") + 3), 0, {}, 0, {}});
        } else {
            // The mode is read as octal, so "0644" becomes 420.
            TRecordedName n{first, {}, mode_t(std::stoi(second, nullptr, 8)), {}, 0, {}};
            std::getline(words >> std::ws, n.Text);
            // A trailing " @2" marks the hard-link group: "old a.dat @2" gives Group 2 and Text
            // "old a.dat".
            if (const auto at = n.Text.rfind(" @"); at != std::string::npos) {
                n.Group = std::stoi(n.Text.substr(at + 2));
                n.Text.erase(at);
            }
            states.back().Names.push_back(n);
        }
    }
    return states;
}

const TRecordedState& Recorded(const std::vector<TRecordedState>& states, const std::string& label) {
    for (const TRecordedState& s : states)
        if (s.Label() == label) return s;
    throw std::runtime_error("no state " + label);
}

TState Expected(const TRecordedState& s) {
    TState state;
    for (const TRecordedName& n : s.Names) {
        char mode[8];
        // Four octal digits and a space, e.g. mode 0644 gives "0644 ".
        std::snprintf(mode, sizeof mode, "%04o ", unsigned(n.Mode));
        // Names ending in ".uTMP" get no mode prefix in the expected text.
        const bool download = n.Name.size() > 5 && n.Name.substr(n.Name.size() - 5) == ".uTMP";
        state[n.Name] = !n.Link.empty() ? "link to " + n.Link : (download ? "" : mode) + n.Text + "\n";
    }
    return state;
}

namespace {

// A small file written plainly (tables of thousands of folders write them).
void Write(const fs::path& path, const std::string& text, mode_t mode) {
    // The file is created 0600 and then fchmod'ed, because the mode given to open would be reduced
    // by the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size())) << path;
    ::fchmod(fd, mode);
    ::close(fd);
}

void SetModified(const fs::path& path, std::time_t when) {
    // The access and modification times are both set. AT_SYMLINK_NOFOLLOW dates a symbolic link
    // itself, not its target.
    const timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

void Rebuild(const TRecordedState& s, const fs::path& dir) {
    fs::create_directories(dir);
    std::map<int, fs::path> groups;
    std::map<std::string, fs::path> holding;  // a file's text: the name that holds it
    for (const TRecordedName& n : s.Names) {
        const fs::path path = dir / n.Name;
        if (!n.Link.empty()) {
            fs::create_symlink(n.Link, path);
        } else if (n.Group && groups.count(n.Group)) {
            fs::create_hard_link(groups[n.Group], path);
        } else if (n.Lines.empty()) {
            Write(path, n.Text + "\n", n.Mode);
            if (n.Group) groups[n.Group] = path;
            holding[n.Text] = path;
        }
    }
    const std::time_t now = std::time(nullptr);
    for (const TRecordedName& n : s.Names) {
        if (n.Lines.empty()) {
            // Plain names are dated two days back, one day older than the journal.
            SetModified(dir / n.Name, now - 2 * 86400);
            continue;
        }
        std::string text;
        for (std::string line : n.Lines) {
            if (const auto open = line.find('{'); open != std::string::npos) {
                const auto close = line.find('}', open);
                struct stat st {};
                // The text between the braces must be the Text of a file written in the first
                // pass; holding.at throws otherwise.
                EXPECT_EQ(::lstat(holding.at(line.substr(open + 1, close - open - 1)).c_str(), &st), 0);
                // Only the first marker on each line is replaced.
                line.replace(open, close - open + 1, std::to_string(st.st_ino));
            }
            text += line + "\n";
        }
        Write(dir / n.Name, text, n.Mode);
        SetModified(dir / n.Name, now - 86400);
    }
#ifdef CB_UPGRADER
    fs::create_symlink(CB_UPGRADER, dir / cb::os::kUpgraderName);
#endif
}

std::string PlaceName(TPlace place) {
    return place == TPlace::InPlace ? "in place" : place == TPlace::Copied ? "copied (cp -a)" : "moved (mv)";
}

namespace {

// Two file systems in memory (the upgrade program's many flushes to disk
// cost nothing there): the stopped folders are made on the first and moved
// to the other.
cbtest::SmallFileSystem& FileSystem(int which) {
    // Each file system is 64 MiB and is created once per process on first use, then shared by
    // every case.
    static cbtest::SmallFileSystem home(std::size_t(64) << 20), other(std::size_t(64) << 20);
    return which == 0 ? home : other;
}

}  // namespace

void CopyAsCpDoes(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    std::map<ino_t, fs::path> copied;
    // Only the folder's top-level entries are copied; anything other than a file or a link fails
    // the assertion.
    for (const auto& entry : fs::directory_iterator(from)) {
        const fs::path source = entry.path(), target = to / source.filename();
        struct stat st {};
        ASSERT_EQ(::lstat(source.c_str(), &st), 0) << source;
        if (S_ISLNK(st.st_mode)) {
            fs::create_symlink(fs::read_symlink(source), target);
        } else if (const auto it = copied.find(st.st_ino); it != copied.end()) {
            fs::create_hard_link(it->second, target);
            continue;
        } else {
            ASSERT_TRUE(S_ISREG(st.st_mode)) << source << " is no file a program folder here holds";
            std::string text;
            const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
            char buffer[512];
            for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
            if (fd >= 0) ::close(fd);
            Write(target, text, st.st_mode & 07777);
            copied[st.st_ino] = target;
        }
        // Times are restored after writing, since the write itself would update them.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

bool FileSystemsMounted(std::string* error) {
    for (int which : {0, 1}) {
        if (FileSystem(which).mounted()) continue;
        if (error) *error = FileSystem(which).error();
        return false;
    }
    return true;
}

TStoppedFolder::TStoppedFolder(const TRecordedState& s, TPlace place, TCopyBy by)
    : TStoppedFolder([&s](const fs::path& dir) { Rebuild(s, dir); }, place, by) {}

TStoppedFolder::TStoppedFolder(const std::function<void(const fs::path&)>& make, TPlace place, TCopyBy by,
                               const std::function<void(const fs::path&)>& between) {
    // The counter gives every folder made in this process its own case name.
    static int serial = 0;
    FBase = FileSystem(0).path() / ("case" + std::to_string(++serial));
    FDir = FBase / "program";
    make(FDir);
    if (between) between(FDir);
    if (place == TPlace::Copied) {
        if (by == TCopyBy::Tools) {
            fs::create_directory(FBase / "copy");
            FDir = fs::path(CopyFolder(FDir, FBase / "copy")).parent_path();
        } else {
            CopyAsCpDoes(FDir, FBase / "copy");
            FDir = FBase / "copy";
        }
    } else if (place == TPlace::Moved) {
        // The moved folder keeps its case name on the second file system.
        FMoved = FileSystem(1).path() / FBase.filename();
        if (by == TCopyBy::Tools) {
            const std::string command = "mv '" + FDir.string() + "' '" + FMoved.string() + "'";
            EXPECT_EQ(cbtest::runCommand(command), 0) << command;
        } else {
            CopyAsCpDoes(FDir, FMoved);
            // Copying and then removing the source gives new inodes, as mv does across file
            // systems.
            fs::remove_all(FDir);
        }
        FDir = FMoved;
    }
}

TStoppedFolder::~TStoppedFolder() {
    std::error_code ec;
    // The error_code overloads keep the destructor from throwing.
    fs::remove_all(FBase, ec);
    if (!FMoved.empty()) fs::remove_all(FMoved, ec);
}

bool TStoppedFolder::HasJournal() const {
    // symlink_status counts a journal name even when it is a link whose target is missing.
    return fs::exists(fs::symlink_status(FDir / kJournal));
}

}  // namespace upgradetest
