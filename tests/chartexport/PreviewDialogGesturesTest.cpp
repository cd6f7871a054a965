// The print preview dialog as its user drives it: keys typed into the
// margins, the detail bar moved with the keyboard, the boxes clicked, the
// dialog closed with Escape or Enter; and the previewer's events with
// handlers that free the chart they were shown.
#include "ChartExportTestSupport.h"
#include "chartexport/preview/ChartPreview.h"
#include "chartexport/preview/ChartPreviewer.h"
#include "chartexport/preview/PlotPreviewPanel.h"

#include <QApplication>
#include <QCheckBox>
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
