/*
 * Turns the text of a devices file into a list of simulated devices. ReadDevicesFile caps how much
 * it reads and passes the text to ParseDevicesFile, which splits it into lines, skips blank and
 * '#' lines and hands each other line to ParseLine. ParseLine checks the six tab-separated fields
 * in order: name and model are unescaped and size-checked, then the MAC and the three IPv4
 * addresses are parsed. The first bad line ends parsing with its message and 1-based number and an
 * empty device list, so a caller never gets a partial list.
 */
#include "devicesfile.h"

#include <QFile>

namespace {

// Gives 0 to 15 for a hexadecimal digit in either case and -1 for any other byte, which callers
// treat as failure.
int HexDigit(char Digit)
{
    if (Digit >= '0' && Digit <= '9')
        return Digit - '0';
    if (Digit >= 'a' && Digit <= 'f')
        return Digit - 'a' + 10;
    if (Digit >= 'A' && Digit <= 'F')
        return Digit - 'A' + 10;
    return -1;
}

// A field quoted in an error message: printable ASCII as it is, every other
// byte as \xHH, and cut short, so that a bad file cannot drive the terminal
// that shows the message or flood it.
QString Quoted(const QByteArray &Field)
{
    constexpr qsizetype Shown = 40;
    QString Text = QStringLiteral("\"");
    // At most Shown bytes are quoted; a 100-byte field shows its first 40 and then "...".
    for (qsizetype I = 0; I < Field.size() && I < Shown; ++I) {
        const auto Byte = static_cast<unsigned char>(Field[I]);
        // A backslash is doubled so that it cannot be read as the start of a \xHH shown for an
        // unprintable byte.
        if (Byte == '\\')
            Text += QStringLiteral("\\\\");
        else if (Byte >= 0x20 && Byte < 0x7F)
            Text += QLatin1Char(char(Byte));
        else
            Text += QStringLiteral("\\x%1").arg(Byte, 2, 16, QLatin1Char('0'));
    }
    if (Field.size() > Shown)
        Text += QStringLiteral("...");
    return Text + u'"';
}

bool ParseLine(const QByteArray &Line, TSimDevice &Device, QString &Error)
{
    // Empty fields are kept, so a missing or extra tab changes the count and the line is refused.
    const QList<QByteArray> Fields = Line.split('\t');
    if (Fields.size() != 6) {
        Error =
            QStringLiteral("expected 6 tab-separated fields (name, model, MAC, IP, mask, gateway), found %1")
                .arg(Fields.size());
        return false;
    }
    if (!UnescapeDeviceText(Fields[0], Device.Name)) {
        Error = QStringLiteral("bad escape in the name (use \\xHH or \\\\)");
        return false;
    }
    if (!UnescapeDeviceText(Fields[1], Device.Model)) {
        Error = QStringLiteral("bad escape in the model (use \\xHH or \\\\)");
        return false;
    }
    // The limit is checked after unescaping, so it counts bytes: "\x41" is four characters of text
    // but one byte.
    if (Device.Name.size() > SimTextLimit || Device.Model.size() > SimTextLimit) {
        Error = QStringLiteral("name and model are at most %1 bytes each").arg(SimTextLimit);
        return false;
    }
    if (!ParseMAC(Fields[2], Device.MAC)) {
        Error = QStringLiteral("bad MAC address %1 (expected aa:bb:cc:dd:ee:ff)").arg(Quoted(Fields[2]));
        return false;
    }
    // Fields 3 to 5 fill IP, mask and gateway in that order; AddressNames holds the matching words
    // for the message.
    static const char *const AddressNames[] = {"IP address", "mask", "gateway"};
    quint32 *const Addresses[] = {&Device.IP, &Device.Mask, &Device.Gateway};
    for (int I = 0; I < 3; ++I) {
        if (!ParseIPv4(Fields[3 + I], *Addresses[I])) {
            Error = QStringLiteral("bad %1 %2 (expected a dotted IPv4 address)")
                        .arg(QLatin1String(AddressNames[I]), Quoted(Fields[3 + I]));
            return false;
        }
    }
    return true;
}

} // namespace

