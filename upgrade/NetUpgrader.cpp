#include "upgrade/NetUpgrader.h"
#include "platform/rtl/Strings.h"

#include "platform/desktop/HeldInput.h"
#include "platform/desktop/Shell.h"
#include "platform/os/Files.h"
#include "platform/os/UpgradeNames.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"
#include "upgrade/DownloadTrust.h"
#include "upgrade/NetUtils.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace cb::upgrade {

namespace {

// Empty when the file cannot be read; read through the runtime's checked
// open, so a FIFO in the file's place does not hang the check.
std::string FileSha256(const std::string& path) {
    int fd = -1;
    try {
        fd = cb::rtl::OpenFileForReading(path);
    } catch (const cb::rtl::EInOutError&) {
        return {};
    }
    if (fd < 0) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return {};
        }
        if (n == 0) break;
        hash.addData(QByteArrayView(buffer, static_cast<qsizetype>(n)));
    }
    ::close(fd);
    return hash.result().toHex().toStdString();
}

std::string FileNameOf(const std::string& path) {
    auto p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

// The file name of an address's path: a "/" in its query or fragment
// separates no folders. Empty for an address that names no file.
std::string PathFileName(const std::string& url) {
    const std::string address = url.substr(0, url.find_first_of("?#"));
    const auto scheme = address.find("://");
    const auto path = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    const std::string name = path == std::string::npos ? std::string() : GetURLFileName(address.substr(path));
    return name == "." || name == ".." ? std::string() : name;
}

// A server's text (an address, a file's name) as a message shows it: at
// most kMaxShownBytes bytes, cut on a character's boundary with an ellipsis.
std::string Shown(std::string text) {
    if (text.size() <= TNetUpgrader::kMaxShownBytes) return text;
    std::size_t end = TNetUpgrader::kMaxShownBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text + "\u2026";
}

// How a listed file is named to the user.
std::string ShownName(const std::string& url) {
    const std::string name = PathFileName(url);
    return Shown(name.empty() ? url : name);
}

// Runs a step from the event loop once a window has shown.
class TWhenShown : public QObject {
public:
    TWhenShown(QWidget* window, std::function<void()> step) : QObject(window), FStep(std::move(step)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && FStep) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, std::move(FStep));
            FStep = nullptr;
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> FStep;
};

}  // namespace

