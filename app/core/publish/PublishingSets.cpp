#include "app/core/publish/PublishingSets.h"

#include "app/core/publish/PublishReport.h"
#include "platform/os/RegistryStore.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace cb::app {

namespace {

const char* const kNotesKey = "\\Software\\Tavo\\Browser\\PublishingSets";

// The process that wrote a note, from its name "<pid>-<n>"; 0 for none.
long NoteOwner(const std::string& name) {
    char* end = nullptr;
    const long pid = std::strtol(name.c_str(), &end, 10);
    return end != name.c_str() && *end == '-' && pid > 0 ? pid : 0;
}

bool Runs(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

TPublishingSetNote::TPublishingSetNote(const std::string& folder) {
    static std::atomic<unsigned> next{0};
    const std::string name = std::to_string(::getpid()) + "-" + std::to_string(++next);
    try {
        cb::os::TRegistryStore store;
        if (!store.OpenKey(kNotesKey, true)) return;
        store.WriteString(name, folder);
        FName = name;
    } catch (const cb::rtl::Exception&) {}
}

TPublishingSetNote::~TPublishingSetNote() {
    if (FName.empty()) return;
    try {
        cb::os::TRegistryStore store;
        if (store.OpenKey(kNotesKey, false)) store.DeleteValue(FName);
    } catch (const cb::rtl::Exception&) {}
}

void FinishStoppedPublishing(std::vector<std::string>* said) {
    try {
        cb::os::TRegistryStore store;
        if (!store.OpenKey(kNotesKey, false)) return;
        for (const std::string& name : store.GetValueNames()) {
            const long pid = NoteOwner(name);
            if (pid == ::getpid() || (pid > 0 && Runs(pid))) continue;  // its set is still going in
            const std::string folder = store.ReadString(name);
            if (!folder.empty() && ::access(folder.c_str(), F_OK) == 0) {
                try {
                    cb::rtl::RemoveStaleTempFiles(folder + "/" + kReportChartFile, said);
                } catch (const cb::rtl::Exception& e) {
                    if (said) said->push_back(e.what());
                    continue;  // tried again at the next start
                }
            }
            store.DeleteValue(name);
        }
    } catch (const cb::rtl::Exception& e) {
        if (said) said->push_back(e.what());
    }
}

void FinishStoppedPublishingIn(const std::string& fileName) {
    try {
        cb::rtl::RemoveStaleTempFiles(fileName);
    } catch (const cb::rtl::Exception&) {}
}

}  // namespace cb::app
