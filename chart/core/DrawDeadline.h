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
#include <chrono>

namespace cb::chart {

// How long one drawing may take.
inline constexpr std::chrono::milliseconds kDrawTimeLimit{1000};

// The limit the next drawings take (kDrawTimeLimit unless a test set
// another); 0 ends a drawing at the first step of its first loop.
std::chrono::nanoseconds DrawTimeLimit();
void SetDrawTimeLimit(std::chrono::nanoseconds limit);

// The deadline of one drawing, from its construction. A drawing started
// inside another (a chart drawn while another draws) keeps the outer
// deadline. Drawings run on the thread that owns the chart.
class TDrawDeadline {
public:
    explicit TDrawDeadline(std::chrono::nanoseconds limit = DrawTimeLimit());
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

}  // namespace cb::chart
