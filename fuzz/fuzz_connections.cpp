// The saved server connections ("tavo_browser_connection_list.con") as the
// program reads and uses them: each connection becomes the server address
// the open-cube dialog lists and the analysis server client connects to,
// and the list saved reads back the same. Built with Qt by fuzz/build.sh,
// then:
//   ./fuzz_connections corpus_connections /work/main/fuzz/seeds/connections -max_total_time=600 -rss_limit_mb=2048 -timeout=10
#include "app/core/settings/OLAPConnectionList.h"
#include "app/ui/dialogs/OpenCubeDialog.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzScratch.h"
#include "olap/xmla/XmlaProvider.h"
#include "platform/rtl/FileIO.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = FuzzScratchFolder() + "/connections.con";
    std::remove((path + ".bak").c_str());
    cb::rtl::WriteFileAtomic(path, std::string(reinterpret_cast<const char*>(data), size));
    cb::app::TOLAPConnectionList list;
    if (!list.LoadFromFile(path)) return 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        const cb::app::TOLAPConnection& c = *list.GetConnection(i);
        if (c.ConnectionPort < -1 || c.ConnectionPort > 65535) std::abort();  // not a port
        try {
            (void)cb::olap::xmla::ServerAddress(cb::app::TfrmOpenCube::ServerNameOf(c));
        } catch (const std::exception&) {
            // an address the client refuses is told to the user
        }
    }
    // Saved (the old file kept beside it when it was not read whole) and
    // read back: the same connections.
    if (!list.SaveToFile(path)) return 0;
    cb::app::TOLAPConnectionList again;
    if (!again.LoadFromFile(path) || again.GetCount() != list.GetCount()) std::abort();
    for (int i = 0; i < list.GetCount(); ++i) {
        const cb::app::TOLAPConnection &a = *list.GetConnection(i), &b = *again.GetConnection(i);
        if (a.ConnectionName != b.ConnectionName || a.ConnectionHost != b.ConnectionHost ||
            a.ConnectionPort != b.ConnectionPort)
            std::abort();
    }
    return 0;
}
