#pragma once
// The GIF picture of the chart export: a GIF87a/89a file held as a tree of
// blocks (header with the logical screen and global colour table, frames
// with their extensions, local tables and pixels as colour indexes). It is
// read eagerly, tolerating defects it reports as warnings, and written
// through the shared LZW encoder (or the run-length one).
//
// Writing a true-colour picture (a chart): assign or AddFrame a QImage or
// TBitmap. With ReductionKind rkNone a picture of at most 256 colours keeps
// its exact colours; one of more colours is quantised to 2^QuantizeBits
// colours with the octree (rkQuantize) and DitherKind instead of failing.
// Pick another ReductionKind to choose the palette yourself.
#include "gif/GIFColorMap.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFTypes.h"
#include "platform/gfx/Bitmap.h"
#include "platform/os/ThreadPriority.h"
#include "platform/rtl/ObjectRef.h"
#include "platform/rtl/Streams.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace cb::gif {

class TGIFPainter;

// The decoded pixels of all frames of one image (and of one frame of the
// display class) are capped, 2^25 by default; a larger picture fails with
// "GIF image too large".
std::uint64_t GIFPixelLimit();
void SetGIFPixelLimit(std::uint64_t pixels);

// What one file may make when it is read: blocks (frames, extension blocks
// and the data sub-blocks of extensions), 262144 by default, and bytes of
// extension data, 16 MB. More fails with "GIF file has too many blocks (more
// than N)" or "GIF file has too much extension data (more than N bytes)".
std::size_t GIFBlockLimit();
std::size_t GIFExtensionByteLimit();
void SetGIFBlockLimits(std::size_t blocks, std::size_t bytes);
// Raises the error above when a file has made more than that.
void CheckGIFBlocks(std::size_t blocks, std::size_t bytes);

class TGIFHeader {
public:
    explicit TGIFHeader(TGIFImage* image) : FImage(image), FColorMap(this) {}
    TGIFImage* Image() const { return FImage; }
    TGIFGlobalColorMap& ColorMap() { return FColorMap; }
    const TGIFGlobalColorMap& ColorMap() const { return FColorMap; }
    void Clear();
    // Logical screen descriptor fields.
    int Width = 0, Height = 0;
    std::uint8_t Packed = 0, BackgroundIndex = 0, AspectRatio = 0;
    int Version() const { return (FColorMap.Optimized() || AspectRatio != 0) ? 2 : 1; }
    cb::gfx::TColor BackgroundColor() const;

private:
    TGIFImage* FImage;  // owner
    TGIFGlobalColorMap FColorMap;
};

// Referable so that an event it sends can tell whether a handler freed it.
class TGIFSubImage : public cb::rtl::TReferencedObject {
public:
    explicit TGIFSubImage(TGIFImage* image);
    TGIFSubImage(const TGIFSubImage&) = delete;
    TGIFSubImage& operator=(const TGIFSubImage&) = delete;
    ~TGIFSubImage();

    TGIFImage* Image() const { return FImage; }
    void Clear();
    bool Empty() const { return FPixels.empty() || FWidth == 0 || FHeight == 0; }
    int Version() const;

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    void SetBounds(int left, int top, int width, int height);
    bool Interlaced() const { return FPacked & 0x40; }
    void SetInterlaced(bool on);
    std::uint8_t Packed() const { return FPacked; }

    TGIFLocalColorMap& ColorMap() { return FColorMap; }
    const TGIFLocalColorMap& ColorMap() const { return FColorMap; }
    // The table the pixels refer to: local, else global, else the empty local.
    const TGIFColorMap& ActiveColorMap() const;
    TGIFColorMap& ActiveColorMap();

    // Pixels as colour indexes, rows from the top. The writable forms drop
    // what was drawn from the pixels.
    std::uint8_t Pixel(int x, int y) const;
    std::uint8_t* ScanLine(int y);
    const std::uint8_t* ScanLine(int y) const;
    std::vector<std::uint8_t>& Pixels();
    const std::vector<std::uint8_t>& Pixels() const { return FPixels; }

