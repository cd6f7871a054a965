// The data-set, list-view and DB-grid row sources: a data set over Qt's SQL
// module (its SQLite driver), a list view of items and sub-items, and a DB
// grid bound to the data set, walked by the export loop with its skip,
// count and bookmark cases, their controls kept still during the walk, and
// each exported as text, XLS, RTF and PDF and read back by independent
// readers.
#include "TabExportTestSupport.h"

#include "platform/rtl/Streams.h"
#include "tabexport/core/CustomSource.h"
#include "tabexport/core/DBGrid.h"
#include "tabexport/core/DataSet.h"
#include "tabexport/core/ListView.h"
#include "tabexport/core/TabExport.h"
#include "tabexport/pdf/TabExportPDF.h"
#include "tabexport/rtf/TabExportRTF.h"
#include "tabexport/xls/TabExportXLS.h"

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// The region of each record in id order; the list view's items are built from it, and Regions()
// slices it into the rows a case expects.
const std::vector<std::string> kRegions = {"North", "South", "East", "West", "Centre"};

// A database of Qt's SQLite driver holding the table "sales", five records.
class TSalesDatabase {
public:
    // The static counter gives each instance its own connection name, so several databases can be
    // open at once without one addDatabase call replacing another's connection.
    TSalesDatabase() {
        static int count = 0;
        Name = "sales" + std::to_string(++count);
        // Without the driver a failure is recorded and no table is made; every later query on this
        // connection then fails too.
        if (!QSqlDatabase::isDriverAvailable("QSQLITE")) {
            ADD_FAILURE() << "Qt's SQLite driver is missing (Debian package libqt6sql6-sqlite)";
            return;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", QString::fromStdString(Name));
        db.setDatabaseName(QString::fromStdString(TempDir() + "sales.db"));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        // Record 2's amount is NULL, for the null-text cases. The big value in record 1 is checked
        // digit for digit in the columns test, so it must reach the export as an integer and not
        // through a double. The blob column is one that no exported column list may hold. The
        // table "blank" has no rows, for the empty-source cases.
        for (const char* sql : {
                 "CREATE TABLE sales (id INTEGER, region TEXT, amount REAL, big INTEGER, note TEXT, photo BLOB)",
                 "INSERT INTO sales VALUES (1, 'North', 12.5, 9007199254740993, 'a\\b', x'00ff')",
                 "INSERT INTO sales VALUES (2, 'South', NULL, 2, 'caf\xC3\xA9', NULL)",
                 "INSERT INTO sales VALUES (3, 'East', 3, 3, 'plain', NULL)",
                 "INSERT INTO sales VALUES (4, 'West', 4.25, 4, '{brace}', NULL)",
                 "INSERT INTO sales VALUES (5, 'Centre', 1000, 5, 'last', NULL)",
                 "CREATE TABLE blank (id INTEGER)",
             })
            EXPECT_TRUE(q.exec(sql)) << sql << ": " << q.lastError().text().toStdString();
    }
    // database(Name, false) finds the connection without opening it again; it is closed before
    // removeDatabase drops the name.
    ~TSalesDatabase() {
        QSqlDatabase::database(QString::fromStdString(Name), false).close();
        QSqlDatabase::removeDatabase(QString::fromStdString(Name));
    }

    // An open data set of the query.
    std::unique_ptr<TDataSet> Query(const std::string& sql = "SELECT * FROM sales ORDER BY id") const {
        auto set = std::make_unique<TDataSet>();
        set->ConnectionName = Name;
        set->SQL = sql;
        // Open runs SQL on the named connection; the caller owns the returned set and must free it
        // before this database is destroyed.
        set->Open();
        return set;
    }

    // The connection name, used by Query and again by the destructor to close and remove the
    // connection.
    std::string Name;
};

// The three sources over the same five records.
struct TSources {
    // Members are built in declaration order, so the connection exists before DataSet's
    // initializer queries it. They are destroyed in reverse, so the list, grid and data source go
    // before the data set, and the data set goes before the connection is removed.
    TSalesDatabase Database;
    std::unique_ptr<TDataSet> DataSet = Database.Query();
    TDataSource DataSource;
    TDBGrid Grid;
    TListView List;

