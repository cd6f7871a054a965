#pragma once
// TNetUpgrader: checks a web server for a newer version of the program,
// downloads the files its information file lists next to the executable
// (as NAME.uTMP) and hands over to a separate upgrade program.
//
// The information file is plain text with keys "#name=value": url, url0,
// url1, ... (the files), version, date (m/d/yyyy), message ({...}, may span
// lines), method (0 self upgrade, 1 external setup, 2 open the address), and
// for each listed file an optional sha256 with the url key's suffix
// ("#sha256=" for "url", "#sha2560=" for "url0", ...). What is installed
// follows TrustDownload (DownloadTrust.h): nothing that an information file
// fetched over plain http lists, and of one fetched over https a file that
// came over https or whose SHA-256 matches; a request begun on https follows
// no redirect to plain http (the information file is then not read, a file
// not downloaded, and the user is told why). The hand-over runs from a
// private folder, with an argument list. Files the user skips are named on
// the wizard's last page; when every file was skipped there is nothing to
// install: the user is told so and nothing is handed over. The address of the redirect (method
// 2) is opened only when it is a web address. With HandOverEnabled off
// nothing is offered that would have to be installed.
//
// Every step that follows an answer of the server (and with it every
// question and message) runs between the user's gestures, never inside a
// query, a copy or another piece of work (cb::os::AfterWork); messages
// stand over the wizard while it shows, else over ParentWindow.
//
// Freed by one of its handlers, its windows' calls or its launcher (or by
// what those free: the window that owns it), the component waits until the
// call is over (platform/rtl/ObjectRef.h): the upgrade ends at once as a
// cancelled one does (the transfer stopped, the windows closed, the
// downloads removed), and nothing more of it runs.
#include "platform/rtl/ObjectRef.h"
#include "upgrade/NetHTTP.h"
#include "upgrade/UpgradeInfoFile.h"
#include "upgrade/UpgraderMessages.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QTimer;
class QWidget;

namespace cb::upgrade {

enum class TNetUpgradeMethod {
    umSelfUpgrade,
    umUseExternalSetup,
    umRedirectToURL
};
enum class TNetMiscFilesUpgradeBehavior {
    mfuAlwaysDownload,
    mfuOnlyIfSizeDifferent
};
enum class TNetUpgraderVersionControl {
    byDate,
    byNumber
};
enum TNetUpgraderShowMessage : unsigned {
    mAskUpgrade = 1 << 0,
    mConnLost = 1 << 1,
    mHostUnreachable = 1 << 2,
    mLostFile = 1 << 3,
    mNoInfoFile = 1 << 4,
    mNoUpdateAvailable = 1 << 5,
    mPasswordRequest = 1 << 6,
};

struct TNetUpgraderInfo {
    std::vector<std::string> Files;
    TNetUpgradeMethod UpgradeMethod = TNetUpgradeMethod::umSelfUpgrade;
    std::string UpgradeMsg;
};

struct TNetUpgraderWizard {
    bool Enabled = true;
    std::string Pic118x218;  // picture file shown on the wizard's left; empty: the default one
    bool StayOnTop = true;
    TNetUpgraderLanguage Language() const { return FLanguage; }
    // The language of the texts of every upgrade component and window of
    // the process (wlAuto: the user's).
    void SetLanguage(TNetUpgraderLanguage value) {
        FLanguage = value;
        SetUpgraderLanguage(value);
    }

private:
    TNetUpgraderLanguage FLanguage = TNetUpgraderLanguage::wlAuto;
};

class TNetUpgrader;

// The windows of an upgrade; the default shows Qt dialogs, tests give their own.
// Messages and questions stand over the wizard while it shows, else over
// the upgrader's ParentWindow.
class TNetUpgraderUI {
public:
    virtual ~TNetUpgraderUI() = default;
    virtual bool AskUpgrade(TNetUpgrader& upgrader, const std::string& upgradeMsg) = 0;
    virtual void ShowWizard(TNetUpgrader& upgrader) = 0;
    virtual void WizardFile(const std::string& url, const std::string& counter) = 0;
    virtual void WizardSize(const std::string& text) = 0;
    virtual void WizardProgress(int current, int total, const std::string& rate, const std::string& timeLeft) = 0;
    // Switches the wizard to its last page; closed runs once, when the
    // wizard has closed: true to install, false when the user cancelled the
    // upgrade there. Never after CloseWindows.
    virtual void WizardFinished(TNetUpgrader& upgrader, std::function<void(bool install)> closed) = 0;
    virtual void CloseWindows() = 0;
    virtual bool AskPassword(TNetUpgrader& upgrader, const std::string& fileName) = 0;
    virtual void ShowError(TNetUpgrader& upgrader, const std::string& text) = 0;
    virtual bool AskYesNo(TNetUpgrader& upgrader, const std::string& caption, const std::string& text) = 0;
};

// The Qt dialogs (created on first use).
std::unique_ptr<TNetUpgraderUI> MakeUpgraderDialogs();

class TNetUpgrader : public cb::rtl::TReferencedObject, public TNetLoginComponent {
public:
    TNetUpgrader();
    ~TNetUpgrader() override;