    std::vector<std::unique_ptr<TGIFExtension>>& Extensions() { return FExtensions; }
    const std::vector<std::unique_ptr<TGIFExtension>>& Extensions() const { return FExtensions; }
    TGIFExtension* AddExtension(std::unique_ptr<TGIFExtension> e);
    void DeleteExtension(TGIFExtension* e);
    bool Transparent() const { return FTransparent; }
    TGIFGraphicControlExtension* GraphicControlExtension() const { return FGraphicControl; }

    void SaveToStream(cb::rtl::TStream& s) const;
    void LoadFromStream(cb::rtl::TStream& s);

    // Copies another frame (new objects throughout).
    void Assign(const TGIFSubImage& source);
    // Builds the frame from a picture (true colour is reduced, see TGIFImage).
    void Assign(const QImage& source);
    void Assign(const cb::gfx::TBitmap& source);
    // Any other picture: drawn at its own size on white and on black (a GIF
    // image gives its composed picture instead, so no painter starts); the
    // pixels where the two differ show the background and are left out
    // through a transparent index.
    void Assign(const cb::gfx::TGraphic& source);

    // The colours the frame is drawn in: its rendered bitmap's; else the
    // palette set on it; else the 216-colour cube while dithering, its local
    // table, or the image's palette.
    TGIFPalette Palette();
    // Another palette frees a bitmap rendered in other colours, marks the
    // image's palette modified and raises the image's OnChange with the
    // frame as sender. Empty: none (a change of the local table sets none).
    void SetPalette(const TGIFPalette& palette);

    // Rendering and drawing: the frame as an 8-bit image in the frame's
    // palette, with a 1-bit mask of its transparent pixels (bit 1 left
    // out) when it has any. None for an empty frame, or when the progress
    // handler stopped the rendering with a silent abort (cb::rtl::EAbort).
    const QImage* Bitmap();
    bool HasBitmap() const { return bool(FBitmap); }
    void FreeBitmap();
    // Renders again when the mask is due; whether the frame has one.
    bool HasMask();
    const QImage* Mask() const { return FMask.get(); }
    void FreeMask();
    cb::gfx::TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    cb::gfx::TRect ScaledRect(const cb::gfx::TRect& target) const;
    void Draw(cb::gfx::TCanvas& canvas, const cb::gfx::TRect& r, bool tile, bool transparent);
    void StretchDraw(cb::gfx::TCanvas& canvas, const cb::gfx::TRect& r, bool tile, bool transparent);

    // Frame optimiser steps.
    void Merge(TGIFSubImage& previous);
    void Crop();

    void Warning(int severity, const std::string& message) const;

private:
    friend class TGIFGraphicControlExtension;
    friend class TGIFLocalColorMap;
    friend class TGIFImage;
    void ResizePixels();
    // Pixels written through Pixels() that do not fill the frame are
    // padded with index 0 (and more are cut) before they are read, by rows,
    // pixel by pixel or to be written: nothing reads past the buffer's end.
    void FitPixels() const;
    // What a drawing is made from changed (pixels, colours, transparency):
    // the rendered bitmap and mask go, and the image's composed picture when
    // this is its first frame.
    void DrawingSourceChanged();
    // The frame moved: the image's composed picture goes when it shows it.
    void ComposedChanged();
    void ApplyMask(const std::vector<std::uint8_t>& mask);
    // A progress report while rows of a w x h frame are read or written;
    // a handler that resized the frame or its pixels ends the work with a
    // silent abort (cb::rtl::EAbort), before a row of the old size is used.
    void ReportRows(int row, int w, int h, const char* text);
    void ImportTrueColor(const QImage& rgb);
    // A transparent source applies its mask even when no pixel is left out.
    void AssignPicture(const QImage& source, bool transparentSource);
    void Render();
    void RenderDithered();

