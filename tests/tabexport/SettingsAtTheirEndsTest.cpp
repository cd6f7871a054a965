// Every setting, argument and index of the tabular export at the ends of
// its type and range, through each door that takes it, then exported: a
// value is held to what the exporter can lay out, an index it does not have
// is refused with a clear error, and every document still reads.
#include "TabExportTestSupport.h"

#include "platform/rtl/IniFile.h"
#include "platform/rtl/Streams.h"
#include "tabexport/core/CustomSource.h"
#include "tabexport/core/DBGrid.h"
#include "tabexport/core/DataSet.h"
#include "tabexport/core/ListView.h"
#include "tabexport/core/TabExport.h"
#include "tabexport/pdf/TabExportPDF.h"
#include "tabexport/rtf/RTFWriter.h"
#include "tabexport/rtf/TabExportRTF.h"
#include "tabexport/xls/TabExportXLS.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <regex>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// Not-a-number and infinity are fed to the floating-point settings and to the PDF drawing calls,
// so the exporters must hold them to finite values before anything is written.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A caption row and three data rows. The cells carry the ends of a 64-bit integer, a near-largest
// double, a tiny negative, a backslash with an unbalanced parenthesis that RTF and PDF both
// escape, a 3000-character text and an empty cell.
TTable Cells() {
    return {{"Name", "Count", "Share", "Note"},
            {"North", "9223372036854775807", "1e308", "a\\b (c"},
            {"South", "-9223372036854775808", "-0.000000001", std::string(3000, 'w')},
            {"East", "0", "12.5", ""}};
}

