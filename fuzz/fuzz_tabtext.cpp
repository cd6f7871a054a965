// Tab text pasted into a grid: the paste counts every field of the text
// (the empty rest after a last line break is none),
// grows the grid once to the text's measured shape (when it may), writes
// each field where it belongs, and keeps the grid's cells beyond the text.
// The first byte picks where the paste lands and what may grow.
// Built with Qt, then:
//   ./fuzz_tabtext corpus_tabtext /work/main/fuzz/seeds/tabtext -max_total_time=600 -rss_limit_mb=2048 -timeout=5
#include "fuzz/FuzzApplication.h"
#include "grid/ExtStringGrid.h"
#include "grid/data/CellStream.h"
#include "grid/data/GridClipboard.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace cb::grid;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    TExtStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(4);
    grid.SetOptions(grid.Options() | goEditing);
    grid.Navigation.AllowClipboardColGrow = mode & 0x10;
    grid.Navigation.AllowClipboardRowGrow = mode & 0x20;
    grid.SetCells(3, 3, "kept");
    const int col = 1 + (mode & 1), row = 1 + ((mode >> 1) & 1);
    // The fields, split as the paste splits them: a field that starts with a
    // quote closed right before a TAB, a line break or the end is quoted (its
    // doubled quotes single); every other quote is text.
    std::vector<std::vector<std::string>> lines(1, std::vector<std::string>(1));
    bool atStart = true;
    bool endsWithBreak = false;
    for (std::size_t i = 0; i < text.size();) {
        if (atStart && text[i] == '"') {
            std::string inner;
            std::size_t j = i + 1;
            bool closed = false;
            while (j < text.size()) {
                if (text[j] != '"') {
                    inner += text[j++];
                } else if (j + 1 < text.size() && text[j + 1] == '"') {
                    inner += '"';
                    j += 2;
                } else {
                    closed = j + 1 == text.size() || text[j + 1] == '\t' || text[j + 1] == '\r' || text[j + 1] == '\n';
                    break;
                }
            }
            if (closed) {
                lines.back().back() = inner;
                i = j + 1;
                atStart = endsWithBreak = false;
                continue;
            }
        }
        const char c = text[i];
        atStart = endsWithBreak = false;
        if (c == '\t') {
            lines.back().emplace_back();
            atStart = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back(1);
            atStart = endsWithBreak = true;
        } else {
            lines.back().back() += c;
        }
        ++i;
    }
    // The empty rest after a last line break is no field.
    std::size_t fields = 0;
    for (const auto& l : lines) fields += l.size();
    if (endsWithBreak) --fields;
    const TTabTextShape shape = MeasureTabText(text);
    if (std::size_t(shape.Fields) != fields) std::abort();
    int pasted = 0;
    try {
        TGridClipboard clip(grid);
        pasted = clip.PasteTabText(col, row, text);
    } catch (const EExtGridError&) {
        // Refused only past the limits of a paste.
        const long long made = (long long)shape.Rows * col + shape.Fields;
        if (shape.Rows <= kMaxPasteRows && shape.Cols <= kMaxPasteCols && shape.Fields <= kMaxPasteCells &&
            made <= std::max(kMinMadeCells, kMadeCellsPerByte * (long long)text.size()))
            std::abort();
        return 0;
    }
    if (text.empty()) return 0;
    if (std::size_t(pasted) != fields) std::abort();
    if ((mode & 0x10) && grid.ColCount() < col + shape.Cols) std::abort();
    if ((mode & 0x20) && grid.RowCount() < row + shape.Rows) std::abort();
    bool keptCovered = false;
    for (std::size_t r = 0; r < lines.size(); ++r)
        for (std::size_t c = 0; c < lines[r].size(); ++c) {
            const int gc = col + int(c), gr = row + int(r);
            if (gc >= grid.ColCount() || gr >= grid.RowCount()) continue;
            // The last field is written only when it is not empty or a line break follows it.
            if (r + 1 == lines.size() && c + 1 == lines[r].size() && lines[r][c].empty()) continue;
            if (grid.Cells(gc, gr) != lines[r][c]) std::abort();
            keptCovered = keptCovered || (gc == 3 && gr == 3);
        }
    // Cells beyond the text keep what they held.
    if (!keptCovered && grid.Cells(3, 3) != "kept") std::abort();
    for (int c = 0; c < grid.ColCount(); ++c)
        if (!grid.Cells(c, 0).empty()) std::abort();
    return 0;
}
