// Every key of the files the program keeps beside itself (app.ini,
// themes.ini and the saved connection list) read at the ends of its type
// and malformed, then saved and read back where the program writes it.
#include "app/core/settings/Config.h"
#include "app/core/settings/OLAPConnectionList.h"
#include "app/core/theme/GridTheme.h"
#include "platform/rtl/IniFile.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace cb::app;
namespace fs = std::filesystem;

namespace {

// Three themes, so that a current theme other than the first (Default) can be chosen and read
// back.
const char* const kThemes = "[Themes]\r\nThemeCount=3\r\n[Theme1]\r\nName=Default\r\n"
                            "[Theme2]\r\nName=Ocean\r\n[Theme3]\r\nName=Sand\r\n";

const std::string kLong(20000, 'a');
// Characters above U+FFFF (four bytes each), and a text of 100,000 of them
// and of letters.
const std::string kAstral = "\xF0\x9F\x8C\x8A \xF0\x90\x8D\x88 \xF0\xA0\x80\x80";
// Each round adds one letter and one 4-byte character, 5 bytes. 20,000 rounds reach exactly
// 100,000 bytes, where the loop stops.
const std::string kHundredThousand = [] {
    std::string s;
    while (s.size() < 100000) s += "x\xF0\x9F\x98\x80";
    return s;
}();

// A settings field as text: flags "0"/"1", numbers in decimal.
std::string Field(const TCubeBrowserConfig& c, const std::string& key) {
    // Built on each call. at() throws std::out_of_range for a key that is not listed, and a bool
    // prints as "0" or "1" through to_string.
    const std::map<std::string, std::function<std::string()>> fields = {
        {"ReopenLastCube", [&] { return std::to_string(c.ReopenLastCube); }},
        {"LastCubeConnectionLocation", [&] { return c.LastCubeConnectionLocation; }},
        {"LastCubeConnectionType", [&] { return std::to_string(c.LastCubeConnectionType); }},
        {"ShowInstructionsOnOpen", [&] { return std::to_string(c.ShowInstructionsOnOpen); }},
        {"StartMaxed", [&] { return std::to_string(c.StartMaxed); }},
        {"CurrentTheme", [&] { return c.GetCurrentTheme() ? c.GetCurrentTheme()->Name : "<none>"; }},
        {"DontDisplayTutorialOnStartup", [&] { return std::to_string(c.DontDisplayTutorialOnStartup); }},
        {"CommentHost", [&] { return c.CommentHost; }},
        {"UpgradeInfoURL", [&] { return c.UpgradeInfoURL; }},
        {"WebSite", [&] { return c.WebSite; }},
        {"SupportMail", [&] { return c.SupportMail; }},
        {"UpgradeHandOver", [&] { return std::to_string(c.UpgradeHandOver); }},
        {"SupportAddress", [&] { return c.SupportAddress; }},
    };
    return fields.at(key)();
}

struct ValueCase {
    // A value containing "{KEY}" has it replaced by the key's name, so the case writes the key a
    // second time.
    std::optional<std::string> value;  // none: the key is missing
    std::string expected;              // "default": the key's reading default
};

}  // namespace

