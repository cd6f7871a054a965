/*
 * Lays out an OLAP cellset in a string grid: axis 0 becomes the column headers, axis 1 the row
 * headers, their cross the data cells, and the columns are then sized to their text. Render sets
 * up the grid and hands the work to a TLayout. The layout reads each axis once into a TAxisTable,
 * styles cells from the current theme and writes a key for each cell into the manager's key table.
 * Through Pump it reports headway to OnProgress and throws TLayoutAborted when the grid or cellset
 * went away during that callback. Render stores the axis counts, and the position mappings use
 * them later.
 */
#include "app/core/query/MDXDisplayManager.h"

#include "app/core/settings/Config.h"
#include "app/core/theme/GridTheme.h"
#include "app/core/theme/GridViewImages.h"

#include "grid/ExtStringGrid.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cb::app {

using cb::grid::taLeftJustify;
using cb::grid::TAlignment;
using cb::grid::taRightJustify;
using cb::grid::TExtStringGrid;

namespace {

// Space around a cell's text when columns are sized to their content.
constexpr int kCellPadding = 8;
// Every column starts from this width in FitColumns, so a column with only empty cells still keeps
// it.
constexpr int kMinColumnWidth = 24;

// Thrown to leave a layout whose grid or cellset went away while the
// watcher ran; nothing is reported.
struct TLayoutAborted {};

// A theme group as the cells take it.
struct TCellStyle {
    TColor Brush = 0;
    std::string FontName;
    TColor FontColor = 0;
    int FontSize = 8;
    bool Bold = false;

    void Init(TColor brush, const std::string& fontName, TColor fontColor, int fontSize, bool bold) {
        Brush = brush;
        FontName = fontName;
        FontColor = fontColor;
        FontSize = fontSize;
        Bold = bold;
    }
};

// Canvases without a device that measure texts, one per font.
class TTextMeasure {
public:
    // The zoom step is added to every font size measured, the way the grid enlarges its text.
    explicit TTextMeasure(int zoom) : FZoom(zoom) {}
    // The text's width in the grid's font as the cell's properties change
    // it, at the zoom: as the grid draws it.
    int Width(const std::string& text, const cb::grid::TCellProperties* p, const cb::gfx::TFont& gridFont) {
        // The cell's own font name wins when its properties hold one; otherwise the grid's font is
        // used.
        const std::string& fontName = p && p->FontNameRef() ? *p->FontNameRef() : gridFont.Name();
        // A size or style of zero in the properties means "not set", so the grid's value is used.
        // The zoom is then added: grid size 8 at zoom 2 measures at 10.
        const int size = (p && p->FontSize != 0 ? p->FontSize : gridFont.Size()) + FZoom;
        const cb::gfx::TFontStyles style = p && p->FontStyle != 0 ? p->FontStyle : gridFont.Style();
        // Canvases are cached by name, size and style, so a new canvas is made only for a
        // combination not seen before.
        for (TFontCanvas& c : FCanvases)
            if (c.Name == fontName && c.Size == size && c.Style == style) return c.Canvas->TextWidth(text);
        TFontCanvas& c =
            FCanvases.emplace_back(TFontCanvas{fontName, size, style, std::make_unique<cb::gfx::TCanvas>()});
        c.Canvas->Font().SetName(fontName);
        c.Canvas->Font().SetSize(size);
        c.Canvas->Font().SetStyle(style);
        return c.Canvas->TextWidth(text);
    }

private:
    // The canvas is held by pointer, so growing the vector moves entries without rebuilding any
    // canvas.
    struct TFontCanvas {
        std::string Name;
        int Size;
        cb::gfx::TFontStyles Style;
        std::unique_ptr<cb::gfx::TCanvas> Canvas;
    };
    int FZoom;
    std::vector<TFontCanvas> FCanvases;
};

// One member of an axis as the headers show it.
struct THeaderMember {
    std::string Caption;
    std::string UniqueName;
    // The member's level depth picks its depth style and its row-header indent.
    int Depth = 0;
};

// An axis read once: its members by position and level, whether each
// repeats the one before it, and the dimension names of its levels.
struct TAxisTable {
    // Dims is the count of members in each position (one per crossed dimension); Positions is the
    // count of positions on the axis.
    int Dims = 0;
    int Positions = 0;
    std::vector<THeaderMember> Members;  // [position * Dims + level]
    // A member repeats when it and every member outside it equal those of
    // the previous position: only then is its caption left blank.
    std::vector<std::uint8_t> Repeat;
    // One dimension name per level, taken from the first position. With no positions it becomes
    // Dims empty names, so indexing by level stays in range.
    std::vector<std::string> Names;

