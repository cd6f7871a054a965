// The PDF document writer and the RTF writer's tables, read back by
// qpdf, pdffonts, pdftotext and unrtf.
#include "tabexport/pdf/PDFDocument.h"
#include "tabexport/rtf/RTFWriter.h"
#include "tests/tabexport/TabExportTestSupport.h"

#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <regex>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// A one-page document with the exporter's four fonts and a text of each.
std::string FourFontDocument(const std::string& title) {
    cb::rtl::TStringStream out;
    TPDFDocument doc(&out);
    TPDFFont fonts[4];
    const TPDFFontName bases[4] = {poHelvetica, poHelveticaBold, poTimesRoman, poCourier};
    doc.BeginDocument();
    for (int i = 0; i < 4; ++i) {
        fonts[i].Name = "F" + std::to_string(i + 1);
        fonts[i].BaseFont = bases[i];
        doc.AddFont(&fonts[i]);
    }
    doc.NewPage();
    doc.SelectFont(fonts[1]);
    doc.TextOut(50, 740, title, 0);
    doc.SelectFont(fonts[0]);
    doc.TextOut(50, 700, "Caf\xC3\xA9 \xE2\x82\xAC 5", 0);
    doc.SelectFont(fonts[2]);
    doc.TextOut(50, 680, "Times line", 0);
    doc.SelectFont(fonts[3]);
    doc.TextOut(50, 660, "Courier line", 0);
    doc.FillRect(0xCCCCCC, 50.25, 600, 200, 20);
    doc.DrawLine(0x0000FF, 50, 590, 250, 590);
    doc.EndDocument();
    return out.DataString();
}

}  // namespace

TEST(PdfDocument, ObjectsFontsAndTextReadBack) {
    std::string pdf = FourFontDocument("Q1 (draft \\ {x}");
    // object numbering of a one-page document with four fonts
    EXPECT_NE(pdf.find("\rxref\r0 12\r"), std::string::npos);
    EXPECT_NE(pdf.find("/Size 12\r/Root 11 0 R"), std::string::npos);
    EXPECT_NE(pdf.find("stream\r\n"), std::string::npos);
    EXPECT_NE(pdf.find("0.80 0.80 0.80 rg"), std::string::npos);
    EXPECT_NE(pdf.find("/MediaBox [0 0 612 792]"), std::string::npos);
    std::smatch m;
    std::string xref = pdf.substr(pdf.find("xref\r0 12\r") + 10);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(xref.substr(i * 20 + 18, 2), " \r") << "xref line " << i << " is 20 bytes";

    std::string dir = TempDir();
    std::string file = dir + "/four.pdf";
    WriteFile(file, pdf);
    RunProgram("/usr/bin/qpdf", {"--check", file});
    std::string fonts = RunProgram("/usr/bin/pdffonts", {file});
    for (const char* f : {"Helvetica ", "Helvetica-Bold", "Times-Roman", "Courier"})
        EXPECT_NE(fonts.find(f), std::string::npos) << fonts;
    std::string text = RunProgram("/usr/bin/pdftotext", {"-layout", file, "-"});
    EXPECT_NE(text.find("Q1 (draft \\ {x}"), std::string::npos) << text;
    EXPECT_NE(text.find("Caf\xC3\xA9 \xE2\x82\xAC 5"), std::string::npos) << text;
}

TEST(PdfDocument, WidthsPerFontAndLocaleFreeNumbers) {
    // each font has its own widths
    EXPECT_EQ(PDFTextWidth("AB", 10, poHelvetica), 13);  // 6.67 + 6.67
    EXPECT_EQ(PDFTextWidth("iiii", 10, poCourier), 24);  // monospaced 600
    EXPECT_LT(PDFTextWidth("iiii", 10, poHelvetica), 24);
    EXPECT_NE(PDFTextWidth("Wide Text", 12, poTimesRoman), PDFTextWidth("Wide Text", 12, poHelvetica));
    EXPECT_EQ(PDFCharsWidth(10, 3, poCourier), 16);  // monospaced 600 against the proportional average 484
    EXPECT_EQ(cb::rtl::PdfNumber(-0.001, 1), "0.0");
    // the same bytes under a comma-decimal locale, built for the test
    std::string before = FourFontDocument("Title");
    std::string dir = TempDir();
    const std::string command = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "localedef (libc-bin, locales) is needed";
    ASSERT_EQ(setenv("LOCPATH", dir.c_str(), 1), 0);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);  // the locale is in force
    EXPECT_EQ(FourFontDocument("Title"), before);
    std::setlocale(LC_NUMERIC, "C");
}

