// An export run from a click on the button of its window, whose own handler
// frees the exporter or the grid it reads while the file is written: the
// export ends as failed, saying why through its exception, the old file
// stays whole, nothing of what went is read afterwards, and what went reads
// as gone at once and is deleted once the loop runs. Freed from the handler
// that shows the finished file, the file stays as written, whole to its
// reader. Every format, every handler it calls, either victim, the click
// given with the program's loop at rest (a test's body) or running.
#include "TabExportTestSupport.h"

#include "platform/rtl/CallDepth.h"
#include "platform/rtl/ObjectRef.h"
#include "tabexport/pdf/TabExportPDF.h"
#include "tabexport/rtf/TabExportRTF.h"
#include "tabexport/xls/TabExportXLS.h"
#include "tests/common/CaseNames.h"
#include "tests/common/DeferredDeletes.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// The five exports each case runs; MakeExport, ReadBack and the test's choice of file extension
// all switch on it.
enum class TFormat {
    Text,
    FormatText,
    Pdf,
    Rtf,
    Xls
};
// What the handler frees: Exporter resets window.Export, destroying the exporter inside its own
// call, while Source deletes the grid through its QPointer.
enum class TVictim {
    Exporter,
    Source
};

// Used only by PrintTo; the final "" is reached only by a value outside the enum.
const char* FormatName(TFormat f) {
    switch (f) {
    case TFormat::Text:
        return "text";
    case TFormat::FormatText:
        return "formatted text";
    case TFormat::Pdf:
        return "pdf";
    case TFormat::Rtf:
        return "rtf";
    case TFormat::Xls:
        return "xls";
    }
    return "";
}

// A caller's own text export: a line for the captions, one for each record.
template <class TBase>
class TLinesExport : public TBase {
protected:
    void WriteCaptionRow() override { this->Writer()->WriteLine(this->GetCaptionRow()); }
    void WriteDataRow() override { this->Writer()->WriteLine(this->GetDataRow(false)); }
};

using TFree = std::function<void()>;
// Sets one handler of the export so that it calls free (once: the free
// function lets only its first call free).
using THook = std::function<void(TTabExportText& x, const TFree& free)>;

// One handler of the export to free from, with the formats that have it.
struct THandler {
    const char* Name;
    std::vector<TFormat> Formats;  // none: every format
    THook Hook;
    bool AfterTheFile = false;  // runs once the file is in place
};

// dynamic_cast to a reference throws std::bad_cast on a wrong type, but FreeCases pairs each
// format-only handler just with its own format, so these casts hold.
TTabExportPDF& Pdf(TTabExportText& x) {
    return dynamic_cast<TTabExportPDF&>(x);
}
TTabExportRTF& Rtf(TTabExportText& x) {
    return dynamic_cast<TTabExportRTF&>(x);
}
TTabExportXLS& Xls(TTabExportText& x) {
    return dynamic_cast<TTabExportXLS&>(x);
}