bool UnescapeDeviceText(const QByteArray &Escaped, QByteArray &Text)
{
    Text.clear();
    for (qsizetype I = 0; I < Escaped.size(); ++I) {
        if (Escaped[I] != '\\') {
            Text += Escaped[I];
            continue;
        }
        // "\\" becomes one backslash and both characters are consumed.
        if (I + 1 < Escaped.size() && Escaped[I + 1] == '\\') {
            Text += '\\';
            I += 1;
            continue;
        }
        // A full \xHH needs three bytes after the backslash, so a trailing "\" or "\x4" fails.
        if (I + 3 >= Escaped.size() || Escaped[I + 1] != 'x')
            return false;
        const int High = HexDigit(Escaped[I + 2]);
        const int Low = HexDigit(Escaped[I + 3]);
        if (High < 0 || Low < 0)
            return false;
        Text += char(High * 16 + Low);
        I += 3;
    }
    return true;
}

bool ParseIPv4(const QByteArray &Text, quint32 &Address)
{
    const QList<QByteArray> Parts = Text.split('.');
    if (Parts.size() != 4)
        return false;
    quint32 Result = 0;
    for (const QByteArray &Part : Parts) {
        if (Part.isEmpty() || Part.size() > 3)
            return false;
        int Octet = 0;
        for (char Digit : Part) {
            if (Digit < '0' || Digit > '9')
                return false;
            Octet = Octet * 10 + (Digit - '0');
        }
        if (Octet > 255)
            return false;
        Result = Result << 8 | quint32(Octet);
    }
    Address = Result;
    return true;
}

bool ParseMAC(const QByteArray &Text, std::array<quint8, 6> &MAC)
{
    if (Text.size() != 17)
        return false;
    std::array<quint8, 6> Result{};
    for (qsizetype I = 0; I < 6; ++I) {
        const int High = HexDigit(Text[3 * I]);
        const int Low = HexDigit(Text[3 * I + 1]);
        if (High < 0 || Low < 0 || (I < 5 && Text[3 * I + 2] != ':'))
            return false;
        Result[I] = quint8(High * 16 + Low);
    }
    // MAC is written only on success and is left as it was on failure.
    MAC = Result;
    return true;
}

TDevicesFile ParseDevicesFile(const QByteArray &Text)
{
    TDevicesFile Result;
    const QList<QByteArray> Lines = Text.split('\n');
    // A final newline leaves an empty last element, which is skipped as blank.
    for (int Number = 1; Number <= Lines.size(); ++Number) {
        QByteArray Line = Lines[Number - 1];
        // Removes the carriage return of CRLF files, so that such lines parse too.
        if (Line.endsWith('\r'))
            Line.chop(1);
        if (Line.isEmpty() || Line.startsWith('#'))
            continue;
        TSimDevice Device;
        if (!ParseLine(Line, Device, Result.Error)) {
            Result.ErrorLine = Number;
            Result.Devices.clear();
            return Result;
        }
        Result.Devices.append(Device);
    }
    return Result;
}

TDevicesFile ReadDevicesFile(const QString &FileName)
{
    QFile File(FileName);
    // ErrorLine stays 0, since the failure is not about a line.
    if (!File.open(QIODevice::ReadOnly)) {
        TDevicesFile Result;
        Result.Error = File.errorString();
        return Result;
    }
    // Read one byte beyond the limit: a device such as /dev/zero has no size.
    const QByteArray Text = File.read(MaxDevicesFileBytes + 1);
    // A file of exactly MaxDevicesFileBytes is still accepted; only the extra byte shows that it
    // is too large.
    if (Text.size() > MaxDevicesFileBytes) {
        TDevicesFile Result;
        Result.Error =
            QStringLiteral("larger than %1 MiB, the limit for a devices file").arg(MaxDevicesFileMiB);
        return Result;
    }
    return ParseDevicesFile(Text);
}
