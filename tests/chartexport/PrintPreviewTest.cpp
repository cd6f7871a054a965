// The print preview panel, dialog and previewer: paper and image geometry,
// drag zones, dragging the chart's margins with the mouse, the dialog's
// options and margins, and printing to a PDF printer.
#include "ChartExportTestSupport.h"
#include "chart/canvas/PlotCanvas3D.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotResources.h"
#include "chartexport/navigator/PlotNavigator.h"
#include "chartexport/preview/ChartPreview.h"
#include "chartexport/preview/ChartPreviewer.h"
#include "chartexport/preview/PlotPreviewPanel.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

using namespace cb::chartexport;
using cb::gfx::TRect;

namespace {

// The test's own printer, lent to a preview that it outlives.
std::shared_ptr<QPrinter> Lent(QPrinter& printer) {
    return {std::shared_ptr<QPrinter>(), &printer};
}

// A preview on a PDF printer (A4 portrait) showing a bar panel.
struct PreviewFixture : ::testing::Test {
    PreviewFixture() {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(dir.file("out.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        preview.SetPrinter(Lent(printer));
        preview.resize(432, 312);
        chart.SetPrintProportional(false);
        chart.SetPrintMargins(TRect{10, 10, 10, 10});
        preview.SetPanel(&chart);
        preview.show();
        preview.UpdateLayout();
    }
    cbtest::TempDir dir;
    QPrinter printer{QPrinter::HighResolution};
    TPlotPreviewPanel preview;
    cetest::BarPanel chart;
};

TEST(PlotPreviewPanel, PaperFollowsThePageProportions) {
    // A4 portrait in a 432 x 312 client: the page is the taller.
    const TRect r = TPlotPreviewPanel::PaperRectFor(210, 297, 432, 312);
    EXPECT_EQ(r.Top, 31);
    EXPECT_EQ(r.Height(), 250);
    EXPECT_EQ(r.Width(), static_cast<int>(std::lround(250.0 * 210 / 297)));
    EXPECT_EQ(r.Left, (432 - r.Width()) / 2);
    // A wide page fills the width less a fifth.
    const TRect wide = TPlotPreviewPanel::PaperRectFor(400, 100, 432, 312);
    EXPECT_EQ(wide.Left, 43);
    EXPECT_EQ(wide.Width(), 432 - 86);
    EXPECT_EQ(wide.Height(), static_cast<int>(std::lround(346.0 * 100 / 400)));
}

TEST_F(PreviewFixture, ImageAtTheMarginsAndZonesAroundIt) {
    const TRect paper = preview.PaperRect();
    EXPECT_EQ(paper.Top, 31);
    EXPECT_EQ(paper.Height(), 250);
    const TRect image = preview.ImageRect();
    EXPECT_EQ(image.Left, paper.Left + static_cast<int>(std::lround(paper.Width() / 10.0)));
    EXPECT_EQ(image.Bottom, paper.Bottom - 25);
    // Margins of 10 on paper 200 wide: 20 pixels each side.
    const TRect r = preview.CalcImageRect(TRect{0, 0, 200, 100}, &chart);
    EXPECT_EQ(r.Left, 20);
    EXPECT_EQ(r.Right, 180);

    struct Case {
        int dx, dy;  // from the top-left corner
        bool resize, move;
        int zone;
    };
    const Case cases[] = {{3, 3, true, true, pdzTopLeft}, {-4, 0, true, true, pdzTopLeft},
                          {0, 40, true, true, pdzLeft},   {40, 40, true, true, pdzMove},
                          {40, 40, true, false, pdzNone}, {0, 40, false, true, pdzNone},
                          {-20, 40, true, true, pdzNone}};
    for (const auto& c : cases) {
        preview.AllowResize = c.resize;
        preview.AllowMove = c.move;
        EXPECT_EQ(preview.ZoneAt(image.Left + c.dx, image.Top + c.dy), c.zone) << c.dx << "," << c.dy;
    }
    preview.AllowResize = preview.AllowMove = true;
    EXPECT_EQ(preview.ZoneAt(image.Right - 2, image.Bottom + 3), pdzBottomRight);
    EXPECT_EQ(preview.ZoneAt(image.Right, image.Top + 40), pdzRight);
}

TEST_F(PreviewFixture, DraggingMovesTheChartAndItsMargins) {
    TRect reported;
    int changes = 0;
    preview.OnChangeMargins = [&](TPlotPreviewPanel*, bool disable, const TRect& m) {
        EXPECT_TRUE(disable);
        reported = m;
        ++changes;
    };
    chart.SetPrintProportional(true);
    preview.UpdateLayout();
    const TRect image = preview.ImageRect();
    const QPoint start(image.Left + 40, image.Top + 40);
    QTest::mousePress(&preview, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(10, 12)),
                     QPointF(preview.mapToGlobal(start + QPoint(10, 12))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&preview, &move);
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, start + QPoint(10, 12));
    EXPECT_EQ(changes, 1) << preview.PaperRect().Left << " " << preview.ImageRect().Left << " " << start.x();
    EXPECT_FALSE(chart.PrintProportional());
    EXPECT_GT(chart.PrintMargins().Left, 10);
    EXPECT_LT(chart.PrintMargins().Right, reported.Right + 1);
    EXPECT_GT(chart.PrintMargins().Top, 10);
    EXPECT_EQ(reported.Left, chart.PrintMargins().Left);
    preview.UpdateLayout();
    EXPECT_NEAR(preview.ImageRect().Left, image.Left + 10, 2);

    // The left edge dragged past the right one stays where it was.
    const TRect before = preview.ImageRect();
    const QPoint edge(before.Left, before.Top + 50);
    QTest::mousePress(&preview, Qt::LeftButton, {}, edge);
    QMouseEvent far(QEvent::MouseMove, QPointF(before.Right + 5, edge.y()), QPointF(), Qt::NoButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(&preview, &far);
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, edge);
    preview.UpdateLayout();
    EXPECT_EQ(preview.ImageRect().Left, before.Left);
    cetest::SaveScreenshot(preview, "chart_preview_panel_dragged.png");
}

// Moving the chart keeps its size: a move that would take a corner off the
// paper is not made (not even the part of it that would fit), and a move
// past the left edge stops at the edge.
TEST_F(PreviewFixture, AMovedChartKeepsItsSizeOnThePaper) {
    chart.SetPrintMargins(TRect{10, 10, 40, 10});
    preview.UpdateLayout();
    const TRect paper = preview.PaperRect();
    const TRect image = preview.ImageRect();
    const QPoint start(image.Left + 20, image.Top + 20);
    struct Step {
        QPoint by;  // from where the drag started
        bool made;
    };
    const Step steps[] = {
        {{100, 0}, false},                      // the right edge would leave the paper
        {{30, 0}, true},   {{30, 200}, false},  // the bottom would: no part of it is made
        {{60, 20}, true},  {{-30, 0}, true},    // stops at the left edge
    };
    const int pw = paper.Width(), ph = paper.Height();
    int left = image.Left, top = image.Top;
    QTest::mousePress(&preview, Qt::LeftButton, {}, start);
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "by " << step.by.x() << "," << step.by.y());
        ASSERT_TRUE(paper.Contains(cb::gfx::TPoint{start.x() + step.by.x(), start.y() + step.by.y()}));
        QTest::mouseMove(&preview, start + step.by);
        if (step.made) {
            left = std::max(paper.Left, image.Left + step.by.x());
            top = std::max(paper.Top, image.Top + step.by.y());
        }
        const TRect shown = preview.ImageRect();
        EXPECT_EQ(shown.Left, left);
        EXPECT_EQ(shown.Top, top);
        EXPECT_EQ(shown.Width(), image.Width());
        EXPECT_EQ(shown.Height(), image.Height());
        const TRect m = chart.PrintMargins();
        EXPECT_NEAR(m.Left, (left - paper.Left) * 100.0 / pw, 0.5);
        EXPECT_NEAR(m.Top, (top - paper.Top) * 100.0 / ph, 0.5);
        EXPECT_NEAR(m.Left + m.Right, 50, 1);
        EXPECT_NEAR(m.Top + m.Bottom, 20, 1);
    }
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, start + steps[4].by);
}

