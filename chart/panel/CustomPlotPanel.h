#pragma once
// Base of every chart panel: owns the drawing canvas, the 3D switch and
// options, margins, border, bevels and shadow, and turns "draw yourself on
// this canvas inside this rectangle" into begin-draw, lay-out, contents and
// end-draw. Serves the screen (buffered), bitmaps, the clipboard, printing
// and replacement canvases, and broadcasts events to listeners.
#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/View3DOptions.h"
#include "chart/panel/PlotEvents.h"
#include "chart/style/ChartPen.h"
#include "chart/style/PlotShadow.h"
#include "platform/desktop/FreeableWidget.h"
#include "platform/gfx/Bitmap.h"

#include <QCursor>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace cb::gfx {
class TCanvas;
}  // namespace cb::gfx

namespace cb::chart {

class TDrawDeadline;

class TChartBrush;
class TMetafile;

enum TPlotUnits {
    muPercent,
    muPixels
};
enum TPanelBevel {
    bvNone,
    bvLowered,
    bvRaised,
    bvSpace
};

// Process-wide drawing options of the panels.
struct TPlotPanelOptions {
    bool PensOnPrinters = true;
    bool ClipWhenPrinting = true;
    bool ClipWhenMetafiling = true;
    bool EraseBackground = false;
    bool PrintPanelBackground = false;
};
TPlotPanelOptions& PlotPanelOptions();

// The chart's button and shift flags (ss...) of a Qt mouse event.
TPlotMouseButton ButtonOf(Qt::MouseButton b);
unsigned ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons buttons);

// A handler may free the chart while Qt runs it (during its own paint, a
// mouse gesture or a key): the chart then goes once Qt's code for it has
// returned (FreeableWidget.h).
class TCustomPlotPanel : public QWidget, public cb::desktop::TFreeableWidget {
public:
    // Every setting Assign copies; border, shadow, 3D options, buffering and
    // monochrome are copied beside.
    struct TSettings {
        int BorderRound = 0;
        int Margins[4] = {3, 4, 3, 4};
        TPlotUnits MarginUnits = muPercent;
        TRect PrintMargins{15, 15, 15, 15};
        bool PrintProportional = true;
        int PrintResolution = 0;
        bool View3D = true;
        TColor Color = clBtnFace;
        TPanelBevel BevelInner = bvNone;
        TPanelBevel BevelOuter = bvRaised;
        int BevelWidth = 1;
        int BorderWidth = 0;
        bool operator==(const TSettings&) const = default;
    };

    explicit TCustomPlotPanel(QWidget* parent = nullptr);
    ~TCustomPlotPanel() override;
    static void operator delete(TCustomPlotPanel* panel, std::destroying_delete_t) { Free(panel); }

    // --- stored settings ---
    TChartHiddenPen& Border() { return *FBorder; }
    void SetBorder(const TChartPen& pen) { FBorder->Assign(pen); }
    int BorderRound() const { return FSettings.BorderRound; }
    void SetBorderRound(int v);
    // Index 0..3: left, top, right, bottom.
    // index 0..3: left, top, right, bottom; another index reads 0 and sets
    // nothing.
    int GetMargin(int index) const { return index >= 0 && index < 4 ? FSettings.Margins[index] : 0; }
    void SetMargin(int index, int value);
    int MarginLeft() const { return FSettings.Margins[0]; }
    int MarginTop() const { return FSettings.Margins[1]; }
    int MarginRight() const { return FSettings.Margins[2]; }
    int MarginBottom() const { return FSettings.Margins[3]; }
    TPlotUnits MarginUnits() const { return FSettings.MarginUnits; }
    void SetMarginUnits(TPlotUnits u);
    bool Monochrome() const { return FCanvas ? FCanvas->IsMonochrome() : false; }
    void SetMonochrome(bool on);
    bool PrintProportional() const { return FSettings.PrintProportional; }
    void SetPrintProportional(bool on) { FSettings.PrintProportional = on; }
    TPlotShadow& Shadow() { return *FShadow; }
    void SetShadow(const TPlotShadow& s);
    bool View3D() const { return FSettings.View3D; }
    void SetView3D(bool on);
    TView3DOptions& View3DOptions() { return *FView3DOptions; }
    void SetView3DOptions(const TView3DOptions& o);

