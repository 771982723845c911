/*
 * Tests the diagnosis of heard devices against this computer's IPv4 addresses. DiagnoseDevices
 * gives each device a list of problems, each with a kind, a text and a note. Locals and Devices
 * build the inputs from short strings, and Kinds reduces the output to kind names per device.
 * TDeviceDiagnosis is the incremental form: after every Add it must agree with a full
 * DiagnoseDevices over the devices so far. ParseIPv4 and MaskPrefixLength are also tested on their
 * own.
 */
#include "devicediagnosis.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// "192.168.1.10/24" as the interface table gives it; without "/", the prefix is unknown.
QList<TLocalAddress> Locals(const QStringList &Texts)
{
    QList<TLocalAddress> Addresses;
    for (const QString &Text : Texts) {
        const QStringList Parts = Text.split(u'/');
        // With no "/" the prefix is -1, which the kinds cases show is left unjudged.
        Addresses.append({Parts[0], 1, Parts.size() > 1 ? Parts[1].toInt() : -1, {}});
    }
    return Addresses;
}

// "MAC IP MASK GATEWAY [HEARD-ON]"; "-" leaves a field empty. Names are D1, D2, ...
QList<THeardDevice> Devices(const QStringList &Texts)
{
    QList<THeardDevice> Result;
    for (const QString &Text : Texts) {
        const QStringList Parts = Text.split(u' ');
        const auto Field = [&Parts](int I) {
            // A missing trailing part or a "-" gives an empty QByteArray. So "MAC IP - -" leaves
            // the mask, gateway and HeardOn empty.
            return I < Parts.size() && Parts[I] != u"-"_s ? Parts[I].toLatin1() : QByteArray();
        };
        THeardDevice Heard;
        // The name counts the records so far, so the third record is D3 even when an earlier one
        // was empty.
        Heard.Device.Name = "D" + QByteArray::number(Result.size() + 1);
        Heard.Device.Model = "ZEV+";
        Heard.Device.MAC = Field(0);
        Heard.Device.IP = Field(1);
        Heard.Device.Mask = Field(2);
        Heard.Device.Gateway = Field(3);
        Heard.HeardOn = QString::fromLatin1(Field(4));
        // An empty text stands for a datagram that was no reply. The whole record is reset to a
        // default TDevice, which also drops the name and model set above.
        if (Text.isEmpty())
            Heard.Device = TDevice();
        Result.append(Heard);
    }
    return Result;
}

// Each device's problem kinds, joined by ",".
QStringList Kinds(const QList<QList<TDeviceProblem>> &Problems)
{
    QStringList Result;
    for (const QList<TDeviceProblem> &OfDevice : Problems) {
        QStringList Names;
        for (const TDeviceProblem &Problem : OfDevice)
            Names.append(DeviceProblemKindName(Problem.Kind));
        Result.append(Names.join(u','));
    }
    return Result;
}

const QString A = u"02:5A:45:00:00:0A"_s;
const QString B = u"02:5A:45:00:00:0B"_s;
const QString C = u"02:5A:45:00:00:0C"_s;

} // namespace

class TestDeviceDiagnosis : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void sameRecordTwice();
    void advice_data();
    void advice();
    void textsNameTheOtherDevice();
    void reachable_data();
    void reachable();
    void followsTheDevicesAsTheyArrive();
    void addresses_data();
    void addresses();
};

