#pragma once
// One drawing of a chart is bounded by one deadline. The panel starts it
// when a drawing begins (TDrawDeadline); every loop of the drawing (points,
// marks, labels, ticks, legend items, lines of text, slices, gradient
// steps, facets of a solid, pixels of a shadow) asks DrawTimeIsUp() at each
// step and stops once it answers true, and the panel then says on the
// picture that it was cut short. Whatever a chart holds, a drawing so ends
// soon after its limit: the longest single step of any loop (one element,
// cut to the picture) is what it may run over.
//
// The limit is processor time of the drawing thread, so that a loaded
// machine draws a chart more slowly but never cuts it shorter; the clock
// read at each step is the cheap coarse wall clock, which a thread's
// processor time never outruns, and the processor clock is read only when
// the wall clock says the limit may have passed.
#include "chart/core/PlotExceptions.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace cb::chart {

// How long one drawing may take.
inline constexpr std::chrono::milliseconds kDrawTimeLimit{1000};

// The limit the next drawings take (kDrawTimeLimit unless a test set
// another); 0 ends a drawing at the first step of its first loop.
std::chrono::nanoseconds DrawTimeLimit();
void SetDrawTimeLimit(std::chrono::nanoseconds limit);

// A picture a user asked for as a file or a print (an export, a copy to
// the clipboard, a page of a print) is drawn whole or not at all: while a
// TWholeDrawing lives on the thread, drawings take this limit of their own
// in place of the screen's, and one that still runs past it fails with
// EDrawingTooLong (the panel raises it once the drawing has ended).
inline constexpr std::chrono::seconds kWholeDrawTimeLimit{60};
std::chrono::nanoseconds WholeDrawTimeLimit();
void SetWholeDrawTimeLimit(std::chrono::nanoseconds limit);

class EDrawingTooLong : public ChartException {
public:
    using ChartException::ChartException;
};

class TWholeDrawing {
public:
    // outcome: what the failure means for the user ("nothing was written").
    explicit TWholeDrawing(const char* outcome);
    ~TWholeDrawing();
    TWholeDrawing(const TWholeDrawing&) = delete;
    TWholeDrawing& operator=(const TWholeDrawing&) = delete;
    // A TWholeDrawing lives on this thread.
    static bool Asked();
    // The message of a whole drawing that ran past its limit, with the
    // outcome of the innermost TWholeDrawing.
    static std::string TooLongText();

private:
    const char* FOuter;  // static text: the outcome of the one this one hides
};

// The outcomes of a file, a copy and a print that could not be drawn
// whole (an earlier file of the name stays as it was).
inline constexpr const char* kNothingWritten = "nothing was written";
inline constexpr const char* kNothingCopied = "nothing was copied";
inline constexpr const char* kNothingPrinted = "nothing was printed";

// A drawing for the screen (a paint of a window) while a whole drawing is
// under way further up: it takes the screen's limit and says it was cut
// short on its picture, as any screen drawing.
class TScreenDrawing {
public:
    TScreenDrawing();
    ~TScreenDrawing();
    TScreenDrawing(const TScreenDrawing&) = delete;
    TScreenDrawing& operator=(const TScreenDrawing&) = delete;

private:
    int FHidden;
};

// The limit a drawing started now takes: the whole-drawing limit while a
// TWholeDrawing lives, else the screen's.
std::chrono::nanoseconds CurrentDrawTimeLimit();

// The deadline of one drawing, from its construction. A drawing started
// inside another (a chart drawn while another draws) keeps the outer
// deadline. Drawings run on the thread that owns the chart.
class TDrawDeadline {
public:
    explicit TDrawDeadline(std::chrono::nanoseconds limit = CurrentDrawTimeLimit());
    ~TDrawDeadline();
    TDrawDeadline(const TDrawDeadline&) = delete;
    TDrawDeadline& operator=(const TDrawDeadline&) = delete;

    // The drawing ran past its deadline, so its loops stopped.
    bool CutShort() const;

private:
    bool FOuter = false;  // this one started the thread's deadline
};

// True once the drawing under way has run past its deadline (and from then
// on until it ends); false outside a drawing.
bool DrawTimeIsUp();

// The drawing under way on this thread, as a number no other drawing of the
// process had; 0 outside a drawing. What a drawing works out once (stack
// bases) is kept under it.
std::uint64_t DrawingUnderWay();

}  // namespace cb::chart
