// The grid against its plain model (tests/grid/GridModel.h): the fuzzer's
// bytes choose the grid, the operations and their arguments; after every
// operation the grid must agree with the model, or the run aborts with the
// operations so far and what differs. Editors are opened and typed into
// when the first byte is odd.
// Built with Qt, then:
//   ./fuzz_gridmodel corpus_gridmodel /work/main/fuzz/seeds/gridmodel -max_total_time=600 -rss_limit_mb=2048 -timeout=20
#include "fuzz/FuzzApplication.h"
#include "grid/ExtStringGrid.h"
#include "tests/grid/GridModel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace cb::grid::model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    TByteChoices choices(data + 1, size - 1);
    TGridModelRun run(choices, data[0] & 1);
    // A step takes a few bytes: the run ends with them, at most 400 steps.
    for (int step = 0; step < 400 && !choices.Done(); ++step)
        if (!run.Step()) {
            std::fprintf(stderr, "step %d:\n%safter:\n%s", step, run.Failure().c_str(), run.Trace().c_str());
            std::abort();
        }
    return 0;
}
