#include "app/core/settings/OLAPConnectionList.h"

#include "platform/rtl/FileIO.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace cb::app {

namespace {
// A larger count is damage; sections beyond it are not looked for.
constexpr int kMaxConnections = 10000;
// A port is a 16-bit number (-1: none given); another is damage.
constexpr int kMaxPort = 65535;
}  // namespace

namespace {

// The n of a "Connection<n>" section name, 0 for any other name, -1 for a
// name of that shape that no count reaches ("Connection0",
// "Connection01", a number past the largest count): the list does not
// hold it, so the file is kept before it is written again.
int ConnectionNumber(const std::string& section) {
    static const std::string kPrefix = "connection";
    if (section.size() <= kPrefix.size() || rtl::LowerCase(section.substr(0, kPrefix.size())) != kPrefix) return 0;
    long long n = 0;
    for (std::size_t i = kPrefix.size(); i < section.size(); ++i) {
        if (section[i] < '0' || section[i] > '9') return 0;
        if (n <= kMaxConnections) n = n * 10 + (section[i] - '0');
    }
    if (section[kPrefix.size()] == '0' || n > kMaxConnections) return -1;
    return static_cast<int>(n);
}

// Whether every line of the file is one the list reads: a section header
// met once, a key met once in its section, a blank line or a comment. A
// line without "=" or a repeated key or section would be lost when the
// list is written again.
bool EveryLineRead(const std::string& path) {
    std::string text;
    if (!rtl::ReadFileBytes(path, text)) return true;
    std::set<std::string> sections, keys;
    std::size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < text.size()) {
        std::size_t e = text.find_first_of("\r\n", i);
        if (e == std::string::npos) e = text.size();
        const std::string line = rtl::Trim(text.substr(i, e - i));
        i = e + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            if (!sections
                     .insert(rtl::LowerCase(
                         rtl::Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1))))
                     .second)
                return false;
            keys.clear();
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || !keys.insert(rtl::LowerCase(rtl::Trim(line.substr(0, eq)))).second) return false;
    }
    return true;
}

// A line as the INI file reads it: a key's name in lower case, blanks
// around the name and the value dropped.
std::string LineAsRead(const std::string& raw) {
    const std::string line = rtl::Trim(raw);
    const std::size_t eq = line.find('=');
    if (line.empty() || line[0] == ';' || line[0] == '[' || eq == std::string::npos) return line;
    return rtl::LowerCase(rtl::Trim(line.substr(0, eq))) + "=" + rtl::Trim(line.substr(eq + 1));
}

// Whether a line of the old text that the list does not read (a comment, a
// key or section of a person's own, anything else) is not in the new text.
bool LinesLost(const std::string& oldText, const std::string& newText) {
    std::multiset<std::string> now;
    const auto eachLine = [](const std::string& text, const std::function<void(const std::string&)>& take) {
        std::size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        while (i < text.size()) {
            std::size_t e = text.find_first_of("\r\n", i);
            if (e == std::string::npos) e = text.size();
            take(text.substr(i, e - i));
            i = e + 1;
        }
    };
    eachLine(newText, [&](const std::string& line) { now.insert(LineAsRead(line)); });
    static const std::set<std::string> kConnectionKeys = {"connectionname", "connectionhost", "connectionport"};
    std::string section;
    bool lost = false;
    eachLine(oldText, [&](const std::string& raw) {
        const std::string line = LineAsRead(raw);
        if (lost || line.empty()) return;
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            section = rtl::Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            if (ConnectionNumber(section) != 0) return;  // numbered anew
        } else if (line[0] != ';' && line.find('=') != std::string::npos) {
            const std::string key = line.substr(0, line.find('='));
            if (rtl::LowerCase(section) == "connections" && key == "numconnections") return;
            if (ConnectionNumber(section) != 0 && kConnectionKeys.count(key)) return;
        }
        const auto it = now.find(line);
        if (it == now.end())
            lost = true;
        else
            now.erase(it);
    });
    return lost;
}

}  // namespace

bool TOLAPConnectionList::LoadFromFile(const std::string& path) {
    Clear();
    FLoadedFully = false;
    try {
        rtl::TMemIniFile ini(path);
        // Every numbered section, in number order.
        std::map<int, std::string> numbered;
        bool whole = true;
        for (const std::string& s : ini.ReadSections()) {
            const int n = ConnectionNumber(s);
            if (n > 0) numbered.emplace(n, s);
            if (n < 0) whole = false;
        }
        int count = 0;
        if (!ini.ValueExists("Connections", "NumConnections")) {
            whole = whole && numbered.empty();
            count = kMaxConnections;
        } else if (!rtl::TryStrToInt(ini.ReadString("Connections", "NumConnections", "0"), count) || count < 0 ||
                   count > kMaxConnections) {
            // A damaged count: read what is there.
            whole = false;
            count = kMaxConnections;
        }
        for (const auto& [n, s] : numbered) {
            if (n > count) {
                whole = false;
                break;
            }
            TOLAPConnection c;
            c.ConnectionName = ini.ReadText(s, "ConnectionName", "");
            c.ConnectionHost = ini.ReadText(s, "ConnectionHost", "");
            const std::string port = ini.ReadString(s, "ConnectionPort", "-1");
            if (!rtl::TryStrToInt(port, c.ConnectionPort) || c.ConnectionPort < -1 || c.ConnectionPort > kMaxPort) {
                c.ConnectionPort = -1;
                whole = false;
            }
            Add(c);
            FSections.back() = s;
        }
        FLoadedFully = whole && EveryLineRead(path);
        FBaseline.clear();
        for (const auto& c : FItems) FBaseline.push_back(*c);
        return true;
    } catch (const std::exception&) {
        FBaseline.clear();
        for (const auto& c : FItems) FBaseline.push_back(*c);
        return false;
    }
}

