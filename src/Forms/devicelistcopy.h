#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class TSearchGrid;

// Rows as tab-separated text, ready to paste into a spreadsheet: the heading
// line, then each row, every line ended by "\n". Cells are read as UTF-8; a
// tab or line break inside a cell becomes a space, so that each row stays
// one line of cells, and every other control character (C0, DEL, C1)
// becomes U+FFFD, so that pasting the text cannot drive a terminal.
[[nodiscard]] QString DeviceRowsText(const QList<QByteArray> &Headings, const QList<QList<QByteArray>> &Rows);

// The grid's selected device rows, in the order shown.
[[nodiscard]] QList<QList<QByteArray>> SelectedDeviceRows(const TSearchGrid &Grid);
