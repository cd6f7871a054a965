// The native chart file: its header and text form, a chart with every
// stored property changed from its default carried whole through both
// forms, what a file does not name coming back to its default, and damaged
// files refused with the chart left as it was.
#include "ChartExportTestSupport.h"
#include "FullChart.h"

#include "chart/axis/ChartAxes.h"
#include "chart/component/AxisPanel.h"
#include "chart/component/Chart.h"
#include "chart/component/ExtraLegendTool.h"
#include "chart/component/PieOtherLegend.h"
#include "chart/component/StandardSeries.h"
#include "chart/component/StandardTools.h"
#include "chart/core/ColorPalettes.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/functions/AverageFunction.h"
#include "chart/functions/CustomFunction.h"
#include "chart/functions/ManySeriesFunctions.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/fastline/FastLineSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/line/PointSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/tools/AnnotationTool.h"
#include "chart/tools/ColorLineTool.h"
#include "chart/tools/DrawLineTool.h"
#include "chart/tools/PlotCustomTool.h"
#include "chart/tools/ToolTypes.h"
#include "chartexport/native/ChartProperties.h"
#include "chartexport/native/FileObject.h"
#include "chartexport/native/NativeChartFile.h"
#include "chartexport/native/PropertyIO.h"
#include "chartexport/raster/ChartRaster.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"
#include "tests/common/HeapUse.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace cb::chart;
using namespace cb::chartexport;
using cb::rtl::TMemoryStream;

namespace {

using cetest::EndsChart;
using cetest::FullChart;
using cetest::LoadChart;
using cetest::MakeFontParts;
using cetest::MakeShapeParts;
using cetest::RegisterTypes;
using cetest::SavedChart;

// --- the fields of a settings struct, in declaration order ---

struct AnyField {
    template <class U>
    operator U() const;
};

template <class T, std::size_t N>
constexpr bool TakesFields() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return requires {
            T{(void(I), AnyField{})...};
        };
    }
    (std::make_index_sequence<N>{});
}

template <class T, std::size_t N = 1>
constexpr std::size_t FieldCount() {
    if constexpr (TakesFields<T, N>())
        return FieldCount<T, N + 1>();
    else
        return N - 1;
}

// The fields of s as a tuple of references.
template <class T>
auto Fields(const T& s) {
    constexpr std::size_t kFieldCount = FieldCount<T>();
    static_assert(kFieldCount > 0 && kFieldCount <= 45, "a settings struct of 1 to 45 fields");
    if constexpr (false) {
    } else if constexpr (kFieldCount == 1) {
        auto& [a0] = s;
        return std::tie(a0);
    } else if constexpr (kFieldCount == 2) {
        auto& [a0, a1] = s;
        return std::tie(a0, a1);
    } else if constexpr (kFieldCount == 3) {
        auto& [a0, a1, a2] = s;
        return std::tie(a0, a1, a2);
    } else if constexpr (kFieldCount == 4) {
        auto& [a0, a1, a2, a3] = s;
        return std::tie(a0, a1, a2, a3);
    } else if constexpr (kFieldCount == 5) {
        auto& [a0, a1, a2, a3, a4] = s;
        return std::tie(a0, a1, a2, a3, a4);
    } else if constexpr (kFieldCount == 6) {
        auto& [a0, a1, a2, a3, a4, a5] = s;
        return std::tie(a0, a1, a2, a3, a4, a5);
    } else if constexpr (kFieldCount == 7) {
        auto& [a0, a1, a2, a3, a4, a5, a6] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6);
    } else if constexpr (kFieldCount == 8) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7);
    } else if constexpr (kFieldCount == 9) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8);
    } else if constexpr (kFieldCount == 10) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    } else if constexpr (kFieldCount == 11) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
    } else if constexpr (kFieldCount == 12) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11);
    } else if constexpr (kFieldCount == 13) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12);
    } else if constexpr (kFieldCount == 14) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13);
    } else if constexpr (kFieldCount == 15) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14);
    } else if constexpr (kFieldCount == 16) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15);
    } else if constexpr (kFieldCount == 17) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16);
    } else if constexpr (kFieldCount == 18) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17);
    } else if constexpr (kFieldCount == 19) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18);
    } else if constexpr (kFieldCount == 20) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19);
    } else if constexpr (kFieldCount == 21) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20);
    } else if constexpr (kFieldCount == 22) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21);
    } else if constexpr (kFieldCount == 23) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21,
               a22] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22);
    } else if constexpr (kFieldCount == 24) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23);
    } else if constexpr (kFieldCount == 25) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24);
    } else if constexpr (kFieldCount == 26) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25);
    } else if constexpr (kFieldCount == 27) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26);
    } else if constexpr (kFieldCount == 28) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27);
    } else if constexpr (kFieldCount == 29) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28);
    } else if constexpr (kFieldCount == 30) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29);
    } else if constexpr (kFieldCount == 31) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30);
    } else if constexpr (kFieldCount == 32) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31);
    } else if constexpr (kFieldCount == 33) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31, a32] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32);
    } else if constexpr (kFieldCount == 34) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33);
    } else if constexpr (kFieldCount == 35) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34);
    } else if constexpr (kFieldCount == 36) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35);
    } else if constexpr (kFieldCount == 37) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36);
    } else if constexpr (kFieldCount == 38) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37);
    } else if constexpr (kFieldCount == 39) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38);
    } else if constexpr (kFieldCount == 40) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39);
    } else if constexpr (kFieldCount == 41) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39, a40] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39,
                        a40);
    } else if constexpr (kFieldCount == 42) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39, a40, a41] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39,
                        a40, a41);
    } else if constexpr (kFieldCount == 43) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39, a40, a41, a42] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39,
                        a40, a41, a42);
    } else if constexpr (kFieldCount == 44) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39, a40, a41, a42,
               a43] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39,
                        a40, a41, a42, a43);
    } else if constexpr (kFieldCount == 45) {
        auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
               a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39, a40, a41, a42, a43,
               a44] = s;
        return std::tie(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                        a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39,
                        a40, a41, a42, a43, a44);
    }
}

// Positions of the fields that a and b hold alike.
template <class T>
std::vector<int> SameFields(const T& a, const T& b) {
    const auto fa = Fields(a), fb = Fields(b);
    std::vector<int> same;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((std::get<I>(fa) == std::get<I>(fb) ? same.push_back(int(I)) : void()), ...);
    }
    (std::make_index_sequence<std::tuple_size_v<decltype(fa)>>{});
    return same;
}

// Visits the settings of a and b side by side: the chart's parts, the
// series in order, the tools in order. Skip lists the fields a file does
// not keep (by position).
struct SettingsPair {
    std::string where;
    std::vector<int> same;  // positions of equal fields
    std::vector<int> skip;  // positions never stored
    std::size_t fields = 0;
};

class SettingsWalk {
public:
    std::vector<SettingsPair> pairs;

    template <class T>
    void Add(const std::string& where, const T& a, const T& b, std::vector<int> skip = {}) {
        pairs.push_back({where, SameFields(a, b), std::move(skip), FieldCount<T>()});
    }
    void Pen(const std::string& w, TChartPen& a, TChartPen& b) {
        Add(w + ".Pen", a.cb::gfx::TPen::Settings(), b.cb::gfx::TPen::Settings());
        Add(w + ".ChartPen", a.Settings(), b.Settings());
    }
    void Brush(const std::string& w, cb::gfx::TBrush& a, cb::gfx::TBrush& b) {
        Add(w + ".Brush", a.Settings(), b.Settings(), {2});  // the pattern bitmap is the caller's
    }
    void Font(const std::string& w, TPlotFont& a, TPlotFont& b) {
        Add(w + ".Font", a.cb::gfx::TFont::Settings(), b.cb::gfx::TFont::Settings(),
            {2});  // pixels per inch: the device's
        Add(w + ".PlotFont", a.Settings(), b.Settings());
    }
    void Gradient(const std::string& w, TCustomPlotGradient& a, TCustomPlotGradient& b) {
        // The mid colour a gradient without one remembers (for when it is
        // switched on again) is not stored.
        Add(w + ".Gradient", a.Settings(), b.Settings(),
            a.HasMidColor() || b.HasMidColor() ? std::vector<int>{} : std::vector<int>{3});
    }
    void Shape(const std::string& w, TPlotCustomShape& a, TPlotCustomShape& b) {
        Add(w, a.Settings(), b.Settings());
        Brush(w, a.Brush(), b.Brush());
        Pen(w, a.Pen(), b.Pen());
        Font(w, a.Font(), b.Font());
        Add(w + ".Shadow", a.Shadow().Settings(), b.Shadow().Settings());
        Gradient(w, a.Gradient(), b.Gradient());
    }
    void Axis(const std::string& w, TChartAxis& a, TChartAxis& b) {
        Add(w, a.Settings(), b.Settings(), {0});  // which axis is a depth axis is its class's
        Add(w + ".Title", a.Title().Settings(), b.Title().Settings());
        Font(w + ".Title", a.Title().Font(), b.Title().Font());
        Font(w + ".Labels", a.LabelsFont(), b.LabelsFont());
        for (auto pen : {&TChartAxis::AxisPen, &TChartAxis::Grid, &TChartAxis::MinorGrid, &TChartAxis::Ticks,
                         &TChartAxis::TicksInner, &TChartAxis::MinorTicks})
            Pen(w + ".pen", (a.*pen)(), (b.*pen)());
    }
    void Series(const std::string& w, TChartSeries& a, TChartSeries& b);
    void Tool(const std::string& w, TPlotCustomTool& a, TPlotCustomTool& b);
    void Chart(TChart& a, TChart& b);
};

