#pragma once
// Charts that hold far more than a drawing can show in its time, and
// charts of many points that draw in a moment because little of them
// shows: the drawing deadline must stop the first (saying so on the
// picture) and leave the second whole. The test draws them at a smaller
// scale and a shorter limit, bench_drawcost at full scale.
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/fastline/FastLineSeries.h"
#include "chart/series/line/PointSeries.h"
#include "chart/series/pie/PieSeries.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace charttest {

using namespace cb::chart;

struct TBoundChart {
    std::string Name;
    // The chart holds more than a drawing can show in its time.
    bool Heavy = false;
    // Fills a chart of 600 x 400; scale 1 is the full size.
    std::function<void(TChart&, double scale)> Fill;
};

inline int Scaled(int n, double scale) {
    return std::max(1, int(n * scale));
}

// A text of n characters: words of a sentence, over and over.
inline std::string LongText(int n) {
    const std::string words = "a label that goes on and on ";
    std::string s;
    s.reserve(std::size_t(n));
    while (int(s.size()) < n) s += words;
    s.resize(std::size_t(n));
    return s;
}

inline std::vector<TBoundChart> BoundCharts() {
    auto bubbles = [](int count) {
        return [count](TChart& c, double scale) {
            c.SetView3D(false);
            auto* s = c.CreateSeries<TBubbleSeries>();
            s->Pointer().SetTransparency(50);
            s->HoldUpdates();
            const int n = Scaled(count, scale);
            for (int i = 0; i < n; ++i) s->AddBubblePoint(i % 50, i % 37, 100);
            s->AddBubblePoint(1, 1, std::numeric_limits<double>::quiet_NaN());
            s->ReleaseUpdates();
        };
    };
    auto fastLine = [](bool paged) {
        return [paged](TChart& c, double scale) {
            auto* s = c.CreateSeries<TFastLineSeries>();
            s->HoldUpdates();
            const int n = Scaled(2000000, scale);
            for (int i = 0; i < n; ++i) s->AddPoint(i, std::sin(i * 0.001));
            s->ReleaseUpdates();
            if (paged)
                c.SetMaxPointsPerPage(10);
            else
                c.BottomAxis().SetManualRange(0, 10);
        };
    };
    return {
        {"2000 bubbles of radius 100 seen through, one of radius NaN", true, bubbles(2000)},
        {"8000 bubbles of radius 100 seen through, one of radius NaN", true, bubbles(8000)},
        {"3D pie of 8000 slices with a gradient", true,
         [](TChart& c, double scale) {
             c.SetView3D(true);
             auto* p = c.CreateSeries<TPieSeries>();
             p->Gradient().SetVisible(true);
             p->Marks().SetVisible(false);
             p->HoldUpdates();
             for (int i = 0, n = Scaled(8000, scale); i < n; ++i) p->AddValue(1 + i % 7);
             p->ReleaseUpdates();
         }},
        {"marks and axis labels of 10000 characters", true,
         [](TChart& c, double scale) {
             c.SetView3D(false);
             auto* s = c.CreateSeries<TPointSeries>();
             s->Marks().SetVisible(true);
             s->Marks().SetStyle(smsLabel);
             s->Marks().Font().SetHeight(-40);
             c.BottomAxis().SetLabelsSeparation(0);
             const std::string text = LongText(10000);
             for (int i = 0, n = Scaled(2000, scale); i < n; ++i) s->AddPoint(i, i % 13, text);
         }},
        {"legend items and a title of 10000 characters", true,
         [](TChart& c, double scale) {
             c.Legend().SetVisible(true);
             c.Legend().SetLegendStyle(lsValues);
             c.Legend().Font().SetHeight(-60);
             c.Title().SetText(std::vector<std::string>(std::size_t(Scaled(200, scale)), LongText(10000)));
             auto* s = c.CreateSeries<TBarSeries>();
             s->SetColorEachPoint(true);
             const std::string text = LongText(10000);
             for (int i = 0, n = Scaled(2000, scale); i < n; ++i) s->AddValue(1 + i % 9, text);
         }},
        {"fast line of 2000000 points, 10 points a page", false, fastLine(true)},
        {"fast line of 2000000 points, bottom axis 0..10", false, fastLine(false)},
    };
}

}  // namespace charttest
