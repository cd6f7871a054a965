// The export loop, the row sources, the column model and value formatting.
#include "TabExportTestSupport.h"

#include "platform/rtl/Streams.h"
#include "tabexport/core/CustomSource.h"
#include "tabexport/core/TabExport.h"
#include "tabexport/core/ValueFormat.h"

#include <gtest/gtest.h>

#include <climits>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// Writes each data row as its cells joined by '|', one line per row.
class TLineExport : public TTabExportText {
public:
    // Each data row's text, in the order written, is kept whether or not a writer exists.
    std::vector<std::string> Rows;
    // Counts calls to EndExport, so a test can tell whether the loop reached its closing stage.
    int Ends = 0;
    // When set, WriteDataRow throws after the first row, to make an export fail partway through.
    bool FailAfterFirst = false;

protected:
    // Joins the current record's formatted cell texts in column order.
    void WriteDataRow() override {
        std::string line;
        for (int i = 0; i < Row().Count(); ++i) line += (i ? "|" : "") + Row().GetCol(i).GetExportedValue(true);
        Rows.push_back(line);
        // The row goes to the output only while a writer exists.
        if (Writer()) Writer()->WriteLine(line);
        // The throw comes after the row has been stored and written, so exactly one row reaches
        // the output before the failure.
        if (FailAfterFirst) throw ETabExportError("disk full");
    }
    void EndExport() override {
        ++Ends;
        // The base still runs, so its end-of-export work is done.
        TTabExportText::EndExport();
    }
};

// Builds a "head" row plus rows r1 to r(rows-1); for example, Numbered(5) gives head, r1, r2, r3,
// r4. With MakeGrid(..., 1) the tests get only the r rows as data.
TTable Numbered(int rows) {
    TTable t{{"head"}};
    for (int r = 1; r < rows; ++r) t.push_back({"r" + std::to_string(r)});
    return t;
}

}  // namespace

// Skip drops rows from the start, Count caps the rows written (0 means all), and CurrentOnly
// writes only the grid's current row, r1 here. Skipping 9 of 4 rows writes nothing but still ends
// the export once.
TEST(ExportLoop, StringGridRowsBySkipAndCount) {
    struct TCase {
        int Skip, Count;
        bool CurrentOnly;
        std::vector<std::string> Rows;
    } cases[] = {
        {0, 0, false, {"r1", "r2", "r3", "r4"}},
        {1, 0, false, {"r2", "r3", "r4"}},
        {1, 2, false, {"r2", "r3"}},
        {0, 0, true, {"r1"}},
        {9, 0, false, {}},
    };
    auto grid = MakeGrid(Numbered(5), 1);
    for (const auto& c : cases) {
        TLineExport x;
        x.ExportSource = esStringGrid;
        x.StringGrid = grid.get();
        x.SkipRecCount = c.Skip;
        x.ExportRecCount = c.Count;
        x.CurrentRecordOnly = c.CurrentOnly;
        cb::rtl::TMemoryStream out;
        x.ExportToStream(out);
        EXPECT_EQ(x.Rows, c.Rows) << "skip " << c.Skip << " count " << c.Count;
        EXPECT_EQ(x.Ends, 1);
    }
}