// The document reads: an RTF of balanced groups, a PDF whose cross
// references land on its objects, a workbook in its container.
void CheckDocument(const std::string& file, const std::string& what) {
    // The file's extension picks the check. Any file that is neither RTF nor PDF is checked as a
    // workbook.
    const std::string data = ReadFile(file);
    if (file.ends_with(".rtf")) {
        int depth = 0;
        for (size_t i = 0; i < data.size(); ++i) {
            // A backslash escapes the next character, so an escaped brace or backslash is skipped
            // and does not count toward the depth of groups.
            if (data[i] == '\\') {
                ++i;
                continue;
            }
            depth += data[i] == '{' ? 1 : data[i] == '}' ? -1 : 0;
            // Depth falling below zero means a group closed before it opened. The check stops at
            // the first such brace.
            ASSERT_GE(depth, 0) << what;
        }
        EXPECT_EQ(depth, 0) << what;
        EXPECT_TRUE(data.starts_with("{\\rtf1")) << what;
    } else if (file.ends_with(".pdf")) {
        ASSERT_TRUE(data.starts_with("%PDF-1.3")) << what;
        ASSERT_TRUE(data.ends_with("%%EOF")) << what;
        // The last cross-reference table is taken, and its header line must read "0 count". The 7
        // skipped characters are exactly "xref\r0 ".
        const size_t xref = data.rfind("xref\r0 ");
        ASSERT_NE(xref, std::string::npos) << what;
        const int count = std::stoi(data.substr(xref + 7));
        // Entry 0 is the free entry and has no object, so the objects checked are 1 to count-1.
        for (int n = 1; n < count; ++n) {
            // Entries start one past the carriage return that ends the "0 count" line, and each is
            // 20 bytes long. If that return is at 1000, the entry for object 2 starts at 1001 + 40
            // = 1041, and its first 10 digits give the byte offset.
            const size_t line = xref + data.find('\r', xref + 5) - xref + 1 + 20 * size_t(n);
            const size_t offset = std::stoull(data.substr(line, 10));
            // Each offset must point exactly at "n 0 obj". A single stale offset after a clamped
            // or skipped object fails here.
            ASSERT_EQ(data.compare(offset, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0)
                << what << ": object " << n;
        }
    } else {
        EXPECT_TRUE(data.starts_with("\xD0\xCF\x11\xE0")) << what;
    }
}

using TSetting = std::function<void(TTabExportFormatText&)>;

struct TCase {
    // Printed with every failure, so a broken case can be found among dozens that share one
    // exporter run.
    std::string Name;
    // Runs on a fresh exporter after the grid source is set and before Execute.
    TSetting Apply;
    // A workbook cannot hold it and says so (its number formats are at most
    // 255 characters long).
    bool WorkbookRefuses = false;
};

// Each of the 5 integer ends gives three cases, 15 in all, plus 8 cases for lists, formats, text
// and record position.
std::vector<TCase> CoreCases() {
    std::vector<TCase> cases;
    for (int v : {INT_MIN, -1, 0, 1, INT_MAX}) {
        cases.push_back({"SkipRecCount " + std::to_string(v), [v](TTabExportFormatText& x) { x.SkipRecCount = v; }});
        cases.push_back(
            {"ExportRecCount " + std::to_string(v), [v](TTabExportFormatText& x) { x.ExportRecCount = v; }});
        // Captions are switched on here, because ExportAll turns them off and a caption row would
        // otherwise go unread.
        cases.push_back({"CaptionRow " + std::to_string(v), [v](TTabExportFormatText& x) {
                             x.CaptionRow = v;
                             x.AllowCaptions = true;
                         }});
    }
    cases.push_back({"ExportedFields", [](TTabExportFormatText& x) {
                         // A negative index, one past the int range, an empty line, a padded
                         // number, a number past 64 bits and a repeated index. None of these may
                         // stop the export.
                         x.ExportedFields.SetText("-1\n2147483648\n\n 1 \n99999999999999999999\n3\n3");
                     }});
    cases.push_back({"ColumnsWidth", [](TTabExportFormatText& x) {
                         // Widths at both int ends, one that is not a number, and one past the int
                         // range.
                         x.ColumnsWidth.SetText("0=-2147483648\n1=2147483647\n2=abc\n3=99999999999");
                     }});
    // An empty value, an unknown word, and the lower- and upper-case letters.
    cases.push_back({"ColumnsAlign", [](TTabExportFormatText& x) { x.ColumnsAlign.SetText("0=\n1=zzz\n2=c\n3=R"); }});
    cases.push_back({"Captions", [](TTabExportFormatText& x) {
                         x.AllowCaptions = true;
                         x.Captions.SetText("0=" + std::string(5000, 'c') + "\n1=\n2=(\\)");
                     }});
    cases.push_back({"UserFormats",
                     [](TTabExportFormatText& x) {
                         x.AutoCalcStrType = true;
                         // An unclosed quote and sections with nothing in them are written as
                         // given. The third format, 404 characters long, is what the workbook
                         // refuses.
                         x.UserFormats.SetText("1=\"open\n2=;;;\n3=0." + std::string(400, '0') + "E+0000");
                     },
                     true});
    cases.push_back({"Formats",
                     [](TTabExportFormatText& x) {
                         x.AutoCalcStrType = true;
                         // Formats of 300 and 346 characters are both past the workbook's 255. The
                         // 1000-space null string goes into every empty cell.
                         x.Formats().SetIntegerFormat(std::string(300, '0'));
                         x.Formats().SetFloatFormat("#,##0." + std::string(340, '0'));
                         x.Formats().SetNullString(std::string(1000, ' '));
                     },
                     true});
    cases.push_back({"AutoCalcColWidth", [](TTabExportFormatText& x) {
                         x.AutoCalcColWidth = true;
                         x.AllowCaptions = true;
                     }});
    cases.push_back({"Header and Footer", [](TTabExportFormatText& x) {
                         for (int i = 0; i < 120; ++i) x.Header.Add("header " + std::to_string(i));
                         x.Header.Add(std::string(30000, 'h'));
                         x.Footer.Add("(unbalanced \\");
                     }});
    // Only the record the grid is already on is exported, without moving to the first one.
    cases.push_back({"CurrentRecordOnly from the grid's row", [](TTabExportFormatText& x) {
                         x.CurrentRecordOnly = true;
                         x.GoToFirstRecord = false;
                     }});
    return cases;
}

std::vector<TCase> PdfCases() {
    std::vector<TCase> cases;
    // The cast is valid only because ExportAll<TTabExportPDF> builds a TTabExportPDF. PDF cases
    // must never run through another exporter.
    auto pdf = [&](const std::string& name, std::function<void(TTabExportPDF&)> fn) {
        cases.push_back({name, [fn](TTabExportFormatText& x) { fn(static_cast<TTabExportPDF&>(x)); }});
    };
    // Six values times five setters gives 30 cases. They cover NaN, both infinities, a negative,
    // zero and a value far past any page.
    for (double v : {kNaN, kInf, -kInf, -1.0, 0.0, 1e300}) {
        const std::string n = std::to_string(v);
        pdf("RowSpacing " + n, [v](TTabExportPDF& x) { x.Options.RowSpacing = v; });
        pdf("ColSpacing " + n, [v](TTabExportPDF& x) { x.Options.ColSpacing = v; });
        pdf("Width " + n, [v](TTabExportPDF& x) { x.Options.PageOptions.SetWidth(v); });
        pdf("Height " + n, [v](TTabExportPDF& x) { x.Options.PageOptions.SetHeight(v); });
        pdf("Margins " + n, [v](TTabExportPDF& x) {
            auto& p = x.Options.PageOptions;
            p.SetMarginLeft(v);
            p.SetMarginRight(v);
            p.SetMarginTop(v);
            p.SetMarginBottom(v);
        });
    }
    for (int v : {INT_MIN, -1, 0, INT_MAX}) {
        const std::string n = std::to_string(v);
        pdf("GridLineWidth " + n, [v](TTabExportPDF& x) { x.Options.GridLineWidth = v; });
        pdf("font sizes " + n, [v](TTabExportPDF& x) {
            for (TPDFFont* f :
                 {&x.Options.HeaderFont, &x.Options.CaptionFont, &x.Options.DataFont, &x.Options.FooterFont})
                f->FontSize = v;
            x.AllowCaptions = true;
            x.Header.Add("title");
            x.Footer.Add("end");
        });
        pdf("repeated " + n, [v](TTabExportPDF& x) {
            x.Options.RepeatedColumns = v;
            x.Options.RepeatedRecords = v;
        });
        pdf("cell parameters " + n, [v](TTabExportPDF& x) {
            x.OnGetCellParams = [v](TTabExportPDF&, int, int, const std::string&, TTabExportColAlign& align,
                                    cb::gfx::TFont& font, cb::gfx::TColor& background) {
                // v & 3 maps the ends to the alignment range: INT_MIN and 0 give 0, while -1 and
                // INT_MAX give 3.
                align = static_cast<TTabExportColAlign>(v & 3);
                font.SetColor(cb::gfx::TColor(v));
                background = cb::gfx::TColor(v);
            };
        });
    }
    // Enumerations: one past their last value, and the largest their type holds.
    for (int v : {1, 2}) {
        const std::string n = std::to_string(v);
        pdf("fonts " + n, [v](TTabExportPDF& x) {
            // Case 1 is one past the last font, case 2 is the value 15. Either must fall back to a
            // font the PDF can name.
            x.Options.DataFont.BaseFont = static_cast<TPDFFontName>(v == 1 ? poZapfDingbats + 1 : 15);
            x.AllowCaptions = true;
        });
        pdf("format and units " + n, [v](TTabExportPDF& x) {
            x.Options.PageOptions.SetFormat(static_cast<TTabExportPageFormat>(v == 1 ? pfUser + 1 : 15));
            // A unit value past the known ones, set together with a width that depends on how the
            // unit is read.
            x.Options.PageOptions.Units = static_cast<TTabExportUnits>(3);
            x.Options.PageOptions.SetWidth(300);
        });
    }
    return cases;
}

std::vector<TCase> RtfCases() {
    std::vector<TCase> cases;
    auto rtf = [&](const std::string& name, std::function<void(TTabExportRTF&)> fn) {
        cases.push_back({name, [fn](TTabExportFormatText& x) { fn(static_cast<TTabExportRTF&>(x)); }});
    };
    for (int v : {INT_MIN, -1, 0, INT_MAX}) {
        const std::string n = std::to_string(v);
        rtf("font heights " + n, [v](TTabExportRTF& x) {
            for (TrtfStyle* s :
                 {&x.Options.CaptionStyle, &x.Options.DataStyle, &x.Options.HeaderStyle, &x.Options.FooterStyle})
                s->Font.SetHeight(v);
            x.AllowCaptions = true;
            x.Header.Add("title");
        });
        rtf("colours and alignments " + n, [v](TTabExportRTF& x) {
            for (TrtfStyle* s :
                 {&x.Options.CaptionStyle, &x.Options.DataStyle, &x.Options.HeaderStyle, &x.Options.FooterStyle}) {
                s->Font.SetColor(cb::gfx::TColor(v));
                s->BackgroundColor = s->HighlightColor = cb::gfx::TColor(v);
                s->AllowHighlight = true;
                s->Alignment = static_cast<TrtfTextAlignment>(v & 3);
            }
            x.AllowCaptions = true;
        });
        rtf("strips " + n, [v](TTabExportRTF& x) {
            // Three default strip styles give every strip kind a style to use, whatever value v &
            // 3 selects.
            x.Options.StripType = static_cast<TrtfStripType>(v & 3);
            x.Options.StripStyles.assign(3, TrtfStyle());
        });
        rtf("repeated " + n, [v](TTabExportRTF& x) {
            x.Options.RepeatedColumns = v;
            x.Options.RepeatedRecords = v;
            x.Options.PageOrientation = static_cast<TTabExportPageOrientation>(v & 1);
        });
        rtf("data style handler " + n, [v](TTabExportRTF& x) {
            x.OnGetDataStyle = [v](TTabExportRTF&, int, int, TrtfStyle& style) {
                style.Alignment = static_cast<TrtfTextAlignment>(v & 3);
                style.BackgroundColor = cb::gfx::TColor(v);
            };
        });
    }
    rtf("many strips", [](TTabExportRTF& x) {
        x.Options.StripType = stRow;
        // 2000 strips, each with its own background (strip 1 is 4099, strip 2 is 8198), so the
        // colour table grows to thousands of entries.
        x.Options.StripStyles.assign(2000, TrtfStyle());
        for (size_t i = 0; i < x.Options.StripStyles.size(); ++i)
            x.Options.StripStyles[i].BackgroundColor = cb::gfx::TColor(i * 4099);
    });
    rtf("caption aligns", [](TTabExportRTF& x) {
        x.AllowCaptions = true;
        // The last line has an empty key, and the others have an empty, an unknown and a
        // spelled-out alignment.
        x.Options.CaptionAligns.SetText("0=\n1=zz\n2=center\n=R");
    });
    return cases;
}

// The grid is built once and shared. Each case gets a fresh exporter that writes over the same
// file, so a case is checked before the next one replaces it.
template <class T>
void ExportAll(const std::vector<TCase>& cases, const std::string& ext) {
    const std::string dir = TempDir();
    auto grid = MakeGrid(Cells(), 1);
    for (const TCase& c : cases) {
        T x;
        x.ExportSource = esStringGrid;
        x.StringGrid = grid.get();
        // Set before Apply, so captions are exported only where a case asks for them.
        x.AllowCaptions = false;
        x.FileName = dir + "out" + ext;
        c.Apply(x);
        // A case refused by the workbook is still expected to export to RTF and PDF.
        const bool refused = c.WorkbookRefuses && ext == ".xls";
        try {
            x.Execute();
            EXPECT_FALSE(refused) << c.Name;
        } catch (const ETabExportError& e) {
            EXPECT_TRUE(refused) << c.Name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("longer than 255 characters"), std::string::npos) << e.what();
            continue;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.Name << ": " << e.what();
            continue;
        }
        // Only a file written without an error is checked. A refused export may leave an earlier
        // case's file in place.
        CheckDocument(x.FileName, c.Name);
    }
}

