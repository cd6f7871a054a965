/*
 * Loads and saves the program's settings: the themes and connection list, the keys of one ini
 * section, and the current theme, chosen by name. Each constructor runs LoadData, then
 * LoadSettings or SetDefaults, then ChooseCurrentTheme, and only then sets FSettingsPath.
 * SaveSettings writes back only keys whose text differs from FSavedValues, the baseline that both
 * LoadSettings and SaveSettings refresh.
 */
#include "app/core/settings/Config.h"

#include "app/core/base/Helpers.h"
#include "app/core/base/LogFile.h"
#include "platform/os/Files.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"

#include <filesystem>

namespace cb::app {

void TCubeBrowserConfig::SetLog(TLogFile* log) {
    FLog = log;
}

namespace {
const char* const kSection = "AppSettings";
const char* const kConnectionListFile = "tavo_browser_connection_list.con";
const char* const kThemesFile = "themes.ini";
}  // namespace

const char* const TCubeBrowserConfig::kMissingFilesMessage =
    "Required files appear to have been deleted or modified. Please reinstall Tavo Browser.";

std::string TBaseConfig::GetApplicationPath() {
    return EnsureTrailingBackslash(os::GetApplicationPath());
}

// The result moves elsewhere only when the folder exists but cannot be written. If the user folder
// cannot be made either, the unwritable folder is returned and fellBack stays false.
std::string TBaseConfig::GetSettingsFolder(const std::string& programFolder, bool* fellBack) {
    const std::string folder = EnsureTrailingBackslash(programFolder.empty() ? GetApplicationPath() : programFolder);
    if (fellBack) *fellBack = false;
    // A missing folder is kept: saving there fails and says so.
    if (!os::DirectoryExists(folder) || os::IsDirectoryWritable(folder)) return folder;
    const std::string user = os::GetUserConfigDirectory() + "cubebrowser/";
    if (!os::ForceDirectories(user)) return folder;  // nowhere better: saving reports the failure
    if (fellBack) *fellBack = true;
    return user;
}

// FSettingsFolder is computed from FDataFolder in this list. This works only because FDataFolder
// is declared before it in the class.
TCubeBrowserConfig::TCubeBrowserConfig(const std::string& settingsPath, const std::string& dataFolder)
    : FDataFolder(EnsureTrailingBackslash(dataFolder.empty() ? GetApplicationPath() : dataFolder)),
      FSettingsFolder(GetSettingsFolder(FDataFolder)) {
    LoadData(true);
    // Settings kept apart from the program start from the program's own
    // until they are first saved.
    std::error_code ec;
    // Example: the data folder is unwritable, so the settings folder is the user folder. While
    // settingsPath does not exist yet, the program's own app.ini is read instead.
    const bool own = FSettingsFolder == FDataFolder || std::filesystem::exists(settingsPath, ec);
    LoadSettings(own ? settingsPath : FDataFolder + "app.ini");
    // Runs after LoadSettings because it looks the theme up by the CurrentTheme name just read.
    ChooseCurrentTheme();
    FSettingsPath = settingsPath;
}

TCubeBrowserConfig::TCubeBrowserConfig(const std::string& settingsPath, const std::string& dataFolder, NoRead)
    : FDataFolder(EnsureTrailingBackslash(dataFolder.empty() ? GetApplicationPath() : dataFolder)),
      FSettingsFolder(GetSettingsFolder(FDataFolder)) {
    // The saved connections are read all the same: the next save writes
    // them back instead of an empty list.
    LoadData(true);
    // Nothing is read, so FSavedValues stays empty and the first save writes every key.
    SetDefaults();
    ChooseCurrentTheme();
    FSettingsPath = settingsPath;
}

std::unique_ptr<TCubeBrowserConfig> TCubeBrowserConfig::CreateDefault(const std::string& settingsPath,
                                                                      const std::string& dataFolder) {
    return std::make_unique<TCubeBrowserConfig>(settingsPath, dataFolder, NoRead{});
}

void TCubeBrowserConfig::LoadData(bool readConnections) {
    // Failures here leave what was read; they are not reported.
    if (readConnections) {
        // The list beside the settings; the one beside the program until
        // the settings folder has its own.
        const std::string own = FSettingsFolder + kConnectionListFile;
        // A list present in the settings folder wins. Otherwise the data folder's copy is read,
        // and the next SaveSettings writes it into the settings folder.
        FConnectionList.LoadFromFile(os::FileExists(own) ? own : FDataFolder + kConnectionListFile);
    }
    // Themes are read from the data folder, never from the settings folder.
    FThemeParser.LoadFromFile(FDataFolder + kThemesFile);
}

void TCubeBrowserConfig::SetCurrentTheme(TGridDisplayTheme* theme) {
    // Compares pointers, not names, so only an object the list holds becomes current.
    for (int i = 0; theme && i < GetThemeList()->GetCount(); ++i)
        if (GetThemeList()->GetTheme(i) == theme) {
            FCurrentTheme = theme;
            return;
        }
}

void TCubeBrowserConfig::ChooseCurrentTheme() {
    FCurrentTheme = GetThemeList()->FindByName(CurrentTheme);
    if (!FCurrentTheme) FCurrentTheme = GetThemeList()->GetTheme(0);
}

bool TCubeBrowserConfig::LoadSettings(const std::string& path) {
    try {
        rtl::TMemIniFile ini(path);
        ReopenLastCube = ini.ReadBool(kSection, "ReopenLastCube", false);
        LastCubeConnectionLocation = ini.ReadText(kSection, "LastCubeConnectionLocation", "");
        // The cast keeps the low eight bits, so a stored 300 reads as 44.
        LastCubeConnectionType = static_cast<std::uint8_t>(ini.ReadInteger(kSection, "LastCubeConnectionType", 0));
        ShowInstructionsOnOpen = ini.ReadBool(kSection, "ShowInstructionsOnOpen", false);
        StartMaxed = ini.ReadBool(kSection, "StartMaxed", false);
        CurrentTheme = ini.ReadText(kSection, "CurrentTheme", "Default");
        DontDisplayTutorialOnStartup = ini.ReadBool(kSection, "DontDisplayTutorialOnStartup", true);
        CommentHost = rtl::Trim(ini.ReadText(kSection, "CommentHost", ""));
        UpgradeInfoURL = rtl::Trim(ini.ReadText(kSection, "UpgradeInfoURL", ""));
        WebSite = rtl::Trim(ini.ReadText(kSection, "WebSite", ""));
        SupportMail = rtl::Trim(ini.ReadText(kSection, "SupportMail", ""));
        UpgradeHandOver = ini.ReadBool(kSection, "UpgradeHandOver", true);
        SupportAddress = rtl::Trim(ini.ReadText(kSection, "SupportAddress", ""));
        FSavedValues.clear();
        // Records each key's text exactly as SettingValues would write it; SaveSettings compares
        // against this baseline.
        for (const TSettingValue& v : SettingValues()) FSavedValues[v.Key] = v.Text;
    } catch (const std::exception&) {
        // A read error replaces everything with the defaults, and the cleared baseline makes the
        // next save write every key.
        SetDefaults();
        FSavedValues.clear();
    }
    return true;
}

std::vector<TCubeBrowserConfig::TSettingValue> TCubeBrowserConfig::SettingValues() const {
    // Flags are written as "1" or "0". The connection type goes through to_string as a number, so
    // 3 is written as "3".
    const auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    // In the order a new file lists them.
    return {
        {"ReopenLastCube", flag(ReopenLastCube), false},
        {"LastCubeConnectionLocation", LastCubeConnectionLocation, true},
        {"LastCubeConnectionType", std::to_string(LastCubeConnectionType), false},
        {"ShowInstructionsOnOpen", flag(ShowInstructionsOnOpen), false},
        {"StartMaxed", flag(StartMaxed), false},
        {"CurrentTheme", CurrentTheme, true},
        {"DontDisplayTutorialOnStartup", flag(DontDisplayTutorialOnStartup), false},
        // Kept so that settings moved to the user's folder still have them.
        {"CommentHost", CommentHost, true},
        {"UpgradeInfoURL", UpgradeInfoURL, true},
        {"WebSite", WebSite, true},
        {"SupportMail", SupportMail, true},
        {"UpgradeHandOver", flag(UpgradeHandOver), false},
        {"SupportAddress", SupportAddress, true},
    };
}

// These differ from the reading defaults: StartMaxed becomes true and DontDisplayTutorialOnStartup
// false.
void TCubeBrowserConfig::SetDefaults() {
    ReopenLastCube = false;
    LastCubeConnectionLocation.clear();
    LastCubeConnectionType = 0;
    SupportAddress.clear();
    StartMaxed = true;
    DontDisplayTutorialOnStartup = false;
    FCurrentTheme = GetThemeList()->GetTheme(0);
    if (FCurrentTheme) CurrentTheme = FCurrentTheme->Name;
}

bool TCubeBrowserConfig::SaveSettings() {
    try {
        std::error_code ec;
        const std::string path =
            std::filesystem::exists(FSettingsPath, ec) ? FSettingsPath : FSettingsFolder + "app.ini";
        if (FCurrentTheme) CurrentTheme = FCurrentTheme->Name;
        // Read again under the lock: a key another program changed since
        // this one read it keeps that change unless this one changed it too;
        // a missing key is written.
        const rtl::TFileLock lock(path);
        rtl::TMemIniFile ini(path);
        const std::vector<TSettingValue> values = SettingValues();
        for (const TSettingValue& v : values) {
            const auto saved = FSavedValues.find(v.Key);
            // Example: both programs read StartMaxed=0, and the other one saved 1. This one still
            // holds 0, equal to its baseline, so the file keeps 1. Had this one changed the value,
            // its own text would be written.
            if (ini.ValueExists(kSection, v.Key) && saved != FSavedValues.end() && saved->second == v.Text) continue;
            if (v.IsText)
                ini.WriteText(kSection, v.Key, v.Text);
            else
                ini.WriteString(kSection, v.Key, v.Text);
        }
        ini.UpdateFile();
        // The baseline becomes this program's texts, even where the file kept another program's
        // value.
        for (const TSettingValue& v : values) FSavedValues[v.Key] = v.Text;
        FConnectionList.SaveToFile(FSettingsFolder + kConnectionListFile);
        return true;
    } catch (const std::exception& e) {
        // FLog is null once the log is gone; then the failure shows only in the return value.
        if (FLog) FLog->WriteLine(std::string("Unable to save config settings. With error: ") + e.what());
        return false;
    }
}

}  // namespace cb::app