// Each key of "app.ini" at the ends of its type and malformed: read with its
// value held to what the program works with, saved, and read back the same.
TEST(SettingsFileKeys, AppIniKeysAtTheirEnds) {
    // Any integer other than 0 reads as 1, and the words "TRUE" and "off" are read too. Spaces
    // around a value are dropped. A number outside int, or no number, gives the key's own default.
    // When a key appears twice, the first value stands.
    const ValueCase flags[] = {
        {std::nullopt, "default"},
        {"", "default"},
        {"0", "0"},
        {"1", "1"},
        {"-1", "1"},
        {"2147483647", "1"},
        {"-2147483648", "1"},
        {"99999999999", "default"},
        {"abc", "default"},
        {"nan", "default"},
        {"TRUE", "1"},
        {"off", "0"},
        {" 1 ", "1"},
        {"1\r\n{KEY}=0", "1"},  // twice: the first stands
    };
    // Expected values keep the low byte of the integer: -1 gives 255, 300 gives 44 (300 − 256),
    // 0x101 gives 1, and "$FF" is hex 255. Anything outside int or not an integer, such as "1.5"
    // or "abc", gives 0.
    const ValueCase types[] = {
        {std::nullopt, "0"},
        {"", "0"},
        {"0", "0"},
        {"-1", "255"},
        {"255", "255"},
        {"256", "0"},
        {"300", "44"},
        {"2147483647", "255"},
        {"-2147483648", "0"},
        {"2147483648", "0"},
        {"abc", "0"},
        {"1.5", "0"},
        {"$FF", "255"},
        {"0x101", "1"},
        {"2\r\n{KEY}=1", "2"},
    };
    // Spaces around a value and one pair of enclosing quotes are dropped. Otherwise the bytes come
    // back as written, including bytes that are not UTF-8 and values of 20,000 and 100,000 bytes.
    const ValueCase texts[] = {
        {std::nullopt, ""},
        {"", ""},
        {"  https://x.example/a  ", "https://x.example/a"},
        {kLong, kLong},
        {"\"quoted\"", "quoted"},
        {"a=b;c", "a=b;c"},
        {"\xFF\xFE not UTF-8", "\xFF\xFE not UTF-8"},
        {"first\r\n{KEY}=second", "first"},
        {kAstral, kAstral},
        {kHundredThousand, kHundredThousand},
    };
    // After trimming and unquoting, the name must match a theme's name exactly, case included.
    // Anything else gives Default, the first theme of kThemes.
    const ValueCase themes[] = {
        {std::nullopt, "Default"}, {"", "Default"},    {"Sand", "Sand"},    {" Sand ", "Sand"},
        {"sand", "Default"},  // names match exactly
        {"\"Ocean\"", "Ocean"},    {kLong, "Default"}, {"Gone", "Default"}, {"Ocean\r\n{KEY}=Sand", "Ocean"},
    };
    struct KeyCases {
        const char* key;
        const char* readingDefault;
        const ValueCase* begin;
        const ValueCase* end;
    };
    // Only DontDisplayTutorialOnStartup and UpgradeHandOver read as 1 when missing or unreadable.
    // The other flags read as 0.
    const KeyCases keys[] = {
        {"ReopenLastCube", "0", std::begin(flags), std::end(flags)},
        {"ShowInstructionsOnOpen", "0", std::begin(flags), std::end(flags)},
        {"StartMaxed", "0", std::begin(flags), std::end(flags)},
        {"DontDisplayTutorialOnStartup", "1", std::begin(flags), std::end(flags)},
        {"UpgradeHandOver", "1", std::begin(flags), std::end(flags)},
        {"LastCubeConnectionType", "0", std::begin(types), std::end(types)},
        {"LastCubeConnectionLocation", "", std::begin(texts), std::end(texts)},
        {"CommentHost", "", std::begin(texts), std::end(texts)},
        {"UpgradeInfoURL", "", std::begin(texts), std::end(texts)},
        {"WebSite", "", std::begin(texts), std::end(texts)},
        {"SupportMail", "", std::begin(texts), std::end(texts)},
        {"SupportAddress", "", std::begin(texts), std::end(texts)},
        {"CurrentTheme", "Default", std::begin(themes), std::end(themes)},
    };
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("themes.ini"), kThemes);
    const std::string ini = dir.file("app.ini");
    for (const KeyCases& k : keys) {
        for (const ValueCase* c = k.begin; c != k.end; ++c) {
            // An empty line leaves the section with no key at all: the missing-key case.
            std::string line;
            if (c->value) {
                line = std::string(k.key) + "=" + *c->value + "\r\n";
                // Replaces every "{KEY}", not just the first.
                for (std::size_t at; (at = line.find("{KEY}")) != std::string::npos;) line.replace(at, 5, k.key);
            }
            const std::string expected = c->expected == "default" ? k.readingDefault : c->expected;
            // Only the first 60 characters are traced, keeping the 20,000 and 100,000-byte values
            // out of failure messages.
            SCOPED_TRACE(std::string(k.key) + " <" + line.substr(0, 60) + ">");
            cbtest::writeFile(ini, "[AppSettings]\r\n" + line);
            {
                TCubeBrowserConfig config(ini, dir.path().string());
                EXPECT_EQ(Field(config, k.key), expected);
                ASSERT_TRUE(config.SaveSettings());
            }
            TCubeBrowserConfig again(ini, dir.path().string());
            EXPECT_EQ(Field(again, k.key), expected) << "after saving";
        }
    }
}

