/*
 * Fills the chart's series from the cellset. Render checks for a chart and an open cellset, then
 * ApplyChartType frees the old series and calls BuildSeries. BuildSeries reads both axes once,
 * builds labels, and adds one point per chosen cell, either to one series or to one series per
 * member at the group-by row level. Settings for the type, a fixed 3D view for bar types, and
 * marks follow. Each series of a build gets a shared list of shown texts read by its value-text
 * callback, and a scope guard turns those texts into a value format when the build ends. Mode,
 * type and group-by setters only store their value and take effect at the next Render.
 */
#include "app/core/query/GraphDisplayManager.h"

#include "app/core/theme/GridTheme.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/series/pyramid/PyramidSeries.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"
#include "tabexport/core/ValueFormat.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace cb::app {

using namespace cb::olap;
using cb::chart::TBarSeries;
using cb::chart::TChartSeries;

namespace {

// Handed out in order by NextPaletteColor; each entry is parsed once in the constructor.
const char* const kPalette[] = {
    "000000", "004F9A", "E7B400", "009900", "CC66CC", "800000", "FF0000", "FFF2CA", "996666", "33CC00", "3366CC",
    "CCCC99", "CCCC66", "000066", "FFFF00", "999933", "336666", "33CCCC", "9999FF", "663366", "CC6666", "663333",
    "3399CC", "999999", "FFFFFF", "FF9999", "0000FF", "9999CC", "339966", "00FF99", "336633", "8EC751", "647D41",
    "006EB1", "00848A", "332D2C", "F16254", "DEE28F", "00B1B5", "894091", "312B4A", "666666"};

// The dimension part of a measure's unique name, compared with what DimensionOf returns.
constexpr std::string_view kMeasuresDimension = "Measures";
// Appended to a group's series title in the all-cells mode.
constexpr const char* kGroupTitleTail = "       ";

// The text between the first "[" and the first "]" of a unique name.
std::string_view DimensionOf(std::string_view uniqueName) {
    // For example "[Time].[2020]" gives "Time". With a bracket missing, or the first "]" before
    // the first "[", the result is the empty view.
    const auto open = uniqueName.find('[');
    const auto close = uniqueName.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
    return uniqueName.substr(open + 1, close - open - 1);
}

// Only these types get the bar settings and the 3D view.
bool IsBarType(int type) {
    return type == ctcBar || type == ctcBarDepth || type == ctcStackedBar || type == ctcSideBySideBar;
}

// What a build needs of one axis position, read once.
struct TPositionInfo {
    // Kept in axis order, so on rows the group-by level indexes straight into this list.
    std::vector<std::shared_ptr<Member>> Members;
    bool TopLevel = false;    // a non-measure member at depth 0
    bool HasMeasure = false;  // holds the filtered measure
};

// Axis 0 is columns and 1 is rows. One entry per position, in position order, so a cell's column
// and row indexes pick their entries directly.
std::vector<TPositionInfo> ReadAxis(const Cellset& cellset, int axis, const std::string& measure) {
    std::vector<TPositionInfo> infos;
    const auto positions = cellset.Axes().Item(axis)->Positions();
    infos.reserve(static_cast<size_t>(positions.Count()));
    for (const auto& position : positions) {
        TPositionInfo info;
        for (const auto& member : position->Members()) {
            const std::string unique = member->UniqueName();
            const bool isMeasure = DimensionOf(unique) == kMeasuresDimension;
            // On columns a measure at depth 0 is not top level, since measures usually sit there.
            // On rows any depth-0 member counts.
            if (member->LevelDepth() == 0 && (axis != 0 || !isMeasure)) info.TopLevel = true;
            // The match is exact on the whole unique name, not on its dimension.
            if (unique == measure) info.HasMeasure = true;
            info.Members.push_back(member);
        }
        infos.push_back(std::move(info));
    }
    return infos;
}

}  // namespace

// Both lists are filled in the same loop, so a text and its colour share an index.
TGraphDisplayManager::TGraphDisplayManager() {
    for (const char* hex : kPalette) {
        FPalette.emplace_back(hex);
        FPaletteColors.push_back(HexToColor(hex));
    }
}

TGraphDisplayManager::~TGraphDisplayManager() = default;

void TGraphDisplayManager::SetChart(cb::chart::TChart* chart) {
    FChart = chart;
}

cb::chart::TChart* TGraphDisplayManager::GetChart() const {
    // The guarded pointer reads null once the chart is destroyed, so every caller's null check
    // also covers a chart that has gone.
    return FChart.data();
}

TColor TGraphDisplayManager::NextPaletteColor() {
    // With 42 entries, an index of 41 moves to 42 and wraps to 0. After a reset the first colour
    // handed out is entry 1.
    if (++FPaletteIndex >= static_cast<int>(FPaletteColors.size())) FPaletteIndex = 0;
    return FPaletteColors[static_cast<size_t>(FPaletteIndex)];
}