TNetUpgrader::TNetUpgrader() {
    FHttp.Agent = "CubeBrowser upgrade component";
    FHttp.HideOutputFile = true;
    VersionDate = FormatVersionDate(cb::rtl::Date());
    ExecutablePath = cb::os::GetApplicationFileName();
    ExecutableFolder = cb::os::GetApplicationPath();
    Launcher = [](const std::string& program, const std::vector<std::string>& args) {
        return cb::os::StartProcess(program, args);
    };
    Wizard.SetLanguage(Wizard.Language());
    UI = MakeUpgraderDialogs();

    // The HTTP client's events note what happened; what follows runs later
    // (Later), when no gesture is under way.
    FHttp.OnHeaderInfo = [this](TNetCustomHTTP&, const std::string&, const std::string&, const std::string&,
                                const std::string&, std::int64_t length, cb::rtl::TDateTime,
                                cb::rtl::TDateTime modified, cb::rtl::TDateTime, bool& cont) {
        if (FInfoPhase) return;
        FLastModified = modified;
        if (!CallUI([&](TNetUpgraderUI& ui) { ui.WizardSize(FormatMessage(6, static_cast<double>(length) / 1024.0)); }))
            return;
        if (MiscFilesUpgrade == TNetMiscFilesUpgradeBehavior::mfuOnlyIfSizeDifferent && length != 0 &&
            FFiles.size() > 1) {
            std::string local = FCurrentPath.substr(0, FCurrentPath.size() - cb::os::kDownloadSuffix.size());
            if (cb::rtl::UpperCase(FileNameOf(local)) != cb::rtl::UpperCase(FileNameOf(ExecutablePath)) &&
                GetFileSize64(local) >= 0)
                cont = length != GetFileSize64(local);
        }
        const std::string url = FCurrentURL;
        Fire(OnFileStart, url, length, modified, cont);
    };
    FHttp.OnDone = [this](TNetCustomHTTP& http, const std::string&, std::int64_t, cb::rtl::TStream* stream) {
        if (FInfoPhase) {
            std::string text;
            if (stream) {
                text.resize(static_cast<size_t>(stream->Size()));
                stream->SetPosition(0);
                if (!text.empty()) stream->ReadBuffer(text.data(), text.size());
            }
            FInfoEffectiveURL = http.EffectiveURL();
            Later([this, text] { ParseInfoFile(text); });
            return;
        }
        const std::string sha256 = FileSha256(FCurrentPath);
        const std::string refused = Untrusted(sha256, FIndex);
        if (!refused.empty()) {
            std::remove(FCurrentPath.c_str());
            Later([this, refused] { LostFile(0, refused); });
            return;
        }
        FDownloaded.push_back(FCurrentPath);
        FDigests.push_back(sha256);
        if (FLastModified != 0) SetFileTimes(FCurrentPath, FLastModified, FLastModified, -1);
        const std::string path = FCurrentPath;
        if (!Fire(OnFileDone, path)) return;
        Later([this] { DownloadNext(false); });
    };
    FHttp.OnDoneInterrupted = [this](TNetCustomHTTP&) { Later([this] { DownloadNext(false); }); };
    FHttp.OnProgress = [this](TNetCustomHTTP& http, const std::string&, std::int64_t size, std::int64_t read,
                              int elapsed, int left, std::uint8_t percent, float rate, cb::rtl::TStream*) {
        // The body of an error answer ("not found") is no progress of the file.
        if (FInfoPhase || FFiles.empty() || http.StatusCode() < 200 || http.StatusCode() >= 300) return;
        auto count = static_cast<int>(FFiles.size());
        auto total = static_cast<std::uint8_t>(percent / count +
                                               PercentOf(static_cast<double>(FIndex), static_cast<double>(count)));
        const std::string url = FCurrentURL;
        if (!Fire(OnProgress, url, size, read, elapsed, left, percent, total, rate)) return;
        const int s = std::max(0, left);
        CallUI([&](TNetUpgraderUI& ui) {
            ui.WizardProgress(percent, total, FormatMessage(7, static_cast<double>(rate)),
                              FormatMessage(8, s / 3600, s / 60 % 60, s % 60));
        });
    };
    FHttp.OnConnLost = [this](TNetCustomHTTP& http, const std::string&, std::int64_t, std::int64_t, cb::rtl::TStream*) {
        const TNetFailure failure = http.LastFailure();
        Later([this, failure] { ConnectionEnded(failure); });
    };
    FHttp.OnHTTPError = [this](TNetCustomHTTP& http, int code, cb::rtl::TStream*) {
        // A redirect from https to plain http was not followed: said as what it is.
        const std::string refused =
            http.LastFailure() == TNetFailure::nfInsecureRedirect ? http.RefusedRedirect() : std::string();
        if (FInfoPhase) {
            const std::string url = http.URL;
            Later([this, refused, url] {
                if (!Fire(OnNoInfoFile)) return;
                if (!refused.empty()) {
                    if (ShowMessages & mAskUpgrade) Tell(FormatMessage(38, Shown(url).c_str(), Shown(refused).c_str()));
                } else if (ShowMessages & mNoInfoFile) {
                    Tell(LoadMessage(25));
                }
            });
            return;
        }
        if (!refused.empty()) {
            Later([this, refused] {
                LostFile(0, FormatMessage(39, ShownName(FCurrentURL).c_str(), Shown(refused).c_str()));
            });
            return;
        }
        Later([this, code] { LostFile(code); });
    };
    FHttp.OnHostUnreachable = [this](TNetCustomHTTP& http) {
        const std::string url = http.URL;
        Later([this, url] { HostUnreachable(url); });
    };
    FHttp.OnAnyError = [this](TNetCustomHTTP& http) {
        // A download that could not be stored (a full disk) has no other event.
        if (!http.LastOutputFailed() || FInfoPhase) return;
        const std::string reason = http.LastError();
        Later([this, reason] { NotStored(reason); });
    };
    FHttp.OnPasswordRequest = [this](TNetCustomHTTP& http, const std::string& realm, bool& again) {
        if (!Fire(OnPasswordRequest, realm, again)) return;
        if (!again && (ShowMessages & mPasswordRequest) && UI) {
            const std::string name = ShownName(http.URL);
            if (!Ask([&](TNetUpgraderUI& ui) { return ui.AskPassword(*this, name); }, again)) return;
            if (!again) Abort();
        }
    };
}

