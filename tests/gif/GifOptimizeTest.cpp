// The frame optimiser keeps what an animation shows: every screen is
// composed from the written file before and after, over random animations.
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "platform/rtl/Abort.h"
#include "tests/gif/GifTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace cb::gif;

namespace {

// One screen as shown: a colour per pixel, -1 where the background shows.
struct TScreen {
    // Row-major, one entry per screen pixel (index y * width + x); a colour as packed by colourOf,
    // -1 for background and -2 for an index beyond the frame's table.
    std::vector<std::int64_t> Pixels;
    // When later screens repeat this one, play adds their delays here, so two files that split the
    // same showing time differently still compare equal.
    int Delay = 0;
    bool operator==(const TScreen&) const = default;
};

// Compared whole by the defaulted ==, so the screens, their delays, the loop count and the
// background must all agree between the file before and after optimising.
struct TPlay {
    std::vector<TScreen> Screens;
    int Loops = -2;  // -2: no loop block
    // Stays -1 when there is no global table or its background index lies beyond it.
    std::int64_t Background = -1;
    bool operator==(const TPlay&) const = default;
};

// Packs red into the low byte, then green, then blue: {255, 0, 0} gives 255 and {0, 0, 255} gives
// 0xFF0000. The result is never negative, so it cannot clash with -1 or -2.
std::int64_t colourOf(const TGIFColor& e) {
    return e[0] | e[1] << 8 | e[2] << 16;
}

// Composes the screens of a file by the frames' disposal and transparency;
// screens that repeat the one before add their delay to it.
TPlay play(const std::string& bytes) {
    TGIFImage img;
    cb::rtl::TStringStream in(bytes);
    img.LoadFromStream(in);
    TPlay out;
    const TGIFGlobalColorMap& global = img.GlobalColorMap();
    if (global.Count() > 0 && img.Header().BackgroundIndex < global.Count())
        out.Background = colourOf(global.Entry(img.Header().BackgroundIndex));
    const int w = img.Width(), h = img.Height();
    // The screen starts all background, as -1 in every pixel.
    std::vector<std::int64_t> screen(std::size_t(w) * std::size_t(h), -1);
    for (int i = 0; i < img.FrameCount(); ++i) {
        const TGIFSubImage& f = img.Frame(i);
        // Loop blocks are read before the empty check, so an empty frame's block still counts;
        // only the first block found in any frame is kept, since Loops leaves -2 once set.
        for (const auto& e : f.Extensions())
            if (const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(e.get()); loop && out.Loops == -2)
                out.Loops = loop->Loops;
        if (f.Empty()) continue;
        const TGIFGraphicControlExtension* gce = f.GraphicControlExtension();
        const int disposal = gce ? gce->Disposal() : 0;
        // With no transparency, or no control block, clear is -1, which matches no pixel index, so
        // every pixel is drawn.
        const int clear = f.Transparent() && gce ? gce->TransparentColorIndex() : -1;
        const TGIFColorMap& map = f.ActiveColorMap();
        // A copy of the screen before this frame is drawn, needed if disposal 3 restores it.
        const std::vector<std::int64_t> saved = screen;
        for (int y = 0; y < f.Height(); ++y)
            for (int x = 0; x < f.Width(); ++x) {
                const int p = f.Pixel(x, y);
                // Parts of a frame that fall past the screen's right or bottom edge are clipped.
                if (p == clear || f.Left() + x >= w || f.Top() + y >= h) continue;
                EXPECT_LT(p, map.Count());
                screen[std::size_t(f.Top() + y) * std::size_t(w) + std::size_t(f.Left() + x)] =
                    p < map.Count() ? colourOf(map.Entry(p)) : -2;
            }
        const int delay = gce ? gce->Delay() : 0;
        // The comparison is made before disposal, because disposal only affects what the next
        // frame is drawn over.
        if (!out.Screens.empty() && out.Screens.back().Pixels == screen)
            out.Screens.back().Delay += delay;
        else
            out.Screens.push_back({screen, delay});
        // Disposal 2 clears the frame's rectangle, clipped to the screen, back to background.
        // Disposal 3 restores the saved screen. Any other code keeps what was drawn.
        if (disposal == 2) {
            for (int y = f.Top(); y < std::min(h, f.Top() + f.Height()); ++y)
                for (int x = f.Left(); x < std::min(w, f.Left() + f.Width()); ++x)
                    screen[std::size_t(y) * std::size_t(w) + std::size_t(x)] = -1;
        } else if (disposal == 3) {
            screen = saved;
        }
    }
    // One picture shows for ever: its time and loops mean nothing.
    if (out.Screens.size() == 1) {
        out.Screens[0].Delay = 0;
        out.Loops = -2;
    }
    return out;
}

// SaveToStream can throw GIFException; the random test catches it and counts it as a failure.
std::string bytesOf(TGIFImage& img) {
    cb::rtl::TMemoryStream s;
    img.SaveToStream(s);
    return std::string(s.View());
}

// A small random animation: few colours (tables share and repeat them),
// frames anywhere on the screen, every disposal, transparency by indexes in
// and out of the table.
std::string randomAnimation(std::mt19937& rng) {
    // Five colours only, so tables of up to 8 entries repeat and share them.
    const TGIFColor kInk[] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // Returns a value in [0, n); n must be positive.
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const auto table = [&](int n) {
        std::vector<TGIFColor> t;
        for (int i = 0; i < n; ++i) t.push_back(kInk[pick(5)]);
        return t;
    };
    TGIFImage img;
    // The screen is 1 to 6 pixels on each side.
    const int w = 1 + pick(6), h = 1 + pick(6);
    img.Header().Width = w;
    img.Header().Height = h;
    // About 7 seeds in 10 get a global table, with a background index inside it.
    if (pick(10) < 7) {
        const auto t = table(1 + pick(8));
        img.GlobalColorMap().FromColorTable(t.data(), int(t.size()));
        img.Header().BackgroundIndex = std::uint8_t(pick(int(t.size())));
    }
    const int frames = 1 + pick(5);
    for (int i = 0; i < frames; ++i) {
        auto f = std::make_unique<TGIFSubImage>(&img);
        const int fw = 1 + pick(w), fh = 1 + pick(h);
        // Each frame fits the screen: for w = 4 and fw = 3, left is pick(2), so 0 or 1.
        f->SetBounds(pick(w - fw + 1), pick(h - fh + 1), fw, fh);
        // A frame always has a table of its own when there is no global one, so count below is at
        // least 1 and pick(count) is valid.
        if (img.GlobalColorMap().Count() == 0 || pick(10) < 3) {
            const auto t = table(1 + pick(8));
            f->ColorMap().FromColorTable(t.data(), int(t.size()));
        }
        const int count = f->ActiveColorMap().Count();
        for (auto& p : f->Pixels()) p = std::uint8_t(pick(count));
        // Only the first frame may carry a loop block, with 0 to 2 loops.
        if (i == 0 && pick(10) < 3) {
            auto loop = std::make_unique<TGIFAppExtNSLoop>(f.get());
            loop->Loops = pick(3);
            f->AddExtension(std::move(loop));
        }
        if (pick(10) < 2) {
            auto c = std::make_unique<TGIFCommentExtension>(f.get());
            c->Text = {"note"};
            f->AddExtension(std::move(c));
        }
        if (pick(10) < 7) {
            auto* g = static_cast<TGIFGraphicControlExtension*>(
                f->AddExtension(std::make_unique<TGIFGraphicControlExtension>(f.get())));
            // Disposals 0 to 3 and delays 0 to 3.
            g->SetDisposal(pick(4));
            g->SetDelay(pick(4));
            if (pick(2)) {
                // The range runs up to count, one past the table's last index, so some frames mark
                // an index they never use as transparent.
                g->SetTransparentColorIndex(pick(count + 1));
                g->SetTransparent(true);
            }
        }
        img.AddFrame(std::move(f));
    }
    return bytesOf(img);
}

}  // namespace