    // Links grid to data source to data set. Then builds the list view with pixel widths of 80, 60
    // and 100 and one item per record. The amount of record 2 is empty, mirroring its NULL.
    TSources() {
        DataSource.SetDataSet(DataSet.get());
        Grid.SetDataSource(&DataSource);
        List.AddColumn("Region", 80);
        List.AddColumn("Amount", 60);
        List.AddColumn("Note", 100);
        const char* amounts[] = {"12.5", "", "3", "4.25", "1000"};
        const char* notes[] = {"a\\b", "caf\xC3\xA9", "plain", "{brace}", "last"};
        for (size_t i = 0; i < kRegions.size(); ++i) List.AddItem(kRegions[i], {amounts[i], notes[i]});
    }

    // Every source pointer is set, so only ExportSource chooses which one the export walks.
    void Bind(TTabExport& x, TTabExportSource kind) {
        x.ExportSource = kind;
        x.DataSet = DataSet.get();
        x.ListView = &List;
        x.DBGrid = &Grid;
    }
};

const TTabExportSource kKinds[] = {esDataSet, esListView, esDBGrid};

// Writes each data row as its cells joined by '|'; keeps the regions.
class TLineExport : public TTabExportText {
public:
    // Regions holds the raw region of each exported row. The list view names its column "Region",
    // and the tests still expect every list row here, so the lookup by "region" must match
    // regardless of case.
    std::vector<std::string> Lines, Regions;
    std::function<void()> OnRow;

protected:
    // Records the row before writing it or calling OnRow, so a throw from OnRow still leaves the
    // row counted. It writes a line only when the export has a writer, as it does for a file.
    void WriteDataRow() override {
        std::string line;
        for (int i = 0; i < Row().Count(); ++i) line += (i ? "|" : "") + Row().GetCol(i).GetExportedValue(true);
        Lines.push_back(line);
        const int region = Row().IndexOfName("region");
        if (region >= 0) Regions.push_back(Row().GetCol(region).RawValue());
        if (Writer()) Writer()->WriteLine(line);
        if (OnRow) OnRow();
    }
};

// Half-open range: Regions(1, 3) is {"South", "East"}.
std::vector<std::string> Regions(int first, int last) {
    return std::vector<std::string>(kRegions.begin() + first, kRegions.begin() + last);
}

// Returns the exception fn throws. If fn does not throw, it records a failure and returns an empty
// one, so the caller's comparison fails as well.
template <class T>
T Message(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const T& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    return T("");
}

}  // namespace

// Skipped records are reported from 1, exported ones from 0. A skip larger than the record count
// skips only the five there are. A count of 0 or less, or a negative skip, places no limit.
// CurrentOnly exports just the record at the cursor, the first one after Open.
TEST(RowSources, SkipCountAndCurrentRecordOnEverySource) {
    struct TCase {
        int Skip, Count;
        bool CurrentOnly;
        std::vector<std::string> Exported;
        std::vector<int> Skipped;
    } cases[] = {
        {0, 0, false, Regions(0, 5), {}},
        {1, 0, false, Regions(1, 5), {1}},
        {1, 2, false, Regions(1, 3), {1}},
        {0, 0, true, Regions(0, 1), {}},
        {3, 0, false, Regions(3, 5), {1, 2, 3}},
        {4, 0, false, Regions(4, 5), {1, 2, 3, 4}},
        // No more records are skipped than there are.
        {9, 0, false, {}, {1, 2, 3, 4, 5}},
        {INT_MAX, 0, false, {}, {1, 2, 3, 4, 5}},
        {0, INT_MAX, false, Regions(0, 5), {}},
        // Negative counts are none.
        {-1, -1, false, Regions(0, 5), {}},
        {INT_MIN, INT_MIN, false, Regions(0, 5), {}},
    };
    // One set of sources serves every run, so each export must leave its source ready for the
    // next.
    TSources sources;
    for (TTabExportSource kind : kKinds)
        for (const TCase& c : cases) {
            TLineExport x;
            sources.Bind(x, kind);
            x.SkipRecCount = c.Skip;
            x.ExportRecCount = c.Count;
            x.CurrentRecordOnly = c.CurrentOnly;
            std::vector<int> skipped, exported;
            x.OnSkippedRecord = [&](TTabExport&, int n) { skipped.push_back(n); };
            x.OnExportedRecord = [&](TTabExport&, int n) { exported.push_back(n); };
            cb::rtl::TMemoryStream out;
            x.ExportToStream(out);
            const std::string name =
                ExportSourceName(kind) + " skip " + std::to_string(c.Skip) + " count " + std::to_string(c.Count);
            EXPECT_EQ(x.Regions, c.Exported) << name;
            EXPECT_EQ(skipped, c.Skipped) << name;
            // ASSERT stops the case before the index loop could read past either vector. The
            // exported numbers must run 0, 1, 2… without gaps.
            ASSERT_EQ(exported.size(), c.Exported.size()) << name;
            for (size_t i = 0; i < exported.size(); ++i) EXPECT_EQ(exported[i], int(i)) << name;
        }
}