void TNetUpgrader::Later(std::function<void()> step) {
    std::weak_ptr<bool> alive = FAlive;
    cb::os::AfterWork(nullptr, [this, alive, step = std::move(step)] {
        if (auto a = alive.lock(); a && *a && !FAborted) step();
    });
}

TNetUpgrader::~TNetUpgrader() {
    *FAlive = false;
    SetAutoCheck(false);
    if (UI) UI->CloseWindows();
    RemoveDownloads();  // the program closes before the hand-over
}

void TNetUpgrader::Withdraw() {
    *FAlive = false;
    FAborted = true;
    SetAutoCheck(false);
    // The transfer ends here: an output file not yet complete goes with it.
    FHttp.Abort();
    if (UI) UI->CloseWindows();
    RemoveDownloads();
}

bool TNetUpgrader::CallUI(const std::function<void(TNetUpgraderUI&)>& call) {
    if (!UI) return true;
    const std::weak_ptr<bool> alive = FAlive;
    {
        const cb::rtl::TCallDepth depth;
        call(*UI);
    }
    const std::shared_ptr<bool> still = alive.lock();
    return still && *still;
}

void TNetUpgrader::SetUsername(const std::string& value) {
    TNetLoginComponent::SetUsername(value);
    FHttp.SetUsername(value);
}

void TNetUpgrader::SetPassword(const std::string& value) {
    TNetLoginComponent::SetPassword(value);
    FHttp.SetPassword(value);
}

void TNetUpgrader::SetLanguage(TNetUpgraderLanguage value) {
    Wizard.SetLanguage(value);
}

bool TNetUpgrader::IsBusy() const {
    return FHttp.IsBusy();
}

bool TNetUpgrader::Tell(const std::string& text) {
    bool unused = false;
    return Ask(
        [&](TNetUpgraderUI& ui) {
            ui.ShowError(*this, text);
            return true;
        },
        unused);
}

bool TNetUpgrader::Ask(const std::function<bool(TNetUpgraderUI&)>& question, bool& answer) {
    if (!UI) return true;
    const std::weak_ptr<bool> alive = FAlive;
    bool given = false;
    {
        const cb::rtl::TCallDepth call;
        given = question(*UI);
    }
    if (auto a = alive.lock(); !a || !*a) return false;
    answer = given;
    return true;
}

void TNetUpgrader::ConnectionEnded(TNetFailure failure) {
    // A listed file too large is that file's failure, not the connection's.
    if (!FInfoPhase && failure == TNetFailure::nfLargerThanAnnounced)
        return LostFile(0, FormatMessage(32, ShownName(FCurrentURL).c_str()));
    if (!FInfoPhase && failure == TNetFailure::nfTooLarge)
        return LostFile(
            0, FormatMessage(33, ShownName(FCurrentURL).c_str(), static_cast<int>(kMaxDownloadSize / (1024 * 1024))));
    if (!Fire(OnConnLost)) return;
    if ((ShowMessages & mConnLost) && !Tell(LoadMessage(31))) return;
    if (!EndTransfer()) return;
    RemoveDownloads();
}

void TNetUpgrader::HostUnreachable(const std::string& url) {
    const std::string host = GetURLHost(url);
    if (!Fire(OnHostUnreachable, url, host)) return;
    if (FQuiet) {
        FTimerSuspended = false;
        UpdateCheckTimer();
    } else if (ShowMessages & mHostUnreachable) {
        if (!Tell(FormatMessage(26, ("'http://" + host + "'").c_str()))) return;
    }
    if (!EndTransfer()) return;
    RemoveDownloads();
}

void TNetUpgrader::NotStored(const std::string& reason) {
    // Message 30, and why the system refused the file.
    bool cont = false;
    if (!Ask([&](TNetUpgraderUI& ui) { return ui.AskYesNo(*this, LoadMessage(0), LoadMessage(30) + "\r\r" + reason); },
             cont))
        return;
    if (cont) {
        FSkipped.push_back(ShownName(FCurrentURL));
        DownloadNext(false);
    } else {
        Abort();
    }
}

