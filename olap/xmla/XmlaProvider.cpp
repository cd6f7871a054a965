/*
 * Opens and shares ServerProvider sessions and lists a server's catalogs and cubes. A process-wide
 * map, guarded by a mutex, holds weak references keyed by the server's address and catalog, so a
 * session is shared only while something still uses it. A new provider is built outside the lock,
 * because building it questions the server.
 */
#include "olap/xmla/XmlaProvider.h"

#include "olap/adomd/Provider.h"
#include "olap/xmla/ServerProvider.h"

#include <map>
#include <mutex>

namespace cb::olap::xmla {

namespace {

std::mutex gSessionsLock;
std::map<std::string, std::weak_ptr<ServerProvider>> gSessions;  // by address and catalog

}  // namespace

std::shared_ptr<Provider> OpenServer(const std::string& server, const std::string& catalog, bool newSession) {
    // Keyed by the address ServerAddress produces, so different spellings of the same server can
    // share a session.
    const std::string key = ServerAddress(server) + '\n' + catalog;
    if (!newSession) {
        std::lock_guard guard(gSessionsLock);
        auto it = gSessions.find(key);
        if (it != gSessions.end())
            if (auto live = it->second.lock()) return live;
    }
    // Two threads may both build a provider for one key; the later one replaces the earlier in the
    // map.
    auto provider = std::make_shared<ServerProvider>(server, catalog);
    std::lock_guard guard(gSessionsLock);
    gSessions[key] = provider;
    // Entries whose providers are gone are dropped here.
    for (auto it = gSessions.begin(); it != gSessions.end();) it = it->second.expired() ? gSessions.erase(it) : ++it;
    return provider;
}

void RegisterProvider() {
    RegisterServerProvider(&OpenServer);
}

std::vector<std::string> ListCatalogs(const std::string& server) {
    Session session(server, {});
    std::vector<std::string> names;
    for (const Row& r : session.Discover("DBSCHEMA_CATALOGS")) names.push_back(r.Get("CATALOG_NAME"));
    return names;
}

std::vector<std::string> ListCubes(const std::string& server, const std::string& catalog) {
    // A provider of its own, not shared through the map, and gone once the names are read.
    ServerProvider provider(server, catalog);
    std::vector<std::string> names;
    for (const auto& c : provider.CubeDefs()) names.push_back(c->Name());
    return names;
}

}  // namespace cb::olap::xmla
