// The print preview dialog as its user drives it: keys typed into the
// margins, the detail bar moved with the keyboard, the boxes clicked, the
// dialog closed with Escape or Enter; and the previewer's events with
// handlers that free the chart they were shown.
#include "ChartExportTestSupport.h"
#include "chartexport/preview/ChartPreview.h"
#include "chartexport/preview/ChartPreviewer.h"
#include "chartexport/preview/PlotPreviewPanel.h"
#include "platform/rtl/ObjectRef.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace cb::chartexport;
using cb::gfx::TRect;

namespace {

// A dialog on a PDF printer showing a bar chart with fixed margins.
struct DialogFixture : ::testing::Test {
    DialogFixture() {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName("/dev/null");
        form.SetPrinter(printer);
        chart.SetPrintProportional(false);
        chart.SetPrintMargins(TRect{10, 20, 10, 50});
        form.PlotPreviewPanel1->SetPanel(&chart);
        form.show();
        QApplication::setActiveWindow(&form);
    }
    // Selects the box's text, types text into it and leaves it with Tab.
    void Type(QSpinBox* box, const char* text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    std::shared_ptr<QPrinter> printer = std::make_shared<QPrinter>();
    cetest::BarPanel chart;
    TChartPreview form;
};

}  // namespace

TEST_F(DialogFixture, CaptionAndTheControlsAtTheirStart) {
    EXPECT_EQ(form.windowTitle(), "DezAvoze Print Preview");
    EXPECT_FALSE(form.BReset->isEnabled());
    EXPECT_TRUE(form.ShowMargins->isChecked());
    EXPECT_EQ(form.BClose->text(), "Close");
    EXPECT_TRUE(form.BClose->isDefault());
    for (QSpinBox* box : {form.UDTopMa, form.UDLeftMa, form.UDBotMa, form.UDRightMa}) {
        EXPECT_EQ(box->minimum(), 0);
        EXPECT_EQ(box->maximum(), 100);
        EXPECT_EQ(box->singleStep(), 5);
    }
    EXPECT_EQ(form.Resolution->minimum(), 0);
    EXPECT_EQ(form.Resolution->maximum(), 100);
    EXPECT_EQ(form.Resolution->singleStep(), 2);
    EXPECT_EQ(form.Resolution->tickInterval(), 10);
}

// Typed margins: one that meets its opposite goes back, one that fits is
// taken, unticks "Proportional" and enables "Reset Margins"; the arrow key
// steps by 5; the reset puts back the margins the dialog started from.
TEST_F(DialogFixture, MarginsTypedAndSteppedWithTheKeyboard) {
    EXPECT_EQ(form.UDTopMa->value(), 20);
    Type(form.UDTopMa, "60");
    EXPECT_EQ(form.UDTopMa->value(), 20);
    EXPECT_EQ(chart.PrintMargins().Top, 20);
    Type(form.UDLeftMa, "25");
    EXPECT_EQ(chart.PrintMargins().Left, 25);
    EXPECT_TRUE(form.BReset->isEnabled());
    QTest::keyClick(form.UDRightMa, Qt::Key_Up);
    EXPECT_EQ(chart.PrintMargins().Right, 15);
    QTest::mouseClick(form.BReset, Qt::LeftButton);
    EXPECT_EQ(chart.PrintMargins(), (TRect{10, 20, 10, 50}));
    EXPECT_EQ(form.UDLeftMa->value(), 10);
    EXPECT_EQ(form.UDRightMa->value(), 10);
    EXPECT_FALSE(form.BReset->isEnabled());
    // Back to the margins it started from by hand: nothing to reset.
    Type(form.UDLeftMa, "30");
    EXPECT_TRUE(form.BReset->isEnabled());
    Type(form.UDLeftMa, "10");
    EXPECT_FALSE(form.BReset->isEnabled());
    // A margin typed while the chart prints proportionally: it prints at
    // the margins typed from then on.
    QTest::mouseClick(form.CBProp, Qt::LeftButton, {}, QPoint(4, form.CBProp->height() / 2));
    ASSERT_TRUE(chart.PrintProportional());
    Type(form.UDLeftMa, "5");
    EXPECT_FALSE(form.CBProp->isChecked());
    EXPECT_FALSE(chart.PrintProportional());
    EXPECT_EQ(chart.PrintMargins().Left, 5);
}

// The detail bar moved with the keys sets the print resolution to its
// position less 100; the boxes clicked set what they name.
TEST_F(DialogFixture, DetailBarAndBoxesClicked) {
    chart.SetPrintResolution(-40);
    form.hide();
    form.show();
    EXPECT_EQ(form.Resolution->value(), 60);
    form.Resolution->setFocus();
    QTest::keyClick(form.Resolution, Qt::Key_Right);
    EXPECT_EQ(chart.PrintResolution(), -38);
    QTest::keyClick(form.Resolution, Qt::Key_End);
    EXPECT_EQ(chart.PrintResolution(), 0);
    // Smooth: the preview's bitmaps.
    const bool smooth = form.PlotPreviewPanel1->AsBitmap();
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton, {}, QPoint(4, form.CheckBox1->height() / 2));
    EXPECT_NE(form.PlotPreviewPanel1->AsBitmap(), smooth);
    // View Margins: the guide lines' pen.
    QTest::mouseClick(form.ShowMargins, Qt::LeftButton, {}, QPoint(4, form.ShowMargins->height() / 2));
    EXPECT_FALSE(form.PlotPreviewPanel1->Margins().Visible());
    QTest::mouseClick(form.ShowMargins, Qt::LeftButton, {}, QPoint(4, form.ShowMargins->height() / 2));
    EXPECT_TRUE(form.PlotPreviewPanel1->Margins().Visible());
    // Proportional: the chart prints proportionally, its margins shown.
    QTest::mouseClick(form.CBProp, Qt::LeftButton, {}, QPoint(4, form.CBProp->height() / 2));
    EXPECT_TRUE(chart.PrintProportional());
    EXPECT_EQ(form.UDLeftMa->value(), chart.PrintMargins().Left);
    EXPECT_EQ(form.UDTopMa->value(), chart.PrintMargins().Top);
    // Orientation: the printer's.
    QTest::mouseClick(form.RBPortrait, Qt::LeftButton, {}, QPoint(4, form.RBPortrait->height() / 2));
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
    QTest::mouseClick(form.RBLandscape, Qt::LeftButton, {}, QPoint(4, form.RBLandscape->height() / 2));
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
}