// Built once as a static; TFreeCase keeps pointers into it, which stay valid because the vector is
// never changed.
const std::vector<THandler>& Handlers() {
    using F = TFormat;
    static const std::vector<THandler> handlers = {
        {"OnBeginExport",
         {},
         [](TTabExportText& x, const TFree& free) { x.OnBeginExport = [free](TTabExport&) { free(); }; }},
        {"OnSkippedRecord",
         {},
         [](TTabExportText& x, const TFree& free) { x.OnSkippedRecord = [free](TTabExport&, int) { free(); }; }},
        {"OnBeforeExportRow",
         {},
         [](TTabExportText& x, const TFree& free) {
             x.OnBeforeExportRow = [free](TTabExport&, TTabExportRow&, bool&) { free(); };
         }},
        {"OnExportedRecord",
         {},
         [](TTabExportText& x, const TFree& free) { x.OnExportedRecord = [free](TTabExport&, int) { free(); }; }},
        {"OnStopExport",
         {},
         [](TTabExportText& x, const TFree& free) {
             // The first record aborts the export; asked whether it goes on, the handler frees.
             x.OnExportedRecord = [](TTabExport& sender, int) { sender.Abort(); };
             // The handler frees and then lets the export go on, so the failure the test expects
             // comes from the freed victim and not from the abort.
             x.OnStopExport = [free](TTabExport&, bool& canContinue) {
                 free();
                 canContinue = true;
             };
         }},
        {"OnEndExport",
         {},
         [](TTabExportText& x, const TFree& free) { x.OnEndExport = [free](TTabExport&) { free(); }; }},
        {"OnShowResultFile",
         {},
         [](TTabExportText& x, const TFree& free) {
             // The only handler marked AfterTheFile: it frees once the file is written, so the
             // export is expected to succeed.
             x.OnShowResultFile = [free](const std::string&, bool) { free(); };
         },
         true},
        {"OnGetCellParams",
         {F::Pdf},
         [](TTabExportText& x, const TFree& free) {
             Pdf(x).OnGetCellParams = [free](TTabExportPDF&, int, int, const std::string&, TTabExportColAlign&,
                                             cb::gfx::TFont&, cb::gfx::TColor&) { free(); };
         }},
        {"OnGetHeaderStyle",
         {F::Rtf},
         [](TTabExportText& x, const TFree& free) {
             Rtf(x).OnGetHeaderStyle = [free](TTabExportRTF&, TrtfStyle&) { free(); };
         }},
        {"OnGetCaptionStyle",
         {F::Rtf},
         [](TTabExportText& x, const TFree& free) {
             Rtf(x).OnGetCaptionStyle = [free](TTabExportRTF&, int, TrtfStyle&) { free(); };
         }},
        {"OnGetDataStyle",
         {F::Rtf},
         [](TTabExportText& x, const TFree& free) {
             Rtf(x).OnGetDataStyle = [free](TTabExportRTF&, int, int, TrtfStyle&) { free(); };
         }},
        {"OnGetFooterStyle",
         {F::Rtf},
         [](TTabExportText& x, const TFree& free) {
             Rtf(x).OnGetFooterStyle = [free](TTabExportRTF&, TrtfStyle&) { free(); };
         }},
        {"OnBeforeExportSheet",
         {F::Xls},
         [](TTabExportText& x, const TFree& free) {
             Xls(x).OnBeforeExportSheet = [free](TTabExportXLS&, int) { free(); };
         }},
        {"OnAfterExportSheet",
         {F::Xls},
         [](TTabExportText& x, const TFree& free) {
             Xls(x).OnAfterExportSheet = [free](TTabExportXLS&, int) { free(); };
         }},
        {"OnGetHeaderParams",
         {F::Xls},
         [](TTabExportText& x, const TFree& free) {
             Xls(x).OnGetHeaderParams = [free](TxlsSheet&, int, int, int, TxlsFormat&, std::string&) { free(); };
         }},
        {"OnGetCaptionParams",
         {F::Xls},
         [](TTabExportText& x, const TFree& free) {
             Xls(x).OnGetCaptionParams = [free](TxlsSheet&, int, int, TxlsFormat&, std::string&) { free(); };
         }},
        {"OnGetDataParams",
         {F::Xls},
         [](TTabExportText& x, const TFree& free) {
             Xls(x).OnGetDataParams = [free](TxlsSheet&, int, int, int, TxlsFormat&, std::string&) { free(); };
         }},
        {"OnGetExportText",
         {F::Xls},
         [](TTabExportText& x, const TFree& free) {
             Xls(x).OnGetExportText = [free](TxlsSheet&, int, std::string&) { free(); };
         }},
        {"OnGetCellValue",
         {F::Xls},
         [](TTabExportText& x, const TFree& free) {
             Xls(x).OnGetCellValue = [free](TxlsSheet&, int, int, int, TxlsCellValue&) { free(); };
         }},
        {"OnAdvancedBeforeExportRow",
         {F::Xls},
         [](TTabExportText& x, const TFree& free) {
             Xls(x).OnAdvancedBeforeExportRow = [free](TTabExportXLS&, int, TTabExportRow&, bool&) { free(); };
         }},
        {"OnAdvancedExportedRecord",
         {F::Xls},
         [](TTabExportText& x, const TFree& free) {
             Xls(x).OnAdvancedExportedRecord = [free](TTabExportXLS&, int, int) { free(); };
         }},
        {"OnGetFooterParams",
         {F::Xls},
         [](TTabExportText& x, const TFree& free) {
             Xls(x).OnGetFooterParams = [free](TxlsSheet&, int, int, int, TxlsFormat&, std::string&) { free(); };
         }},
    };
    return handlers;
}

// One test parameter; Handler points into the static Handlers() list.
struct TFreeCase {
    TFormat Format;
    const THandler* Handler;
    TVictim Victim;
    bool InLoop;
};

