/*
 * Serves help requests for a Qt desktop program through a help-hook layer. A process-wide
 * THHState, filled by HHSetupState from the command line, holds the directories, debug flag and
 * version strings that the rest reads; in debug mode HHLogLine appends lines to a log that starts
 * with HHLogHeader's header. Requests pass from HHHelpTopic or HHHelpContext through
 * HHComposeHelpPath to ShowTopic or ShowContext. Display then routes them by host kind to one
 * in-process THelpWindow or to an external viewer started by HHShellOpen, and HHShowError turns a
 * failure code into a warning box. THookHelpSystem installs a handler into the application-wide
 * help event that shares a link with the hook and the handler it replaced, so hooks can go in any
 * order.
 */
#include "extras/HelpHook.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include "extras/HelpWindow.h"
#include "platform/desktop/PlainMessageBox.h"
#include "platform/desktop/Shell.h"
#include "platform/os/Files.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace cb::extras {

namespace {

QPointer<THelpWindow>& WindowSlot() {
    // A QPointer becomes null once the window is deleted, for example when it is closed under
    // WA_DeleteOnClose, so the slot never holds a freed window.
    static QPointer<THelpWindow> window;
    return window;
}

// In one pass: replacing in place would move the rest of the text each time.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // An empty pattern would match everywhere, so the text is left as it is; "a%20b" with "%20"
    // replaced by " " gives "a b".
    if (from.empty() || s.find(from) == std::string::npos) return;
    std::string out;
    out.reserve(s.size());
    std::size_t done = 0;
    for (std::size_t at; (at = s.find(from, done)) != std::string::npos; done = at + from.size())
        out.append(s, done, at - done).append(to);
    out.append(s, done, std::string::npos);
    s = std::move(out);
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string DirOf(const std::string& path) {
    // "/usr/bin/x" gives "/usr/bin", while "/x" and a name without a slash both give "".
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash);
}

std::string StripTrailingSlashes(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string NowText(const char* format) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    // strftime answers 0 when the text does not fit the 64 bytes, and then the result is "".
    return std::strftime(buf, sizeof buf, format, &tm) ? buf : "";
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The help file and topic of a help path: prefix dropped, "::" divides the
// file from the topic, ">" starts the window definition.
void SplitHelpPath(std::string path, std::string& file, std::string& topic) {
    // rfind(prefix, 0) tests for a prefix. The cut at ">" comes before the split, so a window name
    // cannot supply the "::". "ms-its:/a/h.chm::/p.htm>main" gives file "/a/h.chm" and topic
    // "/p.htm".
    for (const char* prefix : {"mk:@MSITStore:", "ms-its:"})
        if (path.rfind(prefix, 0) == 0) path.erase(0, std::char_traits<char>::length(prefix));
    if (auto gt = path.find('>'); gt != std::string::npos) path.erase(gt);
    const auto sep = path.find("::");
    file = sep == std::string::npos ? path : path.substr(0, sep);
    topic = sep == std::string::npos ? std::string() : path.substr(sep + 2);
}

// The display entry: our help window, available once a widget application
// runs.
bool DisplayEntryBound() {
    // Only a QApplication can create widgets; a bare QCoreApplication or QGuiApplication gives
    // false.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// A new help window goes on the screen that holds the program's window,
// centred on that window and wholly inside the screen's free area.
void PlaceBesideProgram(QWidget* window) {
    QWidget* host = QApplication::activeWindow();
    // Without an active window other than this one, the last visible top-level QMainWindow in the
    // list becomes the host, since later matches overwrite earlier ones.
    if (!host || host == window)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window && w->isVisible() && w->inherits("QMainWindow")) host = w;
    QScreen* screen = host && host->screen() ? host->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    window->resize(window->size().boundedTo(area.size() * 9 / 10));
    QRect frame(QPoint(), window->size());
    frame.moveCenter(host ? host->frameGeometry().center() : area.center());
    // The max keeps the clamp's upper bound at or above its lower bound when the frame is wider
    // than the area, which pins the frame to the left edge. With area 0-1919, a frame 800 wide
    // centred at x 1800 starts at 1400 and is clamped to 1120.
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    window->move(frame.topLeft());
}

void DisplayEntry(unsigned command, const std::string& path, std::intptr_t /*data*/) {
    if (command == HH_CLOSE_ALL) {
        // Deleting a null pointer does nothing when no window is open; otherwise the QPointer
        // clears itself.
        delete WindowSlot().data();
        return;
    }
    std::string file, topic;
    SplitHelpPath(path, file, topic);
    // One window is reused by all requests and is made on the first one; the number passed as data
    // is never used.
    if (!WindowSlot()) {
        auto* w = new THelpWindow;
        w->setAttribute(Qt::WA_DeleteOnClose);
        PlaceBesideProgram(w);
        WindowSlot() = w;
    }
    // A context number shows the file's default topic: the help files of
    // this program carry no context map.
    WindowSlot()->ShowTopic(file, command == HH_HELP_CONTEXT ? std::string() : topic);
}

int ViewerMissingCode(int host) {
    return host == hhkKeyHH ? HH_CODE_NO_KEYHH : HH_CODE_NO_HH;
}
const char* ViewerName(int host) {
    return host == hhkKeyHH ? "KeyHH.EXE" : "HH.EXE";
}

int Display(const std::string& path, int host, bool context, int number) {
    if (!HHState().hhInstalled) return HH_CODE_NOT_INSTALLED;
    switch (host) {
    case hhkApi:
        if (!DisplayEntryBound()) return HH_CODE_NOT_INSTALLED;
        DisplayEntry(context ? HH_HELP_CONTEXT : HH_DISPLAY_TOPIC, path, number);
        return HH_CODE_OK;
    case hhkKeyHH:
    case hhkHH: {
        // The viewer program lives in ViewerDir. Its arguments are "-win" for hhkKeyHH only, then
        // "-#mapid N" or "-mapid N" for a context number, with the help path last.
        const std::string program = StripTrailingSlashes(HHState().ViewerDir) + "/" + ViewerName(host);
        if (!cb::os::FileExists(program)) return ViewerMissingCode(host);
        std::vector<std::string> params;
        if (host == hhkKeyHH) params = {"-win"};
        if (context) {
            if (host == hhkKeyHH)
                params.push_back("-#mapid");
            else
                params.push_back("-mapid");
            params.push_back(std::to_string(number));
        }
        params.push_back(path);
        // A failed start shows HHShellOpen's own warning; the code answered here stays HH_CODE_OK.
        HHShellOpen(program, params);
        return HH_CODE_OK;
    }
    // Unknown host kinds do nothing and answer HH_CODE_OK.
    default:
        return HH_CODE_OK;
    }
}

}  // namespace

