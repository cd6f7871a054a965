#pragma once
// Reports as the office program lays them out: a document converted to PDF
// by LibreOffice (a PDF as it is), its page pictures kept beside the build
// for a person to look at, and its words with their places on the pages;
// and publishing the program's view through its dialog.
#include "MainWindowTestSupport.h"
#include "app/ui/dialogs/PublishDialog.h"
#include "tests/common/ModalSupport.h"
#include "tests/common/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace cbtest {

struct TWord {
    int Page = 0;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    std::string Text;
};

// The PDF LibreOffice makes of the document (a PDF stays as it is), beside
// it; pictures of its first pictures pages (0: all) are kept.
inline std::string LaidOut(const std::string& file, int pictures = 0) {
    const std::filesystem::path path(file);
    const std::string shotFolder = std::string(CB_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(shotFolder);
    const std::string shots = shotFolder + "/report-" + path.filename().string();
    const std::string last = pictures > 0 ? " -l " + std::to_string(pictures) : std::string();
    if (path.extension() == ".pdf") {
        cbtest::runCommand("pdftoppm -png -r 60" + last + " '" + file + "' '" + shots + "' 2>/dev/null");
        return file;
    }
    const std::string folder = path.parent_path().string();
    const std::string profile = folder + "/lo-profile";
    std::string out;
    EXPECT_EQ(cbtest::runCommand("soffice -env:UserInstallation=" + cbtest::officeProfile(profile) +
                                     " --headless --convert-to pdf --outdir '" + folder + "' '" + file + "' 2>&1",
                                 &out),
              0)
        << out;
    std::filesystem::remove_all(profile);
    const std::string pdf = (path.parent_path() / path.stem()).string() + ".pdf";
    EXPECT_TRUE(std::filesystem::exists(pdf)) << out;
    // Page pictures, kept for a person to look at.
    cbtest::runCommand("pdftoppm -png -r 60" + last + " '" + pdf + "' '" + shots + "' 2>/dev/null");
    return pdf;
}

// Every word of the PDF with its box (points from the page's top left).
inline std::vector<TWord> Words(const std::string& pdf) {
    std::string html;
    EXPECT_EQ(cbtest::runCommand("pdftotext -bbox '" + pdf + "' - 2>/dev/null", &html), 0);
    std::vector<TWord> words;
    static const std::regex kWord(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    int page = 0;
    std::istringstream lines(html);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("<page ") != std::string::npos) ++page;
        std::smatch m;
        if (std::regex_search(line, m, kWord))
            words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    return words;
}

inline int Pages(const std::vector<TWord>& words) {
    int pages = 0;
    for (const TWord& w : words) pages = std::max(pages, w.Page);
    return pages;
}

// The words of a text of several words side by side on one line; a box of
// the first word's start and the last one's end. None: Text stays empty.
inline std::vector<TWord> Find(const std::vector<TWord>& words, const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string p; in >> p;) parts.push_back(p);
    std::vector<TWord> found;
    for (size_t i = 0; i + parts.size() <= words.size(); ++i) {
        bool all = true;
        for (size_t k = 0; k < parts.size() && all; ++k) {
            const TWord& w = words[i + k];
            all = w.Text == parts[k] && w.Page == words[i].Page && std::abs(w.YMin - words[i].YMin) < 2;
        }
        if (!all) continue;
        TWord box = words[i];
        box.XMax = words[i + parts.size() - 1].XMax;
        box.Text = text;
        found.push_back(box);
    }
    return found;
}

inline TWord FindOne(const std::vector<TWord>& words, const std::string& text) {
    const auto found = Find(words, text);
    EXPECT_FALSE(found.empty()) << "no \"" << text << "\" on the pages";
    return found.empty() ? TWord{} : found.front();
}

// The program on the cube cubebuild makes of the description (which names
// its facts "facts.csv") and the facts, as its start-up cube.
inline std::unique_ptr<TProgram> CubeProgram(const std::string& description, const std::string& facts) {
    return std::make_unique<TProgram>(false, [&](const std::string& folder) {
        cbtest::writeFile(folder + "cube.txt", description);
        cbtest::writeFile(folder + "facts.csv", facts);
        std::filesystem::create_directories(folder + "Local Cubes");
        std::string out;
        ASSERT_EQ(cbtest::runCommand(std::string("'") + CB_BIN_DIR + "/cubebuild' '" + folder + "cube.txt' '" + folder +
                                         "Local Cubes/Tavo_sample.cub' 2>&1",
                                     &out),
                  0)
            << out;
    });
}

// Publishes the view through the publishing dialog in the format.
inline void Publish(TProgram& p, QRadioButton* cb::app::TfrmExport::*format, const std::string& file, bool chart,
                    const std::string& title = "Shop report") {
    bool done = false;
    OnNextModal<cb::app::TfrmExport>([&](cb::app::TfrmExport* dialog) {
        dialog->OnOpenFile = [](const std::string&) { return true; };
        (dialog->*format)->setChecked(true);
        dialog->editReportTitle->setText(QString::fromStdString(title));
        dialog->chkIncludeGraphInExport->setChecked(chart);
        dialog->editFilename->setText(QString::fromStdString(file));
        QTest::mouseClick(dialog->btnNext, Qt::LeftButton);
        done = true;
    });
    p.Window->acExportCube->trigger();
    ASSERT_TRUE(done);
    ASSERT_EQ(p.UI.Informations, std::vector<std::string>{"Data successfully exported"});
    p.UI.Informations.clear();
}

}  // namespace cbtest
