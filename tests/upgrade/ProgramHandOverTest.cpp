// An upgrade a person starts from the program itself, the real program and
// the real upgrade program together, under an X server of their own with
// real input (xdotool): the program asks at its start, Yes downloads the
// files over https from the loopback server, OK on the wizard's last page
// hands them to the upgrade program and closes the program, which saves its
// settings beside it as it closes; the upgrade program puts the files in
// place and starts the program again. The program trusts the loopback
// server's certificate as a deployment trusts its own authority: through
// the system's store, which the program's processes alone see replaced (a
// mount namespace of their own).
#include "tests/common/TestSupport.h"
#include "tests/upgrade/UpgradeFixture.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>

using namespace cb::upgrade::test;

#if defined(CB_UPGRADER) && defined(CB_PROGRAM)
namespace {

const char* const kSystemCertificates = "/etc/ssl/certs/ca-certificates.crt";
const std::string kWizardTitle = "^Application update wizard$";

// The visible windows of that title, by their X ids.
std::vector<std::string> WindowsNamed(const std::string& title) {
    std::string out;
    cbtest::runCommand("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null", &out);
    std::vector<std::string> ids;
    std::istringstream in(out);
    for (std::string id; in >> id;) ids.push_back(id);
    return ids;
}

// The processes that run the executable, and their arguments after the first.
std::vector<std::pair<pid_t, std::string>> Running(const fs::path& executable) {
    std::vector<std::pair<pid_t, std::string>> found;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string pid = e.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ec;
        if (fs::read_symlink(e.path() / "exe", ec) != executable || ec) continue;
        std::string args = ReadAll(e.path() / "cmdline");
        args = args.substr(std::min(args.size(), args.find('\0') + 1));
        std::replace(args.begin(), args.end(), '\0', ' ');
        while (!args.empty() && args.back() == ' ') args.pop_back();
        found.emplace_back(static_cast<pid_t>(std::stoi(pid)), args);
    }
    return found;
}

// A program folder: the program, its upgrade program, its themes and
// sample cube, a data file of version 1, and settings that name the
// information file.
struct TProgramFolder {
    cbtest::TempDir Temp;
    fs::path Dir = Temp.path() / "app";
    fs::path Program = Dir / "cubebrowser";
    fs::path Log = Temp.path() / "program.log";

    explicit TProgramFolder(const std::string& infoUrl) {
        const fs::path bin = fs::path(CB_PROGRAM).parent_path();
        fs::create_directories(Dir / "Local Cubes");
        fs::copy_file(CB_PROGRAM, Program);
        fs::copy_file(CB_UPGRADER, Dir / "cubebrowser-upgrader");
        fs::copy_file(bin / "themes.ini", Dir / "themes.ini");
        fs::copy_file(bin / "Local Cubes" / "Tavo_sample.cub", Dir / "Local Cubes" / "Tavo_sample.cub");
        cbtest::writeFile((Dir / "data.dat").string(), "data 1");
        cbtest::writeFile((Dir / "app.ini").string(), "[AppSettings]\nUpgradeInfoURL=" + infoUrl + "\n");
    }

    // Started as a person starts it, trusting the loopback server.
    pid_t Start() const {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        const int log = ::open(Log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(NetServer().CACertificates.c_str(), kSystemCertificates, nullptr, MS_BIND, nullptr) != 0) {
            std::perror("the loopback server's certificate");
            ::_exit(126);
        }
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::chdir(Dir.c_str());
        ::execl(Program.c_str(), Program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
};

}  // namespace

// Yes to the question, OK on "Download completed!": the program closes,
// saving its settings, the data file is put in place, and the program
// starts again as an upgraded one; nothing says it failed.
TEST(ProgramHandOverX11, DISABLED_AnUpgradeStartedFromTheProgramIsInstalledAndTheProgramStartsAgain) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const std::string data = "data 2";
    const std::string info = "#date=1/1/2030\n#message={A newer data file}\n#url=" + RawUrl("data.dat", data) +
                             "\n#sha256=" + Sha(data) + "\n";
    const TProgramFolder f(InfoUrl(info));
    const pid_t program = f.Start();
    ASSERT_GT(program, 0);
    const auto said = [&] {
        std::string windows;
        cbtest::runCommand("xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null", &windows);
        return "\nthe program said:\n" + ReadAll(f.Log) + "\nits log:\n" + ReadAll(f.Dir / "cube_browser.log") +
               "\nthe windows shown:\n" + windows;
    };

    // The question, answered with its default button.
    std::vector<std::string> question;
    ASSERT_TRUE(WaitFor([&] { return !(question = WindowsNamed(kWizardTitle)).empty(); }, 90000))
        << "no upgrade question" << said();
    ASSERT_EQ(cbtest::runCommand("xdotool windowactivate --sync " + question.front() + " key Return"), 0);
    // The wizard: its Finish button takes a click once the download is
    // complete ("Download completed!"), where it reads OK.
    std::string wizard;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const std::string& id : WindowsNamed(kWizardTitle))
                if (id != question.front()) wizard = id;
            return !wizard.empty();
        },
        30000))
        << "no wizard" << said();
    const bool closed = WaitFor(
        [&] {
            const std::vector<std::string> shown = WindowsNamed(kWizardTitle);
            if (std::find(shown.begin(), shown.end(), wizard) == shown.end()) return true;
            cbtest::runCommand("xdotool mousemove --window " + wizard + " 410 320 click 1");
            return false;
        },
        30000);
    ASSERT_TRUE(closed) << "the wizard took no OK" << said();

    // The program closes (saving its settings), the upgrade program installs.
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return ::waitpid(program, &status, WNOHANG) == program; }, 120000))
        << "the program did not close" << said();
    std::vector<std::pair<pid_t, std::string>> again;
    const bool restarted = WaitFor([&] { return !(again = Running(f.Program)).empty(); }, 90000);
    for (const auto& [pid, args] : again) ::kill(pid, SIGTERM);
    WaitFor([&] { return Running(f.Program).empty(); }, 20000);
    for (const auto& [pid, args] : Running(f.Program)) ::kill(pid, SIGKILL);

    EXPECT_TRUE(restarted) << "the program was not started again" << said();
    ASSERT_EQ(again.size(), 1u) << said();
    EXPECT_EQ(again.front().second, "/afterupgrade") << said();
    EXPECT_EQ(ReadAll(f.Dir / "data.dat"), data) << said();
    EXPECT_FALSE(fs::exists(f.Dir / "data.dat.uTMP"));
    EXPECT_FALSE(fs::exists(f.Dir / cb::os::kUpgradeFailedName)) << ReadAll(f.Dir / cb::os::kUpgradeFailedName);
    EXPECT_FALSE(fs::exists(f.Dir / cb::os::kUpgradeHandedName));
    // Its settings saved as it closed, the information file's address kept.
    const std::string settings = ReadAll(f.Dir / "app.ini");
    EXPECT_NE(settings.find("DontDisplayTutorialOnStartup="), std::string::npos) << settings;
    EXPECT_NE(settings.find("UpgradeInfoURL=https://"), std::string::npos) << settings;
}
#endif

TEST(ProgramHandOver, AnUpgradeStartedFromTheProgramIsInstalledAndTheProgramStartsAgain) {
#if !defined(CB_UPGRADER) || !defined(CB_PROGRAM)
    GTEST_FAIL() << "the program and its upgrade program are built with the tests";
#else
    std::string out;
    EXPECT_EQ(cbtest::runUnderX11("ProgramHandOverX11.DISABLED_*", &out), 0) << out;
#endif
}