// The file as a whole: empty, a byte order mark, the section twice, junk,
// a file larger than an INI file is read: what cannot be read takes the
// defaults, and a save never replaces it with less.
TEST(SettingsFileKeys, AppIniAsAWhole) {
    struct Case {
        const char* what;
        std::string text;
        bool maxed;
        const char* theme;
        bool saves;
    };
    // In "section twice" only the first section's keys count: its StartMaxed=1 holds, and the
    // second section's CurrentTheme and StartMaxed are ignored. Section names match regardless of
    // case. A megabyte-long theme name matches no theme, and the key after it is still read.
    const Case cases[] = {
        {"empty", "", false, "Default", true},
        {"byte order mark", "\xEF\xBB\xBF[AppSettings]\r\nStartMaxed=1\r\nCurrentTheme=Sand\r\n", true, "Sand", true},
        {"section twice", "[AppSettings]\r\nStartMaxed=1\r\n[AppSettings]\r\nCurrentTheme=Sand\r\nStartMaxed=0\r\n",
         true, "Default", true},
        {"section in other case", "[appsettings]\r\nStartMaxed=1\r\n", true, "Default", true},
        {"no section", "StartMaxed=1\r\n", false, "Default", true},
        {"binary junk", std::string("\0\x01\xFF[\r\n=\n]]=[", 13), false, "Default", true},
        {"lines of 1 MB", "[AppSettings]\r\nCurrentTheme=" + std::string(1 << 20, 'x') + "\r\nStartMaxed=1\r\n", true,
         "Default", true},
        // Too large to be a settings file: the defaults of an unreadable one,
        // and the file stays.
        {"17 MiB", "[AppSettings]\r\nStartMaxed=0\r\n;" + std::string(17 << 20, 'x') + "\r\n", true, "Default", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so no save carries over into the next case.
        cbtest::TempDir dir;
        cbtest::writeFile(dir.file("themes.ini"), kThemes);
        const std::string ini = dir.file("app.ini");
        cbtest::writeFile(ini, c.text);
        TCubeBrowserConfig config(ini, dir.path().string());
        EXPECT_EQ(config.StartMaxed, c.maxed);
        ASSERT_NE(config.GetCurrentTheme(), nullptr);
        EXPECT_EQ(config.GetCurrentTheme()->Name, c.theme);
        EXPECT_EQ(config.SaveSettings(), c.saves);
        if (!c.saves) {
            // The refused save must leave the large file at its original size.
            EXPECT_EQ(fs::file_size(ini), c.text.size());
            continue;
        }
        TCubeBrowserConfig again(ini, dir.path().string());
        EXPECT_EQ(again.StartMaxed, c.maxed);
        EXPECT_EQ(again.GetCurrentTheme()->Name, c.theme);
    }
}

// A saved app.ini cut short at every byte (a disk that filled, a copy that
// stopped): the program starts on it and saves; every key whose line stands
// whole reads as it was saved, and one cut inside reads as something the
// program can save and read back.
TEST(SettingsFileKeys, AppIniCutShortAtEveryByte) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("themes.ini"), kThemes);
    const std::string ini = dir.file("app.ini");
    {
        TCubeBrowserConfig c(ini, dir.path().string());
        c.ReopenLastCube = true;
        // Spaces at both ends and quotes inside, plus characters above U+FFFF, so that trimming
        // and unquoting apply when this value is read back.
        c.LastCubeConnectionLocation = " /cubes/" + kAstral + " \"q\" ";
        c.LastCubeConnectionType = 2;
        c.ShowInstructionsOnOpen = true;
        c.StartMaxed = true;
        c.SetCurrentTheme(c.GetThemeList()->FindByName("Sand"));
        c.DontDisplayTutorialOnStartup = false;
        c.SupportAddress = "https://forum.example/" + kAstral;
        ASSERT_TRUE(c.SaveSettings());
    }
    const std::string whole = cbtest::readFile(ini);
    std::map<std::string, std::string> saved;
    {
        // Reads the saved file once more to record each key as the program reads it, not as it was
        // set.
        TCubeBrowserConfig c(ini, dir.path().string());
        for (const char* k :
             {"ReopenLastCube", "LastCubeConnectionLocation", "LastCubeConnectionType", "ShowInstructionsOnOpen",
              "StartMaxed", "CurrentTheme", "DontDisplayTutorialOnStartup", "SupportAddress"})
            saved[k] = Field(c, k);
    }
    ASSERT_EQ(saved["CurrentTheme"], "Sand");
    // Every prefix from 0 bytes up to one byte short of the whole file.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::string cut = whole.substr(0, size);
        SCOPED_TRACE("cut at " + std::to_string(size) + ": ..." + cut.substr(cut.size() > 40 ? cut.size() - 40 : 0));
        cbtest::writeFile(ini, cut);
        std::map<std::string, std::string> first;
        {
            TCubeBrowserConfig c(ini, dir.path().string());
            for (const auto& [key, value] : saved) {
                first[key] = Field(c, key);
                // A key counts as whole when "\r\n" + key + "=" occurs and another "\r\n" follows
                // it, so both the line's start and its end survived. Only such keys must match the
                // saved value. Others only have to survive the save below.
                if (cut.find("\r\n" + key + "=", 0) != std::string::npos &&
                    cut.find("\r\n", cut.find("\r\n" + key + "=") + 2) != std::string::npos)
                    EXPECT_EQ(first[key], value) << key;
            }
            // Every cut, even an empty file, must still be savable.
            ASSERT_TRUE(c.SaveSettings());
        }
        TCubeBrowserConfig again(ini, dir.path().string());
        // Whatever was read from the cut file must come back unchanged after the save.
        for (const auto& [key, value] : first) EXPECT_EQ(Field(again, key), value) << key << " after saving";
    }
}