    void CheckForUpdate();
    bool IsBusy() const;
    // Stops the upgrade and removes what it downloaded (so do a lost
    // connection and freeing the component before the hand-over; a failed
    // hand-over keeps the downloads).
    void Abort();
    void StopTransfer();

    // The inherited user name and password also go to the HTTP client.
    void SetUsername(const std::string& value) override;
    void SetPassword(const std::string& value) override;
    std::string HTTPUsername() const { return GetUsername(); }
    void SetHTTPUsername(const std::string& value) { SetUsername(value); }
    std::string HTTPPassword() const { return GetPassword(); }
    void SetHTTPPassword(const std::string& value) { SetPassword(value); }

    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool value);
    const std::string& RestartParams() const { return FRestartParams; }
    void SetRestartParams(const std::string& value) { FRestartParams = value.empty() ? " " : value; }
    TNetHTTPProxy& Proxy() { return FHttp.Proxy; }
    TThreadPriority ThreadPriority() const { return FHttp.ThreadPriority(); }
    void SetThreadPriority(TThreadPriority value) { FHttp.SetThreadPriority(value); }
    void SetLanguage(TNetUpgraderLanguage value);

    TNetUpgraderInfo InfoFile;
    std::string InfoFileURL = "http://";
    TNetMiscFilesUpgradeBehavior MiscFilesUpgrade = TNetMiscFilesUpgradeBehavior::mfuAlwaysDownload;
    TNetUpgraderVersionControl VersionControl = TNetUpgraderVersionControl::byDate;
    std::string VersionDate;  // m/d/yyyy; today by default
    bool VersionDateAutoSet = true;
    std::string VersionNumber;
    unsigned ShowMessages = mAskUpgrade | mConnLost | mLostFile | mPasswordRequest;
    TNetUpgraderWizard Wizard;
    std::string ApplicationTitle = "Cube Browser";
    // The longest the information file and each listed file may take in all
    // (the connection, pauses and a slow line included): past it the
    // transfer stalled, and the upgrade ends as on a lost connection.
    int InfoFileTimeoutSeconds = 120;
    int DownloadTimeoutSeconds = 3600;

    // Hand-over: the upgrade program is copied from UpgraderProgram into a
    // private folder and started with an argument list by Launcher
    // (default: a process of its own). Turned off, a newer version is not
    // offered for download (a redirect to an address still is).
    bool HandOverEnabled = true;
    std::string UpgraderProgram;
    std::function<bool(const std::string& program, const std::vector<std::string>& args)> Launcher;
    // The folder downloads go to and the executable's path (default: the program's own).
    std::string ExecutableFolder;
    std::string ExecutablePath;
    // The windows; the Qt dialogs unless replaced.
    std::unique_ptr<TNetUpgraderUI> UI;
    // The window the upgrade's windows show over (not owned). While it is
    // not yet shown, the upgrade question waits for it.
    QPointer<QWidget> ParentWindow;

