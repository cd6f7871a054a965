// Making a GIF smaller without changing what it shows: colour tables sorted
// and trimmed, needless transparency and disposal removed, pixels that
// repeat the previous frame made transparent, transparent borders cut off,
// and blocks without picture dropped.
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/ObjectRef.h"

#include <algorithm>
#include <vector>

namespace cb::gif {

namespace {

// Writes the overlap (right and bottom exclusive) and reports whether it has area, e.g.
// (0,0,10,10) and (5,5,20,20) give (5,5,10,10).
bool intersect(const cb::gfx::TRect& a, const cb::gfx::TRect& b, cb::gfx::TRect& out) {
    out = {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    return out.Left < out.Right && out.Top < out.Bottom;
}

// A frame without a graphic control counts as disposal 0.
int disposalOf(const TGIFSubImage& f) {
    return f.GraphicControlExtension() ? f.GraphicControlExtension()->Disposal() : 0;
}

}  // namespace

// Turns pixels transparent where this frame repeats the colour the previous frame shows at the
// same place, so the previous frame shows through them.
void TGIFSubImage::Merge(TGIFSubImage& previous) {
    FitPixels();
    previous.FitPixels();
    if (Empty() || previous.Empty()) return;
    const int pd = disposalOf(previous);
    // Disposal 2 or 3 takes the previous frame off the screen before this one draws, so nothing of
    // it would show through.
    if (pd == 2 || pd == 3) return;
    cb::gfx::TRect box;
    if (!intersect(BoundsRect(), previous.BoundsRect(), box)) return;
    const TGIFColorMap& map = ActiveColorMap();
    const TGIFColorMap& pmap = previous.ActiveColorMap();
    // An index of the table that no pixel of this frame shows as a colour.
    const auto unused = [&](int index) {
        return index >= 0 && index < map.Count() &&
               std::find(FPixels.begin(), FPixels.end(), std::uint8_t(index)) == FPixels.end();
    };
    // An existing transparent index is used only if it lies inside the frame's table.
    int target = FTransparent && FGraphicControl ? FGraphicControl->TransparentColorIndex() : -1;
    if (target >= map.Count()) target = -1;  // no pixel can be made that index
    // Without an index one must be appended, so the table needs at least 1 and at most 255 entries
    // for the new index to fit a byte.
    const bool canMake = target >= 0 || (map.Count() >= 1 && map.Count() <= 255);
    if (!canMake) return;
    const int prevTransparent = previous.Transparent() && previous.GraphicControlExtension()
                                    ? previous.GraphicControlExtension()->TransparentColorIndex()
                                    : -1;
    bool made = false;
    for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right; ++x) {
            std::uint8_t& p = FPixels[std::size_t(y - FTop) * std::size_t(FWidth) + std::size_t(x - FLeft)];
            // Pixels already transparent stay as they are. Where the previous frame is transparent
            // its own colour is not what shows, so those pixels are skipped too.
            if (target >= 0 && p == target) continue;
            const std::uint8_t q = previous.FPixels[std::size_t(y - previous.FTop) * std::size_t(previous.FWidth) +
                                                    std::size_t(x - previous.FLeft)];
            if (q == prevTransparent) continue;
            // With a shared table the indexes compare directly; otherwise the colours behind both
            // indexes must be equal.
            const bool same =
                (&map == &pmap) ? p == q : (p < map.Count() && q < pmap.Count() && map.Entry(p) == pmap.Entry(q));
            if (!same) continue;
            // The index is picked on the first matching pixel, so a frame with no repeated pixel
            // gains no table entry.
            if (target < 0) {
                // The index for transparent pixels.
                if (FColorMap.Count() == 0 && FImage) {
                    // Another frame's transparent index serves when this frame shows no pixel of it.
                    for (int i = 0; i < FImage->FrameCount() && target < 0; ++i) {
                        // Another frame on the global table may lend its transparent index, which
                        // keeps the shared table from growing.
                        const TGIFSubImage& o = FImage->Frame(i);
                        if (&o != this && o.ColorMap().Count() == 0 && o.Transparent() && o.GraphicControlExtension() &&
                            unused(o.GraphicControlExtension()->TransparentColorIndex()))
                            target = o.GraphicControlExtension()->TransparentColorIndex();
                    }
                    // Otherwise an entry of colour 0 is appended to the global table and its index
                    // used.
                    if (target < 0) target = FImage->GlobalColorMap().AppendColor(0);
                } else {
                    target = FColorMap.AppendColor(0);
                }
                made = true;
            }
            p = std::uint8_t(target);
        }
    if (made || (target >= 0 && !FTransparent)) {
        TGIFGraphicControlExtension* g = FGraphicControl;
        if (!g)
            g = static_cast<TGIFGraphicControlExtension*>(
                AddExtension(std::make_unique<TGIFGraphicControlExtension>(this)));
        g->SetTransparentColorIndex(target);
        g->SetTransparent(true);
    }
    FreeBitmap();
    FMaskNeeded = true;
}

// Shrinks the frame to the smallest rectangle holding every non-transparent pixel and moves its
// position so they stay in place. A fully transparent frame is cleared. For example, opaque pixels
// only at (3,2) and (5,7) leave a 3 x 6 frame moved 3 right and 2 down.
void TGIFSubImage::Crop() {
    FitPixels();
    if (!FTransparent || !FGraphicControl || Empty()) return;
    const std::uint8_t t = std::uint8_t(FGraphicControl->TransparentColorIndex());
    int left = FWidth, right = -1;
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x)
            if (FPixels[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)] != t) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (right < 0) {
        Clear();
        return;
    }
    // The row scan only needs the columns found by the first pass.
    int top = FHeight, bottom = -1;
    for (int y = 0; y < FHeight; ++y)
        for (int x = left; x <= right; ++x)
            if (FPixels[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)] != t) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const int w = right - left + 1, h = bottom - top + 1;
    std::vector<std::uint8_t> cut(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(FPixels.begin() + std::ptrdiff_t(std::size_t(y + top) * std::size_t(FWidth) + std::size_t(left)), w,
                    cut.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(w)));
    FPixels = std::move(cut);
    FLeft += left;
    FTop += top;
    FWidth = w;
    FHeight = h;
    FreeBitmap();
    FMaskNeeded = true;
}