// Settings kept in the user's folder (the program's folder cannot be
// written) keep every address of the deployment's app.ini once saved there.
TEST(SettingsFileKeys, AddressesStayWhenTheSettingsMoveToTheUserFolder) {
    cbtest::TempDir program, home;
    cbtest::writeFile(program.file("themes.ini"), kThemes);
    // The addresses exist only in the program folder's app.ini. UpgradeHandOver=0 differs from its
    // reading default of 1, so a lost key would show.
    cbtest::writeFile(program.file("app.ini"), "[AppSettings]\r\nCommentHost=comments.example\r\n"
                                               "UpgradeInfoURL=https://up.example/info.txt\r\n"
                                               "WebSite=https://www.example\r\nSupportMail=help@example.org\r\n"
                                               "SupportAddress=https://forum.example\r\nUpgradeHandOver=0\r\n");
    // The runs below happen as nobody, who must own the folder that stands for the user's home.
    cbtest::giveToNobody(home.path());
    const std::string folder = program.path().string() + "/", user = home.file("cubebrowser") + "/";
    ::chmod(program.path().c_str(), 0555);
    // Returns a code saying where it failed: 1 when the deployment's values were not read, 2 when
    // the first save failed, 10 or 11 for a changed value in the first or second rereading, 20 or
    // 21 for a later failed save.
    const int rc = cbtest::runAsNobody([&] {
        ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        const char* const keys[] = {"CommentHost", "UpgradeInfoURL", "WebSite",
                                    "SupportMail", "SupportAddress", "UpgradeHandOver"};
        std::map<std::string, std::string> first;
        {
            // Settings read from the user's folder, with the read-only program folder as the other
            // source.
            TCubeBrowserConfig c(user + "app.ini", folder);
            for (const char* k : keys) first[k] = Field(c, k);
            if (first["SupportAddress"] != "https://forum.example" || first["UpgradeHandOver"] != "0") return 1;
            if (!c.SaveSettings()) return 2;
        }
        // Two more starts, so values that only survived the first save would show as a change on
        // the second.
        for (int run = 0; run < 2; ++run) {
            TCubeBrowserConfig c(user + "app.ini", folder);
            for (const char* k : keys)
                if (Field(c, k) != first[k]) return 10 + run;
            if (!c.SaveSettings()) return 20 + run;
        }
        return 0;
    });
    ::chmod(program.path().c_str(), 0755);
    // Restores write access before the folders are removed.
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(cb::rtl::TMemIniFile(user + "app.ini").ReadString("AppSettings", "SupportAddress", ""),
              "https://forum.example");
}