    // Events, on the user-interface thread.
    std::function<void(TNetUpgrader&, const std::string& upgradeMsg, TNetUpgradeMethod method,
                       const std::vector<std::string>& files, bool& canUpgrade)>
        OnBeginUpgrade;
    std::function<void(TNetUpgrader&)> OnEndUpgrade, OnLaterUpgrade, OnDoOwnCloseAppMethod, OnAfterRestart, OnAborted,
        OnConnLost, OnNoUpdateAvailable, OnNoInfoFile;
    std::function<void(TNetUpgrader&, const std::string& fileURL, std::int64_t fileSize, std::int64_t bytesRead,
                       int elapsedTime, int estimatedTimeLeft, std::uint8_t percentsDone,
                       std::uint8_t totalPercentsDone, float transferRate)>
        OnProgress;
    std::function<void(TNetUpgrader&, const std::string& fileURL, std::int64_t fileSize, cb::rtl::TDateTime fileTime,
                       bool& canUpgrade)>
        OnFileStart;
    std::function<void(TNetUpgrader&, const std::string& fileName)> OnFileDone;
    std::function<void(TNetUpgrader&, const std::string& uRL, const std::string& hostname)> OnHostUnreachable;
    std::function<void(TNetUpgrader&, const std::string& fileURL, int errorCode, bool& continueUpgrade)> OnLostFile;
    std::function<void(TNetUpgrader&, const std::string& realm, bool& tryAgain)> OnPasswordRequest;
    // A hand-over that could not run (the program keeps running).
    std::function<void(TNetUpgrader&, const std::string& reason)> OnHandOverFailed;
    // A newer version that is not offered: its information file came over
    // plain http, or the address to open is no web address (said with
    // mAskUpgrade, in place of the question).
    std::function<void(TNetUpgrader&, const std::string& reason)> OnNotOffered;
    // The upgrade program could not install the last upgrade it was handed
    // (it left a note beside the program, with the reason): the check that
    // finds the note says so with mAskUpgrade and ends there, so that the
    // same upgrade is not offered again in that run as if it had not been
    // tried. A downloaded file changed or removed before OK is one too.
    std::function<void(TNetUpgrader&, const std::string& reason)> OnNotInstalled;

    // Call once the program has started: OnAfterRestart when the first
    // argument is RestartParams.
    void Loaded(const std::vector<std::string>& arguments);

    // What the information file said (for callers and tests).
    const std::vector<std::string>& Files() const { return FFiles; }
    // The files the user skipped in this upgrade (by name), and the note of
    // the wizard's last page that says what was downloaded.
    const std::vector<std::string>& Skipped() const { return FSkipped; }
    std::string FinishedNote() const;
    // ApplicationTitle, or "<AppTitle>" when it is empty.
    std::string Title() const;
    TNetUpgradeMethod Method() const { return FMethod; }
    const std::string& HandOverFolder() const { return FHandOverFolder; }
    // Expires when the component is freed (for windows that call back later).
    std::weak_ptr<bool> AliveToken() const { return FAlive; }

    // The address the redirect opens ("http://" put in front when it names
    // no scheme).
    static std::string RedirectAddress(const std::string& listed);
    // A download's largest size.
    static constexpr std::int64_t kMaxDownloadSize = 256ll * 1024 * 1024;
    // A server's text in a message (an address, a file's name) is cut to
    // this many bytes, with an ellipsis: a line of a message box holds it.
    static constexpr std::size_t kMaxShownBytes = 96;
    // The HTTP client's certificates to trust, a file (empty: the system's).
    void SetCACertificates(const std::string& file) { FHttp.CACertificates = file; }

