#pragma once

#include "device.h"
#include "devicediagnosis.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A device as the command line reports it.
struct TFoundDevice
{
    // 1 for the first device of the search, in order of arrival.
    qsizetype Number = 0;
    TDevice Device;
    // The local address being probed when the device was heard, and the
    // length of its network prefix (-1 when unknown).
    QString Adapter;
    int AdapterPrefixLength = -1;
    // Why the device may be out of reach, judged against the devices found
    // until it came.
    QList<TDeviceProblem> Problems;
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
// Terminal columns the model takes at least in the table when a note follows it.
inline constexpr int TableModelWidth = 12;