// Returns the thrown error by value so its message can be compared. Errors of other types pass
// through to the test.
template <class T>
T Error(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const T& e) {
        return e;
    }
    // With no error, an empty one is returned, so the caller's message comparison fails instead of
    // reading nothing.
    ADD_FAILURE() << "no error";
    return T("");
}

}  // namespace

// All 23 core cases run through each of the three exporters in turn.
TEST(SettingsAtTheirEnds, EveryExporterSettingIsWritten) {
    ExportAll<TTabExportRTF>(CoreCases(), ".rtf");
    ExportAll<TTabExportPDF>(CoreCases(), ".pdf");
    ExportAll<TTabExportXLS>(CoreCases(), ".xls");
}

TEST(SettingsAtTheirEnds, PdfOptionsAreHeldToWhatAPageHolds) {
    ExportAll<TTabExportPDF>(PdfCases(), ".pdf");
    // Held as the export begins.
    TTabExportPDF x;
    // A second run writes to memory so the held values can be read back from the options
    // themselves.
    auto grid = MakeGrid(Cells(), 1);
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.Options.RowSpacing = kNaN;
    x.Options.ColSpacing = 1e300;
    x.Options.GridLineWidth = INT_MIN;
    x.Options.DataFont.FontSize = INT_MAX;
    x.Options.HeaderFont.FontSize = INT_MIN;
    x.Options.DataFont.BaseFont = static_cast<TPDFFontName>(15);
    x.Options.RepeatedRecords = INT_MIN;
    cb::rtl::TMemoryStream out;
    // The export writes the held values back into the options, and the expectations below check
    // that.
    x.ExportToStream(out);
    // NaN spacing becomes 1, the huge spacing stops at kMaxSpacing, and the negative line width
    // becomes 0. Font sizes are kept between 1 and kMaxPDFFontSize, an unknown base font becomes
    // Helvetica, and negative repeats become 0.
    EXPECT_EQ(x.Options.RowSpacing, 1);
    EXPECT_EQ(x.Options.ColSpacing, kMaxSpacing);
    EXPECT_EQ(x.Options.GridLineWidth, 0);
    EXPECT_EQ(x.Options.DataFont.FontSize, kMaxPDFFontSize);
    EXPECT_EQ(x.Options.HeaderFont.FontSize, 1);
    EXPECT_EQ(x.Options.DataFont.BaseFont, poHelvetica);
    EXPECT_EQ(x.Options.RepeatedRecords, 0);
}