void SettingsWalk::Series(const std::string& w, TChartSeries& a, TChartSeries& b) {
    Add(w, a.TCustomChartSeries::Settings(), b.TCustomChartSeries::Settings());
    Add(w + ".Series", a.Settings(), b.Settings(), {1});  // the automatic colour is the chart's
    Brush(w, a.Brush(), b.Brush());
    Pen(w, a.Pen(), b.Pen());
    Shape(w + ".Marks", a.Marks(), b.Marks());
    Add(w + ".Marks", a.Marks().Settings(), b.Marks().Settings());
    Add(w + ".Marks.Callout", a.Marks().Callout().Settings(), b.Marks().Callout().Settings());
    Add(w + ".Marks.Callout.Pointer", a.Marks().Callout().TSeriesPointer::Settings(),
        b.Marks().Callout().TSeriesPointer::Settings());
    if (auto* x = dynamic_cast<TCustomBarSeries*>(&a)) {
        auto* y = dynamic_cast<TCustomBarSeries*>(&b);
        Add(w + ".Bar", x->Settings(), y->Settings(), {15});  // the cone's share has no setter
        Gradient(w + ".Bar", x->Gradient(), y->Gradient());
        Pen(w + ".TickLines", x->TickLines(), y->TickLines());
    }
    if (auto* x = dynamic_cast<TCustomSeries*>(&a)) {
        auto* y = dynamic_cast<TCustomSeries*>(&b);
        // A point series keeps its transparency in its pointer.
        Add(w + ".Custom", x->Settings(), y->Settings(),
            dynamic_cast<TPointSeries*>(&a) ? std::vector<int>{10} : std::vector<int>{});
        Add(w + ".Pointer", x->Pointer().Settings(), y->Pointer().Settings());
        Brush(w + ".Pointer", x->Pointer().Brush(), y->Pointer().Brush());
        Pen(w + ".AreaLines", x->AreaLinesPen(), y->AreaLinesPen());
        Pen(w + ".OutLine", x->OutLine(), y->OutLine());
        Add(w + ".Shadow", x->Shadow().Settings(), y->Shadow().Settings());
        Gradient(w + ".Custom", x->Gradient(), y->Gradient());
    }
    if (auto* x = dynamic_cast<TFastLineSeries*>(&a))
        Add(w + ".FastLine", x->Settings(), dynamic_cast<TFastLineSeries*>(&b)->Settings());
    if (auto* x = dynamic_cast<TCircledSeries*>(&a)) {
        auto* y = dynamic_cast<TCircledSeries*>(&b);
        Add(w + ".Circled", x->Settings(), y->Settings());
        Gradient(w + ".Circled", x->Gradient(), y->Gradient());
    }
    if (auto* x = dynamic_cast<TPieSeries*>(&a)) {
        auto* y = dynamic_cast<TPieSeries*>(&b);
        Add(w + ".OtherSlice", x->OtherSlice().Settings(), y->OtherSlice().Settings());
        Add(w + ".Shadow", x->Shadow().Settings(), y->Shadow().Settings());
        if (x->OtherSlice().Legend()) {
            TChartLegend& la = OtherSliceLegend(*x);
            TChartLegend& lb = OtherSliceLegend(*y);
            Shape(w + ".OtherSlice.Legend", la, lb);
            Add(w + ".OtherSlice.Legend.Legend", la.Settings(), lb.Settings());
        }
    }
    if (a.Function()) {
        Add(w + ".Function", a.Function()->Settings(), b.Function()->Settings());
        if (auto* x = dynamic_cast<TCustomPlotFunction*>(a.Function()))
            Add(w + ".Function.Custom", x->Settings(), dynamic_cast<TCustomPlotFunction*>(b.Function())->Settings());
    }
}

void SettingsWalk::Tool(const std::string& w, TPlotCustomTool& a, TPlotCustomTool& b) {
    Brush(w, a.Brush(), b.Brush());
    Pen(w, a.Pen(), b.Pen());
    if (auto* x = dynamic_cast<TColorLineTool*>(&a))
        Add(w + ".ColorLine", x->Settings(), dynamic_cast<TColorLineTool*>(&b)->Settings());
    if (auto* x = dynamic_cast<TAnnotationTool*>(&a)) {
        auto* y = dynamic_cast<TAnnotationTool*>(&b);
        Shape(w + ".Shape", x->Shape(), y->Shape());
        pairs.push_back({w + ".Shape.Place",
                         x->Shape().Bounds() == y->Shape().Bounds() ? std::vector<int>{0} : std::vector<int>{},
                         {},
                         1});
        pairs.push_back(
            {w + ".Shape.CustomPosition",
             x->Shape().CustomPosition() == y->Shape().CustomPosition() ? std::vector<int>{0} : std::vector<int>{},
             {},
             1});
        Add(w + ".Callout", x->Callout().Settings(), y->Callout().Settings());
    }
    if (auto* x = dynamic_cast<TDrawLineTool*>(&a)) {
        auto* y = dynamic_cast<TDrawLineTool*>(&b);
        if (x->Lines().Count() && y->Lines().Count())
            Add(w + ".Line0", x->Lines()[0]->Settings(), y->Lines()[0]->Settings());
    }
}

void SettingsWalk::Chart(TChart& a, TChart& b) {
    const auto& pa = a.TCustomPlotPanel::Settings();
    const auto& pb = b.TCustomPlotPanel::Settings();
    auto panel = [](const TCustomPlotPanel::TSettings& s) {
        return std::tie(s.BorderRound, s.Margins[0], s.Margins[1], s.Margins[2], s.Margins[3], s.MarginUnits,
                        s.PrintMargins, s.PrintProportional, s.PrintResolution, s.View3D, s.Color, s.BevelInner,
                        s.BevelOuter, s.BevelWidth, s.BorderWidth);
    };
    {
        const auto fa = panel(pa), fb = panel(pb);
        std::vector<int> same;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((std::get<I>(fa) == std::get<I>(fb) ? same.push_back(int(I)) : void()), ...);
        }
        (std::make_index_sequence<15>{});
        pairs.push_back({"Panel", same, {}, 15});
    }
    Add("AxisPanel", a.TCustomAxisPanel::Settings(), b.TCustomAxisPanel::Settings(), {5});  // the page shown
    Add("Chart", a.Settings(), b.Settings());
    Add("View3DOptions", a.View3DOptions().Settings(), b.View3DOptions().Settings());
    Add("Shadow", a.Shadow().Settings(), b.Shadow().Settings());
    Pen("Border", a.Border(), b.Border());
    Gradient("Panel", a.Gradient(), b.Gradient());
    Add("BackImage", a.BackImage().Settings(), b.BackImage().Settings());
    const char* titles[] = {"Title", "SubTitle", "Foot", "SubFoot"};
    TChartTitle* ta[] = {&a.Title(), &a.SubTitle(), &a.Foot(), &a.SubFoot()};
    TChartTitle* tb[] = {&b.Title(), &b.SubTitle(), &b.Foot(), &b.SubFoot()};
    for (int i = 0; i < 4; ++i) {
        Shape(titles[i], *ta[i], *tb[i]);
        Add(std::string(titles[i]) + ".Title", ta[i]->Settings(), tb[i]->Settings());
    }
    Shape("Legend", a.Legend(), b.Legend());
    Add("Legend.Legend", a.Legend().Settings(), b.Legend().Settings());
    Add("Legend.Symbol", a.Legend().Symbol().Settings(), b.Legend().Symbol().Settings());
    Shape("Legend.Title", a.Legend().Title(), b.Legend().Title());
    Add("Legend.Title.Text", a.Legend().Title().Settings(), b.Legend().Title().Settings());
    TCustomChartWall* wa[] = {&a.BackWall(), &a.BottomWall(), &a.LeftWall(), &a.RightWall()};
    TCustomChartWall* wb[] = {&b.BackWall(), &b.BottomWall(), &b.LeftWall(), &b.RightWall()};
    for (int i = 0; i < 4; ++i) {
        Shape("Wall" + std::to_string(i), *wa[i], *wb[i]);
        Add("Wall" + std::to_string(i) + ".Wall", wa[i]->Settings(), wb[i]->Settings());
    }
    Axis("BottomAxis", a.BottomAxis(), b.BottomAxis());
    Axis("TopAxis", a.TopAxis(), b.TopAxis());
    Axis("LeftAxis", a.LeftAxis(), b.LeftAxis());
    Axis("RightAxis", a.RightAxis(), b.RightAxis());
    Axis("DepthAxis", a.DepthAxis(), b.DepthAxis());
    Axis("DepthTopAxis", a.DepthTopAxis(), b.DepthTopAxis());
    for (int i = 0; i < std::min(a.CustomAxes().Count(), b.CustomAxes().Count()); ++i)
        Axis("CustomAxis" + std::to_string(i), *a.CustomAxes().AxisAt(i), *b.CustomAxes().AxisAt(i));
    for (int i = 0; i < std::min(a.NumberOfSeries(), b.NumberOfSeries()); ++i)
        Series(a.SeriesAt(i)->Name(), *a.SeriesAt(i), *b.SeriesAt(i));
    const auto toolsA = a.Tools().Items(), toolsB = b.Tools().Items();
    for (std::size_t i = 0; i < std::min(toolsA.size(), toolsB.size()); ++i)
        Tool(toolsA[i]->Name(), *toolsA[i], *toolsB[i]);
}

// --- charts ---

// Every property stored, points included.
TFileObject All(TCustomAxisPanel& chart) {
    return StoreChartObjects(chart, true, true);
}

