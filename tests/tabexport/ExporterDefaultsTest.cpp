// What a fresh exporter holds, the column types of data-set fields, the
// currency picture by where the regional settings place the symbol, and the
// RTF table's cell boundaries from the columns' widths in characters.
#include "TabExportTestSupport.h"

#include "platform/gfx/Bitmap.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Streams.h"
#include "tabexport/core/TabExportColumns.h"
#include "tabexport/core/ValueFormat.h"
#include "tabexport/pdf/TabExportPDF.h"
#include "tabexport/rtf/TabExportRTF.h"
#include "tabexport/xls/TabExportXLS.h"

#include <gtest/gtest.h>

#include <regex>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

// The same checks run on all three exporters through a TTabExport pointer, so they test the
// defaults each one shows through the shared base rather than through its own class.
TEST(ExporterDefaults, AFreshExporter) {
    TTabExportRTF rtf;
    TTabExportPDF pdf;
    TTabExportXLS xls;
    for (TTabExport* x : std::initializer_list<TTabExport*>{&rtf, &pdf, &xls}) {
        EXPECT_EQ(x->ExportSource, esDataSet);
        EXPECT_TRUE(x->GoToFirstRecord);
        EXPECT_TRUE(x->ExportEmpty);
        EXPECT_TRUE(x->AllowCaptions);
        EXPECT_FALSE(x->CurrentRecordOnly);
        EXPECT_EQ(x->CaptionRow, -1);
        EXPECT_EQ(x->ExportRecCount, 0);
        EXPECT_EQ(x->SkipRecCount, 0);
        EXPECT_EQ(x->About, "(About RIV OruvoRoveze)");
        EXPECT_EQ(x->Version, "3.10");
    }
    // A local subclass makes the protected GetSpecialCharacters callable through a
    // using-declaration. The two checks together mean the backslash is the only character in the
    // PDF exporter's set.
    struct TSpecial : TTabExportPDF {
        using TTabExportPDF::GetSpecialCharacters;
    } special;
    EXPECT_EQ(special.GetSpecialCharacters().count(), 1u);
    EXPECT_TRUE(special.GetSpecialCharacters().test('\\'));
}

TEST(ExporterDefaults, FieldTypesGiveColumnTypes) {
    // Several field types fold into one column type. The four text and blob kinds give ectString,
    // the small integer kinds give ectInteger, ftBCD counts as ectFloat, and ftTimeStamp counts as
    // ectDateTime.
    const std::pair<TFieldType, TTabExportColType> cases[] = {
        {ftString, ectString},      {ftWideString, ectString}, {ftMemo, ectString},  {ftBlob, ectString},
        {ftSmallint, ectInteger},   {ftInteger, ectInteger},   {ftWord, ectInteger}, {ftAutoInc, ectInteger},
        {ftLargeint, ectBigint},    {ftBoolean, ectBoolean},   {ftFloat, ectFloat},  {ftBCD, ectFloat},
        {ftCurrency, ectCurrency},  {ftDate, ectDate},         {ftTime, ectTime},    {ftDateTime, ectDateTime},
        {ftTimeStamp, ectDateTime}, {ftUnknown, ectUnknown},
    };
    // Streaming the field after the check puts the failing field type in the failure message.
    for (auto [field, column] : cases) EXPECT_EQ(FieldTypeColType(field), column) << field;
    // A null field has no type to read, so it yields ectUnknown.
    EXPECT_EQ(FieldColType(nullptr), ectUnknown);
}

TEST(ExporterDefaults, CurrencyPictureFollowsTheSymbolsPlace) {
    // FormatSettings returns shared global state. It is copied first and restored at the end so
    // that "kr" and the changed place do not leak into other tests; EXPECT failures do not stop
    // the test, so the restore still runs.
    auto& fs = cb::rtl::FormatSettings();
    const auto saved = fs;
    fs.CurrencyString = "kr";
    // Places 0 to 3 put the quoted symbol before or after the number, first without and then with
    // a space. Places 4 and -1 lie outside that range and give an empty picture.
    const std::pair<int, const char*> cases[] = {{0, "\"kr\"#,###,##0.00"},
                                                 {1, "#,###,##0.00\"kr\""},
                                                 {2, "\"kr\" #,###,##0.00"},
                                                 {3, "#,###,##0.00 \"kr\""},
                                                 {4, ""},
                                                 {-1, ""}};
    for (auto [place, picture] : cases) {
        fs.CurrencyFormat = place;
        // A new TTabExportFormats is built on each pass, so its picture reflects the place set
        // just before it.
        EXPECT_EQ(TTabExportFormats().CurrencyFormat(), picture) << place;
    }
    fs.CurrencyFormat = 3;
    // Worked case: place 3 gives the picture #,###,##0.00 "kr". Applied to "1234.5", it adds the
    // thousands separator, pads to two decimals and drops the quotes, giving "1,234.50 kr".
    EXPECT_EQ(FormatExportValue("1234.5", TTabExportFormats().CurrencyFormat(), ectCurrency), "1,234.50 kr");
    fs = saved;
}

TEST(ExporterDefaults, RtfCellBoundariesFromTheColumnWidths) {
    // Two columns of 10 and 5 characters: each boundary adds the width in
    // twips of that many "X" of the caption font, and 10.
    auto grid = MakeGrid({{"a", "b"}, {"1", "2"}}, 1);
    TTabExportRTF x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.AllowCaptions = false;
    x.ColumnsWidth.SetText("0=10\n1=5");
    cb::rtl::TMemoryStream out;
    x.ExportToStream(out);
    // A 1x1 bitmap exists only to get a canvas that can measure "X" in the caption font. The
    // expected boundaries are then computed from the same width w that the exporter's layout
    // depends on.
    cb::gfx::TBitmap bitmap(1, 1);
    bitmap.Canvas().Font().Assign(x.Options.CaptionStyle.Font);
    const long long w = bitmap.Canvas().TextWidth("X");
    const std::string rtf(reinterpret_cast<const char*>(out.Memory()), size_t(out.Size()));
    // Example: if w is 7, the first boundary is 36 + 10*7*15 + 10 = 1096. The second adds 5*7*15 +
    // 10 = 535 to that, giving 1631. The border control words between the two must match byte for
    // byte, CRLF line ends included.
    const std::string bounds =
        "\\cellx" + std::to_string(36 + 10 * w * 15 + 10) + "\r\n" +
        "\\clbrdrl\\brdrs\\brdrw15 \\clbrdrr\\brdrs\\brdrw15 \\clbrdrt\\brdrs\\brdrw15 \\clbrdrb\\brdrs\\brdrw15\r\n" +
        "\\cellx" + std::to_string(36 + 10 * w * 15 + 10 + 5 * w * 15 + 10) + "\r\n";
    EXPECT_NE(rtf.find(bounds), std::string::npos) << rtf;
}