TEST(SettingsAtTheirEnds, PageOptionsHoldTheirValues) {
    // A width or margin that leaves no room between the margins (84 and 42
    // points on the A4 default) is refused whole.
    struct TCase {
        double Value;
        int Width;   // points held after SetWidth in inches, from the A4 default
        int Margin;  // points held after SetMarginLeft
        TTabExportPageFormat Format;
    } cases[] = {
        {kNaN, 595, 84, pfA4},  {kInf, kMaxPagePoints, 84, pfUser},
        {-kInf, 595, 0, pfA4},  {-1, 595, 0, pfA4},
        {0, 595, 0, pfA4},      {1e300, kMaxPagePoints, 84, pfUser},
        {8.5, 612, 84, pfUser}, {300, kMaxPagePoints, 84, pfUser},
    };
    // Each value is set as both width and left margin on a fresh A4 page. At 8.5 inches the width
    // is 8.5 × 72 = 612 points and the format turns to user. The 612-point margin leaves no room,
    // so it is refused and stays 84.
    for (const TCase& c : cases) {
        TTabExportPDFPageOptions p;
        p.SetWidth(c.Value);
        p.SetMarginLeft(c.Value);
        EXPECT_EQ(p.WidthPoints(), c.Width) << c.Value;
        EXPECT_EQ(p.GetPrintBox().Left, c.Margin) << c.Value;
        EXPECT_EQ(p.Format(), c.Format) << c.Value;
    }
    // Formats past pfUser fall back to A4 and take its width of 595 points.
    TTabExportPDFPageOptions p;
    for (int v : {pfUser + 1, 15}) {
        p.SetFormat(static_cast<TTabExportPageFormat>(v));
        EXPECT_EQ(p.Format(), pfA4) << v;
        EXPECT_EQ(p.WidthPoints(), 595) << v;
    }
    p.Units = static_cast<TTabExportUnits>(3);  // read as points
    // 500.9 points is held as 500, both in points and read back in the page's units.
    p.SetHeight(500.9);
    EXPECT_EQ(p.HeightPoints(), 500);
    EXPECT_EQ(p.Height(), 500);
}

