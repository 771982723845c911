#pragma once

#include "devicerow.h"

#include <array>

inline constexpr int SearchGridColumnCount = DeviceColumnCount;

// Column widths in fixed shares of the grid's outer width (frame included):
// 7.9 %, 20 %, four times 15 % and 12 %, each truncated.
std::array<int, SearchGridColumnCount> SearchGridColumnWidths(int W);
