/*
 * Lets the user drag a series mark to a new place. A press on a mark grabs its position record.
 * Each move shifts that record by the mouse's movement since the last event and marks it custom.
 * The release lets go. With no drag under way, hovering a visible mark shows the hand cursor.
 */
#include "chart/tools/DragMarksTool.h"

#include "chart/core/PlotResources.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/CustomAxisPanel.h"

namespace cb::chart {

std::string TDragMarksTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolDragMarks);
}

// The point is tested against Series alone when it is set. Otherwise the chart's series are tried
// from the last to the first, so the series drawn on top wins; inactive series never match.
int TDragMarksTool::MarkAt(int x, int y, TChartSeries** series) const {
    const auto test = [&](TChartSeries* s) {
        if (!s->Active()) return -1;
        const int i = s->Marks().MarkAtPoint(x, y);
        if (i >= 0) *series = s;
        return i;
    };
    *series = nullptr;
    if (Series()) return test(Series());
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return -1;
    for (int k = chart->NumberOfSeries() - 1; k >= 0; --k)
        if (const int i = test(chart->SeriesAt(k)); i >= 0) return i;
    return -1;
}

TDragMarksTool::TDragMarksTool() = default;

void TDragMarksTool::HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton, unsigned, int x, int y) {
    switch (kind) {
    case meDown: {
        TChartSeries* s = nullptr;
        const int i = MarkAt(x, y, &s);
        if (i < 0) return;
        TSeriesMarkPosition* p = s->Marks().Positions().PositionAt(i);
        if (!p) return;
        FPosition = p;
        FLastX = x;
        FLastY = y;
        // The press is consumed here, so tools and chart handlers after this one do not also act
        // on it.
        cancelMouse();
        break;
    }
    case meMove:
        if (FPosition) {
            // The box and the arrow tip move by the same delta, so the arrow keeps its shape. For
            // example, a move from (50, 40) to (53, 38) shifts both by (3, -2).
            FPosition->Custom = true;
            FPosition->LeftTop.X += x - FLastX;
            FPosition->LeftTop.Y += y - FLastY;
            FPosition->ArrowTo.X += x - FLastX;
            FPosition->ArrowTo.Y += y - FLastY;
            FLastX = x;
            FLastY = y;
            cancelMouse();
            InvalidateChart();
        } else {
            TChartSeries* s = nullptr;
            if (MarkAt(x, y, &s) >= 0 && s->Marks().Visible()) {
                setChartCursor(crHandPoint);
                cancelMouse();
            }
        }
        break;
    case meUp:
        FPosition = nullptr;
        break;
    }
}

}  // namespace cb::chart
