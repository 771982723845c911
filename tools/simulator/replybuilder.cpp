/*
 * Turns a simulated device into the bytes of its discovery reply, and makes the devices of a
 * generated population. BuildReply writes a lead byte and then tag-length-value fields through two
 * helpers: texts are cut to SimTextLimit and addresses are written most significant byte first.
 * GeneratedDevice derives every field from the index alone, so the same index always gives the
 * same device.
 */
#include "replybuilder.h"

namespace {

void AppendText(QByteArray &Reply, TZEVTag FieldTag, const QByteArray &Text)
{
    // Cutting to SimTextLimit keeps the size within one length byte; a 300-byte name goes out as
    // 255 bytes with length byte 0xFF.
    const QByteArray Value = Text.left(SimTextLimit);
    Reply += char(FieldTag);
    Reply += char(Value.size());
    Reply += Value;
}

void AppendAddress(QByteArray &Reply, TZEVTag FieldTag, quint32 Address)
{
    Reply += char(FieldTag);
    Reply += char(ZEVAddressLength);
    // Most significant byte first: 0x0AC80002 becomes 0A C8 00 02.
    for (int Shift = 24; Shift >= 0; Shift -= 8)
        Reply += char(Address >> Shift);
}

} // namespace

QByteArray BuildReply(const TSimDevice &Device)
{
    QByteArray Reply;
    // This is the largest possible reply: 31 fixed bytes plus two texts of at most SimTextLimit
    // bytes each.
    Reply.reserve(31 + 2 * SimTextLimit);
    Reply += char(ZEVLeadByte);
    AppendText(Reply, ZEVTagName, Device.Name);
    AppendText(Reply, ZEVTagModel, Device.Model);
    Reply += char(ZEVTagMAC);
    Reply += char(Device.MAC.size());
    for (quint8 Byte : Device.MAC)
        Reply += char(Byte);
    AppendAddress(Reply, ZEVTagIP, Device.IP);
    AppendAddress(Reply, ZEVTagMask, Device.Mask);
    AppendAddress(Reply, ZEVTagGateway, Device.Gateway);
    return Reply;
}

TSimDevice GeneratedDevice(int Index)
{
    static const QByteArray Models[] = {"ZEV+", "KLOD", "VELKAN-720", "ZEV"};
    // Index 0 gives Number 1 and Host 2, so IP 10.200.0.2. Host wraps to 0 at Number 65535.
    const quint32 Number = quint32(Index) + 1;
    // Host numbers start at 2: 10.200.0.1 is every device's gateway.
    const quint32 Host = (Number + 1) % 0x10000;

    TSimDevice Device;
    // rightJustified pads to four digits but does not truncate, so Number 10000 gives
    // "ZEV-Device-10000".
    Device.Name = QByteArray("ZEV-Device-").append(QByteArray::number(Number).rightJustified(4, '0'));
    Device.Model = Models[Index % 4];
    // The low three MAC bytes hold Number big-endian; any count up to 1,000,000 fits in those 24
    // bits.
    Device.MAC = {0x02, 0x5A, 0x45, quint8(Number >> 16), quint8(Number >> 8), quint8(Number)};
    Device.IP = 0x0AC80000 | Host;
    Device.Mask = 0xFFFF0000;
    Device.Gateway = 0x0AC80001;
    return Device;
}
