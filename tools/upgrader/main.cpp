// cubebrowser-upgrader PROGRAM +PARAMS0 NAME.uTMP...
// cubebrowser-upgrader PROGRAM +PARAMS1 SETUP.uTMP [--sha256=DIGEST]
// cubebrowser-upgrader --finish PROGRAM
//
// Started by the program after it downloaded an upgrade, as the program
// closes: waits for PROGRAM to end, then for n = 0 puts the downloads it
// names (NAME.uTMP beside PROGRAM) in place of NAME (all or none; other
// downloads an earlier upgrade left are removed), for n = 1 runs the
// download the program names (SETUP.uTMP beside it) as the setup, whatever
// else lies there, unless it is no longer the file of that SHA-256 digest,
// and starts PROGRAM again with PARAMS ("/afterupgrade"; a single blank
// means none). PROGRAM is waited for holding nothing it may need as it
// closes (the folder is held only for the change itself); a PROGRAM still
// running after a minute is left alone. A PROGRAM that cannot be started
// again is a failure as any other. When
// the files cannot be put in place, the old ones stay whole, the downloads
// stay as NAME.uTMP, the reason goes to standard error and to a note beside
// PROGRAM (kUpgradeFailedName) that the program shows at its next check,
// and PROGRAM starts again without PARAMS. Exit status: 0 upgraded, 1 not
// upgraded, 2 a wrong command line.
//
// A run that was stopped half way (killed, a power cut) leaves a journal
// beside PROGRAM; the next run finishes that set first. Two runs on one
// folder take turns (each closing copy of the program starts one): the
// first waits for PROGRAM to end and installs; one that waited for it and
// finds its downloads put in place has nothing left to do and starts
// PROGRAM again as an upgraded one (exit status 0). With --finish it
// does only that, for PROGRAM at its start: exit status 0 when nothing was
// left to do or PROGRAM stayed as it was, 3 when PROGRAM itself changed (it
// starts again), 1 when the set could not be finished, 4 when it could not
// be finished and its files are part old and part new, or cannot be told
// old from new (PROGRAM must not run on them). A failure says what the next
// run will do. An upgrade that brings every file of a set that could not be
// finished installs over it.
//
// For tests, CB_UPGRADER_STOP_AT_STEP=N kills this program (SIGKILL) just
// before its N-th change in the folder, CB_UPGRADER_FAIL_AT_STEP=N makes
// that change fail, and CB_UPGRADER_FULL_AT_STEP=N makes it and every later
// change but a removal fail as on a full disk, the note of the failure too.
#include "tools/upgrader/UpgradeFiles.h"

#include "platform/os/UpgradeNames.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

using namespace cb::upgrader;

namespace {

constexpr auto kWaitForProgram = std::chrono::seconds(60);
const std::string kDigestPrefix = "--sha256=";

// "--sha256=" and 64 lower-case hex digits.
bool IsDigestArgument(const std::string& arg) {
    return arg.size() == kDigestPrefix.size() + 64 && arg.rfind(kDigestPrefix, 0) == 0 &&
           arg.find_first_not_of("0123456789abcdef", kDigestPrefix.size()) == std::string::npos;
}

int Usage(const char* why) {
    std::fprintf(stderr,
                 "cubebrowser-upgrader: %s\nusage: cubebrowser-upgrader PROGRAM +PARAMSn NAME.uTMP... "
                 "[--sha256=DIGEST] (n: 0 self upgrade, putting the downloads NAME.uTMP in place; 1 external setup, "
                 "run from its one download unless it differs from DIGEST)\n"
                 "       cubebrowser-upgrader --finish PROGRAM\n",
                 why);
    return 2;
}

// A step of the tests' hooks: a whole number from 1 up; anything else
// (empty, signed, past a long, followed by other characters) is none.
long StepFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return 0;
    long step = 0;
    const char* end = value + std::strlen(value);
    const auto [at, ec] = std::from_chars(value, end, step);
    return ec == std::errc() && at == end && step > 0 ? step : 0;
}

void InstallTestSteps() {
    const long stopAt = StepFromEnvironment("CB_UPGRADER_STOP_AT_STEP");
    const long failAt = StepFromEnvironment("CB_UPGRADER_FAIL_AT_STEP");
    const long fullAt = StepFromEnvironment("CB_UPGRADER_FULL_AT_STEP");
    if (stopAt <= 0 && failAt <= 0 && fullAt <= 0) return;
    SetStepHook([stopAt, failAt, fullAt, step = 0L](const std::string& what) mutable {
        // The note of a failure is no step of the change: it fails only on
        // a full disk.
        if (what.rfind("note ", 0) == 0) return fullAt > 0 && step >= fullAt ? ENOSPC : 0;
        ++step;
        if (step == stopAt) std::raise(SIGKILL);
        if (fullAt > 0 && (step == fullAt || (step > fullAt && what.rfind("unlink ", 0) != 0))) return ENOSPC;
        return step == failAt ? EIO : 0;
    });
}

