#include "FullChart.h"

#include "chart/axis/ChartAxes.h"
#include "chart/component/AxisPanel.h"
#include "chart/component/ExtraLegendTool.h"
#include "chart/component/PieOtherLegend.h"
#include "chart/component/StandardSeries.h"
#include "chart/component/StandardTools.h"
#include "chart/functions/AverageFunction.h"
#include "chart/functions/ManySeriesFunctions.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/tools/AnnotationTool.h"
#include "chart/tools/DrawLineTool.h"
#include "chart/tools/PlotCustomTool.h"
#include "chart/tools/ToolTypes.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <string>

namespace cetest {

using namespace cb::chart;

void RegisterTypes() {
    RegisterStandardSeriesTypes();
    RegisterExtendedSeriesTypes();
    RegisterStandardFunctionTypes();
    RegisterStandardToolTypes();
}

// The parts a chart makes on first use.
void MakeFontParts(TPlotFont& f) {
    f.OutLine();
    f.Shadow();
    f.Gradient();
}
void MakeShapeParts(TPlotCustomShape& s) {
    s.Shadow();
    s.Gradient();
    MakeFontParts(s.Font());
}

// Two custom axes with labels of their own, a series of every registered
// class with points, labels and colours, a series that averages the first
// one, and one tool of every class, everything named; every part the chart
// makes on first use is made, a picture behind the chart and in a brush.
std::unique_ptr<TChart> FullChart() {
    RegisterTypes();
    auto chart = std::make_unique<TChart>();
    chart->resize(480, 320);
    chart->Gradient();
    cb::gfx::TBitmap picture(3, 2);
    picture.Canvas().SetPixel(1, 1, 0x0000FF);
    chart->BackImage().SetGraphic(&picture);
    chart->Zoom().Pen();
    chart->Zoom().Brush();
    for (TPlotCustomShape* s : std::initializer_list<TPlotCustomShape*>{
             &chart->Title(), &chart->SubTitle(), &chart->Foot(), &chart->SubFoot(), &chart->Legend(),
             &chart->Legend().Title(), &chart->BackWall(), &chart->BottomWall(), &chart->LeftWall(),
             &chart->RightWall()})
        MakeShapeParts(*s);
    for (TChartAxis* a :
         {&chart->BottomAxis(), &chart->TopAxis(), &chart->LeftAxis(), &chart->RightAxis(),
          static_cast<TChartAxis*>(&chart->DepthAxis()), static_cast<TChartAxis*>(&chart->DepthTopAxis())}) {
        MakeFontParts(a->LabelsFont());
        MakeFontParts(a->Title().Font());
    }
    chart->CustomAxes().Add();
    chart->CustomAxes().Add();
    chart->LeftAxis().Items().AddLabel(250, "quarter");
    int n = 0;
    for (int i = 0; i < SeriesTypes().Count(); ++i) {
        const TPlotSeriesType* type = SeriesTypes().GetItem(i);
        if (!type->SeriesClass || type->FunctionClass) continue;
        TChartSeries* s = chart->AdoptSeries(type->SeriesClass->Create());
        s->SetName("Series" + std::to_string(++n));
        s->FillSampleValues(6);
        s->Labels().SetLabelText(1, "Zürich");
        s->SetPointColor(s->PointCount() - 1, 0x3399CC);
    }
    chart->SeriesAt(0)->Brush().SetImage(&picture);
    auto* average = chart->CreateSeries<TLineSeries>();
    average->SetName("Average");
    average->AttachFunction(std::make_unique<TAveragePlotFunction>());
    average->SetDataSource(chart->SeriesAt(0));
    // A sum of two series: its sources are among the series' own stored
    // properties.
    auto* sum = chart->CreateSeries<TLineSeries>();
    sum->SetName("Sum");
    sum->AttachFunction(std::make_unique<TAddPlotFunction>());
    sum->AddDataSource(chart->SeriesAt(0));
    sum->AddDataSource(average);
    for (int i = 0; i < chart->NumberOfSeries(); ++i) {
        TChartSeries* s = chart->SeriesAt(i);
        // What a series stores only when it is not the default.
        s->SetIdentifier("id" + std::to_string(i));
        s->SetStyle(1);
        s->SetSeriesColor((0x102030 * (i + 1)) & 0xFFFFFF);
        s->SetValueFormat("0.0");
        s->SetPercentFormat("0 %");
        TSeriesMarks& marks = s->Marks();
        MakeShapeParts(marks);
        marks.Callout();
        MakeShapeParts(marks.Symbol());
        marks.PointItem(1).SetColor(0x00AA00);
    }
    for (int i = 0; i < ToolTypes().Count(); ++i) {
        auto tool = ToolTypes().GetItem(i)->Create();
        TPlotCustomTool* t = tool.get();
        chart->Tools().AddTool(tool.release());
        t->SetName("Tool" + std::to_string(i + 1));
        if (auto* st = dynamic_cast<TPlotCustomToolSeries*>(t)) st->SetSeries(chart->SeriesAt(1));
        if (auto* at = dynamic_cast<TPlotCustomToolAxis*>(t)) at->SetAxis(&chart->LeftAxis());
        if (auto* dl = dynamic_cast<TDrawLineTool*>(t)) dl->Lines().Add(1, 2, 3, 4);
        if (auto* legend = dynamic_cast<TExtraLegendTool*>(t)) MakeShapeParts(legend->Legend());
        if (auto* note = dynamic_cast<TAnnotationTool*>(t)) MakeShapeParts(note->Shape());
    }
    return chart;
}

// The chart of every class a file names (FullChart) with what shows what
// the properties multiply: nine points a series (the pie's 50, 40, 6, 3,
// 1), the left axis reaching the top of the double range and the bottom
// one past any calendar once they are not automatic, the pie's grouped
// points with their legend.
std::unique_ptr<TChart> EndsChart() {
    std::unique_ptr<TChart> chart = FullChart();
    for (int i = 0; i < chart->NumberOfSeries(); ++i) {
        TChartSeries* s = chart->SeriesAt(i);
        if (s->Function()) continue;
        if (auto* pie = dynamic_cast<TPieSeries*>(s)) {
            pie->RemoveAllPoints();
            for (double v : {50, 40, 6, 3, 1}) pie->AddValue(v, "P" + std::to_string(int(v)));
            MakeShapeParts(OtherSliceLegend(*pie));
        } else {
            s->FillSampleValues(9);
        }
    }
    chart->LeftAxis().SetMaximum(1e308);
    chart->BottomAxis().SetMaximum(1e300);
    return chart;
}

}  // namespace cetest
