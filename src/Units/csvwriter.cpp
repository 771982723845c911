/*
 * Encodes a row of byte fields as one line of comma-separated text and writes it to the device
 * given. A short write leaves an error text behind.
 */
#include "csvwriter.h"

#include <QIODevice>

#include <algorithm>

namespace {

bool NeedsQuotes(const QByteArray &Field)
{
    return std::any_of(Field.cbegin(), Field.cend(), [](char Byte) {
        // The unsigned cast keeps bytes 128 to 255, which are negative as char, from counting as
        // below 33.
        const auto Unsigned = static_cast<unsigned char>(Byte);
        return Unsigned <= 32 || Byte == '"' || Byte == ',';
    });
}

} // namespace

TCsvWriter::TCsvWriter(QIODevice *Device)
    : Device(Device)
{}

QByteArray TCsvWriter::EncodeField(const QByteArray &Field)
{
    if (!NeedsQuotes(Field))
        return Field;
    QByteArray Quoted;
    Quoted.reserve(Field.size() + 2);
    Quoted += '"';
    for (const char Byte : Field) {
        // Each double quote is doubled, so the field a"b is written as "a""b".
        if (Byte == '"')
            Quoted += '"';
        Quoted += Byte;
    }
    Quoted += '"';
    return Quoted;
}

QByteArray TCsvWriter::EncodeLine(const QList<QByteArray> &Fields)
{
    QByteArray Line;
    for (qsizetype I = 0; I < Fields.size(); ++I) {
        if (I > 0)
            Line += ',';
        Line += EncodeField(Fields[I]);
    }
    Line += "\r\n";
    return Line;
}

bool TCsvWriter::WriteLine(const QList<QByteArray> &Fields)
{
    const QByteArray Line = EncodeLine(Fields);
    // A failed write returns -1 and a partial write returns less than the line's size; both count
    // as an error.
    if (Device->write(Line) != Line.size()) {
        Error = QStringLiteral("Stream write error");
        return false;
    }
    return true;
}
