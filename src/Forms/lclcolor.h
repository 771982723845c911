#pragma once

#include <QColor>

// The window's colours are stored as integers with red in the low byte, then
// green, then blue: 2989050 is rgb(250, 155, 45).
inline QColor LclColor(int Value)
{
    return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF);
}

// The integer form of an opaque colour.
inline int ToLclColor(const QColor &Color)
{
    return Color.red() | (Color.green() << 8) | (Color.blue() << 16);
}
