// The native chart file in its text form ("object TChart" ... "end"), read
// into a chart and drawn at 600 x 400: a refused file leaves nothing to
// draw, a file read must draw within the limit (FuzzChartFile.h). Built
// with Qt by fuzz/build.sh, then (fuzz/charttext.dict names the properties):
//   ./fuzz_charttext corpus_charttext /work/main/fuzz/seeds/charttext -dict=/work/main/fuzz/charttext.dict -max_total_time=600 -rss_limit_mb=2048 -timeout=10
// The libraries FuzzChartFile.h draws on (fuzz/CMakeLists.txt reads this file's includes).
#include "chart/component/Chart.h"
#include "chartexport/native/NativeChartFile.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzChartFile.h"
#include "platform/rtl/Streams.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool kRegistered = (FuzzRegisterChartTypes(), true);
    (void)kRegistered;
    FuzzReadAndDrawChart(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
