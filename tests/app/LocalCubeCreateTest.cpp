// Local cube creation: the statement, the summary, plain and zipped copies
// read back by our engine and by unzip.
#include "app/core/cube/LocalCubeCreate.h"
#include "MDXTestSupport.h"
#include "olap/adomd/Adomd.h"
#include "olap/engine/CubeBuilder.h"
#include "olap/engine/CubeFile.h"
#include "olap/mdx/Parser.h"
#include "tests/common/TestCubes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace cb::app;
using TLocation = TCreateLocalCubeUsingGlobalCreateStorageLocation;

namespace {

// Every cell of measures by countries, formatted, row by row.
std::vector<std::string> Cells(const std::string& file, const std::string& cube) {
    // Opens a new cellset on the cube file through a connection string built for a local cube
    // file, so the source and a copy are read the same way and their cell lists can be compared
    // whole.
    cb::olap::Cellset cellset;
    TCubeConnectionString description;
    description.ConnectionType = TConnectionType::ctLocalCubeFile;
    description.FileName = file;
    cellset.SetActiveConnection(description.GetConnectionString());
    // The source and every copy carry these three measures and the Geography dimension; only the
    // cube name in FROM differs, which is why the caller passes it.
    cellset.Open("SELECT {[Measures].[Sales], [Measures].[Quantity], [Measures].[Orders]} ON COLUMNS, "
                 "{[Geography].[Country].Members} ON ROWS FROM [" +
                 cube + "]");
    std::vector<std::string> cells;
    // Axis 0 holds the columns (the three measures) and axis 1 the rows (the countries); Item
    // takes the column first, so the vector runs row by row, three cells per country.
    const int cols = cellset.Axes().Item(0)->Positions().Count();
    const int rows = cellset.Axes().Item(1)->Positions().Count();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) cells.push_back(cellset.Item(c, r)->FormattedValue());
    return cells;
}

// Writes the tiny sample cube to disk and makes a builder connected to it, with every measure and
// dimension name loaded and the new cube named "Copy"; each test then picks its target with Target
// before calling Execute.
struct TFixture {
    cbtest::TTestContext Context;
    // Declared after Context, so Context's folder exists when this path is made; putting this
    // member first would build the path from a context not yet constructed.
    std::string Source = Context.Dir().file("tiny source.cub");
    std::unique_ptr<TCreateLocalCubeUsingGlobalCreate> Builder;

    TFixture() {
        cb::olap::WriteCubeFile(*cb::olap::MakeTinyCube(), Source);
        Builder = std::make_unique<TCreateLocalCubeUsingGlobalCreate>(Context.Context());
        auto description = std::make_unique<TCubeConnectionString>();
        description->ConnectionType = TConnectionType::ctLocalCubeFile;
        description->FileName = Source;
        EXPECT_TRUE(Builder->Connection().Connect(std::move(description)));
        EXPECT_TRUE(Builder->Connection().SelectCubeByName("Tiny"));
        // Both name lists must be loaded before the builder composes its statement or its summary,
        // since both are made from them.
        EXPECT_TRUE(Builder->LoadMeasureNames());
        EXPECT_TRUE(Builder->LoadDimensionNames());
        Builder->CubeName = "Copy";
    }
    // kind chooses a plain or a zipped cube; the password is given only for zipped targets in
    // these tests, and the location is handed over to the builder.
    void Target(int kind, const std::string& file, const std::string& password = {}) {
        auto location = std::make_unique<TLocation>();
        location->Kind = kind;
        location->FileName = file;
        location->ZipPassword = password;
        Builder->SetStorageLocation(std::move(location));
    }
};