TEST(ExportLoop, EventsSkipRejectAndAbort) {
    auto grid = MakeGrid(Numbered(8), 1);
    TLineExport x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    std::vector<int> skipped, exported;
    x.OnSkippedRecord = [&](TTabExport&, int n) { skipped.push_back(n); };
    x.OnExportedRecord = [&](TTabExport&, int n) { exported.push_back(n); };
    x.SkipRecCount = 3;
    cb::rtl::TMemoryStream out;
    x.ExportToStream(out);
    // Skipped records are numbered from 1.
    EXPECT_EQ(skipped, (std::vector<int>{1, 2, 3}));
    ASSERT_FALSE(exported.empty());
    // Exported records are numbered from 0.
    EXPECT_EQ(exported.front(), 0);

    // A rejected row still counts against ExportRecCount.
    TLineExport y;
    y.ExportSource = esStringGrid;
    y.StringGrid = grid.get();
    y.ExportRecCount = 2;
    bool first = true;
    // Only the first row is refused. The refused row still uses one of the two allowed, which
    // leaves just r2.
    y.OnBeforeExportRow = [&](TTabExport&, TTabExportRow&, bool& accept) {
        accept = !first;
        first = false;
    };
    y.ExportToStream(out);
    EXPECT_EQ(y.Rows, (std::vector<std::string>{"r2"}));

    // Abort from OnBeginExport: nothing written, no EndExport.
    TLineExport z;
    z.ExportSource = esStringGrid;
    z.StringGrid = grid.get();
    // Aborting before any row means no row is written and EndExport is never reached.
    z.OnBeginExport = [](TTabExport& s) { s.Abort(); };
    z.ExportToStream(out);
    EXPECT_TRUE(z.Rows.empty());
    EXPECT_EQ(z.Ends, 0);

    // Abort from a row ends after it unless OnStopExport goes on.
    for (bool goOn : {false, true}) {
        TLineExport a;
        a.ExportSource = esStringGrid;
        a.StringGrid = grid.get();
        a.OnBeforeExportRow = [&](TTabExport& s, TTabExportRow&, bool&) {
            if (s.RecordCounter() == 0) s.Abort();
        };
        a.OnStopExport = [&](TTabExport&, bool& can) { can = goOn; };
        a.ExportToStream(out);
        EXPECT_EQ(a.Rows.size(), goOn ? 7u : 1u);
        EXPECT_EQ(a.Ends, 1);
    }
}

TEST(ExportLoop, SourceErrors) {
    TLineExport x;
    x.ExportSource = esStringGrid;
    cb::rtl::TMemoryStream out;
    // The inner try checks the message and rethrows, so EXPECT_THROW still sees the exception
    // type.
    EXPECT_THROW(
        try { x.ExportToStream(out); } catch (const ETabExportError& e) {
            EXPECT_STREQ(e.what(), "Export source (StringGrid) is not assigned");
            throw;
        },
        ETabExportError);
    // A custom source without a record handler is empty.
    TqeCustomSource empty;
    x.ExportSource = esCustom;
    x.CustomSource = &empty;
    x.ExportEmpty = false;
    try {
        x.ExportToStream(out);
        ADD_FAILURE() << "no error";
    } catch (const ETabExportError& e) {
        EXPECT_STREQ(e.what(), "Export source (CustomSource) is empty");
    }
}

TEST(ExportLoop, CustomSource) {
    TqeCustomSource src;
    src.Columns().Add();
    src.Columns().Add();
    // Default names are "Column" followed by the index, so the third column added is Column2.
    EXPECT_EQ(src.Columns().Add().ColumnName(), "Column2");
    // A rename to a name already used by another column, compared without case, is refused, and
    // the old name stays.
    src.Columns().Items(0).SetColumnName("column1");  // taken, case ignored
    EXPECT_EQ(src.Columns().Items(0).ColumnName(), "Column0");
    src.OnGetColumnValue = [](TqeCustomSource&, int rec, TqeCustomColumn& c, std::string& v) {
        v = c.ColumnName() + "@" + std::to_string(rec);
    };
    TLineExport x;
    x.ExportSource = esCustom;
    x.CustomSource = &src;
    // Only Column1 is exported.
    x.ExportedFields.Add("Column1");
    cb::rtl::TMemoryStream out;
    x.ExportToStream(out);
    EXPECT_TRUE(x.Rows.empty()) << "no record handler exports nothing";

    // Records are numbered from 1. Record 3 sets eof yet is still exported, so eof marks the last
    // record, not one past it.
    src.OnGetNextRecord = [](TqeCustomSource&, int rec, bool& eof) { eof = rec == 3; };
    for (int pass = 0; pass < 2; ++pass) {
        x.Rows.clear();
        // The second pass turns on AutoCalcColWidth, and the rows must come out the same, so the
        // source is walked again from its start.
        x.AutoCalcColWidth = pass == 1;
        x.ExportToStream(out);
        EXPECT_EQ(x.Rows, (std::vector<std::string>{"Column1@1", "Column1@2", "Column1@3"}));
    }
}