// The names of the properties (and owned objects) in which a and b differ.
std::string Differences(const TFileObject& a, const TFileObject& b, const std::string& where = "") {
    std::string out;
    std::map<std::string, const TFileValue*> left;
    for (const TFileProperty& p : a.Properties) left[p.Name] = &p.Value;
    for (const TFileProperty& p : b.Properties) {
        const auto it = left.find(p.Name);
        if (it == left.end())
            out += where + p.Name + " (only right) ";
        else if (!(*it->second == p.Value))
            out += where + p.Name + " ";
        if (it != left.end()) left.erase(it);
    }
    for (const auto& [name, v] : left) out += where + name + " (only left) ";
    if (a.Children.size() != b.Children.size()) out += where + "children ";
    for (std::size_t i = 0; i < std::min(a.Children.size(), b.Children.size()); ++i)
        out += Differences(a.Children[i], b.Children[i],
                           where + a.Children[i].ClassName + " " + a.Children[i].Name + ": ");
    return out;
}

// The properties that refer to other objects by name keep their value.
bool IsReference(const std::string& name) {
    return name == "DataSource" || name == "DataSources" || name == "Series" || name == "Legend.Series" ||
           name == "Data";
}

// A value other than v: Booleans turn, numbers step by step (up unless
// the load refused that, then down), colours become another colour, texts
// and lists grow.
TFileValue Changed(const std::string& name, const TFileValue& v, int step) {
    TFileValue out = v;
    const bool colour = name.size() >= 5 && name.compare(name.size() - 5, 5, "Color") == 0;
    switch (v.Kind) {
    case TFileValue::vkBoolean:
        out.Boolean = !v.Boolean;
        break;
    case TFileValue::vkInteger:
        out.Integer = colour ? (v.Integer == 0x123456 ? 0x654321 : 0x123456) : v.Integer + step;
        break;
    case TFileValue::vkDouble:
        out.Double = v.Double + 1.5 * step;
        break;
    case TFileValue::vkString:
        out.Text = v.Text + "é";
        break;
    case TFileValue::vkStrings:
        out.Strings.push_back("line «" + std::to_string(out.Strings.size()) + "»");
        break;
    case TFileValue::vkIntegers:
        if (v.Integers.size() == 4 && name.find("Palette") == std::string::npos)
            for (auto& i : out.Integers) i += 1;  // a rectangle
        else
            out.Integers.push_back(name.find("Palette") == std::string::npos ? 3 : 0x224466);
        break;
    case TFileValue::vkBinary:
        break;
    }
    return out;
}

// The object a refusal names ("TBarSeries Series2: property X: ...") and
// the property.
std::pair<std::string, std::string> Refused(const std::string& message) {
    const std::size_t p = message.find("property ");
    const std::size_t colon = message.find(": ", p);
    std::string object;
    const std::size_t start = message.find("format: ");
    if (start != std::string::npos && p != std::string::npos && p > start + 8)
        object = message.substr(start + 8, p - start - 10);
    return {object, p == std::string::npos ? std::string() : message.substr(p + 9, colon - p - 9)};
}

// Every stored property of the chart changed from its value (a number the
// chart refuses one way is stepped the other way).
void ChangeEverything(TChart& chart) {
    const TFileObject before = All(chart);
    std::map<std::pair<std::string, std::string>, int> steps;
    for (int attempt = 0; attempt < 200; ++attempt) {
        TFileObject changed = before;
        auto change = [&](TFileObject& o, const std::string& object) {
            for (TFileProperty& p : o.Properties)
                if (!IsReference(p.Name)) {
                    const auto it = steps.find({object, p.Name});
                    p.Value = Changed(p.Name, p.Value, it == steps.end() ? 1 : it->second);
                }
        };
        change(changed, "");
        for (TFileObject& c : changed.Children) {
            const std::string object = c.ClassName + (c.Name.empty() ? "" : " " + c.Name);
            change(c, object);
            for (TFileObject& f : c.Children) change(f, object);
        }
        try {
            LoadChartObjects(chart, changed);
            return;
        } catch (const ChartException& e) {
            const auto key = Refused(e.what());
            ASSERT_FALSE(key.second.empty()) << e.what();
            ASSERT_EQ(steps.count(key), 0u) << "refused both ways: " << e.what();
            steps[key] = -1;
        }
    }
    FAIL() << "the chart refused too many changes";
}

TEST(NativeChartFile, HeaderTextFormAndFileNames) {
    RegisterTypes();
    TChart chart;
    // A new chart stores nothing but itself.
    EXPECT_EQ(SavedChart(chart, true), "object TChart\r\nend\r\n");
    const std::string bytes = SavedChart(chart, false);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x60\x30\x57\x01", 4));
    chart.Title().SetCaption("Sales 'North'");
    const std::string text = SavedChart(chart, true);
    EXPECT_EQ(text, "object TChart\r\n  Title.Text = (\r\n    'Sales ''North''')\r\nend\r\n");
    TMemoryStream source, target;
    source.WriteBuffer(SavedChart(chart, false));
    source.SetPosition(0);
    ConvertChartStreamToText(source, target);
    EXPECT_EQ(std::string(target.View()), text);
    TMemoryStream copied;
    source.Clear();
    source.WriteBuffer(text);
    source.SetPosition(0);
    ConvertChartStreamToText(source, copied);  // text is copied
    EXPECT_EQ(std::string(copied.View()), text);
    TMemoryStream junk, out;
    junk.WriteBuffer(std::string("PK\x03\x04"));
    junk.SetPosition(0);
    try {
        ConvertChartStreamToText(junk, out);
        ADD_FAILURE();
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "Wrong *.dza file format");
    }
    const std::string dir = testing::TempDir() + "native/";
    std::filesystem::create_directories(dir);
    SaveChartToFile(chart, dir + "chart", true, false);
    EXPECT_TRUE(std::filesystem::exists(dir + "chart.dza"));
    SaveChartToFile(chart, dir + "chart.bin", true, true);
    EXPECT_TRUE(std::filesystem::exists(dir + "chart.bin"));
}

class NativeForms : public testing::TestWithParam<bool> {};

