#include "replybuilder.h"

namespace {

enum Tag : char
{
    TagMAC = 1,
    TagIP = 2,
    TagMask = 3,
    TagGateway = 4,
    TagModel = 6,
    TagName = 7,
};

constexpr char LeadByte = char(0xAA);

void AppendText(QByteArray &Reply, char FieldTag, const QByteArray &Text)
{
    const QByteArray Value = Text.left(SimTextLimit);
    Reply += FieldTag;
    Reply += char(Value.size());
    Reply += Value;
}

void AppendAddress(QByteArray &Reply, char FieldTag, quint32 Address)
{
    Reply += FieldTag;
    Reply += char(4);
    for (int Shift = 24; Shift >= 0; Shift -= 8)
        Reply += char(Address >> Shift);
}

} // namespace

QByteArray BuildReply(const TSimDevice &Device)
{
    QByteArray Reply;
    Reply.reserve(31 + 2 * SimTextLimit);
    Reply += LeadByte;
    AppendText(Reply, TagName, Device.Name);
    AppendText(Reply, TagModel, Device.Model);
    Reply += TagMAC;
    Reply += char(Device.MAC.size());
    for (quint8 Byte : Device.MAC)
        Reply += char(Byte);
    AppendAddress(Reply, TagIP, Device.IP);
    AppendAddress(Reply, TagMask, Device.Mask);
    AppendAddress(Reply, TagGateway, Device.Gateway);
    return Reply;
}

TSimDevice GeneratedDevice(int Index)
{
    static const QByteArray Models[] = {"ZEV+", "KLOD", "VELKAN-720", "ZEV"};
    const quint32 Number = quint32(Index) + 1;
    // Host numbers start at 2: 10.200.0.1 is every device's gateway.
    const quint32 Host = (Number + 1) % 0x10000;

    TSimDevice Device;
    Device.Name = QByteArray("ZEV-Device-").append(QByteArray::number(Number).rightJustified(4, '0'));
    Device.Model = Models[Index % 4];
    Device.MAC = {0x02, 0x5A, 0x45, quint8(Number >> 16), quint8(Number >> 8), quint8(Number)};
    Device.IP = 0x0AC80000 | Host;
    Device.Mask = 0xFFFF0000;
    Device.Gateway = 0x0AC80001;
    return Device;
}