// Order of cases: empty gives 0; a number is taken as it is; blank or all-space text gives 0;
// other text is parsed. Text that does not parse, and any infinite or NaN result, gives none.
std::optional<double> TGraphDisplayManager::CellValue(const Cell& cell) {
    const Variant& value = cell.Value();
    if (value.IsEmpty()) return 0.0;
    double number = 0;
    if (value.IsNumber())
        number = value.ToDouble();
    else if (cb::rtl::Trim(value.ToString()).empty())
        return 0.0;
    else if (!cb::rtl::TryStrToFloat(value.ToString(), number))
        return std::nullopt;
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

// A new cellset drops the selection to -1. The build later raises -1 to the first position.
void TGraphDisplayManager::SetCellset(std::shared_ptr<Cellset> cellset) {
    FCellset = std::move(cellset);
    FColumn = -1;
    FRow = -1;
    Render();
}

void TGraphDisplayManager::SetColumn(int position) {
    // An unchanged position does not rebuild the chart.
    if (position == FColumn) return;
    FColumn = position;
    // All-cells mode charts every cell whatever the selection, so a new selection needs no
    // rebuild.
    if (FDataMode != cdmAllCells) Render();
}

void TGraphDisplayManager::SetRow(int position) {
    if (position == FRow) return;
    FRow = position;
    if (FDataMode != cdmAllCells) Render();
}

void TGraphDisplayManager::SetMarksStyle(int style) {
    // -1 hides the marks; smsXY is the highest style accepted.
    if (style < -1 || style > cb::chart::smsXY) return;
    FMarksStyle = style;
    ApplyMarks();
}

void TGraphDisplayManager::SetDataMode(TChartDataMode mode) {
    // Stores the mode only; the caller must Render for it to show.
    if (mode < cdmSelectedColumn || mode > cdmAllCells) return;
    FDataMode = mode;
}

void TGraphDisplayManager::SetChartType(int type) {
    if (type < ctcBar || type > ctcLine) return;
    FChartType = type;
}

int TGraphDisplayManager::GetTotalPointCount() const {
    if (!FChart) return 0;
    int total = 0;
    // Sums the points over every series of the chart.
    for (int i = 0; i < FChart->NumberOfSeries(); ++i) total += FChart->SeriesAt(i)->PointCount();
    return total;
}

void TGraphDisplayManager::ClearChart() {
    if (!FChart) return;
    // The shown texts are dropped with the series, so no entry outlives the series it names.
    FChart->FreeSeriesOfClass();
    FShownTexts.clear();
}

bool TGraphDisplayManager::Render() {
    // Returns false without touching the chart's visibility.
    if (!FChart || !FCellset || FCellset->State() == Cellset::adStateClosed) return false;
    const bool result = ApplyChartType();
    const int count = FChart->NumberOfSeries();
    // A lone series with no points hides the chart; two series show it even if both are empty.
    FChart->setVisible(count >= 2 || (count == 1 && FChart->SeriesAt(0)->PointCount() > 0));
    return result;
}

bool TGraphDisplayManager::ApplyChartType() {
    // BuildSeries catches its own errors, so a false result here comes from freeing the series,
    // their settings, the view or the marks.
    try {
        FChart->FreeSeriesOfClass();
        BuildSeries();
        for (int i = 0; i < FChart->NumberOfSeries(); ++i) ApplyTypeSettings(*FChart->SeriesAt(i));
        if (IsBarType(FChartType)) {
            auto& view = FChart->View3DOptions();
            view.SetPerspective(20);
            view.SetRotation(340);
            view.SetElevation(360);
        }
        ApplyMarks();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Every bar type falls to the default case. Each point starts with its own colour; grouped series
// switch this off later.
std::unique_ptr<TChartSeries> TGraphDisplayManager::NewSeries() const {
    std::unique_ptr<TChartSeries> series;
    switch (FChartType) {
    case ctcPie:
    case ctcDoughnut:
        series = std::make_unique<cb::chart::TPieSeries>();
        break;
    case ctcPyramid: {
        auto pyramid = std::make_unique<cb::chart::TPyramidSeries>();
        pyramid->SetSizePercent(100);
        series = std::move(pyramid);
        break;
    }
    case ctcLine:
        series = std::make_unique<cb::chart::TLineSeries>();
        break;
    default:
        series = std::make_unique<TBarSeries>();
        break;
    }
    series->RemoveAllPoints();
    series->SetColorEachPoint(true);
    return series;
}

void TGraphDisplayManager::ApplyTypeSettings(TChartSeries& series) const {
    // Plain ctcBar only gets the stack group; its multi-bar setting stays as the series made it.
    if (auto* bar = dynamic_cast<TBarSeries*>(&series); bar && IsBarType(FChartType)) {
        bar->SetStackGroup(0);
        if (FChartType == ctcBarDepth) {
            bar->SetMultiBar(cb::chart::mbNone);
            bar->SetDepth(30);
        } else if (FChartType == ctcStackedBar) {
            bar->SetMultiBar(cb::chart::mbSelfStack);
        } else if (FChartType == ctcSideBySideBar) {
            bar->SetMultiBar(cb::chart::mbSideAll);
        }
    }
    if (auto* pie = dynamic_cast<cb::chart::TPieSeries*>(&series); pie && FChartType == ctcDoughnut)
        pie->SetDonutHolePercent(40);
    if (auto* line = dynamic_cast<cb::chart::TLineSeries*>(&series)) {
        // Line points get their own colours only when nothing is grouped.
        line->SetColorEachPoint(FGroupBy == kNoGroupBy);
        line->SetColorEachLine(false);
        line->LinePen().SetWidth(3);
        line->Pointer().SetHorizSize(5);
        line->Pointer().SetVertSize(5);
        line->Pointer().SetVisible(true);
    }
}

void TGraphDisplayManager::ApplyMarks() {
    // While disabled, a render leaves the marks as the series made them.
    if (!FEnabled || !FChart) return;
    for (int i = 0; i < FChart->NumberOfSeries(); ++i) {
        auto& marks = FChart->SeriesAt(i)->Marks();
        marks.SetVisible(FMarksStyle != -1);
        // At -1 a style is still set, though the marks are hidden.
        marks.SetStyle(FMarksStyle == -1 ? cb::chart::smsLabelValue
                                         : static_cast<cb::chart::TSeriesMarksStyle>(FMarksStyle));
        marks.Callout().Brush().SetColor(cb::gfx::clBlack);
        marks.Callout().Arrow().SetColor(cb::gfx::clBlack);
    }
}

TChartSeries* TGraphDisplayManager::AdoptSeries() {
    // The new series passes to the chart as a unique_ptr, and the returned pointer is the chart's.
    TChartSeries* series = FChart->AdoptSeries(NewSeries());
    // Marks and the legend show each point as the grid shows its cell,
    // in its own measure's format.
    auto texts = std::make_shared<std::vector<std::string>>();
    // The lambda holds the shared list, so the texts outlive the registry entry cleared at the end
    // of the build. An index out of range, or an empty text, keeps the chart's own text.
    series->OnGetValueText = [texts](TChartSeries*, int index, std::string& text) {
        if (index >= 0 && index < static_cast<int>(texts->size()) && !(*texts)[static_cast<size_t>(index)].empty())
            text = (*texts)[static_cast<size_t>(index)];
    };
    FShownTexts.push_back({series, std::move(texts)});
    return series;
}

std::vector<std::string>& TGraphDisplayManager::ShownTexts(TChartSeries& series) {
    // Linear search over this build's series. The throw ends the whole build, because the catch
    // around each cell read does not enclose this call.
    for (const TShownTexts& shown : FShownTexts)
        if (shown.Series == &series) return *shown.Texts;
    throw std::out_of_range("series not built");
}

void TGraphDisplayManager::BuildSeries() {
    // Each build starts from the same colour, so the same cellset always gets the same colours.
    FPaletteIndex = 0;
    FShownTexts.clear();
    // Whatever the build reached: a total, and a point without a text of its
    // own, show with the decimals of the series' first shown value.
    const auto valueFormats = cb::rtl::OnScopeExit([this] {
        for (const auto& [series, texts] : FShownTexts) {
            // Skips any series the chart has already freed.
            if (!series) continue;
            const auto first = std::find_if(texts->begin(), texts->end(), [](const auto& t) { return !t.empty(); });
            const std::string picture = first == texts->end() ? std::string() : cb::tabexport::NumberPictureOf(*first);
            if (!picture.empty() && picture != "General") series->SetValueFormat(picture);
        }
        // Only the registry goes; each callback keeps its own texts.
        FShownTexts.clear();
    });
    try {
        const auto& cellset = *FCellset;
        const auto columns = ReadAxis(cellset, 0, FMeasureName);
        const auto rows = ReadAxis(cellset, 1, FMeasureName);
        const int cp = static_cast<int>(columns.size());
        const int rp = static_cast<int>(rows.size());
        const int rd = cellset.Axes().Item(1)->DimensionCount();
        // A single series is used for one row dimension, for a group-by level outside the row
        // dimensions (negative included), and for pie, doughnut and pyramid. Legend check boxes
        // appear only for grouped series.
        const bool oneSeries = rd == 1 || FGroupBy < 0 || FGroupBy >= rd || FChartType == ctcPie ||
                               FChartType == ctcDoughnut || FChartType == ctcPyramid;
        const int groupBy = oneSeries ? -1 : FGroupBy;
        FChart->Legend().SetCheckBoxes(!oneSeries);

        // Captions are read once per position; labels are built per cell.
        std::vector<std::string> columnLabels(static_cast<size_t>(cp));
        // Measure captions are left out, and each caption is followed by a space. For example,
        // columns holding "2020" and a measure give "2020 ".
        for (int q = 0; q < cp; ++q)
            for (const auto& m : columns[static_cast<size_t>(q)].Members)
                if (DimensionOf(m->UniqueName()) != kMeasuresDimension)
                    columnLabels[static_cast<size_t>(q)] += m->Caption() + ' ';
        std::vector<std::string> rowLabels(static_cast<size_t>(rp));
        // The group-by level is skipped because its caption becomes the series title. With rows
        // Year and Quarter and groupBy 0, a row gives the label "Q1 " in the series "2020".
        for (int r = 0; r < rp; ++r) {
            const auto& members = rows[static_cast<size_t>(r)].Members;
            for (int level = 0; level < static_cast<int>(members.size()); ++level)
                if (level != groupBy)
                    rowLabels[static_cast<size_t>(r)] += members[static_cast<size_t>(level)]->Caption() + ' ';
        }

        TChartSeries* single = nullptr;
        if (oneSeries) single = AdoptSeries();
        // Groups by the member's unique name, so equal captions of different
        // members ("Q1" of two years) stay apart.
        std::unordered_map<std::string, TChartSeries*> groups;

        // Adds the cell at column q and row r. A skipped cell adds no point and no text, so each
        // series' points and texts stay the same length.
        auto addCell = [&](int q, int r) {
            const auto& column = columns[static_cast<size_t>(q)];
            const auto& row = rows[static_cast<size_t>(r)];
            // With all members hidden, a cell is skipped when either its column or its row is top
            // level.
            if (!FShowAllMembers && (column.TopLevel || row.TopLevel)) return;
            // Keeps only columns whose position holds the measure.
            if (FMeasureFilter && !column.HasMeasure) return;
            std::optional<double> value;
            std::string shown;
            // A cell that cannot be read becomes a null point with an empty shown text.
            try {
                // The cellset hands out the cell as a fresh shared_ptr: keep
                // it alive while it is read.
                const std::shared_ptr<const Cell> cell = cellset.Item(q, r);
                value = CellValue(*cell);
                shown = cell->FormattedValue();
            } catch (const std::exception&) {
                value.reset();
            }
            std::string label = columnLabels[static_cast<size_t>(q)] + rowLabels[static_cast<size_t>(r)];
            if (oneSeries) {
                // The colour is taken for null points too, so a cell's colour depends on its place
                // in the order, not on which cells hold values.
                const TColor color = NextPaletteColor();
                if (value)
                    single->AddValue(*value, label, color);
                else
                    single->AddNullValue(label);
                ShownTexts(*single).push_back(std::move(shown));
                return;
            }
            // at() throws when a row has fewer members than groupBy. That ends the build, keeping
            // the points already added.
            const auto& member = row.Members.at(static_cast<size_t>(groupBy));
            // The map creates a null entry for an unseen member, and that null triggers a new
            // series.
            TChartSeries*& series = groups[member->UniqueName()];
            if (!series) {
                series = AdoptSeries();
                series->SetColorEachPoint(false);
                std::string title = member->Caption();
                // The tail is added only in all-cells mode.
                if (FDataMode == cdmAllCells) title += kGroupTitleTail;
                series->SetTitle(title);
            }
            // Only selected-row labels get a trailing space.
            if (FDataMode == cdmSelectedRow) label += ' ';
            if (value)
                series->AddValue(*value, label);
            else
                series->AddNullValue(label);
            ShownTexts(*series).push_back(std::move(shown));
        };

        switch (FDataMode) {
        case cdmSelectedColumn:
            // The raise to 0 is stored back, so GetColumn reads 0 after a build from -1. A column
            // past the end adds no points.
            FColumn = std::max(FColumn, 0);
            for (int r = 0; r < rp && FColumn < cp; ++r) addCell(FColumn, r);
            break;
        case cdmSelectedRow:
            FRow = std::max(FRow, 0);
            for (int q = 0; q < cp && FRow < rp; ++q) addCell(q, FRow);
            break;
        case cdmAllCells:
            // Row-major order: each series lists its points row by row, and within a row by
            // column.
            for (int r = 0; r < rp; ++r)
                for (int q = 0; q < cp; ++q) addCell(q, r);
            break;
        }
    } catch (const std::exception&) {
        // What was added stays; the caller applies settings and marks.
    }
}

}  // namespace cb::app