void TNetUpgrader::Abort() {
    FAborted = true;
    if (!EndTransfer()) return;
    RemoveDownloads();
    Fire(OnAborted);
}

void TNetUpgrader::RemoveDownloads() {
    // An upgrade that ends before its hand-over leaves nothing beside the
    // program that a later hand-over would take for its own.
    for (const std::string& path : FDownloaded) std::remove(path.c_str());
    FDownloaded.clear();
    FDigests.clear();
}

void TNetUpgrader::StopTransfer() {
    EndTransfer();
}

bool TNetUpgrader::EndTransfer() {
    FHttp.Abort();
    return CallUI([](TNetUpgraderUI& ui) { ui.CloseWindows(); });
}

void TNetUpgrader::SetCheckingPhase(bool infoPhase) {
    FInfoPhase = infoPhase;
    FHttp.UseCache = !infoPhase;
    // The information file comes into memory: no more of it than it may hold.
    // Listed files go to disk.
    FHttp.MaxMemorySize = infoPhase ? std::int64_t(TUpgradeInfoFile::kMaxSize) : kMaxDownloadSize;
    FHttp.MaxFileSize = kMaxDownloadSize;
    FHttp.TotalTimeoutSeconds = infoPhase ? InfoFileTimeoutSeconds : DownloadTimeoutSeconds;
}

void TNetUpgrader::CheckForUpdate() {
    FAborted = false;
    FQuiet = false;
    if (FHttp.IsBusy()) return;
    // The last upgrade was not installed: said, and not offered again as
    // if it had not been tried.
    if (const std::string reason = TakeFailureNote(); !reason.empty()) {
        // Said over the program's window, once that shows.
        const std::string text = FormatMessage(45, Title().c_str(), reason.c_str());
        if (!WaitForParentWindow([this, text] { NotInstalled(text); })) NotInstalled(text);
        return;
    }
    SetCheckingPhase(true);
    FInfoURL = InfoFileURL;
    FInfoEffectiveURL.clear();
    FHttp.URL = InfoFileURL;
    FHttp.OutputFileName.clear();
    FHttp.StartRequest();
}

std::string TNetUpgrader::InfoValue(const std::string& text, const std::string& key) {
    return TUpgradeInfoFile(text).Value(key);
}

std::vector<std::string> TNetUpgrader::InfoFiles(const std::string& text) {
    return TUpgradeInfoFile(text).Files();
}

cb::rtl::TDateTime TNetUpgrader::ParseVersionDate(const std::string& text, bool& valid) {
    valid = false;
    auto s1 = text.find('/');
    auto s2 = s1 == std::string::npos ? std::string::npos : text.find('/', s1 + 1);
    if (s2 != std::string::npos) {
        try {
            int m = std::stoi(text.substr(0, s1)), d = std::stoi(text.substr(s1 + 1, s2 - s1 - 1)),
                y = std::stoi(text.substr(s2 + 1));
            cb::rtl::TDateTime result;
            if (cb::rtl::TryEncodeDate(y, m, d, result)) {
                valid = true;
                return result;
            }
        } catch (...) {}
    }
    return cb::rtl::Date();
}

std::string TNetUpgrader::FormatVersionDate(cb::rtl::TDateTime date) {
    int y, m, d;
    cb::rtl::DecodeDate(date, y, m, d);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", m, d, y);
    return text;
}

bool TNetUpgrader::IsNewer(const std::string& infoText) const {
    return IsNewer(TUpgradeInfoFile(infoText));
}

bool TNetUpgrader::IsNewer(const TUpgradeInfoFile& info) const {
    if (VersionControl == TNetUpgraderVersionControl::byNumber)
        return CompareVersions(info.Value("version"), VersionNumber) > 0;
    bool mineValid, theirsValid;
    auto mine = ParseVersionDate(VersionDate, mineValid);
    auto theirs = ParseVersionDate(info.Value("date"), theirsValid);
    // a missing or malformed date on the server never counts as newer
    return theirsValid && mine < theirs;
}

