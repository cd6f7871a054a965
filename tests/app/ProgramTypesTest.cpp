// What the program registers at start-up, through its own registration:
// every chart tool type beside the series and function types and the export
// formats, so that the chart editor shows its Tools page.
#include "app/ui/main/Startup.h"

#include "chart/component/Chart.h"
#include "chart/component/StandardTools.h"
#include "chart/series/SeriesTypes.h"
#include "chart/tools/PlotCustomTool.h"
#include "chart/tools/ToolTypes.h"
#include "charteditors/dialog/ChartEditForm.h"
#include "chartexport/core/PlotExportFormat.h"

#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::chart;

TEST(ProgramTypes, StartUpRegistersEveryToolType) {
    UnregisterStandardToolTypes();  // none left by an earlier test of this process
    ASSERT_EQ(ToolTypes().Count(), 0);
    cb::app::RegisterProgramTypes();
    std::vector<std::string> names, descriptions;
    for (int i = 0; i < ToolTypes().Count(); ++i) {
        names.push_back(ToolTypes().GetItem(i)->Name);
        descriptions.push_back(ToolTypes().GetItem(i)->Create()->DescriptionText());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"TCursorTool", "TDragMarksTool", "TAxisArrowTool", "TDrawLineTool",
                                               "TNearestTool", "TColorBandTool", "TColorLineTool", "TRotateTool",
                                               "TChartImageTool", "TMarksTipTool", "TAnnotationTool",
                                               "TSeriesAnimationTool", "TGridBandTool", "TAxisScrollTool",
                                               "TRectangleTool", "TClipSeriesTool", "TExtraLegendTool"}));
    EXPECT_EQ(descriptions.front(), "Cursor");
    EXPECT_EQ(descriptions.back(), "Extra Legend");
    // Beside the series and function types and the export formats.
    for (const char* cls : {"TLineSeries", "TGanttSeries", "TArrowSeries", "TPyramidSeries"})
        EXPECT_NE(FindSeriesClassByName(cls), nullptr) << cls;
    bool functions = false;
    for (int i = 0; i < SeriesTypes().Count(); ++i) functions = functions || SeriesTypes().GetItem(i)->FunctionClass;
    EXPECT_TRUE(functions);
    EXPECT_GT(cb::chartexport::ExportFormatList().size(), 0u);

    // The chart editor of a chart shows its Tools page.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    TChart chart;
    chart.resize(300, 200);
    cb::charteditors::TChartEditForm form;
    form.SetChart(&chart);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.MainPage->isTabVisible(form.MainPage->indexOf(form.TabTools)));
}
