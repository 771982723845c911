#include "searchgridwidths.h"

std::array<int, SearchGridColumnCount> SearchGridColumnWidths(int W)
{
    // Computed in double precision exactly like this so that the widths match
    // the truncations of the original layout to the pixel.
    const auto Share = [W](int Percent) {
        return static_cast<int>(static_cast<double>(W * Percent) / 100.0);
    };
    const int Number = static_cast<int>(W * 7.9 / 100.0);
    return {Number, Share(20), Share(15), Share(15), Share(15), Share(15), Share(12)};
}