// Each key of a theme's section at the ends of its type and malformed: a
// value held to what the grid can paint with, or, for a colour that is no
// colour, the theme dropped with the ones before it kept.
TEST(SettingsFileKeys, ThemeKeysAtTheirEnds) {
    using Get = std::function<std::string(const TGridDisplayTheme&)>;
    // Each helper turns a member pointer, or a depth index, into a Get that reads that field as
    // text: colours as hex through ColorToHex, numbers and bools through to_string.
    const auto hex = [](TColor TGridDisplayTheme::*f) {
        return Get([f](const TGridDisplayTheme& t) { return ColorToHex(t.*f); });
    };
    const auto depthHex = [](int k, bool font) {
        return Get([k, font](const TGridDisplayTheme& t) {
            return ColorToHex(font ? t.Depths[std::size_t(k)].FontColor : t.Depths[std::size_t(k)].Color);
        });
    };
    const auto num = [](int TGridDisplayTheme::*f) {
        return Get([f](const TGridDisplayTheme& t) { return std::to_string(t.*f); });
    };
    const auto depthSize = [](int k) {
        return Get([k](const TGridDisplayTheme& t) { return std::to_string(t.Depths[std::size_t(k)].FontSize); });
    };
    const auto flag = [](bool TGridDisplayTheme::*f) {
        return Get([f](const TGridDisplayTheme& t) { return std::to_string(t.*f); });
    };
    const auto depthBold = [](int k) {
        return Get([k](const TGridDisplayTheme& t) { return std::to_string(t.Depths[std::size_t(k)].FontBold); });
    };
    const auto text = [](std::string TGridDisplayTheme::*f) {
        return Get([f](const TGridDisplayTheme& t) { return t.*f; });
    };
    const auto depthFont = [](int k) {
        return Get([k](const TGridDisplayTheme& t) { return t.Depths[std::size_t(k)].FontName; });
    };
    // "drop": reading stops at the key; the theme before it stays.
    const ValueCase colours[] = {
        {std::nullopt, "000000"}, {"000000", "000000"},     {"FFFFFF", "FFFFFF"},
        {"ffffff", "FFFFFF"},     {"FF0000", "FF0000"},     {"FFFFFFFF", "FFFFFF"},
        {"FF00F", "FF000F"},      {"2147483647", "214748"}, {"", "drop"},
        {"FFFF", "drop"},         {"GG0000", "drop"},       {"-1", "drop"},
        {"nan", "drop"},          {"$FFFFF", "drop"},
    };
    // Sizes are held to 1..100. Past int, not a number, or empty gives 8. "$10" is hex for 16.
    // When a key appears twice, the first value stands.
    const ValueCase sizes[] = {
        {std::nullopt, "8"},      {"-2147483648", "1"},  {"-1", "1"},         {"0", "1"},   {"1", "1"}, {"100", "100"},
        {"101", "100"},           {"2147483647", "100"}, {"2147483648", "8"}, {"abc", "8"}, {"", "8"},  {"$10", "16"},
        {"12\r\n{KEY}=50", "12"},
    };
    // Any nonzero integer and "yes" read as 1. Anything unreadable reads as 0.
    const ValueCase bolds[] = {
        {std::nullopt, "0"}, {"1", "1"}, {"0", "0"}, {"-1", "1"}, {"abc", "0"}, {"", "0"}, {"yes", "1"},
    };
    // Spaces around a name are dropped. An empty or blank name gives Tahoma.
    const ValueCase fonts[] = {
        {std::nullopt, "Tahoma"}, {"Arial", "Arial"}, {"  Arial  ", "Arial"},
        {"", "Tahoma"},           {" ", "Tahoma"},    {kLong, kLong},
    };
    const ValueCase names[] = {
        {std::nullopt, "Default"},
        {"Blue", "Blue"},
        {" Blue ", "Blue"},
        {kLong, kLong},
    };
    struct KeyCases {
        std::string key;
        Get get;
        const ValueCase* begin;
        const ValueCase* end;
    };
    std::vector<KeyCases> keys = {
        {"Name", text(&TGridDisplayTheme::Name), std::begin(names), std::end(names)},
        {"DimensionColor", hex(&TGridDisplayTheme::DimensionColor), std::begin(colours), std::end(colours)},
        {"DimensionFontName", text(&TGridDisplayTheme::DimensionFontName), std::begin(fonts), std::end(fonts)},
        {"DimensionFontColor", hex(&TGridDisplayTheme::DimensionFontColor), std::begin(colours), std::end(colours)},
        {"DimensionFontSize", num(&TGridDisplayTheme::DimensionFontSize), std::begin(sizes), std::end(sizes)},
        {"DimensionFontBold", flag(&TGridDisplayTheme::DimensionFontBold), std::begin(bolds), std::end(bolds)},
        {"SelectionColor", hex(&TGridDisplayTheme::SelectionColor), std::begin(colours), std::end(colours)},
        {"BorderColor", hex(&TGridDisplayTheme::BorderColor), std::begin(colours), std::end(colours)},
        {"DataColor", hex(&TGridDisplayTheme::DataColor), std::begin(colours), std::end(colours)},
        {"DataFontName", text(&TGridDisplayTheme::DataFontName), std::begin(fonts), std::end(fonts)},
        {"DataFontColor", hex(&TGridDisplayTheme::DataFontColor), std::begin(colours), std::end(colours)},
        {"DataFontSize", num(&TGridDisplayTheme::DataFontSize), std::begin(sizes), std::end(sizes)},
        {"DataFontBold", flag(&TGridDisplayTheme::DataFontBold), std::begin(bolds), std::end(bolds)},
    };
    // Depth keys are numbered from 1 and tried at both ends, 1 and 10, while Depths is indexed
    // from 0: Depth10 is read from Depths[9].
    for (int k : {1, 10}) {
        const std::string n = std::to_string(k);
        keys.push_back({"Depth" + n, depthHex(k - 1, false), std::begin(colours), std::end(colours)});
        keys.push_back({"DepthFontName" + n, depthFont(k - 1), std::begin(fonts), std::end(fonts)});
        keys.push_back({"DepthFontColor" + n, depthHex(k - 1, true), std::begin(colours), std::end(colours)});
        keys.push_back({"DepthFontSize" + n, depthSize(k - 1), std::begin(sizes), std::end(sizes)});
        keys.push_back({"DepthFontBold" + n, depthBold(k - 1), std::begin(bolds), std::end(bolds)});
    }
    cbtest::TempDir dir;
    const std::string path = dir.file("themes.ini");
    for (const KeyCases& k : keys) {
        for (const ValueCase* c = k.begin; c != k.end; ++c) {
            std::string line;
            if (c->value) {
                line = k.key + "=" + *c->value + "\r\n";
                for (std::size_t at; (at = line.find("{KEY}")) != std::string::npos;) line.replace(at, 5, k.key);
            }
            SCOPED_TRACE(k.key + " <" + line.substr(0, 60) + ">");
            // The first theme serves as a control. The second holds only the key under test, or
            // nothing when the key is missing.
            cbtest::writeFile(path, "[Themes]\r\nThemeCount=2\r\n[Theme1]\r\nName=First\r\n[Theme2]\r\n" + line);
            TThemeParser parser;
            const bool dropped = c->expected == "drop";
            // A dropped theme makes LoadFromFile return false, and only the first theme is kept.
            EXPECT_EQ(parser.LoadFromFile(path), !dropped);
            const TThemeList& list = *parser.GetThemeList();
            ASSERT_EQ(list.GetCount(), dropped ? 1 : 2);
            EXPECT_EQ(list.GetTheme(0)->Name, "First");
            if (!dropped) {
                EXPECT_EQ(k.get(*list.GetTheme(1)), c->expected);
            }
        }
    }
}