    // --- panel look ---
    TColor Color() const { return FSettings.Color; }
    void SetColor(TColor c);
    TPanelBevel BevelInner() const { return FSettings.BevelInner; }
    void SetBevelInner(TPanelBevel b);
    TPanelBevel BevelOuter() const { return FSettings.BevelOuter; }
    void SetBevelOuter(TPanelBevel b);
    int BevelWidth() const { return FSettings.BevelWidth; }
    void SetBevelWidth(int w);
    int BorderWidth() const { return FSettings.BorderWidth; }
    void SetBorderWidth(int w);

    // --- state ---
    bool AutoRepaint() const { return FAutoRepaint; }
    void SetAutoRepaint(bool on) { FAutoRepaint = on; }
    bool ApplyZOrder() const { return FApplyZOrder; }
    void SetApplyZOrder(bool on) { FApplyZOrder = on; }
    bool CancelMouse() const { return FCancelMouse; }
    void SetCancelMouse(bool on) { FCancelMouse = on; }
    bool Printing() const { return FPrinting; }
    const TRect& ChartBounds() const { return FChartBounds; }
    TRect& ChartRect() { return FChartRect; }
    void SetChartRect(const TRect& r) { FChartRect = r; }
    int ChartWidth() const { return FChartWidth; }
    int ChartHeight() const { return FChartHeight; }
    int ChartXCenter() const { return FChartXCenter; }
    int ChartYCenter() const { return FChartYCenter; }
    int Width3D() const { return FWidth3D; }
    void SetWidth3D(int v) { FWidth3D = v; }
    int Height3D() const { return FHeight3D; }
    void SetHeight3D(int v) { FHeight3D = v; }
    const TRect& PrintMargins() const { return FSettings.PrintMargins; }
    // Each side a percentage of the page, held to 0..100.
    void SetPrintMargins(const TRect& r);
    int PrintResolution() const { return FSettings.PrintResolution; }
    // Held to -100..100.
    void SetPrintResolution(int v);

    // The drawing canvas (owned; nullptr while an exporter holds it).
    TCanvas3D* Canvas() const { return FCanvas.get(); }
    // Takes the canvas out, leaving none. Asked for while a drawing uses the
    // canvas (from a handler the drawing calls), the drawing ends on it and
    // it goes once the drawings under way are over; the caller gets the
    // canvas that waited to take over (ReplaceCanvas) or, when none waits,
    // a canvas of the same settings.
    std::unique_ptr<TCanvas3D> TakeCanvas();
    // Binds the new canvas, hands it the old one's settings and frees the
    // old one; nullptr does nothing. Asked for while a drawing uses the old
    // canvas (from a handler the drawing calls), the new one waits and takes
    // over once the drawings under way are over.
    void ReplaceCanvas(std::unique_ptr<TCanvas3D> canvas);
    // Marks the panel's canvas as drawn on for the length of a scope (each
    // drawing; a series symbol drawn for another window), and the panel as
    // busy: a handler called meanwhile may free the panel, which then goes
    // once the scope ends, or replace or take the canvas, as above.
    class TCanvasInUse {
    public:
        explicit TCanvasInUse(TCustomPlotPanel& panel);
        ~TCanvasInUse();
        TCanvasInUse(const TCanvasInUse&) = delete;
        TCanvasInUse& operator=(const TCanvasInUse&) = delete;

    private:
        cb::desktop::TWidgetBusy FBusy;
        TCustomPlotPanel& FPanel;  // local: kept by FBusy
    };
    bool GetBuffered() const { return FCanvas && FCanvas->IsBuffered(); }
    // Draws onto the chart as it is shown, without drawing the chart again:
    // within a drawing under way onto its canvas; otherwise onto the picture
    // the last screen paint kept, which the window then shows again. Draws
    // nothing when there is neither (an unbuffered canvas, a picture out of
    // date, a panel printing).
    void DrawOverShownPicture(const std::function<void(TCanvas3D&)>& draw);
    void SetBuffered(bool on);