    TGIFImage* FImage;  // owner
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    std::uint8_t FPacked = 0;
    TGIFLocalColorMap FColorMap;
    // Mutable only so that reading can fit a buffer a caller resized.
    mutable std::vector<std::uint8_t> FPixels;
    std::vector<std::unique_ptr<TGIFExtension>> FExtensions;
    bool FTransparent = false;
    TGIFGraphicControlExtension* FGraphicControl = nullptr;  // part: one of FExtensions
    std::unique_ptr<QImage> FBitmap;
    TGIFPalette FBitmapPalette;  // the colours FBitmap was rendered in
    std::unique_ptr<QImage> FMask;
    bool FMaskNeeded = true;
    TGIFPalette FPalette;  // set on the frame; empty: none
};

// Its painters hold it through cb::rtl::TObjectRef: one freed while a
// painter runs (from one of the painter's events, or an event handled while
// a synchronous painter waits) ends the painter untouched.
class TGIFImage : public cb::gfx::TGraphic {
public:
    TGIFImage();
    ~TGIFImage() override;

    void Reset();
    // A picture (QImage, TBitmap) or a frame; returns the new index.
    int AddFrame(const QImage& source);
    int AddFrame(const cb::gfx::TBitmap& source);
    int AddFrame(const cb::gfx::TGraphic& source);
    int AddFrame(std::unique_ptr<TGIFSubImage> frame);
    void DeleteFrame(int index);
    int FrameCount() const { return int(FFrames.size()); }
    TGIFSubImage& Frame(int index) const { return *FFrames[std::size_t(index)]; }
    TGIFHeader& Header() { return FHeader; }
    const TGIFHeader& Header() const { return FHeader; }
    TGIFGlobalColorMap& GlobalColorMap() { return FHeader.ColorMap(); }
    const TGIFGlobalColorMap& GlobalColorMap() const { return FHeader.ColorMap(); }

    void Assign(const TGIFImage& source);
    void Assign(const QImage& source);
    void Assign(const cb::gfx::TBitmap& source);
    // Another GIF image is copied; any other picture becomes one frame (see
    // TGIFSubImage::Assign).
    void Assign(const cb::gfx::TGraphic& source);

    void SaveToStream(cb::rtl::TStream& s);
    void LoadFromStream(cb::rtl::TStream& s);
    // Form data: optimised first when OptimizeWhenStreamed is on.
    void WriteData(cb::rtl::TStream& s);
    void LoadFromFile(const std::string& fileName) override;
    void SaveToFile(const std::string& fileName) const override;  // written atomically

    // Clipboard data and the "gif" extension: GIFPictureFormats.h.

    int Width() const override { return FHeader.Width; }
    int Height() const override { return FHeader.Height; }
    // Held to 0..65535 (the file's 16 bits); below a frame's right or bottom
    // edge: GIFException "Image width (height) too small for contained frames".
    void SetWidth(int w);
    void SetHeight(int h);
    bool Empty() const override { return FFrames.empty(); }
    int BitsPerPixel() const;
    int ColorResolution() const;
    int Version() const;

    // One frame, or without gpAnimate: the first frame. An animation: a
    // painter shows it, on the canvas itself with gpDirectDraw (until that
    // canvas is freed, as a paint handler's is at the end of the paint), else
    // on the composed picture, which starts as a copy of the canvas under r
    // (see-through where the canvas cannot be read), raises OnChange for
    // each frame and is drawn into r by this and every later Draw. r is held
    // to +-2^29 on each edge; tiles are drawn where the canvas shows them.
    void Draw(cb::gfx::TCanvas& canvas, const cb::gfx::TRect& r) const override;
    // The composed picture: the painter's while one runs, else the first
    // frame composed onto the logical screen ("GIF image too large" for a
    // logical screen of more pixels than GIFPixelLimit; Draw then draws the
    // first frame on its own).
    const QImage* Bitmap();
    void FreeBitmap();
    void StopPainting();
    void StopAllPainters();
    const std::vector<TGIFPainter*>& Painters() const { return FPainters; }

    void OptimizeFrames(TGIFOptimizeOptions options, TGIFReductionKind reduction, int bits, TGIFDitherKind dither);

