// Exporter settings written to an INI file and read back.
#include "TabExportTestSupport.h"

#include "platform/rtl/IniFile.h"
#include "tabexport/core/TabExportOptions.h"
#include "tabexport/pdf/TabExportPDF.h"
#include "tabexport/rtf/TabExportRTF.h"
#include "tabexport/xls/TabExportXLS.h"

#include <gtest/gtest.h>

using namespace cb::tabexport;
using namespace cb::tabexport::test;
using cb::rtl::TIniFile;
using cb::rtl::TMemIniFile;

namespace {

// Copies a string list into a vector so that EXPECT_EQ compares whole lists and prints both sides
// when they differ.
std::vector<std::string> Items(const cb::rtl::TStringList& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
    return v;
}

// Every common setting away from its default.
void SetCommon(TTabExportFormatText& e) {
    // Each value here differs from what a new exporter holds, so a load that silently kept the
    // defaults would fail ExpectCommon. The non-ASCII field name and the file name with a space
    // check that those bytes survive the file.
    e.GoToFirstRecord = false;
    e.ExportEmpty = false;
    e.CurrentRecordOnly = true;
    e.ExportRecCount = 17;
    e.SkipRecCount = 3;
    e.OnlyVisibleFields = true;
    e.AutoCalcStrType = true;
    e.CaptionRow = 2;
    e.ExportedFields = {"Name", "Größe"};
    e.FileName = "/tmp/out file.xls";
    e.ShowFile = true;
    e.PrintFile = true;
    e.Header = {"Report", "second line"};
    e.Footer = {"end"};
    e.AllowCaptions = false;
    e.Captions = {"Name=Full name"};
    e.Formats().SetIntegerFormat("#0");
    e.Formats().SetFloatFormat("0.000");
    e.Formats().SetDateFormat("yyyy-mm-dd");
    e.Formats().SetTimeFormat("hh:nn");
    e.Formats().SetDateTimeFormat("yyyy-mm-dd hh:nn");
    e.Formats().SetCurrencyFormat("0.00 EUR");
    e.Formats().SetBooleanTrue("yes");
    e.Formats().SetBooleanFalse("no");
    e.Formats().SetNullString("n/a");
    e.UserFormats = {"Price=0.00"};
}

// Compares every setting that SetCommon changes: the flags, counts, lists and each picture in
// Formats().
void ExpectCommon(TTabExportFormatText& a, TTabExportFormatText& b) {
    EXPECT_EQ(a.GoToFirstRecord, b.GoToFirstRecord);
    EXPECT_EQ(a.ExportEmpty, b.ExportEmpty);
    EXPECT_EQ(a.CurrentRecordOnly, b.CurrentRecordOnly);
    EXPECT_EQ(a.ExportRecCount, b.ExportRecCount);
    EXPECT_EQ(a.SkipRecCount, b.SkipRecCount);
    EXPECT_EQ(a.OnlyVisibleFields, b.OnlyVisibleFields);
    EXPECT_EQ(a.AutoCalcStrType, b.AutoCalcStrType);
    EXPECT_EQ(a.CaptionRow, b.CaptionRow);
    EXPECT_EQ(Items(a.ExportedFields), Items(b.ExportedFields));
    EXPECT_EQ(a.FileName, b.FileName);
    EXPECT_EQ(a.ShowFile, b.ShowFile);
    EXPECT_EQ(a.PrintFile, b.PrintFile);
    EXPECT_EQ(Items(a.Header), Items(b.Header));
    EXPECT_EQ(Items(a.Footer), Items(b.Footer));
    EXPECT_EQ(a.AllowCaptions, b.AllowCaptions);
    EXPECT_EQ(Items(a.Captions), Items(b.Captions));
    EXPECT_EQ(a.Formats().IntegerFormat(), b.Formats().IntegerFormat());
    EXPECT_EQ(a.Formats().FloatFormat(), b.Formats().FloatFormat());
    EXPECT_EQ(a.Formats().DateFormat(), b.Formats().DateFormat());
    EXPECT_EQ(a.Formats().TimeFormat(), b.Formats().TimeFormat());
    EXPECT_EQ(a.Formats().DateTimeFormat(), b.Formats().DateTimeFormat());
    EXPECT_EQ(a.Formats().CurrencyFormat(), b.Formats().CurrencyFormat());
    EXPECT_EQ(a.Formats().BooleanTrue(), b.Formats().BooleanTrue());
    EXPECT_EQ(a.Formats().BooleanFalse(), b.Formats().BooleanFalse());
    EXPECT_EQ(a.Formats().NullString(), b.Formats().NullString());
    EXPECT_EQ(Items(a.UserFormats), Items(b.UserFormats));
}

// Saves A into a file, reads the file into B.
std::string RoundTrip(TTabExport& a, TTabExport& b) {
    // The writing TIniFile lives only inside the inner scope and is gone before a second TIniFile
    // opens the same path to load b. The raw file text is returned so callers can check the exact
    // layout.
    const std::string file = TempDir() + "/options.ini";
    {
        TIniFile ini(file);
        a.SaveOptions(ini);
    }
    TIniFile ini(file);
    b.LoadOptions(ini);
    return ReadFile(file);
}

// The seed shifts each value so that styles made with different seeds differ. Odd seeds get italic
// with strike-out and even seeds get bold with underline. The alignment cycles as (seed+1)%4, so
// seed 0 gives 1 and seed 3 gives 0. AllowBackground is false, unlike a fresh style.
void SetStyle(TrtfStyle& s, int seed) {
    s.Font.SetName("Courier New");
    s.Font.SetSize(9 + seed);
    s.Font.SetColor(0x102030 + seed);
    s.Font.SetStyle(seed % 2 ? cb::gfx::fsItalic | cb::gfx::fsStrikeOut : cb::gfx::fsBold | cb::gfx::fsUnderline);
    s.BackgroundColor = 0x00FF00 + seed;
    s.HighlightColor = 0x0000FF + seed;
    s.AllowHighlight = true;
    s.AllowBackground = false;
    s.Alignment = TrtfTextAlignment((seed + 1) % 4);
}

void ExpectStyle(const TrtfStyle& a, const TrtfStyle& b) {
    EXPECT_EQ(a.Font.Name(), b.Font.Name());
    EXPECT_EQ(a.Font.Size(), b.Font.Size());
    EXPECT_EQ(a.Font.Color(), b.Font.Color());
    EXPECT_EQ(a.Font.Style(), b.Font.Style());
    EXPECT_EQ(a.BackgroundColor, b.BackgroundColor);
    EXPECT_EQ(a.HighlightColor, b.HighlightColor);
    EXPECT_EQ(a.AllowHighlight, b.AllowHighlight);
    EXPECT_EQ(a.AllowBackground, b.AllowBackground);
    EXPECT_EQ(a.Alignment, b.Alignment);
}

// The modulo keeps the colour index inside the palette for any seed. Every border side and the
// fill get distinct values so that a side or a fill field that is swapped or dropped on load shows
// up as a mismatch.
TxlsFormat SomeXlsFormat(int seed) {
    TxlsFormat f;
    f.Font.Name = "Times New Roman";
    f.Font.Size = 11 + seed;
    f.Font.Color = TxlsColor((seed * 7 + 3) % kXlsColorCount);
    f.Font.Style = xfsItalic | (seed % 2 ? xfsBold : xfsStrikeOut);
    f.Font.Underline = fulDouble;
    f.Alignment.Horizontal = halRight;
    f.Alignment.Vertical = valCenter;
    f.Borders.Top = {bstThin, clrRed};
    f.Borders.Bottom = {bstDouble, clrBlue};
    f.Borders.Left = {bstDashDot, clrLavender};
    f.Borders.Right = {bstHair, clrGold};
    f.Fill = {clrLightYellow, ptChess, clrTeal};
    return f;
}

}  // namespace

