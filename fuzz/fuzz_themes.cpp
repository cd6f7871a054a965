// The grid themes file ("themes.ini") as the program reads and uses it:
// each of its first themes lays a small result (members of three depths by
// two measures) out in the pivot grid, which is drawn at 600 x 400. Any
// file is read (or stops at a damaged value) and no theme makes the grid
// take long or much memory. Built with Qt by fuzz/build.sh, then:
//   ./fuzz_themes corpus_themes /work/main/fuzz/seeds/themes -max_total_time=600 -rss_limit_mb=2048 -timeout=10
#include "app/core/query/MDXDisplayManager.h"
#include "app/core/theme/GridTheme.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzScratch.h"
#include "grid/ExtStringGrid.h"
#include "olap/adomd/Adomd.h"
#include "olap/engine/CubeFile.h"
#include "platform/rtl/FileIO.h"
#include "tests/common/TestCubes.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// The tiny test cube's members at depths 1 to 3 by two measures, opened once.
std::shared_ptr<cb::olap::Cellset> Result() {
    static const std::shared_ptr<cb::olap::Cellset> kResult = [] {
        const std::string file = FuzzScratchFolder() + "/tiny.cub";
        cb::olap::WriteCubeFile(*cb::olap::MakeTinyCube(), file);
        auto cellset = std::make_shared<cb::olap::Cellset>();
        cellset->SetActiveConnection("Data Source=\"" + file + "\";Provider=MSOLAP.2;");
        cellset->Open("SELECT {[Measures].[Sales], [Measures].[Orders]} ON COLUMNS, "
                      "CROSSJOIN({[Geography].[All], [Geography].[All].[USA], [Geography].[All].[USA].[Boston]}, "
                      "{[Product].[All].[Bikes]}) ON ROWS FROM [Tiny]");
        return cellset;
    }();
    return kResult;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = FuzzScratchFolder() + "/themes.ini";
    cb::rtl::WriteFileAtomic(path, std::string(reinterpret_cast<const char*>(data), size));
    cb::app::TThemeParser parser;
    parser.LoadFromFile(path);
    const cb::app::TThemeList& themes = *parser.GetThemeList();
    for (int i = 0; i < std::min(themes.GetCount(), 3); ++i) {
        cb::grid::TExtStringGrid grid;
        grid.resize(600, 400);
        cb::app::TMDXDisplayManager layout;
        layout.SetGrid(&grid);
        layout.SetTheme(themes.GetTheme(i));
        layout.SetCellset(Result());
        layout.Render();
        (void)grid.RenderToImage();
    }
    return 0;
}
