#pragma once
// The chart tools the editors offer, registered in the tools registry.
#include <vector>

namespace cb::chart {

struct TToolClass;

// The sixteen tools in their gallery order, then the extra legend.
std::vector<const TToolClass*> StandardToolClasses();

// The sixteen tools in their gallery order, then the extra legend; each
// only once.
void RegisterStandardToolTypes();
void UnregisterStandardToolTypes();

}  // namespace cb::chart