// What a person changes most: the title, the legend, the bars' shape, the
// 3D view, a wall's gradient, an axis grid, a series' marks.
TEST_P(NativeForms, TitleLegendBarsAndViewComeBack) {
    RegisterTypes();
    TChart chart;
    chart.Title().SetCaption("Revenue by region");
    chart.Legend().SetVisible(false);
    auto* bars = chart.CreateSeries<TBarSeries>();
    bars->SetName("Revenue");
    bars->SetBarStyle(bsPyramid);
    bars->Marks().SetVisible(true);
    bars->Marks().SetStyle(smsValue);
    bars->AddPoint(0, 12, std::string("North"));
    bars->AddPoint(1, 7, std::string("Süd"));
    chart.View3DOptions().SetElevation(320);
    chart.View3DOptions().SetOrthogonal(false);
    chart.BackWall().Gradient().SetVisible(true);
    chart.BackWall().Gradient().SetStartColor(0x00FF00);
    chart.LeftAxis().Grid().SetStyle(cb::gfx::psDot);
    chart.BottomAxis().Title().SetCaption("Region");

    TChart back;
    back.Foot().SetCaption("replaced by the file");
    LoadChart(back, SavedChart(chart, GetParam()));
    EXPECT_EQ(back.Title().Text(), std::vector<std::string>{"Revenue by region"});
    EXPECT_TRUE(back.Foot().Text().empty());
    EXPECT_FALSE(back.Legend().Visible());
    ASSERT_EQ(back.NumberOfSeries(), 1);
    auto* b = dynamic_cast<TBarSeries*>(back.SeriesAt(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Name(), "Revenue");
    EXPECT_EQ(b->BarStyle(), bsPyramid);
    EXPECT_TRUE(b->Marks().Visible());
    EXPECT_EQ(b->Marks().Style(), smsValue);
    EXPECT_EQ(b->PointLabel(1), "Süd");
    EXPECT_EQ(b->YValues().Value(0), 12);
    EXPECT_EQ(back.View3DOptions().Elevation(), 320);
    EXPECT_FALSE(back.View3DOptions().Orthogonal());
    ASSERT_NE(back.BackWall().GradientIfAny(), nullptr);
    EXPECT_TRUE(back.BackWall().Gradient().Visible());
    EXPECT_EQ(back.BackWall().Gradient().StartColor(), 0x00FF00u);
    EXPECT_EQ(back.LeftAxis().Grid().Style(), cb::gfx::psDot);
    EXPECT_EQ(back.BottomAxis().Title().Caption(), "Region");
}

// A palette chosen for a chart is stored and applied again when the chart
// is read back: a series added then takes the palette's first colour.
TEST_P(NativeForms, ChosenPaletteComesBack) {
    RegisterTypes();
    TChart chart;
    ApplyColorPalette(chart, 4);
    EXPECT_EQ(chart.ColorPaletteIndex(), 4);
    TChart back;
    LoadChart(back, SavedChart(chart, GetParam()));
    EXPECT_EQ(back.ColorPaletteIndex(), 4);
    EXPECT_EQ(back.ColorPalette(), ColorPaletteColors(4));
    EXPECT_EQ(back.CreateSeries<TBarSeries>()->SeriesColor(), 0xFF0000u);
}

// An annotation's box is kept whole: its bevel, gradient, corner style,
// see-through fill, shadow, size and place.
TEST_P(NativeForms, AnnotationBoxComesBackWhole) {
    RegisterTypes();
    TChart chart;
    auto* note = new TRectangleTool();
    chart.Tools().AddTool(note);
    note->SetName("Note");
    TPlotShapePosition& box = note->Shape();
    box.SetBevel(bcLowered);
    box.SetBevelWidth(4);
    box.SetShapeStyle(fosRoundRectangle);
    box.SetTransparency(30);
    box.SetColor(0x336699);
    box.Gradient().SetVisible(true);
    box.Gradient().SetEndColor(0x00FF00);
    box.Shadow().SetSize(5);
    box.Shadow().SetColor(0x0000AA);
    box.Pen().SetWidth(3);
    box.SetLeft(40);
    box.SetTop(60);
    note->SetWidth(120);

    TChart back;
    LoadChart(back, SavedChart(chart, GetParam()));
    ASSERT_EQ(back.Tools().Count(), 1);
    auto* b = dynamic_cast<TRectangleTool*>(back.Tools().Items()[0]);
    ASSERT_NE(b, nullptr);
    const TPlotShapePosition& got = b->Shape();
    EXPECT_EQ(got.Settings(), box.Settings());
    EXPECT_EQ(got.Bounds(), box.Bounds());
    EXPECT_TRUE(got.CustomPosition());
    EXPECT_EQ(got.Pen().Width(), 3);
    ASSERT_NE(got.GradientIfAny(), nullptr);
    EXPECT_EQ(got.GradientIfAny()->Settings(), box.Gradient().Settings());
    ASSERT_NE(got.ShadowIfAny(), nullptr);
    EXPECT_EQ(got.ShadowIfAny()->Settings(), box.Shadow().Settings());
    EXPECT_EQ(b->Width(), 120);
}

TEST_P(NativeForms, ChartWithEveryPropertyChangedComesBackWhole) {
    std::unique_ptr<TChart> chart = FullChart();
    ChangeEverything(*chart);
    if (HasFatalFailure()) return;

    // Each stored property took its new value...
    auto fresh = FullChart();
    const TFileObject changed = All(*chart), original = All(*fresh);
    ASSERT_EQ(changed.Children.size(), original.Children.size());
    auto expectChanged = [&](const TFileObject& now, const TFileObject& was, const std::string& object) {
        for (const TFileProperty& p : was.Properties)
            if (!IsReference(p.Name) && p.Value.Kind != TFileValue::vkBinary) {
                const TFileValue* v = now.Find(p.Name);
                // A box's place is kept only while it has one of its own.
                if (!v && (p.Name.ends_with("Left") || p.Name.ends_with("Top"))) continue;
                // The page is held to the pages the active series fill.
                if (p.Name == "Page" && chart->NumPages() == 1) continue;
                ASSERT_NE(v, nullptr) << object << " " << p.Name;
                EXPECT_FALSE(*v == p.Value) << object << " " << p.Name << " kept its value";
            }
    };
    expectChanged(changed, original, "chart");
    for (std::size_t i = 0; i < original.Children.size(); ++i)
        expectChanged(changed.Children[i], original.Children[i], original.Children[i].ClassName);
    // ...and no setting of the chart's parts was left as it was (but those
    // a file does not keep).
    SettingsWalk walk;
    walk.Chart(*chart, *fresh);
    std::size_t checked = 0;
    for (const SettingsPair& p : walk.pairs) {
        checked += p.fields;
        for (int same : p.same)
            EXPECT_NE(std::find(p.skip.begin(), p.skip.end(), same), p.skip.end())
                << p.where << ": field " << same << " of " << p.fields << " is not stored";
    }
    EXPECT_GT(checked, 1000u);

    // Saved and loaded into another chart, everything comes back.
    TChart back;
    LoadChart(back, SavedChart(*chart, GetParam()));
    EXPECT_EQ(Differences(All(back), changed), "");
    SettingsWalk same;
    same.Chart(*chart, back);
    for (const SettingsPair& p : same.pairs) EXPECT_EQ(p.same.size(), p.fields) << p.where << " differs after loading";
    TChartSeries* backAverage = SeriesNamed(back, "Average");
    ASSERT_NE(backAverage, nullptr);
    EXPECT_EQ(backAverage->DataSources(), std::vector<TChartSeries*>{back.SeriesAt(0)});
    EXPECT_EQ(SeriesNamed(back, "Sum")->DataSources(), (std::vector<TChartSeries*>{back.SeriesAt(0), backAverage}));
}

TEST_P(NativeForms, WhatTheFileDoesNotNameGetsItsDefault) {
    std::unique_ptr<TChart> chart = FullChart();
    ChangeEverything(*chart);
    if (HasFatalFailure()) return;
    chart->Gradient().SetVisible(true);
    chart->Title().Font().Shadow().SetSize(4);
    RegisterTypes();
    TChart plain;
    LoadChart(*chart, SavedChart(plain, GetParam()));
    EXPECT_EQ(Differences(All(*chart), All(plain)), "");
    EXPECT_EQ(chart->GradientIfAny(), nullptr);
    EXPECT_EQ(chart->Title().Font().ShadowIfAny(), nullptr);
    EXPECT_EQ(chart->NumberOfSeries(), 0);
    EXPECT_EQ(chart->Tools().Count(), 0);
    EXPECT_EQ(chart->CustomAxes().Count(), 0);
}

// --- every stored number held to its range ---

// The stored object at path (child indexes from the chart).
template <class O>
O& ObjectAt(O& root, const std::vector<std::size_t>& path) {
    O* o = &root;
    for (std::size_t i : path) o = &o->Children.at(i);
    return *o;
}

// A file of the object at path alone, with only its counts (of custom
// labels and drawn lines), and the custom axes objects refer to by place;
// and where the object is in it.
std::pair<TFileObject, std::vector<std::size_t>> OneObjectFile(const TFileObject& all,
                                                               const std::vector<std::size_t>& path) {
    auto counts = [](const TFileObject& o) {
        TFileObject out = o;
        out.Children.clear();
        std::erase_if(out.Properties, [](const TFileProperty& p) { return !p.Name.ends_with(".Count"); });
        return out;
    };
    TFileObject file = counts(all);
    if (!path.empty()) file.ClassName = "TAxisPanel";
    for (const TFileObject& c : all.Children)
        if (c.ClassName == "TChartAxis") file.Children.push_back(counts(c));
    std::vector<std::size_t> at = path;
    if (!path.empty() && all.Children[path[0]].ClassName != "TChartAxis") {
        at[0] = file.Children.size();
        file.Children.push_back(counts(all.Children[path[0]]));
        for (const TFileObject& f : all.Children[path[0]].Children) file.Children.back().Children.push_back(counts(f));
    }
    return {std::move(file), at};
}

// The object's property name set to value.
void SetProperty(TFileObject& o, const std::string& name, const TFileValue& value) {
    for (TFileProperty& p : o.Properties)
        if (p.Name == name) return void(p.Value = value);
    o.Properties.push_back({name, value});
}

// The values at the ends of a bound (a range with a hole has ends beside
// it too), and those just beyond them (none beyond the largest double).
std::vector<double> Ends(const TStoredBound& b) {
    if (b.Kind == TStoredBound::bkColor) return {0, 0xFFFFFF, cb::gfx::clNone, cb::gfx::clDefault};
    if (b.Except == b.Except) return {b.Low, std::nextafter(b.Except, b.Low), std::nextafter(b.Except, b.High), b.High};
    return {b.Low, b.High};
}
// A count of custom labels or drawn lines, whose items are read after it.
bool IsCount(const TStoredBound& b) {
    return b.Name.ends_with(".Count");
}
std::vector<double> Beyond(const TStoredBound& b) {
    if (b.Kind == TStoredBound::bkColor) return {0x1000000, 0x20000001};
    if (b.Kind == TStoredBound::bkWhole) return {b.Low - 1, b.High + 1};
    std::vector<double> out;
    const double max = std::numeric_limits<double>::max();
    if (b.Low > -max) out.push_back(b.Low > 0 ? 0 : b.Low - std::max(1e-6, std::fabs(b.Low) * 1e-6));
    if (b.High < max) out.push_back(b.High + std::max(1e-6, std::fabs(b.High) * 1e-6));
    if (b.Except == b.Except) out.push_back(b.Except);
    return out;
}

// The file in one of its two forms, read into the chart.
void LoadForm(TCustomAxisPanel& chart, const TFileObject& file, bool text) {
    LoadChart(chart, text ? WriteFileText(file) : std::string("\x60\x30\x57\x01", 4) + WriteFileBinary(file));
}

// Reads one stored object's properties as the file's reader does, into a
// scratch object of its class: the chart, a custom axis, a series, its
// function or a tool, in a chart with two custom axes. Throws EFileFormat
// naming what it refuses.
class TObjectReader {
public:
    TObjectReader() {
        FChart.CustomAxes().Add();
        FChart.CustomAxes().Add();
    }
    void Read(const TFileObject& o, bool function) {
        TPropertyIO io(o);
        if (IsChartClass(o.ClassName)) {
            DescribeChart(io, FChart);
            DescribeChartReferences(io, FChart);
        } else if (o.ClassName == "TChartAxis") {
            DescribeAxis(io, *FChart.CustomAxes().AxisAt(0));
        } else if (function) {
            DescribeFunction(io, *CreateFunction(o.ClassName));
        } else if (const TSeriesClass* cls = FindSeriesClassByName(o.ClassName)) {
            FChart.FreeSeriesOfClass();
            DescribeSeries(io, *FChart.AdoptSeries(cls->Create()), false);
        } else {
            std::unique_ptr<TPlotCustomTool> tool = CreateTool(o.ClassName);
            ASSERT_NE(tool, nullptr) << o.ClassName;
            TPlotCustomTool* t = tool.get();
            FChart.Tools().Clear();
            FChart.Tools().AddTool(tool.release());
            DescribeTool(io, *t);
        }
    }

private:
    static bool IsChartClass(const std::string& name) { return name == "TChart"; }
    TChart FChart;
};

// Every number a chart file holds, of every object the file can name
// (the registered series, functions and tools, custom axes and labels), is
// read at both ends of its range and refused just beyond either end,
// naming it: the table comes from the stored properties themselves. Each
// object's file is read with all its numbers at one end at once, in both
// forms, and refused in both forms with its first number beyond an end;
// every number beyond each end is refused by the reading of its object.
TEST(NativeChartFile, EveryStoredNumberIsHeldToItsRange) {
    std::unique_ptr<TChart> chart = FullChart();
    const std::vector<TStoredObjectBounds> table = StoredChartBounds(*chart);
    const TFileObject all = All(*chart);

    // The table names every number the chart stores.
    std::size_t bounds = 0;
    for (const TStoredObjectBounds& object : table) {
        std::set<std::string> named;
        for (const TStoredBound& b : object.Bounds) named.insert(b.Name);
        bounds += object.Bounds.size();
        const TFileObject& stored = ObjectAt(all, object.Path);
        for (const TFileProperty& p : stored.Properties) {
            const TFileValue::TKind k = p.Value.Kind;
            if (k == TFileValue::vkInteger || k == TFileValue::vkDouble || k == TFileValue::vkIntegers) {
                EXPECT_TRUE(named.count(p.Name)) << stored.ClassName << " " << stored.Name << ": " << p.Name;
            }
        }
    }
    EXPECT_GT(bounds, 1000u);

    TChart back;
    TAxisPanel panel;
    TObjectReader reader;
    for (const TStoredObjectBounds& object : table) {
        const TFileObject& stored = ObjectAt(all, object.Path);
        const auto [base, at] = OneObjectFile(all, object.Path);
        // Another object than the chart is read into a plain axis panel,
        // which reads faster.
        TCustomAxisPanel& target = object.Path.empty() ? static_cast<TCustomAxisPanel&>(back) : panel;
        const std::string where = stored.ClassName + " " + stored.Name + ": ";
        auto value = [&](const TStoredBound& b, double v) {
            const TFileValue* old = stored.Find(b.Name);
            if (old && old->Kind == TFileValue::vkIntegers)
                return TFileValue::Of(std::vector<std::int64_t>(old->Integers.size() == 4 ? 4 : 1, std::int64_t(v)));
            return b.Kind == TStoredBound::bkReal ? TFileValue::Of(v) : TFileValue::Of(std::int64_t(v));
        };
        // Each end for all numbers at once (but the counts), in both forms;
        // a colour takes its four ends by turns, two per end of the others.
        for (std::size_t end = 0; end < 4; ++end) {
            TFileObject file = base;
            for (const TStoredBound& b : object.Bounds) {
                if (IsCount(b)) continue;
                const std::vector<double> ends = Ends(b);
                SetProperty(ObjectAt(file, at), b.Name, value(b, ends[(ends.size() == 2 ? end / 2 : end)]));
            }
            const bool text = end % 2 == 1;
            try {
                LoadForm(target, file, text);
            } catch (const ChartException& e) {
                ADD_FAILURE() << where << "end " << end << (text ? " (text)" : " (binary)") << ": " << e.what();
            }
        }
        // A count at either end, read by its object.
        for (const TStoredBound& b : object.Bounds)
            if (IsCount(b))
                for (double v : Ends(b)) {
                    TFileObject o = ObjectAt(base, at);
                    SetProperty(o, b.Name, value(b, v));
                    EXPECT_NO_THROW(reader.Read(o, at.size() == 2)) << where << b.Name << " = " << v;
                }
        // Beyond each end, one number at a time.
        bool filed = false;
        for (const TStoredBound& b : object.Bounds)
            for (double v : Beyond(b)) {
                TFileObject file = base;
                TFileObject& o = ObjectAt(file, at);
                SetProperty(o, b.Name, value(b, v));
                const std::string named = "property " + b.Name + ": ";
                try {
                    reader.Read(o, at.size() == 2);
                    ADD_FAILURE() << where << b.Name << " = " << v << " was read";
                } catch (const EFileFormat& e) {
                    EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << where << e.what();
                }
                if (filed) continue;
                filed = true;
                for (bool text : {false, true}) try {
                        LoadForm(target, file, text);
                        ADD_FAILURE() << where << b.Name << " = " << v << " was read from the file";
                    } catch (const ChartException& e) {
                        EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << where << e.what();
                    }
            }
    }
}

// --- every stored property of every class, away from its default and at
// its ends ---

// The stored tree with every number of every object at an end (end 0 the
// low one, 3 the high one; 1 and 2 beside a hole of the range, other
// numbers keeping theirs), counts but.
TFileObject AtEnds(const TFileObject& all, const std::vector<TStoredObjectBounds>& table, int end) {
    TFileObject out = all;
    for (const TStoredObjectBounds& object : table) {
        TFileObject& o = ObjectAt(out, object.Path);
        for (const TStoredBound& b : object.Bounds) {
            if (IsCount(b)) continue;
            const std::vector<double> ends = Ends(b);
            if ((end == 1 || end == 2) && ends.size() != 4) continue;
            const double v = ends.size() == 4 ? ends[std::size_t(end)] : ends[end < 2 ? 0 : 1];
            const TFileValue* old = o.Find(b.Name);
            if (!old) continue;
            TFileValue nv = *old;
            if (old->Kind == TFileValue::vkIntegers)
                for (std::int64_t& i : nv.Integers) i = std::int64_t(v);
            else if (b.Kind == TStoredBound::bkReal)
                nv = TFileValue::Of(v);
            else
                nv = TFileValue::Of(std::int64_t(v));
            SetProperty(o, b.Name, nv);
        }
    }
    return out;
}

// The stored tree with every switch that keeps a part from drawing turned
// on (a series' Active, each part's Visible, the axes' and their labels',
// the labels' automatic style), so that the numbers at their ends are drawn
// with what they work with: a logarithmic base on a logarithmic axis with
// its labels, a grouped pie with its other slice, marks and pointers on
// every point. With linear, the axes are linear, the series' values dates
// and the axes' maxima fixed, so that dates show on the axes to their ends.
TFileObject Drawn(TFileObject o, bool linear) {
    for (TFileProperty& p : o.Properties) {
        const std::string last = p.Name.substr(p.Name.rfind('.') + 1);
        if (last == "LabelStyle") p.Value = TFileValue::Of(std::int64_t(talAuto));
        if (p.Value.Kind != TFileValue::vkBoolean) continue;
        if (last == "Active" || last == "Visible" || last == "AxisVisible" || last == "Labels") p.Value.Boolean = true;
        if (linear && last == "Logarithmic") p.Value.Boolean = false;
        if (linear && (last == "DateTime" || last == "AutomaticMaximum")) p.Value.Boolean = last == "DateTime";
    }
    for (TFileObject& c : o.Children) c = Drawn(std::move(c), linear);
    return o;
}

// Every stored property of every registered series, tool and function
// class, of custom axes and of both panel classes, taken from the file's own
// tables: set away from its default, and with every number at each end of
// its range (the ends beside a hole too), the chart is read, drawn, written
// in both forms and read back as it was, twice. Whatever it holds, what is
// read is drawn (each drawing within its deadline, shortened here: the
// test is of what is stored) and what is written is read.
TEST(NativeChartFile, EveryStoredPropertyAtItsEndsComesBackAndDraws) {
    SetDrawTimeLimit(std::chrono::milliseconds(100));
    auto limit = cb::rtl::OnScopeExit([] { SetDrawTimeLimit(kDrawTimeLimit); });
    std::unique_ptr<TChart> chart = EndsChart();
    const TFileObject made = All(*chart);
    ChangeEverything(*chart);
    if (HasFatalFailure()) return;
    const TFileObject away = All(*chart);
    const std::vector<TStoredObjectBounds> table = StoredChartBounds(*chart);
    std::vector<std::pair<std::string, TFileObject>> variants = {
        {"away from its default", away},
        {"at the low end", AtEnds(away, table, 0)},
        {"below the hole", AtEnds(away, table, 1)},
        {"above the hole", AtEnds(away, table, 2)},
        {"at the high end", AtEnds(away, table, 3)},
    };
    variants.emplace_back("as made, everything drawn on linear axes", Drawn(made, true));
    for (std::size_t i = 0, n = variants.size() - 1; i < n; ++i) {
        variants.emplace_back(variants[i].first + ", everything drawn", Drawn(variants[i].second, false));
        if (!variants[i].first.ends_with("hole"))
            variants.emplace_back(variants[i].first + ", everything drawn on linear axes",
                                  Drawn(variants[i].second, true));
    }
    // What the test covers: the classes, their properties and numbers.
    std::set<std::string> classes{"TAxisPanel"};
    std::size_t properties = 0, numbers = 0;
    std::function<void(const TFileObject&)> count = [&](const TFileObject& o) {
        classes.insert(o.ClassName);
        properties += o.Properties.size();
        for (const TFileObject& c : o.Children) count(c);
    };
    count(away);
    for (const TStoredObjectBounds& o : table) numbers += o.Bounds.size();

    for (const auto& [what, stored] : variants) {
        SCOPED_TRACE(what);
        // Everything drawn with every number at an end (marks, pointers,
        // titles and labels of a thousand pixels, with their effects, on
        // every point of every series) is read too: its drawing stops at
        // the deadline.
        try {
            LoadChartObjects(*chart, stored);
        } catch (const ChartException& e) {
            ADD_FAILURE() << "refused: " << e.what();
            continue;
        }
        {
            // The points as read: drawing adds none that is stored (a pie's
            // grouped points are drawn, not kept).
            std::vector<int> points;
            for (int i = 0; i < chart->NumberOfSeries(); ++i) points.push_back(chart->SeriesAt(i)->PointCount());
            (void)DrawChartImage(*chart, 0, 0, 240, 160);
            const TFileObject now = All(*chart);
            for (bool text : {false, true}) {
                SCOPED_TRACE(text ? "text" : "binary");
                TChart back;
                try {
                    LoadChart(back, SavedChart(*chart, text));
                } catch (const ChartException& e) {
                    ADD_FAILURE() << e.what();
                    continue;
                }
                for (int i = 0; i < back.NumberOfSeries(); ++i)
                    EXPECT_EQ(back.SeriesAt(i)->PointCount(), points[std::size_t(i)]) << back.SeriesAt(i)->Name();
                // Compared as read: a drawing cut short at its deadline
                // leaves what drawing sets (a pointer's gradient takes the
                // colour of the last point drawn) wherever it stopped.
                EXPECT_EQ(Differences(All(back), now), "");
                SettingsWalk same;
                same.Chart(*chart, back);
                for (const SettingsPair& p : same.pairs)
                    for (std::size_t f = 0; f < p.fields; ++f)
                        EXPECT_TRUE(std::count(p.same.begin(), p.same.end(), int(f)) ||
                                    std::count(p.skip.begin(), p.skip.end(), int(f)))
                            << p.where << ": field " << f << " differs after loading";
                (void)DrawChartImage(back, 0, 0, 240, 160);
            }
        }
        // The axis panel, with the same series and tools.
        TFileObject panelStored = stored;
        panelStored.ClassName = "TAxisPanel";
        TAxisPanel panel;
        const TFileObject panelAll = All(panel);
        std::erase_if(panelStored.Properties, [&](const TFileProperty& p) { return !panelAll.Find(p.Name); });
        try {
            LoadChartObjects(panel, panelStored);
            (void)DrawChartImage(panel, 0, 0, 240, 160);
            TAxisPanel back;
            LoadChart(back, SavedChart(panel, true));
            EXPECT_EQ(Differences(All(back), All(panel)), "");
        } catch (const ChartException& e) {
            ADD_FAILURE() << "the axis panel: " << e.what();
        }
    }
    std::cout << "covered " << classes.size() << " classes, " << properties << " stored properties, " << numbers
              << " of them numbers at each end\n";
    EXPECT_GT(classes.size(), 30u);
}

INSTANTIATE_TEST_SUITE_P(Forms, NativeForms, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Text" : "Binary"; });

TEST(NativeChartFile, PointsSourcesAndHorizontalBars) {
    RegisterTypes();
    TChart chart;
    auto* a = chart.CreateSeries<TLineSeries>();
    a->SetName("A");
    a->AddPoint(1, 10, std::string(300, 'L'));
    a->AddPoint(3, -20, std::nullopt, 0x00FF00);
    a->AddNullPoint(7, 0);
    auto* b = chart.CreateSeries<TBarSeries>();
    b->SetName("B");
    b->SetOrientation(boHorizontal);
    b->AddPoint(5, 1);
    b->AddPoint(6, 2);
    auto* c = chart.CreateSeries<TLineSeries>();
    c->SetName("C");
    c->SetDataSource(a);
    TChart back;
    LoadChart(back, SavedChart(chart, false));
    ASSERT_EQ(back.NumberOfSeries(), 3);
    TChartSeries* ba = back.SeriesAt(0);
    EXPECT_EQ(ba->PointCount(), 3);
    EXPECT_EQ(ba->PointLabel(0).size(), 300u);
    EXPECT_EQ(ba->StoredPointColor(1), 0x00FF00u);
    EXPECT_TRUE(ba->IsEmptyPoint(2));
    auto* bb = dynamic_cast<TBarSeries*>(back.SeriesAt(1));
    ASSERT_NE(bb, nullptr);
    EXPECT_EQ(bb->Orientation(), boHorizontal);
    EXPECT_EQ(bb->XValues().Value(1), 6);
    EXPECT_EQ(back.SeriesAt(2)->DataSource(), ba);
    EXPECT_EQ(back.SeriesAt(2)->PointCount(), 3);
    // Without data only the settings travel.
    LoadChart(back, SavedChart(chart, false, false));
    EXPECT_EQ(back.SeriesAt(0)->PointCount(), 0);
    EXPECT_EQ(back.SeriesAt(1)->PointCount(), 0);
}

// The marks of single points with a look of their own travel with the
// chart file, in both forms; the loaded ones outlive clearing the series,
// while those a program sets go with the points. Marks without such items
// store none.
TEST(NativeChartFile, MarkItemsComeBackAndOutliveClearing) {
    RegisterTypes();
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        TChart chart;
        auto* bars = chart.CreateSeries<TBarSeries>();
        bars->SetName("Series1");
        for (double v : {3, 1, 2}) bars->AddValue(v);
        bars->Marks().PointItem(0).SetColor(0x123456);
        bars->Marks().PointItem(1).SetTransparent(true);
        bars->Marks().PointItem(2).Font().SetSize(14);
        auto* plain = chart.CreateSeries<TLineSeries>();
        plain->SetName("Series2");
        plain->AddValue(1);
        const std::string saved = SavedChart(chart, true);
        const std::size_t first = saved.find("Items");
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(saved.find("Items", first + 1), std::string::npos);

        TChart back;
        LoadChart(back, SavedChart(chart, text));
        ASSERT_EQ(back.NumberOfSeries(), 2);
        TSeriesMarks& marks = back.SeriesAt(0)->Marks();
        ASSERT_EQ(marks.Items().Count(), 3);
        EXPECT_EQ(marks.PointItem(0).Color(), TColor(0x123456));
        EXPECT_TRUE(marks.PointItem(1).Transparent());
        EXPECT_FALSE(marks.PointItem(0).Transparent());
        EXPECT_EQ(marks.PointItem(2).Font().Size(), 14);
        EXPECT_EQ(back.SeriesAt(1)->Marks().Items().Count(), 0);
        EXPECT_EQ(back.SeriesAt(0)->PointCount(), 3);
        back.SeriesAt(0)->RemoveAllPoints();
        EXPECT_EQ(marks.Items().Count(), 3);
        EXPECT_EQ(marks.PointItem(0).Color(), TColor(0x123456));
        bars->RemoveAllPoints();
        EXPECT_EQ(bars->Marks().Items().Count(), 0);
    }
}

// The texts a program gives the values (OnGetValueText), which marks and
// the legend show, come back with the points; values shown in the series'
// own format store no texts.
TEST(NativeChartFile, ValueTextsAProgramGivesComeBack) {
    RegisterTypes();
    TChart chart;
    auto* bars = chart.CreateSeries<TBarSeries>();
    bars->SetName("Bars");
    bars->SetValueFormat("0.0");
    bars->AddValue(1.5, "North");
    bars->AddValue(2, "South");
    bars->AddNullValue("East");
    EXPECT_EQ(SavedChart(chart, true).find("ValueTexts"), std::string::npos);
    bars->OnGetValueText = [](TChartSeries*, int index, std::string& text) {
        if (index == 0) text = "€ 1.50";
        if (index == 2) text = "";
    };
    for (bool text : {false, true}) {
        TChart back;
        LoadChart(back, SavedChart(chart, text));
        TChartSeries* b = back.SeriesAt(0);
        EXPECT_EQ(b->ValueText(0), "€ 1.50");
        EXPECT_EQ(b->ValueText(1), "2.0");
        EXPECT_EQ(b->ValueText(2), "");
        EXPECT_EQ(b->BuildMarkText(0), bars->BuildMarkText(0));
        EXPECT_EQ(SavedChart(back, true), SavedChart(chart, true));
    }
    // Without the points, no texts.
    EXPECT_EQ(SavedChart(chart, true, false).find("ValueTexts"), std::string::npos);
}

// A stored text stays with its value: an edited value shows in the
// series' format, and after a point goes the texts follow their values.
TEST(NativeChartFile, ValueTextsStayWithTheirValues) {
    RegisterTypes();
    TChart chart;
    auto* bars = chart.CreateSeries<TBarSeries>();
    bars->SetValueFormat("0");
    for (int v : {1000, 2000, 3000}) bars->AddValue(v);
    bars->OnGetValueText = [](TChartSeries* s, int index, std::string& text) {
        text = "$" + std::to_string(int(s->MandatoryValue(index)));
    };
    TChart back;
    LoadChart(back, SavedChart(chart, false));
    TChartSeries* b = back.SeriesAt(0);
    EXPECT_EQ(b->ValueText(1), "$2000");
    b->YValues().SetValue(1, 5);
    EXPECT_EQ(b->ValueText(1), "5");
    b->DeletePoint(0);
    EXPECT_EQ(b->ValueText(0), "5");
    EXPECT_EQ(b->ValueText(1), "$3000");
    b->AddValue(1000);
    EXPECT_EQ(b->ValueText(2), "$1000");
}

// Classes of a program's own, derived from registered ones.
class TOwnLineSeries : public TLineSeries {};
class TOwnAverage : public TAveragePlotFunction {};
class TOwnNote : public TRectangleTool {};

// An object of a class derived from a registered one is stored under the
// nearest registered class it derives from, and read back as that class.
TEST(NativeChartFile, DerivedClassesAreStoredAsTheirNearestRegisteredClass) {
    RegisterTypes();
    TChart chart;
    auto* source = chart.CreateSeries<TLineSeries>();
    source->SetName("Source");
    source->AddValue(4);
    source->AddValue(8);
    auto* own = chart.CreateSeries<TOwnLineSeries>();
    own->SetName("Own");
    own->SetSeriesColor(0x123456);
    own->AttachFunction(std::make_unique<TOwnAverage>());
    own->SetDataSource(source);
    auto* note = new TOwnNote;
    chart.Tools().AddTool(note);
    note->SetText("note");
    const TFileObject stored = StoreChartObjects(chart, true, false);
    std::vector<std::string> classes;
    for (const TFileObject& child : stored.Children) {
        classes.push_back(child.ClassName);
        for (const TFileObject& f : child.Children) classes.push_back(f.ClassName);
    }
    EXPECT_EQ(classes,
              (std::vector<std::string>{"TLineSeries", "TLineSeries", "TAveragePlotFunction", "TRectangleTool"}));
    for (bool text : {false, true}) {
        TChart back;
        LoadChart(back, SavedChart(chart, text));
        ASSERT_EQ(back.NumberOfSeries(), 2);
        EXPECT_EQ(typeid(*back.SeriesAt(1)), typeid(TLineSeries));
        EXPECT_EQ(back.SeriesAt(1)->SeriesColor(), 0x123456u);
        ASSERT_NE(dynamic_cast<TAveragePlotFunction*>(back.SeriesAt(1)->Function()), nullptr);
        EXPECT_EQ(back.SeriesAt(1)->YValues().Value(0), 6);
        ASSERT_EQ(back.Tools().Count(), 1);
        auto* rect = dynamic_cast<TRectangleTool*>(back.Tools().ToolAt(0));
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->Text(), "note");
    }
}