// One drag with the left button, from a point to another.
void Drag(TPlotPreviewPanel& preview, QPoint from, QPoint to) {
    QTest::mousePress(&preview, Qt::LeftButton, {}, from);
    QTest::mouseMove(&preview, to);
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, to);
    preview.UpdateLayout();
}

// Drag after drag the chart keeps its size: a move keeps the margins'
// sums, an edge changes its own margin and no other.
TEST_F(PreviewFixture, SmallDragsOneAfterAnotherKeepTheChartsSize) {
    const TRect start = preview.ImageRect();
    const TRect margins = chart.PrintMargins();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(testing::Message() << "move " << i);
        const TRect image = preview.ImageRect();
        const QPoint from(image.Left + 30, image.Top + 30);
        Drag(preview, from, from + (i % 2 == 0 ? QPoint(3, 2) : QPoint(-2, -3)));
        const TRect m = chart.PrintMargins();
        EXPECT_EQ(m.Left + m.Right, margins.Left + margins.Right);
        EXPECT_EQ(m.Top + m.Bottom, margins.Top + margins.Bottom);
        EXPECT_NEAR(preview.ImageRect().Width(), start.Width(), 1);
        EXPECT_NEAR(preview.ImageRect().Height(), start.Height(), 1);
    }
    // Each edge dragged a little out and back: the other margins stay.
    const struct {
        const char* edge;
        int zone;
    } edges[] = {{"left", pdzLeft}, {"top", pdzTop}, {"right", pdzRight}, {"bottom", pdzBottom}};
    for (const auto& e : edges)
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << e.edge << " " << i);
            const TRect image = preview.ImageRect();
            const TRect before = chart.PrintMargins();
            const int midX = (image.Left + image.Right) / 2, midY = (image.Top + image.Bottom) / 2;
            const QPoint at = e.zone == pdzLeft    ? QPoint(image.Left, midY)
                              : e.zone == pdzTop   ? QPoint(midX, image.Top)
                              : e.zone == pdzRight ? QPoint(image.Right, midY)
                                                   : QPoint(midX, image.Bottom);
            ASSERT_EQ(preview.ZoneAt(at.x(), at.y()), e.zone);
            const int by = i % 2 == 0 ? 3 : -3;
            const bool across = e.zone == pdzLeft || e.zone == pdzRight;
            Drag(preview, at, at + (across ? QPoint(by, 0) : QPoint(0, by)));
            const TRect m = chart.PrintMargins();
            EXPECT_EQ(m.Left != before.Left, e.zone == pdzLeft);
            EXPECT_EQ(m.Top != before.Top, e.zone == pdzTop);
            EXPECT_EQ(m.Right != before.Right, e.zone == pdzRight);
            EXPECT_EQ(m.Bottom != before.Bottom, e.zone == pdzBottom);
        }
    EXPECT_NEAR(preview.ImageRect().Width(), start.Width(), 1);
    EXPECT_NEAR(preview.ImageRect().Height(), start.Height(), 1);
}

// Margins that together take more than the page (given by a caller or an
// editor) leave a chart of no width, never one of less; a drag then keeps
// the two within the page.
TEST_F(PreviewFixture, MarginsPastTheWholePageLeaveNoChartOfNegativeSize) {
    chart.SetPrintMargins(TRect{70, 60, 70, 60});
    preview.UpdateLayout();
    const TRect paper = preview.PaperRect();
    EXPECT_GE(preview.ImageRect().Width(), 0);
    EXPECT_GE(preview.ImageRect().Height(), 0);
    // The top edge, taken away from the left and right ones, dragged up.
    const QPoint at(paper.Left + 3, preview.ImageRect().Top);
    ASSERT_EQ(preview.ZoneAt(at.x(), at.y()), pdzTop);
    Drag(preview, at, at - QPoint(0, 40));
    const TRect m = chart.PrintMargins();
    EXPECT_LE(m.Left + m.Right, 100);
    EXPECT_LE(m.Top + m.Bottom, 100);
    EXPECT_LT(m.Top, 60);
    EXPECT_GE(preview.ImageRect().Width(), 0);
    EXPECT_GT(preview.ImageRect().Height(), 0);
}

