/*
 * Tests the send plan: each item is parsed from text by ParsePlanItem, then ExpandPlan expands all
 * items together against two generated devices into an ordered list of steps. Each step is either
 * a datagram or a pause. Expected datagrams are built with the same BuildReply, so the rows check
 * how a plan is put together rather than the layout of a reply. Further tests check that junk and
 * hostile output depends only on the seed, and that items which are malformed or point outside a
 * device or reply fail with a message.
 */
#include "device.h"
#include "replybuilder.h"
#include "sendplan.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every expansion runs against these two devices, so index 2 is the first one out of range and the
// errors read "there are 2 devices".
QList<TSimDevice> TwoDevices()
{
    return {GeneratedDevice(0), GeneratedDevice(1)};
}

// The plan's steps written as text: the hex of each datagram, "sleep:MS" for a pause.
QStringList Described(const QList<TPlanStep> &Steps)
{
    QStringList Text;
    // A step with a non-negative SleepMs is shown as a pause, so sleep:0 still appears as
    // "sleep:0". Any other step is shown as its datagram's hex, and an empty datagram becomes an
    // empty string, which is why rows such as zero and cut:0:0 expect QString().
    for (const TPlanStep &Step : Steps)
        Text.append(Step.SleepMs >= 0 ? QStringLiteral("sleep:%1").arg(Step.SleepMs)
                                      : QString::fromLatin1(Step.Datagram.toHex()));
    return Text;
}

QString Hex(const QByteArray &Bytes)
{
    return QString::fromLatin1(Bytes.toHex());
}

// A parse or expansion error ends the whole test binary through qFatal rather than failing one
// row, so only valid specs belong here. The seed defaults to 1.
QList<TPlanStep> Expand(const QStringList &Specs, quint64 Seed = 1)
{
    QList<TPlanItem> Items;
    for (const QString &Spec : Specs) {
        TPlanItem Item;
        QString Error;
        if (!ParsePlanItem(Spec, Item, Error))
            qFatal("%s", qPrintable(Error));
        Items.append(Item);
    }
    QList<TPlanStep> Steps;
    QString Error;
    if (!ExpandPlan(Items, TwoDevices(), Seed, Steps, Error))
        qFatal("%s", qPrintable(Error));
    return Steps;
}

} // namespace

class TestSendPlan : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void junk();
    void badItems_data();
    void badItems();
    void hostile();
};

void TestSendPlan::steps_data()
{
    QTest::addColumn<QStringList>("Specs");
    QTest::addColumn<QStringList>("Expected");

    // Changed puts 9 at byte 1 to match tag:0:1:9. WrongLength puts 0xFF at byte 2 of the second
    // reply to match tag:1:2:0xff, which gives the value in hexadecimal.
    const QByteArray First = BuildReply(GeneratedDevice(0));
    const QByteArray Second = BuildReply(GeneratedDevice(1));
    QByteArray Changed = First;
    Changed[1] = char(9);
    QByteArray WrongLength = Second;
    WrongLength[2] = char(0xFF);

    QTest::newRow("all") << QStringList{u"all"_s} << QStringList{Hex(First), Hex(Second)};
    QTest::newRow("device") << QStringList{u"device:1"_s} << QStringList{Hex(Second)};
    QTest::newRow("dup") << QStringList{u"dup:0:3"_s} << QStringList{Hex(First), Hex(First), Hex(First)};
    QTest::newRow("cut") << QStringList{u"cut:0:5"_s} << QStringList{Hex(First.left(5))};
    // Cutting to zero bytes still yields one step, holding an empty datagram.
    QTest::newRow("cut to nothing") << QStringList{u"cut:0:0"_s} << QStringList{QString()};
    QTest::newRow("cut to the whole reply")
        << QStringList{QStringLiteral("cut:1:%1").arg(Second.size())} << QStringList{Hex(Second)};
    QTest::newRow("tag") << QStringList{u"tag:0:1:9"_s} << QStringList{Hex(Changed)};
    QTest::newRow("tag in hexadecimal") << QStringList{u"tag:1:2:0xff"_s} << QStringList{Hex(WrongLength)};
    QTest::newRow("zero") << QStringList{u"zero"_s} << QStringList{QString()};
    // oversize:300 pads the first reply with zero bytes to 300 bytes in total; a reply of N bytes
    // gets 300 - N zeros appended.
    QTest::newRow("oversize") << QStringList{u"oversize:300"_s}
                              << QStringList{Hex(First + QByteArray(300 - First.size(), '\0'))};
    // Mixed-case hex input is accepted and comes back lower-case from toHex.
    QTest::newRow("hex") << QStringList{u"hex:55aaFF00"_s} << QStringList{u"55aaff00"_s};
    QTest::newRow("empty hex") << QStringList{u"hex:"_s} << QStringList{QString()};
    // Items expand in the order given, and a zero-length pause is kept as a step of its own.
    QTest::newRow("in order, with pauses")
        << QStringList{u"device:1"_s, u"sleep:25"_s, u"zero"_s, u"sleep:0"_s, u"device:0"_s}
        << QStringList{Hex(Second), u"sleep:25"_s, QString(), u"sleep:0"_s, Hex(First)};
}

