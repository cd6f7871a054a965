#pragma once
// The grid's own clipboard format: a block of cells with their texts,
// property objects and graphics (pictures too), so that a paste into this
// or another grid reproduces them. After "CBGC" and a u32 version the
// stream is a row of records, each beginning with a tag byte: the block
// (TGridPropIO: its first column and row, its counts, the column widths and
// row heights as comma text, whether it is the full grid, and the copying
// grid's identity), then for each cell, column by column, a TGridCellIO
// (coordinates, text, whether properties follow), its properties, and its
// graphic with the picture, file picture or list it holds. Numbers are
// little-endian, a text is a u32 length and the bytes.
//
// The reader treats the block as untrusted: counts, coordinates, lengths
// and kinds are checked against limits and against the payload's size
// before anything is allocated (a block may claim 4 million cells, or 16 for
// each byte of the payload), every record is read and checked before a
// cell changes, and a bad block raises ECellStreamError with nothing
// written; what reading holds stays a small multiple of the payload. Cells
// are placed relative to the block's top-left cell; a merged range is
// pasted merged only when the block holds all of it. A graphic whose objects
// the grid did not make is not carried (its cell keeps text and
// properties).
#include "grid/util/GridTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cb::grid {

class TExtStringGrid;

class ECellStreamError : public EExtGridError {
public:
    using EExtGridError::EExtGridError;
};

inline constexpr const char* kGridCellsMimeType = "application/x-cubebrowser-grid-cells";
inline constexpr int kMaxStreamCols = 10000;
inline constexpr int kMaxStreamRows = 1000000;
inline constexpr std::size_t kMaxStreamBytes = std::size_t(256) << 20;
// What one paste may write, whatever its format: the cells written (a cell
// of the own format takes at least 14 bytes, so this is all the largest
// block can hold), and the cells it makes in the grid's rows, empty ones
// before a written cell included (a small multiple of the payload).
inline constexpr long long kMaxPasteCells = (long long)kMaxStreamBytes / 14;
inline constexpr long long kMinMadeCells = 1'000'000;
inline constexpr long long kMadeCellsPerByte = 2;

// The block's cells (real columns Left..Right, rows Top..Bottom).
std::string WriteCellStream(TExtStringGrid& grid, const TGridRect& rect, std::uint64_t sourceId);

struct TCellStreamHeader {
    int Left = 0;
    int Top = 0;
    int Cols = 0;
    int Rows = 0;
    bool FullGrid = false;
    std::uint64_t SourceId = 0;
};

// Reads and checks the header only.
TCellStreamHeader ReadCellStreamHeader(std::string_view data);

// Writes the block with its first cell at (col, row); a full-grid block
// replaces the grid's cells, counts and sizes. The grid grows first when
// the block reaches past it and growing is allowed (columns, rows), else
// the cells outside are left out. Returns the header.
TCellStreamHeader ReadCellStream(TExtStringGrid& grid, int col, int row, std::string_view data, bool growCols,
                                 bool growRows);

}  // namespace cb::grid