TEST(OptionStore, GeneralSectionIsAnOrdinarySectionOfTheFile) {
    TTabExportXLS a, b;
    SetCommon(a);
    const std::string text = RoundTrip(a, b);
    // Written as it stands, not turned into keys outside any section.
    EXPECT_NE(text.find("[GENERAL]\r\nGoToFirstRecord=0\r\nExportEmpty=0\r\nCurrentRecordOnly=1\r\nExportRecCount=17"),
              std::string::npos)
        << text;
    // List sections write each item under its own indexed key (field0, field1, and so on), with
    // the non-ASCII name kept as written.
    EXPECT_NE(text.find("[FIELDS]\r\nfield0=Name\r\nfield1=Größe\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[HEADER]\r\nline0=Report\r\nline1=second line\r\n"), std::string::npos) << text;
    // Beyond the file's layout, the loaded exporter must match the saved one in every common
    // setting.
    ExpectCommon(a, b);
}

TEST(OptionStore, XlsExporterRoundTripsEverySetting) {
    TTabExportXLS a, b;
    SetCommon(a);
    a.Options.PageHeader = "&L left";
    a.Options.PageFooter = "&P";
    a.Options.SetSheetTitle("Sales");
    a.Options.HeaderFormat = SomeXlsFormat(0);
    a.Options.CaptionsFormat = SomeXlsFormat(1);
    a.Options.DataFormat = SomeXlsFormat(2);
    a.Options.AggregateFormat = SomeXlsFormat(3);
    a.Options.FooterFormat = SomeXlsFormat(4);
    a.Options.HyperlinkFormat = SomeXlsFormat(5);
    // These XLS-only settings are also moved off what a fresh exporter holds.
    a.StripType = ssRow;
    a.HeaderRows = 2;
    a.FooterRows = 1;
    a.StartDataCol = 3;
    a.AutoCalcColWidth = true;
    for (int i = 0; i < 2; ++i) {
        // Add returns a reference to the new item. The cast assigns only its TxlsFormat part, and
        // the field's own name, width and aggregate are then set on top.
        TxlsFieldFormat& ff = a.FieldFormats.Add();
        static_cast<TxlsFormat&>(ff) = SomeXlsFormat(6 + i);
        ff.FieldName = i ? "Price" : "Qty";
        ff.Width = 12 + i;
        ff.Aggregate = i ? aggAvg : aggMax;
    }
    a.StripStyles = {SomeXlsFormat(8), SomeXlsFormat(9), SomeXlsFormat(10)};
    // b starts with one default strip style, so the equality check at the end shows that loading
    // replaces the list with a's three rather than adding to it.
    b.StripStyles = {TxlsFormat()};
    RoundTrip(a, b);
    ExpectCommon(a, b);
    EXPECT_EQ(b.Options.PageHeader, "&L left");
    EXPECT_EQ(b.Options.PageFooter, "&P");
    EXPECT_EQ(b.Options.SheetTitle(), "Sales");
    EXPECT_EQ(b.Options.HeaderFormat, a.Options.HeaderFormat);
    EXPECT_EQ(b.Options.CaptionsFormat, a.Options.CaptionsFormat);
    EXPECT_EQ(b.Options.DataFormat, a.Options.DataFormat);
    EXPECT_EQ(b.Options.AggregateFormat, a.Options.AggregateFormat);
    EXPECT_EQ(b.Options.FooterFormat, a.Options.FooterFormat);
    EXPECT_EQ(b.Options.HyperlinkFormat, a.Options.HyperlinkFormat);
    EXPECT_EQ(b.StripType, ssRow);
    EXPECT_EQ(b.HeaderRows, 2);
    EXPECT_EQ(b.FooterRows, 1);
    EXPECT_EQ(b.StartDataCol, 3);
    EXPECT_TRUE(b.AutoCalcColWidth);
    ASSERT_EQ(b.FieldFormats.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(b.FieldFormats.Items(i).FieldName, a.FieldFormats.Items(i).FieldName);
        EXPECT_EQ(b.FieldFormats.Items(i).Width, a.FieldFormats.Items(i).Width);
        EXPECT_EQ(b.FieldFormats.Items(i).Aggregate, a.FieldFormats.Items(i).Aggregate);
        // Casting both sides to TxlsFormat compares the inherited formatting separately from the
        // name, width and aggregate checked just above.
        EXPECT_EQ(static_cast<const TxlsFormat&>(b.FieldFormats.Items(i)),
                  static_cast<const TxlsFormat&>(a.FieldFormats.Items(i)));
    }
    EXPECT_EQ(b.StripStyles, a.StripStyles);
}