void TestDeviceDiagnosis::kinds_data()
{
    QTest::addColumn<QStringList>("Local");
    QTest::addColumn<QStringList>("Found");
    QTest::addColumn<QStringList>("Expected");

    const QStringList Office{u"192.168.1.10/24"_s};
    const auto Dev = [](const QString &MAC, const char *Rest) -> QString {
        return MAC + u' ' + QString::fromLatin1(Rest);
    };

    QTest::newRow("none") << Office << QStringList{Dev(A, "192.168.1.20 255.255.255.0 192.168.1.1")}
                          << QStringList{u""_s};
    QTest::newRow("no gateway is fine")
        << Office << QStringList{Dev(A, "192.168.1.20 255.255.255.0 0.0.0.0")} << QStringList{u""_s};
    QTest::newRow("outside") << Office << QStringList{Dev(A, "10.0.0.5 255.255.255.0 10.0.0.1")}
                             << QStringList{u"outside_local_subnets"_s};
    QTest::newRow("outside, by the local prefix not the device's")
        << Office << QStringList{Dev(A, "192.168.2.20 255.255.0.0 0.0.0.0")}
        << QStringList{u"outside_local_subnets"_s};
    QTest::newRow("several local addresses, inside the second")
        << QStringList{u"192.168.1.10/24"_s, u"10.0.0.1/8"_s}
        << QStringList{Dev(A, "10.20.30.40 255.0.0.0 0.0.0.0"), Dev(B, "172.16.0.5 255.255.0.0 0.0.0.0")}
        << QStringList{u""_s, u"outside_local_subnets"_s};
    QTest::newRow("local /32 holds only itself")
        << QStringList{u"192.168.1.10/32"_s}
        << QStringList{Dev(A, "192.168.1.20 255.255.255.0 0.0.0.0"),
                       Dev(B, "192.168.1.10 255.255.255.0 0.0.0.0")}
        << QStringList{u"outside_local_subnets"_s, u"address_of_this_computer"_s};
    QTest::newRow("local /31 holds two hosts")
        << QStringList{u"10.0.0.0/31"_s}
        << QStringList{Dev(A, "10.0.0.1 255.255.255.254 0.0.0.0"), Dev(B, "10.0.0.2 255.255.255.254 0.0.0.0")}
        << QStringList{u""_s, u"outside_local_subnets"_s};
    QTest::newRow("local /0 holds everything, the device's /16 not the computer")
        << QStringList{u"10.0.0.1/0"_s} << QStringList{Dev(A, "172.16.0.5 255.255.0.0 0.0.0.0")}
        << QStringList{u"computer_outside_device_subnet"_s};
    QTest::newRow("unknown local prefix is not judged")
        << QStringList{u"192.168.1.10"_s} << QStringList{Dev(A, "10.0.0.5 255.255.255.0 0.0.0.0")}
        << QStringList{u""_s};
    QTest::newRow("no local address at all")
        << QStringList{u"0.0.0.0"_s} << QStringList{Dev(A, "10.0.0.5 255.255.255.0 0.0.0.0")}
        << QStringList{u""_s};
    QTest::newRow("IPv6 local addresses are left out")
        << QStringList{u"fe80::1/64"_s, u"192.168.1.10/24"_s}
        << QStringList{Dev(A, "192.168.1.20 255.255.255.0 0.0.0.0")} << QStringList{u""_s};

    QTest::newRow("address conflict on both") << Office
                                              << QStringList{Dev(A, "192.168.1.20 255.255.255.0 0.0.0.0"),
                                                             Dev(B, "192.168.1.20 255.255.255.0 0.0.0.0")}
                                              << QStringList{u"address_conflict"_s, u"address_conflict"_s};
    // Three records share .20 under three MACs and each is flagged, while the device on .21 is
    // not.
    QTest::newRow("address conflict of three")
        << Office
        << QStringList{Dev(A, "192.168.1.20 255.255.255.0 0.0.0.0"),
                       Dev(B, "192.168.1.21 255.255.255.0 0.0.0.0"),
                       Dev(C, "192.168.1.20 255.255.255.0 0.0.0.0"),
                       u"02:5A:45:00:00:0D 192.168.1.20 255.255.255.0 0.0.0.0"_s}
        << QStringList{u"address_conflict"_s, u""_s, u"address_conflict"_s, u"address_conflict"_s};
    QTest::newRow("address of this computer") << QStringList{u"192.168.1.10/24"_s, u"10.0.0.1/24"_s}
                                              << QStringList{Dev(A, "10.0.0.1 255.255.255.0 0.0.0.0")}
                                              << QStringList{u"address_of_this_computer"_s};
    QTest::newRow("one MAC, two addresses") << Office
                                            << QStringList{Dev(A, "192.168.1.20 255.255.255.0 0.0.0.0"),
                                                           Dev(A, "192.168.1.21 255.255.255.0 0.0.0.0")}
                                            << QStringList{u"duplicate_mac"_s, u"duplicate_mac"_s};
    // A shared address under the same MAC counts only as duplicate_mac, not as an address
    // conflict.
    QTest::newRow("one MAC, one address, two names is no address conflict")
        << Office
        << QStringList{Dev(A, "192.168.1.20 255.255.255.0 0.0.0.0"),
                       Dev(A, "192.168.1.20 255.255.255.0 0.0.0.0")}
        << QStringList{u"duplicate_mac"_s, u"duplicate_mac"_s};

    QTest::newRow("mask with gaps, nothing else judged by it")
        << Office << QStringList{Dev(A, "192.168.1.20 255.255.0.255 10.9.9.9")}
        << QStringList{u"mask_not_contiguous"_s};
    // A three-part mask does not parse, and nothing is reported for it.
    QTest::newRow("mask that is no address")
        << Office << QStringList{Dev(A, "192.168.1.20 255.255.255 0.0.0.0")} << QStringList{u""_s};
    QTest::newRow("network address") << Office << QStringList{Dev(A, "192.168.1.0 255.255.255.0 0.0.0.0")}
                                     << QStringList{u"network_address"_s};
    QTest::newRow("broadcast address") << Office << QStringList{Dev(A, "192.168.1.255 255.255.255.0 0.0.0.0")}
                                       << QStringList{u"broadcast_address"_s};
    QTest::newRow("/30 has a network address")
        << QStringList{u"10.0.0.1/30"_s} << QStringList{Dev(A, "10.0.0.0 255.255.255.252 0.0.0.0")}
        << QStringList{u"network_address"_s};
    QTest::newRow("/31 has no network nor broadcast address")
        << QStringList{u"10.0.0.1/31"_s}
        << QStringList{Dev(A, "10.0.0.0 255.255.255.254 10.0.0.1"),
                       Dev(B, "10.0.0.1 255.255.255.254 0.0.0.0")}
        << QStringList{u""_s, u"address_of_this_computer"_s};
    // A /32 device subnet holds only the device itself, so the computer is outside it. With a
    // gateway set, the gateway is outside too.
    QTest::newRow("/32 device alone in its subnet")
        << Office << QStringList{Dev(A, "192.168.1.20 255.255.255.255 0.0.0.0")}
        << QStringList{u"computer_outside_device_subnet"_s};
    QTest::newRow("/32 device with a gateway")
        << Office << QStringList{Dev(A, "192.168.1.20 255.255.255.255 192.168.1.1")}
        << QStringList{u"computer_outside_device_subnet,gateway_outside_subnet"_s};
    QTest::newRow("device mask narrower than the computer's")
        << Office << QStringList{Dev(A, "192.168.1.21 255.255.255.252 192.168.1.22")}
        << QStringList{u"computer_outside_device_subnet"_s};
    QTest::newRow("device mask wider than the computer's")
        << Office << QStringList{Dev(A, "192.168.1.20 255.255.0.0 192.168.7.1")} << QStringList{u""_s};
    QTest::newRow("device mask narrower, another local address inside")
        << QStringList{u"192.168.1.10/24"_s, u"192.168.1.22/32"_s}
        << QStringList{Dev(A, "192.168.1.21 255.255.255.252 0.0.0.0")} << QStringList{u""_s};
    QTest::newRow("gateway outside the device's subnet")
        << Office << QStringList{Dev(A, "192.168.1.20 255.255.255.0 192.168.2.1")}
        << QStringList{u"gateway_outside_subnet"_s};

    // The empty record gets no problems and raises none on the next record.
    QTest::newRow("record of a datagram that was no reply")
        << Office << QStringList{u""_s, Dev(A, "192.168.1.20 255.255.255.0 0.0.0.0")}
        << QStringList{u""_s, u""_s};
    // With no mask, only the local-subnet check produces a kind.
    QTest::newRow("partial record: address without mask")
        << Office << QStringList{Dev(A, "10.0.0.5 - -")} << QStringList{u"outside_local_subnets"_s};

    QTest::newRow("combined: outside, conflict, gateway")
        << Office
        << QStringList{Dev(A, "10.0.0.5 255.255.255.0 10.1.0.1"), Dev(B, "10.0.0.5 255.255.255.0 10.0.0.1")}
        << QStringList{u"outside_local_subnets,address_conflict,gateway_outside_subnet"_s,
                       u"outside_local_subnets,address_conflict"_s};
    QTest::newRow("combined: this computer's address, same MAC elsewhere, broadcast")
        << QStringList{u"192.168.1.10/24"_s, u"10.0.0.255/8"_s}
        << QStringList{Dev(A, "10.0.0.255 255.255.255.0 0.0.0.0"),
                       Dev(A, "192.168.1.20 255.255.255.0 0.0.0.0")}
        << QStringList{u"address_of_this_computer,duplicate_mac,broadcast_address"_s, u"duplicate_mac"_s};
}

