#pragma once
// Fixtures shared by the zip tests: generated corpora and quick inflation.
#include <cstdint>
#include <string>

namespace ziptest {

// Text of plain words and lines, reproducible from Seed.
std::string MakeText(std::size_t size, unsigned seed = 1);
// Bytes with the entropy of a cube file: little-endian ids and doubles with
// repeats, reproducible from Seed.
std::string MakeCubeLike(std::size_t size, unsigned seed = 2);
std::string MakeRandom(std::size_t size, unsigned seed = 3);
// Raw deflate through zlib; throws on a bad stream.
std::string Inflate(const std::string& raw, std::size_t expectedSize);
// Our deflate of Data at Level into a string.
std::string Deflate(const std::string& data, int level, bool allowWholeFileStore, bool* stored = nullptr,
                    bool* text = nullptr);
// Shell-quoted for the command line.
std::string Quote(const std::string& s);

}  // namespace ziptest

namespace ziptest {
// Runs a Python script with the Debian interpreter; returns its exit code,
// stdout and stderr in Out.
int RunPython(const std::string& script, std::string* out);
}  // namespace ziptest

namespace ziptest {
// While it lives, the calling thread opens files and folders as their
// permissions say also when it runs as root: its capabilities that override
// them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) are set aside. Throws when
// they cannot be.
class TPermissionsApply {
public:
    TPermissionsApply();
    ~TPermissionsApply();
    TPermissionsApply(const TPermissionsApply&) = delete;
    TPermissionsApply& operator=(const TPermissionsApply&) = delete;

private:
    bool FDropped = false;
};
}  // namespace ziptest