    // --- virtual operations ---
    virtual TColor PanelBackColor() const { return FSettings.Color; }
    virtual void DrawContents(const TRect& bounds);
    virtual void SettingChanged();
    // One complete drawing on canvas inside r, within the drawing deadline
    // (chart/core/DrawDeadline.h).
    virtual void DrawOnCanvas(cb::gfx::TCanvas* canvas, const TRect& r);
    // The last drawing ran past its deadline and stopped, saying so on
    // the picture.
    bool LastDrawCutShort() const { return FLastDrawCutShort; }
    // The client rectangle, or (0, 0, Width, Height) without a parent.
    virtual TRect PanelRect() const;
    virtual void DrawPanelFrame(TRect& r);

    void NormalizeChartRect();
    void Invalidate();
    bool ClippingAllowed();
    TPoint CursorClientPos() const;
    void SelectBrushOverBackground(TColor color, const TChartBrush& brush, TColor background);

    // Store when different and invalidate.
    template <class T>
    void StoreAndInvalidate(T& field, const T& value) {
        if (field != value) {
            field = value;
            Invalidate();
        }
    }
    void StoreColorAndInvalidate(TColor& f, TColor v) { StoreAndInvalidate(f, v); }
    void StoreBooleanAndInvalidate(bool& f, bool v) { StoreAndInvalidate(f, v); }
    void StoreIntegerAndInvalidate(int& f, int v) { StoreAndInvalidate(f, v); }
    void StoreDoubleAndInvalidate(double& f, double v) { StoreAndInvalidate(f, v); }
    void StoreStringAndInvalidate(std::string& f, const std::string& v) { StoreAndInvalidate(f, v); }

    // --- listeners ---
    TPlotEventListeners& Listeners() { return FListeners; }
    void BroadcastEvent(TPlotEvent& event);
    void RemoveListener(TPlotEventListener* listener) { FListeners.Remove(listener); }
    // Tells the listeners once that the panel goes (TPlotPanelGoing); the
    // chart's destructors call it first, while the chart is whole, and so
    // does the chart's taking away when it is freed while calls run.
    void AnnounceGoing();
    // True once the panel has said it is going away.
    bool GoingAway() const { return FGoingAnnounced; }
    void BroadcastMouse(TPlotMouseEventKind kind, TPlotMouseButton button, unsigned shift, int x, int y);

    // --- output ---
    // A new bitmap of r's size: filled with background unless white, then
    // drawn unbuffered.
    // The bitmap is 24-bit when the canvas renders a full 3D scene, else of
    // the given format.
    std::unique_ptr<cb::gfx::TBitmap> DrawToBitmap(TColor background, const TRect& r,
                                                   cb::gfx::TPixelFormat format = cb::gfx::pf32bit);
    // A new metafile of r's size (each side at least 1), drawn with the
    // canvas' metafiling flag set; r's top-left is the metafile's origin.
    std::unique_ptr<TMetafile> DrawToMetafile(bool enhanced, const TRect& r);
    // A bitmap receives the panel drawn on its own colour.
    void AssignTo(cb::gfx::TBitmap& destination);
    void DrawUnbuffered(cb::gfx::TCanvas* canvas, const TRect& r);
    void DrawMetafiling(cb::gfx::TCanvas* canvas, const TRect& r);
    // The panel as a BMP file, white background.
    void SaveBitmapFile(const std::string& fileName);
    void CopyBitmapToClipboard();
    void CopyRectToClipboard(const TRect& r);

    // --- printing ---
    // Window extent and r in logical units for drawing r on paper.
    void CalcPrintExtents(TRect& r, const TRect& panelRect, int& windowWidth, int& windowHeight) const;
    void DrawOnPrinterCanvas(cb::gfx::TCanvas* canvas, const TRect& r);
    TRect PrintPageRect(QPrinter* printer);
    // Page width and height in device pixels and the pixel aspect
    // (horizontal / vertical resolution).
    TRect ProportionalPrintMargins(int pageWidth, int pageHeight, double aspect) const;
    TRect ProportionalPrintMargins(QPrinter* printer) const;
    // Print margins as parts of the page: each side held to none..all of it
    // (0..100 percent), whatever a program set.
    static TRect HeldPrintMargins(const TRect& margins);
    static TRect PageRectFromMargins(const TRect& margins, int pageWidth, int pageHeight, int dpiX, int dpiY);
    // While printing (and with the pens-on-printers option): a non-solid
    // pen of width 1 gets width 0, the printer's thinnest line.
    void AdjustPenForPrinting(cb::gfx::TPen& pen);
    const TSettings& Settings() const { return FSettings; }

