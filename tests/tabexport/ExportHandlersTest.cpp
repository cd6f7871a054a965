// Handlers of a running export that take away or add to what the export
// walks: the workbook's sheets and pictures cannot be removed while it is
// written (the export fails and the old file stays whole), a cell added to
// the row being written is not written, an export is not started again
// from its own handlers, and one whose handler frees the grid it reads fails.
#include "TabExportTestSupport.h"

#include "platform/rtl/CallDepth.h"
#include "platform/rtl/Streams.h"
#include "tabexport/core/ListView.h"
#include "tabexport/pdf/TabExportPDF.h"
#include "tabexport/rtf/TabExportRTF.h"
#include "tabexport/xls/TabExportXLS.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// A workbook of two sheet items over a grid of three rows, with a picture
// on the first sheet.
struct TBook {
    std::unique_ptr<cb::grid::TBaseGrid> Grid = MakeGrid({{"a", "1"}, {"b", "2"}, {"c", "3"}}, 0);
    TTabExportXLS X;
    explicit TBook(const std::string& file) {
        X.FileName = file;
        const std::string png = file + ".png";
        QImage image(40, 20, QImage::Format_RGB888);
        image.fill(Qt::darkGreen);
        image.save(QString::fromStdString(png), "PNG");
        X.Pictures().Add().SetFileName(png);
        for (int i = 0; i < 2; ++i) {
            TxlsSheet& s = X.Sheets().Add();
            s.ExportSource = esStringGrid;
            s.StringGrid = Grid.get();
            s.AllowCaptions = false;
        }
        X.Sheets().Items(0).Images.Add().PictureName = X.Pictures().GetItem(0).Name();
    }
};

// One handler that changes the exporter's sheets or pictures while the
// workbook is written.
struct THandlerCase {
    const char* Name;
    std::function<void(TTabExportXLS&)> Hook;
    const char* Refused;  // the message's start; empty: written
};

const THandlerCase kHandlerCases[] = {
    {"SheetAboutToBeWritten",
     [](TTabExportXLS& x) {
         x.OnBeforeExportSheet = [](TTabExportXLS& sender, int index) { sender.Sheets().Delete(index); };
     },
     "The sheets of a workbook cannot be removed while it is written"},
    {"EverySheetFromARowHandler",
     [](TTabExportXLS& x) { x.OnBeforeExportRow = [&x](TTabExport&, TTabExportRow&, bool&) { x.Sheets().Clear(); }; },
     "The sheets of a workbook cannot be removed while it is written"},
    {"SheetStillToCome",
     [](TTabExportXLS& x) {
         x.OnAfterExportSheet = [](TTabExportXLS& sender, int index) {
             if (index == 0) sender.Sheets().Delete(1);
         };
     },
     "The sheets of a workbook cannot be removed while it is written"},
    {"PictureInUse",
     [](TTabExportXLS& x) {
         x.OnGetDataParams = [&x](TxlsSheet&, int, int, int, TxlsFormat&, std::string&) {
             if (x.Pictures().Count() == 1) x.Pictures().Delete(0);
         };
     },
     "The pictures of a workbook cannot be removed while it is written"},
    {"PicturesAdded",
     [](TTabExportXLS& x) {
         x.OnAfterExportSheet = [](TTabExportXLS& sender, int) {
             for (int i = 0; i < 3; ++i) sender.Pictures().Add();
             sender.Sheets().Items(1).Images.Add().PictureName = sender.Pictures().GetItem(3).Name();
         };
     },
     ""},
    {"SheetsAdded",
     [](TTabExportXLS& x) { x.OnBeforeExportSheet = [](TTabExportXLS& sender, int) { sender.Sheets().Add(); }; }, ""},
};

}  // namespace

class ExportHandlers : public ::testing::TestWithParam<THandlerCase> {};