// Without DragImage only the guide lines follow the mouse while the chart
// is dragged: the chart stays drawn where it was until the button is
// released. With it the chart is drawn again at every step.
TEST_F(PreviewFixture, WhileDraggingOnlyTheGuideLinesMoveUnlessTheImageIsDragged) {
    for (const bool dragImage : {false, true}) {
        SCOPED_TRACE(dragImage ? "DragImage" : "guide lines");
        // Room on the right and below for the move to be made.
        chart.SetPrintMargins(TRect{10, 10, 30, 30});
        preview.DragImage = dragImage;
        preview.UpdateLayout();
        const TRect from = preview.ImageRect();
        const QImage before = preview.grab().toImage();
        const QPoint start(from.Left + 30, from.Top + 30);
        QTest::mousePress(&preview, Qt::LeftButton, {}, start);
        QTest::mouseMove(&preview, start + QPoint(24, 18));
        const TRect to = preview.ImageRect();
        ASSERT_EQ(to.Left, from.Left + 24);
        ASSERT_EQ(to.Top, from.Top + 18);
        const QImage during = preview.grab().toImage();
        QTest::mouseRelease(&preview, Qt::LeftButton, {}, start + QPoint(24, 18));
        const QImage after = preview.grab().toImage();
        const auto onALine = [&](int x, int y) {
            for (const TRect& r : {from, to})
                if (x == r.Left - 1 || x == r.Right || y == r.Top - 1 || y == r.Bottom) return true;
            return false;
        };
        // Pixels off the guide lines that changed with the drag, and since
        // (with DragImage the chart was drawn at its new place already).
        int changedDuring = 0, changedAfter = 0, onLines = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) {
                if (onALine(x, y)) {
                    onLines += during.pixel(x, y) != before.pixel(x, y);
                    continue;
                }
                changedDuring += during.pixel(x, y) != before.pixel(x, y);
                changedAfter += after.pixel(x, y) != during.pixel(x, y);
            }
        EXPECT_GT(onLines, 100);
        if (dragImage) {
            EXPECT_GT(changedDuring, 500);
        } else {
            EXPECT_EQ(changedDuring, 0);
            EXPECT_GT(changedAfter, 500);
        }
    }
}

// The guide lines are drawn with the whole pen (style and width) in
// not-xor: over yellow paper a black pen shows blue, the paper's inverse.
// The paper's shadow is the chart's shadow, each side its own size.
TEST_F(PreviewFixture, GuideLinesInvertThePaperWithTheirPenAndTheShadowHasItsSizes) {
    preview.SetPaperColor(cb::gfx::clYellow);
    cb::chart::TPlotShadow shadow;
    shadow.SetColor(cb::gfx::clRed);
    shadow.SetHorizSize(9);
    shadow.SetVertSize(3);
    shadow.SetSmooth(false);
    preview.SetPaperShadow(shadow);
    preview.Margins().SetSmallDots(false);
    preview.Margins().SetStyle(cb::gfx::psSolid);
    preview.Margins().SetWidth(3);
    const QImage shown = preview.grab().toImage();
    cetest::SaveScreenshot(preview, "chart_preview_panel_guides.png");
    const TRect paper = preview.PaperRect();
    const TRect image = preview.ImageRect();
    const QRgb yellow = qRgb(255, 255, 0), blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0);
    // Above the chart, across the left guide line (at image left - 1, 3 wide).
    const int y = (paper.Top + image.Top) / 2;
    EXPECT_EQ(shown.pixel(image.Left - 3, y), yellow);
    for (int x = image.Left - 2; x <= image.Left; ++x) EXPECT_EQ(shown.pixel(x, y), blue) << x;
    EXPECT_EQ(shown.pixel(image.Left + 1, y), yellow);
    // And across the bottom one, below the chart.
    const int x = (paper.Left + image.Left) / 2;
    EXPECT_EQ(shown.pixel(x, image.Bottom - 2), yellow);
    for (int yy = image.Bottom - 1; yy <= image.Bottom + 1; ++yy) EXPECT_EQ(shown.pixel(x, yy), blue) << yy;
    EXPECT_EQ(shown.pixel(x, image.Bottom + 2), yellow);
    // The shadow: 9 pixels to the right, 3 below, moved down and right as much.
    const QRgb outside = shown.pixel(paper.Right + 20, paper.Top + 40);
    EXPECT_NE(outside, red);
    EXPECT_EQ(shown.pixel(paper.Right + 1, paper.Top + 40), red);
    EXPECT_EQ(shown.pixel(paper.Right + 7, paper.Top + 40), red);
    EXPECT_EQ(shown.pixel(paper.Right + 10, paper.Top + 40), outside);
    EXPECT_EQ(shown.pixel(paper.Right + 2, paper.Top + 1), outside);
    EXPECT_EQ(shown.pixel(paper.Left + 40, paper.Bottom + 1), red);
    EXPECT_EQ(shown.pixel(paper.Left + 40, paper.Bottom + 4), outside);
    EXPECT_EQ(shown.pixel(paper.Left + 3, paper.Bottom + 1), outside);
}

TEST_F(PreviewFixture, PrintsOnePageWithInkInsideTheMargins) {
    chart.SetPrintMargins(TRect{20, 20, 20, 20});
    preview.Title = "Print Graph";
    preview.Print();
    const std::string pdf = dir.file("out.pdf");
    auto info = cetest::RunProgram("/usr/bin/pdfinfo", {pdf});
    ASSERT_EQ(info.code, 0) << info.err;
    const auto pages = info.out.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info.out;
    EXPECT_EQ(std::stoi(info.out.substr(pages + 6)), 1) << info.out;
    auto png = cetest::RunProgram("/usr/bin/pdftoppm", {"-r", "30", "-png", "-singlefile", pdf, dir.file("page")});
    ASSERT_EQ(png.code, 0) << png.err;
    QImage page(QString::fromStdString(dir.file("page.png")));
    ASSERT_FALSE(page.isNull());
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 240) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no ink " << chart.PrintPageRect(&printer).Left << " " << chart.PrintPageRect(&printer).Right
                        << " " << cetest::RunProgram("/usr/bin/pdftotext", {pdf, "-"}).out;
    // Ink lies inside the 20 % margins (the page's printable area adds a little).
    EXPECT_GE(left, page.width() * 18 / 100);
    EXPECT_LE(right, page.width() * 82 / 100);
    EXPECT_GE(top, page.height() * 18 / 100);
    EXPECT_LE(bottom, page.height() * 82 / 100);
    EXPECT_GT(right - left, page.width() / 2);
}