// The chosen passes run in a fixed order. Colour tables are sorted first. Unused transparency and
// needless disposal are dropped. Repeated pixels are merged, then frames are cropped or dropped.
// Last, extensions and empty frames are stripped. Each frame step reports progress and checks the
// frame list.
void TGIFImage::OptimizeFrames(TGIFOptimizeOptions options, TGIFReductionKind reduction, int, TGIFDitherKind) {
    if (FFrames.empty()) return;
    StopAllPainters();
    // Six steps per frame set the progress scale, and the percentage is capped at 100.
    const int total = 6 * FrameCount();
    int steps = 0;
    // The frames as the optimiser left them. A progress handler that adds,
    // deletes or replaces a frame ends the optimisation with a silent abort:
    // every step leaves the frames whole, and the next one would work on
    // frames that went.
    std::vector<cb::rtl::TObjectRef<const TGIFSubImage>> working;
    const auto hold = [&]() {
        working.clear();
        working.reserve(FFrames.size());
        for (const auto& f : FFrames) working.emplace_back(f.get());
    };
    const auto step = [&]() {
        ++steps;
        Progress(this, TProgressStage::psRunning, std::min(100, steps * 100 / std::max(total, 1)), false,
                 "Optimizing...");
        bool same = working.size() == FFrames.size();
        // Frames compare by identity, so a handler that swaps a frame is caught even when the
        // count stays the same.
        for (std::size_t i = 0; same && i < working.size(); ++i) same = working[i].Get() == FFrames[i].get();
        if (!same) throw cb::rtl::EAbort();
    };
    Progress(this, TProgressStage::psStarting, 0, false, "Optimizing...");
    try {
        hold();
        if (options & ofSortColors) {
            if (GlobalColorMap().Count() > 0) GlobalColorMap().Optimize();
            for (auto& f : FFrames) {
                if (f->ColorMap().Count() > 0) f->ColorMap().Optimize();
                step();
            }
        }
        if (options & ofCleanUp) {
            // A transparent index that no pixel uses changes nothing, so the flag is turned off.
            for (auto& f : FFrames)
                if (f->Transparent() && f->GraphicControlExtension()) {
                    const auto t = std::uint8_t(f->GraphicControlExtension()->TransparentColorIndex());
                    if (std::find(f->Pixels().begin(), f->Pixels().end(), t) == f->Pixels().end())
                        f->GraphicControlExtension()->SetTransparent(false);
                }
            // A disposal is needless when the next frame covers the frame's
            // whole area opaquely and does not go back to what lay beneath it.
            for (int i = 0; i + 1 < FrameCount(); ++i) {
                TGIFSubImage& f = *FFrames[std::size_t(i)];
                const TGIFSubImage& n = *FFrames[std::size_t(i) + 1];
                cb::gfx::TRect box;
                const int d = disposalOf(f);
                // The overlap must equal all of f's rectangle. A graphic control exists here,
                // since disposal 2 or 3 only comes from one.
                if ((d == 2 || d == 3) && !n.Empty() && !n.Transparent() && disposalOf(n) != 3 &&
                    intersect(f.BoundsRect(), n.BoundsRect(), box) && box.Left == f.Left() && box.Top == f.Top() &&
                    box.Right == f.Left() + f.Width() && box.Bottom == f.Top() + f.Height())
                    f.GraphicControlExtension()->SetDisposal(0);
                step();
            }
        }
        if (options & ofMergeFrames) {
            // Walking from the last frame back, each frame is compared with a previous frame not
            // yet merged, whose pixels still hold their own colours rather than transparency.
            for (int i = FrameCount() - 1; i >= 1; --i) {
                int p = i - 1;
                while (p > 0 && disposalOf(*FFrames[std::size_t(p)]) == 3) --p;
                // Frames with disposal 3 are passed over because the screen goes back to what lay
                // before them; frame 0 is used even then.
                FFrames[std::size_t(i)]->Merge(*FFrames[std::size_t(p)]);
                step();
            }
        }
        if (options & ofCropFrames) {
            // A frame that clears its area afterwards keeps that area. A
            // frame with nothing left to show goes, its time added to the
            // frame before, when that frame stays on the screen (disposal 0
            // or 1) so the screen is the same; the first frame, and one with
            // other blocks than its graphic control, stay as they are.
            for (int i = FrameCount() - 1; i >= 0; --i) {
                TGIFSubImage& f = *FFrames[std::size_t(i)];
                step();
                if (f.Empty() || !f.Transparent() || !f.GraphicControlExtension() || disposalOf(f) == 2) continue;
                const auto t = std::uint8_t(f.GraphicControlExtension()->TransparentColorIndex());
                const bool blank =
                    std::all_of(f.Pixels().begin(), f.Pixels().end(), [t](std::uint8_t p) { return p == t; });
                if (!blank) {
                    f.Crop();
                    continue;
                }
                if (i == 0 || f.Extensions().size() > 1 || disposalOf(*FFrames[std::size_t(i) - 1]) >= 2) continue;
                if (const int delay = f.GraphicControlExtension()->Delay(); delay > 0) {
                    TGIFSubImage& before = *FFrames[std::size_t(i) - 1];
                    auto* g = before.GraphicControlExtension();
                    if (!g)
                        g = static_cast<TGIFGraphicControlExtension*>(
                            before.AddExtension(std::make_unique<TGIFGraphicControlExtension>(&before)));
                    // 65535 is the largest delay the two-byte field holds.
                    g->SetDelay(std::min(g->Delay() + delay, 65535));
                }
                FFrames.erase(FFrames.begin() + i);
                // Retaking the snapshot after this pass's own erase keeps the next step from
                // taking it for a handler's change.
                hold();
            }
        }
        if (options & ofCleanUp) {
            for (int i = FrameCount() - 1; i >= 0; --i) {
                TGIFSubImage& f = *FFrames[std::size_t(i)];
                auto& ext = f.Extensions();
                for (int k = int(ext.size()) - 1; k >= 0; --k) {
                    TGIFExtension* e = ext[std::size_t(k)].get();
                    // The loop extension stays only on the first frame of an animation.
                    const bool loop = dynamic_cast<TGIFAppExtNSLoop*>(e) != nullptr;
                    if (dynamic_cast<TGIFCommentExtension*>(e) || dynamic_cast<TGIFTextExtension*>(e) ||
                        dynamic_cast<TGIFUnknownAppExtension*>(e) || (loop && !(i == 0 && FrameCount() > 1)))
                        ext.erase(ext.begin() + k);
                }
                if (auto* g = f.GraphicControlExtension()) {
                    const bool one = FrameCount() == 1;
                    // With no transparency, no input wait and a disposal that leaves the frame on
                    // screen, the block matters only through a nonzero delay; with a single frame,
                    // delay and disposal matter not at all.
                    if ((g->Delay() == 0 || one) && !g->Transparent() && !g->UserInput() && (g->Disposal() < 2 || one))
                        f.DeleteExtension(g);
                }
                if (f.Empty() && f.Extensions().empty()) {
                    FFrames.erase(FFrames.begin() + i);
                    hold();
                }
                step();
            }
        } else if ((options & ofReduceColors) && reduction == rkCustomPalette) {
            throw GIFException("Invalid reduction method");
        }
    } catch (const EGIFImageGone&) {
        throw;
    } catch (...) {
        FreeBitmap();
        Progress(this, TProgressStage::psEnding, 0, false, "Optimizing...");
        throw;
    }
    FreeBitmap();
    Progress(this, TProgressStage::psEnding, 100, false, "Optimizing...");
    Changed(this);
}

}  // namespace cb::gif
