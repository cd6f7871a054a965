/*
 * Keeps the engine's visible texts in one process-wide table, filled lazily from the CB_PLOT_TEXTS
 * literals and from the chart file extension. PlotText and SetPlotText both load the table first;
 * FormatPlotText fills arguments into a text.
 */
#include "chart/core/PlotTexts.h"

#include <array>

namespace cb::chart {

namespace {

constexpr int kTextCount = int(TPlotText::Count);

// One literal per item of CB_PLOT_TEXTS, in that order; PlotText indexes it by int(id).
const char* const kLiterals[kTextCount] = {
#define CB_PLOT_TEXT_VALUE(id, value) value,
    CB_PLOT_TEXTS(CB_PLOT_TEXT_VALUE)
#undef CB_PLOT_TEXT_VALUE
};

struct TextTable {
    std::array<std::string, kTextCount> values;
    bool loaded = false;
};

TextTable& Table() {
    static TextTable table;
    return table;
}

std::string CarriageReturns(const char* literal) {
    // "\r" in a literal stands for character 13 (already so in C++).
    return literal;
}

}  // namespace

// Returns a mutable reference. A new extension reaches the four composed texts only when
// LoadPlotTexts runs again.
std::string& ChartFileExtension() {
    static std::string extension = "dza";
    return extension;
}

// With the extension "dza" this gives "(*.dza)|*.dza".
std::string BuildChartFileFilter() {
    const std::string& ext = ChartFileExtension();
    return "(*." + ext + ")|*." + ext;
}

// Overwrites every entry, so values set with SetPlotText are lost on a reload.
void LoadPlotTexts() {
    TextTable& t = Table();
    for (int i = 0; i < kTextCount; ++i) t.values[i] = CarriageReturns(kLiterals[i]);
    const std::string& ext = ChartFileExtension();
    t.values[int(TPlotText::txtInvalidChartFile)] = "Invalid Chart in *." + ext + " file";
    t.values[int(TPlotText::txtWrongFileFormat)] = "Wrong *." + ext + " file format";
    t.values[int(TPlotText::txtEmptyChartFile)] = "Empty *." + ext + " file";
    t.values[int(TPlotText::txtChartFileFilter)] = "DezAvoze files " + BuildChartFileFilter();
    t.loaded = true;
}

const std::string& PlotText(TPlotText id) {
    TextTable& t = Table();
    if (!t.loaded) LoadPlotTexts();
    return t.values[int(id)];
}

// Loading first keeps a later first call of PlotText from overwriting this value.
void SetPlotText(TPlotText id, const std::string& value) {
    TextTable& t = Table();
    if (!t.loaded) LoadPlotTexts();
    t.values[int(id)] = value;
}

// Both %s and %d take the next argument as it stands. Placeholders past the last argument vanish
// and surplus arguments are ignored, so "%s of %d" with {"3"} gives "3 of ". Any other % is copied
// unchanged.
std::string FormatPlotText(const std::string& format, const std::vector<std::string>& args) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd')) {
            if (next < args.size()) out += args[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string FormatPlotText(TPlotText id, const std::vector<std::string>& args) {
    return FormatPlotText(PlotText(id), args);
}

}  // namespace cb::chart
