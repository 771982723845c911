#pragma once

#include "device.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A device as the command line reports it.
struct TFoundDevice
{
    // 1 for the first device of the search, in order of arrival.
    qsizetype Number = 0;
    TDevice Device;
    // The local address being probed when the device was heard.
    QString Adapter;
};

// Each line below ends with its line break.
[[nodiscard]] QByteArray CsvHeaderLine();
[[nodiscard]] QByteArray CsvLine(const TFoundDevice &Found);
[[nodiscard]] QByteArray TableHeaderLine();
[[nodiscard]] QByteArray TableLine(const TFoundDevice &Found);
[[nodiscard]] QByteArray TsvLine(const TFoundDevice &Found);
[[nodiscard]] QByteArray JsonLine(const TFoundDevice &Found);

// Terminal columns given to the name in the table; longer names are shortened.
inline constexpr int TableNameWidth = 24;
