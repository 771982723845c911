#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// Writes the device list as comma-separated values: the heading line, then
// every row in the order given, each line ended by CR LF, the cells' bytes
// unchanged. False on a failed write.
[[nodiscard]] bool WriteDeviceList(QIODevice *Device, const QList<QByteArray> &Headings,
                                   const QList<QList<QByteArray>> &Rows);

// Saves the device list to the file at Path, replacing it only once all of
// it is written: on any failure an existing file keeps its old content and
// no partial file is left. In a folder the user may not write to, an
// existing file that the user may write is written in place instead, and a
// failure part way leaves it short. Throws std::runtime_error with the text
// the error box shows: "Unable to create file "<Path>"" (with the system's
// separators, backslashes on Windows) or "Stream write error".
void SaveDeviceList(const QString &Path, const QList<QByteArray> &Headings,
                    const QList<QList<QByteArray>> &Rows);