// Texts are kept whole: blanks at their ends, line breaks, quotes.
TEST(OptionStore, TextsComeBackWhole) {
    // The list also covers a lone space and the empty string, so an item made only of blanks, or
    // of nothing, must keep its place in every list.
    const std::vector<std::string> texts = {"  leading",   "trailing  ", " both ",   "two\r\nlines",
                                            "line\nfeed",  "\"quoted\"", "'single'", "tab\tinside",
                                            "back\\slash", " ",          ""};
    TTabExportXLS a, b;
    SetCommon(a);
    // Every stored list gets the same texts, so each list section must keep ends, embedded CR/LF,
    // quotes, tabs and backslashes.
    for (cb::rtl::TStringList* list : {&a.ExportedFields, &a.Header, &a.Footer, &a.Captions, &a.UserFormats}) {
        list->Clear();
        for (const std::string& t : texts) list->Add(t);
    }
    a.FileName = " /tmp/out file.xls ";
    a.Formats().SetCurrencyFormat("#,##0.00 ");
    a.Formats().SetDateFormat(" dd/mm/yyyy");
    a.Formats().SetBooleanTrue("yes ");
    a.Options.PageHeader = "&L left\r\n&R right ";
    a.Options.PageFooter = " &P";
    a.Options.SetSheetTitle(" Sales ");
    TxlsFieldFormat& field = a.FieldFormats.Add();
    field.FieldName = " Qty\n";
    field.Font.Name = "Times New Roman ";
    RoundTrip(a, b);
    ExpectCommon(a, b);
    // Header is checked against the source vector itself, in addition to the a-to-b comparison in
    // ExpectCommon.
    EXPECT_EQ(Items(b.Header), texts);
    EXPECT_EQ(b.Formats().CurrencyFormat(), "#,##0.00 ");
    EXPECT_EQ(b.Options.PageHeader, a.Options.PageHeader);
    EXPECT_EQ(b.Options.PageFooter, a.Options.PageFooter);
    EXPECT_EQ(b.Options.SheetTitle(), a.Options.SheetTitle());
    ASSERT_EQ(b.FieldFormats.Count(), 1);
    EXPECT_EQ(b.FieldFormats.Items(0).FieldName, " Qty\n");
    EXPECT_EQ(b.FieldFormats.Items(0).Font.Name, "Times New Roman ");

    // The RTF exporter stores its own font names and caption alignments, so the same whole-text
    // rule is checked through its sections too.
    TTabExportRTF rtf, back;
    rtf.Options.DataStyle.Font.SetName(" Courier New ");
    rtf.Options.CaptionAligns = {" Name=C ", "Price=R\r\n"};
    RoundTrip(rtf, back);
    EXPECT_EQ(back.Options.DataStyle.Font.Name(), " Courier New ");
    EXPECT_EQ(Items(back.Options.CaptionAligns), Items(rtf.Options.CaptionAligns));
}