void TNetUpgrader::ParseInfoFile(const std::string& text) {
    FFiles.clear();
    FChecksums.clear();
    std::optional<TUpgradeInfoFile> parsed;
    try {
        parsed.emplace(text);
    } catch (const EUpgradeInfoFile& e) {
        // Past the limits: no information file the program can use.
        if (!Fire(OnNoInfoFile)) return;
        if (ShowMessages & mNoInfoFile) Tell(e.what());
        return;
    }
    const TUpgradeInfoFile& info = *parsed;
    for (const auto& k : info.UrlKeys()) {
        std::string v = info.Value(k);
        if (v.empty()) continue;
        FFiles.push_back(v);
        FChecksums.push_back(cb::rtl::LowerCase(info.Value("sha256" + k.substr(3))));
    }
    if (FFiles.empty() || !IsNewer(info)) {
        if (!Fire(OnNoUpdateAvailable)) return;
        if (!FQuiet && (ShowMessages & mNoUpdateAvailable)) Tell(LoadMessage(24));
        return;
    }
    bool canUpgrade = true;
    std::string message = info.Value("message");
    std::string method = info.Value("method");
    FMethod = method.rfind('1', 0) == 0   ? TNetUpgradeMethod::umUseExternalSetup
              : method.rfind('2', 0) == 0 ? TNetUpgradeMethod::umRedirectToURL
                                          : TNetUpgradeMethod::umSelfUpgrade;
    const std::vector<std::string> files = FFiles;
    if (!Fire(OnBeginUpgrade, message, FMethod, files, canUpgrade)) return;
    // What would not be installed is not downloaded either.
    if (!HandOverEnabled && FMethod != TNetUpgradeMethod::umRedirectToURL) canUpgrade = false;
    if (!canUpgrade) {
        Fire(OnLaterUpgrade);
        return;
    }
    // What could not be opened or installed is not offered: the user is
    // told why instead of being asked.
    if (FMethod == TNetUpgradeMethod::umRedirectToURL) {
        if (!cb::os::IsWebAddress(RedirectAddress(FFiles.front())))
            return NotOffered(FormatMessage(37, Shown(FFiles.front()).c_str()));
    } else if (!CameOverHttps(FInfoURL, FInfoEffectiveURL)) {
        std::string secure = FInfoURL;
        if (cb::rtl::LowerCase(secure.substr(0, 7)) == "http://") secure = "https://" + secure.substr(7);
        return NotOffered(FormatMessage(36, ApplicationTitle.c_str(), secure.c_str()));
    }
    // A list the upgrade program could not install as it stands is refused
    // before anything is downloaded.
    if (const std::string refused = Uninstallable(); !refused.empty()) return NotOffered(refused);
    AskUpgrade(message);
}

std::string TNetUpgrader::Uninstallable() const {
    if (FMethod == TNetUpgradeMethod::umUseExternalSetup && FFiles.size() > 1)
        return FormatMessage(43, Title().c_str(), static_cast<int>(FFiles.size()));
    // The upgrade program would refuse it, after the downloads.
    for (const std::string& url : FFiles)
        if (const std::string name = PathFileName(url); cb::os::IsUpgradeProgramOwnName(name))
            return FormatMessage(44, Title().c_str(), Shown(name).c_str());
    if (FMethod != TNetUpgradeMethod::umSelfUpgrade) return {};
    // Each file takes the place of its name beside the program: two of one
    // name would be downloaded over each other.
    std::vector<std::string> names;
    for (const std::string& url : FFiles) {
        const std::string name = PathFileName(url);
        if (!name.empty() && std::find(names.begin(), names.end(), name) != names.end())
            return FormatMessage(42, Title().c_str(), Shown(name).c_str());
        names.push_back(name);
    }
    return {};
}

std::string TNetUpgrader::Title() const {
    return ApplicationTitle.empty() ? AppTitlePlaceholder() : ApplicationTitle;
}

std::string TNetUpgrader::FinishedNote() const {
    if (FSkipped.empty()) return FormatMessage(10, Title().c_str());
    std::string names;
    for (const std::string& name : FSkipped) names += (names.empty() ? "" : ", ") + name;
    return FormatMessage(41, Title().c_str(), names.c_str());
}

void TNetUpgrader::NotOffered(const std::string& text) {
    if (!Fire(OnNotOffered, text)) return;
    if (ShowMessages & mAskUpgrade) Tell(text);
}

