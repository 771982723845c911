/*
 * Checks how the device simulator encodes a discovery reply: the exact bytes BuildReply makes for
 * a fixed device, and that TDevice::ParseZEVData reads those bytes back into the same fields. It
 * also checks the devices GeneratedDevice makes from an index. BoilerRoom supplies the fixed
 * device, which each byte test changes only in name and model. Fields turns a parsed device into
 * one list, so a single comparison checks every field.
 */
#include "device.h"
#include "replybuilder.h"

#include <QSet>
#include <QTest>

namespace {

TSimDevice BoilerRoom()
{
    TSimDevice Device;
    Device.Name = "Boiler room";
    Device.Model = "KLOD";
    Device.MAC = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    Device.IP = 0x0AC90102;
    Device.Mask = 0xFFFFFF00;
    Device.Gateway = 0x0AC901FE;
    return Device;
}

// All 256 byte values in order, so rows can cover every value without writing them out.
QByteArray AllBytes()
{
    QByteArray Bytes;
    for (int Byte = 0; Byte < 256; ++Byte)
        Bytes += char(Byte);
    return Bytes;
}

QByteArrayList Fields(const TDevice &Device)
{
    return {Device.Name, Device.Model, Device.MAC, Device.IP, Device.Mask, Device.Gateway};
}

} // namespace

class TestReplyBuilder : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void parsesBack_data();
    void parsesBack();
    void generated_data();
    void generated();
    void generatedAreDistinct();
};

void TestReplyBuilder::bytes_data()
{
    QTest::addColumn<QByteArray>("Name");
    QTest::addColumn<QByteArray>("Model");
    QTest::addColumn<QByteArray>("Expected");

    QTest::newRow("plain") << QByteArray("Boiler room") << QByteArray("KLOD")
                           << QByteArray::fromHex("aa070b") + "Boiler room" + QByteArray::fromHex("0604") +
                                  "KLOD" +
                                  QByteArray::fromHex(
                                      "0106 001a2b3c4d5e 0204 0ac90102 0304 ffffff00 0404 0ac901fe");
    QTest::newRow("empty texts") << QByteArray() << QByteArray()
                                 << QByteArray::fromHex(
                                        "aa0700 0600 0106 001a2b3c4d5e 0204 0ac90102 0304 ffffff00 "
                                        "0404 0ac901fe");
    // Zero bytes are counted by the length byte and copied; they do not end the text.
    QTest::newRow("zero bytes kept") << QByteArray("a\0b", 3) << QByteArray("\0", 1)
                                     << QByteArray::fromHex(
                                            "aa0703 610062 0601 00 0106 001a2b3c4d5e 0204 0ac90102 "
                                            "0304 ffffff00 0404 0ac901fe");
    // One length byte cannot say more than 255.
    QTest::newRow("texts cut to 255 bytes")
        << QByteArray(300, 'n') << QByteArray(256, 'm')
        << QByteArray::fromHex("aa07ff") + QByteArray(255, 'n') + QByteArray::fromHex("06ff") +
               QByteArray(255, 'm') +
               QByteArray::fromHex("0106 001a2b3c4d5e 0204 0ac90102 0304 ffffff00 0404 0ac901fe");
}

void TestReplyBuilder::bytes()
{
    QFETCH(QByteArray, Name);
    QFETCH(QByteArray, Model);
    QFETCH(QByteArray, Expected);

    TSimDevice Device = BoilerRoom();
    Device.Name = Name;
    Device.Model = Model;
    const QByteArray Reply = BuildReply(Device);
    // Compared as spaced hex, so a failure shows which byte differs.
    QCOMPARE(Reply.toHex(' '), Expected.toHex(' '));
    // Each text adds at most 255 bytes to 31 fixed ones: the plain row gives 11 + 4 + 31 = 46, and
    // the cut row gives 255 + 255 + 31 = 541.
    QCOMPARE(Reply.size(), qMin(Name.size(), qsizetype(255)) + qMin(Model.size(), qsizetype(255)) + 31);
}