TEST(OptionStore, EveryPaletteColourComesBackAsItself) {
    TMemIniFile ini("");
    // Each palette index is saved and reloaded through an in-memory INI. The fill uses the
    // mirrored index so that font and fill carry different colours on most passes.
    for (int c = 0; c < kXlsColorCount; ++c) {
        TxlsFormat f, g;
        f.Font.Color = TxlsColor(c);
        f.Fill.Background = TxlsColor(kXlsColorCount - 1 - c);
        f.SaveToStore(ini, "F");
        g.LoadFromStore(ini, "F");
        // The palette name of the colour labels a failing pass.
        EXPECT_EQ(g.Font.Color, f.Font.Color) << XlsColorInfo(TxlsColor(c)).Name;
        EXPECT_EQ(g.Fill.Background, f.Fill.Background);
    }
    // A colour outside the palette, or no colour at all, reads as black.
    for (const char* text : {"$00123456", "not a colour"}) {
        // The key is overwritten with text that is not a palette entry. g starts as red, so black
        // can only come from the load.
        ini.WriteString("F", "FontColor", text);
        TxlsFormat g;
        g.Font.Color = clrRed;
        g.LoadFromStore(ini, "F");
        EXPECT_EQ(g.Font.Color, clrBlack) << text;
    }
}

TEST(OptionStore, RtfExporterRoundTripsEverySetting) {
    TTabExportRTF a, b;
    SetCommon(a);
    a.Options.CaptionAligns = {"Name=C", "Price=R"};
    SetStyle(a.Options.CaptionStyle, 0);
    SetStyle(a.Options.DataStyle, 1);
    SetStyle(a.Options.HeaderStyle, 2);
    SetStyle(a.Options.FooterStyle, 3);
    a.Options.PageOrientation = poLandscape;
    // Two strip styles with their own seeds check that each list entry is stored and read back on
    // its own.
    a.Options.StripStyles.resize(2);
    SetStyle(a.Options.StripStyles[0], 4);
    SetStyle(a.Options.StripStyles[1], 5);
    a.Options.StripType = stCol;
    RoundTrip(a, b);
    ExpectCommon(a, b);
    EXPECT_EQ(Items(b.Options.CaptionAligns), Items(a.Options.CaptionAligns));
    ExpectStyle(a.Options.CaptionStyle, b.Options.CaptionStyle);
    ExpectStyle(a.Options.DataStyle, b.Options.DataStyle);
    ExpectStyle(a.Options.HeaderStyle, b.Options.HeaderStyle);
    ExpectStyle(a.Options.FooterStyle, b.Options.FooterStyle);
    // Orientation and strip type are set away from their defaults too, so they have to come from
    // the file.
    EXPECT_EQ(b.Options.PageOrientation, poLandscape);
    EXPECT_EQ(b.Options.StripType, stCol);
    ASSERT_EQ(b.Options.StripStyles.size(), 2u);
    ExpectStyle(a.Options.StripStyles[0], b.Options.StripStyles[0]);
    ExpectStyle(a.Options.StripStyles[1], b.Options.StripStyles[1]);
}