void TestSendPlan::steps()
{
    QFETCH(QStringList, Specs);
    QFETCH(QStringList, Expected);
    QCOMPARE(Described(Expand(Specs)), Expected);
}

void TestSendPlan::junk()
{
    // junk:N yields exactly N bytes, from a fixed seed of 7.
    const QList<TPlanStep> Steps = Expand({u"junk:1"_s, u"junk:40"_s, u"junk:1000"_s}, 7);
    QCOMPARE(Steps.size(), 3);
    QCOMPARE(Steps[0].Datagram.size(), 1);
    QCOMPARE(Steps[1].Datagram.size(), 40);
    QCOMPARE(Steps[2].Datagram.size(), 1000);
    for (const TPlanStep &Step : Steps)
        QVERIFY(quint8(Step.Datagram[0]) != 0xAA);
    // Many junk bytes are seldom all alike.
    QVERIFY(Steps[2].Datagram.count(Steps[2].Datagram[1]) < 100);

    // The same seed must give identical junk and a different seed different junk, so runs can be
    // repeated.
    QCOMPARE(Described(Expand({u"junk:40"_s}, 7)), Described(Expand({u"junk:40"_s}, 7)));
    QVERIFY(Described(Expand({u"junk:40"_s}, 7)) != Described(Expand({u"junk:40"_s}, 8)));

    // A first byte of 0xAA would make junk look like a reply.
    for (quint64 Seed = 0; Seed < 2000; ++Seed)
        QVERIFY(quint8(Expand({u"junk:1"_s}, Seed)[0].Datagram[0]) != 0xAA);
}

void TestSendPlan::badItems_data()
{
    QTest::addColumn<QString>("Spec");
    // Part of the message; empty when the item parses but cannot be expanded.
    QTest::addColumn<QString>("Message");

    // These rows fail in ParsePlanItem, up to the huge number; the last five parse but fail in
    // ExpandPlan because the index, length or position does not fit two devices or their replies.
    QTest::newRow("unknown") << u"reply:0"_s << u"unknown --send item \"reply:0\""_s;
    QTest::newRow("empty") << u""_s << u"unknown --send item"_s;
    QTest::newRow("all with a number") << u"all:1"_s << u"expected all"_s;
    QTest::newRow("device without index") << u"device"_s << u"expected device:I"_s;
    QTest::newRow("device index not a number") << u"device:x"_s << u"expected device:I"_s;
    QTest::newRow("negative index") << u"device:-1"_s << u"expected device:I"_s;
    QTest::newRow("index with a blank") << u"device: 1"_s << u"expected device:I"_s;
    QTest::newRow("index with a sign") << u"device:+1"_s << u"expected device:I"_s;
    QTest::newRow("dup without count") << u"dup:0"_s << u"expected dup:I:K"_s;
    QTest::newRow("dup zero times") << u"dup:0:0"_s << u"expected dup:I:K"_s;
    QTest::newRow("cut with extra part") << u"cut:0:5:1"_s << u"expected cut:I:LEN"_s;
    QTest::newRow("tag value too big") << u"tag:0:1:256"_s << u"expected tag:I:POS:VALUE"_s;
    QTest::newRow("junk of nothing") << u"junk:0"_s << u"expected junk:LEN"_s;
    QTest::newRow("junk beyond a datagram") << u"junk:65508"_s << u"expected junk:LEN"_s;
    QTest::newRow("odd hex") << u"hex:ABC"_s << u"expected hex:BYTES"_s;
    QTest::newRow("not hex") << u"hex:zz"_s << u"expected hex:BYTES"_s;
    QTest::newRow("sleep too long") << u"sleep:600001"_s << u"expected sleep:MS"_s;
    QTest::newRow("hostile of nothing") << u"hostile:0"_s << u"expected hostile:N"_s;
    // Twenty nines exceed the largest quint64 (18446744073709551615), so the count cannot be read
    // at all.
    QTest::newRow("huge number") << u"hostile:99999999999999999999"_s << u"expected hostile:N"_s;
    QTest::newRow("device beyond the list") << u"device:2"_s << u"there are 2 devices"_s;
    QTest::newRow("dup beyond the list") << u"dup:5:1"_s << u"there are 2 devices"_s;
    QTest::newRow("cut longer than the reply") << u"cut:0:999"_s << u"longer than"_s;
    QTest::newRow("tag beyond the reply") << u"tag:0:999:1"_s << u"beyond"_s;
    QTest::newRow("oversize shorter than the reply") << u"oversize:10"_s << u"shorter than"_s;
}