// Escape and Enter both close the dialog (Close is its cancel and default
// button).
TEST(ChartPreviewDialog, EscapeAndEnterClose) {
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        cetest::BarPanel chart;
        TChartPreviewer previewer;
        previewer.SetChart(&chart);
        bool closedByKey = false;
        previewer.OnShow = [&](QDialog* form) {
            QTimer::singleShot(0, form, [&, form] {
                QApplication::setActiveWindow(form);
                QTest::keyClick(form, key);
                closedByKey = !form->isVisible();
                if (!closedByKey) form->reject();
            });
        };
        previewer.Execute();
        EXPECT_TRUE(closedByKey) << key;
    }
}

// A handler of the previewer's events that frees the chart it shows: the
// dialog closes and Execute returns without touching the chart.
TEST(ChartPreviewDialog, HandlersThatFreeTheChart) {
    for (const bool onShow : {true, false}) {
        auto chart = std::make_unique<cetest::BarPanel>();
        TChartPreviewer previewer;
        previewer.SetChart(chart.get());
        previewer.OnShow = [&](QDialog* form) {
            if (onShow) chart.reset();
            QTimer::singleShot(0, form, [form] { form->accept(); });
        };
        previewer.OnClose = [&](QDialog*) { chart.reset(); };
        previewer.Execute();
        EXPECT_EQ(chart, nullptr);
        EXPECT_EQ(previewer.Chart(), nullptr);
    }
}

// A handler that frees the previewer itself when the dialog closes.
TEST(ChartPreviewDialog, AHandlerThatFreesThePreviewer) {
    cetest::BarPanel chart;
    auto* previewer = new TChartPreviewer;
    previewer->SetChart(&chart);
    previewer->OnShow = [](QDialog* form) { QTimer::singleShot(0, form, [form] { form->accept(); }); };
    bool closed = false;
    previewer->OnClose = [&](QDialog*) {
        closed = true;
        delete previewer;
    };
    previewer->Execute();
    EXPECT_TRUE(closed);
}

