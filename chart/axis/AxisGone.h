#pragma once
// Thrown out of an axis' own work when a handler it called (a label's text,
// the next label) freed the axis: nothing of the axis runs after it; the
// chart's walk over its axes skips the axis.
namespace cb::chart {

struct TAxisGone {};

}  // namespace cb::chart