    // Members are stored position by position: level j of position p sits at p * Dims + j.
    const THeaderMember& At(int position, int level) const {
        return Members[size_t(position) * size_t(Dims) + size_t(level)];
    }
    bool Repeats(int position, int level) const { return Repeat[size_t(position) * size_t(Dims) + size_t(level)]; }
};

// The dimension's name from a level's unique name: "[Customer].[Country]"
// gives "Customer"; empty when the text holds no "].".
std::string DimensionNameOf(const std::string& levelName) {
    // In "[Customer].[Country]" the "]." is found at index 9, and substr(1, 8) gives "Customer". A
    // text that starts with "]." also gives empty.
    const auto end = levelName.find("].");
    if (end == std::string::npos || end < 1) return {};
    return levelName.substr(1, end - 1);
}

// The theme explicitly chosen comes first, then the configuration's current theme, then a default
// theme. The default is static, so the returned reference outlives the call.
const TGridDisplayTheme& CurrentTheme(const TGridDisplayTheme* chosen, const TCubeBrowserConfig* config) {
    if (chosen) return *chosen;
    if (config)
        if (const TGridDisplayTheme* theme = config->GetCurrentTheme()) return *theme;
    static const TGridDisplayTheme kDefaults;
    return kDefaults;
}

}  // namespace

// The state of one running layout.
struct TMDXDisplayManager::TLayout {
    // The owner supplies OnProgress, ProgressInterval and the key table that SetKey writes into.
    TMDXDisplayManager& Owner;  // owner
    TExtStringGrid& Grid;       // local
    // This becomes null when the grid is deleted, even from inside a progress callback.
    QPointer<TExtStringGrid> GridAlive;
    cb::olap::Cellset& Cellset;  // local
    // The columns axis as the layout began. Pump compares it with the cellset's current axis to
    // notice the cellset being queried again.
    std::shared_ptr<cb::olap::Axis> Axis0;
    TCellStyle Dimension;
    TCellStyle Data;
    std::array<TCellStyle, TGridDisplayTheme::kDepthCount> Depths;
    std::chrono::steady_clock::time_point LastPump = std::chrono::steady_clock::now();

    // The theme's groups are copied into cell styles once, so the layout does not read the theme
    // again.
    TLayout(TMDXDisplayManager& owner, TExtStringGrid& grid, cb::olap::Cellset& cellset, const TGridDisplayTheme& theme)
        : Owner(owner), Grid(grid), GridAlive(&grid), Cellset(cellset) {
        Dimension.Init(theme.DimensionColor, theme.DimensionFontName, theme.DimensionFontColor, theme.DimensionFontSize,
                       theme.DimensionFontBold);
        Data.Init(theme.DataColor, theme.DataFontName, theme.DataFontColor, theme.DataFontSize, theme.DataFontBold);
        for (int k = 0; k < TGridDisplayTheme::kDepthCount; ++k) {
            const TDepthStyle& d = theme.Depths[size_t(k)];
            Depths[size_t(k)].Init(d.Color, d.FontName, d.FontColor, d.FontSize, d.FontBold);
        }
    }

    // Depths below 0 use the first depth style, and depths beyond the table use the last.
    TCellStyle& DepthStyle(int depth) {
        return Depths[size_t(std::clamp(depth, 0, TGridDisplayTheme::kDepthCount - 1))];
    }

    // Tells the watcher of headway (it may let the window breathe), then
    // leaves when the grid or the cellset went away meanwhile.
    void Pump() {
        // Without a watcher nothing can intervene, so no checks are made either.
        if (!Owner.OnProgress) return;
        const auto now = std::chrono::steady_clock::now();
        // Calls closer together than ProgressInterval return at once: the callback and the checks
        // run at most once per interval.
        if (now - LastPump < Owner.ProgressInterval) return;
        Owner.OnProgress(TLayoutStep::Progress, &Grid);
        // The time is taken after the callback, so the watcher's own time does not shorten the
        // next interval.
        LastPump = std::chrono::steady_clock::now();
        if (!GridAlive) throw TLayoutAborted{};
        if (Cellset.State() != cb::olap::Cellset::adStateOpen || Cellset.Axes().Item(0) != Axis0)
            throw TLayoutAborted{};
    }