TEST(ChartPreviewer, ExecuteHonoursOptionsAndRestoresTheChart) {
    TChartPreviewer previewer;
    previewer.Execute();  // no chart: nothing
    auto chart = std::make_unique<cetest::BarPanel>();
    chart->SetPrintProportional(true);
    previewer.SetChart(chart.get());
    previewer.Options = 0;
    previewer.Title = "Print Graph";
    const bool printPanel = cb::chart::PlotPanelOptions().PrintPanelBackground;
    bool shown = false;
    previewer.OnShow = [&](QDialog* form) {
        shown = true;
        QTimer::singleShot(0, form, [&, form] {
            auto* dialog = static_cast<TChartPreview*>(form);
            EXPECT_EQ(dialog->windowTitle(), "Print Graph");
            EXPECT_FALSE(dialog->CBPrinters->isEnabled());
            EXPECT_FALSE(dialog->BSetupPrinter->isEnabled());
            EXPECT_FALSE(dialog->ChangeDetailGroup->isEnabled());
            EXPECT_FALSE(dialog->Orientation->isEnabled());
            EXPECT_FALSE(dialog->GBMargins->isEnabled());
            EXPECT_FALSE(dialog->PlotPreviewPanel1->AllowResize);
            EXPECT_FALSE(dialog->PlotPreviewPanel1->AllowMove);
            form->accept();
        });
    };
    previewer.Execute();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(chart->PrintProportional());
    EXPECT_EQ(cb::chart::PlotPanelOptions().PrintPanelBackground, printPanel);
    // Every showing starts in landscape, whatever the printer was left in.
    EXPECT_EQ(previewer.Printer().pageLayout().orientation(), QPageLayout::Landscape);
    int showings = 0;
    previewer.OnShow = [&](QDialog* form) {
        QTimer::singleShot(0, form, [&, form] {
            EXPECT_TRUE(static_cast<TChartPreview*>(form)->RBLandscape->isChecked());
            ++showings;
            form->accept();
        });
    };
    for (const auto left : {QPageLayout::Landscape, QPageLayout::Portrait}) {
        previewer.Printer().setPageOrientation(left);
        previewer.Execute();
        EXPECT_EQ(previewer.Printer().pageLayout().orientation(), QPageLayout::Landscape);
    }
    EXPECT_EQ(showings, 2);
    // A chart that goes is forgotten.
    chart.reset();
    EXPECT_EQ(previewer.Chart(), nullptr);
}

TEST(ChartPreview, MarginsAgainstTheirOppositeAndOrientationStays) {
    cetest::BarPanel chart;
    chart.SetPrintProportional(false);
    chart.SetPrintMargins(TRect{10, 20, 10, 50});
    TChartPreview form;
    form.PlotPreviewPanel1->SetPanel(&chart);
    form.show();
    EXPECT_EQ(form.UDTopMa->value(), 20);
    EXPECT_EQ(form.UDBotMa->value(), 50);
    // 60 on top of 50 at the bottom is refused; 30 is taken.
    form.UDTopMa->setValue(60);
    EXPECT_EQ(form.UDTopMa->value(), 20);
    EXPECT_EQ(chart.PrintMargins().Top, 20);
    form.UDTopMa->setValue(30);
    EXPECT_EQ(chart.PrintMargins().Top, 30);
    EXPECT_TRUE(form.BReset->isEnabled());
    form.BReset->click();
    EXPECT_EQ(chart.PrintMargins().Top, 20);
    EXPECT_FALSE(form.BReset->isEnabled());
}

// The program's translation reaches the preview when it is shown.
TEST(ChartPreview, TranslationHookReachesTheDialog) {
    std::vector<QWidget*> translated;
    cb::chart::SetTranslationHook([&](QWidget* w) {
        translated.push_back(w);
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == "&Print") b->setText("&Drucken");
    });
    const auto restore = cb::rtl::OnScopeExit([] { cb::chart::SetTranslationHook({}); });
    cetest::BarPanel chart;
    TChartPreview form;
    form.PlotPreviewPanel1->SetPanel(&chart);
    form.show();
    ASSERT_FALSE(translated.empty());
    EXPECT_EQ(translated.back(), &form);
    EXPECT_EQ(form.BPrint->text(), "&Drucken");
}

}  // namespace

namespace {

// A navigator over a chart of three pages that counts what it prints.
class ThreePageNavigator : public TCustomPlotNavigator {
public:
    using TCustomPlotNavigator::TCustomPlotNavigator;
    void EnableButtons() override {
        for (int i = 0; i < 4; ++i) Button(TPlotNavigateBtn(i))->setEnabled(Panel() != nullptr);
    }
    int PageCount() override { return pages; }
    void Print() override { ++printed; }
    int pages = 3;
    int printed = 0;
};

}  // namespace

TEST(ChartPreview, CarriesAPageNavigatorThatRepaintsAndPrintsEveryPage) {
    cbtest::TempDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.file("one.pdf")));
    cetest::BarPanel chart;
    TChartPreview form;
    form.SetPrinter(Lent(printer));
    ThreePageNavigator* navigator = nullptr;
    form.SetPageNavigatorClass([&](QWidget* parent) { return navigator = new ThreePageNavigator(parent); });
    form.PlotPreviewPanel1->SetPanel(&chart);
    EXPECT_EQ(form.PageNavigator(), nullptr);  // made when shown
    form.show();
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(form.PageNavigator(), navigator);
    EXPECT_EQ(navigator->parentWidget(), &form);
    EXPECT_TRUE(navigator->isVisible());
    EXPECT_EQ(navigator->Panel(), &chart);
    EXPECT_TRUE(navigator->Button(nbNext)->isEnabled());
    // Below the settings, left of the preview.
    EXPECT_GT(navigator->geometry().top(), form.CheckBox1->geometry().bottom());
    EXPECT_LT(navigator->geometry().right(), form.PlotPreviewPanel1->geometry().left());
    cetest::SaveScreenshot(form, "chart_preview_navigator.png");

    // A click repaints the preview.
    QCoreApplication::processEvents();
    int paints = 0;
    form.PlotPreviewPanel1->OnAfterDraw = [&](TPlotPreviewPanel*) { ++paints; };
    QTest::mouseClick(navigator->Button(nbNext), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_GT(paints, 0);

    // Several pages print through the navigator; one page through the preview.
    form.BPrint->click();
    EXPECT_EQ(navigator->printed, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("one.pdf")));
    navigator->pages = 1;
    form.BPrint->click();
    EXPECT_EQ(navigator->printed, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("one.pdf")));
}

