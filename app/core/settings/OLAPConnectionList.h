#pragma once
// Saved analysis-server connections, carried in
// "tavo_browser_connection_list.con" from load to save.
#include <memory>
#include <string>
#include <vector>

namespace cb::app {

struct TOLAPConnection {
    std::string ConnectionName;
    std::string ConnectionHost;
    int ConnectionPort = -1;  // -1: not given

    bool operator==(const TOLAPConnection&) const = default;
};

class TOLAPConnectionList {
public:
    // Empties the list, then reads section "Connections" key
    // "NumConnections" and the sections "Connection1".."ConnectionN" that
    // exist (missing ones are skipped). A damaged count reads every
    // "Connection<n>" section there is, in number order. False when reading
    // failed; the connections read before the failure stay.
    bool LoadFromFile(const std::string& path);
    // Replaces the file's connections with the list, numbered from 1 in
    // list order; what the list does not read (comments, keys and sections
    // of a person's own) stays, a connection's own keys with it. The
    // file is locked and read again first: when another program wrote it
    // since the last load, what that one wrote stays, with the connections
    // this list gained since added and those it lost taken out (the list
    // becomes what was written). When the file as it stands cannot be read
    // fully (damaged count or port, sections beyond the count, a line
    // without "=", a key or section repeated), or holds a line that cannot
    // stay (a comment inside a section numbered anew), it is first
    // kept as path + ".bak"; a file that cannot be read at all is not
    // written. False when the file could not be written.
    bool SaveToFile(const std::string& path);
    // Whether the last load read the whole file (or found none).
    bool LoadedFully() const { return FLoadedFully; }

    // The connection at an index (0 .. count - 1), none outside.
    TOLAPConnection* GetConnection(int index) const;
    int GetCount() const { return static_cast<int>(FItems.size()); }
    void Add(const TOLAPConnection& connection);
    void Clear() {
        FItems.clear();
        FSections.clear();
    }

private:
    std::vector<std::unique_ptr<TOLAPConnection>> FItems;
    // The section of the file each connection was read from ("": added here).
    std::vector<std::string> FSections;
    // The list as last read or written: what changed since is this
    // program's.
    std::vector<TOLAPConnection> FBaseline;
    // Cleared by a load that lost something, set again once the list was
    // written.
    bool FLoadedFully = true;
};

}  // namespace cb::app