// Each setter of the page refuses what would leave no room inside the
// margins, as loading a stored page does; the page stays as it was. In
// points, on the A4 default (595 x 841, margins 84, 42, 56, 56).
TEST(SettingsAtTheirEnds, MarginsPastThePageAreRefused) {
    // Before shapes the page, and Set is the change that must be refused.
    struct TCase {
        const char* Name;
        std::function<void(TTabExportPDFPageOptions&)> Before, Set;
    };
    const auto nothing = [](TTabExportPDFPageOptions&) {};
    const TCase cases[] = {
        {"left margin to the right one", nothing, [](auto& p) { p.SetMarginLeft(595 - 42); }},
        {"right margin past the page", nothing, [](auto& p) { p.SetMarginRight(1000); }},
        {"top margin to the bottom one", nothing, [](auto& p) { p.SetMarginTop(841 - 56); }},
        {"bottom margin past the page", nothing, [](auto& p) { p.SetMarginBottom(kMaxPagePoints); }},
        {"width inside the margins", nothing, [](auto& p) { p.SetWidth(84 + 42); }},
        {"height inside the margins", nothing, [](auto& p) { p.SetHeight(56 + 56); }},
        {"format narrower than the margins",
         [](auto& p) {
             p.SetMarginLeft(300);
             p.SetMarginRight(200);
         },
         [](auto& p) { p.SetFormat(pfA5); }},  // 419 wide
    };
    // Each case starts from the A4 default, measured in points.
    for (const TCase& c : cases) {
        TTabExportPDFPageOptions p;
        p.Units = unDot;
        c.Before(p);
        // Copied after Before runs, so only Set's effect is compared.
        const TTabExportPDFPageOptions before = p;
        c.Set(p);
        EXPECT_EQ(p.Format(), before.Format()) << c.Name;
        EXPECT_EQ(p.WidthPoints(), before.WidthPoints()) << c.Name;
        EXPECT_EQ(p.HeightPoints(), before.HeightPoints()) << c.Name;
        const TPDFBox box = p.GetPrintBox(), was = before.GetPrintBox();
        EXPECT_EQ((std::vector<int>{box.Left, box.Bottom, box.Right, box.Top}),
                  (std::vector<int>{was.Left, was.Bottom, was.Right, was.Top}))
            << c.Name;
        EXPECT_LE(box.Left, box.Right) << c.Name;
        EXPECT_LE(box.Bottom, box.Top) << c.Name;
    }
    // What still leaves a point is taken.
    TTabExportPDFPageOptions p;
    p.Units = unDot;
    // 552 is one point short of where the right margin begins at 595 - 42 = 553. The box's left
    // and right edges then both sit at 552.
    p.SetMarginLeft(595 - 42 - 1);
    EXPECT_EQ(p.GetPrintBox().Left, 552);
    EXPECT_EQ(p.GetPrintBox().Right, 552);
}

TEST(SettingsAtTheirEnds, RtfStylesAndHandlersAtTheirEnds) {
    ExportAll<TTabExportRTF>(RtfCases(), ".rtf");
}