    void Assign(const TCustomPlotPanel& source);

    // --- stored properties ---
    // Loading: between BeginLoading and Loaded the round window region is
    // not applied.
    bool Loading() const { return FLoading; }
    void BeginLoading() { FLoading = true; }
    // After the stored properties are read: takes the cursor to restore on
    // leaving again and applies the round window region.
    virtual void Loaded();
    // Maps a stored property of older files onto the current ones (read,
    // never written). True when the name was one of them.
    virtual bool ReadLegacyProperty(const std::string& name, const std::string& value);

    // The cursor the mouse gets back when it leaves the panel.
    const QCursor& SavedCursor() const { return FSavedCursor; }
    void SetSavedCursor(const QCursor& cursor) { FSavedCursor = cursor; }

    // Double click; a handler that sets CancelMouse stops the click there
    // (no mouse-down follows).
    std::function<void()> OnDblClick;

protected:
    bool event(QEvent* e) override;
    // Freed while calls run: the watchers hear of the going at once.
    void TakenAway() override { AnnounceGoing(); }
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

    void NotifyMouseDown(QMouseEvent* e, unsigned extraShift);
    void DrawPanelBevel(TPanelBevel kind, TRect& r, int cornerSize, int width);
    void ApplyRoundRegion();
    void DrawCutShortNotice();
    cb::gfx::TCanvas& ToolkitCanvas() { return *FToolkitCanvas; }

private:
    bool FApplyZOrder = true;
    bool FAutoRepaint = true;
    std::unique_ptr<TChartHiddenPen> FBorder;
    TSettings FSettings;
    bool FCancelMouse = false;
    TRect FChartBounds;
    int FChartWidth = 0, FChartHeight = 0, FChartXCenter = 0, FChartYCenter = 0;
    std::unique_ptr<cb::gfx::TCanvas> FToolkitCanvas;
    int FHeight3D = 0;
    bool FPrinting = false;
    std::unique_ptr<TPlotShadow> FShadow;
    std::unique_ptr<TView3DOptions> FView3DOptions;
    int FWidth3D = 0;
    TPlotEventListeners FListeners;
    bool FRounding = false;
    // The failure of the last paint, said once.
    std::string FPaintFailure;
    bool FLoading = false;
    QCursor FSavedCursor;
    bool FDestroying = false;
    bool FGoingAnnounced = false;
    std::unique_ptr<TCanvas3D> FCanvas;
    TRect FChartRect;
    bool FLastDrawCutShort = false;

    // A drawing asked for while another draws (from one of its handlers)
    // draws with a canvas of its own, and the drawing under way is drawn
    // once more after it, since the chart was laid out for the other picture.
    // A canvas that waits to take over (ReplaceCanvas) is the one that
    // drawing uses.
    class TOwnCanvas {
    public:
        explicit TOwnCanvas(TCustomPlotPanel& panel);
        ~TOwnCanvas();
        TOwnCanvas(const TOwnCanvas&) = delete;
        TOwnCanvas& operator=(const TOwnCanvas&) = delete;

    private:
        TCustomPlotPanel& FPanel;           // local
        std::unique_ptr<TCanvas3D> FSaved;  // owned while the other drawing runs
        TRect FBounds, FRect;
        bool FCutShort = false;
        bool FWaiting = false;  // the canvas drawn on is the one that waits
    };
    // Whether a drawing under way uses the canvas.
    bool CanvasInUse() const;
    void DrawPass(cb::gfx::TCanvas* canvas, const TRect& r, const TDrawDeadline& deadline);
    std::vector<const TCanvas3D*> FCanvasesInUse;  // tag: the canvases of the drawings under way, innermost last
    int FNestedDrawings = 0;
    std::unique_ptr<TCanvas3D> FPendingCanvas;  // owned: takes over once no drawing runs
    bool FCanvasTaken = false;                  // the canvas goes once no drawing runs
};

// What a drawing cut short at its deadline says in its picture, on a box
// of this colour.
inline constexpr const char* kCutShortText = "Drawing cut short: the chart takes too long to draw";
inline constexpr TColor kCutShortColor = 0xE1FFFF;

}  // namespace cb::chart
