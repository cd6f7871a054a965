// libFuzzer target: the upgrade program's journal, of this version or the
// first (version 1). Any text is read or refused with EUpgradeError; a
// journal read is written back to the same journal, and every name in it is
// a plain name in the folder. Build with
// fuzz/build.sh, then:
//   ./fuzz_journal corpus_journal /work/main/fuzz/seeds/journal -max_total_time=600 -rss_limit_mb=2048 -timeout=5
#include "tools/upgrader/UpgradeFiles.h"
#include "tools/upgrader/UpgradeJournal.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace cb::upgrader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (IsFirstJournal(text)) {
        try {
            const FirstJournal first = ParseFirstJournal(text, "fuzz.journal");
            if (first.files.empty()) std::abort();
            for (const FirstJournalFile& f : first.files)
                if (!IsPlainTargetName(f.name)) std::abort();
        } catch (const EUpgradeError&) {}
        return 0;
    }
    try {
        const Journal journal = ParseJournal(text, "fuzz.journal");
        if (journal.files.empty()) std::abort();
        for (const JournalFile& f : journal.files)
            if (!IsPlainTargetName(f.name)) std::abort();
        const Journal again = ParseJournal(JournalText(journal), "fuzz.journal");
        if (again.back != journal.back || again.files.size() != journal.files.size()) std::abort();
        for (size_t i = 0; i < again.files.size(); ++i)
            if (again.files[i].name != journal.files[i].name || again.files[i].download != journal.files[i].download ||
                again.files[i].old != journal.files[i].old)
                std::abort();
    } catch (const EUpgradeError&) {}
    return 0;
}