TEST(SettingsAtTheirEnds, PdfDocumentCallsAtTheirEnds) {
    const std::string file = TempDir() + "calls.pdf";
    {
        cb::rtl::TFileStream out(file, cb::rtl::TFileMode::fmCreate);
        TPDFDocument doc(&out);
        TPDFFont fonts[3];
        fonts[0].Name = "F0";
        fonts[1].Name = "F1";
        // An unknown base font, which is written as Helvetica (checked below).
        fonts[1].BaseFont = static_cast<TPDFFontName>(15);
        fonts[2].Name = "F0";
        doc.BeginDocument();
        doc.NewPage();
        doc.AddFont(&fonts[0]);
        doc.AddFont(&fonts[1]);
        // fonts[2] repeats fonts[0]'s name, so adding it is refused with the name in the message.
        EXPECT_STREQ(Error<EPDFError>([&] { doc.AddFont(&fonts[2]); }).what(), "Font F0 already exists");
        // Line width and geometry at each end. The document must still hold only finite numbers,
        // checked by the searches for "nan" and "inf".
        for (double v : {kNaN, kInf, -kInf, 1e300, -1e300, 0.0}) {
            doc.LineWidth = v;
            doc.DrawLine(0x00FF00, v, v, -v, 1);
            doc.FillRect(0xFFFFFFFF, v, v, v, v);
        }
        for (int v : {INT_MIN, -1, 0, INT_MAX}) {
            // v & 1 picks fonts[0] for INT_MIN and 0, and fonts[1] for -1 and INT_MAX.
            TPDFFont font = fonts[v & 1];
            font.FontSize = v;
            doc.SelectFont(font);
            doc.TextOut(v, -v - 1, "(text) \\ \xE2\x82\xAC", cb::gfx::TColor(v));
        }
        // Ending the page stream twice after a new page must still leave a document whose cross
        // references hold.
        doc.NewPage();
        doc.EndPageStream();
        doc.EndPageStream();
        doc.EndDocument();
    }
    CheckDocument(file, "document calls");
    // An outside validator checks the file along with the test's own check.
    RunProgram("/usr/bin/qpdf", {"--check", file});
    const std::string data = ReadFile(file);
    EXPECT_NE(data.find("/Name /F1\r/BaseFont /Helvetica\r"), std::string::npos);
    EXPECT_EQ(data.find("nan"), std::string::npos);
    EXPECT_EQ(data.find("inf"), std::string::npos);

    // The widths of texts and characters stay whole numbers of points.
    const std::string longText(1 << 20, 'W');
    // The text is 1 MiB of wide characters, so width sums reach the int limit at large sizes.
    for (double size : {-1e300, -1.0, 0.0, kNaN, 1e300}) {
        EXPECT_GE(PDFTextWidth(longText, size), 0) << size;
        EXPECT_GE(PDFCharsWidth(size, 1e300), 0) << size;
        EXPECT_GE(PDFWidestWord(longText, size), 0) << size;
    }
    // The width saturates at INT_MAX rather than wrapping negative.
    EXPECT_EQ(PDFTextWidth(longText, 1e300), INT_MAX);
    for (int width : {INT_MIN, -1, 0, INT_MAX})
        for (int lines : {INT_MIN, -1, 0, 1, INT_MAX}) {
            // width & 15 also picks the font: INT_MIN and 0 give 0, while -1 and INT_MAX give 15.
            const auto wrapped =
                PDFWrapText("a few words to wrap", width, 10, static_cast<TPDFFontName>(width & 15), lines);
            EXPECT_GE(wrapped.size(), 1u);
            // Wrapping gives at least one line and no more than the line limit, with limits below
            // 1 counted as 1.
            EXPECT_LE(wrapped.size(), std::max<size_t>(size_t(std::max(lines, 1)), 1u) + 0) << width << " " << lines;
        }
}

TEST(SettingsAtTheirEnds, RtfWriterCallsAtTheirEnds) {
    cb::rtl::TMemoryStream out;
    TTabExportRTF owner;
    // The owner exporter is passed in with the stream the writer appends to. The header and tables
    // are written first, so later insertions have text to land in.
    TTabRTFWriter w(&owner, &out);
    w.AddFont("Arial");
    w.AddColor(0);
    w.WriteGroupBegin();
    w.WriteHeader();
    w.WriteFontTable();
    w.WriteColorTable();
    struct TSize {
        int Points;
        const char* Text;
    } sizes[] = {{INT_MIN, "\\f0\\fs3276"}, {-1, "\\f0\\fs2"},  {0, "\\f0\\fs24"},
                 {10, "\\f0\\fs20"},        {11, "\\f0\\fs22"}, {INT_MAX, "\\f0\\fs3276"}};
    // Sizes are written in half points, so 10 gives \fs20. Zero takes the 12-point default, -1 is
    // held to 1 point, and both int ends give \fs3276.
    for (const TSize& s : sizes) EXPECT_EQ(w.FontToRTF("arial", s.Points, false), s.Text) << s.Points;
    for (int kind : {INT_MIN, -1, 0, 3, INT_MAX}) EXPECT_FALSE(w.ColorToRTF(0xFF8800, kind).empty()) << kind;
    // This value stands for no colour, so nothing is written.
    EXPECT_EQ(w.ColorToRTF(0x1FFFFFFF, 1), "") << "no colour is the document's own";
    const std::int64_t size = out.Size();
    // Positions before the start or past the end are refused, including the int64 ends.
    for (std::int64_t at : {std::int64_t(-1), size + 1, std::int64_t(INT64_MAX), std::int64_t(INT64_MIN)})
        EXPECT_THROW(w.InsertText(at, "x"), ETabExportError) << at;
    EXPECT_EQ(out.Size(), size) << "a refused insertion changes nothing";
    // Inserting at the very end is allowed, and an empty insertion at 0 adds nothing, so the size
    // grows by exactly 2.
    w.InsertText(size, "{}");
    w.InsertText(0, "");
    EXPECT_EQ(out.Size(), size + 2);
}