// Gives each case a readable label, e.g. "pdf OnGetCellParams frees the grid in the loop".
void PrintTo(const TFreeCase& c, std::ostream* os) {
    *os << FormatName(c.Format) << ' ' << c.Handler->Name << " frees "
        << (c.Victim == TVictim::Exporter ? "the exporter" : "the grid") << (c.InLoop ? " in the loop" : "");
}

// Crosses every format with the handlers it has, each victim and both ways of clicking; seven
// handlers fit every format, one only PDF, four only RTF and ten only XLS, so 50 pairs times 4
// gives 200 cases.
std::vector<TFreeCase> FreeCases() {
    std::vector<TFreeCase> cases;
    for (TFormat f : {TFormat::Text, TFormat::FormatText, TFormat::Pdf, TFormat::Rtf, TFormat::Xls})
        for (const THandler& h : Handlers()) {
            // For Pdf, OnGetHeaderStyle lists only Rtf, so find returns end and the pair is
            // skipped.
            if (!h.Formats.empty() && std::find(h.Formats.begin(), h.Formats.end(), f) == h.Formats.end()) continue;
            for (TVictim v : {TVictim::Exporter, TVictim::Source})
                for (bool inLoop : {false, true}) cases.push_back({f, &h, v, inLoop});
        }
    return cases;
}

// The two text formats get TLinesExport's row writers, while the other three are used as they are;
// nullptr comes only from a value outside the enum.
std::unique_ptr<TTabExportText> MakeExport(TFormat f) {
    switch (f) {
    case TFormat::Text:
        return std::make_unique<TLinesExport<TTabExportText>>();
    case TFormat::FormatText:
        return std::make_unique<TLinesExport<TTabExportFormatText>>();
    case TFormat::Pdf:
        return std::make_unique<TTabExportPDF>();
    case TFormat::Rtf:
        return std::make_unique<TTabExportRTF>();
    case TFormat::Xls:
        return std::make_unique<TTabExportXLS>();
    }
    return nullptr;
}

// The text of the file as its reader reads it.
std::string ReadBack(TFormat f, const std::string& file) {
    switch (f) {
    case TFormat::Text:
    case TFormat::FormatText:
        return RunProgram("/usr/bin/cat", {file});
    case TFormat::Pdf:
        return RunProgram("/usr/bin/pdftotext", {"-layout", file, "-"});
    case TFormat::Rtf:
        return RunProgram("/usr/bin/unrtf", {"--text", file});
    case TFormat::Xls: {
        const QJsonObject d = DumpXls(file);
        // A dump that fails yields "unreadable: ..." so the cell search below fails and prints
        // why.
        if (d.contains("error")) return "unreadable: " + d["error"].toString().toStdString();
        std::string text;
        // Every cell's "v" text on its own line, sheet by sheet, so the order checks in the test
        // still apply.
        for (const auto& s : d["sheets"].toArray())
            for (const auto& c : s.toObject()["cells"].toArray())
                text += c.toObject()["v"].toString().toStdString() + "\n";
        return text;
    }
    }
    return {};
}

// The window a program runs an export from: the exporter and the grid are
// its parts, and its button starts the export; a failure is kept as the
// window would show it.
class TExportWindow : public QWidget {
public:
    // The grid holds four records and is parented to the window, so the window deletes it unless a
    // handler already did.
    TExportWindow() {
        Button = new QPushButton("Export", this);
        Grid = MakeGrid({{"north", "1"}, {"south", "2"}, {"east", "3"}, {"west", "4"}}).release();
        Grid->setParent(this);
        // The click calls Run directly, so the whole export runs inside QTest::mouseClick.
        QObject::connect(Button, &QPushButton::clicked, this, [this] { Run(); });
    }

    // Owned here, so the Exporter victim's reset destroys it while Execute is still on the stack.
    std::unique_ptr<TTabExportText> Export;
    QPushButton* Button;  // part
    // Turns null once the grid is deleted, which the Source checks read.
    QPointer<cb::grid::TBaseGrid> Grid;
    // The exception's text, left "" when the export did not fail.
    std::string Failure;
    bool Written = false;

private:
    // Written is set only when Execute returns; only ETabExportError is caught, so any other
    // exception leaves the click.
    void Run() {
        try {
            Export->Execute();
            Written = true;
        } catch (const ETabExportError& e) {
            Failure = e.what();
        }
    }
};

}  // namespace

class ExportFreedByItsHandlers : public ::testing::TestWithParam<TFreeCase> {};