void TestDeviceDiagnosis::kinds()
{
    QFETCH(QStringList, Local);
    QFETCH(QStringList, Found);
    QFETCH(QStringList, Expected);
    QCOMPARE(Kinds(DiagnoseDevices(Devices(Found), Locals(Local))), Expected);
}

// A caller's list may hold one record twice; that is one device, not two.
void TestDeviceDiagnosis::sameRecordTwice()
{
    QList<THeardDevice> Heard = Devices({A + u" 192.168.1.20 255.255.255.0 0.0.0.0"_s});
    // The appended copy carries the same MAC, address and name. It must raise neither
    // duplicate_mac nor address_conflict.
    Heard.append(Heard.front());
    QCOMPARE(Kinds(DiagnoseDevices(Heard, Locals({u"192.168.1.10/24"_s}))), (QStringList{u""_s, u""_s}));
}

void TestDeviceDiagnosis::advice_data()
{
    QTest::addColumn<QStringList>("Local");
    QTest::addColumn<QStringList>("Found");
    // What the first device's text advises.
    QTest::addColumn<QString>("Advice");

    const QStringList Lab{u"203.0.113.1/24"_s};
    const QString Change =
        u"Change the device's address and subnet mask to suit one of this computer's subnets."_s;

    QTest::newRow("the top of the device's subnet, named with the adapter")
        << Lab << QStringList{A + u" 198.18.7.50 255.255.255.0 0.0.0.0 203.0.113.1"_s}
        << u"such as 198.18.7.254/24 on the network adapter with 203.0.113.1, or change"_s;
    // .254 is A's gateway and .253 is B's address, so the suggestion steps down to .252.
    QTest::newRow("not an address a device or its gateway uses")
        << Lab
        << QStringList{A + u" 198.18.7.50 255.255.255.0 198.18.7.254 203.0.113.1"_s,
                       B + u" 198.18.7.253 255.255.255.0 0.0.0.0 203.0.113.1"_s}
        << u"such as 198.18.7.252/24 on"_s;
    QTest::newRow("the adapter unknown") << Lab << QStringList{A + u" 198.18.7.50 255.255.255.0 0.0.0.0"_s}
                                         << u"such as 198.18.7.254/24, or change the device's address."_s;
    QTest::newRow("/16") << Lab << QStringList{A + u" 172.16.3.4 255.255.0.0 0.0.0.0"_s}
                         << u"such as 172.16.255.254/16,"_s;
    QTest::newRow("/31: the other address")
        << Lab << QStringList{A + u" 10.9.9.0 255.255.255.254 0.0.0.0"_s} << u"such as 10.9.9.1/31,"_s;
    QTest::newRow("/31 with both addresses used")
        << Lab
        << QStringList{A + u" 10.9.9.0 255.255.255.254 0.0.0.0"_s, B + u" 10.9.9.1 255.255.255.254 0.0.0.0"_s}
        << Change;
    QTest::newRow("/32: no room") << Lab << QStringList{A + u" 10.9.9.0 255.255.255.255 0.0.0.0"_s} << Change;
    QTest::newRow("a mask with gaps") << Lab << QStringList{A + u" 10.9.9.9 255.0.255.0 0.0.0.0"_s} << Change;
    QTest::newRow("no mask") << Lab << QStringList{A + u" 10.9.9.9 - -"_s} << Change;
    QTest::newRow("an address of no network")
        << Lab << QStringList{A + u" 0.0.0.7 255.255.255.0 0.0.0.0"_s} << Change;
}

