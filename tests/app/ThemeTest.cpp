/*
 * Tests the grid theme code: conversion between colours and six-digit hex text, and loading a
 * themes file through TThemeParser into a TThemeList. The hex text is written red first, while the
 * colour value holds red in its low byte, so "FF0000" is 0x0000FF. Each file test writes an ini
 * file into a temporary folder, loads it, and then inspects the list through the fixture's list()
 * accessor. The last test reads the themes file shipped in the source tree.
 */
#include "app/core/theme/GridTheme.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/IniFile.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace cb::app;

TEST(Theme, HexToColor) {
    struct Case {
        const char* text;
        TColor color;
    };
    // Beyond byte order, the cases show that lowercase digits are read and text after six digits
    // is ignored. A five-digit "FF00F" still converts, with its single last digit as the blue
    // byte, 0x0F.
    const Case cases[] = {
        {"00FF00", 0x00FF00}, {"FFFFFF", 0xFFFFFF},     {"FF0000", 0x0000FF}, {"0000FF", 0xFF0000},
        {"123456", 0x563412}, {"ff8000tail", 0x0080FF}, {"FF00F", 0x0F00FF},  {"000000", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(HexToColor(c.text), c.color) << c.text;
    // Empty text, four digits, a space, a sign, a '$' prefix or non-hex letters all throw
    // EConvertError.
    for (const char* bad : {"", "GG0000", "FF00", "FF 000", "-10000", "$F0000", "00FFZZ"})
        EXPECT_THROW(HexToColor(bad), cb::rtl::EConvertError) << bad;
}

TEST(Theme, ColorToHexAndBack) {
    EXPECT_EQ(ColorToHex(0x0000FF), "FF0000");
    EXPECT_EQ(ColorToHex(0x00FF00), "00FF00");
    EXPECT_EQ(ColorToHex(0x0A0B0C), "0C0B0A");
    EXPECT_EQ(ColorToHex(0xFF0000FF), "FF0000");  // the top byte is not a colour part
    // A fixed seed keeps the round trip repeatable, and masking to 24 bits keeps only the bytes
    // that the hex text can carry.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        const TColor c = rng() & 0xFFFFFF;
        EXPECT_EQ(HexToColor(ColorToHex(c)), c);
    }
}

class ThemeFile : public ::testing::Test {
protected:
    cbtest::TempDir dir;
    // The fixture only names the file; each test writes it before loading, and the first test
    // relies on it not existing yet.
    std::string path = dir.file("themes.ini");
    TThemeParser parser;
    TThemeList& list() { return *parser.GetThemeList(); }
};

TEST_F(ThemeFile, MissingFileOrNoCountGivesNoTheme) {
    // A missing file is the only case here that returns false. A zero or negative count, or no
    // [Themes] section at all, loads as success with an empty list. The same parser is reused for
    // each load.
    EXPECT_FALSE(parser.LoadFromFile(path));
    for (const char* text :
         {"[Themes]\r\nThemeCount=0\r\n", "[Theme1]\r\nName=X\r\n", "[Themes]\r\nThemeCount=-4\r\n"}) {
        cbtest::writeFile(path, text);
        EXPECT_TRUE(parser.LoadFromFile(path));
        EXPECT_EQ(list().GetCount(), 0) << text;
    }
}

// ThemeCount=2 with only [Theme1] written shows that a missing section, and any missing key within
// a section, takes the defaults: name "Default", colours 0, font Tahoma at size 8, not bold.
TEST_F(ThemeFile, ReadsEveryKeyAndDefaultsMissingSections) {
    cbtest::writeFile(path, "[Themes]\r\nThemeCount=2\r\n"
                            "[Theme1]\r\nName=Blue\r\nDimensionColor=0000FF\r\nDimensionFontName=Arial\r\n"
                            "DimensionFontSize=11\r\nDimensionFontBold=1\r\nSelectionColor=010203\r\n"
                            "BorderColor=A0A0A0\r\nDataColor=FFFFFF\r\nDataFontColor=102030\r\nDataFontBold=1\r\n"
                            "Depth3=00FF00\r\nDepthFontName3=Verdana\r\nDepthFontColor3=FF0000\r\n"
                            "DepthFontSize3=9\r\nDepthFontBold3=1\r\nDepth10=ABCDEF\r\n");
    ASSERT_TRUE(parser.LoadFromFile(path));
    ASSERT_EQ(list().GetCount(), 2);
    const TGridDisplayTheme& a = *list().GetTheme(0);
    EXPECT_EQ(a.Name, "Blue");
    EXPECT_EQ(a.DimensionColor, 0xFF0000u);
    EXPECT_EQ(a.DimensionFontName, "Arial");
    EXPECT_EQ(a.DimensionFontSize, 11);
    EXPECT_TRUE(a.DimensionFontBold);
    EXPECT_EQ(a.SelectionColor, 0x030201u);
    EXPECT_EQ(a.BorderColor, 0xA0A0A0u);
    EXPECT_EQ(a.DataColor, 0xFFFFFFu);
    EXPECT_EQ(a.DataFontColor, 0x302010u);
    EXPECT_EQ(a.DataFontName, "Tahoma");
    EXPECT_TRUE(a.DataFontBold);
    // Depth keys are numbered from 1, so Depth3 fills Depths[2].
    EXPECT_EQ(a.Depths[2].Color, 0x00FF00u);
    EXPECT_EQ(a.Depths[2].FontName, "Verdana");
    EXPECT_EQ(a.Depths[2].FontColor, 0x0000FFu);
    EXPECT_EQ(a.Depths[2].FontSize, 9);
    EXPECT_TRUE(a.Depths[2].FontBold);
    EXPECT_EQ(a.Depths[1].FontName, "Tahoma");
    // Depth 2 paints with group 3; 9 and deeper share group 10.
    EXPECT_EQ(a.ForDepth(2).Color, 0x00FF00u);
    EXPECT_EQ(a.ForDepth(9).Color, 0xEFCDABu);
    EXPECT_EQ(a.ForDepth(25).Color, 0xEFCDABu);

    const TGridDisplayTheme& b = *list().GetTheme(1);
    EXPECT_EQ(b.Name, "Default");
    EXPECT_EQ(b.DimensionColor, 0u);
    EXPECT_EQ(b.DataFontName, "Tahoma");
    EXPECT_EQ(b.DataFontSize, 8);
    EXPECT_FALSE(b.DataFontBold);
    for (const TDepthStyle& d : b.Depths) {
        EXPECT_EQ(d.Color, 0u);
        EXPECT_EQ(d.FontName, "Tahoma");
        EXPECT_EQ(d.FontSize, 8);
        EXPECT_FALSE(d.FontBold);
    }
    // Indexes outside 0..count-1 give nullptr on either side rather than failing.
    EXPECT_EQ(list().GetTheme(2), nullptr);
    EXPECT_EQ(list().GetTheme(-1), nullptr);
}

TEST_F(ThemeFile, BadColourStopsReadingAndKeepsEarlierThemes) {
    cbtest::writeFile(path, "[Themes]\r\nThemeCount=3\r\n[Theme1]\r\nName=One\r\n"
                            "[Theme2]\r\nName=Two\r\nDepth4=ZZ0000\r\n[Theme3]\r\nName=Three\r\n");
    // The bad colour is in Theme2. The load returns false, and only Theme1 is kept: the part of
    // Theme2 read before the error is dropped, and Theme3 is never reached.
    EXPECT_FALSE(parser.LoadFromFile(path));
    ASSERT_EQ(list().GetCount(), 1);
    EXPECT_EQ(list().GetTheme(0)->Name, "One");
}

// A font size the grid cannot be laid out in (a row of two billion points)
// is read as the nearest size within 1..100 points.
TEST_F(ThemeFile, FontSizesAreHeldToTheirRange) {
    // Worked values: 2147483647 becomes kMaxFontSize, -5 and 0 become 1, 100 stays, 101 becomes
    // 100, and the unset DepthFontSize4 stays at the default of 8.
    cbtest::writeFile(path, "[Themes]\r\nThemeCount=1\r\n[Theme1]\r\nDimensionFontSize=2147483647\r\n"
                            "DataFontSize=-5\r\nDepthFontSize1=0\r\nDepthFontSize2=100\r\nDepthFontSize3=101\r\n");
    ASSERT_TRUE(parser.LoadFromFile(path));
    ASSERT_EQ(list().GetCount(), 1);
    const TGridDisplayTheme& t = *list().GetTheme(0);
    EXPECT_EQ(t.DimensionFontSize, TGridDisplayTheme::kMaxFontSize);
    EXPECT_EQ(t.DataFontSize, 1);
    EXPECT_EQ(t.Depths[0].FontSize, 1);
    EXPECT_EQ(t.Depths[1].FontSize, 100);
    EXPECT_EQ(t.Depths[2].FontSize, 100);
    EXPECT_EQ(t.Depths[3].FontSize, 8);
}

TEST_F(ThemeFile, DuplicateNamesFindTheFirst) {
    cbtest::writeFile(path, "[Themes]\r\nThemeCount=3\r\n[Theme1]\r\nName=Dup\r\nDataColor=010101\r\n"
                            "[Theme2]\r\nName=Dup\r\nDataColor=020202\r\n[Theme3]\r\nName=dup\r\n");
    ASSERT_TRUE(parser.LoadFromFile(path));
    // Lookup is case-sensitive and returns the earliest theme with the name, so the second "Dup"
    // is never found.
    EXPECT_EQ(list().FindByName("Dup"), list().GetTheme(0));
    EXPECT_EQ(list().FindByName("dup"), list().GetTheme(2));
    EXPECT_EQ(list().FindByName("DUP"), nullptr);
}

TEST(Theme, ShippedThemesFileIsComplete) {
    const std::string path = std::string(CB_SOURCE_DIR) + "/data/themes.ini";
    TThemeParser parser;
    ASSERT_TRUE(parser.LoadFromFile(path));
    const TThemeList& list = *parser.GetThemeList();
    // The list must hold at least three themes, with "Default" first.
    ASSERT_GE(list.GetCount(), 3);
    EXPECT_EQ(list.GetTheme(0)->Name, "Default");

    std::vector<std::string> keys = {"Name",
                                     "DimensionColor",
                                     "DimensionFontName",
                                     "DimensionFontColor",
                                     "DimensionFontSize",
                                     "DimensionFontBold",
                                     "SelectionColor",
                                     "BorderColor",
                                     "DataColor",
                                     "DataFontName",
                                     "DataFontColor",
                                     "DataFontSize",
                                     "DataFontBold"};
    // Ten depth groups of five keys each, added to the 13 plain keys, give 63 keys per section.
    for (int k = 1; k <= 10; ++k)
        for (const char* p : {"Depth", "DepthFontName", "DepthFontColor", "DepthFontSize", "DepthFontBold"})
            keys.push_back(p + std::to_string(k));
    // The file is read again directly, because the parser fills in defaults and so cannot show
    // whether a key is actually written.
    cb::rtl::TMemIniFile ini(path);
    for (int i = 1; i <= list.GetCount(); ++i) {
        const std::string section = "Theme" + std::to_string(i);
        for (const std::string& key : keys) EXPECT_TRUE(ini.ValueExists(section, key)) << section << " " << key;
        // FindByName returns the first match, so getting the same theme back proves that no
        // earlier theme shares its name.
        EXPECT_EQ(list.FindByName(list.GetTheme(i - 1)->Name), list.GetTheme(i - 1)) << "names are unique";
    }
}