    // Settings.
    TGIFPaintOptions PaintOptions = kDefaultPaintOptions;
    TGIFReductionKind ReductionKind = rkNetscape;
    int QuantizeBits = 8;
    TGIFDitherKind DitherKind = dkNearest;
    TGIFCompressionMethod CompressionMethod = cmLZW;
    int SpeedPercent = 100;
    // Handed to each asynchronous painter; the painters step on the
    // user-interface thread, so it is carried, not applied to a thread.
    cb::os::TThreadPriority PainterPriority = cb::os::tpNormal;
    cb::gfx::TColor PaintBackground = cb::gfx::clNone;
    // A caller's palette for rkCustomPalette.
    std::vector<TGIFColor> CustomPalette;
    TGIFWarningEvent OnBlockWarning;
    TGIFProgressEvent OnProgress;
    std::function<void(const void* sender)> OnChange;
    // Painter events, called by each painter with itself as it reaches them.
    std::function<void(TGIFPainter*)> OnPaintStart, OnFramePaint, OnFramePainted, OnLoopStart, OnPaintEnd;

    virtual void Warning(const void* sender, int severity, const std::string& message) const;
    void Progress(const void* sender, TProgressStage stage, int percent, bool redraw, const std::string& message) const;
    void Changed(const void* sender);
    bool DitheringInEffect() const;

    // The image's colours: the palette set on it; else the 216-colour cube
    // while dithering, the global table, or the first frame's palette (none
    // without frames). Asked again while a request runs (a frame without
    // colours asks the image, whose first frame asks again) it raises
    // GIFException "No global or local color table defined".
    TGIFPalette Palette();
    // Another palette frees the composed picture and the bitmaps drawn in
    // the image's colours, marks the palette modified and raises OnChange.
    // Empty: none (a change of the global table sets none).
    void SetPalette(const TGIFPalette& palette);
    // Set when a palette change freed a rendered picture; renderings report
    // it as their redraw flag until whoever shows the image clears it.
    bool PaletteModified() const { return FPaletteModified; }
    void SetPaletteModified(bool on) { FPaletteModified = on; }

    // Process-wide switches.
    static bool RenderWhileLoading;
    static bool OptimizeWhenStreamed;
    // The screen shows at most 8 bits a pixel (bits times planes), read
    // from the primary screen at the first question; false without one.
    // Dithering with gpAutoDither happens only on such a display.
    static bool PalettedDisplay();
    static void SetPalettedDisplay(bool on);

protected:
    // Taken away while calls are under way: its painters stop and let it go
    // now, as its destruction would have them.
    void Withdraw() override;

private:
    friend class TGIFPainter;
    friend class TGIFGlobalColorMap;
    void LetPaintersGo();
    friend class TGIFSubImage;
    void DrawNow(cb::gfx::TCanvas& canvas, const cb::gfx::TRect& r) const;
    // Calls an event handler with `sender`; when the handler freed this
    // image, or the frame or extension that sent the event (or the frame
    // that holds the colour table that did), the call that fired it ends
    // with EGIFImageGone.
    void RunEvent(const void* sender, const std::function<void()>& call) const;
    // Counts what a load has made against the block limits.
    void CountLoaded(std::size_t blocks, std::size_t bytes);
    std::size_t FLoadedBlocks = 0, FLoadedBytes = 0;
    TGIFHeader FHeader;
    std::vector<std::unique_ptr<TGIFSubImage>> FFrames;
    std::vector<TGIFPainter*> FPainters;  // registered: a painter leaves as it ends
    TGIFPainter* FDrawPainter = nullptr;  // registered: cleared by the painter as it ends
    // The composed picture and the canvas a painter draws it with.
    std::unique_ptr<QImage> FBitmap;
    std::unique_ptr<cb::gfx::TCanvas> FBitmapCanvas;
    bool FDrawing = false;
    TGIFPalette FPalette;  // set on the image; empty: none
    bool FPaletteModified = false;
    bool FPaletteRequest = false;
    // The global table changed, or the image's palette: the composed
    // picture and the bitmaps of the frames without colours of their own go.
    void ImageColorsChanged();
    // The logical screen holds more pixels than a picture may.
    bool ComposedTooLarge() const;
};

}  // namespace cb::gif