namespace {

// Clicks the button; the text of the message box the click showed, closed
// again ("" when none showed).
std::string ClickForMessage(QPushButton* button) {
    QString shown;
    // The answer goes with this call: a click that shows no box returns
    // before the timer runs, which then must not write to shown.
    QObject call;
    QTimer::singleShot(0, &call, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    button->click();
    return shown.toStdString();
}

}  // namespace

TEST(ChartPreview, APrintThatFailsIsShownAndTheDialogStays) {
    cbtest::TempDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.file("failed.pdf")));
    cetest::BarPanel chart;
    TChartPreview form;
    form.SetPrinter(Lent(printer));
    form.PlotPreviewPanel1->SetPanel(&chart);
    form.show();
    ASSERT_TRUE(form.BPrint->isEnabled());
    chart.fail = true;
    EXPECT_EQ(ClickForMessage(form.BPrint), "drawing failed");
    EXPECT_FALSE(std::filesystem::exists(dir.file("failed.pdf")));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ChartPreview, PrintsToAPdfFileTheUserChooses) {
    cbtest::TempDir dir;
    cetest::BarPanel chart;
    TChartPreview form;
    form.PlotPreviewPanel1->SetPanel(&chart);
    int asked = 0;
    std::string answer = dir.file("chart.pdf");
    form.OnAskPdfFile = [&] {
        ++asked;
        return answer;
    };
    form.show();
    // Offered beside the system's printers, and chosen when there are none.
    ASSERT_GT(form.CBPrinters->count(), 0);
    EXPECT_EQ(form.CBPrinters->itemText(form.CBPrinters->count() - 1), TChartPreview::kPdfFileEntry);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        EXPECT_EQ(form.CBPrinters->currentText(), TChartPreview::kPdfFileEntry);
    }
    form.CBPrinters->setCurrentIndex(form.CBPrinters->count() - 1);
    ASSERT_TRUE(form.BPrint->isEnabled());
    cetest::SaveScreenshot(form, "chart_preview_pdf_file.png");
    form.BPrint->click();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(std::filesystem::exists(answer));
    std::string text;
    EXPECT_EQ(cbtest::runCommand("qpdf --check '" + answer + "' >/dev/null && pdfinfo '" + answer + "'", &text), 0);
    EXPECT_NE(text.find("Pages:           1\n"), std::string::npos) << text;
    if (const char* shots = std::getenv("CB_SCREENSHOTS"))
        std::filesystem::copy_file(answer, std::string(shots) + "/chart_preview_printed.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    // The next print asks again; cancelling writes nothing.
    answer.clear();
    form.BPrint->click();
    EXPECT_EQ(asked, 2);
}

// Printed to a PDF file over an existing one on a disk that fills up: the
// print says it failed, the old file stays whole and no temporary file is
// left; with room again the file is replaced by a whole PDF.
TEST(ChartPreview, APrintToAFullDiskKeepsTheOldFile) {
    cbtest::SmallFileSystem disk(256 * 1024);
    ASSERT_TRUE(disk.mounted()) << disk.error();
    const std::string target = disk.file("chart.pdf");
    cbtest::writeFile(target, "the chart printed before");
    cetest::BarPanel chart;
    chart.title = "Revenue by region";
    TChartPreview form;
    form.PlotPreviewPanel1->SetPanel(&chart);
    form.OnAskPdfFile = [&] { return target; };
    form.show();
    form.CBPrinters->setCurrentIndex(form.CBPrinters->count() - 1);
    disk.fill(4096);
    const std::string shown = ClickForMessage(form.BPrint);
    EXPECT_EQ(shown, "Cannot print to the file " + target +
                         ": it could not be written whole (is the disk full?); the file was left as it was");
    EXPECT_EQ(cbtest::readFile(target), "the chart printed before");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(disk.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"chart.pdf", "filler"}));

    std::filesystem::remove(disk.file("filler"));
    EXPECT_EQ(ClickForMessage(form.BPrint), "");
    std::string text;
    EXPECT_EQ(cbtest::runCommand("qpdf --check '" + target + "' >/dev/null && pdfinfo '" + target + "'", &text), 0);
    EXPECT_NE(text.find("Pages:           1\n"), std::string::npos) << text;
    if (const char* shots = std::getenv("CB_SCREENSHOTS"))
        std::filesystem::copy_file(target, std::string(shots) + "/chart_preview_printed_after_full_disk.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
}

// The preview's list of panels: in order, each once, the first the main
// panel, and a panel that is destroyed leaves it.
TEST_F(PreviewFixture, PanelsListKeepsOrderAndForgetsPanelsThatGo) {
    auto second = std::make_unique<cetest::BarPanel>();
    cetest::BarPanel third;
    preview.AddPanel(second.get());
    preview.AddPanel(&third);
    preview.AddPanel(second.get());  // listed already
    preview.AddPanel(nullptr);
    const TPlotPanelsList& list = preview.Panels();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.First(), &chart);
    EXPECT_EQ(list.Items(1), second.get());
    EXPECT_EQ(list.IndexOf(&third), 2);
    EXPECT_EQ(list.Items(3), nullptr);
    second.reset();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1), &third);
    // A listed panel made the main one moves to the front; none removes the first.
    preview.SetPanel(&third);
    EXPECT_EQ(list.Panels(), (std::vector<cb::chart::TCustomPlotPanel*>{&third, &chart}));
    preview.SetPanel(nullptr);
    EXPECT_EQ(preview.Panel(), &chart);
    EXPECT_EQ(list.Count(), 1);
    preview.SetPanel(nullptr);
    EXPECT_EQ(list.Count(), 0);
    preview.SetPanel(nullptr);  // an empty list stays empty
    EXPECT_EQ(preview.Panel(), nullptr);
}

