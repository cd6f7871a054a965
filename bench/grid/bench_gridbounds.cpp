// What hostile or huge cell contents cost, each figure beside its floor from
// the same run: reading 1 MB (and 2 MB) of rich text (floor: a plain scan
// of the same bytes into characters), painting a grid whose cell holds a
// hostile rich text (floor: the same grid with short texts), the peak memory
// a paste of the grid's own clipboard format adds (against the payload's
// size), painting a cell of 10 MB and of 100 MB (floor: a normal paint),
// and painting grids of 10k, 100k and 1M rows, with and without a node row
// (floor: the grid of 10k rows; target: 1M within 2x of it).
#include "bench/BenchTiming.h"
#include "grid/ExtStringGrid.h"
#include "grid/data/CellStream.h"
#include "grid/markup/RichText.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace cb::grid;
using cbbench::ResetPeak;
using cbbench::Seconds;
using cbbench::StatusKb;

namespace {

// The best of a few runs.
double Best(int runs, const std::function<void()>& fn) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(fn));
    return best;
}

// Rich text as editors write it: tables, runs of several formats, escapes.
std::string RichText(std::size_t bytes) {
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n";
    for (int i = 0; rtf.size() < bytes; ++i)
        rtf += "\\f0\\fs20 Plain words of a caf\\'e9 report, {\\b bold " + std::to_string(i) +
               "} then \\i italic\\i0  and \\cf1 red\\cf0  text, \\u8364? \\u20013? {\\f1 mono} more words\\par\n";
    return rtf + "}";
}

// A plain scan of the same bytes: each byte read and kept as a character.
std::u16string PlainScan(const std::string& bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) out += char16_t(c);
    return out;
}

void RichTextFigures() {
    for (std::size_t mb : {1, 2}) {
        const std::string rtf = RichText(mb << 20);
        std::size_t kept = 0;
        const double floor = Best(5, [&] { kept += PlainScan(rtf).size(); });
        const double ours = Best(5, [&] { kept += ParseRichText(rtf).Chars.size(); });
        const double plain = Best(3, [&] { kept += RichTextToPlain(rtf).size(); });
        std::printf("reading %zu MB of rich text: %.4f s; a plain scan of the same bytes: %.4f s; ratio %.2f "
                    "(target <= 5); its plain text: %.4f s%s\n",
                    mb, ours, floor, ours / floor, plain, kept ? "" : " ");
    }
}

// A grid of 8 x 30 cells shown at 800 x 600, the cell (1, 1) holding text.
struct TShownGrid {
    TExtStringGrid Grid;
    TShownGrid() {
        Grid.SetColCount(8);
        Grid.SetRowCount(30);
        Grid.SetColWidths(1, 240);
        Grid.resize(800, 600);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 8; ++c) Grid.SetCells(c, r, "cell " + std::to_string(c) + ":" + std::to_string(r));
    }
    double Paint() {
        return Seconds([&] { (void)Grid.RenderToImage(); });
    }
};

void RichPaintFigures() {
    TShownGrid normal;
    normal.Grid.SetCells(1, 1, "{\\rtf1 {\\b short} rich}");
    (void)normal.Paint();
    const double floor = Best(3, [&] { (void)normal.Paint(); });
    struct TCase {
        const char* Name;
        std::string Text;
    };
    std::string toggles90, toggles40k, paragraphs;
    toggles90 = "{\\rtf1 ";
    while (toggles90.size() < 90 * 1024) toggles90 += "\\b x\\b0 y";
    toggles90 += "}";
    toggles40k = "{\\rtf1 ";
    for (int i = 0; i < 40000; ++i) toggles40k += i % 2 ? "\\b0 y" : "\\b x";
    toggles40k += "}";
    paragraphs = "{\\rtf1\\fs144 ";
    for (int i = 0; i < 20000; ++i) paragraphs += "line\\par ";
    paragraphs += "}";
    const TCase cases[] = {
        {"90 KB of bold toggles", toggles90},
        {"40,000 bold toggles", toggles40k},
        {"20,000 paragraphs at 72 points (120 KB)", paragraphs},
    };
    for (const TCase& c : cases) {
        TShownGrid g;
        g.Grid.SetCells(1, 1, c.Text);
        const double first = g.Paint();
        const double again = Best(3, [&] { (void)g.Paint(); });
        std::printf("first paint of a grid whose cell holds %s: %.3f s, again %.3f s; the grid with a short rich "
                    "text: %.3f s\n",
                    c.Name, first, again, floor);
    }
}