TEST(ColumnModel, NamesCaptionsOrderAndAlignment) {
    auto grid = MakeGrid({{"a", "b", "c", "d"}, {"1", "2", "3", "4"}}, 1);
    TLineExport x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    cb::rtl::TMemoryStream out;
    // With no ExportedFields, every grid column is exported, named by its index and captioned
    // "ColNo_" plus that index.
    x.ExportToStream(out);
    ASSERT_EQ(x.Columns().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(x.Columns().GetColumn(i).Name, std::to_string(i));
        EXPECT_EQ(x.Columns().GetColumn(i).Caption, "ColNo_" + std::to_string(i));
    }
    // Columns are picked by name in the listed order; "9" and "4" match no column of the four and
    // are dropped.
    x.ExportedFields.SetText("2\n0\n9\n4");
    // An empty alignment value leaves the column left-aligned.
    x.ColumnsAlign.SetText("2=center\n0=");
    // Captions come from grid row 0, so column 2 is captioned "c".
    x.CaptionRow = 0;
    x.ExportToStream(out);
    ASSERT_EQ(x.Columns().Count(), 2);
    EXPECT_EQ(x.Columns().GetColumn(0).Number, 2);
    EXPECT_EQ(x.Columns().GetColumn(0).Caption, "c");
    EXPECT_EQ(x.Columns().GetColumn(0).ColAlign, ecaCenter);
    EXPECT_EQ(x.Columns().GetColumn(1).Number, 0);
    EXPECT_EQ(x.Columns().GetColumn(1).ColAlign, ecaLeft);
}

TEST(ColumnModel, TypeComesFromTheWholeColumn) {
    // The first row alone would call column 0 a number column.
    auto grid = MakeGrid({{"h", "h", "h"}, {"12", "1,234.50", "true"}, {"total", "7", "FALSE"}}, 1);
    TLineExport x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.AutoCalcStrType = true;
    cb::rtl::TMemoryStream out;
    x.ExportToStream(out);
    EXPECT_EQ(x.Columns().GetColumn(0).ColType, ectString);
    EXPECT_EQ(x.Columns().GetColumn(1).ColType, ectFloat);
    EXPECT_EQ(x.Columns().GetColumn(2).ColType, ectBoolean);
    // Column 0, being text, keeps "12" exactly as it appears in the grid.
    EXPECT_EQ(x.Rows.front(), "12|1,234.50|true");
}

TEST(ValueFormat, DetectAndRead) {
    struct TCase {
        const char* Text;
        TTabExportColType Type;
    } cases[] = {{"", ectString},       {"TRUE", ectBoolean},
                 {"42", ectInteger},    {"-1,234", ectInteger},
                 {"3.5", ectFloat},     {"1,234.50", ectFloat},
                 {"1,23.5", ectString}, {"25/12/2024", ectDate},
                 {"13:45", ectTime},    {"25/12/2024 13:45", ectDateTime},
                 {"00:00", ectTime},    {"0:00:00", ectTime},
                 {"12:00 AM", ectTime}, {"25/12/2024 00:00", ectDate},
                 {"Europe", ectString}};
    // The last two arguments are the words read as true and false. A thousands group must hold
    // three digits, so "1,23.5" is text. Dates read day/month/year. A date whose time is midnight
    // counts as a date, while "00:00" alone is a time.
    for (const auto& c : cases) EXPECT_EQ(DetectColType(c.Text, "true", "false"), c.Type) << c.Text;
    double v = 0;
    // Blanks around the number and thousands separators are both accepted.
    EXPECT_TRUE(TryReadNumber(" 1,234,567.25 ", v));
    EXPECT_DOUBLE_EQ(v, 1234567.25);
    EXPECT_FALSE(TryReadNumber("12abc", v));
    EXPECT_EQ(FormatExportValue("1234.5", "#,##0.00", ectFloat), "1,234.50");
    // Unreadable text formatted as an integer gives "0", while the float case below throws.
    EXPECT_EQ(FormatExportValue("x", "#,##0", ectInteger), "0");
    EXPECT_THROW(FormatExportValue("x", "#,##0.00", ectFloat), cb::rtl::EConvertError);
    // The picture a number was shown with.
    for (auto [text, picture] : {std::pair{"127,994,779.82", "#,##0.00"},
                                 {"-1,234.5", "#,##0.0"},
                                 {"2022", "0"},
                                 {"42", "#,##0"},
                                 {" 7.000 ", "#,##0.000"},
                                 {"1,000", "#,##0"},
                                 {"1.5e3", "General"},
                                 {"n/a", "General"}})
        EXPECT_EQ(NumberPictureOf(text), picture) << text;
}