TEST(GifOptimizer, KeepsEveryScreenOfRandomAnimations) {
    const TGIFOptimizeOptions kOptions[] = {ofMergeFrames,
                                            ofCropFrames,
                                            ofCleanUp,
                                            ofSortColors,
                                            ofMergeFrames | ofCropFrames,
                                            ofSortColors | ofMergeFrames,
                                            ofCleanUp | ofMergeFrames | ofCropFrames,
                                            ofCropFrames | ofMergeFrames | ofCleanUp | ofSortColors | ofReduceColors};
    int changed = 0, checked = 0;
    for (unsigned seed = 1; seed <= 2400; ++seed) {
        std::mt19937 rng(seed);
        const std::string before = randomAnimation(rng);
        // Each seed always gets the same animation and option set, so a reported seed can be
        // replayed.
        const TGIFOptimizeOptions options = kOptions[seed % std::size(kOptions)];
        TGIFImage img;
        cb::rtl::TStringStream in(before);
        img.LoadFromStream(in);
        img.OptimizeFrames(options, rkNone, 8, dkNearest);
        std::string after;
        try {
            after = bytesOf(img);
        } catch (const GIFException& e) {
            ADD_FAILURE() << "seed " << seed << " options " << int(options) << ": " << e.what();
            // A write that fails counts as a changed animation and is skipped from the comparison.
            ++changed;
            continue;
        }
        ++checked;
        if (play(before) != play(after)) {
            ++changed;
            // Only the first five mismatches are reported; the final check gives the total.
            if (changed <= 5) ADD_FAILURE() << "seed " << seed << " options " << int(options) << " shows otherwise";
        }
    }
    EXPECT_EQ(changed, 0) << "of " << checked;
}

