// Every value a series takes, at the ends of what it takes, through each
// door: a point's values (X, Y, end, next task, radius) at the ends of a
// double and a mark's place at the ends of an int, on every series kind;
// and each number a series kind is set to, at the ends of an int. Each
// chart is drawn flat and in 3D within a drawing's deadline, saved in both
// forms and read back as it was, animated and exported, under the
// sanitizers.
#include "chart/component/Chart.h"
#include "chart/core/PlotExceptions.h"
#include "chart/series/arrow/ArrowSeries.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/line/PointSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/series/pyramid/PyramidSeries.h"
#include "chart/tools/SeriesAnimationTool.h"
#include "chartexport/metafile/EMFExportFormat.h"
#include "chartexport/native/NativeChartFile.h"
#include "chartexport/pdf/PDFExportFormat.h"
#include "chartexport/raster/ChartRaster.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "chartexport/raster/PNGExportFormat.h"
#include "chartexport/vml/VMLExportFormat.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "tests/chart/EdgeCharts.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

using namespace cb::chart;
using namespace charttest;

namespace {

std::string Saved(TChart& chart, bool text) {
    cb::rtl::TMemoryStream m;
    cb::chartexport::SaveChartToStream(chart, m, true, text);
    return std::string(m.View());
}

void Load(TChart& chart, const std::string& bytes) {
    cb::rtl::TMemoryStream m;
    m.WriteBuffer(bytes);
    m.SetPosition(0);
    cb::chartexport::LoadChartFromStream(chart, m);
}

std::string ValueText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Drawn flat and in 3D, each drawing done within its deadline.
void DrawBoth(TChart& chart) {
    for (bool view3D : {false, true}) {
        chart.SetView3D(view3D);
        (void)cb::chartexport::DrawChartImage(chart, 0, 0, chart.width(), chart.height());
        EXPECT_FALSE(chart.LastDrawCutShort()) << (view3D ? "3D" : "flat");
    }
}

// Saved (in the binary form, or in both) and read into a new chart, which
// saves the same bytes again: what was written came back as it was.
void SavedAndReadBack(TChart& chart, bool bothForms = false) {
    for (bool text : {false, true}) {
        if (text && !bothForms) break;
        SCOPED_TRACE(text ? "text form" : "binary form");
        std::string bytes;
        try {
            bytes = Saved(chart, text);
        } catch (const cb::rtl::Exception& e) {
            ADD_FAILURE() << "not written: " << e.what();
            continue;
        }
        TChart back;
        back.resize(chart.width(), chart.height());
        try {
            Load(back, bytes);
        } catch (const cb::rtl::Exception& e) {
            ADD_FAILURE() << "not read back: " << e.what();
            continue;
        }
        EXPECT_EQ(Saved(back, text), bytes);
    }
}

TEST(SeriesDoors, EveryPointValueAtTheEndsOfADoubleIsDrawnSavedAndReadBack) {
    for (const std::string& kind : EdgeSeriesKinds())
        for (double v : EdgeDoubles()) {
            SCOPED_TRACE(kind + " holding " + ValueText(v));
            TChart chart;
            chart.resize(300, 200);
            TChartSeries* s = AddEdgeSeries(chart, kind);
            ASSERT_NE(s, nullptr);
            FillWithEdge(*s, 6, 3, v);
            DrawBoth(chart);
            SavedAndReadBack(chart);
        }
}

// Every edge at once, with marks at custom places at the ends of an int:
// drawn, saved, read back, animated to its end and exported in every
// picture format.
TEST(SeriesDoors, EveryKindWithEveryEdgeAtOnceIsAnimatedAndExported) {
    for (const std::string& kind : EdgeSeriesKinds()) {
        SCOPED_TRACE(kind);
        TChart chart;
        chart.resize(600, 400);
        TChartSeries* s = AddEdgeSeries(chart, kind);
        ASSERT_NE(s, nullptr);
        FillWithEveryEdge(*s);
        DrawBoth(chart);
        SavedAndReadBack(chart, true);

        auto* animation = new TSeriesAnimationTool();
        chart.Tools().AddTool(animation);
        animation->SetSeries(s);
        animation->SetSteps(3);
        animation->SetStepInterval(0);
        int steps = 0;
        animation->OnStep = [&](TSeriesAnimationTool*, int) {
            ++steps;
            (void)cb::chartexport::DrawChartImage(chart, 0, 0, 600, 400);
        };
        animation->Play();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !animation->Running(); }, 20000));
        EXPECT_GT(steps, 0);

        std::unique_ptr<cb::chartexport::TPlotExportFormat> formats[] = {
            std::make_unique<cb::chartexport::TPDFExportFormat>(),
            std::make_unique<cb::chartexport::TVMLExportFormat>(),
            std::make_unique<cb::chartexport::TEMFExportFormat>(),
            std::make_unique<cb::chartexport::TPNGExportFormat>(),
            std::make_unique<cb::chartexport::TJPEGExportFormat>(),
        };
        for (auto& f : formats) {
            SCOPED_TRACE(f->Description());
            f->Panel = &chart;
            f->Width = 600;
            f->Height = 400;
            cb::rtl::TMemoryStream out;
            EXPECT_NO_THROW(f->SaveToStream(out));
            EXPECT_GT(out.Size(), 0);
        }
    }
}

