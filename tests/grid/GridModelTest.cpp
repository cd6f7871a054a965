// The grid against a plain model (GridModel.h): seeded random sequences of
// its row, column, merge, hide, filter, paste, cut, sort (from code and by
// header clicks), exchange, move, mark, cell control, fixed part and
// editing operations, compared after every step. A failure prints the
// seed, the operations up to it and what differs. Longer runs:
// fuzz/fuzz_gridmodel.
#include "tests/grid/GridModel.h"

#include <gtest/gtest.h>

using namespace cb::grid;
using namespace cb::grid::model;

namespace {

// Seeds and steps: some thirty thousand steps in all.
constexpr unsigned kSeeds = 200;
constexpr int kSteps = 120;

void RunSeed(unsigned seed, bool editors) {
    TRandomChoices choices(seed);
    TGridModelRun run(choices, editors);
    for (int step = 0; step < kSteps; ++step)
        if (!run.Step()) {
            ADD_FAILURE() << "seed " << seed << (editors ? " (editors)" : "") << ", step " << step << ":\n"
                          << run.Failure() << "after:\n"
                          << run.Trace();
            return;
        }
}

}  // namespace

TEST(GridModel, RandomSequencesHoldAgainstTheModel) {
    for (unsigned seed = 1; seed <= kSeeds; ++seed) RunSeed(seed, false);
}

TEST(GridModel, RandomSequencesWithEditorsOpen) {
    for (unsigned seed = 1001; seed <= 1000 + kSeeds / 5; ++seed) RunSeed(seed, true);
}