TEST(ValueFormat, RowKeepsLeadingBlanksAndFormatsOnce) {
    TTabExportColumns cols;
    TTabExportFormats formats;
    TTabExportRow row(&cols, &formats);
    auto grid = MakeGrid({{"1234.5"}}, 0);
    TExportSource src;
    src.StringGrid = grid.get();
    TColumnSettings s;
    s.Source = &src;
    s.Formats = &formats;
    // With AutoCalcStrType, filling the columns from the one-cell grid makes column 0 a float
    // column.
    s.AutoCalcStrType = true;
    cols.Fill(s);
    row.AddCol("0", 0);
    // SortIndex runs once all columns are added, before SetValue finds column "0" by name.
    row.SortIndex();
    row.SetValue("0", "  1234.5 \t");
    // The raw value loses trailing blanks and the tab but keeps its leading blanks.
    EXPECT_EQ(row.GetCol(0).RawValue(), "  1234.5");
    EXPECT_EQ(row.GetCol(0).GetExportedValue(true), "1,234.50");
    EXPECT_EQ(row.GetCol(0).GetExportedValue(true), "1,234.50") << "a second call formats the raw text again";
    // Once the column is text, the exported value is the raw text with its leading blanks.
    cols.GetColumn(0).ColType = ectString;
    row.SetValue("0", "   Paris");
    EXPECT_EQ(row.GetCol(0).GetExportedValue(true), "   Paris");
}

TEST(ValueFormat, FormatSetters) {
    TTabExportFormats f;
    // An empty float format falls back to the default picture.
    f.SetFloatFormat("");
    EXPECT_EQ(f.FloatFormat(), "#,###,##0.00");
    f.SetIntegerFormat("0");
    f.SetNullString("  n/a ");
    // The null string is stored trimmed.
    EXPECT_EQ(f.NullString(), "n/a");
    f.ResetFormats();
    EXPECT_EQ(f.IntegerFormat(), "#,###,##0");
    // ResetFormats restores the number formats but leaves the null string as set.
    EXPECT_EQ(f.NullString(), "n/a");
}

TEST(ExportText, FailureKeepsTheOldFile) {
    std::string dir = TempDir();
    // TempDir() returns a folder path ending in a separator, so the name is appended directly.
    std::string file = dir + "out.txt";
    WriteFile(file, "OLD CONTENTS");
    auto grid = MakeGrid(Numbered(4), 1);
    TLineExport x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.FileName = file;
    x.FailAfterFirst = true;
    // The first row is written before the throw, yet the target file still holds its old contents.
    EXPECT_THROW(x.Execute(), ETabExportError);
    EXPECT_EQ(ReadFile(file), "OLD CONTENTS");
    x.FailAfterFirst = false;
    x.Rows.clear();
    x.Execute();
    // A successful run replaces the file, one CRLF line per row.
    EXPECT_EQ(ReadFile(file), "r1\r\nr2\r\nr3\r\n");

    // Folders cannot be created under /proc, so the error names the folder that could not be made.
    x.FileName = "/proc/no/such/dir/out.txt";
    try {
        x.Execute();
        ADD_FAILURE() << "no error";
    } catch (const ETabExportError& e) {
        EXPECT_EQ(std::string(e.what()), "Directory '/proc/no/such/dir' not found and cannot be created");
    }
}

