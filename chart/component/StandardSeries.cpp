/*
 * Fills the chart's gallery registries with the series types and series functions the editors
 * offer. Each class is built from its C++ type by SeriesClassOf or FunctionClassOf, which is
 * handed the type's name as a string, and is paired with the gallery text it is listed under. Bar
 * and horizontal bar classes come from BarSeriesClass and HorizBarSeriesClass instead of
 * SeriesClassOf. The calls run in the order written, so that order is the order the registries
 * receive the types in.
 */
#include "chart/component/StandardSeries.h"

#include "chart/functions/AverageFunction.h"
#include "chart/functions/CustomFunction.h"
#include "chart/functions/HighLowFunctions.h"
#include "chart/functions/ManySeriesFunctions.h"
#include "chart/functions/SortedFunctions.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/arrow/ArrowSeries.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/fastline/FastLineSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/line/PointSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/series/pyramid/PyramidSeries.h"
#include "chart/series/shape/ShapeSeries.h"

namespace cb::chart {

// RegisterStandardSeriesType takes only a class and its text. The types registered through
// RegisterSeriesType here (pie, horizontal line, horizontal area, gantt, bubble) name the Standard
// page themselves and pass 1 as the last argument.
void RegisterStandardSeriesTypes() {
    using T = TPlotText;
    RegisterStandardSeriesType(SeriesClassOf<TLineSeries>("TLineSeries"), T::txtGalleryLine);
    // These two use their own class functions rather than SeriesClassOf, so their registered class
    // is whatever those functions return.
    RegisterStandardSeriesType(BarSeriesClass(), T::txtGalleryBar);
    RegisterStandardSeriesType(HorizBarSeriesClass(), T::txtGalleryHorizBar);
    RegisterStandardSeriesType(SeriesClassOf<TAreaSeries>("TAreaSeries"), T::txtGalleryArea);
    RegisterStandardSeriesType(SeriesClassOf<TPointSeries>("TPointSeries"), T::txtGalleryPoint);
    // Same page as the calls around it, but routed through RegisterSeriesType with the page and 1
    // given explicitly.
    RegisterSeriesType(SeriesClassOf<TPieSeries>("TPieSeries"), T::txtGalleryPie, T::txtGalleryStandard, 1);
    RegisterStandardSeriesType(SeriesClassOf<TFastLineSeries>("TFastLineSeries"), T::txtGalleryFastLine);
    RegisterSeriesType(SeriesClassOf<THorizLineSeries>("THorizLineSeries"), T::txtGalleryHorizLine,
                       T::txtGalleryStandard, 1);
    RegisterSeriesType(SeriesClassOf<THorizAreaSeries>("THorizAreaSeries"), T::txtGalleryHorizArea,
                       T::txtGalleryStandard, 1);
    RegisterStandardSeriesType(SeriesClassOf<TChartShape>("TChartShape"), T::txtGalleryShape);
    RegisterSeriesType(SeriesClassOf<TGanttSeries>("TGanttSeries"), T::txtGalleryGantt, T::txtGalleryStandard, 1);
    RegisterSeriesType(SeriesClassOf<TBubbleSeries>("TBubbleSeries"), T::txtGalleryBubble, T::txtGalleryStandard, 1);
}

// Both extended types go through RegisterSeriesType with the Extended page and 2 as the last
// argument; nothing here registers them on the Standard page.
void RegisterExtendedSeriesTypes() {
    RegisterSeriesType(SeriesClassOf<TPyramidSeries>("TPyramidSeries"), TPlotText::txtGalleryPyramid,
                       TPlotText::txtGalleryExtended, 2);
    RegisterSeriesType(SeriesClassOf<TArrowSeries>("TArrowSeries"), TPlotText::txtGalleryArrow,
                       TPlotText::txtGalleryExtended, 2);
}

// Every function type goes through RegisterStandardFunctionType, which takes no page argument. The
// order is the call order: the four arithmetic functions, then high, low, average, custom, median
// and mode.
void RegisterStandardFunctionTypes() {
    using T = TPlotText;
    RegisterStandardFunctionType(FunctionClassOf<TAddPlotFunction>("TAddPlotFunction"), T::txtFunctionAdd);
    RegisterStandardFunctionType(FunctionClassOf<TSubtractPlotFunction>("TSubtractPlotFunction"),
                                 T::txtFunctionSubtract);
    RegisterStandardFunctionType(FunctionClassOf<TMultiplyPlotFunction>("TMultiplyPlotFunction"),
                                 T::txtFunctionMultiply);
    RegisterStandardFunctionType(FunctionClassOf<TDividePlotFunction>("TDividePlotFunction"), T::txtFunctionDivide);
    RegisterStandardFunctionType(FunctionClassOf<THighPlotFunction>("THighPlotFunction"), T::txtFunctionHigh);
    RegisterStandardFunctionType(FunctionClassOf<TLowPlotFunction>("TLowPlotFunction"), T::txtFunctionLow);
    RegisterStandardFunctionType(FunctionClassOf<TAveragePlotFunction>("TAveragePlotFunction"), T::txtFunctionAverage);
    RegisterStandardFunctionType(FunctionClassOf<TCustomPlotFunction>("TCustomPlotFunction"), T::txtFunctionCustom);
    RegisterStandardFunctionType(FunctionClassOf<TMedianPlotFunction>("TMedianPlotFunction"), T::txtFunctionMedian);
    RegisterStandardFunctionType(FunctionClassOf<TModePlotFunction>("TModePlotFunction"), T::txtFunctionMode);
}

}  // namespace cb::chart