// A number a series is set to, at each end of an int: the setting holds
// what the series can draw, save and read back (or refuses it, keeping
// what it had), and the chart is drawn, saved and read back with it.
TEST(SeriesDoors, EverySettingAtTheEndsOfAnIntIsHeldToWhatTheSeriesTakes) {
    struct Door {
        const char* kind;
        const char* name;
        std::function<void(TChartSeries&, int)> set;
        std::function<int(TChartSeries&)> get;
    };
    auto bar = [](TChartSeries& s) -> TCustomBarSeries& { return dynamic_cast<TCustomBarSeries&>(s); };
    auto line = [](TChartSeries& s) -> TCustomSeries& { return dynamic_cast<TCustomSeries&>(s); };
    auto pie = [](TChartSeries& s) -> TPieSeries& { return dynamic_cast<TPieSeries&>(s); };
    const Door doors[] = {
        {"TBarSeries", "BarWidthPercent", [&](auto& s, int v) { bar(s).SetBarWidthPercent(v); },
         [&](auto& s) { return bar(s).BarWidthPercent(); }},
        {"THorizBarSeries", "BarWidthPercent", [&](auto& s, int v) { bar(s).SetBarWidthPercent(v); },
         [&](auto& s) { return bar(s).BarWidthPercent(); }},
        {"TBarSeries", "BevelSize",
         [&](auto& s, int v) {
             bar(s).SetBarStyle(bsBevel);
             bar(s).SetBevelSize(v);
         },
         [&](auto& s) { return bar(s).BevelSize(); }},
        {"TBarSeries", "DepthPercent", [&](auto& s, int v) { bar(s).SetDepthPercent(v); },
         [&](auto& s) { return bar(s).DepthPercent(); }},
        {"TBarSeries", "OffsetPercent", [&](auto& s, int v) { bar(s).SetOffsetPercent(v); },
         [&](auto& s) { return bar(s).OffsetPercent(); }},
        {"TBarSeries", "StackGroup",
         [&](auto& s, int v) {
             bar(s).SetMultiBar(mbStacked);
             bar(s).SetStackGroup(v);
         },
         [&](auto& s) { return bar(s).StackGroup(); }},
        {"TBarSeries", "Transparency", [&](auto& s, int v) { bar(s).SetTransparency(v); },
         [&](auto& s) { return bar(s).Transparency(); }},
        {"TBarSeries", "CustomBarWidth", [&](auto& s, int v) { bar(s).SetCustomBarSize(v); },
         [&](auto& s) { return bar(s).CustomBarSize(); }},
        {"THorizBarSeries", "CustomBarHeight", [&](auto& s, int v) { bar(s).SetCustomBarSize(v); },
         [&](auto& s) { return bar(s).CustomBarSize(); }},
        {"TLineSeries", "LineHeight", [&](auto& s, int v) { line(s).SetLineHeight(v); },
         [&](auto& s) { return line(s).LineHeight(); }},
        {"TAreaSeries", "Transparency", [&](auto& s, int v) { line(s).SetTransparency(v); },
         [&](auto& s) { return line(s).GetTransparency(); }},
        {"TPointSeries", "Transparency", [&](auto& s, int v) { line(s).SetTransparency(v); },
         [&](auto& s) { return line(s).GetTransparency(); }},
        {"TPointSeries", "Pointer.HorizSize", [&](auto& s, int v) { line(s).Pointer().SetHorizSize(v); },
         [&](auto& s) { return line(s).Pointer().HorizSize(); }},
        {"TArrowSeries", "ArrowWidth", [](auto& s, int v) { dynamic_cast<TArrowSeries&>(s).SetArrowWidth(v); },
         [](auto& s) { return dynamic_cast<TArrowSeries&>(s).ArrowWidth(); }},
        {"TArrowSeries", "ArrowHeight", [](auto& s, int v) { dynamic_cast<TArrowSeries&>(s).SetArrowHeight(v); },
         [](auto& s) { return dynamic_cast<TArrowSeries&>(s).ArrowHeight(); }},
        {"TPieSeries", "AngleSize", [&](auto& s, int v) { pie(s).SetAngleSize(v); },
         [&](auto& s) { return pie(s).AngleSize(); }},
        {"TPieSeries", "DarkPen", [&](auto& s, int v) { pie(s).SetDarkPen(v); },
         [&](auto& s) { return pie(s).DarkPen(); }},
        {"TPieSeries", "ExplodeBiggest", [&](auto& s, int v) { pie(s).SetExplodeBiggest(v); },
         [&](auto& s) { return pie(s).ExplodeBiggest(); }},
        {"TPieSeries", "RotationAngle", [&](auto& s, int v) { pie(s).SetRotationAngle(v); },
         [&](auto& s) { return pie(s).RotationAngle(); }},
        {"TPieSeries", "CustomXRadius", [&](auto& s, int v) { pie(s).SetCustomXRadius(v); },
         [&](auto& s) { return pie(s).CustomXRadius(); }},
        {"TPieSeries", "CustomYRadius", [&](auto& s, int v) { pie(s).SetCustomYRadius(v); },
         [&](auto& s) { return pie(s).CustomYRadius(); }},
        {"TPieSeries", "ExplodedSlice[2]", [&](auto& s, int v) { pie(s).ExplodedSlice().SetValue(2, v); },
         [&](auto& s) { return pie(s).ExplodedSlice().GetValue(2); }},
        {"TPieSeries", "SliceHeight[2]", [&](auto& s, int v) { pie(s).SliceHeight().SetValue(2, v); },
         [&](auto& s) { return pie(s).SliceHeight().GetValue(2); }},
        {"TPieSeries", "ExplodedSlice at an index", [&](auto& s, int v) { pie(s).ExplodedSlice().SetValue(v, 40); },
         [&](auto& s) { return pie(s).ExplodedSlice().Count(); }},
        {"TPyramidSeries", "SizePercent", [](auto& s, int v) { dynamic_cast<TPyramidSeries&>(s).SetSizePercent(v); },
         [](auto& s) { return dynamic_cast<TPyramidSeries&>(s).SizePercent(); }},
    };
    for (const Door& d : doors)
        for (int v : EdgeInts()) {
            SCOPED_TRACE(std::string(d.kind) + "." + d.name + " = " + std::to_string(v));
            TChart chart;
            chart.resize(300, 200);
            TChartSeries* s = AddEdgeSeries(chart, d.kind);
            ASSERT_NE(s, nullptr);
            FillWithEdge(*s, 6, -1, 0);
            s->Marks().SetVisible(true);
            const int before = d.get(*s);
            try {
                d.set(*s, v);
            } catch (const ChartException&) {
                EXPECT_EQ(d.get(*s), before) << "a refused value changed the setting";
            }
            const int held = d.get(*s);
            DrawBoth(chart);
            // What the setting holds is written, and comes back.
            TChart back;
            back.resize(300, 200);
            try {
                const std::string bytes = Saved(chart, false);
                Load(back, bytes);
                ASSERT_EQ(back.NumberOfSeries(), 1);
                EXPECT_EQ(d.get(*back.SeriesAt(0)), held);
                EXPECT_EQ(Saved(back, false), bytes);
            } catch (const cb::rtl::Exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
}

}  // namespace