// A custom source that never says its end ends at the last record number
// an int holds; one freed by its own record or value handler ends the walk
// there.
TEST(ExportLoop, ACustomSourceEndsAtItsLastNumberOrWhenItsHandlerFreesIt) {
    {
        TqeCustomSource src;
        src.OnGetNextRecord = [](TqeCustomSource&, int, bool& eof) { eof = false; };
        // Stepping from INT_MAX - 1 reaches INT_MAX, still not at the end.
        src.GoTo(INT_MAX - 1);
        src.Next();
        EXPECT_EQ(src.RecNo(), INT_MAX);
        EXPECT_FALSE(src.Eof());
        // There is no record past INT_MAX, so Next stays there and sets Eof instead of wrapping.
        src.Next();
        EXPECT_EQ(src.RecNo(), INT_MAX);
        EXPECT_TRUE(src.Eof());
    }
    // The handler deletes this heap source at record 3 and clears the captured pointer, so the
    // test can see that it happened.
    auto* src = new TqeCustomSource;
    src->Columns().Add();
    src->OnGetColumnValue = [](TqeCustomSource&, int rec, TqeCustomColumn&, std::string& v) {
        v = "r" + std::to_string(rec);
    };
    src->OnGetNextRecord = [&src](TqeCustomSource& sender, int rec, bool& eof) {
        eof = false;
        if (rec == 3) {
            EXPECT_EQ(&sender, src);
            delete src;
            src = nullptr;
        }
    };
    TLineExport x;
    x.ExportSource = esCustom;
    x.CustomSource = src;
    cb::rtl::TMemoryStream out;
    x.ExportToStream(out);
    EXPECT_EQ(src, nullptr);
    // The export also drops its pointer to the freed source.
    EXPECT_EQ(x.CustomSource, nullptr);
    // Record 3, whose handler freed the source, is still written, and no record after it is read.
    EXPECT_EQ(x.Rows, (std::vector<std::string>{"r1", "r2", "r3"}));
    // Deleting a null pointer does nothing, so this is harmless after the handler has run.
    delete src;

    // A value handler that frees its source still gives its value, read
    // after the source went.
    src = new TqeCustomSource;
    src->Columns().Add();
    src->Columns().Add();
    src->OnGetNextRecord = [](TqeCustomSource&, int, bool& eof) { eof = false; };
    // The prefix is captured by value so the lambda holds its own copy of the text.
    src->OnGetColumnValue = [&src, prefix = std::string("value of record ")](TqeCustomSource&, int rec,
                                                                             TqeCustomColumn&, std::string& v) {
        if (rec == 2) {
            delete src;
            src = nullptr;
        }
        v = prefix + std::to_string(rec);
    };
    x.CustomSource = src;
    x.Rows.clear();
    x.ExportToStream(out);
    EXPECT_EQ(src, nullptr);
    // Record 2 keeps column 0's value, column 1 is left empty because the source is gone, and no
    // record 3 is read.
    EXPECT_EQ(x.Rows, (std::vector<std::string>{"value of record 1|value of record 1", "value of record 2|"}));
}