TEST_P(ExportHandlers, SheetsAndPicturesStayWhileTheWorkbookIsWritten) {
    const THandlerCase& c = GetParam();
    TBook book(TempDir() + "/book.xls");
    WriteFile(book.X.FileName, "old");
    c.Hook(book.X);
    if (*c.Refused) {
        try {
            book.X.Execute();
            ADD_FAILURE() << "written";
        } catch (const ETabExportError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.Refused, 0), 0u) << e.what();
        }
        EXPECT_TRUE(ReadFile(book.X.FileName) == "old") << "the old file stays whole";
        // Once the export has ended they can be removed again.
        book.X.Sheets().Clear();
        book.X.Pictures().Clear();
        EXPECT_EQ(book.X.Sheets().Count() + book.X.Pictures().Count(), 0);
        return;
    }
    book.X.Execute();
    const QJsonObject d = DumpXls(book.X.FileName);
    ASSERT_FALSE(d.contains("error")) << d["error"].toString().toStdString();
    const QJsonArray sheets = d["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2) << "the sheets the export began with";
    for (const auto& s : sheets) EXPECT_EQ(s.toObject()["nrows"].toInt(), 3);
    ASSERT_GE(d["anchors"].toArray().size(), 1);
    const QJsonArray first = d["anchors"].toArray()[0].toArray();
    EXPECT_GT(first[5].toInt() + first[7].toInt(), 0) << "the picture keeps its place";
}