TEST(SettingsAtTheirEnds, SourcesAndListsRefuseIndexesTheyDoNotHave) {
    // 3 is one past the three exported columns 0, 1 and 2.
    const std::vector<int> bad = {INT_MIN, -1, 3, INT_MAX};
    // Rows and columns of the export.
    TTabExportText x;
    auto grid = MakeGrid(Cells(), 1);
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    // Three fields are exported, so the row and column lists both have indexes 0 to 2 after the
    // export.
    x.ExportedFields.SetText("0\n1\n2");
    cb::rtl::TMemoryStream out;
    x.ExportToStream(out);
    for (int i : bad) {
        EXPECT_THROW(x.Row().GetCol(i), cb::rtl::EListError) << i;
        EXPECT_THROW(x.Row().DeleteCol(i), cb::rtl::EListError) << i;
        EXPECT_THROW(x.Columns().GetColumn(i), cb::rtl::EListError) << i;
        // Unlike the lists above, an unknown column is reported as not null rather than refused.
        EXPECT_FALSE(x.Columns().IsColumnNull(i));
    }
    EXPECT_EQ(x.Row().Count(), 3);
    x.Row().SetValue("no such column", "x");
    // Deleting column 1 moves the column named "2" down to index 1.
    x.Row().DeleteCol(1);
    EXPECT_EQ(x.Row().IndexOfName("2"), 1);

    // A list view.
    TListView view;
    // The column widths are INT_MIN, -1 and INT_MAX. The first is held to 0 and the last to 32767.
    for (int w : {INT_MIN, -1, INT_MAX}) view.AddColumn("c" + std::to_string(w), w);
    EXPECT_EQ(view.ColumnWidth(0), 0);
    EXPECT_EQ(view.ColumnWidth(2), 32767);
    // With one item, index 0 is the only valid item, so every index in the bad list is refused.
    view.AddItem("one", {"1"});
    for (int i : bad) {
        EXPECT_THROW(view.ItemCaption(i), cb::rtl::EListError) << i;
        EXPECT_THROW(view.ColumnCaption(i), cb::rtl::EListError) << i;
        EXPECT_EQ(view.SubItem(0, i), "") << i;
        // Focusing an item that does not exist leaves no item focused.
        view.SetItemFocused(i);
        EXPECT_EQ(view.ItemFocused(), -1) << i;
    }
    // Ending an update that never began leaves the count at zero and updates enabled.
    view.EndUpdate();
    EXPECT_EQ(view.UpdateCount(), 0);
    EXPECT_TRUE(view.updatesEnabled());

    // Custom columns: widths and sizes held in the column model.
    TqeCustomSource custom;
    // Width and size share each end, INT_MIN for column 0 and INT_MAX for column 1.
    for (int v : {INT_MIN, INT_MAX}) {
        TqeCustomColumn& c = custom.Columns().Add();
        c.Width = c.Size = v;
    }
    // The first request reports end of data, so only the columns are exported and no records.
    custom.OnGetNextRecord = [](TqeCustomSource&, int, bool& eof) { eof = true; };
    TTabExportPDF pdf;
    pdf.ExportSource = esCustom;
    pdf.CustomSource = &custom;
    // The same memory stream is written again. Only the column model is checked afterwards.
    pdf.ExportToStream(out);
    EXPECT_EQ(pdf.Columns().GetColumn(0).Width, 0);
    EXPECT_EQ(pdf.Columns().GetColumn(0).Length, 0);
    EXPECT_EQ(pdf.Columns().GetColumn(1).Width, kMaxColumnWidth);
    EXPECT_EQ(pdf.Columns().GetColumn(1).Length, 254);
}

