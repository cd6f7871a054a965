#pragma once
// A private folder for the files a fuzz target writes: made under the
// temporary folder at the first call and removed, with what it holds, when
// the process ends normally.
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& FuzzScratchFolder() {
    // Never freed: the removal at exit still needs it.
    static const std::string* const kFolder = [] {
        std::string path = (std::filesystem::temp_directory_path() / "cb-fuzz-XXXXXX").string();
        if (!::mkdtemp(path.data())) std::abort();
        auto* kept = new std::string(path);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(FuzzScratchFolder(), ec);
        });
        return kept;
    }();
    return *kFolder;
}