TEST(LocalCubeCreate, StatementTextQuotesNamesAndSeparatesItems) {
    // Items of the statement are separated by a bare carriage return, not a carriage return and
    // line feed.
    const std::string cr = "\r";
    struct Case {
        const char* what;
        std::string cube, file, source;
        std::vector<std::string> measures, dims;
        std::string expected;
    } cases[] = {
        {"measures and dimensions",
         "Copy",
         "/d/c.cub",
         "Tiny",
         {"[Sales]", "[Orders]"},
         {"[Geography]", "[Product]"},
         "CREATE GLOBAL CUBE [Copy] STORAGE '/d/c.cub' FROM [Tiny]" + cr + "(" + cr + "MEASURE [Tiny].[Sales]," + cr +
             "MEASURE [Tiny].[Orders]," + cr + "DIMENSION [Tiny].[Geography]," + cr + "DIMENSION [Tiny].[Product])"},
        {"no dimensions: no trailing comma",
         "Copy",
         "/d/c.cub",
         "Tiny",
         {"[Sales]", "[Orders]"},
         {},
         "CREATE GLOBAL CUBE [Copy] STORAGE '/d/c.cub' FROM [Tiny]" + cr + "(" + cr + "MEASURE [Tiny].[Sales]," + cr +
             "MEASURE [Tiny].[Orders])"},
        {"hostile names and path",
         "a]] FROM [x",
         "/d/o'brien's'; DROP.cub",
         "S]x",
         {"[Sales]"},
         {"[Geography]"},
         "CREATE GLOBAL CUBE [a]]]] FROM [x] STORAGE '/d/o''brien''s''; DROP.cub' FROM [S]]x]" + cr + "(" + cr +
             "MEASURE [S]]x].[Sales]," + cr + "DIMENSION [S]]x].[Geography])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Measures come before dimensions, each qualified by the source cube name; every item but
        // the last ends in a comma, and the last closes the parenthesis.
        const std::string text = ComposeCreateGlobalCube(c.cube, c.file, c.source, c.measures, c.dims);
        EXPECT_EQ(text, c.expected);
        // Our parser reads the names and the path back as they were given.
        const auto parsed = cb::olap::mdx::ParseStatement(text);
        const auto* create = std::get_if<cb::olap::mdx::CreateCubeStatement>(&parsed);
        ASSERT_TRUE(create);
        // In the third case each ']' inside brackets is doubled ("a]] FROM [x" becomes "[a]]]]
        // FROM [x]") and each quote in the path is doubled; the parser undoes both, so the names
        // come back exactly as given.
        EXPECT_EQ(create->cubeName, c.cube);
        EXPECT_EQ(create->storage, c.file);
        // The FROM clause names a single source cube, so exactly one part is read back.
        ASSERT_EQ(create->source.size(), 1u);
        EXPECT_EQ(create->source[0].text, c.source);
        // One item per measure and per dimension, so with no dimensions only the measures are
        // counted.
        EXPECT_EQ(create->items.size(), c.measures.size() + c.dims.size());
    }
}

TEST(LocalCubeCreate, SummaryAndStorageDescriptions) {
    TFixture f;
    // A zipped target with a password; the summary below names the zipped file but not the
    // password.
    f.Target(TLocation::slZippedLocalCube, "/data/copy.zip", "pw");
    const std::string summary = f.Builder->GetSummary();
    // The summary gives the source description, the new name, the destination, then every loaded
    // measure and dimension in load order, each section ended by an empty line, all with "\r" line
    // ends.
    EXPECT_EQ(summary,
              "Cube Source: Local Cube File: " + f.Source +
                  "\rCube Name: Copy\rCube Destination: \rZipped Local Cube File: /data/copy.zip\r"
                  "Measures To Take: \r     - [Sales]\r     - [Quantity]\r     - [Orders]\r     - [Low Price]\r"
                  "     - [High Price]\r\rDimensions To Take: \r     - [Geography]\r     - [Product]\r\r");
    // A location made without setting its kind describes itself as a plain local cube file.
    TLocation plain;
    plain.FileName = "/x.cub";
    EXPECT_EQ(plain.GetDescription(), "Local Cube File: /x.cub");
}

TEST(LocalCubeCreate, PlainCopyReopensWithTheSameCells) {
    TFixture f;
    // A name holding a comma, double quotes and a non-ASCII letter must survive the statement's
    // quoting and the engine's file handling.
    const std::string target = f.Context.Dir().file("my copy, \"new\" ü.cub");
    f.Target(TLocation::slLocalCube, target);
    // On failure the first error shown to the user is printed with the assertion.
    ASSERT_TRUE(f.Builder->Execute()) << (f.Context.UI.Errors.empty() ? "" : f.Context.UI.Errors[0]);
    EXPECT_TRUE(f.Context.UI.Errors.empty());
    // The same formatted cells in the same order mean the copy kept every measure value for every
    // country.
    EXPECT_EQ(Cells(target, "Copy"), Cells(f.Source, "Tiny"));
}

// A cube of measures alone: its statement names no dimension, and the copy
// reopens with the source's totals.
TEST(LocalCubeCreate, ACubeOfMeasuresAloneIsCopied) {
    cbtest::TTestContext context;
    cb::olap::CubeBuilder b("Only measures");
    b.AddMeasure("Revenue", cb::olap::Aggregation::Sum, "#,##0");
    b.AddMeasure("Cost", cb::olap::Aggregation::Sum, "#,##0");
    // Two facts with no dimension members; summed, Revenue is 1 + 30 = 31 and Cost is 2 + 40 = 42,
    // the values checked at the end.
    const double values[][2] = {{1, 2}, {30, 40}};
    for (const auto& v : values) b.AddFact(nullptr, v);
    const std::string source = context.Dir().file("measures.cub");
    cb::olap::WriteCubeFile(*b.Finish(), source);
    TCreateLocalCubeUsingGlobalCreate builder(context.Context());
    auto description = std::make_unique<TCubeConnectionString>();
    description->ConnectionType = TConnectionType::ctLocalCubeFile;
    description->FileName = source;
    ASSERT_TRUE(builder.Connection().Connect(std::move(description)));
    ASSERT_TRUE(builder.Connection().SelectCubeByName("Only measures"));
    ASSERT_TRUE(builder.LoadMeasureNames());
    ASSERT_TRUE(builder.LoadDimensionNames());
    // The Measures dimension is not counted among the dimensions, so a cube of measures alone
    // yields no dimension name.
    EXPECT_TRUE(builder.DimensionNames.empty());
    builder.CubeName = "Copy";
    auto location = std::make_unique<TLocation>();
    location->FileName = context.Dir().file("copy.cub");
    builder.SetStorageLocation(std::move(location));
    // With no dimensions the last measure closes the parenthesis, so no DIMENSION item and no
    // trailing comma appear.
    EXPECT_EQ(builder.BuildStatement(), "CREATE GLOBAL CUBE [Copy] STORAGE '" + context.Dir().file("copy.cub") +
                                            "' FROM [Only measures]\r(\rMEASURE [Only measures].[Revenue],\r"
                                            "MEASURE [Only measures].[Cost])");
    ASSERT_TRUE(builder.Execute()) << (context.UI.Errors.empty() ? "" : context.UI.Errors[0]);
    cb::olap::Cellset cellset;
    // The copy is opened with a raw connection string here, not through a connection description.
    cellset.SetActiveConnection("Data Source=" + context.Dir().file("copy.cub") + ";");
    cellset.Open("SELECT {[Measures].[Revenue], [Measures].[Cost]} ON COLUMNS FROM [Copy]");
    EXPECT_EQ(cellset.Item(0, 0)->FormattedValue(), "31");
    EXPECT_EQ(cellset.Item(1, 0)->FormattedValue(), "42");
}

TEST(LocalCubeCreate, ZippedCopyWithPasswordLeavesFilesBesideItAlone) {
    TFixture f;
    const std::string archive = f.Context.Dir().file("copy.zip");
    const std::string beside = f.Context.Dir().file("copy.cub");
    // Two files are placed first: one with the name of the cube that goes into the archive, and an
    // old archive that the build must replace.
    cbtest::writeFile(beside, "my own notes, not a cube");
    cbtest::writeFile(archive, "an old archive that is replaced");
    f.Target(TLocation::slZippedLocalCube, archive, "s3cret pw");
    ASSERT_TRUE(f.Builder->Execute()) << (f.Context.UI.Errors.empty() ? "" : f.Context.UI.Errors[0]);

    // The file of the same name beside the archive is untouched; nothing else is left.
    EXPECT_EQ(cbtest::readFile(beside), "my own notes, not a cube");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(f.Context.Dir().path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 4u);  // source, log, copy.cub (ours), copy.zip

    std::string out;
    // unzip -t checks the archive with the right password; its listing must show the cube file and
    // report no errors.
    EXPECT_EQ(cbtest::runCommand("unzip -t -P 's3cret pw' '" + archive + "'", &out), 0) << out;
    EXPECT_NE(out.find("copy.cub"), std::string::npos) << out;
    EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
    // With a wrong password unzip must fail, so the archive entry cannot be read without the
    // password.
    EXPECT_NE(cbtest::runCommand("unzip -t -P wrong '" + archive + "' >/dev/null 2>&1"), 0);

    // Unpacked into a separate folder so the test's own copy.cub beside the archive is not
    // overwritten.
    cbtest::TempDir unpacked;
    ASSERT_EQ(cbtest::runCommand("cd '" + unpacked.path().string() + "' && unzip -q -P 's3cret pw' '" + archive + "'"),
              0);
    EXPECT_EQ(Cells(unpacked.file("copy.cub"), "Copy"), Cells(f.Source, "Tiny"));
}

TEST(LocalCubeCreate, AWaitPastItsBoundIsGivenUp) {
    TFixture f;
    const std::string target = f.Context.Dir().file("slow.cub");
    f.Target(TLocation::slLocalCube, target);
    // A negative bound has already passed when the wait begins, so Execute gives up at once and
    // reports the timeout.
    f.Builder->BuildTimeout = std::chrono::milliseconds(-1);
    EXPECT_FALSE(f.Builder->Execute());
    EXPECT_EQ(f.Context.UI.Errors,
              std::vector<std::string>{"Error building cube with error:the build did not finish in time"});
    // The build goes on by itself and writes its file whole.
    for (int i = 0; i < 1000 && !std::filesystem::exists(target); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Polling waits up to 1000 × 10 ms = 10 s for the file to appear; the extra 50 ms gives the
    // build time to finish writing it before it is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Cells(target, "Copy"), Cells(f.Source, "Tiny"));
}

// Each block has its own context and folder, so one failure's errors and files do not reach the
// next block.
TEST(LocalCubeCreate, FailuresAreShownAndKeepTheUsersFiles) {
    {
        // The statement fails: the engine refuses to replace a file that is not a cube.
        TFixture f;
        const std::string target = f.Context.Dir().file("notes.cub");
        // A file that is not a cube holds the target's name; it must survive the failed statement
        // unchanged.
        cbtest::writeFile(target, "precious");
        f.Target(TLocation::slLocalCube, target);
        EXPECT_FALSE(f.Builder->Execute());
        ASSERT_EQ(f.Context.UI.Errors.size(), 1u);
        // rfind at position 0 only checks that the message starts with this prefix, since the
        // engine's own text follows it.
        EXPECT_EQ(f.Context.UI.Errors[0].rfind("Error building cube with error:", 0), 0u) << f.Context.UI.Errors[0];
        EXPECT_EQ(cbtest::readFile(target), "precious");
    }
    {
        // The archive cannot be written (a folder of that name): the plain cube is kept beside it.
        TFixture f;
        const std::string archive = f.Context.Dir().file("box.zip");
        // A folder in the archive's place cannot be removed, so only the zipping step fails.
        std::filesystem::create_directory(archive);
        f.Target(TLocation::slZippedLocalCube, archive);
        EXPECT_FALSE(f.Builder->Execute());
        ASSERT_EQ(f.Context.UI.Errors.size(), 1u);
        // The archive's name is taken and cannot be freed: said as it is.
        EXPECT_EQ(f.Context.UI.Errors[0], "The file " + archive + " exists and could not be removed.");
        // The plain cube takes the archive's name with ".cub" in place of ".zip", here box.cub,
        // and holds the full copy.
        EXPECT_EQ(Cells(f.Context.Dir().file("box.cub"), "Copy"), Cells(f.Source, "Tiny"));
    }
    {
        // A source cube that is no longer open.
        cbtest::TTestContext context;
        // No connection is made, so there is no source cube to copy and Execute must fail with
        // exactly one error.
        TCreateLocalCubeUsingGlobalCreate builder(context.Context());
        builder.CubeName = "Copy";
        EXPECT_FALSE(builder.Execute());
        EXPECT_EQ(context.UI.Errors.size(), 1u);
    }
}

}  // namespace