TEST(OptionStore, PdfExporterRoundTripsEverySetting) {
    TTabExportPDF a, b;
    SetCommon(a);
    auto& p = a.Options.PageOptions;
    p.Units = unMillimeter;
    // Format, orientation and margins go through setters. On load they must come back with the
    // same derived page size and print box, not only the stored fields.
    p.SetFormat(pfLetter);
    p.SetOrientation(poLandscape);
    p.SetMarginLeft(20);
    p.SetMarginRight(15);
    p.SetMarginTop(10);
    p.SetMarginBottom(12);
    a.Options.RowSpacing = 1.5;
    a.Options.ColSpacing = 2.25;
    a.Options.GridLineWidth = 3;
    a.Options.GridLineColor = 0x336699;
    a.Options.HeaderFont = {"HeaderFont", poTimesBold, 14, poMacRomanEncoding, 0x0000FF};
    a.Options.CaptionFont = {"CaptionFont", poCourierOblique, 9, poStandardEncoding, 0x00FF00};
    a.Options.DataFont = {"DataFont", poHelveticaBoldOblique, 8, poPDFDocEncoding, 0x111111};
    a.Options.FooterFont = {"FooterFont", poSymbol, 7, poWinAnsiEncoding, 0xFF0000};
    RoundTrip(a, b);
    ExpectCommon(a, b);
    const auto& q = b.Options.PageOptions;
    EXPECT_EQ(q.Units, unMillimeter);
    EXPECT_EQ(q.Format(), pfLetter);
    EXPECT_EQ(q.Orientation(), poLandscape);
    // Width and height are derived from format and orientation, so matching them shows both came
    // back together.
    EXPECT_EQ(q.WidthPoints(), p.WidthPoints());
    EXPECT_EQ(q.HeightPoints(), p.HeightPoints());
    // The print box depends on the page size and all four margins; equal edges show that each
    // margin was read back in millimetres.
    const TPDFBox pa = p.GetPrintBox(), pb = q.GetPrintBox();
    EXPECT_EQ(pb.Left, pa.Left);
    EXPECT_EQ(pb.Right, pa.Right);
    EXPECT_EQ(pb.Top, pa.Top);
    EXPECT_EQ(pb.Bottom, pa.Bottom);
    EXPECT_DOUBLE_EQ(b.Options.RowSpacing, 1.5);
    EXPECT_DOUBLE_EQ(b.Options.ColSpacing, 2.25);
    EXPECT_EQ(b.Options.GridLineWidth, 3);
    EXPECT_EQ(b.Options.GridLineColor, 0x336699u);
    // Pointers to members let one loop check all four fonts on both option objects.
    for (auto font :
         {&TPDFOptions::HeaderFont, &TPDFOptions::CaptionFont, &TPDFOptions::DataFont, &TPDFOptions::FooterFont}) {
        EXPECT_EQ((b.Options.*font).BaseFont, (a.Options.*font).BaseFont);
        EXPECT_EQ((b.Options.*font).FontSize, (a.Options.*font).FontSize);
        EXPECT_EQ((b.Options.*font).FontEncoding, (a.Options.*font).FontEncoding);
        EXPECT_EQ((b.Options.*font).FontColor, (a.Options.*font).FontColor);
        EXPECT_EQ((b.Options.*font).Name, (a.Options.*font).Name);
    }
}

