#pragma once
// A walk over a folder tree with wildcard masks. The start folder may hold
// wildcards itself: each of its wildcard parts matches folders one level
// deeper. Hits come back as full paths, folders with a trailing "/".
// Symbolic links to folders are not followed, so a walk always ends.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cb::zip {

class TDirSearch {
public:
    // Told of a folder that cannot be read (dir ends in "/"), with the
    // reason; true tries it again. Unset, such a folder is passed over.
    using TCannotOpen = std::function<bool(const std::string& dir, const std::string& reason)>;

    TDirSearch(const std::string& startDir, bool recurse, const std::string& fileMask, TCannotOpen cannotOpen = {});
    // The next hit; false at the end. size is filled in for files.
    bool Next(std::string& name, std::uint64_t& size);

private:
    struct TEntry {
        std::string Name;
        bool IsDir = false;
        std::uint64_t Size = 0;
    };
    struct TLevel {
        std::string Dir;  // ends in "/"
        std::string Mask;
        int WildLevel = -1;  // index into FDirMasks, -1 below them
        std::vector<TEntry> Entries;
        std::size_t Index = 0;
    };
    void Push(const std::string& dir, const std::string& mask, int wildLevel);

    std::vector<TLevel> FStack;
    std::vector<std::string> FDirMasks;
    std::string FFileMask;
    bool FRecurse;
    TCannotOpen FCannotOpen;
};

}  // namespace cb::zip