// The discovery core's parser must read back exactly what was built.
void TestReplyBuilder::parsesBack_data()
{
    QTest::addColumn<QByteArray>("Name");
    QTest::addColumn<QByteArray>("Model");
    QTest::addColumn<QByteArray>("MAC");
    QTest::addColumn<QByteArray>("IP");

    // The first row covers bytes 0 to 224 across name and model, and the second covers 128 to 255,
    // so together every byte value passes through the parser.
    QTest::newRow("every byte value below 0x80")
        << AllBytes().left(128) << AllBytes().mid(128, 97) << QByteArray("00:1A:2B:3C:4D:5E")
        << QByteArray("10.201.1.2");
    QTest::newRow("every byte value from 0x80")
        << AllBytes().mid(128) << QByteArray("ZEV+") << QByteArray("00:1A:2B:3C:4D:5E")
        << QByteArray("10.201.1.2");
    QTest::newRow("punctuation, tabs, line breaks, UTF-8")
        << QByteArray("a,b;\"c\"\t\r\nd") << QByteArray("Kessel \xC3\xBC\xE2\x82\xAC")
        << QByteArray("00:1A:2B:3C:4D:5E") << QByteArray("10.201.1.2");
}

void TestReplyBuilder::parsesBack()
{
    QFETCH(QByteArray, Name);
    QFETCH(QByteArray, Model);
    QFETCH(QByteArray, MAC);
    QFETCH(QByteArray, IP);

    TSimDevice Device = BoilerRoom();
    Device.Name = Name;
    Device.Model = Model;
    const QByteArray Reply = BuildReply(Device);

    TDevice Parsed;
    Parsed.ParseZEVData(Reply.constData(), int(Reply.size()));
    // Mask and gateway come from BoilerRoom and are expected as dotted text.
    QCOMPARE(Fields(Parsed), (QByteArrayList{Name, Model, MAC, IP, "255.255.255.0", "10.201.1.254"}));
}

void TestReplyBuilder::generated_data()
{
    QTest::addColumn<int>("Index");
    // Name|Model|MAC|IP|Mask|Gateway as the discovery core reads them.
    QTest::addColumn<QByteArray>("Expected");

    QTest::newRow("first") << 0
                           << QByteArray(
                                  "ZEV-Device-0001|ZEV+|02:5A:45:00:00:01|10.200.0.2|255.255.0.0|10.200.0.1");
    QTest::newRow("second model")
        << 1 << QByteArray("ZEV-Device-0002|KLOD|02:5A:45:00:00:02|10.200.0.3|255.255.0.0|10.200.0.1");
    QTest::newRow("third model")
        << 2 << QByteArray("ZEV-Device-0003|VELKAN-720|02:5A:45:00:00:03|10.200.0.4|255.255.0.0|10.200.0.1");
    QTest::newRow("fourth model")
        << 3 << QByteArray("ZEV-Device-0004|ZEV|02:5A:45:00:00:04|10.200.0.5|255.255.0.0|10.200.0.1");
    QTest::newRow("models cycle")
        << 4 << QByteArray("ZEV-Device-0005|ZEV+|02:5A:45:00:00:05|10.200.0.6|255.255.0.0|10.200.0.1");
    QTest::newRow("third octet")
        << 299 << QByteArray("ZEV-Device-0300|ZEV|02:5A:45:00:01:2C|10.200.1.45|255.255.0.0|10.200.0.1");
    QTest::newRow("five digits")
        << 9999 << QByteArray("ZEV-Device-10000|ZEV|02:5A:45:00:27:10|10.200.39.17|255.255.0.0|10.200.0.1");
}

void TestReplyBuilder::generated()
{
    QFETCH(int, Index);
    QFETCH(QByteArray, Expected);

    const QByteArray Reply = BuildReply(GeneratedDevice(Index));
    TDevice Parsed;
    Parsed.ParseZEVData(Reply.constData(), int(Reply.size()));
    QCOMPARE(Fields(Parsed).join('|'), Expected);
}

void TestReplyBuilder::generatedAreDistinct()
{
    QSet<QByteArray> Names;
    QSet<QByteArray> MACs;
    QSet<quint32> IPs;
    // Across 20,000 indices every name, MAC and IP must differ, and each IP must share its
    // gateway's subnet without being the gateway.
    constexpr int Count = 20'000;
    for (int Index = 0; Index < Count; ++Index) {
        const TSimDevice Device = GeneratedDevice(Index);
        Names.insert(Device.Name);
        // The six MAC bytes are copied into a QByteArray so they can go into a set.
        MACs.insert(QByteArray(reinterpret_cast<const char *>(Device.MAC.data()), 6));
        IPs.insert(Device.IP);
        QCOMPARE(Device.IP & Device.Mask, Device.Gateway & Device.Mask);
        QVERIFY(Device.IP != Device.Gateway);
    }
    QCOMPARE(Names.size(), Count);
    QCOMPARE(MACs.size(), Count);
    QCOMPARE(IPs.size(), Count);
}

QTEST_GUILESS_MAIN(TestReplyBuilder)
#include "tst_replybuilder.moc"