// "ThemeCount" and the section names at their ends: a count held to what
// exists or can be made, numbers outside 1..10 of the depth keys ignored.
TEST(SettingsFileKeys, ThemeCountAndSections) {
    struct Case {
        const char* what;
        std::string text;
        int count;
    };
    const std::string one = "[Theme1]\r\nName=One\r\n";
    // A missing, empty, non-positive, unreadable or past-int count gives no themes even though
    // [Theme1] exists. A count above the sections still gives that many themes, and INT_MAX is
    // held to 1000. Depth keys 0 and 11 carry bad colours but are ignored, so the theme stays.
    const Case cases[] = {
        {"missing", one, 0},
        {"empty", "[Themes]\r\nThemeCount=\r\n" + one, 0},
        {"zero", "[Themes]\r\nThemeCount=0\r\n" + one, 0},
        {"negative", "[Themes]\r\nThemeCount=-1\r\n" + one, 0},
        {"INT_MIN", "[Themes]\r\nThemeCount=-2147483648\r\n" + one, 0},
        {"not a number", "[Themes]\r\nThemeCount=abc\r\n" + one, 0},
        {"past int", "[Themes]\r\nThemeCount=2147483648\r\n" + one, 0},
        {"more than the sections", "[Themes]\r\nThemeCount=3\r\n" + one, 3},
        {"INT_MAX", "[Themes]\r\nThemeCount=2147483647\r\n" + one, 1000},
        {"twice", "[Themes]\r\nThemeCount=1\r\nThemeCount=5\r\n" + one, 1},
        {"depth keys outside 1..10", "[Themes]\r\nThemeCount=1\r\n[Theme1]\r\nName=One\r\nDepth0=GG\r\nDepth11=GG\r\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cbtest::TempDir dir;
        cbtest::writeFile(dir.file("themes.ini"), c.text);
        TThemeParser parser;
        // LoadFromFile succeeds in every case here. Only the count differs.
        EXPECT_TRUE(parser.LoadFromFile(dir.file("themes.ini")));
        EXPECT_EQ(parser.GetThemeList()->GetCount(), c.count);
    }
}

// Each key of the saved connection list at its ends and malformed: what can
// be read is read; a list that lost something keeps the old file as ".bak"
// when it is saved; the saved list reads back the same.
TEST(SettingsFileKeys, ConnectionListKeysAtTheirEnds) {
    struct Case {
        const char* what;
        std::string text;
        int count;
        std::string name, host;
        int port;
        bool whole;
    };
    const std::string head = "[Connections]\r\nNumConnections=1\r\n[Connection1]\r\n";
    const auto port = [&](const std::string& v) { return head + "ConnectionName=N\r\nConnectionPort=" + v + "\r\n"; };
    // Ports from -1 to 65535 are kept and the list stays whole. Any other port reads as -1 and
    // marks the list not whole. A repeated port keeps the first value but also marks it not whole.
    // Quotes are removed but the spaces inside them are kept. A section named 0, one with a
    // leading zero, or one past every count is not read as a connection and marks the list not
    // whole.
    const Case cases[] = {
        {"port missing", head + "ConnectionName=N\r\n", 1, "N", "", -1, true},
        {"port -1", port("-1"), 1, "N", "", -1, true},
        {"port 0", port("0"), 1, "N", "", 0, true},
        {"port 65535", port("65535"), 1, "N", "", 65535, true},
        {"port 65536", port("65536"), 1, "N", "", -1, false},
        {"port -2", port("-2"), 1, "N", "", -1, false},
        {"port INT_MIN", port("-2147483648"), 1, "N", "", -1, false},
        {"port INT_MAX", port("2147483647"), 1, "N", "", -1, false},
        {"port past int", port("99999999999"), 1, "N", "", -1, false},
        {"port not a number", port("http"), 1, "N", "", -1, false},
        {"port twice", port("80\r\nConnectionPort=81"), 1, "N", "", 80, false},
        {"name and host missing", head, 1, "", "", -1, true},
        {"name of 20000", head + "ConnectionName=" + kLong + "\r\nConnectionHost=" + kLong + "\r\n", 1, kLong, kLong,
         -1, true},
        {"name quoted", head + "ConnectionName=\" padded \"\r\n", 1, " padded ", "", -1, true},
        {"name not UTF-8", head + "ConnectionName=\xFF\xFE\r\n", 1, "\xFF\xFE", "", -1, true},
        {"name and host above U+FFFF and of 100,000",
         head + "ConnectionName=" + kAstral + "\r\nConnectionHost=" + kHundredThousand + "\r\n", 1, kAstral,
         kHundredThousand, -1, true},
        {"count 0", "[Connections]\r\nNumConnections=0\r\n", 0, "", "", 0, true},
        {"count INT_MAX", "[Connections]\r\nNumConnections=2147483647\r\n[Connection1]\r\nConnectionName=N\r\n", 1, "N",
         "", -1, false},
        {"count INT_MIN", "[Connections]\r\nNumConnections=-2147483648\r\n[Connection1]\r\nConnectionName=N\r\n", 1,
         "N", "", -1, false},
        {"section numbered with a leading zero",
         "[Connections]\r\nNumConnections=1\r\n[Connection01]\r\nConnectionName=Zero\r\n"
         "[Connection1]\r\nConnectionName=N\r\n",
         1, "N", "", -1, false},
        {"section 0", "[Connections]\r\nNumConnections=1\r\n[Connection0]\r\nConnectionName=Zero\r\n", 0, "", "", 0,
         false},
        {"section in other case", "[connections]\r\nnumconnections=1\r\n[CONNECTION1]\r\nconnectionname=N\r\n", 1, "N",
         "", -1, true},
        {"section past every count",
         "[Connections]\r\nNumConnections=1\r\n[Connection1]\r\nConnectionName=N\r\n[Connection99999999999]\r\n", 1,
         "N", "", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cbtest::TempDir dir;
        const std::string path = dir.file("list.con");
        cbtest::writeFile(path, c.text);
        TOLAPConnectionList list;
        ASSERT_TRUE(list.LoadFromFile(path));
        ASSERT_EQ(list.GetCount(), c.count);
        EXPECT_EQ(list.LoadedFully(), c.whole);
        if (c.count > 0) {
            EXPECT_EQ(list.GetConnection(0)->ConnectionName, c.name);
            EXPECT_EQ(list.GetConnection(0)->ConnectionHost, c.host);
            EXPECT_EQ(list.GetConnection(0)->ConnectionPort, c.port);
        }
        // Out-of-range indices, the count itself, negatives and both int extremes, return nullptr.
        EXPECT_EQ(list.GetConnection(c.count), nullptr);
        EXPECT_EQ(list.GetConnection(-1), nullptr);
        EXPECT_EQ(list.GetConnection(INT_MAX), nullptr);
        EXPECT_EQ(list.GetConnection(INT_MIN), nullptr);
        ASSERT_TRUE(list.SaveToFile(path));
        // A ".bak" of the old file is written only when something could not be read.
        EXPECT_EQ(fs::exists(path + ".bak"), !c.whole);
        TOLAPConnectionList again;
        ASSERT_TRUE(again.LoadFromFile(path));
        // The saved list has nothing left it cannot read.
        EXPECT_TRUE(again.LoadedFully());
        ASSERT_EQ(again.GetCount(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(again.GetConnection(0)->ConnectionName, c.name);
            EXPECT_EQ(again.GetConnection(0)->ConnectionPort, c.port);
        }
    }
}

// Two programs saving their settings at once: the saves go one after the
// other, each reading the files again, so the list keeps the connections
// each program added, each once, and the files are whole.
TEST(SettingsFileKeys, TwoProgramsSavingAtOnce) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("themes.ini"), kThemes);
    const std::string ini = dir.file("app.ini");
    std::vector<std::unique_ptr<TCubeBrowserConfig>> configs;
    // Both configurations read the same app.ini. The first adds one connection (n = 0) and the
    // second four (n = 0..3), five in all.
    for (int i = 0; i < 2; ++i) {
        configs.push_back(std::make_unique<TCubeBrowserConfig>(ini, dir.path().string()));
        for (int n = 0; n <= i * 3; ++n)
            configs[std::size_t(i)]->GetConnectionList()->Add({"P" + std::to_string(i), "h", n});
        configs[std::size_t(i)]->LastCubeConnectionLocation = "program " + std::to_string(i);
    }
    std::vector<std::thread> writers;
    std::atomic<int> failed{0};
    for (auto& c : configs)
        writers.emplace_back([&failed, config = c.get()] {
            // Forty saves in all, 20 per thread. The failures are counted atomically because both
            // threads add to failed.
            for (int k = 0; k < 20; ++k) failed += !config->SaveSettings();
        });
    for (auto& w : writers) w.join();
    EXPECT_EQ(failed, 0);
    TCubeBrowserConfig after(ini, dir.path().string());
    const TOLAPConnectionList& list = *after.GetConnectionList();
    EXPECT_TRUE(list.LoadedFully());
    // Five connections, not a multiple of them: each is kept once however often the two programs
    // saved.
    ASSERT_EQ(list.GetCount(), 5);
    std::multiset<std::string> added;
    for (int n = 0; n < list.GetCount(); ++n)
        added.insert(list.GetConnection(n)->ConnectionName + ":" +
                     std::to_string(list.GetConnection(n)->ConnectionPort));
    EXPECT_EQ(added, (std::multiset<std::string>{"P0:0", "P1:0", "P1:1", "P1:2", "P1:3"}));
    // Which program saved last is not fixed, so either location is accepted.
    EXPECT_TRUE(after.LastCubeConnectionLocation == "program 0" || after.LastCubeConnectionLocation == "program 1");
    // No temporary file may be left in the folder.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// The current theme is always one of the list's: none, or a theme the list
// does not hold, leaves the one chosen before, and a save names it.
TEST(SettingsFileKeys, CurrentThemeIsAlwaysOneOfTheList) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("themes.ini"), kThemes);
    TCubeBrowserConfig config(dir.file("app.ini"), dir.path().string());
    TGridDisplayTheme* sand = config.GetThemeList()->FindByName("Sand");
    config.SetCurrentTheme(sand);
    TGridDisplayTheme stranger;
    stranger.Name = "Stranger";
    // Neither nullptr nor a theme outside the list may replace Sand.
    for (TGridDisplayTheme* theme : {static_cast<TGridDisplayTheme*>(nullptr), &stranger}) {
        config.SetCurrentTheme(theme);
        EXPECT_EQ(config.GetCurrentTheme(), sand);
    }
    ASSERT_TRUE(config.SaveSettings());
    EXPECT_EQ(cb::rtl::TMemIniFile(dir.file("app.ini")).ReadString("AppSettings", "CurrentTheme", ""), "Sand");
}