void HugeCellFigures() {
    TShownGrid normal;
    (void)normal.Paint();
    const double floor = Best(3, [&] { (void)normal.Paint(); });
    for (std::size_t mb : {10, 100}) {
        std::string line(mb << 20, 'x');
        std::string lines;
        lines.reserve(mb << 20);
        while (lines.size() < (mb << 20)) lines += std::string(78, 'y') + "\r\n";
        struct TLook {
            const char* Name;
            const std::string& Text;
            std::function<void(TExtStringGrid&)> Set;
        };
        const TLook looks[] = {
            {"one line", line, [](TExtStringGrid&) {}},
            {"one line, right-aligned", line,
             [](TExtStringGrid& g) { g.EnsureCellProperties(1, 1)->Alignment = taRightJustify; }},
            {"lines of 80 characters, multi-line cells", lines, [](TExtStringGrid& g) { g.SetMultilinecells(true); }},
            {"lines of 80 characters, word wrap", lines, [](TExtStringGrid& g) { g.SetWordWrap(true); }},
        };
        for (const TLook& look : looks) {
            TShownGrid g;
            look.Set(g.Grid);
            g.Grid.SetCells(1, 1, look.Text);
            const double first = g.Paint();
            const double again = Best(3, [&] { (void)g.Paint(); });
            std::printf("paint of a grid whose cell holds %zu MB (%s): %.4f s, again %.4f s; a normal paint: %.4f s\n",
                        mb, look.Name, first, again, floor);
        }
    }
}

void ClipboardFigures() {
    // A valid block of the grid's own format: 200 columns of rows of texts,
    // read into another grid; the peak memory the read adds, against the
    // payload's size.
    for (int rows : {10000, 50000}) {
        TExtStringGrid source;
        source.SetColCount(200);
        source.SetRowCount(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 200; ++c) {
                std::string text = "v";
                text += std::to_string(r * 7 + c);
                source.SetRawCellText(c, r, text);
            }
        const std::string payload = WriteCellStream(source, {0, 0, 199, rows - 1}, 1);
        const double payloadMb = payload.size() / 1048576.0;
        TExtStringGrid target;
        ResetPeak();
        const long before = StatusKb("VmRSS:");
        const double seconds = Seconds([&] { ReadCellStream(target, 0, 0, payload, true, true); });
        const double added = (StatusKb("VmHWM:") - before) / 1024.0;
        // What the grid holds once read, for comparison.
        std::printf("own-format paste of %.0f MB (%d x 200 cells): %.2f s, peak memory added %.0f MB = %.1f x the "
                    "payload (target: a small multiple)\n",
                    payloadMb, rows, seconds, added, added / payloadMb);
    }
    // A small payload that claims a huge block.
    TExtStringGrid source;
    source.SetColCount(2);
    source.SetRowCount(2);
    source.SetCells(1, 1, "x");
    std::string claim = WriteCellStream(source, {0, 0, 1, 1}, 1);
    TExtStringGrid target;
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    std::string outcome = "read";
    const double seconds = Seconds([&] {
        try {
            // The header's counts become 10,000 x 1,000,000.
            const std::int32_t cols = 10000, rows = 1000000;
            std::memcpy(claim.data() + 17, &cols, 4);
            std::memcpy(claim.data() + 21, &rows, 4);
            claim.resize(4 << 20, '\0');
            ReadCellStream(target, 0, 0, claim, true, true);
        } catch (const EExtGridError& e) {
            outcome = e.what();
        }
    });
    std::printf("a 4 MB payload claiming 10,000 x 1,000,000 cells: %.3f s, peak memory added %.0f MB (%s)\n", seconds,
                (StatusKb("VmHWM:") - before) / 1024.0, outcome.c_str());
}

// Paint of the top of a grid of many rows (8 columns, every row with text),
// with or without a node row near the end; floor: 10,000 rows.
void RowCountPaintFigures() {
    const auto paint = [](int rows, bool node) {
        TExtStringGrid grid;
        grid.SetColCount(8);
        grid.SetRowCount(rows);
        grid.SetFixedRows(1);
        grid.resize(800, 600);
        for (int r = 0; r < rows; ++r) grid.SetCells(1, r, "row " + std::to_string(r));
        if (node) grid.CreateCellGraphic(0, rows - 2)->CellType = ctNode;
        (void)grid.RenderToImage();
        std::vector<double> runs;
        for (int i = 0; i < 7; ++i) runs.push_back(Seconds([&] { (void)grid.RenderToImage(); }));
        std::sort(runs.begin(), runs.end());
        return runs;
    };
    for (bool node : {false, true}) {
        std::vector<double> floor;
        for (int rows : {10000, 100000, 1000000}) {
            const std::vector<double> runs = paint(rows, node);
            if (rows == 10000) floor = runs;
            std::printf("paint of a grid of %7d rows%s: min %.2f / median %.2f / max %.2f ms; %.2f x the 10k "
                        "grid's median (target <= 2)\n",
                        rows, node ? " with a node row" : "", runs.front() * 1e3, runs[runs.size() / 2] * 1e3,
                        runs.back() * 1e3, runs[runs.size() / 2] / floor[floor.size() / 2]);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Parts named on the command line ("rich", "richpaint", "huge", "clipboard", "rowpaint"), else all.
    auto wanted = [&](const char* part) { return cbbench::Wanted(argc, argv, part); };
    if (wanted("rich")) RichTextFigures();
    if (wanted("richpaint")) RichPaintFigures();
    if (wanted("huge")) HugeCellFigures();
    if (wanted("clipboard")) ClipboardFigures();
    if (wanted("rowpaint")) RowCountPaintFigures();
    return 0;
}
