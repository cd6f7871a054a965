#pragma once
// TMarkupLabel: a label that shows mark-up text, with links that open web
// and mail addresses or raise an event, hover style, bevels and a border,
// vertical alignment, sizing to its content and link or full-text hints.
#include "grid/markup/HTMLPicture.h"
#include "grid/markup/MarkupRenderer.h"
#include "grid/util/GridTypes.h"
#include "platform/desktop/FreeableWidget.h"
#include "platform/gfx/GdiObjects.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace cb::grid {

class THTMLHintWindow;

enum TAutoSizeType : std::uint8_t {
    asVertical,
    asHorizontal,
    asBoth
};
enum TBevelCut : std::uint8_t {
    bvNone,
    bvLowered,
    bvRaised,
    bvSpace
};
enum TLabelAlign : std::uint8_t {
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
    alClient
};

// Any of its handlers may free the label or its window (FreeableWidget.h):
// the label then does nothing more and goes once Qt is done with it.
class TMarkupLabel : public QWidget, public cb::desktop::TFreeableWidget {
public:
    explicit TMarkupLabel(QWidget* parent = nullptr);
    ~TMarkupLabel() override;
    static void operator delete(TMarkupLabel* label, std::destroying_delete_t) { Free(label); }

    // Line breaks in the given text are dropped: lines join without a blank.
    void SetHTMLText(const std::string& text);
    const std::string& HTMLText() const { return FText; }

    bool AnchorHint = false;
    bool HintShowFull = false;
    bool HTMLHint = false;
    TBevelCut BevelInner = bvNone, BevelOuter = bvNone;
    int BevelWidth = 1;
    int BorderWidth = 0;
    bool BorderSingle = false;
    TColor Color = cb::gfx::clBtnFace;
    // The parent shows through: the label's colour is not painted.
    bool Transparent = false;
    TColor HoverColor = cb::gfx::clNone;
    TColor HoverFontColor = cb::gfx::clNone;
    TColor ShadowColor = cb::gfx::clGray;
    int ShadowOffset = 2;
    // Not owned; cleared when they go. A change of the image list repaints.
    THTMLImageListRef Images;
    cb::rtl::TObjectRef<const TPictureContainer> PictureContainer;
    TLabelAlign Align = alNone;

    bool Hover() const { return FHover; }
    void SetHover(bool on);
    bool Ellipsis() const { return FEllipsis; }
    void SetEllipsis(bool on);
    TColor URLColor() const { return FURLColor; }
    void SetURLColor(TColor c);
    TVAlignment VAlignment() const { return FVAlignment; }
    void SetVAlignment(TVAlignment v);
    bool AutoSizing() const { return FAutoSizing; }
    void SetAutoSizing(bool on);
    TAutoSizeType AutoSizeType() const { return FAutoSizeType; }
    void SetAutoSizeType(TAutoSizeType t);
    cb::gfx::TFont& Font() { return FFont; }
    // Call after changing Font(), Align or the frame settings.
    void Changed();
    // The rectangle the text takes: the client area inside the frames
    // (outer bevel, border band, inner bevel, single border), for drawing
    // and for finding links alike.
    TRect TextArea() const;

    // The link under a point (client coordinates): its target, or empty.
    std::string LinkAt(int x, int y, TRect* rect = nullptr, int* number = nullptr);
    int HoveredLink() const { return FHoveredLink; }
    THTMLPictureCache& PictureCache() { return FCache; }
    // The hint this label shows at a client point (empty: none); markup is
    // set when it is the whole mark-up, for the mark-up hint window.
    std::string HintText(int x, int y, bool* markup = nullptr);

    std::function<void(TMarkupLabel*, const std::string& anchor)> OnAnchorClick;
    std::function<void(TMarkupLabel*, const std::string& anchor)> OnAnchorEnter;
    std::function<void(TMarkupLabel*, const std::string& anchor)> OnAnchorExit;
    std::function<void(TMarkupLabel*, std::string& anchor)> OnAnchorHint;
    std::function<void(TMarkupLabel*)> OnMouseEnter;
    std::function<void(TMarkupLabel*)> OnMouseLeave;
    // Any button, before a link under the press is followed (also for the
    // second press of a double click).
    std::function<void(TMarkupLabel*, int x, int y)> OnMouseDown;
    // After the label's own link and hover handling.
    std::function<void(TMarkupLabel*, int x, int y)> OnMouseMove;
    // Any button, after OnClick.
    std::function<void(TMarkupLabel*, int x, int y)> OnMouseUp;
    // A left press released inside the label (not that of a double click).
    std::function<void(TMarkupLabel*)> OnClick;
    // Before the OnMouseDown of the double click's second press.
    std::function<void(TMarkupLabel*)> OnDblClick;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent*) override;

private:
    THTMLRenderInput input(const TRect& area) const;
    TRect layoutArea() const;
    TRect alignedArea(TCanvas& canvas, TRect area);
    int frameWidth(int width) const;
    bool sizesHeight() const;
    bool sizesWidth() const;
    void applyAutoSize();

    std::string FText;
    cb::gfx::TFont FFont;
    THTMLPictureCache FCache;
    bool FHover = false;
    bool FEllipsis = false;
    TColor FURLColor = cb::gfx::clBlue;
    TVAlignment FVAlignment = vtaTop;
    bool FAutoSizing = false;
    TAutoSizeType FAutoSizeType = asVertical;
    int FHoveredLink = -1;
    int FLastLink = -1;
    std::string FLastTarget;
    bool FHandCursor = false;
    // A left press whose release inside the label is a click.
    bool FClicked = false;
    bool FSizing = false;
    std::unique_ptr<THTMLHintWindow> FHintWindow;
};

}  // namespace cb::grid
