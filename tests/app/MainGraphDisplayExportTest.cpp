// The chart view's Export To and Print over the sample cube, driven as a
// person would: the save dialogs answered, the files read back by
// independent readers, the annotation and the printer's orientation kept.
#include "ChartViewTestSupport.h"
#include "chart/component/Chart.h"
#include "chart/core/DrawDeadline.h"
#include "chartexport/preview/ChartPreview.h"
#include "chartexport/preview/ChartPreviewer.h"
#include "tests/chart/DrawLimits.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

using namespace cb::app;

namespace {

class ChartViewExportTest : public cbtest::ChartViewFixture {
protected:
    void SetUp() override { OpenChartView(); }
    // Answers the next file dialog: typed into it and accepted, or cancelled
    // when typed is empty; notes its filters.
    void AnswerFileDialog(const std::string& typed) {
        QTimer::singleShot(0, [this, typed] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            filters = dialog->nameFilters().join("|").toStdString();
            if (typed.empty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(QString::fromStdString(typed));
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
    // Answers the next message box with OK and keeps its text.
    void AnswerMessage() {
        said.clear();
        auto* poll = new QTimer(view);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            said = box->text().toStdString();
            poll->deleteLater();
            box->accept();
        });
        poll->start(20);
    }
    QAction* ExportItem(const char* caption) { return cbtest::MenuItem(view->pmExport, caption); }
    std::string filters, said;
    cbtest::TempDir dir;
};

TEST_F(ChartViewExportTest, ExportToWritesEachFormatAndKeepsTheAnnotation) {
    view->SetAnnotation(true);
    // Cancelled: nothing written.
    AnswerFileDialog("");
    QTest::mouseClick(view->tbbSaveAs, Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(view->AnnotationOn());

    struct Case {
        std::function<void()> choose;
        const char* typed;
        const char* written;
        const char* filter;
        const char* reader;  // prints something with "ok" when the file reads
    } cases[] = {
        {[this] { QTest::mouseClick(view->tbbSaveAs, Qt::LeftButton); }, "view", "view.pdf", "PDF Document (*.pdf)",
         "qpdf --check {} >/dev/null && pdftotext {} - | grep -q Revenue && echo ok"},
        {[this] { ExportItem("JPEG")->trigger(); }, "view", "view.jpg", "JPEG files (*.jpg)",
         "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); print('ok' if "
         "im.format == 'JPEG' and im.size[0] > 100 else 'bad')\" {}"},
        {[this] { ExportItem("GIF")->trigger(); }, "view.gif", "view.gif", "GIF files (*.gif)",
         "giftext {} >/dev/null && echo ok"},
        // The VML page's item is hidden; its action asks with its own dialog.
        {[this] { ExportItem("VML")->trigger(); }, "view", "view.html", "HTML Document (*.html)",
         "head -n 3 {} | tr -d '\\r' | tr '\\n' ' ' | grep -q '^<html> <body> <!-- Generated' && grep -q '<v:shape' {} "
         "&& grep -q Revenue {} && tail -n 1 {} | grep -q '</html>' && echo ok"},
    };
    EXPECT_FALSE(ExportItem("VML")->isVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        AnswerFileDialog(dir.file(c.typed));
        AnswerMessage();
        c.choose();
        EXPECT_EQ(filters, c.filter);
        const std::string file = dir.file(c.written);
        ASSERT_TRUE(std::filesystem::exists(file));
        // The file written is said, as a published report is.
        EXPECT_EQ(said, "The chart was exported to " + file + ".");
        std::string command = c.reader, out;
        for (size_t at; (at = command.find("{}")) != std::string::npos;) command.replace(at, 2, "'" + file + "'");
        EXPECT_EQ(cbtest::runCommand(command + " 2>&1", &out), 0) << out;
        EXPECT_NE(out.find("ok"), std::string::npos) << out;
        EXPECT_TRUE(view->AnnotationOn());
    }
}

TEST_F(ChartViewExportTest, PrintStartsInLandscapeEveryTime) {
    std::vector<bool> landscape;
    view->chartGraphPreviewer().OnShow = [&](QDialog* form) {
        QTimer::singleShot(0, form, [&, form] {
            auto* preview = static_cast<cb::chartexport::TChartPreview*>(form);
            landscape.push_back(preview->RBLandscape->isChecked());
            // The user turns the page; the next showing is in landscape again.
            preview->Printer().setPageOrientation(QPageLayout::Portrait);
            form->accept();
        });
    };
    view->tbbPrintClick();
    view->tbbPrintClick();
    EXPECT_EQ(landscape, (std::vector<bool>{true, true}));
}

// The copy to the clipboard is drawn whole, with the limit of exports (the
// screen's here none at all, as a chart too large for it); past that limit
// the view says nothing was copied, and the clipboard keeps what it held.
TEST_F(ChartViewExportTest, CopyToClipboardIsWholeOrNothing) {
    cb::chart::TChart& chart = *container->GetChart();
    ASSERT_GT(chart.NumberOfSeries(), 0);
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.clear();
    QTest::mouseClick(view->tbbCopyToClipboard, Qt::LeftButton);
    const QImage drawn = clipboard.image();
    ASSERT_FALSE(drawn.isNull());
    {
        const charttest::TDrawLimits limits(charttest::kNoTime, cb::chart::kWholeDrawTimeLimit);
        clipboard.clear();
        QTest::mouseClick(view->tbbCopyToClipboard, Qt::LeftButton);
        EXPECT_FALSE(chart.LastDrawCutShort());
        EXPECT_TRUE(clipboard.image() == drawn) << "the copy differs from the one drawn whole";
    }
    const charttest::TDrawLimits limits(cb::chart::kDrawTimeLimit, charttest::kNoTime);
    clipboard.setText("held before");
    AnswerMessage();
    QTest::mouseClick(view->tbbCopyToClipboard, Qt::LeftButton);
    EXPECT_EQ(said, "The chart takes longer than 0 seconds to draw, so it could not be drawn whole: nothing was "
                    "copied.");
    EXPECT_EQ(clipboard.text().toStdString(), "held before");
    EXPECT_TRUE(clipboard.image().isNull());
}

}  // namespace