TEST(RowSources, ControlsStayStillDuringTheWalkAndFollowAfterIt) {
    TSources sources;
    TDataSet& set = *sources.DataSet;
    int moves = 0, changes = 0;
    // Counts every cursor move and every data change the data set signals while the exports run.
    QObject::connect(&set, &TDataSet::RecordChanged, [&] { ++moves; });
    QObject::connect(&set, &TDataSet::DataChanged, [&] { ++changes; });
    // Bookmark 2 is the third record, so the bound grid's current row becomes 2.
    set.GotoBookmark(2);
    ASSERT_EQ(sources.Grid.currentIndex().row(), 2) << "the grid follows the cursor";
    for (TTabExportSource kind : kKinds)
        for (bool fail : {false, true}) {
            moves = changes = 0;
            TLineExport x;
            sources.Bind(x, kind);
            // Runs inside the walk. A list view must be in exactly one update level with painting
            // off. A data set must have its controls disabled, and the grid must not follow the
            // cursor.
            x.OnRow = [&] {
                if (kind == esListView) {
                    EXPECT_EQ(sources.List.UpdateCount(), 1);
                    EXPECT_FALSE(sources.List.updatesEnabled());
                } else {
                    EXPECT_TRUE(set.ControlsDisabled());
                    EXPECT_EQ(sources.Grid.currentIndex().row(), 2) << "the grid stays where it was";
                }
                // Throwing on the first row tests that the controls are restored on the exception
                // path too.
                if (fail) throw ETabExportError("disk full");
            };
            cb::rtl::TMemoryStream out;
            if (fail)
                EXPECT_THROW(x.ExportToStream(out), ETabExportError);
            else
                x.ExportToStream(out);
            // After a normal end or a throw alike, the data set's controls and the list's updates
            // are back on.
            EXPECT_FALSE(set.ControlsDisabled());
            EXPECT_EQ(sources.List.UpdateCount(), 0);
            EXPECT_TRUE(sources.List.updatesEnabled());
            // A list view has no data set signals, so the counts below apply only to the other two
            // sources.
            if (kind == esListView) continue;
            EXPECT_EQ(moves, 0) << "no move was shown during the walk";
            EXPECT_EQ(changes, 1) << "the controls are told once, after it";
            EXPECT_EQ(sources.Grid.currentIndex().row(), set.RecNo()) << "then the grid shows where it ended";
            // Puts the cursor back on record 2, so every run starts from the same place.
            set.GotoBookmark(2);
        }
}

