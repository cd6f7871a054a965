// TSizingState: limits and scale factors of the grid's sizing.
#include "grid/layout/SizingState.h"

namespace cb::grid {

// Returns value untouched when the limits are equal, including both 0. Otherwise each positive
// limit clamps it: ApplyLimits(300, 20, 250) gives 250, and ApplyLimits(5, 0, 250) gives 5.
int TSizingState::ApplyLimits(int value, int minValue, int maxValue) {
    if (minValue == maxValue) return value;
    if (minValue > 0 && value < minValue) value = minValue;
    if (maxValue > 0 && value > maxValue) value = maxValue;
    return value;
}

double TSizingState::FollowClientWidth(int client, bool scale) {
    // Going from a remembered 400 to a client of 600 gives 1.5. The first call, while FClientWidth
    // is still -1, gives 0 but still remembers the width.
    const double factor = scale && FClientWidth > 0 && client != FClientWidth ? double(client) / FClientWidth : 0.0;
    FClientWidth = client;
    return factor;
}

double TSizingState::Factor(int& index, int& start, int at, int size) {
    // The index is reset to -1, so a second End call gives 0 until a new Note call. The start size
    // is left as it was.
    const double factor = index == at && start > 0 && size != start ? double(size) / start : 0.0;
    index = -1;
    return factor;
}

double TSizingState::EndCol(int col, int width) {
    return Factor(FCol, FColWidth, col, width);
}

double TSizingState::EndRow(int row, int height) {
    return Factor(FRow, FRowHeight, row, height);
}

}  // namespace cb::grid
