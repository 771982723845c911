#pragma once

#include "replybuilder.h"

#include <QList>
#include <QString>

// The devices file: one device a line, six tab-separated fields (name,
// model, MAC aa:bb:cc:dd:ee:ff, IP, mask, gateway). Empty lines and lines
// starting with '#' are skipped. In name and model, \xHH stands for any byte
// and \\ for a backslash, so a file can describe any bytes at all.
struct TDevicesFile
{
    QList<TSimDevice> Devices;
    // Empty when the text was read completely; otherwise why it was not,
    // with the 1-based line it concerns in ErrorLine (0: not about a line).
    QString Error;
    int ErrorLine = 0;
};

// Far more than any list of devices needs; it keeps a wrong path (a device
// such as /dev/zero, a pipe, a huge file) from filling memory.
inline constexpr qint64 MaxDevicesFileMiB = 16;
inline constexpr qint64 MaxDevicesFileBytes = MaxDevicesFileMiB * 1024 * 1024;

[[nodiscard]] TDevicesFile ParseDevicesFile(const QByteArray &Text);
// Refuses a file larger than MaxDevicesFileBytes without reading further.
[[nodiscard]] TDevicesFile ReadDevicesFile(const QString &FileName);

// \xHH and \\ replaced by the bytes they stand for; false on any other
// backslash sequence.
[[nodiscard]] bool UnescapeDeviceText(const QByteArray &Escaped, QByteArray &Text);
// Strict dotted-quad IPv4 text; false for anything else.
[[nodiscard]] bool ParseIPv4(const QByteArray &Text, quint32 &Address);
[[nodiscard]] bool ParseMAC(const QByteArray &Text, std::array<quint8, 6> &MAC);
