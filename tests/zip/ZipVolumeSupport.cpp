/*
 * Turns numbered block files base.001, base.002, ... into text that tests compare. CountBlocks
 * finds how many blocks JoinAndList should join, and Md5Lines builds the text a correct join
 * should print.
 */
#include "tests/zip/ZipVolumeSupport.h"

#include "tests/common/TestSupport.h"
#include "tests/zip/ZipTestSupport.h"
#include "zip/ZipUtils.h"

#include <cstdio>
#include <filesystem>

namespace ziptest {

int CountBlocks(const std::string& base) {
    int n = 0;
    while (true) {
        char ext[16];
        // %3.3d pads to three digits, so n = 0 gives ".001"; counting stops at the first missing
        // number.
        std::snprintf(ext, sizeof ext, ".%3.3d", n + 1);
        if (!cb::zip::GetFileInfo(base + ext).Exists) return n;
        ++n;
    }
}

std::string JoinAndList(const std::string& root, const std::string& base, int blocks) {
    const std::string work = root + "join/";
    // Clearing the work folder keeps blocks from an earlier, longer join out of this one.
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    for (int v = 1; v <= blocks; ++v) {
        char from[16], to[16];
        std::snprintf(from, sizeof from, ".%3.3d", v);
        std::snprintf(to, sizeof to, ".z%2.2d", v);
        // Earlier blocks become s.z01, s.z02, ... and the last becomes s.zip, the split layout
        // that zip -s 0 reads; a single block becomes s.zip alone.
        std::filesystem::copy_file(root + base + from, work + "s" + (v == blocks ? std::string(".zip") : to));
    }
    std::string out;
    if (cbtest::runCommand("cd " + Quote(work) + " && zip -q -s 0 s.zip --out one.zip 2>&1", &out) != 0)
        return "zip could not join the blocks: " + out;
    if (cbtest::runCommand("unzip -tq " + Quote(work + "one.zip") + " 2>&1", &out) != 0)
        return "unzip -t finds the joined blocks damaged: " + out;
    // The result is only what the Python script prints.
    out.clear();
    if (RunPython("import zipfile, hashlib\n"
                  "z = zipfile.ZipFile(" +
                      Quote(work + "one.zip") +
                      ")\n"
                      "assert z.testzip() is None\n"
                      "for i in z.infolist(): print(i.filename, hashlib.md5(z.read(i)).hexdigest())\n",
                  &out) != 0)
        return "Python's zipfile finds the joined blocks damaged: " + out;
    return out;
}

std::string Md5Lines(const std::vector<std::string>& files) {
    std::string out;
    for (const auto& f : files) {
        std::string sum;
        cbtest::runCommand("md5sum " + Quote(f), &sum);
        // md5sum prints the 32-hex-digit digest first, so the first 32 characters are the digest.
        out += cb::zip::NameOf(f) + " " + sum.substr(0, 32) + "\n";
    }
    return out;
}

}  // namespace ziptest
