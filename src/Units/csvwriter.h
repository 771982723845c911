#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// Writes the device list's comma-separated format: a field is quoted when it
// holds a byte from 0 to 32, a double quote or a comma, with its double
// quotes doubled; every line ends in CR LF. Bytes are written unchanged.
class TCsvWriter
{
public:
    explicit TCsvWriter(QIODevice *Device);

    static QByteArray EncodeField(const QByteArray &Field);
    static QByteArray EncodeLine(const QList<QByteArray> &Fields);

    // False on a failed write; errorString() then says why.
    bool WriteLine(const QList<QByteArray> &Fields);
    [[nodiscard]] QString errorString() const { return Error; }

private:
    QIODevice *Device;
    QString Error;
};
