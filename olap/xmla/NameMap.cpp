/*
 * Converts member unique names between the server's form and the application's, adding or dropping
 * an All member's segment for each hierarchy registered through AddHierarchy; ToClient and
 * ToServer take the first registered entry that matches and otherwise return the name unchanged.
 * It also splits a path of bracketed parts to find its last part or its parent.
 */
#include "olap/xmla/NameMap.h"

namespace cb::olap::xmla {

namespace {

bool StartsWithPart(const std::string& name, const std::string& prefix) {
    // The prefix must be followed by ".[": "[Customer].[Europe]" starts with "[Customer]", while
    // "[CustomerX]" does not.
    return name.size() > prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0 &&
           name[prefix.size()] == '.' && name[prefix.size() + 1] == '[';
}

}  // namespace

void NameMap::AddHierarchy(const std::string& hierarchy, const std::string& allMember) {
    // Only an All member directly below its hierarchy's name has children
    // named without it.
    if (allMember.empty() || !StartsWithPart(allMember, hierarchy)) return;
    // The search starts inside the All part, so a further "].[" means the All member sits deeper
    // than one part below the hierarchy.
    if (allMember.find("].[", hierarchy.size() + 2) != std::string::npos) return;
    FEntries.push_back({hierarchy, allMember});
}

std::string NameMap::ToClient(const std::string& serverName) const {
    for (const Entry& e : FEntries) {
        // The All member itself stays as sent; "[Customer].[Europe]" becomes "[Customer].[All
        // Customers].[Europe]".
        if (StartsWithPart(serverName, e.hierarchy) && serverName != e.all)
            return e.all + serverName.substr(e.hierarchy.size());
    }
    return serverName;
}

std::string NameMap::ToServer(const std::string& clientName) const {
    for (const Entry& e : FEntries) {
        // Only names below the All member match, so the All member itself passes through
        // unchanged.
        if (StartsWithPart(clientName, e.all)) return e.hierarchy + clientName.substr(e.all.size());
    }
    return clientName;
}

namespace {

// Reads the bracketed parts from the front (inside brackets "]]" stands for
// "]"): the last part's text and where it begins. False when the name is
// not a path of bracketed parts.
bool ReadParts(const std::string& uniqueName, std::string& last, size_t& lastStart) {
    size_t i = 0;
    while (i < uniqueName.size()) {
        if (uniqueName[i] != '[') return false;
        std::string part;
        size_t j = i + 1;
        for (;; ++j) {
            if (j >= uniqueName.size()) return false;
            if (uniqueName[j] == ']') {
                // Inside a part, "]]" stands for one "]" and does not end the part.
                if (j + 1 < uniqueName.size() && uniqueName[j + 1] == ']') {
                    part += ']';
                    ++j;
                    continue;
                }
                break;
            }
            part += uniqueName[j];
        }
        last = std::move(part);
        lastStart = i;
        i = j + 1;
        if (i < uniqueName.size()) {
            if (uniqueName[i] != '.') return false;
            ++i;
        }
    }
    return !uniqueName.empty();
}

}  // namespace

std::string LastNamePart(const std::string& uniqueName) {
    std::string last;
    size_t start = 0;
    return ReadParts(uniqueName, last, start) ? last : uniqueName;
}

std::string ParentName(const std::string& uniqueName) {
    std::string last;
    size_t start = 0;
    // A start of 0 means the name has a single part, so it has no parent.
    if (!ReadParts(uniqueName, last, start) || start == 0) return {};
    // Subtracting one also drops the "." before the last part.
    return uniqueName.substr(0, start - 1);
}

}  // namespace cb::olap::xmla
