#pragma once

#include "lclcolor.h"

// The device table's colours: selected rows in the title bar's orange with
// white text, other rows white with dark grey text.
inline QColor SearchGridSelectedColor()
{
    return LclColor(2989050);
}

inline QColor SearchGridTextColor()
{
    return LclColor(4473924);
}

inline QColor SearchGridWhite()
{
    return LclColor(16777215);
}