THHState& HHState() {
    static THHState state;
    return state;
}

bool HHDirWritable(std::string dir) {
    dir = StripTrailingSlashes(dir);
    const std::string probe = dir + "/$_Temp_$.$$$";
    // Only a probe this call made is removed: a file (or link) of that name
    // already there is someone's and stays as it is.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // With O_EXCL and O_NOFOLLOW, creation fails with EEXIST when the name is taken, even by a
    // link; then write and search permission on the directory decide, with "" meaning the root.
    // Any other failure answers false.
    if (fd < 0) return errno == EEXIST && ::access((dir.empty() ? "/" : dir).c_str(), W_OK | X_OK) == 0;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

void HHSetupState(const std::vector<std::string>& args) {
    HHSetupState(args, cb::os::GetApplicationFileName());
}

void HHSetupState(const std::vector<std::string>& args, const std::string& module) {
    auto& s = HHState();
    // For a module path without a slash, ModuleDir is "", and find_last_of's npos + 1 wraps to 0,
    // so ModuleName keeps the whole path.
    s.ModuleDir = DirOf(module);
    s.ModuleName = module.substr(module.find_last_of('/') + 1);
    // ExePath is the first argument, or the module when args is empty; Params are the remaining
    // arguments.
    s.ExePath = args.empty() ? module : args.front();
    s.Params.assign(args.empty() ? args.end() : args.begin() + 1, args.end());
    s.RunDir = DirOf(s.ExePath);
    // The log goes beside the module when that directory is writable, else to the temp directory,
    // or to /tmp if that directory does not exist.
    if (HHDirWritable(s.ModuleDir)) {
        s.LogDir = s.ModuleDir;
    } else {
        const std::string temp = StripTrailingSlashes(cb::os::GetTempDirectory());
        s.LogDir = cb::os::DirectoryExists(temp) ? temp : "/tmp";
    }
    s.ViewerDir = s.ModuleDir;
    // Debug is on when a debug.debug file sits beside the module or an argument is /debug or
    // -debug in any letter case.
    s.Debug = cb::os::FileExists(s.ModuleDir + "/debug.debug") ||
              std::any_of(s.Params.begin(), s.Params.end(), [](const std::string& a) {
                  const std::string l = cb::rtl::LowerCase(a);
                  return l == "/debug" || l == "-debug";
              });
    // The version text is never empty, so hhInstalled is true after every setup.
    s.hhVerStr = std::string(qVersion()) + ".0";
    s.hhInstalled = !s.hhVerStr.empty();
    s.hhFriendlyVerStr = s.hhInstalled ? "Qt " + std::string(qVersion()) : std::string();
    HHLogHeader();
}

void HHCleanupState() {
    auto& s = HHState();
    // Back to the defaults, so hhInstalled is false and Display answers HH_CODE_NOT_INSTALLED
    // until the next setup.
    s = THHState{};
}

std::string HHLogFileName() {
    return HHState().LogDir + "/HHDebug.txt";
}

void HHLogLine(const std::string& line) {
    if (!HHState().Debug) return;
    // The log may sit in a shared temporary folder: a link or a pipe put
    // there under its name is not written through (nor waited on); only a
    // regular file is.
    const int fd =
        ::open(HHLogFileName().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    // Each call opens, appends and closes, so no descriptor lasts between calls; a failed open
    // drops the line silently.
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    std::string text = line;
    if (text == "-") text.assign(80, '-');
    if (text == "=") text.assign(80, '=');
    // A lone "-" or "=" becomes an 80-character rule whose first character is then dropped,
    // leaving 79. A leading "!", "-" or "=" is removed and suppresses the prefix; any other line
    // is prefixed with the local time and three spaces.
    if (!text.empty() && (text[0] == '!' || text[0] == '-' || text[0] == '='))
        text.erase(0, 1);
    else
        text = NowText("%X") + "   " + text;
    text += '\n';
    // Loops over partial writes and retries after EINTR; any other error, or zero bytes written,
    // ends the line.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::close(fd);
}

void HHLogHeader() {
    // The old log is removed before Debug is checked, so a run without debugging leaves no log
    // behind. Header lines start with "!" and therefore carry no time.
    std::remove(HHLogFileName().c_str());
    const auto& s = HHState();
    if (!s.Debug) return;
    utsname u{};
    ::uname(&u);
    int major = 0, minor = 0, build = 0;
    // Missing parts of the kernel release stay 0: "6.1-x" is logged as 6.1.0.
    std::sscanf(u.release, "%d.%d.%d", &major, &minor, &build);
    std::string params;
    for (const auto& p : s.Params) params += (params.empty() ? "" : " | ") + p;
    const char* lang = std::getenv("LANG");
    HHLogLine("!Filename:             \t" + HHLogFileName());
    HHLogLine("!Date:                 \t" + NowText("%Y-%m-%d %X"));
    HHLogLine("!Operating System:      \t" + std::string(u.sysname) + " " + std::to_string(major) + "." +
              std::to_string(minor) + "." + std::to_string(build));
    HHLogLine("!Locale:               \t" + std::string(lang ? lang : "C"));
    HHLogLine("!DecimalSeparator:      \t" + std::string(1, cb::rtl::FormatSettings().DecimalSeparator));
    HHLogLine("-");
    HHLogLine("!EXE Path =          \t" + s.ExePath);
    HHLogLine("!Cmdline Param(s) =  \t" + params);
    HHLogLine("!_RunDir =           \t" + s.RunDir);
    HHLogLine("!_ModuleName =       \t" + s.ModuleName);
    HHLogLine("!_ModuleDir =        \t" + s.ModuleDir);
    HHLogLine("-");
    HHLogLine(std::string("!_hhInstalled =      \t") + (s.hhInstalled ? "YES" : "NO"));
    HHLogLine("!_hhVerStr =         \t" + s.hhVerStr);
    HHLogLine("!_hhFriendlyVerStr = \t" + s.hhFriendlyVerStr);
    HHLogLine("=");
}

// Several numbers share one text, and unknown numbers give "General Failure"; 2 gives "[Error:2]
// File Not Found".
std::string HHLastErrorText(int error) {
    std::string text;
    switch (error) {
    case 2:
        text = "File Not Found";
        break;
    case 3:
        text = "Path Not Found";
        break;
    case 5:
        text = "Access Denied";
        break;
    case 8:
        text = "Insufficient Memory";
        break;
    case 19:
        text = "Media Is Write Protected";
        break;
    case 21:
        text = "Device Not Ready";
        break;
    case 32:
    case 33:
        text = "File In Use";
        break;
    case 39:
    case 112:
        text = "Disk Full";
        break;
    case 276:
    case 1005:
    case 1392:
    case 1393:
        text = "Corrupt File Or Disk";
        break;
    case 1009:
    case 1358:
        text = "Corrupt Registry";
        break;
    case 1150:
        text = "Windows Version Incorrect";
        break;
    case 1151:
        text = "Not A Windows Or MSDos Program";
        break;
    default:
        text = "General Failure";
        break;
    }
    return "[Error:" + std::to_string(error) + "] " + text;
}

std::string HHComposeHelpPath(std::string helpFile, std::string topic, std::string window, int prefixKind) {
    // Each part has "%20" turned into spaces and its outer spaces trimmed. ("h.chm", "d\\p.htm",
    // "main", 1) gives "mk:@MSITStore:h.chm::/d/p.htm>main". With no topic the file stands alone,
    // and prefix kinds other than 1 or 2 add nothing; SplitHelpPath takes such a path apart again.
    for (std::string* part : {&helpFile, &topic, &window}) {
        ReplaceAll(*part, "%20", " ");
        *part = Trim(*part);
    }
    std::string path;
    if (!topic.empty()) {
        std::replace(topic.begin(), topic.end(), '\\', '/');
        if (topic[0] != '/') topic.insert(topic.begin(), '/');
        path = helpFile.empty() ? topic : helpFile + "::" + topic;
    } else {
        path = helpFile;
    }
    if (!window.empty()) path += ">" + window;
    if (prefixKind == 1) path = "mk:@MSITStore:" + path;
    if (prefixKind == 2) path = "ms-its:" + path;
    return path;
}

int ShowTopic(const std::string& path, int hostKind) {
    // Logs the call, then logs the code Display answers on a second line.
    HHLogLine("ShowTopic(" + Quoted(path) + ", " + std::to_string(hostKind) + ")");
    const int code = Display(path, hostKind, false, 0);
    HHLogLine("  returned - " + std::to_string(code));
    return code;
}

int ShowContext(const std::string& path, int context, int hostKind) {
    HHLogLine("ShowContext(" + Quoted(path) + ", " + std::to_string(hostKind) + ")");
    const int code = Display(path, hostKind, true, context);
    HHLogLine("  returned - " + std::to_string(code));
    return code;
}

int HHHelpTopic(const std::string& helpFile, const std::string& topic, const std::string& window, int hostKind) {
    HHLogLine("HHHelpContext(" + Quoted(helpFile) + ", " + topic + ", " + Quoted(window) + ", " +
              std::to_string(hostKind) + ")");
    // Only hhkHH gets the "mk:@MSITStore:" prefix; the other kinds get a bare path.
    return ShowTopic(HHComposeHelpPath(helpFile, topic, window, hostKind == hhkHH ? 1 : 0), hostKind);
}

int HHHelpContext(const std::string& helpFile, int context, const std::string& window, int hostKind) {
    HHLogLine("HHHelpContext(" + Quoted(helpFile) + ", " + std::to_string(context) + ", " + Quoted(window) + ", " +
              std::to_string(hostKind) + ")");
    // A context path has no topic, and DisplayEntry shows the file's default topic for it.
    return ShowContext(HHComposeHelpPath(helpFile, "", window, hostKind == hhkHH ? 1 : 0), context, hostKind);
}

std::string HHErrorText(int code) {
    switch (code) {
    case HH_CODE_NOT_INSTALLED:
        return "MS Html Help is not installed on this PC.";
    case HH_CODE_NO_KEYHH:
        return "System file KeyHH.EXE was not found in the Windows folder.";
    case HH_CODE_NO_HH:
        return "System file HH.EXE was not found in the Windows folder.";
    default:
        return "Unknown error returned by HHHelpContext";
    }
}

void HHShowError(int code) {
    // HH_CODE_OK shows nothing. Otherwise the text goes through HHWarningBox, which a caller can
    // replace, and then to the log.
    if (code == HH_CODE_OK) return;
    const std::string text = HHErrorText(code);
    HHWarningBox()(text);
    HHLogLine("HHShowError(" + std::to_string(code) + "), " + Quoted(text));
}

void HHCloseAll() {
    if (!DisplayEntryBound()) return;
    DisplayEntry(HH_CLOSE_ALL, {}, 0);
    std::this_thread::yield();
}

bool HHShellOpen(const std::string& program, const std::vector<std::string>& params) {
    // errno is cleared first, so a failure that sets none reports 0, which HHLastErrorText gives
    // as "General Failure". errno values not listed below pass on unchanged.
    errno = 0;
    if (cb::os::StartProcess(program, params)) return true;
    int error = errno;
    switch (error) {  // system error numbers as the failure texts know them
    case ENOENT:
        error = 2;
        break;
    case ENOTDIR:
        error = 3;
        break;
    case EACCES:
    case EPERM:
        error = 5;
        break;
    case ENOMEM:
        error = 8;
        break;
    case EROFS:
        error = 19;
        break;
    case ETXTBSY:
        error = 32;
        break;
    case ENOSPC:
        error = 39;
        break;
    case ENOEXEC:
        error = 1151;
        break;
    default:
        break;
    }
    std::string joined;
    for (const auto& p : params) joined += (joined.empty() ? "" : " ") + p;
    // The arguments are joined with single spaces only for the message; false tells the caller the
    // start failed.
    HHWarningBox()("Function ShellExecute(" + program + ", " + joined + ")\nReturned: " + HHLastErrorText(error));
    return false;
}

THelpWindow* HHHelpWindow() {
    return WindowSlot().data();
}

std::function<void(const std::string&)>& HHWarningBox() {
    // The default shows a warning message box over the active window; assigning another function
    // redirects every warning shown through it.
    static std::function<void(const std::string&)> box = [](const std::string& text) {
        cb::os::PlainMessageBox(QApplication::activeWindow(), QMessageBox::Warning,
                                QApplication::applicationDisplayName(), QString::fromStdString(text));
    };
    return box;
}

THelpEvent& ApplicationHelpEvent() {
    // One handler slot for the whole application, empty until a hook or a caller sets it.
    static THelpEvent event;
    return event;
}

bool ApplicationHelpCommand(unsigned command, std::intptr_t data) {
    // The handler's callHelp answer is discarded; with no handler the result is false.
    bool callHelp = true;
    auto& event = ApplicationHelpEvent();
    return event ? event(command, data, callHelp) : false;
}

std::string HelpCommandText(unsigned command) {
    const char* name = "??";
    switch (command) {
    case HELP_CONTEXT:
        name = "HELP_CONTEXT";
        break;
    case HELP_QUIT:
        name = "HELP_QUIT";
        break;
    case HELP_INDEX:
        name = "HELP_INDEX or HELP_CONTENTS";
        break;
    case HELP_HELPONHELP:
        name = "HELP_HELPONHELP";
        break;
    case HELP_SETINDEX:
        name = "HELP_SETINDEX or HELP_SETCONTENTS";
        break;
    case HELP_CONTEXTPOPUP:
        name = "HELP_CONTEXTPOPUP";
        break;
    case HELP_FORCEFILE:
        name = "HELP_FORCEFILE";
        break;
    case HELP_CONTEXTMENU:
        name = "HELP_CONTEXTMENU";
        break;
    case HELP_FINDER:
        name = "HELP_FINDER";
        break;
    case HELP_WM_HELP:
        name = "HELP_WM_HELP";
        break;
    case HELP_SETPOPUP_POS:
        name = "HELP_SETPOPUP_POS";
        break;
    case HELP_KEY:
        name = "HELP_KEY";
        break;
    case HELP_COMMAND:
        name = "HELP_COMMAND";
        break;
    case HELP_PARTIALKEY:
        name = "HELP_PARTIALKEY";
        break;
    case HELP_MULTIKEY:
        name = "HELP_MULTIKEY";
        break;
    case HELP_SETWINPOS:
        name = "HELP_SETWINPOS";
        break;
    default:
        break;
    }
    return std::to_string(command) + " (" + name + ")";
}

// The handler a hook installs. It outlives the hook when a later hook saved
// it: the hook gone, it hands every command to the handler the hook had
// saved, so whoever puts it back reaches a handler that is still there.
struct THookHelpSystem::THookLink {
    THookHelpSystem* Hook;  // registered: cleared by the hook as it goes
    THelpEvent Saved;       // the handler before the hook
};

namespace {

// The callable kept in THelpEvent; because it holds the link shared, it stays usable after its
// hook is gone.
struct THookHandler {
    std::shared_ptr<THookHelpSystem::THookLink> Link;
    bool operator()(unsigned command, std::intptr_t data, bool& callHelp) const;
};

// The link of a hook's handler, or null for another handler.
THookHelpSystem::THookLink* LinkOf(const THelpEvent& event) {
    // target answers null unless the stored callable is exactly a THookHandler, so a foreign or
    // empty handler ends the walk in Living.
    const THookHandler* handler = event.target<THookHandler>();
    return handler ? handler->Link.get() : nullptr;
}

// A handler with the handlers of hooks that went passed over.
THelpEvent Living(THelpEvent event) {
    // Follows Saved links past hooks already destroyed until it reaches a live hook's handler or a
    // foreign one. With hooks A then B installed and A gone, B's saved handler resolves to
    // whatever A had saved.
    while (const THookHelpSystem::THookLink* link = LinkOf(event)) {
        if (link->Hook) break;
        event = THelpEvent(link->Saved);
    }
    return event;
}

}  // namespace

bool THookHandler::operator()(unsigned command, std::intptr_t data, bool& callHelp) const {
    // The local copy keeps the link alive even if the call reassigns ApplicationHelpEvent and
    // thereby destroys this handler and its member.
    const std::shared_ptr<THookHelpSystem::THookLink> link = Link;  // the call may end the hook
    if (link->Hook) return link->Hook->HelpHook(command, data, callHelp);
    const THelpEvent saved = link->Saved;
    return saved ? saved(command, data, callHelp) : false;
}

// Passing the current handler through Living means a new hook never records a handler whose hook
// has gone; the body then makes this hook's handler the current one.
THookHelpSystem::THookHelpSystem(const std::string& helpFile, const std::string& windowDefinition,
                                 THelpHostKind hostKind)
    : FLink(std::make_shared<THookLink>(THookLink{this, Living(ApplicationHelpEvent())})), FHelpFile(helpFile),
      FWindowDefinition(windowDefinition), FHostKind(hostKind) {
    ApplicationHelpEvent() = THookHandler{FLink};
    HHLogLine("THookHelpSystem.Create(" + Quoted(helpFile) + "," + Quoted(windowDefinition) + ", " +
              std::to_string(int(hostKind)) + ")");
}

THookHelpSystem::~THookHelpSystem() {
    // hhkApi hooks close the help window as they go.
    if (FHostKind == hhkApi) HHCloseAll();
    // Put back only over this hook's own handler: a later hook that is
    // current keeps it, and hands on past this one once it goes.
    FLink->Hook = nullptr;
    THelpEvent& current = ApplicationHelpEvent();
    // When a later hook is current, its link still names this one; with Hook now null, calls
    // through it fall through to Saved.
    if (LinkOf(current) == FLink.get()) current = Living(FLink->Saved);
    HHLogLine("THookHelpSystem.Destroy");
}

bool THookHelpSystem::HelpHook(unsigned command, std::intptr_t data, bool& callHelp) {
    HHLogLine("THookHelpSystem.HelpHook(" + HelpCommandText(command) + ", " + std::to_string(data) + ")");
    // Every command answers true; callHelp stays false for the three handled commands and is set
    // to true for all others.
    callHelp = false;
    switch (command) {
    // The procedures run from copies: one may free the hook, and itself with it.
    case HELP_CONTEXT:
        if (ContextProc) {
            const std::function<void(int)> proc = ContextProc;
            proc(int(data));
        } else {
            ShowContextNumber(int(data));
        }
        break;
    case HELP_CONTEXTPOPUP:
        if (PopupContextProc) {
            const std::function<void(int, int, int)> proc = PopupContextProc;
            proc(int(data), FPopupX, FPopupY);
        } else {
            ShowContextNumber(int(data));
        }
        break;
    case HELP_SETPOPUP_POS:
        // The low 16 bits are x and the next 16 bits are y, each signed: data 0xFFFF0010 gives x
        // 16 and y -1. Both are kept for the next HELP_CONTEXTPOPUP.
        FPopupX = std::int16_t(std::uint16_t(std::uintptr_t(data) & 0xFFFF));
        FPopupY = std::int16_t(std::uint16_t((std::uintptr_t(data) >> 16) & 0xFFFF));
        break;
    default:
        callHelp = true;
        break;
    }
    return true;
}

void THookHelpSystem::ShowContextNumber(int context) {
    HHShowError(HHHelpContext(FHelpFile, context, FWindowDefinition, FHostKind));
}

}  // namespace cb::extras
