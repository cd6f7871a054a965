#pragma once
// What the grid can work with: every count, size and position that enters
// the grid through a property, a setter, a cell's properties or a stored
// file is held to these at the door, and positions are worked out in 64
// bits and held to the screen, so nothing the grid adds up overflows.
#include "platform/gfx/Geometry.h"

#include <algorithm>
#include <cstdint>

namespace cb::grid {

// Rows: a row costs 8 bytes while it holds nothing, so this many take
// 512 MB (the largest CSV file the grid reads has 50 million).
inline constexpr int kMaxGridRows = 1 << 26;
// Columns: a row that holds a cell holds one per column (8 bytes each); a
// query's result holds at most 4 million cells.
inline constexpr int kMaxGridCols = 1 << 22;
// A column's width and a row's height, in pixels.
inline constexpr int kMaxCellExtent = 100000;
// The widest line the painter draws.
inline constexpr int kMaxLineWidth = (1 << 15) - 1;
// A position on screen: what lies further off is never shown, and a
// rectangle of two such ends, plus a cell, still fits an int.
inline constexpr int kFarOff = 1 << 24;

// A count or index held to 0 .. high.
constexpr int HoldCount(std::int64_t value, int high) {
    return int(std::clamp<std::int64_t>(value, 0, high));
}

constexpr int HoldExtent(std::int64_t value) {
    return HoldCount(value, kMaxCellExtent);
}

// A position in pixels held to the screen's reach.
constexpr int HoldPos(std::int64_t value) {
    return int(std::clamp<std::int64_t>(value, -kFarOff, kFarOff));
}

// The room between a cell's edges and its text, in pixels, as drawing,
// measuring and the editors take it: none .. kMaxTextMargin a side.
inline constexpr int kMaxTextMargin = 4096;

constexpr cb::gfx::TPoint HoldTextMargin(cb::gfx::TPoint margin) {
    return {std::clamp(margin.X, 0, kMaxTextMargin), std::clamp(margin.Y, 0, kMaxTextMargin)};
}

}  // namespace cb::grid