TEST(PdfDocument, ColoursAreWrittenOnlyWhenTheyChange) {
    cb::rtl::TStringStream out;
    TPDFDocument doc(&out);
    TPDFFont font;
    font.Name = "F1";
    doc.BeginDocument();
    doc.AddFont(&font);
    EXPECT_THROW(doc.AddFont(&font), EPDFError);
    doc.NewPage();
    doc.SelectFont(font);
    doc.TextOut(1, 1, "a", 0x0000FF);
    doc.TextOut(1, 2, "b", 0x0000FF);
    doc.FillRect(0x00FF00, 0, 0, 1, 1);
    doc.TextOut(1, 3, "c", 0x0000FF);
    doc.EndDocument();
    std::string pdf = out.DataString();
    size_t reds = 0;
    for (size_t p = pdf.find("1.00 0.00 0.00 rg"); p != std::string::npos; p = pdf.find("1.00 0.00 0.00 rg", p + 1))
        ++reds;
    EXPECT_EQ(reds, 2u);
}

// Text in a standard font reads back as it was given whatever encoding
// the font names: its codes keep their WinAnsi letters over that encoding.
TEST(PdfDocument, TextReadsBackInEveryEncoding) {
    const std::string text = "Caf\xC3\xA9 \xE2\x82\xAC 5 \xC3\x9F \xE2\x80\x94 \xC5\xA0 \xC3\xBF ~";
    const struct {
        TPDFFontEncoding Encoding;
        const char* Name;
    } cases[] = {{poStandardEncoding, "StandardEncoding"},
                 {poWinAnsiEncoding, "WinAnsiEncoding"},
                 {poMacRomanEncoding, "MacRomanEncoding"},
                 {poPDFDocEncoding, "PDFDocEncoding"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        cb::rtl::TStringStream out;
        TPDFDocument doc(&out);
        TPDFFont font;
        font.Name = "F1";
        font.BaseFont = poTimesRoman;
        font.FontEncoding = c.Encoding;
        doc.BeginDocument();
        doc.AddFont(&font);
        doc.NewPage();
        doc.SelectFont(font);
        doc.TextOut(50, 700, text, 0);
        doc.EndDocument();
        const std::string pdf = out.DataString();
        EXPECT_NE(pdf.find(std::string("/") + c.Name), std::string::npos);
        const std::string file = TempDir() + "/" + c.Name + ".pdf";
        WriteFile(file, pdf);
        RunProgram("/usr/bin/qpdf", {"--check", file});
        const std::string read = RunProgram("/usr/bin/pdftotext", {file, "-"});
        EXPECT_EQ(read.substr(0, read.find_first_of("\n\f")), text);
    }
}

// The symbol fonts draw their own glyphs whatever encoding they are given:
// letters in Symbol are Greek, in ZapfDingbats ornaments.
TEST(PdfDocument, SymbolFontsDrawInEveryEncoding) {
    for (TPDFFontName base : {poSymbol, poZapfDingbats})
        for (TPDFFontEncoding encoding :
             {poStandardEncoding, poWinAnsiEncoding, poMacRomanEncoding, poPDFDocEncoding}) {
            SCOPED_TRACE(PDFBaseFontName(base) + " " + PDFEncodingName(encoding));
            cb::rtl::TStringStream out;
            TPDFDocument doc(&out);
            TPDFFont font;
            font.Name = "F1";
            font.BaseFont = base;
            font.FontEncoding = encoding;
            font.FontSize = 30;
            doc.BeginDocument();
            doc.AddFont(&font);
            doc.NewPage();
            doc.SelectFont(font);
            doc.TextOut(50, 700, "abcABC", 0);
            doc.EndDocument();
            const std::string file = TempDir() + "/symbols.pdf";
            WriteFile(file, out.DataString());
            RunProgram("/usr/bin/qpdf", {"--check", file});
            // the line's place on the page, in grey levels
            const std::string pgm = RunProgram(
                "/usr/bin/pdftoppm", {"-gray", "-r", "72", "-x", "40", "-y", "60", "-W", "200", "-H", "50", file});
            const std::string pixels = pgm.substr(pgm.size() - 200 * 50);
            const auto inked = std::count_if(pixels.begin(), pixels.end(), [](char p) { return uint8_t(p) < 128; });
            EXPECT_GT(inked, 300);
        }
}

namespace {

// A small document through the RTF writer: tables first, fonts and colours
// added as they are met.
std::string RtfDocument(TTabRTFWriter& w, const std::vector<std::pair<cb::gfx::TColor, std::string>>& cells) {
    w.AddFont("Arial");
    w.AddFont("Arial");
    w.AddColor(0);
    w.WriteGroupBegin();
    w.WriteHeader();
    w.WriteFontTable();
    w.WriteColorTable();
    for (const auto& [bg, text] : cells) {
        w.FontToRTF("Times New Roman", 11, true);
        w.WriteLine(w.ColorToRTF(bg, 1) + w.ColorToRTF(cb::gfx::clNone, 0) + " " + RTFEscape(text));
        w.WritePar();
    }
    w.WriteGroupEnd();
    auto* s = static_cast<cb::rtl::TStringStream*>(w.Stream());
    return s->DataString();
}

}  // namespace

TEST(RtfWriter, TablesGrowInPlaceAndTheDocumentParses) {
    cb::rtl::TStringStream out;
    TTabRTFWriter w(nullptr, &out);
    std::string rtf = RtfDocument(w, {{0xFFFFFF, "white {x} \\ caf\xC3\xA9"},
                                      {0xFFFFFF, "white again"},
                                      {cb::gfx::clNone, "no colour"},
                                      {0x00FF00, "green \xE2\x82\xAC \xE4\xB8\xAD"}});
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\deff0\\deftab720\r\n", 0), 0u);
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Arial;}{\\f2\\fnil Times New Roman;}}\r\n"),
              std::string::npos);
    // each colour once; no colour adds nothing and prints in the default
    EXPECT_NE(rtf.find("{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red0\\green255\\blue0;}\r\n"),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\f2\\fs22"), std::string::npos);
    EXPECT_NE(rtf.find("\\cbpat1\\cf0 white \\{x\\} \\\\ caf\\'e9"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\cbpat1\\cf0 white again"), std::string::npos);
    EXPECT_NE(rtf.find("\\cf0 no colour"), std::string::npos);
    EXPECT_NE(rtf.find("\\cbpat2\\cf0 green \\'80 \\u20013?"), std::string::npos) << rtf;
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    std::string file = TempDir() + "/doc.rtf";
    WriteFile(file, rtf);
    std::string text = RunProgram("/usr/bin/unrtf", {"--text", file});
    EXPECT_NE(text.find("white {x} \\ caf"), std::string::npos) << text;
    EXPECT_NE(text.find("no colour"), std::string::npos);
}

// A document written after what its stream held before: a font and a
// colour met after the tables grow them where they stand, and the bytes
// before the document stay as they were.
TEST(RtfWriter, TablesGrowInPlaceAfterWhatTheStreamHeld) {
    const std::string before = "held before the document\r\n";
    cb::rtl::TStringStream out(before);
    out.Seek(0, cb::rtl::TSeekOrigin::soEnd);
    TTabRTFWriter w(nullptr, &out);
    w.AddFont("Arial");
    w.AddColor(0);
    w.WriteGroupBegin();
    w.WriteHeader();
    w.WriteFontTable();
    w.WriteColorTable();
    w.WriteLine(w.FontToRTF("Courier New", 12, false) + w.ColorToRTF(0x0000FF, 0) + " red text");
    w.WritePar();
    w.WriteGroupEnd();
    const std::string all = out.DataString();
    ASSERT_EQ(all.substr(0, before.size()), before);
    const std::string rtf = all.substr(before.size());
    EXPECT_EQ(rtf, "{\\rtf1\\ansi\\deff0\\deftab720\r\n"
                   "{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Courier New;}}\r\n"
                   "{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n"
                   "\\f1\\fs24\\cf1 red text\r\n\\par\r\n}");
    const std::string file = TempDir() + "/after.rtf";
    WriteFile(file, rtf);
    const std::string text = RunProgram("/usr/bin/unrtf", {"--text", file});
    EXPECT_NE(text.find("red text"), std::string::npos) << text;
}

// A font or colour added directly after the tables were written joins the
// written tables, and one met after it still lands inside its table.
TEST(RtfWriter, ItemsAddedAfterTheTablesJoinTheWrittenTables) {
    cb::rtl::TStringStream out;
    TTabRTFWriter w(nullptr, &out);
    w.AddFont("Arial");
    w.AddColor(0);
    w.WriteGroupBegin();
    w.WriteHeader();
    w.WriteFontTable();
    w.WriteColorTable();
    w.AddFont("Times New Roman");
    w.AddColor(0x00FF00);
    w.WriteLine(w.FontToRTF("Courier New", 10, false) + w.ColorToRTF(0x0000FF, 0) + " red text");
    w.WritePar();
    w.WriteGroupEnd();
    EXPECT_EQ(out.DataString(),
              "{\\rtf1\\ansi\\deff0\\deftab720\r\n"
              "{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Times New Roman;}{\\f2\\fnil Courier New;}}\r\n"
              "{\\colortbl\\red0\\green0\\blue0;\\red0\\green255\\blue0;\\red255\\green0\\blue0;}\r\n"
              "\\f2\\fs20\\cf2 red text\r\n\\par\r\n}");
}

// A font name ends only at its end in the font table: a ';' or a line break
// in it is not written, and the document's text is what it was.
TEST(RtfWriter, FontNamesEndOnlyAtTheirEnd) {
    cb::rtl::TStringStream out;
    TTabRTFWriter w(nullptr, &out);
    w.AddFont("Semi;Colon");
    w.AddColor(0);
    w.WriteGroupBegin();
    w.WriteHeader();
    w.WriteFontTable();
    w.WriteColorTable();
    w.FontToRTF("Later;Font\r\nB", 10, true);
    w.WriteLine("plain text");
    w.WritePar();
    w.WriteGroupEnd();
    const std::string rtf = out.DataString();
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil SemiColon;}{\\f1\\fnil LaterFontB;}}"), std::string::npos) << rtf;
    const std::string file = TempDir() + "/fontnames.rtf";
    WriteFile(file, rtf);
    const std::string text = RunProgram("/usr/bin/unrtf", {"--text", file});
    EXPECT_NE(text.find("plain text"), std::string::npos) << text;
    for (const char* stray : {"Colon", "Font", "B;"}) EXPECT_EQ(text.find(stray), std::string::npos) << text;
}