    // A cell without properties is left unstyled. With brush false the cell keeps its fill and
    // only its font changes.
    void ApplyStyle(int col, int row, const TCellStyle& style, bool brush = true) {
        cb::grid::TCellProperties* p = Grid.EnsureCellProperties(col, row);
        if (!p) return;
        if (brush) p->SetBrushColor(style.Brush);
        p->SetFontName(style.FontName);
        p->FontColor = style.FontColor;
        p->FontSize = style.FontSize;
        // A non-bold cell gets style 0, which TTextMeasure reads as "use the grid font's style".
        p->FontStyle = style.Bold ? cb::gfx::TFontStyles(cb::gfx::fsBold) : 0u;
    }

    void SetAlignment(int col, int row, TAlignment alignment) {
        if (cb::grid::TCellProperties* p = Grid.EnsureCellProperties(col, row)) p->Alignment = alignment;
    }

    void SetBrush(int col, int row, TColor color) {
        if (cb::grid::TCellProperties* p = Grid.EnsureCellProperties(col, row)) p->SetBrushColor(color);
    }

    void SetText(int col, int row, const std::string& text) { Grid.SetCellText(col, row, text); }

    // The key table must already be sized by ResetKeys for the grid's counts.
    void SetKey(int col, int row, const std::string& key) { Owner.Key(col, row) = key; }

    // A placeholder text in the dimension style, without a key.
    void Placeholder(int col, int row, const char* text) {
        SetText(col, row, text);
        SetAlignment(col, row, taLeftJustify);
        ApplyStyle(col, row, Dimension);
    }

    // A dimension-name cell with its marker.
    void DimensionName(int col, int row, const std::string& name) {
        // The key is the name in brackets. FitColumns recognises it with IsDimensionNameKey and
        // leaves room for the marker image.
        SetText(col, row, name);
        SetKey(col, row, "[" + name + "]");
        Grid.SetCellImageIndex(col, row, kHeaderMarkerImage, cb::grid::haRight, cb::grid::vaCenter);
        SetAlignment(col, row, taLeftJustify);
        ApplyStyle(col, row, Dimension);
    }

    // The whole axis is read before any cell is written, and Pump runs once per position.
    TAxisTable ReadAxis(const cb::olap::Axis& axis, int dims) {
        TAxisTable t;
        const cb::olap::Collection<cb::olap::Position> positions = axis.Positions();
        t.Dims = dims;
        t.Positions = positions.Count();
        t.Members.resize(size_t(t.Positions) * size_t(dims));
        t.Repeat.assign(t.Members.size(), 0);
        for (int p = 0; p < t.Positions; ++p) {
            const cb::olap::Collection<cb::olap::Member> members = positions.Item(p)->Members();
            // At position 0 this starts false, so the first position never repeats. The && also
            // short-circuits there, so At(-1, j) is never read.
            bool sameOutside = p > 0;
            for (int j = 0; j < dims; ++j) {
                const std::shared_ptr<cb::olap::Member> m = members.Item(j);
                THeaderMember& h = t.Members[size_t(p) * size_t(dims) + size_t(j)];
                h.Caption = m->Caption();
                h.UniqueName = m->UniqueName();
                h.Depth = m->LevelDepth();
                // Example: positions (USA, 2020), (USA, 2021), (Canada, 2021). At p = 1, USA
                // repeats but 2021 does not. At p = 2, Canada differs, so 2021 is shown too.
                sameOutside = sameOutside && h.UniqueName == t.At(p - 1, j).UniqueName;
                t.Repeat[size_t(p) * size_t(dims) + size_t(j)] = sameOutside;
                if (p == 0) t.Names.push_back(DimensionNameOf(m->LevelName()));
            }
            Pump();
        }
        if (t.Names.empty()) t.Names.resize(size_t(dims));
        return t;
    }