    // The information file's rules, usable on their own.
    static std::string InfoValue(const std::string& text, const std::string& key);
    static std::vector<std::string> InfoFiles(const std::string& text);
    bool IsNewer(const std::string& infoText) const;
    bool IsNewer(const TUpgradeInfoFile& info) const;
    static cb::rtl::TDateTime ParseVersionDate(const std::string& text, bool& valid);
    static std::string FormatVersionDate(cb::rtl::TDateTime date);

protected:
    // Taken away while a call is under way: the upgrade ends now, as a
    // cancelled one does; the deletion follows once the calls are over.
    void Withdraw() override;

private:
    // Calls an event through a copy, as a call under way; false when its
    // handler freed the component, which is then not touched again.
    template <class TEvent, class... TArgs>
    bool Fire(const TEvent& event, TArgs&&... args) {
        if (!event) return true;
        const std::weak_ptr<bool> alive = FAlive;
        const TEvent handler = event;
        {
            const cb::rtl::TCallDepth call;
            handler(*this, std::forward<TArgs>(args)...);
        }
        const std::shared_ptr<bool> still = alive.lock();
        return still && *still;
    }
    // Calls the windows (a caller's own, they may be) the same way; false
    // when the call freed the component.
    bool CallUI(const std::function<void(TNetUpgraderUI&)>& call);
    // Runs step once the HTTP client's event is over and no gesture is
    // under way; not once the upgrade stopped or the component went.
    void Later(std::function<void()> step);
    void SetCheckingPhase(bool infoPhase);
    void ParseInfoFile(const std::string& text);
    void AskUpgrade(const std::string& message);
    void DownloadNext(bool first);
    void EndUpgrade();
    void RemoveDownloads();
    // StopTransfer: false when the windows' closing freed the component.
    bool EndTransfer();
    // arguments: "+", the restart parameters and the method digit; for a
    // setup (method 1), then the file name of its download.
    void HandOver(const std::vector<std::string>& arguments);
    // Why the listed files cannot be installed as they stand (two of one
    // name, more than one setup); empty when they can.
    std::string Uninstallable() const;
    void UpdateCheckTimer();
    void TimerTick();
    // The message of a listed file that is not used (sha256: the
    // digest of its download); empty when it is.
    std::string Untrusted(const std::string& sha256, int index) const;
    // The note the upgrade program left of an upgrade it could not install,
    // removed as it is read ("" when there is none).
    std::string TakeFailureNote() const;
    // An upgrade handed over (the record kUpgradeHandedName) whose every
    // download (NAME.uTMP) is still beside the program, with no note and no
    // journal, was not installed, and its note could not be written: said
    // as a note is. The record goes; "" when there was none or the
    // downloads went. folder ends with "/".
    static std::string LeftDownloads(const std::string& folder);
    // The listed name of a download that is no longer what was downloaded
    // (changed or removed since); "" when all are.
    std::string ChangedDownload() const;
    // Says the upgrade was not installed; false when the event freed the
    // component.
    bool NotInstalled(const std::string& text);
    // Runs step once ParentWindow shows (true) when the windows would show
    // before it; false when they may show now.
    bool WaitForParentWindow(std::function<void()> step);
    void ConnectionEnded(TNetFailure failure);
    void HostUnreachable(const std::string& url);
    void NotStored(const std::string& reason);
    // A file that cannot be had or used: skip it and go on, or stop.
    void LostFile(int errorCode, const std::string& text = {});
    void NotOffered(const std::string& text);
    std::string LocalPathOf(const std::string& url) const;
    // The windows run the event loop, in which the component may go (its
    // owner window freed meanwhile): each of these is false when it went,
    // and the caller then touches nothing of it. Ask sets answer to the
    // window's answer; without windows it leaves answer as it was.
    bool Tell(const std::string& text);
    bool Ask(const std::function<bool(TNetUpgraderUI&)>& question, bool& answer);

    TNetHTTP FHttp;
    std::unique_ptr<QTimer> FTimer;
    bool FAutoCheck = false;
    bool FAborted = false;
    bool FTimerSuspended = false;
    bool FQuiet = false;
    bool FInfoPhase = false;
    TNetUpgradeMethod FMethod = TNetUpgradeMethod::umSelfUpgrade;
    std::vector<std::string> FFiles;
    std::vector<std::string> FChecksums;
    std::vector<std::string> FDownloaded;     // the files this check stored
    std::vector<std::string> FDigests;        // their SHA-256 when stored
    std::vector<std::string> FSkipped;        // the names of the files the user skipped
    std::string FInfoURL, FInfoEffectiveURL;  // the information file's, as last fetched
    std::string FCurrentURL;
    std::string FCurrentPath;
    int FIndex = 0;
    cb::rtl::TDateTime FLastModified = 0;
    std::string FRestartParams = "/afterupgrade";
    std::string FHandOverFolder;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace cb::upgrade