void TestSendPlan::badItems()
{
    QFETCH(QString, Spec);
    QFETCH(QString, Message);

    TPlanItem Item;
    QString Error;
    QList<TPlanStep> Steps;
    // The && short-circuits, so ExpandPlan runs only after a successful parse, and Error holds the
    // message of whichever stage failed.
    const bool Ok = ParsePlanItem(Spec, Item, Error) && ExpandPlan({Item}, TwoDevices(), 1, Steps, Error);
    QVERIFY(!Ok);
    QVERIFY2(Error.contains(Message), qPrintable(Error));
}

void TestSendPlan::hostile()
{
    constexpr int Count = 3000;
    // 3000 datagrams from seed 42 must come out identical on a second call and differ for seed 43.
    const QList<QByteArray> Datagrams = HostileDatagrams(Count, 42);
    QCOMPARE(Datagrams.size(), Count);
    QCOMPARE(HostileDatagrams(Count, 42), Datagrams);
    QVERIFY(HostileDatagrams(Count, 43) != Datagrams);
    QCOMPARE(Described(Expand({u"hostile:50"_s}, 42)), Described(Expand({u"hostile:50"_s}, 42)));

    const QByteArray CutSource = BuildReply(GeneratedDevice(0));
    // The counters record that each kind of hostile datagram shows up at least once in the 3000.
    int Junk = 0, Zero = 0, Oversized = 0, Duplicates = 0;
    QSet<int> CutLengths;
    QSet<QByteArray> Complete;
    // Each datagram is sorted into one bucket, tested in this order: empty, first byte other than
    // 0xAA (junk), longer than ZEVReceiveBufferSize (must begin with the whole reply of device 0),
    // a strict prefix of that reply (a cut), and otherwise a complete reply.
    for (const QByteArray &Datagram : Datagrams) {
        if (Datagram.isEmpty()) {
            ++Zero;
        } else if (quint8(Datagram[0]) != 0xAA) {
            ++Junk;
        } else if (Datagram.size() > ZEVReceiveBufferSize) {
            QVERIFY(Datagram.startsWith(CutSource));
            ++Oversized;
        } else if (CutSource.startsWith(Datagram) && Datagram.size() < CutSource.size()) {
            CutLengths.insert(int(Datagram.size()));
        } else {
            TDevice Device;
            // A complete reply must be accepted by the discovery core's own parser; a non-empty
            // Gateway is taken as proof that it read the reply to its last field.
            Device.ParseZEVData(Datagram.constData(), int(Datagram.size()));
            QVERIFY2(!Device.Gateway.isEmpty(), Datagram.toHex().constData());
            // A datagram already in Complete is counted as a duplicate before it is inserted.
            if (Complete.contains(Datagram))
                ++Duplicates;
            Complete.insert(Datagram);
        }
    }
    QVERIFY(Junk > 0);
    QVERIFY(Zero > 0);
    QVERIFY(Oversized > 0);
    QVERIFY(Duplicates > 0);
    // More than 100 distinct complete replies means the hostile stream varies its device contents
    // rather than repeating a few.
    QVERIFY(Complete.size() > 100);
    // Every position of the cut reply is tried in turn.
    for (int Length = 1; Length < CutSource.size(); ++Length)
        QVERIFY2(CutLengths.contains(Length), qPrintable(QString::number(Length)));
}

QTEST_GUILESS_MAIN(TestSendPlan)
#include "tst_sendplan.moc"