TEST(RowSources, BookmarksBringTheWalkBack) {
    TSources sources;
    TDataSet& set = *sources.DataSet;
    for (TTabExportSource kind : {esDataSet, esDBGrid})
        for (bool widths : {false, true})
            for (int pass = 0; pass < 2; ++pass) {
                // From the cursor, without going to the first record; the
                // width pass reads them all and comes back to it.
                set.GotoBookmark(2);
                // The second pass repeats the first to show the export left the cursor where a new
                // export finds it again.
                TLineExport x;
                sources.Bind(x, kind);
                x.GoToFirstRecord = false;
                x.AutoCalcColWidth = widths;
                cb::rtl::TMemoryStream out;
                x.ExportToStream(out);
                // Without GoToFirstRecord the walk starts at the cursor: records 2 to 4. That
                // holds even after the width pass, which reads all five records and returns to the
                // bookmark.
                EXPECT_EQ(x.Regions, Regions(2, 5)) << ExportSourceName(kind) << " widths " << widths;
                if (widths) {
                    EXPECT_EQ(x.Columns().GetColumn(x.Columns().IndexOfName("region")).Width, 20);
                }
            }
    // A list view's position is the record counter: every item, and its
    // selected item focused again after the width pass.
    sources.List.setCurrentItem(sources.List.topLevelItem(3));
    // For a list view, GoToFirstRecord false still exports every item, and the item focused before
    // (index 3) is focused again afterwards.
    TLineExport x;
    sources.Bind(x, esListView);
    x.GoToFirstRecord = false;
    x.AutoCalcColWidth = true;
    cb::rtl::TMemoryStream out;
    x.ExportToStream(out);
    EXPECT_EQ(x.Regions, kRegions);
    EXPECT_EQ(sources.List.ItemFocused(), 3);
}