std::string TNetUpgrader::RedirectAddress(const std::string& listed) {
    return listed.find("://") == std::string::npos ? "http://" + listed : listed;
}

void TNetUpgrader::AskUpgrade(const std::string& message) {
    if (ShowMessages & mAskUpgrade) {
        // The question shows over its window: not before that is shown.
        if (WaitForParentWindow([this, message] { AskUpgrade(message); })) return;
        bool yes = false;
        if (!Ask([&](TNetUpgraderUI& ui) { return ui.AskUpgrade(*this, message); }, yes)) return;
        // Stopped while it asked: nothing follows.
        if (FAborted) return;
        if (!yes) {
            Fire(OnLaterUpgrade);
            return;
        }
    }
    if (FMethod == TNetUpgradeMethod::umRedirectToURL) {
        OpenURL(FFiles.front(), true);
        return;
    }
    DownloadNext(true);
}

std::string TNetUpgrader::LocalPathOf(const std::string& url) const {
    std::string folder = ExecutableFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string name = PathFileName(url);
    if (name.empty()) return {};
    return folder + name + cb::os::kDownloadSuffix;
}

void TNetUpgrader::DownloadNext(bool first) {
    if (FAborted) return;
    if (first) {
        SetCheckingPhase(false);
        FIndex = 0;
        FDownloaded.clear();
        FDigests.clear();
        FSkipped.clear();
        if (Wizard.Enabled && !CallUI([this](TNetUpgraderUI& ui) { ui.ShowWizard(*this); })) return;
    } else {
        ++FIndex;
    }
    auto count = static_cast<int>(FFiles.size());
    if (FIndex < count) {
        FCurrentURL = FFiles[static_cast<size_t>(FIndex)];
        const std::string counter = FormatMessage(9, FIndex + 1, count);
        if (!CallUI([&](TNetUpgraderUI& ui) { ui.WizardFile(FCurrentURL, counter); })) return;
        if (FAborted) return;
        FCurrentPath = LocalPathOf(FCurrentURL);
        if (FCurrentPath.empty()) {
            LostFile(0);
            return;
        }
        FLastModified = 0;
        FHttp.URL = FCurrentURL;
        FHttp.OutputFileName = FCurrentPath;
        FHttp.StartRequest();
        return;
    }
    // Every file skipped: nothing to hand over. Said, and the upgrade ends
    // as a declined one does.
    if (FDownloaded.empty()) {
        if (Tell(FormatMessage(40, Title().c_str()))) Abort();
        return;
    }
    // The wizard's last page waits for OK, or for the question that ends it.
    if (Wizard.Enabled && UI) {
        std::weak_ptr<bool> alive = FAlive;
        CallUI([this, alive](TNetUpgraderUI& ui) {
            ui.WizardFinished(*this, [this, alive](bool install) {
                if (auto a = alive.lock(); !a || !*a) return;
                if (install)
                    EndUpgrade();
                else
                    Abort();
            });
        });
        return;
    }
    EndUpgrade();
}

void TNetUpgrader::EndUpgrade() {
    if (FAborted) return;
    // What waited for OK beside the program is what was downloaded, or it
    // is not installed.
    if (const std::string changed = ChangedDownload(); !changed.empty()) {
        if (NotInstalled(FormatMessage(46, Shown(changed).c_str(), Title().c_str())) && !FAborted) Abort();
        return;
    }
    // The files to put in place, or the setup to run, are the listed ones
    // downloaded, named to the upgrade program, never whatever it finds
    // beside the program.
    std::vector<std::string> arguments{"+" + FRestartParams + std::to_string(static_cast<int>(FMethod))};
    if (FMethod == TNetUpgradeMethod::umUseExternalSetup && !FDownloaded.empty()) {
        // The upgrade program runs the setup only while it is still that file.
        arguments.push_back(FileNameOf(FDownloaded.front()));
        if (!FDigests.front().empty()) arguments.push_back("--sha256=" + FDigests.front());
    } else
        for (const std::string& path : FDownloaded) arguments.push_back(FileNameOf(path));
    // Freed or stopped by the event, it removes the downloads as any upgrade
    // that ends before its hand-over does.
    if (!Fire(OnEndUpgrade) || FAborted) return;
    // The downloads are the upgrade program's now, or kept for another try.
    FDownloaded.clear();
    FDigests.clear();
    HandOver(arguments);
}

