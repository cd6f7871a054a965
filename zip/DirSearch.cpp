/*
 * Lists files and folders depth first: the constructor splits the start folder into a fixed prefix
 * and wildcard folder parts, and Push reads one folder's entries, sorted by name, onto FStack.
 * Next pops emptied levels and enters only folders that match the current wildcard part. Below the
 * last part it returns the files that match the file mask and, when recursing, the folders, each
 * pushed before it is returned so its contents come right after it.
 */
#include "zip/DirSearch.h"

#include "zip/Wildcard.h"
#include "zip/ZipUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace cb::zip {

TDirSearch::TDirSearch(const std::string& startDir, bool recurse, const std::string& fileMask, TCannotOpen cannotOpen)
    : FFileMask(fileMask), FRecurse(recurse), FCannotOpen(std::move(cannotOpen)) {
    // An empty start means the current folder; the trailing slash lets every part be cut out
    // between two slashes.
    std::string dir = startDir.empty() ? "./" : startDir;
    if (dir.back() != '/') dir += '/';
    // Folders are taken as they are named while they hold no wildcard
    // character or exist under their name ("a<b>" may be a folder here);
    // from the first one that does neither on, each part is a mask.
    std::string fixed = dir.front() == '/' ? "/" : "";
    std::size_t pos = fixed.size();
    while (pos < dir.size()) {
        const auto slash = dir.find('/', pos);
        const std::string part = dir.substr(pos, slash - pos);
        if (!part.empty()) {
            if (FDirMasks.empty() &&
                (part.find_first_of("*?<>|") == std::string::npos || GetFileInfo(fixed + part).IsDirectory))
                fixed += part + "/";
            else
                FDirMasks.push_back(part);
        }
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    if (fixed.empty()) fixed = "./";
    // With no masks the walk starts as a plain listing (WildLevel -1); otherwise it starts at
    // wildcard level 0 with the first folder mask.
    Push(fixed, FDirMasks.empty() ? FFileMask : FDirMasks[0], FDirMasks.empty() ? -1 : 0);
}

void TDirSearch::Push(const std::string& dir, const std::string& mask, int wildLevel) {
    TLevel level;
    level.Dir = dir;
    level.Mask = mask;
    level.WildLevel = wildLevel;
    DIR* d = ::opendir(dir.c_str());
    while (!d && FCannotOpen && FCannotOpen(dir, std::strerror(errno))) d = ::opendir(dir.c_str());
    if (d) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat lst {
            }, st{};
            const std::string full = dir + name;
            if (::lstat(full.c_str(), &lst) != 0) continue;
            TEntry entry;
            entry.Name = name;
            if (S_ISLNK(lst.st_mode)) {
                // A link to a file counts as the file; links to folders are left alone.
                if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
                entry.Size = static_cast<std::uint64_t>(st.st_size);
            } else if (S_ISDIR(lst.st_mode)) {
                entry.IsDir = true;
            } else if (S_ISREG(lst.st_mode)) {
                entry.Size = static_cast<std::uint64_t>(lst.st_size);
            } else {
                continue;
            }
            level.Entries.push_back(std::move(entry));
        }
        ::closedir(d);
    }
    std::sort(level.Entries.begin(), level.Entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; });
    FStack.push_back(std::move(level));
}

bool TDirSearch::Next(std::string& name, std::uint64_t& size) {
    while (!FStack.empty()) {
        TLevel& top = FStack.back();
        if (top.Index >= top.Entries.size()) {
            FStack.pop_back();
            continue;
        }
        // Copied, since Push below grows FStack and can leave top referring to storage that has
        // moved.
        const TEntry e = top.Entries[top.Index++];
        const std::string full = top.Dir + e.Name;
        if (top.WildLevel >= 0) {
            if (e.IsDir && WildcardMatch(top.Mask, e.Name)) {
                const int next = top.WildLevel + 1;
                if (next < static_cast<int>(FDirMasks.size()))
                    Push(full + "/", FDirMasks[static_cast<std::size_t>(next)], next);
                else
                    Push(full + "/", FFileMask, -1);
            }
            // At wildcard levels only folders count; files there are never returned.
            continue;
        }
        if (e.IsDir) {
            if (!FRecurse) continue;
            const std::string mask = top.Mask;
            Push(full + "/", mask, -1);
            name = full + "/";
            size = 0;
            return true;
        }
        // A name without a dot is tested as "name.", so a mask such as "*." picks out files that
        // have no extension.
        const std::string test = e.Name.find('.') == std::string::npos ? e.Name + "." : e.Name;
        if (WildcardMatch(top.Mask, test)) {
            name = full;
            size = e.Size;
            return true;
        }
    }
    name.clear();
    return false;
}

}  // namespace cb::zip