TEST(RowSources, ColumnsOfEachSource) {
    TSources sources;
    TDataSet& set = *sources.DataSet;
    // The display label becomes the note column's caption, and the display width (12) becomes the
    // region column's width.
    set.FieldByName("note").SetDisplayLabel("Remark");
    set.FieldByName("region").SetDisplayWidth(12);

    // A data set: every field but the blob, by name and type; nulls give
    // the null text.
    TLineExport x;
    sources.Bind(x, esDataSet);
    x.Formats().SetNullString("n/a");
    cb::rtl::TMemoryStream out;
    x.ExportToStream(out);
    // Five of the six fields; the blob is left out.
    ASSERT_EQ(x.Columns().Count(), 5);
    struct TColumn {
        const char* Name;
        const char* Caption;
        TTabExportColType Type;
        int Width;
        TTabExportColAlign Align;
    } expected[] = {{"id", "id", ectInteger, 11, ecaRight},
                    {"region", "region", ectString, 12, ecaLeft},
                    {"amount", "amount", ectFloat, 10, ecaRight},
                    {"big", "big", ectInteger, 11, ecaRight},
                    {"note", "Remark", ectString, 20, ecaLeft}};
    for (int i = 0; i < 5; ++i) {
        const TTabExportColumn& c = x.Columns().GetColumn(i);
        EXPECT_EQ(c.Name, expected[i].Name);
        EXPECT_EQ(c.Caption, expected[i].Caption);
        EXPECT_EQ(c.ColType, expected[i].Type) << c.Name;
        EXPECT_EQ(c.Width, expected[i].Width) << c.Name;
        EXPECT_EQ(c.ColAlign, expected[i].Align) << c.Name;
    }
    // Floats are shown with two decimals and integers with thousands separators. Record 2's NULL
    // amount shows the null text set above.
    EXPECT_EQ(x.Lines[0], "1|North|12.50|9,007,199,254,740,993|a\\b");
    EXPECT_EQ(x.Lines[1], "2|South|n/a|2|caf\xC3\xA9");

    // Named fields in their order; an invisible one only without
    // OnlyVisibleFields; a name the data set lacks fails.
    set.FieldByName("amount").Visible = false;
    // The order of ExportedFields decides the column order. "REGION" finds "region", so names
    // match regardless of case. The invisible amount is still exported while OnlyVisibleFields is
    // off.
    x.ExportedFields.SetText("note\nREGION\namount");
    x.Lines.clear();
    x.ExportToStream(out);
    EXPECT_EQ(x.Lines[0], "a\\b|North|12.50");
    // With OnlyVisibleFields on, the invisible amount drops out, leaving note and region.
    x.OnlyVisibleFields = true;
    x.ExportToStream(out);
    EXPECT_EQ(x.Columns().Count(), 2);
    x.ExportedFields.SetText("id");
    x.ExportToStream(out);
    EXPECT_EQ(x.Columns().Count(), 1);
    // An empty list means every field, so with OnlyVisibleFields still on the invisible amount is
    // absent.
    x.ExportedFields.Clear();
    x.ExportToStream(out);
    EXPECT_EQ(x.Columns().IndexOfName("amount"), -1);
    // An unknown name in the list throws before any row is written.
    x.ExportedFields.SetText("region\nnope");
    EXPECT_STREQ(Message<EDatabaseError>([&] { x.ExportToStream(out); }).what(), "Field 'nope' not found");

    // A DB grid: its columns, titles and widths; an invisible column only
    // without OnlyVisibleFields.
    set.FieldByName("amount").Visible = true;
    // Region gets a title and a width of 10 characters given in pixels. The other columns have no
    // title and a width of -1. Note is an invisible grid column, and "missing" names no field.
    sources.Grid.SetColumns({{"region", "Area", 10 * sources.Grid.CharWidth(), true},
                             {"amount", "", -1, true},
                             {"note", "", -1, false},
                             {"missing", "", -1, true}});
    TLineExport g;
    sources.Bind(g, esDBGrid);
    g.ExportToStream(out);
    // The note column, invisible in the grid, still counts while OnlyVisibleFields is off.
    // Untitled columns take the field's caption: "amount", and "Remark" from the display label.
    ASSERT_EQ(g.Columns().Count(), 3) << "a column without a field is left out";
    EXPECT_EQ(g.Columns().GetColumn(0).Caption, "Area");
    EXPECT_EQ(g.Columns().GetColumn(0).Width, 10);
    EXPECT_EQ(g.Columns().GetColumn(1).Caption, "amount");
    EXPECT_EQ(g.Columns().GetColumn(1).ColType, ectFloat);
    EXPECT_EQ(g.Columns().GetColumn(2).Caption, "Remark");
    EXPECT_EQ(g.Lines[1], "South||caf\xC3\xA9") << "a null without a null text is empty";
    g.OnlyVisibleFields = true;
    // With OnlyVisibleFields on, the grid's invisible note is dropped even though the list names
    // it.
    g.ExportedFields.SetText("NOTE\nregion");
    g.ExportToStream(out);
    ASSERT_EQ(g.Columns().Count(), 1);
    EXPECT_EQ(g.Columns().GetColumn(0).Name, "region");

    // A list view: captions name the columns, widths in characters, and
    // the whole column decides its guessed type.
    TLineExport l;
    sources.Bind(l, esListView);
    // AutoCalcStrType guesses a type from the whole column. Amount's one empty cell does not stop
    // it from being a float, so it is right-aligned and exported as "12.50". ColumnsAlign
    // right-aligns Note.
    l.AutoCalcStrType = true;
    l.ColumnsAlign.SetText("Note=r");
    l.ExportToStream(out);
    ASSERT_EQ(l.Columns().Count(), 3);
    EXPECT_EQ(l.Columns().GetColumn(1).Name, "Amount");
    EXPECT_EQ(l.Columns().GetColumn(1).ColType, ectFloat);
    EXPECT_EQ(l.Columns().GetColumn(1).ColAlign, ecaRight);
    EXPECT_EQ(l.Columns().GetColumn(2).ColAlign, ecaRight);
    // The list view's pixel width is divided by the list's character width.
    EXPECT_EQ(l.Columns().GetColumn(0).Width, 80 / sources.List.CharWidth());
    EXPECT_EQ(l.Lines[0], "North|12.50|a\\b");
    // For a list view an unknown name ("none") is skipped without an error. Note comes first,
    // keeping its position 2 among the list's columns as its Number.
    l.ExportedFields.SetText("note\nregion\nnone");
    l.ExportToStream(out);
    ASSERT_EQ(l.Columns().Count(), 2);
    EXPECT_EQ(l.Columns().GetColumn(0).Number, 2);
}