// The document keeps its own copy of each font: the caller's may go before
// the document ends. Resource names are written as PDF names.
TEST(PdfDocument, FontsAreTheDocumentsOwnAndNamedAsNames) {
    cb::rtl::TStringStream out;
    TPDFDocument doc(&out);
    doc.BeginDocument();
    TPDFFont selected;
    {
        auto font = std::make_unique<TPDFFont>();
        font->Name = "Data Font/1 >>(x)#";
        font->BaseFont = poCourier;
        doc.AddFont(font.get());
        selected = *font;
    }  // the caller's font is gone
    doc.NewPage();
    doc.SelectFont(selected);
    doc.TextOut(50, 700, "named font", 0);
    doc.EndDocument();
    const std::string pdf = out.DataString();
    EXPECT_NE(pdf.find("/Name /Data#20Font#2F1#20#3E#3E#28x#29#23\r"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("BT\r/Data#20Font#2F1#20#3E#3E#28x#29#23 10 Tf"), std::string::npos);
    const std::string file = TempDir() + "/names.pdf";
    WriteFile(file, pdf);
    RunProgram("/usr/bin/qpdf", {"--check", file});
    const std::string fonts = RunProgram("/usr/bin/pdffonts", {file});
    EXPECT_NE(fonts.find("Courier"), std::string::npos) << fonts;
    const std::string text = RunProgram("/usr/bin/pdftotext", {"-layout", file, "-"});
    EXPECT_NE(text.find("named font"), std::string::npos) << text;
}

// The document appends at the stream's end as it stands, whoever else reads
// or writes the stream between its calls; and the names of its own fonts
// (for text outside WinAnsi) never meet a caller's, "U1" included.
TEST(PdfDocument, AppendsAtTheStreamsEndAndKeepsItsFontNamesApart) {
    enum TMeddler {
        mdNone,
        mdReader,
        mdSecondWriter
    };
    for (TMeddler meddler : {mdNone, mdReader, mdSecondWriter}) {
        SCOPED_TRACE(meddler);
        cb::rtl::TStringStream out;
        TPDFDocument doc(&out);
        auto meddle = [&] {
            if (meddler == mdReader) {
                char header[8];
                out.Seek(0, cb::rtl::TSeekOrigin::soBeginning);
                out.ReadBuffer(header, sizeof header);
            } else if (meddler == mdSecondWriter) {
                out.Seek(0, cb::rtl::TSeekOrigin::soEnd);
                out.WriteBuffer(std::string_view("%written\r"));  // nine bytes
            }
        };
        TPDFFont font;
        font.Name = "U1";
        font.BaseFont = poHelvetica;
        doc.BeginDocument();
        meddle();
        doc.AddFont(&font);
        doc.NewPage();
        meddle();
        doc.SelectFont(font);
        doc.TextOut(50, 700, "Latin line", 0);
        meddle();
        doc.TextOut(50, 680, "\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1 line", 0);  // Greek: the document's own font
        meddle();
        doc.EndDocument();
        const std::string pdf = out.DataString();
        // startxref names where the table stands, and each entry its object
        const size_t xref = pdf.rfind("\rxref\r") + 1;
        const size_t start = pdf.rfind("startxref\r");
        ASSERT_NE(start, std::string::npos);
        EXPECT_EQ(std::stoul(pdf.substr(start + 10)), xref);
        std::regex entry("(\\d{10}) 00000 n");
        int checked = 0;
        for (auto it = std::sregex_iterator(pdf.begin() + static_cast<long>(xref), pdf.end(), entry);
             it != std::sregex_iterator(); ++it) {
            const size_t at = std::stoul((*it)[1]);
            EXPECT_EQ(pdf.compare(at, std::to_string(checked + 1).size() + 6, std::to_string(checked + 1) + " 0 obj"),
                      0)
                << "object " << checked + 1 << " at " << at;
            ++checked;
        }
        EXPECT_GT(checked, 5);
        // each name once in the page's fonts
        const size_t fonts = pdf.find("/Font <<");
        ASSERT_NE(fonts, std::string::npos);
        const std::string dictionary = pdf.substr(fonts, pdf.find(">>", fonts) - fonts);
        EXPECT_EQ(dictionary.find("/U1 ", dictionary.find("/U1 ") + 1), std::string::npos) << dictionary;
        const std::string file = TempDir() + "/meddled" + std::to_string(meddler) + ".pdf";
        WriteFile(file, pdf);
        RunProgram("/usr/bin/qpdf", {"--check", file});
        const std::string text = RunProgram("/usr/bin/pdftotext", {"-layout", file, "-"});
        EXPECT_NE(text.find("Latin line"), std::string::npos) << text;
        EXPECT_NE(text.find("\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1 line"), std::string::npos) << text;
    }
}

// Column widths are laid out with the average character the tables have
// always used: three characters at size 10 are 14 points.
TEST(PdfDocument, AverageCharacterWidths) {
    EXPECT_EQ(PDFCharsWidth(10, 3), 14);
    EXPECT_EQ(PDFCharsWidth(10, 15), 72);                              // a column 10 wide with a spacing of 5
    EXPECT_EQ(PDFCharsWidth(10, 2.5), 12);                             // its inset
    EXPECT_GT(PDFCharsWidth(10, 3, poCourier), PDFCharsWidth(10, 3));  // the monospaced face is wider
}
