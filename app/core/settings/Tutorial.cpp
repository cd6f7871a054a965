/*
 * Reads the tutorial's steps from an INI file into a list that later calls read by index; each
 * load appends to the steps already held, and an index past the end gives one shared empty step.
 */
#include "app/core/settings/Tutorial.h"

#include "platform/rtl/IniFile.h"

#include <algorithm>
#include <exception>
#include <sys/stat.h>

namespace cb::app {

bool TTutorialStepList::LoadFromFile(const std::string& path, const TAppContext* context) {
    try {
        struct stat st {};
        // Checked before the INI file is opened, so a missing file counts as success with no steps
        // rather than as a read error.
        if (::stat(path.c_str(), &st) != 0) return true;  // no file: no steps
        cb::rtl::TMemIniFile ini(path);
        // A zero or negative count reads nothing; a count of, say, 5000 reads only
        // Step1..Step1000.
        int count = ini.ReadInteger("Setup", "TutorialSteps", 0);
        if (count > kMaxTutorialSteps) count = kMaxTutorialSteps;
        for (int i = 1; i <= count; ++i) {
            std::string section = "Step" + std::to_string(i);
            TTutorialStep step;
            step.HelpFileLocation = ini.ReadString(section, "HelpFileLocation", "");
            step.DisplayText = ini.ReadString(section, "DisplayText", "");
            step.Title = ini.ReadString(section, "Title", "");
            step.XLocation =
                std::clamp(ini.ReadInteger(section, "XLocation", -1), -kMaxTutorialOffset, kMaxTutorialOffset);
            step.YLocation =
                std::clamp(ini.ReadInteger(section, "YLocation", -1), -kMaxTutorialOffset, kMaxTutorialOffset);
            FSteps.push_back(std::move(step));
        }
        return true;
    } catch (const std::exception&) {
        // Without a context the failure shows only in the return value.
        if (context)
            context->ShowError("Unable to load the tutorial list from the file: " + path +
                               " . Please reinstall the application.");
        return false;
    }
}

const TTutorialStep& TTutorialStepList::GetStep(int index) const {
    static const TTutorialStep kEmpty;
    if (index < 0 || index >= Count()) return kEmpty;
    return FSteps[static_cast<size_t>(index)];
}

}  // namespace cb::app