namespace {

// Takes one connection equal to c out of list; false when there is none.
bool TakeOut(std::vector<TOLAPConnection>& list, const TOLAPConnection& c) {
    const auto it = std::find(list.begin(), list.end(), c);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

bool TOLAPConnectionList::SaveToFile(const std::string& path) {
    try {
        // Read again under the lock: another program may have written the
        // file since it was loaded here.
        const rtl::TFileLock lock(path);
        TOLAPConnectionList there;
        if (!there.LoadFromFile(path)) return false;
        std::vector<TOLAPConnection> merged;
        std::vector<std::string> origins;  // the section of the file each came from ("": none)
        std::string old;
        const bool exists = rtl::ReadFileBytes(path, old);
        if (exists && !old.empty()) {
            // What stands there, less what this list lost, with what it gained.
            std::vector<TOLAPConnection> lost = FBaseline, gained;
            for (const auto& c : FItems)
                if (!TakeOut(lost, *c)) gained.push_back(*c);
            for (std::size_t i = 0; i < there.FItems.size(); ++i)
                if (!TakeOut(lost, *there.FItems[i])) {
                    merged.push_back(*there.FItems[i]);
                    origins.push_back(there.FSections[i]);
                }
            merged.insert(merged.end(), gained.begin(), gained.end());
        } else {
            // No list stands there (or only the lock's empty file): this one's.
            for (const auto& c : FItems) merged.push_back(*c);
        }
        origins.resize(merged.size());
        // The file as it stands, so that what the list does not read stays
        // where it is, as in app.ini: comments, keys and sections of a
        // person's own. The connections' sections are written anew, each
        // with the keys of its own its connection had. Built in memory and
        // written in one step, so the old file stays whole if writing fails.
        rtl::TMemIniFile ini(path);
        if (!exists || old.empty()) ini.SetText("");
        std::vector<std::vector<std::pair<std::string, std::string>>> ownKeys(merged.size());
        for (std::size_t i = 0; i < merged.size(); ++i) {
            if (origins[i].empty()) continue;
            for (const std::string& line : ini.ReadSectionValues(origins[i])) {
                const std::size_t eq = line.find('=');
                const std::string key = line.substr(0, eq);
                const std::string lower = rtl::LowerCase(key);
                if (eq == std::string::npos || lower == "connectionname" || lower == "connectionhost" ||
                    lower == "connectionport")
                    continue;
                ownKeys[i].emplace_back(key, line.substr(eq + 1));
            }
        }
        for (const std::string& s : ini.ReadSections())
            if (ConnectionNumber(s) != 0) ini.EraseSection(s);
        ini.WriteInteger("Connections", "NumConnections", static_cast<int>(merged.size()));
        for (std::size_t i = 0; i < merged.size(); ++i) {
            const TOLAPConnection& c = merged[i];
            const std::string s = "Connection" + std::to_string(i + 1);
            ini.WriteText(s, "ConnectionName", c.ConnectionName);
            ini.WriteText(s, "ConnectionHost", c.ConnectionHost);
            ini.WriteInteger(s, "ConnectionPort", c.ConnectionPort);
            for (const auto& [key, value] : ownKeys[i]) ini.WriteString(s, key, value);
        }
        // A file not read fully, or one holding what cannot stay (a comment
        // inside a section numbered anew), is kept before it is replaced:
        // what a person wrote there, not another program's rewrite of it.
        if (exists && !old.empty() && (!there.LoadedFully() || LinesLost(old, ini.GetText())))
            rtl::WriteFileAtomic(path + ".bak", old);
        ini.UpdateFile();
        // The list becomes what was written (its objects stay when nothing changed).
        bool same = merged.size() == FItems.size();
        for (std::size_t i = 0; same && i < merged.size(); ++i) same = merged[i] == *FItems[i];
        if (!same) {
            Clear();
            for (const auto& c : merged) Add(c);
        }
        FBaseline = std::move(merged);
        FLoadedFully = true;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TOLAPConnection* TOLAPConnectionList::GetConnection(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return FItems[static_cast<std::size_t>(index)].get();
}

void TOLAPConnectionList::Add(const TOLAPConnection& connection) {
    FItems.push_back(std::make_unique<TOLAPConnection>(connection));
    FSections.emplace_back();
}

}  // namespace cb::app