// Two listed panels print on one page, each at its own margins: one in the
// top left quarter, the other in the bottom right one.
TEST_F(PreviewFixture, TwoPanelsPrintOnOnePageEachAtItsMargins) {
    cetest::BarPanel second;
    second.SetPrintProportional(false);
    chart.SetPrintMargins(TRect{5, 5, 55, 55});
    second.SetPrintMargins(TRect{55, 55, 5, 5});
    preview.AddPanel(&second);
    preview.Print();
    const std::string pdf = dir.file("out.pdf");
    auto png = cetest::RunProgram("/usr/bin/pdftoppm", {"-r", "30", "-png", "-singlefile", pdf, dir.file("page")});
    ASSERT_EQ(png.code, 0) << png.err;
    auto info = cetest::RunProgram("/usr/bin/pdfinfo", {pdf});
    EXPECT_NE(info.out.find("Pages:           1"), std::string::npos) << info.out;
    QImage page(QString::fromStdString(dir.file("page.png")));
    ASSERT_FALSE(page.isNull());
    // Ink per quarter of the page (the middle strip left out).
    int ink[2][2] = {{0, 0}, {0, 0}};
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const int qx = x < page.width() * 43 / 100 ? 0 : x > page.width() * 57 / 100 ? 1 : -1;
            const int qy = y < page.height() * 43 / 100 ? 0 : y > page.height() * 57 / 100 ? 1 : -1;
            if (qx >= 0 && qy >= 0 && qGray(page.pixel(x, y)) < 240) ++ink[qy][qx];
        }
    EXPECT_GT(ink[0][0], 50);
    EXPECT_GT(ink[1][1], 50);
    EXPECT_EQ(ink[0][1], 0);
    EXPECT_EQ(ink[1][0], 0);
}

namespace {

// The charts are drawn as printed, in the preview and on the printer: the
// chart's own background is on the page only when the panel background is
// to be printed (the previewer's cpoPrintPanel), through a metafile or a
// bitmap alike.
TEST(PlotPreviewPanel, ChartsAreDrawnAsPrintedWithOrWithoutTheirBackground) {
    cbtest::TempDir dir;
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    auto chart = cetest::RealBarChart(480, 320);
    chart->SetColor(0x00FFFF);  // yellow
    chart->SetPrintProportional(false);
    chart->SetPrintMargins(TRect{10, 10, 10, 10});
    TPlotPreviewPanel preview;
    preview.SetPrinter(Lent(printer));
    preview.resize(432, 312);
    preview.SetPanel(chart.get());
    preview.show();
    auto& options = cb::chart::PlotPanelOptions();
    const bool was = options.PrintPanelBackground;
    const auto restore = cb::rtl::OnScopeExit([&] { options.PrintPanelBackground = was; });
    const auto yellow = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 100; };
    const auto white = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; };
    for (const bool asBitmap : {false, true})
        for (const bool background : {false, true}) {
            SCOPED_TRACE(std::string(asBitmap ? "bitmap" : "metafile") + (background ? ", background" : ""));
            options.PrintPanelBackground = background;
            preview.SetAsBitmap(asBitmap);
            preview.UpdateLayout();
            const QImage shown = preview.grab().toImage();
            shown.save(QString::fromStdString(
                cetest::KeptFile("preview", std::string("as-printed-") + (asBitmap ? "bitmap" : "metafile") +
                                                (background ? "-background" : "") + ".png")));
            const TRect image = preview.ImageRect();
            const QRgb corner = shown.pixel(image.Left + 4, image.Top + 4);
            EXPECT_TRUE(background ? yellow(corner) : white(corner)) << std::hex << corner;

            const std::string pdf = dir.file(std::string("page") + (asBitmap ? "b" : "m") + (background ? "1" : "0"));
            printer.setOutputFileName(QString::fromStdString(pdf + ".pdf"));
            preview.Print();
            auto png = cetest::RunProgram("/usr/bin/pdftoppm", {"-r", "60", "-png", "-singlefile", pdf + ".pdf", pdf});
            ASSERT_EQ(png.code, 0) << png.err;
            const QImage page(QString::fromStdString(pdf + ".png"));
            ASSERT_FALSE(page.isNull());
            const TRect r = chart->PrintPageRect(&printer);
            const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
            const double k = 60.0 / printer.resolution();
            const QRgb printed = page.pixel(int((paint.x() + r.Left + r.Width() * 0.02) * k),
                                            int((paint.y() + r.Top + r.Height() * 0.02) * k));
            EXPECT_TRUE(background ? yellow(printed) : white(printed)) << std::hex << printed;
        }
}

