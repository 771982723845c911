#pragma once

#include "device.h"

#include <QByteArray>
#include <QList>

// The device list's seven columns, as the window shows and exports them and
// the command-line front end prints them.
inline constexpr int DeviceColumnCount = 7;

[[nodiscard]] QList<QByteArray> DeviceListHeadings();

// A device's row: its number, name, MAC, IP, mask, gateway and displayed
// model, each as a cell keeps it.
[[nodiscard]] QList<QByteArray> DeviceListRow(qsizetype Number, const TDevice &Device);

// A cell keeps a text up to its first zero byte.
[[nodiscard]] QByteArray CellBytes(const QByteArray &Bytes);
