// Arbitrary cell bytes through the CSV encoder; decoding the line again must
// give back exactly the cells.
#include "csvwriter.h"

#include <QBuffer>

#include <cstdint>

namespace {

// Reads one CSV line starting at Position: inside quotes a doubled quote is one literal quote and
// CR or LF stay in the field; outside quotes a comma ends a field and CRLF ends the line, leaving
// Position just past it so the next call starts on the following line.
QList<QByteArray> DecodeLine(const QByteArray &Line, qsizetype &Position)
{
    QList<QByteArray> Fields;
    QByteArray Field;
    bool Quoted = false;
    for (; Position < Line.size(); ++Position) {
        const char Byte = Line[Position];
        if (Quoted) {
            if (Byte == '"') {
                if (Position + 1 < Line.size() && Line[Position + 1] == '"') {
                    Field += '"';
                    ++Position;
                } else {
                    Quoted = false;
                }
            } else {
                Field += Byte;
            }
        } else if (Byte == '"') {
            Quoted = true;
        } else if (Byte == ',') {
            Fields.append(std::exchange(Field, {}));
        } else if (Byte == '\r' && Line.mid(Position, 2) == "\r\n") {
            Position += 2;
            break;
        } else {
            Field += Byte;
        }
    }
    // The last field is added even when empty, so "a," gives two cells and an empty line one empty
    // cell, as split gives for empty input.
    Fields.append(Field);
    return Fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, size_t Size)
{
    // Byte 0xFF separates the cells; every other byte value may appear in one.
    const QByteArray Input(reinterpret_cast<const char *>(Data), qsizetype(Size));
    QList<QByteArray> Cells = Input.split('\xFF');
    // Returning -1 keeps inputs with more than 16 cells out of the corpus.
    if (Cells.size() > 16)
        return -1;

    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    TCsvWriter Writer(&Buffer);
    // Writing the cells twice checks that the second line decodes from exactly where the first
    // ended.
    if (!Writer.WriteLine(Cells) || !Writer.WriteLine(Cells))
        __builtin_trap();

    const QByteArray Written = Buffer.data();
    if (!Written.endsWith("\r\n"))
        __builtin_trap();
    qsizetype Position = 0;
    for (int Line = 0; Line < 2; ++Line)
        if (DecodeLine(Written, Position) != Cells)
            __builtin_trap();
    // Both lines must use up the output, with no bytes left over.
    if (Position != Written.size())
        __builtin_trap();
    return 0;
}