std::string TNetUpgrader::ChangedDownload() const {
    for (size_t i = 0; i < FDownloaded.size(); ++i)
        if (FDigests[i].empty() || FileSha256(FDownloaded[i]) != FDigests[i]) {
            const std::string name = FileNameOf(FDownloaded[i]);
            return name.substr(0, name.size() - cb::os::kDownloadSuffix.size());
        }
    return {};
}

std::string TNetUpgrader::TakeFailureNote() const {
    std::string folder = ExecutableFolder;
    if (folder.empty()) return {};
    if (folder.back() != '/') folder += '/';
    const std::string path = folder + cb::os::kUpgradeFailedName;
    // The upgrade program's own text, read through the checked open (no
    // FIFO hangs the check) and only so much of it as a message shows.
    constexpr size_t kMaxNote = 4096;
    std::string text;
    try {
        const int fd = cb::rtl::OpenFileForReading(path);
        if (fd < 0) return LeftDownloads(folder);
        char buffer[kMaxNote];
        while (text.size() < kMaxNote) {
            const ssize_t n = ::read(fd, buffer, kMaxNote - text.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
    } catch (const cb::rtl::EInOutError&) {
        return {};
    }
    ::unlink(path.c_str());
    ::unlink((folder + cb::os::kUpgradeHandedName).c_str());
    // Whole characters of its lines, none of its control characters.
    text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32 && c != '\n') c = ' ';
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "(no reason given)" : text;
}

std::string TNetUpgrader::LeftDownloads(const std::string& folder) {
    const std::string record = folder + cb::os::kUpgradeHandedName;
    std::ifstream in(record);
    if (!in) return {};
    std::vector<std::string> handed;
    for (std::string line; handed.size() < 16384 && std::getline(in, line);)
        if (!line.empty()) handed.push_back(line);
    in.close();
    ::unlink(record.c_str());
    // A set the upgrade program left half way has its journal: the program
    // finishes it at its start and says so.
    std::error_code ec;
    if (handed.empty() ||
        std::filesystem::exists(std::filesystem::symlink_status(folder + cb::os::kUpgradeJournalName, ec)) ||
        std::filesystem::exists(std::filesystem::symlink_status(folder + cb::os::kUpgradeJournalName + ".new", ec)))
        return {};
    std::string names;
    for (const std::string& name : handed) {
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(folder + name, ec))) return {};
        names += (names.empty() ? "" : ", ") + name;
    }
    return "the upgrade program left every download beside the program (" + names +
           ") and no note of why: it could not write one (is the disk full?)";
}

bool TNetUpgrader::NotInstalled(const std::string& text) {
    if (!Fire(OnNotInstalled, text)) return false;
    return !(ShowMessages & mAskUpgrade) || Tell(text);
}

bool TNetUpgrader::WaitForParentWindow(std::function<void()> step) {
    if (!UI || !ParentWindow || ParentWindow->isVisible()) return false;
    std::weak_ptr<bool> alive = FAlive;
    new TWhenShown(ParentWindow, [this, alive, step = std::move(step)] {
        if (auto a = alive.lock(); a && *a) Later(step);
    });
    return true;
}

std::string TNetUpgrader::Untrusted(const std::string& sha256, int index) const {
    const auto i = static_cast<size_t>(index);
    const TDownloadOrigin origin{FInfoURL, FInfoEffectiveURL, FFiles[i], FHttp.EffectiveURL(), FChecksums[i]};
    const std::string name = ShownName(FFiles[i]);
    switch (TrustDownload(origin, [&] { return sha256; })) {
    case TDownloadTrust::dtTrusted:
        return {};
    case TDownloadTrust::dtChecksumDiffers:
        return FormatMessage(34, name.c_str());
    case TDownloadTrust::dtFileNotSecure:
    case TDownloadTrust::dtInfoNotSecure:  // not downloaded at all: ParseInfoFile says so
        break;
    }
    return FormatMessage(35, name.c_str());
}