// A damaged file: refused with the file-format message, the chart as it was.
void ExpectRefused(TChart& target, const TFileObject& was, const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    try {
        LoadChart(target, bytes);
        ADD_FAILURE() << "accepted";
    } catch (const ChartException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Wrong *.dza file format", 0), 0u) << e.what();
    }
    EXPECT_EQ(Differences(All(target), was), "");
}

// Files of earlier versions kept a box's shadow as "ShadowSize" and
// "ShadowColor" (a number or a colour's name): every shape reads them, in
// both forms; a value out of range is refused naming it.
TEST(NativeChartFile, OldShadowNamesAreReadForEveryShape) {
    RegisterTypes();
    TChart chart;
    auto* bars = chart.CreateSeries<TBarSeries>();
    bars->SetName("Series1");
    bars->AddValue(3);
    std::string text = SavedChart(chart, true);
    const std::string head = "object TChart\r\n", series = ": TBarSeries\r\n";
    ASSERT_EQ(text.rfind(head, 0), 0u);
    text.insert(head.size(),
                "  Legend.ShadowSize = 5\r\n"
                "  Title.ShadowColor = 'clRed'\r\n"
                "  Title.ShadowSize = 2\r\n"
                "  BackWall.ShadowColor = 65280\r\n"
                "  LeftAxis.Title.ShadowSize = -3\r\n"  // read: the title draws no box
                "  BottomAxis.LabelsFrame.ShadowColor = '$FF0000'\r\n");
    const std::size_t at = text.find(series);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + series.size(), "    Marks.ShadowSize = 4\r\n    Marks.Symbol.ShadowColor = 255\r\n");

    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const std::string file =
            binary ? std::string("\x60\x30\x57\x01", 4) + WriteFileBinary(ReadFileText(text)) : text;
        TChart back;
        LoadChart(back, file);
        const auto shadow = [](TPlotCustomShape& s) {
            const TPlotShadow* sh = s.ShadowIfAny();
            return sh ? std::tuple(sh->HorizSize(), sh->VertSize(), sh->Color()) : std::tuple(0, 0, clNone);
        };
        EXPECT_EQ(shadow(back.Legend()), std::tuple(5, 5, TColor(clBlack)));
        EXPECT_EQ(shadow(back.Title()), std::tuple(2, 2, TColor(clRed)));
        EXPECT_EQ(std::get<2>(shadow(back.BackWall())), TColor(0x00FF00));
        EXPECT_EQ(std::get<2>(shadow(back.BottomAxis().Items().LabelFrame())), TColor(0xFF0000));
        ASSERT_EQ(back.NumberOfSeries(), 1);
        TSeriesMarks& marks = back.SeriesAt(0)->Marks();
        EXPECT_EQ(std::get<0>(shadow(marks)), 4);
        EXPECT_EQ(std::get<1>(shadow(marks)), 4);
        ASSERT_TRUE(marks.HasSymbol());
        EXPECT_EQ(std::get<2>(shadow(marks.Symbol())), TColor(clRed));
    }

    const TFileObject was = All(chart);
    struct Case {
        const char* from;
        const char* to;
    } refused[] = {{"Legend.ShadowSize = 5", "Legend.ShadowSize = 1001"},
                   {"Legend.ShadowSize = 5", "Legend.ShadowSize = 'big'"},
                   {"Title.ShadowColor = 'clRed'", "Title.ShadowColor = 'clNoSuchColour'"},
                   {"BackWall.ShadowColor = 65280", "BackWall.ShadowColor = 16777216"}};
    for (const Case& c : refused) {
        std::string damaged = text;
        damaged.replace(damaged.find(c.from), std::strlen(c.from), c.to);
        try {
            LoadChart(chart, damaged);
            ADD_FAILURE() << c.to << " was read";
        } catch (const ChartException& e) {
            const std::string name = std::string(c.to).substr(0, std::string(c.to).find(' '));
            EXPECT_NE(std::string(e.what()).find("property " + name + ": "), std::string::npos) << e.what();
        }
        EXPECT_EQ(Differences(All(chart), was), "") << c.to;
    }
}

