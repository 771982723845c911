#pragma once

#include <array>

inline constexpr int SearchGridColumnCount = 7;

// Column widths in fixed shares of the grid's outer width (frame included):
// 7.9 %, 20 %, four times 15 % and 12 %, each truncated.
std::array<int, SearchGridColumnCount> SearchGridColumnWidths(int W);
