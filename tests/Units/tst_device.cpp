/*
 * Tests how TDevice parses a reply datagram, how it compares two records field by field, and how
 * it copies itself. Reply builds datagrams from tag, length and value triples. Each parse starts
 * from the old values that Earlier fills in. The expectations therefore show which fields a bad or
 * short datagram overwrote and which it left. The cases show that parsing stops at the first
 * mismatch or cut and keeps the fields taken before it.
 */
#include "device.h"

#include <QTest>

namespace {

const QByteArray MACBytes("\x00\x0A\xFF\x12\xAB\x01", 6);

// Writes the lead byte 0xAA, then the name (tag 7), model (6), MAC (1), IP (2), mask (3) and
// gateway (4). Each field is a tag byte, one length byte and the value bytes.
QByteArray Reply(const QByteArray &Name, const QByteArray &Model, const QByteArray &MAC = MACBytes,
                 const QByteArray &IP = QByteArray("\x0A\x00\x00\x01", 4),
                 const QByteArray &Mask = QByteArray("\xFF\xFF\xFF\x00", 4),
                 const QByteArray &Gateway = QByteArray("\x0A\x00\x00\xFE", 4))
{
    QByteArray Bytes;
    Bytes += char(0xAA);
    Bytes += char(7) + QByteArray(1, char(Name.size())) + Name;
    Bytes += char(6) + QByteArray(1, char(Model.size())) + Model;
    Bytes += char(1) + QByteArray(1, char(MAC.size())) + MAC;
    Bytes += char(2) + QByteArray(1, char(IP.size())) + IP;
    Bytes += char(3) + QByteArray(1, char(Mask.size())) + Mask;
    Bytes += char(4) + QByteArray(1, char(Gateway.size())) + Gateway;
    return Bytes;
}

// What an earlier reply left in the working record.
TDevice Earlier()
{
    TDevice Device;
    Device.Name = "old name";
    Device.MAC = "11:11:11:11:11:11";
    Device.IP = "1.1.1.1";
    Device.Mask = "255.0.0.0";
    Device.Gateway = "1.1.1.254";
    Device.Model = "old model";
    return Device;
}

// Full is 46 bytes long. The lead byte is followed by 2 + 11 bytes for the name, 2 + 4 for the
// model, 2 + 6 for the MAC and 2 + 4 for each of the three addresses.
const QByteArray Full = Reply("Boiler room", "KLOD", MACBytes);

} // namespace

class TestDevice : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void parseReadsOnlyLen();
    void isSame_data();
    void isSame();
    void copyIsIndependent();
};

void TestDevice::parse_data()
{
    QTest::addColumn<QByteArray>("Datagram");
    // The six fields after the parse, as Name|Model|MAC|IP|Mask|Gateway.
    QTest::addColumn<QByteArrayList>("Expected");

    const QByteArrayList Old{"old name", "old model", "11:11:11:11:11:11",
                             "1.1.1.1",  "255.0.0.0", "1.1.1.254"};
    const QByteArrayList New{"Boiler room", "KLOD",          "00:0A:FF:12:AB:01",
                             "10.0.0.1",    "255.255.255.0", "10.0.0.254"};
    // Mixed(N) takes the first N fields, in the order Name, Model, MAC, IP, Mask, Gateway, from
    // the reply and the rest from the old record. For example, Mixed(2) means the name and model
    // were parsed before the stop.
    auto Mixed = [&](int FromReply) {
        QByteArrayList Fields = Old;
        for (int I = 0; I < FromReply; ++I)
            Fields[I] = New[I];
        return Fields;
    };

    QTest::newRow("complete reply") << Full << New;
    QTest::newRow("bytes behind the gateway ignored") << Full + "trailing" << New;
    QTest::newRow("empty datagram") << QByteArray() << Old;
    QTest::newRow("wrong lead byte") << QByteArray("\xAB") + Full.mid(1) << Old;
    // Byte 1 is the name tag, so changing it stops the parse before any field is taken.
    QTest::newRow("wrong name tag") << Full.left(1) + char(8) + Full.mid(2) << Old;
    QTest::newRow("probe is no reply") << QByteArray("\x55\x01\xAA") << Old;
    // With an empty name the model tag sits at offset 3, right after the lead byte, the name tag
    // and a zero length.
    QTest::newRow("empty name, model tag at 3")
        << Reply("", "KLOD", MACBytes) << QByteArrayList{"", "KLOD", New[2], New[3], New[4], New[5]};
    // Offset 14 is the model tag: three bytes for lead, tag and length, plus the 11 name bytes.
    QTest::newRow("wrong model tag keeps all but the name")
        << Full.left(3 + 11) + char(5) + Full.mid(3 + 11 + 1) << Mixed(1);
    // A five-byte MAC is not taken, so only the name and model parsed before it change.
    QTest::newRow("MAC length 5 sets name and model")
        << Reply("Boiler room", "KLOD", MACBytes.left(5)) << Mixed(2);
    QTest::newRow("IP length 3") << Reply("Boiler room", "KLOD", MACBytes, QByteArray("\x0A\x00\x01", 3))
                                 << Mixed(3);
    // The gateway tag sits six bytes from the end, ahead of the length byte and four octets.
    QTest::newRow("wrong gateway tag") << Full.left(Full.size() - 6) + char(5) + Full.right(5) << Mixed(5);
    // Octets print as plain decimals without padding, while the MAC prints as two hex digits per
    // byte.
    QTest::newRow("extreme octets") << Reply("", "", QByteArray(6, '\0'), QByteArray("\x00\xFF\x00\x0A", 4),
                                             QByteArray(4, '\xFF'), QByteArray(4, '\0'))
                                    << QByteArrayList{
                                           "",       "", "00:00:00:00:00:00", "0.255.0.10", "255.255.255.255",
                                           "0.0.0.0"};
    // Name and model keep their raw bytes, including a zero byte, a comma, a quote and a line
    // break. The sized QByteArray constructor is what keeps the embedded zero.
    QTest::newRow("texts are bytes, unchanged")
        << Reply(QByteArray("a\0,\"\r\n\xC3\xA9", 8), QByteArray("\xFF", 1), MACBytes)
        << QByteArrayList{
               QByteArray("a\0,\"\r\n\xC3\xA9", 8), QByteArray("\xFF", 1), New[2], New[3], New[4], New[5]};

    // A reply cut short keeps the fields taken before the cut, as after a mismatch.
    QTest::newRow("cut inside the name") << Full.left(8) << Old;
    // Fourteen bytes end right after the name, so only the name is taken and the missing model tag
    // stops the parse.
    QTest::newRow("cut after the name") << Full.left(3 + 11) << Mixed(1);
    QTest::newRow("cut inside the model") << Full.left(3 + 11 + 4) << Mixed(1);
    // Here 3 + 11 + 2 + 4 = 20 bytes end right after the model.
    QTest::newRow("cut after the model") << Full.left(3 + 11 + 2 + 4) << Mixed(2);
    // Five more bytes stop partway through the MAC's tag, length and six bytes, so the MAC is not
    // taken.
    QTest::newRow("cut inside the MAC") << Full.left(3 + 11 + 2 + 4 + 5) << Mixed(2);
    QTest::newRow("cut inside the gateway") << Full.left(Full.size() - 1) << Mixed(5);
    // The length byte 0xFF asks for 255 name bytes but only 200 follow, so nothing is taken.
    QTest::newRow("name length past a 256-byte buffer")
        << QByteArray("\xAA\x07\xFF") + QByteArray(200, 'n') << Old;
}