// The guide lines' pen, the paper's shadow, showing the charts and smooth
// bitmaps repaint the preview when they change, and only then; the pen and
// the shadow are copies of what they were given.
TEST_F(PreviewFixture, EachSettingRepaintsWhenItChanges) {
    int paints = 0;
    preview.OnAfterDraw = [&](TPlotPreviewPanel*) { ++paints; };
    const auto paintsAfter = [&](const std::function<void()>& change) {
        QCoreApplication::processEvents();
        paints = 0;
        change();
        QCoreApplication::processEvents();
        return paints;
    };
    TPreviewChartPen pen;
    pen.SetVisible(false);
    cb::chart::TPlotShadow shadow;
    shadow.SetSize(9);
    struct Case {
        const char* name;
        std::function<void()> change, again;
    };
    const Case cases[] = {
        {"Margins", [&] { preview.SetMargins(pen); }, [&] { preview.SetMargins(pen); }},
        {"PaperShadow", [&] { preview.SetPaperShadow(shadow); }, [&] { preview.SetPaperShadow(shadow); }},
        {"ShowImage", [&] { preview.SetShowImage(false); }, [&] { preview.SetShowImage(false); }},
        {"SmoothBitmap", [&] { preview.SetSmoothBitmap(false); }, [&] { preview.SetSmoothBitmap(false); }},
        {"Gradient", [&] { preview.Gradient().SetVisible(true); }, [&] { preview.Gradient().SetVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GT(paintsAfter(c.change), 0);
        EXPECT_EQ(paintsAfter(c.again), 0);
    }
    pen.SetVisible(true);
    shadow.SetSize(1);
    EXPECT_FALSE(preview.Margins().Visible());
    EXPECT_EQ(preview.PaperShadow().Size(), 9);
    EXPECT_FALSE(preview.ShowImage());
    EXPECT_FALSE(preview.SmoothBitmap());
    // Without the charts the image rectangle stays paper white.
    const QImage shown = preview.grab().toImage();
    const TRect image = preview.ImageRect();
    EXPECT_EQ(shown.pixel((image.Left + image.Right) / 2, (image.Top + image.Bottom) / 2), qRgb(255, 255, 255));
}

// The dialog's preview lies on a grey gradient from its top-left corner:
// darker there than at the far corner, both grey.
TEST(ChartPreview, ThePaperLiesOnAGreyGradientFromTheTopLeft) {
    cetest::BarPanel chart;
    TChartPreview form;
    form.PlotPreviewPanel1->SetPanel(&chart);
    form.show();
    const QImage shown = form.PlotPreviewPanel1->grab().toImage();
    const QRgb near = shown.pixel(1, 1);
    const QRgb far = shown.pixel(shown.width() - 2, shown.height() - 2);
    for (const QRgb c : {near, far}) EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << std::hex << c;
    EXPECT_LT(qGray(near) + 40, qGray(far)) << std::hex << near << " " << far;
}

// A canvas that renders a full 3D scene, which bitmaps show best.
class Full3DCanvas : public cb::chart::TPlotCanvas3D {
public:
    bool IsFull3D() override { return true; }
};

// The main panel decides how the preview draws: through a bitmap when its
// canvas renders a full 3D scene, else through a metafile.
TEST_F(PreviewFixture, TheMainPanelsCanvasChoosesBitmapOrMetafile) {
    cetest::BarPanel full3D;
    full3D.ReplaceCanvas(std::make_unique<Full3DCanvas>());
    EXPECT_FALSE(preview.AsBitmap());
    preview.SetPanel(&full3D);
    EXPECT_TRUE(preview.AsBitmap());
    (void)preview.grab();
    preview.SetPanel(&chart);
    EXPECT_FALSE(preview.AsBitmap());
}

// Print margins at the ends of an int (a program may set any) and a preview
// of no size: the paper, the image, a paint and a drag stay inside what an
// int holds (the sanitizers watch), and a drag gives margins of the page.
TEST_F(PreviewFixture, MarginsAndSizesAtTheEndsOfAnInt) {
    const int ends[] = {INT_MIN, -1, 0, 50, 100, INT_MAX};
    for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(432, 312)}) {
        preview.resize(size);
        for (int a : ends)
            for (int b : ends) {
                chart.SetPrintProportional(false);
                chart.SetPrintMargins(TRect{a, b, b, a});
                preview.UpdateLayout();
                (void)preview.ZoneAt(a, b);
                (void)preview.grab();
            }
    }
    // The image's corner at the paper's (margins below none), dragged in:
    // the margins become those of the page.
    chart.SetPrintMargins(TRect{INT_MIN, INT_MIN, 50, 50});
    preview.UpdateLayout();
    const TRect paper = preview.PaperRect();
    ASSERT_EQ(preview.ImageRect().Left, paper.Left);
    const QPoint start(paper.Left, paper.Top);
    QTest::mousePress(&preview, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(10, 10)), QPointF(), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&preview, &move);
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, start + QPoint(10, 10));
    const TRect m = chart.PrintMargins();
    EXPECT_GT(m.Left, 0);
    for (int v : {m.Left, m.Top, m.Right, m.Bottom}) EXPECT_TRUE(v >= 0 && v <= 100) << v;

    // Printed at the ends: the page rectangle lies on the page.
    for (int a : ends) {
        chart.SetPrintMargins(TRect{a, a, INT_MIN, INT_MAX});
        const TRect page = chart.PrintPageRect(&printer);
        const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
        EXPECT_TRUE(page.Left >= 0 && page.Left <= paint.width() && page.Bottom >= 0 && page.Bottom <= paint.height())
            << a << ": " << page.Left << " " << page.Top << " " << page.Right << " " << page.Bottom << " on "
            << paint.width() << " x " << paint.height();
    }
    chart.SetPrintMargins(TRect{INT_MAX, INT_MIN, -1, 100});
    preview.Print();
}

}  // namespace

namespace {

// Moves the mouse over the preview with no button held.
void Hover(QWidget& widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

// The cursor over the chart tells what a drag there does: an edge, a
// corner, or the hand that moves the whole chart; off the chart the arrow.
// With AllowResize off the edges and corners show no sizing cursor and
// cannot be dragged, while the chart still moves.
TEST_F(PreviewFixture, TheCursorShowsWhatADragDoesAndResizeOffLeavesTheMove) {
    const TRect image = preview.ImageRect();
    const TRect paper = preview.PaperRect();
    const int mx = (image.Left + image.Right) / 2, my = (image.Top + image.Bottom) / 2;
    const Qt::CursorShape hand = cb::chart::ScreenCursor(cb::chart::crPlotHand).shape();
    // Near an edge (4 pixels either side) is the edge's, also inside the
    // chart: with AllowResize off the chart moves from further inside only.
    struct Case {
        QPoint at;
        Qt::CursorShape resizing, fixed;  // with AllowResize on, off
    };
    const Case cases[] = {
        {{image.Left + 2, my}, Qt::SplitHCursor, Qt::ArrowCursor},
        {{image.Right - 3, my}, Qt::SplitHCursor, Qt::ArrowCursor},
        {{mx, image.Top + 1}, Qt::SplitVCursor, Qt::ArrowCursor},
        {{mx, image.Bottom + 4}, Qt::SplitVCursor, Qt::ArrowCursor},
        {{image.Left - 3, image.Top - 3}, Qt::SizeFDiagCursor, Qt::ArrowCursor},
        {{image.Right, image.Bottom}, Qt::SizeFDiagCursor, Qt::ArrowCursor},
        {{image.Right + 1, image.Top}, Qt::SizeBDiagCursor, Qt::ArrowCursor},
        {{image.Left, image.Bottom - 4}, Qt::SizeBDiagCursor, Qt::ArrowCursor},
        {{image.Left + 5, image.Top + 5}, hand, hand},
        {{mx, my}, hand, hand},
        {{paper.Left + 2, paper.Top + 2}, Qt::ArrowCursor, Qt::ArrowCursor},
    };
    for (const bool resize : {true, false}) {
        preview.AllowResize = resize;
        for (const Case& c : cases) {
            Hover(preview, c.at);
            EXPECT_EQ(preview.cursor().shape(), resize ? c.resizing : c.fixed)
                << (resize ? "resizing " : "fixed ") << c.at.x() << "," << c.at.y();
        }
    }
    // Off the paper the cursor is left as it was.
    Hover(preview, {mx, my});
    Hover(preview, {paper.Right + 10, my});
    EXPECT_EQ(preview.cursor().shape(), hand);

    // The left edge does not follow the mouse; the chart moves.
    QTest::mousePress(&preview, Qt::LeftButton, {}, {image.Left, my});
    QTest::mouseMove(&preview, {image.Left - 15, my});
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, {image.Left - 15, my});
    EXPECT_EQ(chart.PrintMargins().Left, 10);
    EXPECT_EQ(chart.PrintMargins().Right, 10);
    QTest::mousePress(&preview, Qt::LeftButton, {}, {mx, my});
    QTest::mouseMove(&preview, {mx - 10, my});
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, {mx - 10, my});
    EXPECT_LT(chart.PrintMargins().Left, 10);
    EXPECT_GT(chart.PrintMargins().Right, 10);
}