// Files of earlier versions may keep a value list's "Multiplier": it is
// read and passed over, and the user is told once per list whose value was
// not 1, also though a file is read twice (checked, then set).
TEST(NativeChartFile, OldMultipliersAreReadAndToldOncePerList) {
    RegisterTypes();
    std::vector<std::string> shown;
    SetEngineErrorSink([&](const std::string& text) { shown.push_back(text); });
    const auto unsink = cb::rtl::OnScopeExit([] { SetEngineErrorSink({}); });
    const std::string told =
        "Error: Multiplier property is obsolete.\rModify PlotDefs (enable Multiplier) and recompile.";

    TChart chart;
    auto* bars = chart.CreateSeries<TBarSeries>();
    bars->SetName("Series1");
    bars->AddValue(3);
    bars->AddValue(4);
    const std::string text = SavedChart(chart, true);
    const std::string series = ": TBarSeries\r\n";
    ASSERT_NE(text.find(series), std::string::npos);
    struct Case {
        const char* lines;
        std::size_t told;
    } cases[] = {
        {"    XValues.Multiplier = 1.000000000000000000\r\n    YValues.Multiplier = 1\r\n", 0},
        {"    YValues.Multiplier = 2.500000000000000000\r\n", 1},
        {"    XValues.Multiplier = 1\r\n    YValues.Multiplier = -1\r\n", 1},
        {"    XValues.Multiplier = 0\r\n    YValues.Multiplier = 1000\r\n", 2},
    };
    cbtest::TempDir dir;
    for (const Case& c : cases)
        for (bool binary : {false, true}) {
            SCOPED_TRACE(std::string(c.lines) + (binary ? " binary" : " text"));
            std::string old = text;
            old.insert(old.find(series) + series.size(), c.lines);
            const std::string file = dir.file("old.dza");
            cbtest::writeFile(file,
                              binary ? std::string("\x60\x30\x57\x01", 4) + WriteFileBinary(ReadFileText(old)) : old);
            shown.clear();
            TChart back;
            {
                cb::rtl::TFileStream stream(file, cb::rtl::TFileMode::fmOpenRead);
                ASSERT_NO_THROW(LoadChartFromStream(back, stream));
            }
            EXPECT_EQ(shown, std::vector<std::string>(c.told, told));
            ASSERT_EQ(back.NumberOfSeries(), 1);
            TChartSeries& s = *back.SeriesAt(0);
            ASSERT_EQ(s.PointCount(), 2);
            EXPECT_EQ(s.YValues().Value(0), 3);  // the old factor goes nowhere
            EXPECT_EQ(s.YValues().Value(1), 4);
            // Never written back.
            EXPECT_EQ(SavedChart(back, true).find("Multiplier"), std::string::npos);
        }

    // A multiplier that is no number refuses the file, naming it, untold.
    std::string damaged = text;
    damaged.insert(damaged.find(series) + series.size(), "    YValues.Multiplier = 'two'\r\n");
    shown.clear();
    try {
        LoadChart(chart, damaged);
        ADD_FAILURE() << "a text multiplier was read";
    } catch (const ChartException& e) {
        EXPECT_NE(std::string(e.what()).find("property YValues.Multiplier: "), std::string::npos) << e.what();
    }
    EXPECT_TRUE(shown.empty());
}