void TestDevice::parse()
{
    QFETCH(QByteArray, Datagram);
    QFETCH(QByteArrayList, Expected);

    TDevice Device = Earlier();
    Device.ParseZEVData(Datagram.constData(), int(Datagram.size()));

    const QByteArrayList Actual{Device.Name, Device.Model, Device.MAC,
                                Device.IP,   Device.Mask,  Device.Gateway};
    QCOMPARE(Actual, Expected);
}

void TestDevice::parseReadsOnlyLen()
{
    // The buffer holds a whole reply, but only part of it was received.
    QByteArray Buffer = Full;
    // Pads the buffer with 'x' after the 46 real bytes. The parser is given only Len bytes of it.
    Buffer.resize(256, 'x');
    // Tries every Len from 0 to 45. The bytes past Len are the rest of a valid reply, so any read
    // beyond Len would make FromBuffer differ from FromCut.
    for (int Len = 0; Len < int(Full.size()); ++Len) {
        TDevice FromBuffer = Earlier();
        FromBuffer.ParseZEVData(Buffer.constData(), Len);
        TDevice FromCut = Earlier();
        const QByteArray Cut = Full.left(Len);
        FromCut.ParseZEVData(Cut.constData(), Len);
        QVERIFY2(FromBuffer.IsSame(FromCut), qPrintable(QString::number(Len)));
    }
}

void TestDevice::isSame_data()
{
    QTest::addColumn<int>("Field");
    QTest::addColumn<QByteArray>("Other");
    QTest::addColumn<bool>("Same");

    // Field indexes the Fields array below, whose order differs from the order of the parse list.
    // For "equal", Other is the name itself.
    QTest::newRow("equal") << 0 << QByteArray("Boiler room") << true;
    QTest::newRow("name case") << 0 << QByteArray("boiler room") << false;
    QTest::newRow("name longer") << 0 << QByteArray("Boiler room ") << false;
    // Only the case of one MAC letter differs, and the records must still compare unequal.
    QTest::newRow("MAC case") << 1 << QByteArray("00:0a:FF:12:AB:01") << false;
    QTest::newRow("IP") << 2 << QByteArray("10.0.0.2") << false;
    QTest::newRow("mask") << 3 << QByteArray("255.255.0.0") << false;
    QTest::newRow("gateway") << 4 << QByteArray("") << false;
    QTest::newRow("model") << 5 << QByteArray("KLOd") << false;
}

void TestDevice::isSame()
{
    QFETCH(int, Field);
    QFETCH(QByteArray, Other);
    QFETCH(bool, Same);

    TDevice A;
    A.ParseZEVData(Full.constData(), int(Full.size()));
    TDevice B = A;
    QByteArray *Fields[] = {&B.Name, &B.MAC, &B.IP, &B.Mask, &B.Gateway, &B.Model};
    // Field 0 with the same name leaves B untouched, which is the only row expected to compare
    // equal.
    if (Field != 0 || Other != A.Name)
        *Fields[Field] = Other;

    QCOMPARE(A.IsSame(B), Same);
    // Checks both directions, so the comparison has to be symmetric. Two default records must also
    // compare equal.
    QCOMPARE(B.IsSame(A), Same);
    QVERIFY(TDevice().IsSame(TDevice()));
}

void TestDevice::copyIsIndependent()
{
    TDevice Original = Earlier();
    // Copy hands back a newly owned record, and a change to it must not reach the original.
    const std::unique_ptr<TDevice> Copy = Original.Copy();
    QVERIFY(Copy->IsSame(Original));
    Copy->Name = "changed";
    QCOMPARE(Original.Name, QByteArray("old name"));
}

QTEST_GUILESS_MAIN(TestDevice)
#include "tst_device.moc"