// The writer's names of the alignments, and what a finished export shows:
// the file opened, then printed, when asked; nothing after an abort or a
// failure.
TEST(ExportText, WriterTextsAndShowingTheResult) {
    cb::rtl::TMemoryStream stream;
    // Only the stream is given, which is enough for AlignToStr.
    TTabExportWriter writer(nullptr, &stream);
    EXPECT_EQ(writer.AlignToStr(ecaLeft), "Left alignment");
    EXPECT_EQ(writer.AlignToStr(ecaCenter), "Center alignment");
    EXPECT_EQ(writer.AlignToStr(ecaRight), "Right alignment");
    // A value outside the three known alignments gives "Unknown alignment".
    EXPECT_EQ(writer.AlignToStr(TTabExportColAlign(7)), "Unknown alignment");

    const std::string file = TempDir() + "shown.txt";
    auto grid = MakeGrid(Numbered(3), 1);
    // Showing opens the file and printing prints it; with both, it is opened first and printed
    // second. An abort or a failure shows nothing.
    struct TCase {
        bool Show, Print, Abort, Fail;
        std::vector<std::string> Calls;
    } cases[] = {
        {false, false, false, false, {}},
        {true, false, false, false, {"open " + file}},
        {false, true, false, false, {"print " + file}},
        {true, true, false, false, {"open " + file, "print " + file}},
        {true, true, true, false, {}},
        {true, true, false, true, {}},
    };
    for (const TCase& c : cases) {
        TLineExport x;
        x.ExportSource = esStringGrid;
        x.StringGrid = grid.get();
        x.FileName = file;
        x.ShowFile = c.Show;
        x.PrintFile = c.Print;
        x.FailAfterFirst = c.Fail;
        if (c.Abort) x.OnBeforeExportRow = [](TTabExport& s, TTabExportRow&, bool&) { s.Abort(); };
        std::vector<std::string> calls;
        // The callback gets the file name and whether it is a print request.
        x.OnShowResultFile = [&](const std::string& name, bool print) {
            calls.push_back((print ? "print " : "open ") + name);
        };
        // Only the failing cases may throw, and they must throw.
        try {
            x.Execute();
            EXPECT_FALSE(c.Fail);
        } catch (const ETabExportError&) {
            EXPECT_TRUE(c.Fail);
        }
        EXPECT_EQ(calls, c.Calls) << c.Show << c.Print << c.Abort << c.Fail;
    }
}

// With AutoCalcColWidth a column is as wide as its caption or its longest
// raw value, whichever is longer.
TEST(ColumnModel, WidthsFromCaptionsAndValues) {
    auto grid = MakeGrid({{"12345", "1234567"}, {"1234567", "1"}}, 0);
    TLineExport x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.AutoCalcColWidth = true;
    // Captions and widths are given per column name, "0" and "1".
    x.Captions.SetText("0=Twelve chars\n1=Cap");
    // A width of 1 is overridden by the computed one. Column 0's 12-character caption beats its
    // longest value "1234567" (7), and column 1's "1234567" (7) beats the caption "Cap" (3).
    x.ColumnsWidth.SetText("0=1\n1=1");
    cb::rtl::TMemoryStream out;
    x.ExportToStream(out);
    EXPECT_EQ(std::string("Twelve chars").size(), 12u);
    EXPECT_EQ(x.Columns().GetColumn(0).Width, 12);
    EXPECT_EQ(x.Columns().GetColumn(1).Width, 7);
}

namespace {

// Logs every stage of the loop and every event, in one list.
class TStageLog : public TTabExportText {
public:
    // Stages from the overrides and events from the handlers go into this one list, in the order
    // they happen.
    std::vector<std::string> Log;

protected:
    // The base BeginExport runs before this stage is logged.
    void BeginExport() override {
        TTabExportText::BeginExport();
        Log.push_back("BeginExport");
    }
    void BeforeExport() override { Log.push_back("BeforeExport"); }
    void AfterExport() override { Log.push_back("AfterExport"); }
    // EndExport is logged before the base runs.
    void EndExport() override {
        Log.push_back("EndExport");
        TTabExportText::EndExport();
    }
    void WriteCaptionRow() override { Log.push_back("WriteCaptionRow"); }
    void WriteDataRow() override {
        const std::string value = Row().GetCol(0).GetExportedValue(true);
        Log.push_back("WriteDataRow " + value);
        // The row is written through the writer with no null check, unlike TLineExport.
        Writer()->WriteLine(value);
    }
};

}  // namespace