    // Dimension names go on row 0 from column max(rowDims, 1). Level j's captions go on row j + 1,
    // one column per position.
    void ColumnHeaders(const TAxisTable& cols, int rowDims) {
        const int h = std::max(rowDims, 1);
        for (int j = 0; j < cols.Dims; ++j) DimensionName(h + j, 0, cols.Names[size_t(j)]);
        for (int j = 0; j < cols.Dims; ++j) {
            for (int p = 0; p < cols.Positions; ++p) {
                const THeaderMember& m = cols.At(p, j);
                const int col = h + p;
                TCellStyle& style = DepthStyle(m.Depth);
                SetKey(col, j + 1, m.UniqueName);
                ApplyStyle(col, j + 1, style);
                SetAlignment(col, j + 1, taLeftJustify);
                if (!cols.Repeats(p, j)) SetText(col, j + 1, m.Caption);
                Pump();
            }
        }
        // All of row 0 right of column 0 gets the dimension fill and left alignment, including
        // columns beyond the names.
        for (int col = 1; col < Grid.ColCount(); ++col) {
            SetBrush(col, 0, Dimension.Brush);
            SetAlignment(col, 0, taLeftJustify);
        }
        // Brush false keeps whatever fill cell (0, Dims) already has while giving it the dimension
        // font.
        ApplyStyle(0, cols.Dims, Dimension, false);
    }

    void RowHeaders(const TAxisTable& rows, int colDims) {
        // Row-header names sit on row max(colDims, 1), which is also the row of the first column
        // level's captions. Members start one row below.
        const int v = std::max(colDims, 1);
        for (int d = 0; d < rows.Dims; ++d) DimensionName(d, v, rows.Names[size_t(d)]);
        for (int d = 0; d < rows.Dims; ++d) {
            for (int p = 0; p < rows.Positions; ++p) {
                const THeaderMember& m = rows.At(p, d);
                const int row = v + 1 + p;
                TCellStyle& style = DepthStyle(m.Depth);
                SetKey(d, row, m.UniqueName);
                ApplyStyle(d, row, style);
                SetAlignment(d, row, taLeftJustify);
                if (!rows.Repeats(p, d))
                    SetText(d, row, std::string(size_t(std::max(m.Depth, 0)) * 2, ' ') + m.Caption);
                Pump();
            }
        }
        // The top-left block above the row headers is restyled last, overriding any member styling
        // written there.
        for (int col = 0; col < rows.Dims; ++col) {
            for (int row = 0; row <= colDims; ++row) {
                SetAlignment(col, row, taLeftJustify);
                ApplyStyle(col, row, Dimension);
            }
            Pump();
        }
    }

    // Only called when both axes have dimensions. Grid column rowDims + q and row colDims + 1 + r
    // then line up with the headers' offsets.
    void DataCells(int rowDims, int colDims, int colPositions, int rowPositions) {
        std::string text;
        for (int r = 0; r < rowPositions; ++r) {
            const int row = colDims + 1 + r;
            for (int q = 0; q < colPositions; ++q) {
                const int col = rowDims + q;
                try {
                    // A cell that cannot be read shows kCellErrorText, and the loop goes on with
                    // the next cell.
                    const std::shared_ptr<cb::olap::Cell> cell = Cellset.Item(q, r);
                    text = cell->FormattedValue();
                    // An empty cell has no value: it stays blank rather than
                    // looking like a measured zero.
                    if (text.empty() && !cell->Value().IsEmpty()) text = cell->Value().ToString();
                } catch (const std::exception&) {
                    text = kCellErrorText;
                }
                SetText(col, row, text);
                SetKey(col, row, kDataCellKey);
                ApplyStyle(col, row, Data);
                SetAlignment(col, row, taRightJustify);
            }
            Pump();
        }
    }
};

TMDXDisplayManager::TMDXDisplayManager(TAppContext context) : FContext(context) {}

TMDXDisplayManager::~TMDXDisplayManager() = default;

void TMDXDisplayManager::SetGrid(TExtStringGrid* grid) {
    FGrid = grid;
    // Only a grid without images gets the shared view images, so a grid with images of its own
    // keeps them.
    if (grid && !grid->GridImages) grid->GridImages = &GridViewImages();
}

void TMDXDisplayManager::SetCellset(std::shared_ptr<cb::olap::Cellset> cellset) {
    FCellset = std::move(cellset);
}

