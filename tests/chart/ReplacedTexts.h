#pragma once
// Replacing the engine's texts in a test: each replaced text comes back when
// the test ends, and a marker stands for a text where it is shown.
#include "chart/core/PlotTexts.h"

#include <string>
#include <utility>
#include <vector>

namespace charttest {

// Puts back every text it replaced when the test ends.
struct ReplacedTexts {
    std::vector<std::pair<cb::chart::TPlotText, std::string>> kept;
    void Replace(cb::chart::TPlotText id, const std::string& value) {
        kept.emplace_back(id, cb::chart::PlotText(id));
        cb::chart::SetPlotText(id, value);
    }
    ~ReplacedTexts() {
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) cb::chart::SetPlotText(it->first, it->second);
    }
};

// A text no literal of the engine holds, naming the text it stands for.
inline std::string Marker(cb::chart::TPlotText id) {
    return "@" + std::to_string(int(id)) + "@";
}

// Every text id with its name.
inline const std::pair<const char*, cb::chart::TPlotText> kTextIds[] = {
#define CB_TEXT_ID_ENTRY(id, value) {#id, cb::chart::TPlotText::id},
    CB_PLOT_TEXTS(CB_TEXT_ID_ENTRY)
#undef CB_TEXT_ID_ENTRY
};

}  // namespace charttest
