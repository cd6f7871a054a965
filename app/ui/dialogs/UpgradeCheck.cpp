/*
 * Starts the upgrade check for an owner window. StartUpgradeCheck finds or creates one upgrade
 * component, sets it up from the settings through ConfigureUpgrader, points its windows at the
 * owner and starts the check. A component with an owner lives in a hidden holder object, a direct
 * child of the owner, so Qt frees it with the owner and FindUpgradeCheck can find it again by
 * name. Without an owner, one function-static component serves every ownerless start for the rest
 * of the run.
 */
#include "app/ui/dialogs/UpgradeCheck.h"

#include "app/core/base/AppInfo.h"
#include "app/core/settings/Config.h"
#include "app/ui/dialogs/Features.h"
#include "platform/os/UpgradeNames.h"
#include "upgrade/NetUpgrader.h"

#include <QObject>
#include <QWidget>

namespace cb::app {

namespace {

// Object name of the holder; FindUpgradeCheck looks for it among the owner's direct children, so a
// second start for the same owner reuses the first holder.
const char* const kHolderName = "cbUpgradeCheck";

// Keeps the upgrade component for as long as its owner lives.
class TUpgradeCheckHolder : public QObject {
public:
    explicit TUpgradeCheckHolder(QObject* owner) : QObject(owner) { setObjectName(kHolderName); }
    // Made with the holder and destroyed with it, so the component lives exactly as long as the
    // owner.
    std::unique_ptr<cb::upgrade::TNetUpgrader> Upgrader = std::make_unique<cb::upgrade::TNetUpgrader>();
};

}  // namespace

void ConfigureUpgrader(cb::upgrade::TNetUpgrader& upgrader, const TCubeBrowserConfig& config,
                       const TAppContext& context) {
    using namespace cb::upgrade;
    // Every setting is assigned on each call, so setting up a reused component replaces whatever
    // an earlier start set.
    upgrader.InfoFileURL = config.UpgradeInfoURL;
    upgrader.VersionDateAutoSet = false;
    upgrader.VersionNumber = "1";
    upgrader.SetAutoCheck(false);
    upgrader.MiscFilesUpgrade = TNetMiscFilesUpgradeBehavior::mfuAlwaysDownload;
    upgrader.InfoFile.UpgradeMethod = TNetUpgradeMethod::umUseExternalSetup;
    upgrader.ShowMessages = mAskUpgrade | mConnLost | mLostFile;
    upgrader.VersionControl = TNetUpgraderVersionControl::byDate;
    upgrader.Wizard.Enabled = true;
    upgrader.SetLanguage(TNetUpgraderLanguage::wlAuto);
    upgrader.Wizard.StayOnTop = true;
    upgrader.VersionDate = kUpgradeVersionDate;
    upgrader.ApplicationTitle = kProductName;
    upgrader.HandOverEnabled = config.UpgradeHandOver;
    upgrader.UpgraderProgram = TBaseConfig::GetApplicationPath() + cb::os::kUpgraderName;
    // The context is captured by value, so the handler keeps working after the caller's context
    // object is gone.
    upgrader.OnHandOverFailed = [context](TNetUpgrader&, const std::string& reason) {
        context.ShowError("The update was downloaded but not installed: " + reason +
                          ". The downloaded files are kept beside the program; " + kProductName + " goes on running.");
    };
}

cb::upgrade::TNetUpgrader* FindUpgradeCheck(const QObject* owner) {
    if (!owner) return nullptr;
    auto* holder = owner->findChild<TUpgradeCheckHolder*>(kHolderName, Qt::FindDirectChildrenOnly);
    return holder ? holder->Upgrader.get() : nullptr;
}

void StartUpgradeCheck(const TFeatureContext& context) {
    // No address: no check (the setting is a deployment's choice).
    if (!context.App.Config || context.App.Config->UpgradeInfoURL.empty()) return;
    cb::upgrade::TNetUpgrader* upgrader = FindUpgradeCheck(context.Owner);
    // Made on the first ownerless start and kept until the program exits; later ownerless starts
    // reuse it.
    static std::unique_ptr<cb::upgrade::TNetUpgrader> lone;  // without an owner: for the rest of the run
    if (!upgrader) {
        if (context.Owner) {
            // The owner becomes the holder's parent and deletes it along with itself; the
            // component is reached only through the holder.
            upgrader = (new TUpgradeCheckHolder(context.Owner))->Upgrader.get();
        } else {
            if (!lone) lone = std::make_unique<cb::upgrade::TNetUpgrader>();
            upgrader = lone.get();
        }
    }
    // Runs on every start, found component or new, so the check always uses the current settings.
    ConfigureUpgrader(*upgrader, *context.App.Config, context.App);
    // Its windows show over the owner, and its question once the owner shows.
    upgrader->ParentWindow = context.Owner;
    upgrader->CheckForUpdate();
}

}  // namespace cb::app