// The guide lines' own pen: every other pixel, over the paper in not-xor
// (black on white) with the paper left between the dots; while the chart is
// dragged the lines where it was are gone and the paper is whole there.
TEST_F(PreviewFixture, GuideLinesAreDotsEveryOtherPixelAndLeaveNoTrailWhileDragged) {
    chart.SetPrintMargins(TRect{20, 20, 30, 30});
    preview.UpdateLayout();
    const TRect paper = preview.PaperRect();
    const TRect image = preview.ImageRect();
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    const auto dotted = [&](const QImage& shown, bool vertical, int at, int from, int to) {
        int dots = 0, gaps = 0;
        for (int i = from; i < to; ++i) {
            const QRgb p = vertical ? shown.pixel(at, i) : shown.pixel(i, at);
            const QRgb next = vertical ? shown.pixel(at, i + 1) : shown.pixel(i + 1, at);
            if (p == black && next == white) ++dots;
            if (p == white && next == black) ++gaps;
            if (p == next) return false;
        }
        return dots > 5 && gaps > 5;
    };
    const QImage shown = preview.grab().toImage();
    EXPECT_TRUE(dotted(shown, false, image.Top - 1, paper.Left + 1, image.Left - 2));
    EXPECT_TRUE(dotted(shown, false, image.Bottom, paper.Left + 1, image.Left - 2));
    EXPECT_TRUE(dotted(shown, true, image.Left - 1, paper.Top + 1, image.Top - 2));
    EXPECT_TRUE(dotted(shown, true, image.Right, paper.Top + 1, image.Top - 2));

    const QPoint start(image.Left + 30, image.Top + 30);
    QTest::mousePress(&preview, Qt::LeftButton, {}, start);
    QTest::mouseMove(&preview, start + QPoint(24, 18));
    const QImage during = preview.grab().toImage();
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, start + QPoint(24, 18));
    for (int x = paper.Left + 1; x < image.Left - 2; ++x) EXPECT_EQ(during.pixel(x, image.Top - 1), white) << x;
    for (int y = paper.Top + 1; y < image.Top - 2; ++y) EXPECT_EQ(during.pixel(image.Left - 1, y), white) << y;
    EXPECT_TRUE(dotted(during, false, image.Top - 1 + 18, paper.Left + 1, image.Left - 2));
    EXPECT_TRUE(dotted(during, true, image.Left - 1 + 24, paper.Top + 1, image.Top - 2));
}

// What the previewer's options and paper colour give the user in the
// dialog, through the mouse and on the screen: no option lets nothing be
// dragged; moving shows only the guide lines following the mouse unless
// cpoDragChart redraws the chart at every step; cpoPrintPanel holds while
// the dialog is up.
TEST(ChartPreviewer, OptionsReachTheMouseAndThePaperInTheDialog) {
    auto chart = cetest::RealBarChart(480, 320);
    struct Case {
        TChartPreviewOptions options;
        bool moves, redrawn, panel;
    };
    const Case cases[] = {
        {0, false, false, false},
        {255, true, false, false},
        {255 | cpoDragChart | cpoPrintPanel, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        chart->SetPrintProportional(false);
        chart->SetPrintMargins(TRect{10, 10, 30, 30});
        TChartPreviewer previewer;
        previewer.SetChart(chart.get());
        previewer.Options = c.options;
        previewer.PaperColor = cb::gfx::clYellow;
        bool shown = false;
        previewer.OnShow = [&](QDialog* form) {
            QTimer::singleShot(0, form, [&, form] {
                shown = true;
                TPlotPreviewPanel& p = *static_cast<TChartPreview*>(form)->PlotPreviewPanel1;
                p.UpdateLayout();
                const TRect image = p.ImageRect(), paper = p.PaperRect();
                const QImage before = p.grab().toImage();
                EXPECT_EQ(before.pixel(paper.Left + 3, paper.Top + 3), qRgb(255, 255, 0));
                EXPECT_EQ(cb::chart::PlotPanelOptions().PrintPanelBackground, c.panel);
                const QPoint start(image.Left + 30, image.Top + 30);
                QTest::mousePress(&p, Qt::LeftButton, {}, start);
                QTest::mouseMove(&p, start + QPoint(20, 15));
                const QImage during = p.grab().toImage();
                QTest::mouseRelease(&p, Qt::LeftButton, {}, start + QPoint(20, 15));
                int changed = 0;
                for (int y = image.Top + 5; y < image.Bottom - 5; ++y)
                    for (int x = image.Left + 5; x < image.Right - 5; ++x)
                        changed += before.pixel(x, y) != during.pixel(x, y);
                // The guide lines alone change a few hundred pixels at most.
                if (c.redrawn)
                    EXPECT_GT(changed, 2000);
                else
                    EXPECT_LT(changed, 500);
                EXPECT_EQ(chart->PrintMargins().Left > 10, c.moves);
                form->accept();
            });
        };
        previewer.Execute();
        EXPECT_TRUE(shown);
    }
}

}  // namespace
