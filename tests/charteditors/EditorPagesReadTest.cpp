// The General, Paging and 3D pages of the chart editor and the two series
// gallery dialogs, each control against the chart setting it shows and
// writes: captions, ranges, steps, what is written when, and the presets.
#include "EditorTestSupport.h"
#include "GalleryTestSupport.h"
#include "UserActions.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/canvas/View3DOptions.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "charteditors/StandardEditors.h"
#include "charteditors/dialog/GeneralPage.h"
#include "charteditors/dialog/PagingPage.h"
#include "charteditors/dialog/View3DPage.h"
#include "charteditors/gallery/ChartGalleryPanel.h"
#include "charteditors/gallery/SeriesGallery.h"
#include "tests/common/TestSupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

using namespace cb::chart;
using namespace cb::charteditors;
using editortest::OnNextModal;

namespace {
// Ctrl+A selects the whole text, so the typed digits replace the value: with 40 shown, typing "60"
// gives 60, not 4060.
void Type(QAbstractSpinBox* s, const QString& text) {
    s->setFocus();
    QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(s, text);
}
struct EditorPages : ::testing::Test {
    // The chart is a fixture member, so it outlives the pages that Show hands back to the test
    // body.
    std::unique_ptr<TChart> chart = std::make_unique<TChart>();
    void SetUp() override {
        // Runs before any page is built in a test.
        RegisterStandardEditors();
        chart->resize(400, 300);
    }
    template <class T>
    std::unique_ptr<T> Show() {
        auto page = std::make_unique<T>();
        page->BindObject(
            TEditedObject::Part(static_cast<TCustomChart*>(chart.get()), static_cast<QObject*>(chart.get())));
        page->show();
        return page;
    }
};
// Item texts in order, so whole lists can be compared at once.
std::vector<std::string> Items(QComboBox* c) {
    std::vector<std::string> v;
    for (int i = 0; i < c->count(); ++i) v.push_back(c->itemText(i).toStdString());
    return v;
}
}  // namespace