// The chart dragged on the paper in the dialog: the margin boxes follow,
// "Proportional" is unticked without its click running, and the chart
// prints at the dragged margins.
TEST_F(DialogFixture, ADragInThePreviewReachesTheBoxes) {
    QTest::mouseClick(form.CBProp, Qt::LeftButton, {}, QPoint(4, form.CBProp->height() / 2));
    ASSERT_TRUE(chart.PrintProportional());
    form.PlotPreviewPanel1->update();
    QApplication::processEvents();
    const TRect image = form.PlotPreviewPanel1->ImageRect();
    ASSERT_GT(image.Width(), 20);
    const QPoint from((image.Left + image.Right) / 2, (image.Top + image.Bottom) / 2);
    QWidget* panel = form.PlotPreviewPanel1;
    QTest::mousePress(panel, Qt::LeftButton, {}, from);
    QTest::mouseMove(panel, from + QPoint(10, 6));
    QTest::mouseMove(panel, from + QPoint(20, 12));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, from + QPoint(20, 12));
    EXPECT_FALSE(form.CBProp->isChecked());
    EXPECT_FALSE(chart.PrintProportional());
    const TRect m = chart.PrintMargins();
    EXPECT_EQ(form.UDLeftMa->value(), m.Left);
    EXPECT_EQ(form.UDTopMa->value(), m.Top);
    EXPECT_EQ(form.UDRightMa->value(), m.Right);
    EXPECT_EQ(form.UDBotMa->value(), m.Bottom);
}

// Without a chart the controls that work on one are disabled.
TEST(ChartPreviewDialog, WithoutAChart) {
    TChartPreview form;
    form.SetPrinter(std::make_shared<QPrinter>());
    form.show();
    EXPECT_FALSE(form.CBProp->isEnabled());
    EXPECT_FALSE(form.Resolution->isEnabled());
    EXPECT_FALSE(form.GBMargins->isEnabled());
    EXPECT_FALSE(form.BPrint->isEnabled());
}

// A handler of the showing that fails: the dialog's closing is still
// announced and the chart gets its settings back; a maximised previewer
// shows its dialog maximised.
TEST(ChartPreviewDialog, AFailingShowHandlerAndTheWindowState) {
    cetest::BarPanel chart;
    TChartPreviewer previewer;
    previewer.SetChart(&chart);
    const bool printPanel = cb::chart::PlotPanelOptions().PrintPanelBackground;
    previewer.Options = 255 | cpoPrintPanel;
    int closed = 0;
    previewer.OnShow = [](QDialog*) { throw std::runtime_error("no"); };
    previewer.OnClose = [&](QDialog* form) {
        EXPECT_NE(form, nullptr);
        ++closed;
    };
    EXPECT_THROW(previewer.Execute(), std::runtime_error);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(previewer.Form(), nullptr);
    EXPECT_EQ(cb::chart::PlotPanelOptions().PrintPanelBackground, printPanel);
    previewer.WindowState = wsMaximized;
    bool maximised = false;
    previewer.OnShow = [&](QDialog* form) {
        QTimer::singleShot(0, form, [&, form] {
            maximised = form->isMaximized();
            form->accept();
        });
    };
    previewer.Execute();
    EXPECT_TRUE(maximised);
    EXPECT_EQ(closed, 2);
}

// A handler that frees the dialog it is handed, on showing or on closing,
// or that frees the previewer while the preview draws.
TEST(ChartPreviewDialog, HandlersThatFreeTheDialogOrThePreviewer) {
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        cetest::BarPanel chart;
        auto* previewer = new TChartPreviewer;
        const cb::rtl::TObjectRef<TChartPreviewer> alive(previewer);
        previewer->SetChart(&chart);
        previewer->OnShow = [which](QDialog* form) {
            if (which == 0)
                delete form;
            else
                QTimer::singleShot(50, form, [form] { form->accept(); });
        };
        previewer->OnClose = [which](QDialog* form) {
            // The dialog freed on showing is still there to be told of its
            // close: it went from the screen and waits for the preview's end.
            if (which == 0) EXPECT_FALSE(form->isVisible());
            if (which == 1) delete form;
        };
        previewer->OnAfterDraw = [&, which] {
            if (which == 2 && alive) delete previewer;
        };
        previewer->Execute();
        EXPECT_EQ(bool(alive), which != 2);  // the preview drew: OnAfterDraw ran
        if (alive) delete previewer;
    }
}

// The printer set up from the dialog: the printer list is filled again, and
// what the previewer's options leave out stays disabled.
TEST_F(DialogFixture, SettingUpThePrinterKeepsWhatTheOptionsLeaveOut) {
    form.hide();
    form.Options = 0xFFFFFFFF & ~unsigned(cpoChangePaperOrientation);
    form.show();
    ASSERT_FALSE(form.Orientation->isEnabled());
    bool closed = false;
    QTimer::singleShot(0, &form, [&] {
        if (QWidget* setup = QApplication::activeModalWidget(); setup && setup != &form) {
            static_cast<QDialog*>(setup)->reject();
            closed = true;
        }
    });
    // The button is enabled where the system has printers; this one has none.
    emit form.BSetupPrinter->clicked();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(form.Orientation->isEnabled());
    EXPECT_EQ(form.CBPrinters->itemText(form.CBPrinters->count() - 1), TChartPreview::kPdfFileEntry);
}