void TestDeviceDiagnosis::advice()
{
    QFETCH(QStringList, Local);
    QFETCH(QStringList, Found);
    QFETCH(QString, Advice);

    // Only the first device is checked. front() relies on Found holding at least one record and on
    // the device having a problem.
    const QList<TDeviceProblem> Problems = DiagnoseDevices(Devices(Found), Locals(Local)).front();
    QVERIFY(!Problems.isEmpty());
    QCOMPARE(Problems.front().Kind, TDeviceProblemKind::OutsideLocalSubnets);
    QVERIFY2(Problems.front().Text.contains(Advice), qPrintable(Problems.front().Text));
}

void TestDeviceDiagnosis::textsNameTheOtherDevice()
{
    // A and C share .20. Each names the other by its 1-based position and its MAC, and the note
    // refers to it as "#3".
    const QList<QList<TDeviceProblem>> Problems = DiagnoseDevices(
        Devices({A + u" 192.168.1.20 255.255.255.0 0.0.0.0"_s, B + u" 192.168.1.21 255.255.255.0 0.0.0.0"_s,
                 C + u" 192.168.1.20 255.255.255.0 0.0.0.0"_s}),
        Locals({u"192.168.1.10/24"_s}));
    QCOMPARE(
        Problems[0].front().Text,
        u"Device 3 (02:5A:45:00:00:0C) also uses 192.168.1.20, so the computer reaches only one of them, "
        "and not always the same. Give each device an address of its own."_s);
    QCOMPARE(Problems[0].front().Note, u"IP also on #3"_s);
    QVERIFY(Problems[2].front().Text.startsWith(u"Device 1 (02:5A:45:00:00:0A) also uses"_s));

    // Many: a few by number, the rest counted.
    QStringList Many;
    // Six records share 10.0.0.9. The last one names devices 1 to 3, counts the other two, and its
    // note ends in an ellipsis.
    for (int I = 0; I < 6; ++I)
        Many.append(u"02:5A:45:00:01:%1 10.0.0.9 255.255.255.0 0.0.0.0"_s.arg(I));
    const TDeviceProblem Last = DiagnoseDevices(Devices(Many), Locals({u"10.0.0.1/24"_s})).back().front();
    QVERIFY2(Last.Text.startsWith(u"Devices 1, 2, 3 and 2 more also use 10.0.0.9,"_s), qPrintable(Last.Text));
    QCOMPARE(Last.Note, u"IP also on #1, #2, #3, \u2026"_s);

    const TDeviceProblem Narrow = DiagnoseDevices(Devices({A + u" 192.168.1.20 255.255.255.248 0.0.0.0"_s}),
                                                  Locals({u"192.168.1.10/24"_s}))
                                      .front()
                                      .front();
    QCOMPARE(Narrow.Text,
             u"The subnet mask 255.255.255.248 leaves this computer's address 192.168.1.10 outside the "
             "device's subnet 192.168.1.16/29, so the device answers it through its gateway, if at "
             "all. Give the device the mask of this computer's subnet, 255.255.255.0."_s);
}