// Theme names above U+FFFF and of 100,000 characters: the theme chosen is
// saved by its name and is the current one at the next start.
TEST(SettingsFileKeys, ThemeNamesAboveUFFFFAndLongAreChosenAgain) {
    cbtest::TempDir dir;
    // The second and third themes carry the names under test, and the first is Default.
    cbtest::writeFile(dir.file("themes.ini"),
                      "[Themes]\r\nThemeCount=3\r\n[Theme1]\r\nName=Default\r\n[Theme2]\r\nName=" + kAstral +
                          "\r\n[Theme3]\r\nName=" + kHundredThousand + "\r\n");
    for (const std::string& name : {kAstral, kHundredThousand}) {
        SCOPED_TRACE(name.substr(0, 20));
        {
            TCubeBrowserConfig config(dir.file("app.ini"), dir.path().string());
            TGridDisplayTheme* theme = config.GetThemeList()->FindByName(name);
            ASSERT_NE(theme, nullptr);
            config.SetCurrentTheme(theme);
            ASSERT_TRUE(config.SaveSettings());
        }
        TCubeBrowserConfig again(dir.file("app.ini"), dir.path().string());
        ASSERT_NE(again.GetCurrentTheme(), nullptr);
        EXPECT_EQ(again.GetCurrentTheme()->Name, name);
        // The current theme must be the list's own object at the expected index: 1 for kAstral, 2
        // for kHundredThousand.
        EXPECT_EQ(again.GetCurrentTheme(), again.GetThemeList()->GetTheme(name == kAstral ? 1 : 2));
    }
}