// A marks' "Items" stream of many default items, two bytes each, is read
// in memory of a small multiple of its bytes: each item is made only when
// it is asked for, and written back as it was read.
TEST(NativeChartFile, MarksItemsTakeMemoryInProportionToTheirBytes) {
    RegisterTypes();
    constexpr std::uint32_t kItems = 1u << 16;
    std::string items(4, '\0');
    for (int k = 0; k < 4; ++k) items[std::size_t(k)] = char((kItems >> (8 * k)) & 0xFF);
    for (std::uint32_t i = 0; i < kItems; ++i) items += std::string("\x01\x00", 2);
    TChart chart;
    auto* bars = chart.CreateSeries<TBarSeries>();
    bars->SetName("Series1");
    for (double v : {3, 1, 2}) bars->AddValue(v);
    bars->Marks().PointItem(0).SetColor(0x123456);
    TFileObject stored = ReadFileText(SavedChart(chart, true));
    ASSERT_EQ(stored.Children.size(), 1u);
    std::vector<TFileProperty>& properties = stored.Children[0].Properties;
    const auto at = std::find_if(properties.begin(), properties.end(),
                                 [](const TFileProperty& p) { return p.Name == "Marks.Items"; });
    ASSERT_NE(at, properties.end());
    const std::string header("\x60\x30\x57\x01", 4);
    at->Value = TFileValue::Bytes(items);
    const std::string withItems = header + WriteFileBinary(stored);
    properties.erase(at);
    const std::string without = header + WriteFileBinary(stored);

    // What a chart read from the file holds on the heap.
    const auto held = [](const std::string& file, const std::function<void(TChart&)>& look) {
        const std::size_t before = cbtest::liveHeapBytes();
        TChart back;
        LoadChart(back, file);
        const std::size_t after = cbtest::liveHeapBytes();
        look(back);
        return after > before ? after - before : 0;
    };
    held(withItems, [](TChart&) {});  // once, for what the first read sets up
    const std::size_t plain = held(without, [](TChart&) {});
    const std::size_t read = held(withItems, [&](TChart& back) {
        TSeriesMarks& marks = back.SeriesAt(0)->Marks();
        ASSERT_EQ(marks.Items().Count(), int(kItems));
        EXPECT_TRUE(marks.Items().HasItem(int(kItems) - 1));
        EXPECT_EQ(marks.WriteItems(), items);                       // written back as read
        EXPECT_EQ(marks.PointItem(1).Color(), TColor(0xFF000018));  // a default item
    });
    EXPECT_LT(read - std::min(read, plain), 16 * items.size()) << read << " bytes held against " << plain;
}