TEST(RowSources, MissingClosedAndEmptySourcesFailBeforeWriting) {
    TSources sources;
    // Each source below is broken at a different link: nothing assigned, a grid without a data
    // source, a data source without a data set, a closed set, a set with no rows, or a list with
    // no items.
    auto empty = sources.Database.Query("SELECT * FROM blank");
    TListView noItems;
    noItems.AddColumn("A", 10);
    TDataSource noSet;
    TDBGrid unbound, noData;
    noData.SetDataSource(&noSet);
    auto closed = sources.Database.Query();
    closed->Close();
    struct TCase {
        TTabExportSource Kind;
        TDataSet* Set;
        TListView* List;
        TDBGrid* Grid;
        bool ExportEmpty;
        const char* Message;
    } cases[] = {
        {esDataSet, nullptr, nullptr, nullptr, true, "Export source (DataSet) is not assigned"},
        {esListView, nullptr, nullptr, nullptr, true, "Export source (ListView) is not assigned"},
        {esDBGrid, nullptr, nullptr, nullptr, true, "Export source (DBGrid) is not assigned"},
        {esDBGrid, nullptr, nullptr, &unbound, true, "Export source (DBGrid) is not assigned"},
        {esDBGrid, nullptr, nullptr, &noData, true, "Export source (DBGrid) is not assigned"},
        {esDataSet, closed.get(), nullptr, nullptr, true, "Export source (DataSet) is closed"},
        {esDataSet, empty.get(), nullptr, nullptr, false, "Export source (DataSet) is empty"},
        {esListView, nullptr, &noItems, nullptr, false, "Export source (ListView) is empty"},
    };
    // Each case writes "OLD" to the target first. Execute must raise its error before it touches
    // the file.
    const std::string dir = TempDir();
    for (const TCase& c : cases) {
        TTabExportRTF x;
        x.ExportSource = c.Kind;
        x.DataSet = c.Set;
        x.ListView = c.List;
        x.DBGrid = c.Grid;
        x.ExportEmpty = c.ExportEmpty;
        x.FileName = dir + "failed.rtf";
        WriteFile(x.FileName, "OLD");
        EXPECT_EQ(Message<ETabExportError>([&] { x.Execute(); }).Message(), c.Message);
        EXPECT_EQ(ReadFile(x.FileName), "OLD") << c.Message;
    }
    // Empty sources are exported when allowed: no rows.
    TLineExport x;
    x.ExportSource = esDataSet;
    x.DataSet = empty.get();
    cb::rtl::TMemoryStream out;
    x.ExportToStream(out);
    EXPECT_TRUE(x.Lines.empty());
    EXPECT_EQ(x.Columns().Count(), 1);
    // A fresh exporter walks a data set.
    EXPECT_EQ(TTabExportPDF().ExportSource, esDataSet);
}

// The view, custom source and data set are destroyed at the end of the block. The exporter's
// pointers to them become null, and the grid, whose data source was pointed at the lost set, is
// left with no data set and no rows.
TEST(RowSources, ASourceThatGoesIsNoLongerWalked) {
    TSources sources;
    TTabExportXLS x;
    x.FileName = TempDir() + "gone.xls";
    {
        TListView view;
        TqeCustomSource custom;
        auto set = sources.Database.Query();
        x.ListView = &view;
        x.CustomSource = &custom;
        x.DataSet = set.get();
        x.DBGrid = &sources.Grid;
        sources.DataSource.SetDataSet(set.get());
    }
    EXPECT_EQ(x.ListView, nullptr);
    EXPECT_EQ(x.CustomSource, nullptr);
    EXPECT_EQ(x.DataSet, nullptr);
    // The grid pointer still refers to a live grid, yet esDBGrid reports it unassigned because the
    // grid has no data set. The message is searched rather than compared, so it may hold more
    // text.
    for (TTabExportSource kind : {esDataSet, esListView, esDBGrid, esCustom}) {
        x.ExportSource = kind;
        const std::string message = Message<ETabExportError>([&] { x.Execute(); }).Message();
        EXPECT_NE(message.find("Export source (" + ExportSourceName(kind) + ") is not assigned"), std::string::npos)
            << message;
    }
    EXPECT_EQ(sources.Grid.DataSet(), nullptr);
    EXPECT_EQ(sources.Grid.model()->rowCount(), 0);
}

