// libFuzzer target: the help file reader (TChmFile over chmlib). The first
// byte picks the mode:
//   0: the rest is a help file, opened, listed and read whole (from a file
//      in memory, memfd, under its /proc/self/fd name: nothing on disk);
//   1: the rest is the "#SYSTEM" object whose records name the default
//      topic and the contents file;
//   2: the rest is a contents file (a sitemap).
// Build with fuzz/build.sh, then:
//   ./fuzz_chm corpus_chm /work/main/fuzz/seeds/chm -max_total_time=600 -rss_limit_mb=2048 -timeout=5
#include "extras/ChmFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace cb::extras;

namespace {

// The help file's bytes under a name TChmFile can open.
std::string HelpFileOf(const uint8_t* data, size_t size) {
    static const int kFd = ::memfd_create("fuzz.chm", 0);
    if (kFd < 0 || ::ftruncate(kFd, 0) != 0) std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(kFd, data + done, size - done, off_t(done));
        if (n <= 0) std::abort();
        done += size_t(n);
    }
    return "/proc/self/fd/" + std::to_string(kFd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        try {
            const TChmFile help(HelpFileOf(data + 1, size - 1));
            size_t read = 0;
            for (const std::string& topic : help.Topics()) {
                if (++read > 64) break;
                try {
                    const auto text = help.Read(topic);
                    if (text && text->size() > TChmFile::kMaxObjectSize) std::abort();
                } catch (const EChmError&) {}
            }
            help.DefaultTopic();
            help.Contents();
        } catch (const EChmError&) {}
        break;
    case 1:
        for (unsigned code : {0u, 2u, 3u})
            if (ChmSystemRecord(rest, code).size() > rest.size()) std::abort();
        break;
    default:
        for (const auto& [name, topic] : ChmSitemapEntries(rest))
            if (topic.empty() || name.size() > rest.size() || topic.size() > rest.size()) std::abort();
    }
    return 0;
}