int Finish(const std::string& program) {
    const std::filesystem::path path(program);
    const std::string folder = path.parent_path().string();
    std::optional<FolderLock> lock;
    try {
        lock.emplace(folder);
        const FinishResult r = FinishInterrupted(folder, path.filename().string());
        if (!r.note.empty()) std::fprintf(stderr, "cubebrowser-upgrader: %s\n", r.note.c_str());
        return r.executableChanged ? 3 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cubebrowser-upgrader: %s\n", e.what());
        return InspectStopped(folder).halfDone ? 4 : 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage("expected PROGRAM, +PARAMSn and the downloads");
    InstallTestSteps();
    if (std::string(argv[1]) == "--finish") {
        if (argc != 3) return Usage("expected two arguments");
        if (argv[2][0] != '/') return Usage("PROGRAM must be an absolute path");
        return Finish(argv[2]);
    }
    const std::string program = argv[1];
    const std::string tail = argv[2];
    if (program.empty() || program[0] != '/') return Usage("PROGRAM must be an absolute path");
    if (tail.size() < 2 || tail[0] != '+' || (tail.back() != '0' && tail.back() != '1'))
        return Usage("the second argument must be \"+\", the restart parameters and the method digit 0 or 1");
    const std::string params = tail.substr(1, tail.size() - 2);
    const bool setup = tail.back() == '1';
    std::vector<std::string> listed(argv + 3, argv + argc);
    std::string setupDigest;
    if (setup && listed.size() == 2 && IsDigestArgument(listed.back())) {
        setupDigest = listed.back().substr(kDigestPrefix.size());
        listed.pop_back();
    }
    if (setup && listed.size() != 1) return Usage("a setup (method 1) is named by its download");
    for (const std::string& name : listed)
        if (setup ? !IsDownloadName(name)
                  : name.size() <= 5 || name.compare(name.size() - 5, 5, ".uTMP") != 0 ||
                        name.find('/') != std::string::npos)
            return Usage(setup ? "the setup must be the name of a download (NAME.uTMP) beside PROGRAM"
                               : "each file to put in place is named by its download (NAME.uTMP) beside PROGRAM");
    const std::string setupName = setup ? listed.front() : "";
    std::vector<std::string> restartArgs;
    if (!params.empty() && params != " ") restartArgs.push_back(params);
    const std::filesystem::path path(program);
    const std::string folder = path.parent_path().string();

    int status = 0;
    try {
        // PROGRAM is waited for with nothing held: as it closes it saves
        // into its folder (its settings, written whole under the folder's
        // lock). The folder is held once PROGRAM has ended, for the change
        // alone: another run waits there, and when this one installs the
        // same downloads the other finds them in place.
        const std::vector<int> before = ProgramProcesses(program);
        // Whether this run's downloads stood there as it began.
        const bool downloadsAtStart = std::any_of(listed.begin(), listed.end(), [&](const std::string& name) {
            return std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::path(folder) / name));
        });
        const auto startedSince = [&before](const std::vector<int>& running) {
            return !running.empty() && std::none_of(running.begin(), running.end(), [&](int pid) {
                return std::find(before.begin(), before.end(), pid) != before.end();
            });
        };
        const auto deadline = std::chrono::steady_clock::now() + kWaitForProgram;
        bool anotherHeld = false;
        for (bool done = false; !done;) {
            const std::vector<int> running = ProgramProcesses(program);
            if (running.empty() || startedSince(running)) {
                bool waited = false;
                const FolderLock lock(folder, &waited);
                anotherHeld = anotherHeld || waited;
                const std::vector<int> now = ProgramProcesses(program);
                // These downloads gone, and another run held the folder, or
                // PROGRAM started again since it ended, or they stood there
                // as this run began and the program's record of the
                // hand-over is gone too: a run before this one put them in
                // place (and removed the record).
                const bool onRecord =
                    std::filesystem::exists(std::filesystem::path(folder) / cb::os::kUpgradeHandedName);
                if ((anotherHeld || startedSince(now) || (downloadsAtStart && !onRecord)) &&
                    TakenByAnotherRun(folder, listed)) {
                    // Upgraded as that run left it, which left its note when
                    // it could not install them.
                    if (std::filesystem::exists(std::filesystem::path(folder) / cb::os::kUpgradeFailedName))
                        restartArgs.clear();
                    done = true;
                } else if (now.empty()) {
                    if (setup) {
                        const FinishResult r = FinishInterrupted(folder, path.filename().string());
                        if (!r.note.empty()) std::fprintf(stderr, "cubebrowser-upgrader: %s\n", r.note.c_str());
                        const int code = RunSetup(folder, setupName, setupDigest);
                        if (code != 0) throw EUpgradeError("The setup ended with status " + std::to_string(code));
                    } else {
                        const std::string note = PutFilesInPlace(folder, path.filename().string(), listed);
                        if (!note.empty()) std::fprintf(stderr, "cubebrowser-upgrader: %s\n", note.c_str());
                    }
                    RemoveFailureNote(folder);  // of an earlier try: this one is in place
                    done = true;
                }
            }
            if (done) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                const std::string reason = program + " is still running after " +
                                           std::to_string(kWaitForProgram.count()) + " seconds; nothing was changed";
                std::fprintf(stderr, "cubebrowser-upgrader: %s\n", reason.c_str());
                WriteFailureNote(folder, reason);
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cubebrowser-upgrader: %s\n", e.what());
        WriteFailureNote(folder, e.what());
        restartArgs.clear();
        status = 1;
    }
    try {
        StartProgram(program, restartArgs);
    } catch (const std::exception& e) {
        // A failure, though what was installed stays: the program does not
        // run until the cause is mended.
        std::fprintf(stderr, "cubebrowser-upgrader: %s\n", e.what());
        status = 1;
    }
    // Last: the private folder the program copied this one into goes.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (!ec && self.filename().string().rfind("cb-upgrade-", 0) == 0) std::filesystem::remove_all(self, ec);
    return status;
}