TEST(OptionStore, ListSectionsReplaceTheirListsAndMissingKeysKeepValues) {
    TTabExportRTF a, b;
    a.ExportedFields = {"A", "B"};
    a.Footer = {"page"};
    b.ExportedFields = {"X", "Y", "Z"};
    b.Header = {"old header"};
    b.Footer = {"old footer"};
    TMemIniFile ini("");
    a.SaveOptions(ini);
    // An empty list saves no section at all; loading it back gives the empty list.
    EXPECT_FALSE(ini.SectionExists("HEADER"));
    // With GENERAL erased, the flags and counts b was given just below have no keys, and they must
    // keep their values through LoadOptions.
    ini.EraseSection("GENERAL");
    // An empty stored picture does not replace a picture. b still ends with #,###,##0.00.
    ini.WriteString("FORMATS", "Float", "");
    b.GoToFirstRecord = false;
    b.ExportRecCount = 9;
    b.CaptionRow = 4;
    b.LoadOptions(ini);
    // b had three fields and ends with exactly a's two, so a list section replaces the list
    // instead of merging into it.
    EXPECT_EQ(Items(b.ExportedFields), (std::vector<std::string>{"A", "B"}));
    // b's old header is cleared even though the file has no HEADER section, because a's header was
    // empty.
    EXPECT_EQ(Items(b.Header), std::vector<std::string>{});
    EXPECT_EQ(Items(b.Footer), std::vector<std::string>{"page"});
    EXPECT_FALSE(b.GoToFirstRecord);
    EXPECT_EQ(b.ExportRecCount, 9);
    EXPECT_EQ(b.CaptionRow, 4);
    EXPECT_EQ(b.Formats().FloatFormat(), "#,###,##0.00");
}

TEST(OptionStore, RtfStyleStartsFromTheDefault) {
    TMemIniFile ini("");
    // Only FontSize is stored. The style is first given non-default values, so the checks below
    // show that loading resets every missing key to the default instead of keeping what was there.
    ini.WriteInteger("S", "FontSize", 14);
    TrtfStyle s;
    SetStyle(s, 1);
    s.LoadFromIni(ini, "S");
    EXPECT_EQ(s.Font.Name(), "Arial");
    EXPECT_EQ(s.Font.Size(), 14);
    EXPECT_EQ(s.Font.Style(), 0u);
    EXPECT_EQ(s.Alignment, talLeft);
    EXPECT_TRUE(s.AllowBackground);
}

TEST(OptionStore, DamagedValuesAreRefused) {
    TMemIniFile ini("");
    // Each written value is outside what its setting can hold. The checks below show what each one
    // becomes: the strip style count is capped at kMaxStoredItems, the orientation falls back to
    // portrait, the alignment to left, and a zero font size to 10.
    ini.WriteInteger("RTF", "StripStyleCount", 2000000000);
    ini.WriteInteger("RTF", "PageOrientation", 7);
    ini.WriteInteger("RTF_DATA_STYLE", "Alignment", -3);
    ini.WriteInteger("RTF_DATA_STYLE", "FontSize", 0);
    ini.WriteInteger("XLS", "FieldFormatCount", -5);
    ini.WriteInteger("XLS_DATA_FORMAT", "FillPattern", 99);
    ini.WriteInteger("PDF", "PageWidth", 100);
    ini.WriteInteger("PDF", "MarginLeft", 80);
    ini.WriteInteger("PDF", "MarginRight", 30);
    TTabExportRTF rtf;
    rtf.LoadOptions(ini);
    EXPECT_LE(rtf.Options.StripStyles.size(), size_t(kMaxStoredItems));
    EXPECT_EQ(rtf.Options.PageOrientation, poPortrait);
    EXPECT_EQ(rtf.Options.DataStyle.Alignment, talLeft);
    EXPECT_EQ(rtf.Options.DataStyle.Font.Size(), 10);
    TTabExportXLS xls;
    // The existing "old" entry shows that a negative stored count empties the list instead of
    // leaving it alone.
    xls.FieldFormats.Add().FieldName = "old";
    xls.LoadOptions(ini);
    EXPECT_EQ(xls.FieldFormats.Count(), 0);
    // A fill pattern of 99 matches no pattern and reads as ptNone.
    EXPECT_EQ(xls.Options.DataFormat.Fill.Pattern, ptNone);
    TTabExportPDF pdf;
    // The width is read before loading. Margins of 80 plus 30 exceed a 100-point page, so the
    // stored page width is refused and the width stays as it was.
    const int width = pdf.Options.PageOptions.WidthPoints();
    pdf.LoadOptions(ini);
    EXPECT_EQ(pdf.Options.PageOptions.WidthPoints(), width);  // margins wider than the page
}