void TNetUpgrader::LostFile(int errorCode, const std::string& text) {
    bool cont = false;
    const std::string url = FCurrentURL;
    if (!Fire(OnLostFile, url, errorCode, cont)) return;
    if (ShowMessages & mLostFile) {
        const std::string caption = errorCode ? LoadMessage(21) + " #" + std::to_string(errorCode) : LoadMessage(21);
        const std::string question = text.empty() ? FormatMessage(28, ShownName(FCurrentURL).c_str()) : text;
        if (!Ask([&](TNetUpgraderUI& ui) { return ui.AskYesNo(*this, caption, question); }, cont)) return;
    }
    if (cont) {
        FSkipped.push_back(ShownName(FCurrentURL));
        DownloadNext(false);
    } else {
        Abort();
    }
}

void TNetUpgrader::HandOver(const std::vector<std::string>& arguments) {
    auto fail = [this](const std::string& reason) { Fire(OnHandOverFailed, reason); };
    if (!HandOverEnabled) return fail("The hand-over to the upgrade program is turned off");
    struct stat st {};
    if (UpgraderProgram.empty() || ::stat(UpgraderProgram.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail("The upgrade program \"" + UpgraderProgram + "\" is missing");
    std::string dirTemplate = GetTempDir() + "cb-upgrade-XXXXXX";
    if (!::mkdtemp(dirTemplate.data())) return fail("Cannot create a private folder for the upgrade program");
    FHandOverFolder = dirTemplate;
    std::string program = FHandOverFolder + "/Upgrader3";
    std::error_code ec;
    std::filesystem::copy_file(UpgraderProgram, program, ec);
    if (ec || ::chmod(program.c_str(), 0700) != 0) return fail("Cannot write the upgrade program to " + program);
    std::vector<std::string> args{ExecutablePath};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // What is handed over, for the next check to learn of a failure whose
    // note could not be written (a full disk); the upgrade program removes
    // it once the downloads are in place.
    if (!ExecutableFolder.empty()) {
        std::string record;
        for (const std::string& a : arguments)
            if (a.size() > cb::os::kDownloadSuffix.size() &&
                a.compare(a.size() - cb::os::kDownloadSuffix.size(), std::string::npos, cb::os::kDownloadSuffix) == 0)
                record += a + "\n";
        const std::string folder = ExecutableFolder.back() == '/' ? ExecutableFolder : ExecutableFolder + "/";
        std::ofstream(folder + cb::os::kUpgradeHandedName, std::ios::trunc) << record;
    }
    bool launched = false;
    if (Launcher) {
        // The caller's launcher is called out to as the events are, through
        // a copy: it may free the component.
        const std::weak_ptr<bool> alive = FAlive;
        const auto launcher = Launcher;
        {
            const cb::rtl::TCallDepth call;
            launched = launcher(program, args);
        }
        if (auto a = alive.lock(); !a || !*a) return;
    }
    if (!launched) return fail("Cannot start the upgrade program " + program);
    if (OnDoOwnCloseAppMethod)
        Fire(OnDoOwnCloseAppMethod);
    else
        CloseApplication();
}

void TNetUpgrader::SetAutoCheck(bool value) {
    if (FAutoCheck == value) return;
    FAutoCheck = value;
    UpdateCheckTimer();
}

void TNetUpgrader::UpdateCheckTimer() {
    if (FTimer) FTimer->stop();
    if (!FAutoCheck || FTimerSuspended) return;
    if (!FTimer) {
        FTimer = std::make_unique<QTimer>();
        QObject::connect(FTimer.get(), &QTimer::timeout, [this] { TimerTick(); });
    }
    FTimer->start(10000);
}

void TNetUpgrader::TimerTick() {
    if (!IsOnline() || !FAutoCheck) return;
    FTimerSuspended = true;
    UpdateCheckTimer();
    // The check may say something at once (an upgrade that was not
    // installed), in a window during which the component may go.
    const std::weak_ptr<bool> alive = FAlive;
    CheckForUpdate();
    if (auto a = alive.lock(); !a || !*a) return;
    FQuiet = true;
}

void TNetUpgrader::Loaded(const std::vector<std::string>& arguments) {
    if (!arguments.empty() && arguments[0] == FRestartParams) Fire(OnAfterRestart);
}

}  // namespace cb::upgrade