void TestDeviceDiagnosis::reachable_data()
{
    QTest::addColumn<QString>("Found");
    QTest::addColumn<bool>("Reachable");

    QTest::newRow("no problem") << u"192.168.1.20 255.255.255.0 192.168.1.1"_s << true;
    // A gateway outside the subnet still leaves the device reachable, while each of the other
    // kinds in these rows makes IsReachable false.
    QTest::newRow("only the gateway") << u"192.168.1.20 255.255.255.0 10.0.0.1"_s << true;
    QTest::newRow("outside") << u"10.0.0.5 255.255.255.0 0.0.0.0"_s << false;
    QTest::newRow("mask with gaps") << u"192.168.1.20 255.0.255.0 0.0.0.0"_s << false;
    QTest::newRow("broadcast address") << u"192.168.1.255 255.255.255.0 0.0.0.0"_s << false;
    QTest::newRow("mask leaves this computer out") << u"192.168.1.20 255.255.255.248 0.0.0.0"_s << false;
}

void TestDeviceDiagnosis::reachable()
{
    QFETCH(QString, Found);
    QFETCH(bool, Reachable);
    const auto Problems = DiagnoseDevices(Devices({A + u' ' + Found}), Locals({u"192.168.1.10/24"_s}));
    QCOMPARE(IsReachable(Problems.front()), Reachable);
}

