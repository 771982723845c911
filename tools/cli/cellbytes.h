#pragma once

#include <QByteArray>

// A device text as a cell of the window's table keeps it: up to its first
// zero byte. Table, tab-separated and CSV output show the same cells.
[[nodiscard]] inline QByteArray CellBytes(const QByteArray &Bytes)
{
    const qsizetype End = Bytes.indexOf('\0');
    return End < 0 ? Bytes : Bytes.left(End);
}