TEST_F(EditorPages, GeneralPageShowsAndWritesEveryZoomAndScrollSetting) {
    // None of these are the values the page checks for otherwise, so each control must have read
    // the chart.
    chart->Zoom().Animated = true;
    chart->Zoom().AnimatedSteps = 17;
    chart->Zoom().MinimumPixels = 33;
    chart->Zoom().Direction = tzdVertical;
    chart->Zoom().MouseButton = mbMiddle;
    chart->Zoom().UpLeftZooms = true;
    chart->SetAllowPanning(pmVertical);
    chart->SetScrollMouseButton(mbLeft);
    chart->SetMarginUnits(muPixels);
    chart->SetMargin(0, 40);
    auto p = Show<TFormPlotGeneral>();
    editortest::SaveScreenshot(p.get(), "general-page.png");
    EXPECT_EQ(p->BPrint->text(), "Print &Preview...");
    EXPECT_EQ(p->PageControl1->currentIndex(), 0);
    EXPECT_EQ(p->PageControl1->tabText(0), "Zoom");
    EXPECT_EQ(p->PageControl1->tabText(1), "Scroll");
    EXPECT_EQ(p->UDTopMa->singleStep(), 5);
    EXPECT_EQ(Items(p->CBMarUnits), (std::vector<std::string>{"Percent", "Pixels"}));
    // Index 1 is Pixels, as set above.
    EXPECT_EQ(p->CBMarUnits->currentIndex(), 1);
    EXPECT_EQ(p->UDLeftMa->minimum(), -2000);
    EXPECT_EQ(p->UDLeftMa->maximum(), 2000);
    // In pixel units, 60 lies inside the -2000 to 2000 range and is written to the chart.
    Type(p->UDRightMa, "60");
    EXPECT_EQ(chart->MarginRight(), 60) << "pixels accept";
    EXPECT_TRUE(p->CBAnimatedZoom->isChecked());
    EXPECT_EQ(p->UDAniZoomSteps->value(), 17);
    EXPECT_EQ(p->UDAniZoomSteps->minimum(), 0);
    EXPECT_EQ(p->UDAniZoomSteps->maximum(), 100);
    EXPECT_EQ(p->UDMinPix->value(), 33);
    EXPECT_EQ(p->UDMinPix->maximum(), 100);
    EXPECT_EQ(Items(p->CBDir), (std::vector<std::string>{"Horizontal", "Vertical", "Both"}));
    // Vertical is entry 1, matching tzdVertical above.
    EXPECT_EQ(p->CBDir->currentIndex(), 1);
    EXPECT_EQ(Items(p->CBZoomMouse), (std::vector<std::string>{"Left", "Right", "Middle"}));
    // Middle is entry 2, matching mbMiddle.
    EXPECT_EQ(p->CBZoomMouse->currentIndex(), 2);
    EXPECT_TRUE(p->CBUpLeft->isChecked());
    // Button id 2 stands for the vertical panning set above; id 0 gives none and id 3 gives both,
    // as the clicks below show.
    EXPECT_EQ(p->RGPanning->checkedId(), 2);
    EXPECT_EQ(p->CBScrollMouse->currentIndex(), 0);
    EXPECT_TRUE(p->CBScrollMouse->isEnabled());
    p->RGPanning->button(0)->click();
    EXPECT_EQ(chart->AllowPanning(), pmNone);
    // The scroll mouse combo is enabled only while some panning is allowed.
    EXPECT_FALSE(p->CBScrollMouse->isEnabled());
    p->RGPanning->button(3)->click();
    EXPECT_EQ(chart->AllowPanning(), pmBoth);
    EXPECT_TRUE(p->CBScrollMouse->isEnabled());
    p->CBScrollMouse->setCurrentIndex(2);
    EXPECT_EQ(chart->ScrollMouseButton(), mbMiddle);
    p->CBDir->setCurrentIndex(0);
    EXPECT_EQ(chart->Zoom().Direction, tzdHorizontal);
    p->CBZoomMouse->setCurrentIndex(1);
    EXPECT_EQ(chart->Zoom().MouseButton, mbRight);
    p->CBUpLeft->click();
    EXPECT_FALSE(chart->Zoom().UpLeftZooms);
    p->CBAnimatedZoom->click();
    EXPECT_FALSE(chart->Zoom().Animated);
    Type(p->UDAniZoomSteps, "42");
    EXPECT_EQ(chart->Zoom().AnimatedSteps, 42);
    Type(p->UDMinPix, "7");
    EXPECT_EQ(chart->Zoom().MinimumPixels, 7);
    // Unchecking zoom disables every zoom control, and checking it again enables them.
    p->CBAllowZoom->click();
    for (QWidget* w : std::initializer_list<QWidget*>{p->CBAnimatedZoom, p->UDAniZoomSteps, p->UDMinPix, p->BZoomColor,
                                                      p->CBDir, p->CBZoomMouse, p->CBUpLeft})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(reinterpret_cast<QWidget*>(p->BZoomPen)->isEnabled());
    p->CBAllowZoom->click();
    EXPECT_TRUE(p->CBDir->isEnabled());
    // cursor
    ASSERT_GT(p->CBCursor->count(), 3);
    // Found by its text, since the position of the entry is not fixed.
    const int idx = p->CBCursor->findText("Cross");
    ASSERT_GE(idx, 0) << "items: " << p->CBCursor->itemText(0).toStdString();
    p->CBCursor->setCurrentIndex(idx);
    EXPECT_EQ(chart->cursor().shape(), Qt::CrossCursor);
    // Both the live cursor and the saved cursor take the chosen shape.
    EXPECT_EQ(chart->SavedCursor().shape(), Qt::CrossCursor);
}

TEST_F(EditorPages, ZoomStepsAndLeastSizeAreWrittenOnlyWhileThePageShows) {
    // Bound but never shown.
    auto p = std::make_unique<TFormPlotGeneral>();
    p->BindObject(TEditedObject::Part(static_cast<TCustomChart*>(chart.get()), static_cast<QObject*>(chart.get())));
    p->UDAniZoomSteps->setValue(50);
    p->UDMinPix->setValue(50);
    // The chart keeps 8 and 16, so the 50s were not written while the page was hidden.
    EXPECT_EQ(chart->Zoom().AnimatedSteps, 8);
    EXPECT_EQ(chart->Zoom().MinimumPixels, 16);
}

