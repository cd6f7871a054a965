#pragma once
// The marks tip tool: shows the mark text of the point under the mouse as
// the chart's hint.
#include "chart/series/SeriesMarks.h"
#include "chart/tools/PlotCustomTool.h"

#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace cb::chart {

class TMarksTipWaiter;

enum TMarkToolMouseAction {
    mtmMove,
    mtmClick
};

class TMarksTipTool;
using TMarksTipGetText = std::function<void(TMarksTipTool* sender, std::string& text)>;

class TMarksTipTool : public TPlotCustomToolSeries {
public:
    TMarksTipTool();
    ~TMarksTipTool() override;
    TMarkToolMouseAction MouseAction() const { return FMouseAction; }
    // Clears the chart's hint.
    void SetMouseAction(TMarkToolMouseAction a);
    // The hint pause of the program, in milliseconds (process-wide): a new
    // hint shows once the mouse has stayed that long (0: at once).
    static int MouseDelay();
    static void SetMouseDelay(int ms);
    // A hint waits for the pause to end.
    bool TipPending() const;
    TSeriesMarksStyle Style() const { return FStyle; }
    void SetStyle(TSeriesMarksStyle s) { FStyle = s; }
    TMarksTipGetText OnGetText;
    // Switching the tool off clears the chart's hint.
    void SetActive(bool on) override;

    void HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton button, unsigned shift, int x, int y) override;
    std::string DescriptionText() const override;
    std::string EditorClassName() const override { return "TMarksTipToolEdit"; }

private:
    void clearHint();
    void showTip(int x, int y);
    void hideTip();
    TMarkToolMouseAction FMouseAction = mtmMove;
    // Shows the hint at FTipAt over FTipChart when the pause ends, and
    // keeps the toolkit from showing it earlier.
    std::unique_ptr<TMarksTipWaiter> FWaiter;
    QPointer<QWidget> FTipChart;
    QPoint FTipAt;
    TSeriesMarksStyle FStyle = smsLabel;
};

}  // namespace cb::chart