TEST(NativeChartFile, DamagedFilesAreRefusedAndTheChartStaysAsItWas) {
    std::unique_ptr<TChart> source = FullChart();
    const std::string binary = SavedChart(*source, false), text = SavedChart(*source, true);
    RegisterTypes();
    TChart target;
    target.Title().SetCaption("kept");
    target.CreateSeries<TLineSeries>()->AddValue(42);
    const TFileObject was = All(target);

    // Cut anywhere.
    for (std::size_t cut = 0; cut < binary.size(); cut += binary.size() / 97 + 1)
        ExpectRefused(target, was, binary.substr(0, cut), "binary cut at " + std::to_string(cut));
    for (std::size_t cut = 0; cut < text.size(); cut += text.size() / 61 + 1)
        ExpectRefused(target, was, text.substr(0, cut), "text cut at " + std::to_string(cut));

    // Values the chart has no place for.
    struct Case {
        const char* what;
        std::string from, to;
    };
    const Case cases[] = {
        {"an unknown property", "Zoom.Pen.Width = 1", "Zoom.Pen.Widht = 1"},
        {"a value of the wrong kind", "Zoom.Pen.Width = 1", "Zoom.Pen.Width = '1'"},
        {"an enumeration out of range", "Zoom.Brush.Style = 1", "Zoom.Brush.Style = 99"},
        {"a number too large", "Zoom.Pen.Width = 1", "Zoom.Pen.Width = 99999999999"},
        {"a property twice", "object TChart\r\n", "object TChart\r\n  View3D = False\r\n  View3D = False\r\n"},
        {"an unknown series class", ": TBarSeries", ": TNoSuchSeries"},
        {"a name that is not UTF-8", "object Series2:", "object 'S'#233'ries':"},
        {"a series fed by itself", "DataSource = 'Series1'", "DataSource = 'Average'"},
        {"sources that feed the series itself", "'Series1'\r\n      'Average')", "'Series1'\r\n      'Sum')"},
        {"points that run past their block", "Data = {\r\n      0606", "Data = {\r\n      06FF"},
        {"a picture that is not one", "Brush.Image = {\r\n      424D", "Brush.Image = {\r\n      0000"},
        {"objects nested too deep", "object TChartAxis\r\n  end",
         "object TChartAxis object A object B object C object D object E object F object G object H object I "
         "end end end end end end end end end\r\n  end"},
    };
    for (const Case& c : cases) {
        std::string damaged = text;
        const std::size_t at = damaged.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        damaged.replace(at, c.from.size(), c.to);
        ExpectRefused(target, was, damaged, c.what);
    }
    // Bytes changed at random: refused, or read as a chart (a byte inside a
    // number or text may still make one); never half of one.
    unsigned seed = 12345;
    for (int i = 0; i < 150; ++i) {
        seed = seed * 1103515245 + 12345;
        std::string damaged = binary;
        const std::size_t at = 4 + (seed >> 8) % (damaged.size() - 4);
        damaged[at] = char(damaged[at] ^ (1 + (seed >> 3) % 255));
        TChart probe;
        const TFileObject fresh = All(probe);
        try {
            LoadChart(probe, damaged);
        } catch (const ChartException& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Wrong *.dza file format", 0), 0u) << e.what();
            EXPECT_EQ(Differences(All(probe), fresh), "") << "byte " << at;
        }
    }
}

// A chart is written and read whatever drawing it takes: drawing stops at
// its deadline, saying so, so no number of pointers or marks (24,066
// pointers of 9 x 9 seen through, 2,000 marks of 1,000 pixels seen
// through) refuses a file.
TEST(NativeChartFile, ChartsAreReadAndWrittenWhateverTheyTakeToDraw) {
    RegisterTypes();
    struct Case {
        const char* what;
        int points, half, transparency, fontHeight;
    } cases[] = {
        {"24066 pointers of 9 x 9 seen through", 24066, 4, 50, 0},
        {"2000 pointers of 61 x 61 seen through", 2000, 30, 50, 0},
        {"1000 pointers of 2001 x 2001 seen through", 1000, 1000, 50, 0},
        {"2000 marks of 1000 pixels seen through", 2000, 0, 50, -1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TChart source;
        source.SetView3D(false);
        auto* line = source.CreateSeries<TLineSeries>();
        line->SetName("Dots");
        line->Pointer().SetVisible(c.half > 0);
        if (c.half > 0) {
            line->Pointer().SetHorizSize(c.half);
            line->Pointer().SetVertSize(c.half);
            line->Pointer().SetTransparency(c.transparency);
        } else {
            line->Marks().SetVisible(true);
            line->Marks().Font().SetHeight(c.fontHeight);
            line->Marks().SetTransparency(c.transparency);
        }
        for (int i = 0; i < c.points; ++i) line->AddValue(i % 7);
        for (bool text : {false, true}) {
            TChart target;
            target.resize(600, 400);
            try {
                LoadChart(target, SavedChart(source, text));
                EXPECT_EQ(target.SeriesAt(0)->PointCount(), c.points);
            } catch (const ChartException& e) {
                ADD_FAILURE() << e.what();
            }
            // The same chart in a file of another writer.
            const TFileObject stored = StoreChartObjects(source, true, false);
            try {
                LoadForm(target, stored, text);
            } catch (const ChartException& e) {
                ADD_FAILURE() << e.what();
            }
            // Drawn, it ends at its deadline (here one that passed before it
            // began) and says so.
            SetDrawTimeLimit(std::chrono::nanoseconds(0));
            (void)DrawChartImage(target, 0, 0, 600, 400);
            SetDrawTimeLimit(kDrawTimeLimit);
            EXPECT_TRUE(target.LastDrawCutShort());
        }
    }
}

// A pie's other slice is made again at every paint from the points it
// groups: it is never stored, so a chart saved and read back three times
// keeps its points (they used to sum to 100, 104, 112, 120); the other
// slice's legend comes back with its look.
TEST(NativeChartFile, APiesOtherSliceIsNotStoredAndItsLegendIs) {
    RegisterTypes();
    TChart chart;
    chart.resize(400, 300);
    auto* pie = chart.CreateSeries<TPieSeries>();
    pie->SetName("Pie");
    for (double v : {50, 40, 6, 3, 1}) pie->AddValue(v, "P" + std::to_string(int(v)));
    pie->OtherSlice().SetStyle(poBelowPercent);
    pie->OtherSlice().SetValue(5);
    TChartLegend& legend = OtherSliceLegend(*pie);
    legend.SetVisible(true);
    legend.Font().SetColor(0x0000AA);
    legend.SetAlignment(laLeft);
    for (bool text : {false, true})
        for (int cycle = 0; cycle < 3; ++cycle) {
            SCOPED_TRACE(std::to_string(cycle) + (text ? " text" : " binary"));
            (void)DrawChartImage(chart, 0, 0, 400, 300);
            ASSERT_EQ(pie->PointCount(), 5);  // the other slice is the paint's own
            ASSERT_TRUE(pie->IsOtherPoint(5));
            TChart back;
            LoadChart(back, SavedChart(chart, text));
            auto* p = dynamic_cast<TPieSeries*>(back.SeriesAt(0));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->PointCount(), 5);
            EXPECT_EQ(p->YValues().SumOfMagnitudes(), 100);
            ASSERT_NE(p->OtherSlice().Legend(), nullptr);
            TChartLegend& l = OtherSliceLegend(*p);
            EXPECT_TRUE(l.Visible());
            EXPECT_EQ(l.Font().Color(), 0x0000AAu);
            EXPECT_EQ(l.Alignment(), laLeft);
            // What the pie draws: the same slices, the same grouped legend.
            (void)DrawChartImage(back, 0, 0, 400, 300);
            EXPECT_EQ(p->PointCount(), 5);
            EXPECT_TRUE(p->IsOtherPoint(5));
            EXPECT_TRUE(p->IsGrouped(3));
            EXPECT_TRUE(p->IsGrouped(4));
            LoadChart(chart, SavedChart(back, text));
            pie = dynamic_cast<TPieSeries*>(chart.SeriesAt(0));
            ASSERT_NE(pie, nullptr);
        }
}

}  // namespace
