#pragma once
// The mark-up renderer: draws, measures and hit-tests a text in the small
// HTML-like mark-up language inside a rectangle of a canvas.
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/rtl/ObjectRef.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cb::grid {

using cb::gfx::TCanvas;
using cb::gfx::TColor;
using cb::gfx::TPoint;
using cb::gfx::TRect;

class THTMLPictureCache;
class TPictureContainer;
class THTMLImageListRef;

// Pictures for "IDX:n" sources. A grid or label that refers to a list
// forgets it when the list goes; a label repaints when it changes.
class THTMLImageList : public cb::rtl::TReferencedObject {
public:
    ~THTMLImageList() override = default;
    virtual int Count() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Draw(TCanvas& canvas, const TRect& r, int index) const = 0;

protected:
    // Tells every THTMLImageListRef to the list that it changed.
    void Changed() const;

private:
    friend class THTMLImageListRef;
    mutable std::vector<THTMLImageListRef*> FWatchers;  // registered: each reference takes itself out as it goes
};

// A reference to an image list, cleared when the list goes, whose
// OnChanged runs when the list changes. Reads as the list it holds.
class THTMLImageListRef {
public:
    THTMLImageListRef() = default;
    THTMLImageListRef(const THTMLImageListRef&) = delete;
    THTMLImageListRef& operator=(const THTMLImageListRef&) = delete;
    ~THTMLImageListRef() { Watch(nullptr); }
    THTMLImageListRef& operator=(const THTMLImageList* list) {
        Watch(list);
        return *this;
    }
    operator const THTMLImageList*() const { return FList; }  // NOLINT: reads as the list it holds
    const THTMLImageList* operator->() const { return FList; }

    std::function<void()> OnChanged;

private:
    friend class THTMLImageList;
    void Watch(const THTMLImageList* list);
    cb::rtl::TObjectRef<const THTMLImageList> FList;
};

struct THTMLRenderInput {
    TRect Rect;
    const THTMLImageList* Images = nullptr;  // local
    TPoint Point{-100000, -100000};
    int FocusLink = -1;  // 0-based
    int HoverLink = -1;  // 1-based
    int ShadowOffset = 1;
    bool HitTestOnly = false;
    bool MeasureOnly = false;
    bool Printing = false;
    bool Selected = false;
    bool BlinkPhase = true;
    bool HoverOnly = false;
    bool WordWrap = true;
    bool MouseDown = false;
    bool Controls = true;  // false: CONTROL tags are ignored (the label)
    double PrintScale = 1.0;
    TColor LinkColor = cb::gfx::clBlue;
    TColor HoverBackColor = cb::gfx::clNone;
    TColor HoverTextColor = cb::gfx::clNone;
    TColor ShadowColor = cb::gfx::clGray;
    THTMLPictureCache* Cache = nullptr;            // local: one rendering
    const TPictureContainer* Container = nullptr;  // local
};

struct THTMLRenderResult {
    bool Hit = false;       // over a link's text, a picture in a link, or a control
    std::string HitTarget;  // link target, "ctrl" for a control
    std::string PlainText;  // text without tags, CR for each <BR>
    std::string FocusTarget;
    int Width = 0;
    int Height = 0;
    int LinkCount = 0;
    int HitLink = -1;  // 1-based
    TRect HitLinkRect;
    TRect ControlRect;
    std::string ControlID, ControlValue, ControlType;
};

// Never raises: a picture that cannot be decoded draws nothing.
bool RenderHTML(TCanvas& canvas, std::string_view text, const THTMLRenderInput& in, THTMLRenderResult& out);

// Width and height of a text laid out in a given width, remembered per text,
// font, width and wrapping.
class THTMLMeasureCache {
public:
    THTMLMeasureCache();
    ~THTMLMeasureCache();
    // (width, height) as RenderHTML measures them, with the picture sources
    // of pictures (may be null).
    TPoint Measure(TCanvas& canvas, const std::string& text, int width, bool wordWrap,
                   const THTMLRenderInput* pictures = nullptr);
    void Clear();
    size_t Size() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace cb::grid
