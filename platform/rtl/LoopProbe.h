#pragma once
// Whether the toolkit's loop runs (platform/rtl/CallDepth.h): a turn of the
// loop (MarkTurn) counts as a call only while it does, so code that drives
// the toolkit from outside any loop (start-up, a test's body) is at rest
// between its calls. The toolkit's layer sets the probe; without one no turn
// counts.
namespace cb::rtl {

// Answers whether the toolkit's loop runs on this thread.
using TLoopProbe = bool (*)();
void SetLoopProbe(TLoopProbe probe);

}  // namespace cb::rtl