void TMDXDisplayManager::ResetKeys(int columns, int rows) {
    // Negative counts become 0. Every key is reset to empty, stored column by column at column *
    // rows + row.
    FKeyColumns = std::max(columns, 0);
    FKeyRows = std::max(rows, 0);
    FCellKeys.assign(size_t(FKeyColumns) * size_t(FKeyRows), std::string());
}

std::string TMDXDisplayManager::GetCellKey(int column, int row) const {
    // Coordinates outside the table answer kOutsideCellKey instead of reading out of range.
    if (column < 0 || row < 0 || column >= FKeyColumns || row >= FKeyRows) return kOutsideCellKey;
    return FCellKeys[size_t(column) * size_t(FKeyRows) + size_t(row)];
}

int TMDXDisplayManager::GridColumnToPosition(int column) const {
    // Data columns start right of the row headers (column 1 without any).
    const int first = std::max(FRowDimensionCount, 1);
    // The arithmetic is done in long long so that a column near the int limits cannot overflow.
    // With two row dimensions, column 5 maps to position 3. Columns left of the data map to 0, and
    // columns past the data map to the last position (0 when there is none).
    return static_cast<int>(
        std::clamp<long long>(static_cast<long long>(column) - first, 0, std::max(FColumnPositionCount - 1, 0)));
}

int TMDXDisplayManager::GridRowToPosition(int row) const {
    // Data rows start below the column headers and the row of names.
    const int first = std::max(FColumnDimensionCount, 1) + 1;
    // With two column dimensions the first data row is 3, so row 3 maps to position 0. Clamping
    // works as for columns.
    return static_cast<int>(
        std::clamp<long long>(static_cast<long long>(row) - first, 0, std::max(FRowPositionCount - 1, 0)));
}

void TMDXDisplayManager::FitColumns(TExtStringGrid& grid, const std::function<void()>& pump) {
    // Row by row, so that the watcher hears of headway in a tall grid.
    TTextMeasure measure(grid.ZoomStep());
    // A header cell also needs room for its marker image plus 2.
    const int marker = grid.GridImages ? grid.GridImages->Width() + 2 : 0;
    std::vector<int> widths(size_t(std::max(grid.ColCount(), 0)), kMinColumnWidth);
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int col = 0; col < grid.ColCount(); ++col) {
            const std::string& text = grid.Cells(col, row);
            // The key table is checked first, so a grid larger than the table is not read past its
            // end.
            const bool header = col < FKeyColumns && row < FKeyRows && IsDimensionNameKey(Key(col, row));
            // Empty cells are skipped unless they are dimension-name headers; an empty header
            // still reserves padding and the marker.
            if (text.empty() && !header) continue;
            const int w = (text.empty() ? 0 : measure.Width(text, grid.GetCellObject(col, row), grid.Font())) +
                          kCellPadding + (header ? marker : 0);
            widths[size_t(col)] = std::max(widths[size_t(col)], w);
        }
        // The pump may throw TLayoutAborted, which leaves before any width is set.
        if (pump) pump();
    }
    // Widths are applied only after the whole grid is measured.
    for (int col = 0; col < grid.ColCount(); ++col) grid.SetColWidths(col, widths[size_t(col)]);
}

void TMDXDisplayManager::FitToZoom() {
    // While Render runs it fits the columns itself at its end, so nothing is done here then.
    if (FGrid && !FRendering) FitColumns(*FGrid, {});
}