TEST(SettingsAtTheirEnds, DataSetDoorsGiveClearErrors) {
    TDataSet set;
    set.ConnectionName = "no such connection";
    // With no SQL set, that error comes first, before the connection is looked up.
    EXPECT_STREQ(Error<EDatabaseError>([&] { set.Open(); }).what(), "No SQL statement available");
    set.SQL = "SELECT 1";
    EXPECT_STREQ(Error<EDatabaseError>([&] { set.Open(); }).what(),
                 "Database connection 'no such connection' not found");
    // Each of these on a never-opened set gives the same closed-dataset error.
    for (auto op : std::vector<std::function<void()>>{[&] { set.First(); }, [&] { set.Next(); },
                                                      [&] { set.GotoBookmark(0); }, [&] { (void)set.IsEmpty(); }})
        EXPECT_STREQ(Error<EDatabaseError>(op).what(), "Cannot perform this operation on a closed dataset");
    EXPECT_THROW(set.Fields(0), cb::rtl::EListError);
    // An out-of-range field and record give empty text rather than an error.
    EXPECT_EQ(set.FieldText(INT_MAX, INT_MIN), "");
    set.EnableControls();
    EXPECT_FALSE(set.ControlsDisabled());

    // The in-memory database needs this driver. Without it the test fails and stops here.
    if (!QSqlDatabase::isDriverAvailable("QSQLITE")) {
        ADD_FAILURE() << "Qt's SQLite driver is missing (Debian package libqt6sql6-sqlite)";
        return;
    }
    {
        // The connection is named so the dataset can find it by ConnectionName. The SQL gives two
        // rows of two fields.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "doors");
        db.setDatabaseName(":memory:");
        ASSERT_TRUE(db.open());
        set.ConnectionName = "doors";
        set.SQL = "SELECT 1 AS one, 2 AS two UNION ALL SELECT 3, 4";
        set.Open();
        // Opening an already open set must not add rows or reset into an error.
        set.Open();
        EXPECT_EQ(set.RecordCount(), 2);
        // 2 is one past both the two fields and the two records. Each refused bookmark must leave
        // the cursor on record 0.
        for (int i : {INT_MIN, -1, 2, INT_MAX}) {
            EXPECT_THROW(set.Fields(i), cb::rtl::EListError) << i;
            EXPECT_STREQ(Error<EDatabaseError>([&] { set.GotoBookmark(i); }).what(), "Record not found") << i;
            EXPECT_EQ(set.RecNo(), 0) << "a refused bookmark leaves the cursor";
            set.Fields(0).SetDisplayWidth(i);
        }
        // The last width set was INT_MAX, held to 32767.
        EXPECT_EQ(set.Fields(0).DisplayWidth(), 32767);
        set.Fields(0).SetDisplayWidth(INT_MIN);
        EXPECT_EQ(set.Fields(0).DisplayWidth(), 0);
        EXPECT_STREQ(Error<EDatabaseError>([&] { set.FieldByName(""); }).what(), "Field '' not found");
        set.Close();
        // A statement that returns no rows cannot open as a dataset.
        set.SQL = "CREATE TABLE t (a)";
        EXPECT_THROW(set.Open(), EDatabaseError);
        set.SQL = "SELECT * FROM missing";
        EXPECT_NE(std::string(Error<EDatabaseError>([&] { set.Open(); }).what()).find("missing"), std::string::npos);
        EXPECT_FALSE(set.Active());
    }
    // The database handle is gone with the scope above, so the connection can be removed while
    // nothing uses it.
    QSqlDatabase::removeDatabase("doors");
}

TEST(SettingsAtTheirEnds, StoredGeneralValuesAreHeldWhenExported) {
    // An in-memory settings store holds every value at its end, as if loaded from a file.
    cb::rtl::TMemIniFile ini("");
    ini.WriteString("GENERAL", "ExportRecCount", "-2147483648");
    ini.WriteString("GENERAL", "SkipRecCount", "-2147483648");
    ini.WriteString("GENERAL", "CaptionRow", "2147483647");
    ini.WriteString("GENERAL", "GoToFirstRecord", "7");
    ini.WriteString("FORMATS", "Integer", "");
    ini.WriteString("FORMATS", "Float", std::string(200, '#'));
    // 300 field entries, each cycling through -1, 0, 1, 2 and 3 (i % 5 - 1). Most of them name no
    // column of the four-column grid.
    for (int i = 0; i < 300; ++i) ini.WriteString("FIELDS", "field" + std::to_string(i), std::to_string(i % 5 - 1));
    auto grid = MakeGrid({{"a", "b", "c", "d"}, {"1", "2.5", "x", "-9223372036854775808"}}, 1);
    const std::string dir = TempDir();
    TTabExportRTF rtf;
    TTabExportPDF pdf;
    TTabExportXLS xls;
    for (TTabExportFormatText* x : std::initializer_list<TTabExportFormatText*>{&rtf, &pdf, &xls}) {
        // Loading keeps the raw values: the count stays INT_MIN until an export begins.
        x->LoadOptions(ini);
        EXPECT_EQ(x->ExportRecCount, INT_MIN);
        EXPECT_EQ(x->ExportedFields.Count(), 300);
        // An empty stored integer format falls back to "#,###,##0".
        EXPECT_EQ(x->Formats().IntegerFormat(), "#,###,##0");
        x->ExportSource = esStringGrid;
        x->StringGrid = grid.get();
        x->AutoCalcStrType = true;
        x->FileName = dir + (x == &rtf ? "s.rtf" : x == &pdf ? "s.pdf" : "s.xls");
        x->Execute();
        CheckDocument(x->FileName, x->FileName);
    }
    // Only the RTF exporter's held counts are read back, and they became 0 when its export began.
    EXPECT_EQ(rtf.ExportRecCount, 0) << "held when the export began";
    EXPECT_EQ(rtf.SkipRecCount, 0);
}