// A progress handler that deletes, adds or clears frames while they are
// optimised, at each report in turn: the optimisation ends there with a
// silent abort after the ending report at 0 %, and what is left writes and
// reads back whole.
TEST(GifOptimizer, ProgressHandlerThatChangesTheFrames) {
    const std::vector<std::pair<const char*, std::function<void(TGIFImage&)>>> changes = {
        {"delete the first frame", [](TGIFImage& img) { img.DeleteFrame(0); }},
        {"delete the last frame", [](TGIFImage& img) { img.DeleteFrame(img.FrameCount() - 1); }},
        {"reset the image", [](TGIFImage& img) { img.Reset(); }},
        {"add a frame",
         [](TGIFImage& img) {
             auto f = std::make_unique<TGIFSubImage>(&img);
             f->SetBounds(0, 0, 2, 2);
             const TGIFColor ink[] = {{1, 2, 3}};
             f->ColorMap().FromColorTable(ink, 1);
             img.AddFrame(std::move(f));
         }},
    };
    // For each change, at runs 1, 2, 3 and so on. The last round sees fewer reports than at, so
    // the optimisation runs to its end without the change.
    for (const auto& [name, change] : changes)
        for (int at = 1;; ++at) {
            SCOPED_TRACE(testing::Message() << name << " at report " << at);
            // Three frames alike but for one pixel, each with a comment.
            TGIFImage img;
            img.Header().Width = 4;
            img.Header().Height = 4;
            const TGIFColor ink[] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
            for (int i = 0; i < 3; ++i) {
                auto f = std::make_unique<TGIFSubImage>(&img);
                f->SetBounds(0, 0, 4, 4);
                f->ColorMap().FromColorTable(ink, 3);
                // Frame i differs from the others only at pixel i, so merging and cropping have
                // work to do.
                f->Pixels()[std::size_t(i)] = 1;
                auto c = std::make_unique<TGIFCommentExtension>(f.get());
                c->Text = {"note"};
                f->AddExtension(std::move(c));
                img.AddFrame(std::move(f));
            }
            int reports = 0, ended = -1;
            img.OnProgress = [&](const void*, TProgressStage stage, int percent, bool, const std::string&) {
                if (stage == TProgressStage::psEnding) ended = percent;
                // Only running reports are counted; the change happens inside the at-th one.
                if (stage == TProgressStage::psRunning && ++reports == at) change(img);
            };
            bool aborted = false;
            try {
                img.OptimizeFrames(ofCropFrames | ofMergeFrames | ofCleanUp | ofSortColors, rkNone, 8, dkNearest);
            } catch (const cb::rtl::EAbort&) {
                aborted = true;
            }
            img.OnProgress = nullptr;
            // The optimisation aborts exactly when the change ran.
            EXPECT_EQ(aborted, reports >= at);
            EXPECT_EQ(ended, aborted ? 0 : 100);
            // Deleting or resetting can leave no frames, and then there is nothing to write.
            if (img.FrameCount() > 0) {
                const std::string bytes = bytesOf(img);
                TGIFImage back;
                cb::rtl::TStringStream in(bytes);
                back.LoadFromStream(in);
                EXPECT_EQ(back.FrameCount(), img.FrameCount());
            }
            // The run finished before report at, so every report has been tried.
            if (reports < at) break;
        }
}