TEST(RowSources, CustomColumnsRefuseIndexesTheyDoNotHave) {
    TqeCustomSource source;
    source.Columns().Add();
    source.Columns().Add();
    for (int index : {-1, 2, 5, INT_MAX, INT_MIN}) {
        // Negative, one-past-the-end and extreme indexes all throw and leave both columns in
        // place.
        EXPECT_THROW(source.Columns().Delete(index), cb::rtl::EListError) << index;
        EXPECT_THROW(source.Columns().Items(index), cb::rtl::EListError) << index;
        EXPECT_EQ(source.Columns().Count(), 2) << index;
    }
    EXPECT_STREQ(Message<cb::rtl::EListError>([&] { source.Columns().Delete(-1); }).what(),
                 "List index out of bounds (-1)");
    // Deleting column 0 keeps the other column's name, Column1. The next Add then takes Column0,
    // which no column holds now.
    source.Columns().Delete(0);
    ASSERT_EQ(source.Columns().Count(), 1);
    EXPECT_EQ(source.Columns().Items(0).ColumnName(), "Column1");
    EXPECT_EQ(source.Columns().Add().ColumnName(), "Column0");
}

TEST(RowSources, EachSourceInEveryFormat) {
    TSources sources;
    const std::string dir = TempDir();
    for (TTabExportSource kind : kKinds) {
        const std::string name = dir + ExportSourceName(kind);
        // Every format gets the same header and null text, so each one's reader sees the same
        // content.
        auto prepare = [&](TTabExportFormatText& x, const std::string& ext) {
            sources.Bind(x, kind);
            x.FileName = name + ext;
            x.Header.Add("Sales by region");
            x.Formats().SetNullString("n/a");
        };
        // Every region in order, and the numbers as the column shows them.
        auto check = [&](const std::string& text, const std::string& format) {
            size_t at = 0;
            for (const std::string& region : kRegions) {
                at = text.find(region, at);
                ASSERT_NE(at, std::string::npos)
                    << format << " " << ExportSourceName(kind) << " lacks " << region << " in order:\n"
                    << text;
            }
            EXPECT_NE(text.find("12.5"), std::string::npos) << format << "\n" << text;
            EXPECT_NE(text.find("{brace}"), std::string::npos) << format << "\n" << text;
            // unrtf writes the accented letter in a character set of its own.
            EXPECT_NE(text.find(format == "RTF" ? "caf" : "caf\xC3\xA9"), std::string::npos) << format << "\n" << text;
        };

        // TLineExport writes its joined lines to the file through the writer.
        TLineExport t;
        sources.Bind(t, kind);
        t.FileName = name + ".txt";
        t.Execute();
        check(ReadFile(t.FileName), "text");

        TTabExportRTF r;
        prepare(r, ".rtf");
        r.Execute();
        check(RunProgram("/usr/bin/unrtf", {"--text", r.FileName}), "RTF");

        TTabExportPDF p;
        prepare(p, ".pdf");
        p.Execute();
        // qpdf checks the file's structure; its output is not inspected here.
        RunProgram("/usr/bin/qpdf", {"--check", p.FileName});
        check(RunProgram("/usr/bin/pdftotext", {"-layout", p.FileName, "-"}), "PDF");

        TTabExportXLS w;
        prepare(w, ".xls");
        w.Execute();
        // The first sheet's cells, one per line. Numbers are printed with two decimals, text as it
        // is.
        const QJsonObject book = DumpXls(w.FileName);
        std::string cells;
        for (const auto& cell : book["sheets"].toArray()[0].toObject()["cells"].toArray()) {
            const QJsonValue v = cell.toObject()["v"];
            cells += (v.isDouble() ? QString::number(v.toDouble(), 'f', 2) : v.toString()).toStdString() + "\n";
        }
        check(cells, "XLS");
    }
}