// The stages and events of one export in their order, from the first record
// or from the grid's current one: the skip happens either way, the counts
// of the skip start at 1 and those of the records written at 0.
TEST(ExportLoop, StagesAndEventsInTheirOrder) {
    auto grid = MakeGrid(Numbered(7), 1);
    const struct {
        bool GoToFirst;
        const char *First, *Second;
    } cases[] = {{true, "r2", "r3"}, {false, "r4", "r5"}};
    for (const auto& c : cases) {
        grid->SetRow(3);  // r3
        TStageLog x;
        x.ExportSource = esStringGrid;
        x.StringGrid = grid.get();
        x.GoToFirstRecord = c.GoToFirst;
        x.SkipRecCount = 1;
        x.ExportRecCount = 2;
        // Events go into the same list as the stages, so their order relative to each other is
        // checked.
        auto log = [&x](std::string s) { x.Log.push_back(std::move(s)); };
        x.OnBeginExport = [&](TTabExport&) { log("OnBeginExport"); };
        x.OnEndExport = [&](TTabExport&) { log("OnEndExport"); };
        x.OnSkippedRecord = [&](TTabExport&, int n) { log("OnSkippedRecord " + std::to_string(n)); };
        x.OnExportedRecord = [&](TTabExport&, int n) { log("OnExportedRecord " + std::to_string(n)); };
        x.OnBeforeExportRow = [&](TTabExport& s, TTabExportRow& row, bool&) {
            log("OnBeforeExportRow " + std::to_string(s.RecordCounter()) + " " + row.GetCol(0).GetExportedValue(true));
        };
        cb::rtl::TMemoryStream out;
        x.ExportToStream(out);
        // The caption row comes before BeforeExport. Each row's event is followed by its write and
        // then its count event. EndExport runs before OnEndExport.
        const std::vector<std::string> expected = {"OnBeginExport",
                                                   "BeginExport",
                                                   "WriteCaptionRow",
                                                   "BeforeExport",
                                                   "OnSkippedRecord 1",
                                                   std::string("OnBeforeExportRow 0 ") + c.First,
                                                   std::string("WriteDataRow ") + c.First,
                                                   "OnExportedRecord 0",
                                                   std::string("OnBeforeExportRow 1 ") + c.Second,
                                                   std::string("WriteDataRow ") + c.Second,
                                                   "OnExportedRecord 1",
                                                   "AfterExport",
                                                   "EndExport",
                                                   "OnEndExport"};
        EXPECT_EQ(x.Log, expected) << "from the first record: " << c.GoToFirst;
        EXPECT_EQ(x.Writer(), nullptr) << "the writer lives while the export runs";
    }
}

// An abort that OnStopExport answers with "go on" is no abort: every record
// is written and the file shown. The folders of a new file are made.
TEST(ExportText, AnAbortAnsweredWithGoOnWritesAndShowsTheWholeFile) {
    auto grid = MakeGrid(Numbered(4), 1);
    // None of these folders exist, so Execute has to create them.
    const std::string file = TempDir() + "/made/on/the/way/out.txt";
    for (const bool goOn : {false, true}) {
        TStageLog x;
        x.ExportSource = esStringGrid;
        x.StringGrid = grid.get();
        x.FileName = file;
        x.ShowFile = true;
        std::vector<std::string> shown;
        x.OnShowResultFile = [&shown](const std::string& name, bool) { shown.push_back(name); };
        x.OnBeforeExportRow = [](TTabExport& s, TTabExportRow&, bool&) {
            if (s.RecordCounter() == 0) s.Abort();
        };
        std::vector<bool> asked;
        // The value received is recorded before it is changed, to show that the handler is asked
        // with false.
        x.OnStopExport = [&](TTabExport&, bool& canContinue) {
            asked.push_back(canContinue);
            canContinue = goOn;
        };
        x.Execute();
        EXPECT_EQ(asked, std::vector<bool>{false}) << "asked once, at the next record, with the abort";
        // When the handler says go on, the export no longer counts as aborted.
        EXPECT_EQ(x.Aborted(), !goOn);
        if (goOn) {
            // All three rows are written, the one that raised the abort included.
            EXPECT_EQ(ReadFile(file), "r1\r\nr2\r\nr3\r\n");
            EXPECT_EQ(shown, std::vector<std::string>{file});
        } else {
            // A stopped export shows nothing.
            EXPECT_TRUE(shown.empty());
        }
    }
}