TEST_F(EditorPages, PagingPageSwitchesAndANavigatorOnlyOfAxisCharts) {
    TChartSeries* s = chart->CreateSeries<TLineSeries>();
    for (int i = 0; i < 5; ++i) s->AddPoint(i, i);
    // Both start off, so each click below turns one on.
    chart->SetScaleLastPage(false);
    chart->Legend().SetCurrentPage(false);
    auto p = Show<TFormPlotPage>();

    EXPECT_EQ(p->UDPointsPerPage->minimum(), 0);
    EXPECT_FALSE(p->CBScaleLast->isChecked());
    EXPECT_FALSE(p->CBPageLegend->isChecked());
    p->CBScaleLast->click();
    EXPECT_TRUE(chart->ScaleLastPage());
    p->CBPageLegend->click();
    EXPECT_TRUE(chart->Legend().CurrentPage());
    // Five points with no page limit make a single page, so there is no page number to pick.
    EXPECT_TRUE(p->CBPageNum->isHidden());
    EXPECT_EQ(p->LabelPages->text(), "Page 1 of 1");
    EXPECT_EQ(p->CBScaleLast->text(), "&Scale Last Page");
    EXPECT_EQ(p->CBPageLegend->text(), "&Current page Legend");
    // navigator given a non-axis panel: no chart
    TChartPageNavigator nav;
    nav.SetChart(chart.get());
    EXPECT_EQ(nav.Chart(), chart.get());
    // A null panel clears the navigator's chart.
    nav.SetPanel(nullptr);
    EXPECT_EQ(nav.Chart(), nullptr);
}

TEST_F(EditorPages, View3DOptionsRangesLabelsAndTheOptionsPageFirst) {
    // These values come back as the labels 150%, 300 and 40.
    chart->View3DOptions().SetZoom(150);
    chart->View3DOptions().SetRotation(300);
    chart->View3DOptions().SetPerspective(40);
    auto p = Show<TFormPlot3D>();
    EXPECT_EQ(p->UD3D->minimum(), 1);
    EXPECT_EQ(p->UD3D->maximum(), 100);
    EXPECT_EQ(p->UD3D->singleStep(), 5);
    EXPECT_EQ(p->SBZoom->minimum(), 1);
    EXPECT_EQ(p->SBZoom->maximum(), 500);
    EXPECT_EQ(p->LZoom->text(), "150%");
    EXPECT_EQ(p->SBRotation->maximum(), 360);
    EXPECT_EQ(p->LRotation->text(), "300");
    EXPECT_EQ(p->SBHOffset->minimum(), -1500);
    EXPECT_EQ(p->SBVOffset->maximum(), 1500);
    EXPECT_EQ(p->SBPerspec->maximum(), 200);
    EXPECT_EQ(p->LPerspec->text(), "40");
    EXPECT_EQ(p->UDOrthoAngle->maximum(), 180);
    EXPECT_EQ(p->UDOrthoAngle->singleStep(), 5);
    EXPECT_EQ(p->UDTextSize->minimum(), 1);
    EXPECT_EQ(p->UDTextSize->maximum(), 2000);
    EXPECT_EQ(p->UDTextSize->singleStep(), 5);
    // The elevation slider covers only 270 to 360.
    EXPECT_EQ(p->SBElevation->minimum(), 270);
    EXPECT_EQ(p->SBElevation->maximum(), 360);
    EXPECT_EQ(p->SBElevation->tickInterval(), 10);
    EXPECT_EQ(p->SBRotation->tickInterval(), 45);
    EXPECT_EQ(p->SBRotation->minimum(), 0);
    p->SBZoom->setValue(200);
    EXPECT_EQ(chart->View3DOptions().Zoom(), 200);
    EXPECT_EQ(p->LZoom->text(), "200%");
    // The lowest offset of the range is written to the chart unchanged.
    p->SBHOffset->setValue(-1500);
    EXPECT_EQ(chart->View3DOptions().HorizOffset(), -1500);
    // The largest text size, 2000, is accepted.
    Type(p->UDTextSize, "2000");
    EXPECT_EQ(chart->View3DOptions().FontZoom(), 2000);
    p->CBClipPoints->click();
    EXPECT_FALSE(chart->ClipPoints());
    p->CBZoomText->click();
    EXPECT_FALSE(chart->View3DOptions().ZoomText());
    // reset page
    p->PageControl1->setCurrentIndex(1);
    // Updating the enabling returns the page to its first tab.
    p->UpdateEnabling();
    EXPECT_EQ(p->PageControl1->currentIndex(), 0);
}