INSTANTIATE_TEST_SUITE_P(Changes, ExportHandlers, ::testing::ValuesIn(kHandlerCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A cell handler that adds a cell to the row being written: the row is
// written with the cells of its columns.
TEST(ExportHandlersOnRows, ACellAddedToTheRowIsLeftOutOfTheWorkbook) {
    auto grid = MakeGrid({{"a", "1"}, {"b", "2"}}, 0);
    TTabExportXLS x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.AllowCaptions = false;
    x.FileName = TempDir() + "/grown.xls";
    x.OnGetExportText = [](TxlsSheet& sheet, int colNo, std::string&) {
        if (colNo == sheet.Row().Count() - 1) sheet.Row().AddCol("extra " + std::to_string(colNo), 9);
    };
    x.Execute();
    const QJsonObject s = DumpXls(x.FileName)["sheets"].toArray()[0].toObject();
    EXPECT_EQ(s["ncols"].toInt(), 2);
    EXPECT_EQ(s["nrows"].toInt(), 2);
}

TEST(ExportHandlersOnRows, ACellAddedToTheRowIsLeftOutOfThePdfTable) {
    auto grid = MakeGrid({{"a", "1"}, {"b", "2"}}, 0);
    TTabExportPDF p;
    p.ExportSource = esStringGrid;
    p.StringGrid = grid.get();
    p.AllowCaptions = false;
    p.FileName = TempDir() + "/grown.pdf";
    p.Options.RepeatedRecords = 1;  // the first record is read whole, to head every page
    p.OnGetCellParams = [](TTabExportPDF& sender, int, int colNo, const std::string&, TTabExportColAlign&,
                           cb::gfx::TFont&, cb::gfx::TColor&) {
        if (colNo == sender.Row().Count() - 1) sender.Row().AddCol("extra " + std::to_string(colNo), 9);
    };
    p.Execute();
    const std::string text = RunProgram("/usr/bin/pdftotext", {"-layout", p.FileName, "-"});
    for (const char* cell : {"a", "1", "b", "2"}) EXPECT_NE(text.find(cell), std::string::npos) << cell;
}

// A record handler that starts its own RTF or PDF export again, into its
// file or a stream, is refused; the export it runs in goes on and writes
// every record.
TEST(ExportHandlersStartingAgain, AnExportIsNotStartedAgainFromItsOwnHandler) {
    struct TCase {
        const char* Format;
        bool IntoStream;
        const char* Refused;
    };
    const TCase cases[] = {
        {"rtf", false, "The file '%s' is being written; it cannot be written again until then"},
        {"rtf", true, "The export is being written; it cannot be written again until then"},
        {"pdf", false, "The file '%s' is being written; it cannot be written again until then"},
        {"pdf", true, "The export is being written; it cannot be written again until then"},
    };
    auto grid = MakeGrid({{"north", "1"}, {"south", "2"}, {"east", "3"}}, 0);
    const std::string dir = TempDir();
    for (const TCase& c : cases) {
        const std::string name = std::string(c.Format) + (c.IntoStream ? " into a stream" : " into its file");
        const bool rtf = std::string(c.Format) == "rtf";
        std::unique_ptr<TTabExportText> x;
        if (rtf)
            x = std::make_unique<TTabExportRTF>();
        else
            x = std::make_unique<TTabExportPDF>();
        x->ExportSource = esStringGrid;
        x->StringGrid = grid.get();
        x->AllowCaptions = false;
        x->FileName = dir + "again." + c.Format;
        std::vector<std::string> refused;
        x->OnExportedRecord = [&](TTabExport& sender, int recNo) {
            if (recNo != 1) return;
            cb::rtl::TStringStream other;
            try {
                if (c.IntoStream)
                    sender.ExportToStream(other);
                else
                    static_cast<TTabExportText&>(sender).Execute();
                refused.push_back("");
            } catch (const ETabExportError& e) {
                refused.push_back(e.what());
            }
        };
        x->Execute();
        std::string message = c.Refused;
        if (message.find("%s") != std::string::npos) message.replace(message.find("%s"), 2, x->FileName);
        EXPECT_EQ(refused, std::vector<std::string>{message}) << name;
        const std::string text = rtf ? RunProgram("/usr/bin/unrtf", {"--text", x->FileName})
                                     : RunProgram("/usr/bin/pdftotext", {"-layout", x->FileName, "-"});
        size_t at = 0;
        for (const char* cell : {"north", "south", "east"}) {
            at = text.find(cell, at);
            EXPECT_NE(at, std::string::npos) << name << " lacks " << cell << " in order:\n" << text;
        }
        // Once the export has ended it runs again.
        x->OnExportedRecord = nullptr;
        x->Execute();
    }
}

// A handler that frees the grid a sheet reads, from any of the events of a
// running export, at rest or inside a call into the components (the grid
// then waits to be deleted): the export fails, saying why; the old file
// stays whole and no end of the export is reported.
TEST(ExportHandlersFreeingTheSource, TheWorkbookFailsAndTheOldFileStays) {
    using THook = std::function<void(TTabExportXLS&, const std::function<void()>&)>;
    const std::pair<const char*, THook> hooks[] = {
        {"before a row",
         [](TTabExportXLS& x, const std::function<void()>& free) {
             x.OnBeforeExportRow = [free](TTabExport&, TTabExportRow&, bool&) { free(); };
         }},
        {"a data cell's look",
         [](TTabExportXLS& x, const std::function<void()>& free) {
             x.OnGetDataParams = [free](TxlsSheet&, int, int, int, TxlsFormat&, std::string&) { free(); };
         }},
        {"a record written",
         [](TTabExportXLS& x, const std::function<void()>& free) {
             x.OnAdvancedExportedRecord = [free](TTabExportXLS&, int, int recNo) {
                 if (recNo == 2) free();
             };
         }},
        {"the first sheet ended",
         [](TTabExportXLS& x, const std::function<void()>& free) {
             x.OnAfterExportSheet = [free](TTabExportXLS&, int index) {
                 if (index == 0) free();
             };
         }},
    };
    for (const bool busy : {false, true})
        for (const auto& [name, hook] : hooks) {
            SCOPED_TRACE(std::string("freed from ") + name + (busy ? ", inside a call" : ", at rest"));
            TBook book(TempDir() + "/freed.xls");
            WriteFile(book.X.FileName, "old");
            QPointer<cb::grid::TBaseGrid> grid(book.Grid.release());
            hook(book.X, [&grid] { delete grid.data(); });
            int ended = 0;
            book.X.OnEndExport = [&ended](TTabExport&) { ++ended; };
            try {
                std::optional<cb::rtl::TCallDepth> call;
                if (busy) call.emplace();
                book.X.Execute();
                ADD_FAILURE() << "written";
            } catch (const ETabExportError& e) {
                EXPECT_EQ(std::string(e.what()), "Export source (StringGrid) went while the workbook was written");
            }
            EXPECT_EQ(ended, 0);
            EXPECT_TRUE(ReadFile(book.X.FileName) == "old") << "the old file stays whole";
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(grid.isNull());
        }
}

// The same for the RTF and PDF tables: a handler that frees the grid they
// read, from a row's event or a cell's look, leaves a table short of its
// records; the export fails, saying why, and the old file stays whole.
TEST(ExportHandlersFreeingTheSource, TheTablesFailAndTheOldFileStays) {
    using TFree = std::function<void()>;
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TTabExportText>(const TFree&)> Make;
    };
    const TCase cases[] = {
        {"rtf, before a row",
         [](const TFree& free) {
             auto x = std::make_unique<TTabExportRTF>();
             x->OnBeforeExportRow = [free](TTabExport& s, TTabExportRow&, bool&) {
                 if (s.RecordCounter() == 1) free();
             };
             return x;
         }},
        {"rtf, a record written",
         [](const TFree& free) {
             auto x = std::make_unique<TTabExportRTF>();
             x->OnExportedRecord = [free](TTabExport&, int recNo) {
                 if (recNo == 1) free();
             };
             return x;
         }},
        {"rtf, the last record written",
         [](const TFree& free) {
             auto x = std::make_unique<TTabExportRTF>();
             x->OnExportedRecord = [free](TTabExport&, int recNo) {
                 if (recNo == 3) free();
             };
             return x;
         }},
        {"rtf, a data cell's style",
         [](const TFree& free) {
             auto x = std::make_unique<TTabExportRTF>();
             x->OnGetDataStyle = [free](TTabExportRTF&, int row, int, TrtfStyle&) {
                 if (row == 2) free();
             };
             return x;
         }},
        {"pdf, a record written",
         [](const TFree& free) {
             auto x = std::make_unique<TTabExportPDF>();
             x->OnExportedRecord = [free](TTabExport&, int recNo) {
                 if (recNo == 1) free();
             };
             return x;
         }},
        {"pdf, a cell's look",
         [](const TFree& free) {
             auto x = std::make_unique<TTabExportPDF>();
             x->OnGetCellParams = [free](TTabExportPDF&, int recNo, int, const std::string&, TTabExportColAlign&,
                                         cb::gfx::TFont&, cb::gfx::TColor&) {
                 if (recNo == 2) free();
             };
             return x;
         }},
    };
    for (const bool busy : {false, true})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (busy ? ", inside a call" : ", at rest"));
            QPointer<cb::grid::TBaseGrid> grid(MakeGrid({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, 0).release());
            auto x = c.Make([&grid] { delete grid.data(); });
            x->ExportSource = esStringGrid;
            x->StringGrid = grid.data();
            x->AllowCaptions = false;
            x->FileName = TempDir() + "/freed." + (std::string(c.Name).substr(0, 3));
            WriteFile(x->FileName, "old");
            bool shown = false;
            x->ShowFile = true;
            x->OnShowResultFile = [&shown](const std::string&, bool) { shown = true; };
            try {
                std::optional<cb::rtl::TCallDepth> call;
                if (busy) call.emplace();
                x->Execute();
                ADD_FAILURE() << "written";
            } catch (const ETabExportError& e) {
                EXPECT_EQ(std::string(e.what()), "Export source (StringGrid) went while it was exported");
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(grid.isNull());
            EXPECT_FALSE(shown);
            EXPECT_TRUE(ReadFile(x->FileName) == "old") << "the old file stays whole";
            delete grid.data();
        }
}

// A list view freed from a record's event fails the table as a grid does.
TEST(ExportHandlersFreeingTheSource, AListViewThatGoesFailsTheTable) {
    {
        QPointer<TListView> view(new TListView);
        view->AddColumn("c", 40);
        for (const char* item : {"a", "b", "c"}) view->AddItem(item);
        TTabExportRTF x;
        x.ExportSource = esListView;
        x.ListView = view.data();
        x.FileName = TempDir() + "/view.rtf";
        WriteFile(x.FileName, "old");
        x.OnExportedRecord = [&view](TTabExport&, int recNo) {
            if (recNo == 0) delete view.data();
        };
        try {
            x.Execute();
            ADD_FAILURE() << "written";
        } catch (const ETabExportError& e) {
            EXPECT_EQ(std::string(e.what()), "Export source (ListView) went while it was exported");
        }
        EXPECT_TRUE(ReadFile(x.FileName) == "old");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(view.isNull());
    }
}
