#pragma once
// The values each numeric setting of a chart may take: what its editor
// lets a person set and what the chart itself sets. A stored chart holding
// a number outside its range is refused, and the editors' spins stop at the
// same ends, so each range is stated here once.
#include "platform/gfx/Color.h"

#include <cstdint>
#include <limits>

namespace cb::chart {

struct TIntRange {
    int Low = 0;
    int High = 0;
    constexpr bool Holds(std::int64_t v) const { return v >= Low && v <= High; }
    // v held to the range: a setting set past an end stops at the end.
    constexpr int Hold(std::int64_t v) const { return v < Low ? Low : v > High ? High : int(v); }
};

// Low..High but Except (none when it is no number).
struct TFloatRange {
    double Low = 0;
    double High = 0;
    double Except = std::numeric_limits<double>::quiet_NaN();
    constexpr bool Holds(double v) const { return v >= Low && v <= High && v != Except; }
    // v held to Low..High (no number: Low, as a value typed or read is).
    constexpr double Hold(double v) const { return !(v >= Low) ? Low : v > High ? High : v; }
};

// A colour: 0x00BBGGRR, none, the default colour or a system colour.
struct TColorRange {
    constexpr bool Holds(std::int64_t v) const {
        return (v >= 0 && v <= 0xFFFFFF) || v == cb::gfx::clNone || v == cb::gfx::clDefault ||
               (v >= cb::gfx::clSystemColor && v <= (cb::gfx::clSystemColor | 0xFF));
    }
};

inline constexpr TColorRange kColorRange;

// --- general ---
// Any whole number a program may tag an object with.
inline constexpr TIntRange kTagRange{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
// A setting the chart works with at any value (a 3D view's angles, zoom and
// offsets; the zoom's steps and least size): the editors offer the ends
// below, but a program may set any int, and a file keeps what it set.
inline constexpr TIntRange kAnyIntRange{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
// Any finite value on an axis.
inline constexpr TFloatRange kValueRange{-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
// A place or an offset on the chart, in pixels.
inline constexpr TIntRange kCoordinateRange{-32768, 32767};
// A percentage (of transparency, of a radius, of a scroll).
inline constexpr TIntRange kPercentRange{0, 100};
inline constexpr TIntRange kTransparencyRange = kPercentRange;
// An angle in degrees.
inline constexpr TIntRange kAngleRange{0, 360};
// A mouse cursor number.
inline constexpr TIntRange kCursorRange{-32768, 32767};
// A point's index (or a count of points).
inline constexpr TIntRange kPointIndexRange{0, std::numeric_limits<int>::max()};
// The keys held with a mouse button (shift, alt, control, the buttons).
inline constexpr TIntRange kShiftStateRange{0, 127};

// --- pens, fonts, gradients, shadows, shapes ---
inline constexpr TIntRange kPenWidthRange{0, 100};
inline constexpr TIntRange kFontHeightRange{-1000, 1000};
// Bold, italic, underline, strike-out.
inline constexpr TIntRange kFontStyleRange{0, 15};
inline constexpr TIntRange kFontOrientationRange{-3600, 3600};
inline constexpr TIntRange kFontCharsetRange{0, 255};
inline constexpr TIntRange kInterCharSizeRange{-100, 100};
inline constexpr TIntRange kGradientBalanceRange{0, 100};
inline constexpr TIntRange kGradientRadialRange{-300, 300};
inline constexpr TIntRange kShadowSizeRange{-1000, 1000};
inline constexpr TIntRange kBevelWidthRange{0, 100};

// --- the panel ---
// Margins in pixels (-2000..2000) or percent of the chart (0..100).
inline constexpr TIntRange kMarginRange{-2000, 2000};
inline constexpr TIntRange kBorderRoundRange{0, 10000};
inline constexpr TIntRange kPanelBevelRange{0, 100};
inline constexpr TIntRange kPrintResolutionRange{-100, 100};
inline constexpr TIntRange kChart3DPercentRange{1, 100};
// Points a page: any count (0: no paging).
inline constexpr TIntRange kPointsPerPageRange{0, std::numeric_limits<int>::max()};
inline constexpr TIntRange kZoomStepsRange{0, 100};
inline constexpr TIntRange kZoomMinimumPixelsRange{0, 100};
inline constexpr TIntRange kWallSizeRange{0, 100};
// Palette 0 (the default table) to 9.
inline constexpr TIntRange kColorPaletteIndexRange{0, 9};

// --- the 3D view ---
inline constexpr TIntRange kView3DZoomRange{1, 500};
inline constexpr TIntRange kView3DOffsetRange{-1500, 1500};
inline constexpr TIntRange kView3DPerspectiveRange{0, 200};
inline constexpr TIntRange kOrthoAngleRange{0, 180};
inline constexpr TIntRange kFontZoomRange{1, 2000};

// --- axes ---
// Any base above 0 but 1.
inline constexpr TFloatRange kLogarithmicBaseRange{std::numeric_limits<double>::min(),
                                                   std::numeric_limits<double>::max(), 1};
inline constexpr TFloatRange kIncrementRange{0, std::numeric_limits<double>::max()};
inline constexpr TIntRange kAxisItemCountRange{0, 4096};
inline constexpr TIntRange kAxisOffsetRange{-10000, 10000};
inline constexpr TFloatRange kAxisPercentRange{0, 100};
inline constexpr TFloatRange kGridZPositionRange{-1, 100};  // -1: the axis' own
inline constexpr TFloatRange kAxisPositionRange{-1000, 1000};
inline constexpr TIntRange kLabelsSeparationRange{0, 100};
inline constexpr TIntRange kAxisSizeRange{0, 1000};
inline constexpr TIntRange kTickLengthRange{0, 1000};
inline constexpr TIntRange kMinorTickCountRange{0, 1000};

// --- the legend ---
inline constexpr TIntRange kLegendMarginRange{-1000, 1000};
inline constexpr TIntRange kLegendTopPosRange{-100, 100};
inline constexpr TIntRange kLegendVertSpacingRange{-10, 100};
inline constexpr TIntRange kLegendSymbolWidthRange{0, 100};
inline constexpr TIntRange kLegendRowsRange{0, 1000};

// --- series ---
inline constexpr TIntRange kSeriesStyleRange{0, 63};     // six flags
inline constexpr TIntRange kSeriesDepthRange{-1, 1200};  // -1: the chart's
inline constexpr TIntRange kZOrderRange{-1, 32767};      // -1: the series' place
inline constexpr TIntRange kRefreshOptionsRange{0, 15};
// Random sample points a series makes at once (0: its default count).
inline constexpr TIntRange kSampleCountRange{0, 100000};
inline constexpr TIntRange kPointerSizeRange{1, 1000};
inline constexpr TIntRange kCalloutRange{-1000, 1000};
inline constexpr TIntRange kMarksEveryRange{1, 5000};
inline constexpr TIntRange kBarPercentRange{1, 100};
// 0 and 100 both give the whole depth.
inline constexpr TIntRange kBarDepthRange{0, 100};
inline constexpr TIntRange kBarOffsetRange{-100, 100};
inline constexpr TIntRange kBarBevelRange{0, 100};
inline constexpr TIntRange kCustomBarSizeRange{0, 2000};
inline constexpr TIntRange kStackGroupRange{0, 100};
inline constexpr TIntRange kLineHeightRange{0, 100};
inline constexpr TIntRange kRadiusRange{0, 2000};
inline constexpr TIntRange kPieAngleSizeRange{1, 360};
// A pie's rotation in degrees: its setter keeps the value modulo 360 with
// its sign.
inline constexpr TIntRange kPieRotationRange{-360, 360};
inline constexpr TIntRange kDarkPenRange{0, 255};
// A slice's explosion or height, per slice, and the slices that may have
// one (as many as a stored list of numbers holds).
inline constexpr TIntRange kSliceRange{0, 1000};
inline constexpr TIntRange kSliceIndexRange{0, 65535};
inline constexpr TIntRange kPyramidSizeRange{1, 100};
inline constexpr TFloatRange kPeriodRange{0, std::numeric_limits<double>::max()};
inline constexpr TIntRange kCustomFunctionPointsRange{0, 1000000};

// --- tools ---
inline constexpr TIntRange kArrowLengthRange{0, 1000};
inline constexpr TIntRange kNearestSizeRange{0, 1000};
inline constexpr TIntRange kDrawLineCountRange{0, 4096};
inline constexpr TIntRange kAnimationStepsRange{1, 10000};
inline constexpr TIntRange kAnimationDrawEveryRange{0, 10000};
inline constexpr TIntRange kAnimationIntervalRange{0, 60000};  // milliseconds

}  // namespace cb::chart