TEST_F(EditorPages, ViewPresetsAreSixSmallChartsOfTheirOwnViews) {
    chart->CreateSeries<TLineSeries>()->AddPoint(1, 1);
    auto p = Show<TFormPlot3D>();
    p->PageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    TChartGalleryPanel* g = p->ChartGalleryPanel1;
    // Six presets laid out as 3 columns by 2 rows.
    ASSERT_EQ(g->Charts().size(), 6u);
    p->resize(480, 360);
    editortest::SaveScreenshot(p.get(), "view3d-presets.png");
    EXPECT_EQ(g->NumCols(), 3);
    EXPECT_EQ(g->NumRows(), 2);
    EXPECT_FALSE(g->Smooth());
    EXPECT_FALSE(g->DisplaySub());
    EXPECT_FALSE(g->FocusRotation());
    std::vector<std::string> names;
    // Each preset is named by the first line of its title.
    for (auto& c : g->Charts()) names.push_back(c->Title().Text()[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"2D", "Ortho Right", "Ortho Left", "3D Front", "3D Right", "3D Left"}));
    // Ortho Left: orthogonal angle 135, with the right wall shown and the left one hidden.
    auto& ol = *g->Charts()[2];
    EXPECT_EQ(ol.View3DOptions().OrthoAngle(), 135);
    EXPECT_FALSE(ol.LeftWall().Visible());
    EXPECT_TRUE(ol.RightWall().Visible());
    EXPECT_EQ(g->Charts()[3]->View3DOptions().Rotation(), 360);
    EXPECT_EQ(g->Charts()[4]->View3DOptions().Rotation(), 300);
    EXPECT_EQ(g->Charts()[5]->View3DOptions().Rotation(), 45);
    EXPECT_EQ(g->Charts()[4]->View3DOptions().Elevation(), 360);
    EXPECT_FALSE(g->Charts()[0]->View3D());
    for (auto& c : g->Charts()) {
        EXPECT_EQ(c->BackWall().Size(), 5);
        EXPECT_FALSE(c->BackWall().Transparent());
        EXPECT_EQ(c->NumberOfSeries() > 0 ? c->SeriesAt(0)->PointCount() : 0, 0);
    }
    auto& C = g->Charts();
    for (int i : {2})
        for (int k = 0; k < C[i]->NumberOfSeries(); ++k) EXPECT_EQ(C[i]->SeriesAt(k)->VertAxis(), aRightAxis);
    for (int i : {3, 4, 5})
        for (int k = 0; k < C[i]->NumberOfSeries(); ++k) EXPECT_EQ(C[i]->SeriesAt(k)->VertAxis(), aBothVertAxis) << i;
    EXPECT_NEAR(C[2]->RightAxis().ZPosition(), 0, 0.02);  // the axis keeps 0 as 0.01
    EXPECT_NEAR(C[3]->RightAxis().ZPosition(), 0, 0.02);
    EXPECT_EQ(C[4]->RightAxis().ZPosition(), 100);
    EXPECT_NEAR(C[5]->RightAxis().ZPosition(), 0, 0.02);
    EXPECT_EQ(C[5]->LeftAxis().ZPosition(), 100);
    EXPECT_TRUE(C[3]->LeftWall().Visible());
    EXPECT_TRUE(C[3]->RightWall().Visible());
    EXPECT_TRUE(C[4]->LeftWall().Visible());
    EXPECT_FALSE(C[4]->RightWall().Visible());
    EXPECT_FALSE(C[5]->LeftWall().Visible());
    EXPECT_TRUE(C[5]->RightWall().Visible());
    for (auto& c : C) EXPECT_TRUE(c->LeftAxis().Labels());
    EXPECT_TRUE(C[1]->View3DOptions().Orthogonal());
    EXPECT_FALSE(C[3]->View3DOptions().Orthogonal());
    EXPECT_TRUE(C[3]->View3D());
    for (int i : {3, 4, 5}) EXPECT_EQ(C[i]->View3DOptions().Elevation(), 360);
    // apply "3D Left" by clicking
    g->SelectChart(g->Charts()[5].get());
    // SelectChart alone does not apply the preset, so the change handler, if any is set, is called
    // as a click would.
    if (g->OnChangeChart) g->OnChangeChart();
    // The chart now takes 3D Left's view: 3D on, not orthogonal, rotation 45 and elevation 360.
    EXPECT_TRUE(chart->View3D());
    EXPECT_FALSE(chart->View3DOptions().Orthogonal());
    EXPECT_EQ(chart->View3DOptions().Rotation(), 45);
    EXPECT_EQ(chart->View3DOptions().Elevation(), 360);
}