bool TMDXDisplayManager::Render() {
    // False on re-entry or when the grid or cellset is missing; the grid is left untouched.
    if (FRendering || !FGrid || !FCellset) return false;
    FRendering = true;
    // Local copies are used because callbacks may call SetGrid or SetCellset during the layout.
    // The shared pointer keeps this cellset alive meanwhile.
    TExtStringGrid* grid = FGrid;
    QPointer<TExtStringGrid> gridAlive(grid);
    const std::shared_ptr<cb::olap::Cellset> cellset = FCellset;
    const TGridDisplayTheme& theme = CurrentTheme(FTheme, FContext.Config);

    // The grid is hidden while it is filled and shown again only if it was visible before.
    const bool wasHidden = grid->isHidden();
    grid->setVisible(false);
    grid->BeginUpdate();
    // Runs whatever happened: the grid shows again, the watcher hears the end.
    bool ok = true;
    std::string failure;
    {
        // The guard runs on every exit from the block, exceptions included. It skips the grid when
        // the grid is gone, and reports Finish with a null grid then.
        const auto finish = cb::rtl::OnScopeExit([&] {
            if (gridAlive) {
                grid->EndUpdate();
                if (!wasHidden) grid->setVisible(true);
                grid->update();
            }
            FRendering = false;
            if (OnProgress) OnProgress(TLayoutStep::Finish, gridAlive.data());
        });
        if (OnProgress) OnProgress(TLayoutStep::Start, grid);
        grid->ClearAllCells();
        // Captions come from the cube and values from the query: plain text,
        // never mark-up, rich or wide text, whatever they hold or begin with.
        grid->EnableHTML = false;
        grid->PlainTextCells = true;
        grid->SetSelectionColor(theme.SelectionColor);
        grid->SetGridLineColor(theme.BorderColor);

        const cb::olap::Collection<cb::olap::Axis> axes = cellset->Axes();
        const std::shared_ptr<cb::olap::Axis> columns = axes.Item(0);
        const std::shared_ptr<cb::olap::Axis> rows = axes.Item(1);
        // These counts are stored for GridColumnToPosition and GridRowToPosition to use after the
        // render.
        const int cd = columns->DimensionCount();
        const int cp = columns->Positions().Count();
        const int rd = rows->DimensionCount();
        const int rp = rows->Positions().Count();
        FColumnDimensionCount = cd;
        FColumnPositionCount = cp;
        FRowDimensionCount = rd;
        FRowPositionCount = rp;

        // Row headers start below max(CD, 1) + 1 rows, which is one more
        // than CD + 1 when there is no column dimension.
        const int colCount = std::max({cd, cp, 1}) + std::max(rd, 1);
        // With no dimension on either axis the two prompts fit in 2 rows, so one row is taken off.
        const int rowCount = std::max({rd, rp, 1}) + std::max(cd, 1) + 1 - (cd == 0 && rd == 0 ? 1 : 0);
        grid->SetColCount(colCount);
        grid->SetRowCount(rowCount);
        // The keys are sized from the grid's counts as the grid took them.
        ResetKeys(grid->ColCount(), grid->RowCount());

        TLayout layout(*this, *grid, *cellset, theme);
        layout.Axis0 = columns;
        bool aborted = false;
        try {
            layout.SetBrush(0, 0, theme.DimensionColor);
            // Data cells are laid out only when both axes have dimensions. An axis without
            // dimensions shows a prompt where its headers would go.
            if (cd == 0 && rd == 0) {
                layout.Placeholder(1, 0, kDragColumnFieldsText);
                layout.Placeholder(0, 1, kDragRowFieldsText);
            } else if (cd == 0) {
                // The column prompt goes in the first column right of the row headers.
                layout.Placeholder(rd, 0, kDragColumnFieldsText);
                layout.RowHeaders(layout.ReadAxis(*rows, rd), cd);
            } else if (rd == 0) {
                layout.ColumnHeaders(layout.ReadAxis(*columns, cd), rd);
                // The row prompt goes in column 0 on the last column-header row.
                layout.Placeholder(0, cd, kDragRowFieldsText);
            } else {
                // Both axes are read before any header is written.
                const TAxisTable rowTable = layout.ReadAxis(*rows, rd);
                const TAxisTable colTable = layout.ReadAxis(*columns, cd);
                layout.RowHeaders(rowTable, cd);
                layout.ColumnHeaders(colTable, rd);
                layout.DataCells(rd, cd, cp, rp);
            }
        } catch (const TLayoutAborted&) {
            ok = false;
            aborted = true;
        } catch (const std::exception& e) {
            ok = false;
            failure = e.what();
        } catch (...) {
            ok = false;
            failure = "unknown error";
        }
        // After any other failure the partial grid is still fitted when it still exists.
        if (!aborted && gridAlive) {
            try {
                FitColumns(*grid, [&layout] { layout.Pump(); });
            } catch (const TLayoutAborted&) {
                ok = false;
            }
        }
    }

    // The failure is reported after the guard has run, so the grid is visible again and FRendering
    // is cleared before the message shows.
    if (!failure.empty()) {
        const std::string text = "The query result could not be shown in full: " + failure;
        FContext.WriteLog(text);
        FContext.ShowError(text);
    }
    return ok;
}

}  // namespace cb::app
