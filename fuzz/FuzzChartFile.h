#pragma once
// What the native chart file fuzz targets share: a stored chart is read
// into a chart of 600 x 400 and drawn; a file that is read but takes longer
// than the limit to draw is a finding, as a crash is. Every drawing stops
// at its deadline (chart/core/DrawDeadline.h, a second of the drawing
// thread's processor time), so the limit, CB_FUZZ_DRAW_LIMIT_MS
// milliseconds of that processor time (default 2000), catches a loop that
// does not look at the deadline, or a single step of one that takes long.
// Include it from the target's one source file, after FuzzApplication.h.
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/component/StandardTools.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chartexport/native/NativeChartFile.h"
#include "chartexport/raster/ChartRaster.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline void FuzzRegisterChartTypes() {
    cb::chart::RegisterStandardSeriesTypes();
    cb::chart::RegisterExtendedSeriesTypes();
    cb::chart::RegisterStandardFunctionTypes();
    cb::chart::RegisterStandardToolTypes();
}

inline long FuzzDrawLimitMs() {
    static const long kLimit = [] {
        const char* text = std::getenv("CB_FUZZ_DRAW_LIMIT_MS");
        const long v = text ? std::strtol(text, nullptr, 10) : 0;
        return v > 0 ? v : 2000L;
    }();
    return kLimit;
}

// Reads the file into a chart; when it is read, draws it and aborts when
// drawing takes longer than the limit.
inline void FuzzReadAndDrawChart(const std::string& bytes) {
    // What a load tells the user (an old setting passed over) would wait in
    // a message box: it goes nowhere.
    static const bool quiet = (cb::chart::SetEngineErrorSink([](const std::string&) {}), true);
    (void)quiet;
    cb::chart::TChart chart;
    chart.resize(600, 400);
    cb::rtl::TMemoryStream m;
    m.WriteBuffer(bytes);
    m.SetPosition(0);
    try {
        cb::chartexport::LoadChartFromStream(chart, m);
    } catch (const cb::rtl::Exception&) {
        return;  // refused: the chart is as it was
    }
    auto processorMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    const std::int64_t start = processorMs();
    try {
        (void)cb::chartexport::DrawChartImage(chart, 0, 0, 600, 400);
    } catch (const cb::rtl::Exception&) {
        // a chart may refuse to draw what it holds; it must not take long
    }
    const long ms = long(processorMs() - start);
    if (ms > FuzzDrawLimitMs()) {
        std::fprintf(stderr, "the chart read took %ld ms of processor time to draw at 600 x 400 (limit %ld ms)\n", ms,
                     FuzzDrawLimitMs());
        std::abort();
    }
}