// Devices come one by one; at every step each device's problems are those
// of the devices so far, so a conflict shows on the first device as soon as
// the second arrives, and a suggested address moves on once a device takes it.
void TestDeviceDiagnosis::followsTheDevicesAsTheyArrive()
{
    const QList<TLocalAddress> Local = Locals({u"192.168.1.10/24"_s, u"203.0.113.1/24"_s});
    const QList<THeardDevice> All = Devices({
        A + u" 198.18.7.50 255.255.255.0 0.0.0.0 203.0.113.1"_s,
        B + u" 192.168.1.20 255.255.255.0 0.0.0.0 192.168.1.10"_s,
        C + u" 192.168.1.20 255.255.255.0 0.0.0.0 192.168.1.10"_s,
        u"02:5A:45:00:00:0D 198.18.7.254 255.255.255.0 0.0.0.0 203.0.113.1"_s,
        B + u" 192.168.1.30 255.255.0.255 0.0.0.0 192.168.1.10"_s,
        u""_s,
    });

    TDeviceDiagnosis Diagnosis(Local);
    for (qsizetype Count = 1; Count <= All.size(); ++Count) {
        // Add returns the new device's index, which equals the count before the call.
        QCOMPARE(Diagnosis.Add(All[Count - 1].Device, All[Count - 1].HeardOn), Count - 1);
        const auto Expected = DiagnoseDevices(All.first(Count), Local);
        // Every earlier device is rechecked, because a new arrival can add problems to devices
        // already judged.
        for (qsizetype I = 0; I < Count; ++I)
            QCOMPARE(Diagnosis.Problems(I), Expected[I]);
    }
    QVERIFY(Diagnosis.Explanation(0).contains(u"198.18.7.253/24"_s));
    // B conflicts with C and shares its MAC with the fifth record, so its explanation holds
    // exactly one line break.
    QCOMPARE(Diagnosis.Explanation(1).count(u'\n'), 1);
    // The empty record has no problems and therefore gets an empty explanation.
    QVERIFY(Diagnosis.Explanation(5).isEmpty());

    // After Clear the count is zero, and a re-added device is judged alone, so C keeps no conflict
    // with B.
    Diagnosis.Clear();
    QCOMPARE(Diagnosis.Count(), 0);
    Diagnosis.Add(All[2].Device);
    QVERIFY(Diagnosis.Problems(0).isEmpty());
    // LocalAddress finds a local entry by its address, and an address not among them gives
    // PrefixLength -1.
    QCOMPARE(Diagnosis.LocalAddress(u"203.0.113.1"_s).PrefixLength, 24);
    QCOMPARE(Diagnosis.LocalAddress(u"10.1.1.1"_s).PrefixLength, -1);
}

void TestDeviceDiagnosis::addresses_data()
{
    QTest::addColumn<QByteArray>("Text");
    QTest::addColumn<qint64>("Address");
    QTest::addColumn<int>("Prefix");

    QTest::newRow("mask /24") << "255.255.255.0"_ba << qint64(0xFFFFFF00) << 24;
    QTest::newRow("mask /0") << "0.0.0.0"_ba << qint64(0) << 0;
    QTest::newRow("mask /32") << "255.255.255.255"_ba << qint64(0xFFFFFFFF) << 32;
    QTest::newRow("mask /31") << "255.255.255.254"_ba << qint64(0xFFFFFFFE) << 31;
    QTest::newRow("mask with gaps") << "255.0.255.0"_ba << qint64(0xFF00FF00) << -1;
    QTest::newRow("mask starting with zeros") << "0.255.255.255"_ba << qint64(0x00FFFFFF) << -1;
    // Four parts are required, each one to three decimal digits and at most 255. A sign, a fourth
    // digit or an empty part fails.
    QTest::newRow("octet too big") << "1.2.3.256"_ba << qint64(-1) << -2;
    QTest::newRow("three parts") << "1.2.3"_ba << qint64(-1) << -2;
    QTest::newRow("five parts") << "1.2.3.4.5"_ba << qint64(-1) << -2;
    QTest::newRow("empty part") << "1..3.4"_ba << qint64(-1) << -2;
    QTest::newRow("four digits") << "1.2.3.0004"_ba << qint64(-1) << -2;
    QTest::newRow("sign") << "1.2.3.+4"_ba << qint64(-1) << -2;
    QTest::newRow("empty") << ""_ba << qint64(-1) << -2;
}

void TestDeviceDiagnosis::addresses()
{
    QFETCH(QByteArray, Text);
    QFETCH(qint64, Address);
    QFETCH(int, Prefix);
    const std::optional<quint32> Parsed = ParseIPv4(Text);
    // A failed parse is compared as -1, a value no quint32 can take once widened to qint64.
    QCOMPARE(Parsed ? qint64(*Parsed) : qint64(-1), Address);
    const std::optional<int> Length = MaskPrefixLength(Text);
    QCOMPARE(Length ? *Length : -2, Prefix);
}

QTEST_GUILESS_MAIN(TestDeviceDiagnosis)
#include "tst_devicediagnosis.moc"