TEST_P(ExportFreedByItsHandlers, FailsKeepingTheOldFileAndTouchesNothingThatWent) {
    const TFreeCase& c = GetParam();
    TExportWindow window;
    window.Export = MakeExport(c.Format);
    // Kept as a raw pointer because window.Export may be reset during the click; after the click
    // the test passes it only to FreeDeferred and never dereferences it itself.
    TTabExportText* x = window.Export.get();
    x->ExportSource = esStringGrid;
    x->StringGrid = window.Grid.data();
    // Skips the first record, "north", which fires OnSkippedRecord and is why the read-back must
    // not find "north".
    x->SkipRecCount = 1;
    x->Header.Add("Weather");
    x->Footer.Add("Done");
    // E.g. Rtf gives TempDir() + "/freed.rtf".
    x->FileName = TempDir() + "/freed." +
                  (c.Format == TFormat::Text || c.Format == TFormat::FormatText ? "txt"
                   : c.Format == TFormat::Pdf                                   ? "pdf"
                   : c.Format == TFormat::Rtf                                   ? "rtf"
                                                                                : "xls");
    // Copied because x and its FileName may be freed during the click.
    const std::string file = x->FileName;
    // The old content must survive every failed export unchanged.
    WriteFile(file, "old");
    bool shown = false;
    // Makes the export call OnShowResultFile when done; shown records whether it did.
    x->ShowFile = true;
    x->OnShowResultFile = [&shown](const std::string&, bool) { shown = true; };
    int frees = 0;
    // Counts calls, and only the first frees; a second call returns at once, so a handler fired
    // many times frees just once.
    const TFree free = [&window, &frees, victim = c.Victim] {
        if (frees++ > 0) return;
        if (victim == TVictim::Exporter)
            window.Export.reset();
        else
            delete window.Grid.data();
    };
    // Hooked after the defaults, so the OnShowResultFile case replaces the handler that sets
    // shown; that case returns before shown is checked.
    c.Handler->Hook(*x, free);
    // Taken before the click so it can report afterwards that the exporter reads as gone.
    const cb::rtl::TObjectRef<TTabExport> exporter(x);

    window.show();
    // Asked right after the click, before any loop has run deferred deletes.
    bool waits = false;
    const auto click = [&] {
        QTest::mouseClick(window.Button, Qt::LeftButton);
        waits = cb::rtl::FreeDeferred(x);
    };
    // In the loop, the click comes from a zero timer while QEventLoop runs; otherwise it comes
    // straight from the test body with no loop running.
    if (c.InLoop) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            click();
            loop.quit();
        });
        loop.exec();
    } else {
        click();
    }

    // The chosen handler was reached, and its later calls freed nothing more.
    EXPECT_EQ(frees, 1) << "the handler ran once";
    if (c.Victim == TVictim::Exporter) {
        EXPECT_EQ(exporter.Get(), nullptr) << "the exporter reads as gone";
        EXPECT_TRUE(waits) << "its deletion waits for the loop";
        // After the posted deletions run, FreeDeferred(x) must report nothing left waiting.
        cbtest::RunDeferredDeletes();
        EXPECT_FALSE(cb::rtl::FreeDeferred(x));
    } else {
        EXPECT_TRUE(cbtest::WentOnceCallsAreOver(window.Grid));
    }
    if (c.Handler->AfterTheFile) {
        EXPECT_EQ(window.Failure, "");
        EXPECT_TRUE(window.Written);
        const std::string text = ReadBack(c.Format, file);
        size_t at = 0;
        // Each search starts at the last match, so the cells must appear in record order: south,
        // east, west.
        for (const char* cell : {"south", "east", "west"}) {
            at = text.find(cell, at);
            EXPECT_NE(at, std::string::npos) << cell << " in its place in:\n" << text;
        }
        EXPECT_EQ(text.find("north"), std::string::npos) << "the skipped record";
        return;
    }
    // Freeing the exporter gives one message for every format; freeing the grid gives a
    // workbook-specific one only for XLS.
    const std::string why =
        c.Victim == TVictim::Exporter ? "The export was freed by one of its own handlers while it was written"
        : c.Format == TFormat::Xls    ? "Export source (StringGrid) went while the workbook was written"
                                      : "Export source (StringGrid) went while it was exported";
    EXPECT_EQ(window.Failure, why);
    EXPECT_FALSE(window.Written);
    // A failed export must not show the file.
    EXPECT_FALSE(shown);
    EXPECT_TRUE(ReadFile(file) == "old") << "the old file stays whole";
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, ExportFreedByItsHandlers, ::testing::ValuesIn(FreeCases()),
                         cbtest::PrintedCaseName());
