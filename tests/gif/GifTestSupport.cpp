/*
 * Supplies the GIF tests with reference pixels and input files. RgbBytes flattens a QImage into
 * RGB triples. FixtureDir runs make_fixtures.py once per process into a shared folder, and Fixture
 * names files inside that folder. Gif2Rgb, PilRgb and PilRgbAll run outside readers over a file
 * and return their RGB bytes for comparison. When one of those commands fails, ADD_FAILURE reports
 * it and the test goes on with empty or partial bytes.
 */
#include "tests/gif/GifTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <unistd.h>

namespace giftest {

std::string RgbBytes(const QImage& source) {
    // Converting to RGB32 first lets pixel() give a plain colour for any source format, indexed
    // ones included. Alpha is dropped, so each pixel takes three bytes: a 20 x 10 picture gives
    // 600.
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    std::string s;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            s += char(qRed(c));
            s += char(qGreen(c));
            s += char(qBlue(c));
        }
    return s;
}

const std::string& FixtureDir() {
    // Made once per build and shared by the test processes: written to a
    // folder of its own, then renamed into place.
    namespace fs = std::filesystem;
    static const std::string kPath = [] {
        // One folder per version of the script, so that no process removes
        // a folder another one reads.
        const fs::path script = CB_SOURCE_DIR "/tests/gif/make_fixtures.py";
        // The folder name depends on the script's contents, so an edited script gets a new folder
        // while unchanged runs reuse the finished one.
        const std::string version = std::to_string(std::hash<std::string>{}(cbtest::readFile(script.string())));
        const fs::path dir = fs::path(CB_BIN_DIR).parent_path() / "tests" / ("gif-fixtures-" + version);
        // The done marker is written only after the script succeeds, so a folder without it is
        // never taken as complete.
        if (fs::exists(dir / "done")) return dir.string();
        std::error_code ec;
        // The process id keeps builders running at the same time out of each other's temporary
        // folder.
        const fs::path tmp = dir.string() + ".tmp" + std::to_string(::getpid());
        fs::remove_all(tmp, ec);
        fs::create_directories(tmp);
        if (cbtest::runCommand("/usr/bin/python3 " + script.string() + " " + tmp.string()) != 0) {
            ADD_FAILURE() << "making the fixtures failed";
            return tmp.string();
        }
        cbtest::writeFile((tmp / "done").string(), "");
        // Rename fails when dir already exists and leaves the other process's finished copy in
        // place; either way dir then holds a complete set.
        fs::rename(tmp, dir, ec);
        if (ec) fs::remove_all(tmp, ec);  // another process was first
        return dir.string();
    }();
    return kPath;
}

std::string Fixture(const std::string& name) {
    return FixtureDir() + "/" + name;
}

std::string Gif2Rgb(const std::string& file) {
    const std::string out = file + ".rgb";
    // The output lands beside the input as file.rgb and is read back whole.
    if (cbtest::runCommand("/usr/bin/gif2rgb -1 -o " + out + " " + file) != 0) {
        ADD_FAILURE() << "gif2rgb failed on " << file;
        return {};
    }
    return cbtest::readFile(out);
}

std::string PilRgb(const std::string& file, int frame) {
    std::string out;
    const std::string cmd = "/usr/bin/python3 -c \"import sys; from PIL import Image; im=Image.open('" + file +
                            "'); im.seek(" + std::to_string(frame) +
                            "); sys.stdout.buffer.write(im.convert('RGB').tobytes())\"";
    if (cbtest::runCommand(cmd, &out) != 0) ADD_FAILURE() << "PIL failed on " << file;
    return out;
}

std::vector<std::string> PilRgbAll(const std::vector<std::string>& files) {
    std::string list;
    for (const std::string& f : files) list += "'" + f + "',";
    // All files go through one interpreter run; each result is written next to its file with a
    // .pil suffix and read back in the order given.
    const std::string cmd = "/usr/bin/python3 -c \"from PIL import Image\nfor f in [" + list +
                            "]: open(f + '.pil', 'wb').write(Image.open(f).convert('RGB').tobytes())\"";
    if (cbtest::runCommand(cmd) != 0) ADD_FAILURE() << "PIL failed";
    std::vector<std::string> out;
    for (const std::string& f : files) out.push_back(cbtest::readFile(f + ".pil"));
    return out;
}

}  // namespace giftest
