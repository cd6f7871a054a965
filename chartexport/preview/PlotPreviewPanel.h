#pragma once
// The print preview panel: a sheet of paper in the printer's proportions
// with chart panels drawn where they would print. Dragging the chart's
// edges, corners or the chart itself changes its print margins (percent of
// the page). The same component prints its panels, all on one page.
#include "chart/style/ChartPen.h"
#include "chart/style/PlotShadow.h"
#include "chartexport/preview/PlotPanelsList.h"
#include "platform/desktop/FreeableWidget.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace cb::chart {
class TCustomPlotPanel;
class TPlotGradient;
}  // namespace cb::chart

namespace cb::chartexport {

enum TPlotPreviewPanelOrientation {
    ppoDefault,
    ppoPortrait,
    ppoLandscape
};

// Drag zones of the image rectangle.
enum TPreviewDragZone {
    pdzNone = 0,
    pdzLeft = 1,
    pdzTop = 2,
    pdzRight = 3,
    pdzBottom = 4,
    pdzMove = 5,
    pdzTopLeft = 6,
    pdzTopRight = 7,
    pdzBottomLeft = 8,
    pdzBottomRight = 9
};

// The guide lines' pen: dotted, in small dots, by default.
class TPreviewChartPen : public cb::chart::TChartPen {
public:
    explicit TPreviewChartPen(cb::chart::TChangeEvent onChange = {});
};

// A kit widget (platform/desktop/FreeableWidget.h).
class TPlotPreviewPanel : public QWidget, public cb::desktop::TFreeableWidget {
public:
    explicit TPlotPreviewPanel(QWidget* parent = nullptr);
    ~TPlotPreviewPanel() override;

    bool AllowResize = true;
    bool AllowMove = true;
    // Off: while the chart is dragged only its guide lines follow the mouse,
    // and the chart is drawn again where it was left when the button is
    // released. On: the whole preview is drawn again at every step.
    bool DragImage = false;
    std::string Title;
    // Settings that repaint when changed; the pen and the shadow set are
    // copied, and a change made to them in place repaints too.
    TPreviewChartPen& Margins() { return FMargins; }
    const TPreviewChartPen& Margins() const { return FMargins; }
    void SetMargins(const cb::gfx::TPen& pen);
    // Grey (128, 128, 128) and 4 pixels by default.
    cb::chart::TPlotShadow& PaperShadow() { return FPaperShadow; }
    const cb::chart::TPlotShadow& PaperShadow() const { return FPaperShadow; }
    void SetPaperShadow(const cb::chart::TPlotShadow& shadow);
    bool ShowImage() const { return FShowImage; }
    void SetShowImage(bool on);
    bool SmoothBitmap() const { return FSmoothBitmap; }
    void SetSmoothBitmap(bool on);
    // The background around the paper, when visible (a plain fill in the
    // widget's window colour otherwise); a change repaints.
    cb::chart::TPlotGradient& Gradient() { return *FGradient; }
    bool AsBitmap() const { return FAsBitmap; }
    void SetAsBitmap(bool on);
    TPlotPreviewPanelOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TPlotPreviewPanelOrientation o);
    cb::gfx::TColor PaperColor() const { return FPaperColor; }
    void SetPaperColor(cb::gfx::TColor c);

    // The first listed panel; none removes it. Panels are watched, not owned.
    cb::chart::TCustomPlotPanel* Panel() const;
    void SetPanel(cb::chart::TCustomPlotPanel* panel);
    // Further panels printed on the same page.
    void AddPanel(cb::chart::TCustomPlotPanel* panel);
    const TPlotPanelsList& Panels() const { return FPanels; }
    int PanelCount() const { return FPanels.Count(); }

    // The printer shown and printed on, shared with the creator (the panel
    // keeps it while it is up); none uses the panel's own.
    void SetPrinter(std::shared_ptr<QPrinter> printer);
    QPrinter& Printer();
    // Whether pages come from the printer (any system printer, or a printer
    // that writes a file); otherwise the screen's proportions are used.
    bool HasPrinter();

    // Fired after each drag step with "disable proportional" and the margins.
    std::function<void(TPlotPreviewPanel*, bool, const cb::gfx::TRect&)> OnChangeMargins;
    std::function<void(TPlotPreviewPanel*, cb::gfx::TRect&)> OnGetPaperRect;
    std::function<void(TPlotPreviewPanel*)> OnAfterDraw;

    // Layout, computed on every paint and mouse press.
    void UpdateLayout();
    cb::gfx::TRect CalcPaperRect();
    cb::gfx::TRect CalcImageRect(const cb::gfx::TRect& paper, cb::chart::TCustomPlotPanel* panel);
    const cb::gfx::TRect& PaperRect() const { return FPaperRect; }
    const cb::gfx::TRect& ImageRect() const { return FImageRect; }
    int ZoneAt(int x, int y) const;
    // Paper rectangle of a page W x H in a client cw x ch.
    static cb::gfx::TRect PaperRectFor(int pageWidth, int pageHeight, int clientWidth, int clientHeight);

    // Prints every listed panel on one page of the printer; the job is
    // aborted and the error passed on when drawing fails.
    void Print();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ApplyOrientation();
    void PaintBackground(QPainter& painter);
    // The background, the paper and the charts on it: all but the guide lines.
    void PaintSheet(QPainter& painter);
    void DrawGuideLines(QPainter& painter);
    void DrawPanel(QPainter& painter, cb::chart::TCustomPlotPanel* panel);
    void DrawPanelInto(QPainter& painter, cb::chart::TCustomPlotPanel* panel, const cb::gfx::TRect& image);
    void UpdateMargins();

    TPlotPanelsList FPanels;
    std::unique_ptr<QPrinter> FOwnPrinter;
    std::shared_ptr<QPrinter> FPrinter;
    bool FAsBitmap = false;
    bool FShowImage = true;
    bool FSmoothBitmap = true;
    TPreviewChartPen FMargins;
    cb::chart::TPlotShadow FPaperShadow;
    std::unique_ptr<cb::chart::TPlotGradient> FGradient;
    TPlotPreviewPanelOrientation FOrientation = ppoDefault;
    cb::gfx::TColor FPaperColor = cb::gfx::clWhite;
    cb::gfx::TRect FPaperRect, FImageRect;
    int FDragging = pdzNone;
    QPoint FOldMouse;
    cb::gfx::TRect FOldImage;
    cb::gfx::TRect FStartMargins;  // the panel's print margins when the drag began
    // What the last full paint drew under the guide lines; shown again while
    // only the guide lines follow a drag.
    QPixmap FSheet;
};

}  // namespace cb::chartexport