TEST_F(EditorPages, NavigatorPrintOffersEveryPageOfAPagedChart) {
    TChartSeries* s = chart->CreateSeries<TLineSeries>();
    for (int i = 0; i < 6; ++i) s->AddPoint(i, i);
    // Six points at two per page make 3 pages, which the print dialog must offer as 1 to 3.
    chart->SetMaxPointsPerPage(2);
    auto p = Show<TFormPlotPage>();
    bool seen = false;
    // The print dialog asks the system for its printers, which may take a
    // while on a loaded machine: the watch waits for it as long as it takes.
    cbtest::OnNextModal<QPrintDialog>([&seen](QPrintDialog* d) {
        seen = true;
        EXPECT_EQ(d->minPage(), 1);
        EXPECT_EQ(d->maxPage(), 3);
        EXPECT_EQ(d->fromPage(), 1);
        EXPECT_EQ(d->toPage(), 3);
        EXPECT_EQ(d->printRange(), QAbstractPrintDialog::PageRange);
        d->reject();
    });
    // Print opens the dialog modally; the handler above rejects it, so nothing is printed.
    p->ChartPageNavigator1->Print();
    // Fails if the print dialog never opened.
    EXPECT_TRUE(seen);
}

namespace {
void Mode(int m) {
    // Clears the stored user settings in the INI file, then sets the gallery mode, so every
    // gallery test starts from the same settings. In the tests below, mode 0 opens TPlotGallery
    // and mode 1 opens TPlotGalleryForm.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Zivivu Software", "DezAvoze Pro").clear();
    editortest::SetGalleryMode(m);
}
}  // namespace

TEST_F(EditorPages, TabbedGalleryStoresSmoothAtOnceAndAnUnchecked3DMakesThe2DChart) {
    Mode(0);
    TChart c;
    c.SetView3D(true);
    // Runs on the gallery dialog once it opens modally.
    OnNextModal([](QWidget* w) {
        auto* d = dynamic_cast<TPlotGallery*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "DezAvoze Gallery");
        EXPECT_EQ(d->TabTypes()->tabText(0), "Series");
        EXPECT_EQ(d->TabTypes()->tabText(1), "Functions");
        EXPECT_EQ(d->BOk()->text(), "OK");
        EXPECT_EQ(d->CB3D()->text(), "&3D");
        EXPECT_EQ(d->CBSmooth()->text(), "&Smooth");
        EXPECT_TRUE(d->CB3D()->isChecked());
        // Smooth is stored on the click itself, before OK is pressed.
        d->CBSmooth()->click();
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Zivivu Software", "DezAvoze Pro");
        EXPECT_TRUE(s.value("Editor/SmoothGallery").isValid()) << "written at once";
        // Unchecking 3D and then pressing OK turns the chart's 3D off.
        d->CB3D()->setChecked(false);
        QTest::mouseClick(d->BOk(), Qt::LeftButton);
    });
    int sub = -1;
    // sub is written by the call.
    TChartSeries* made = CreateSeriesFromGallery(nullptr, nullptr, c, sub, false, true);
    EXPECT_NE(made, nullptr);
    EXPECT_FALSE(c.View3D());
}

TEST_F(EditorPages, ListGalleryTakesSmoothFromTheSettingAnd3DFromTheChart) {
    Mode(1);
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Zivivu Software", "DezAvoze Pro");
        // Scoped so the QSettings object is destroyed, writing the value to the file, before the
        // gallery reads it.
        s.setValue("Editor/SmoothGallery", true);
    }
    TChart c;
    c.SetView3D(false);
    OnNextModal([](QWidget* w) {
        auto* d = dynamic_cast<TPlotGalleryForm*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "DezAvoze Pro Gallery");
        EXPECT_TRUE(d->CBSmooth()->isChecked());
        EXPECT_FALSE(d->CB3D()->isChecked()) << "the chart is 2D";
        EXPECT_EQ(d->TypeList()->width(), 113);
        // Cancel makes no series, so the call returns null.
        QTest::mouseClick(d->BCancel(), Qt::LeftButton);
    });
    int sub = -1;
    EXPECT_EQ(CreateSeriesFromGallery(nullptr, nullptr, c, sub, false, true), nullptr);
    // Restores mode 0 for the tests that follow.
    Mode(0);
}

TEST_F(EditorPages, OkWithNoChartToChooseChangesNothing) {
    Mode(0);
    TChart c;
    c.SetView3D(true);
    OnNextModal([](QWidget* w) {
        auto* d = dynamic_cast<TPlotGallery*>(w);
        ASSERT_NE(d, nullptr);
        // An empty gallery leaves nothing to choose.
        d->Gallery()->ClearCharts();
        d->CB3D()->setChecked(false);
        QTest::mouseClick(d->BOk(), Qt::LeftButton);
    });
    int sub = -1;
    TChartSeries* made = CreateSeriesFromGallery(nullptr, nullptr, c, sub, false, true);
    // OK with no chart chosen makes no series and keeps 3D on, even though the 3D box was
    // unchecked.
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(c.View3D());
    EXPECT_EQ(c.NumberOfSeries(), 0);
}
