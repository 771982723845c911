// The device simulator on real UDP sockets, inside a throw-away lab of
// network namespaces, and the lab itself.
#include "labtest.h"
#include "replybuilder.h"
#include "sendplan.h"

#include <QFileInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <QUdpSocket>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace {

// The datagram the simulator answers; onlyExactProbesAreAnswered shows that shorter, longer or
// altered copies of it get no reply.
const QByteArray Probe("\x55\x01\xAA", 3);

// Bytes 0 to 255 in the name; a comma, quotes, a tab, a line break and
// UTF-8 in the model.
const QByteArray OddDevice = "\\x00\\x01\\x7f\\x80\\xff\\\\x\tK\xC3\xBC,\"\\x09\\x0a\"\t"
                             "0a:1b:2c:3d:4e:5f\t10.201.1.2\t255.255.255.0\t10.201.1.254\n";
// The exact bytes expected back for OddDevice, whether the reply comes by unicast or by broadcast.
const QByteArray OddDeviceReply = QByteArray::fromHex(
    "aa 07 07 00017f80ff5c78 06 08 4bc3bc2c2209 0a22 0106 0a1b2c3d4e5f 0204 0ac90102 0304 "
    "ffffff00 0404 0ac901fe");

// Named network namespaces appear as files under /run/netns, so a file test shows whether a lab's
// namespace still exists.
bool NamespaceExists(const QString &Name)
{
    return QFileInfo::exists(u"/run/netns/"_s + Name);
}

// The link target names the calling thread's network namespace, so two readings compare equal only
// while the thread stays in the same namespace.
QString CurrentNamespace()
{
    return QFileInfo(u"/proc/thread-self/ns/net"_s).symLinkTarget();
}

// The prober's side: a plain socket on port 5010 that broadcasts the probe
// from the scanner's address and collects whatever comes back.
class TProber
{
public:
    // Build it only after the lab has been entered: a socket keeps the network namespace it was
    // made in, so one made earlier would never see the lab's interfaces.
    explicit TProber(bool LargeBuffer = false)
    {
        // Bound is checked by each test before sending; a failed bind leaves the socket unbound
        // and no reply can be read.
        Bound = Socket.bind(QHostAddress(QHostAddress::AnyIPv4), 5010);
        if (Bound && LargeBuffer) {
            // Root may go beyond the system's limit: room for a whole burst.
            const int Bytes = 64 * 1024 * 1024;
            ::setsockopt(int(Socket.socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &Bytes, sizeof Bytes);
        }
        // Datagrams are read only while the event loop runs, which the QTRY macros in the tests
        // provide. Each one keeps its sender, destination and interface for later checks.
        QObject::connect(&Socket, &QUdpSocket::readyRead, &Socket, [this] {
            while (Socket.hasPendingDatagrams())
                Received.append(Socket.receiveDatagram());
        });
    }

    // Returns true only when the whole datagram was written.
    bool Send(const QByteArray &Data, const QString &From, const QString &Interface)
    {
        // The probe goes to the limited broadcast address on the simulator's port 5000, while
        // replies come back to this socket's port 5010.
        QNetworkDatagram Datagram(Data, QHostAddress(QHostAddress::Broadcast), 5000);
        // The sender address picks the source of the probe, which the simulator then sees as the
        // scanner's address.
        Datagram.setSender(QHostAddress(From));
        // Fixing the interface sends the broadcast out of the given lab link instead of whichever
        // route the system would choose.
        Datagram.setInterfaceIndex(uint(QNetworkInterface::interfaceIndexFromName(Interface)));
        return Socket.writeDatagram(Datagram) == Data.size();
    }

    // Only the payloads, in arrival order, so whole reply lists can be compared in one step.
    QByteArrayList Payloads() const
    {
        QByteArrayList Data;
        for (const QNetworkDatagram &Datagram : Received)
            Data.append(Datagram.data());
        return Data;
    }

    QUdpSocket Socket;
    bool Bound = false;
    QList<QNetworkDatagram> Received;
};

} // namespace

// Every test builds its own lab and skips or fails through ZEV_REQUIRE_LAB when no lab can be
// made. Each test enters the lab before making sockets that must live in it.
class TestSimulator : public QObject
{
    Q_OBJECT

private slots:
    void unicastReplies();
    void broadcastRepliesFromForeignSubnet();
    void planItems_data();
    void planItems();
    void burstArrivesWhole();
    void onlyExactProbesAreAnswered();
    void lifetimeEndsSimulator();
    void deleteHostLink();
    void labRemovesWhatItMade();
    void abandonedLabsAreRemoved();

private:
    QString DevicesFile(const QByteArray &Lines);
    // Holds the latest devices file so it lives until the test ends.
    std::unique_ptr<QTemporaryFile> File;
};

// Replacing File deletes the previous temporary file, so only the most recent path stays valid.
// That is enough because each test writes one file. Returns an empty path if the file cannot be
// written in full.
QString TestSimulator::DevicesFile(const QByteArray &Lines)
{
    File = std::make_unique<QTemporaryFile>();
    if (!File->open() || File->write(Lines) != Lines.size() || !File->flush())
        return {};
    return File->fileName();
}

void TestSimulator::unicastReplies()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    // The prober sends from the first address and replies come from the second, as the sender and
    // destination checks below show.
    const int Host = Lab.AddHost(u"10.201.1.1/24"_s, u"10.201.1.2/24"_s);
    QVERIFY2(Host >= 0, qPrintable(Lab.ErrorString()));
    QVERIFY2(Lab.StartSimulator(Host, {u"--devices"_s, DevicesFile(OddDevice), u"--generate"_s, u"1"_s}),
             qPrintable(Lab.ErrorString()));
    // Entering comes after the simulator has started and before the prober's socket is made.
    QVERIFY(Lab.Enter());

    TProber Prober;
    QVERIFY(Prober.Bound);
    QVERIFY(Prober.Send(Probe, u"10.201.1.1"_s, Lab.ScannerInterface(Host)));
    // Two replies are expected: the file's device first, then the one made by --generate 1.
    QTRY_COMPARE(Prober.Received.size(), 2);
    // Comparing hex forms makes a failure show which bytes differ.
    QCOMPARE(Prober.Received[0].data().toHex(' '), OddDeviceReply.toHex(' '));
    QCOMPARE(Prober.Received[1].data(), BuildReply(GeneratedDevice(0)));
    for (const QNetworkDatagram &Reply : std::as_const(Prober.Received)) {
        QCOMPARE(Reply.senderAddress(), QHostAddress(u"10.201.1.2"_s));
        QCOMPARE(Reply.senderPort(), 5000);
        QCOMPARE(Reply.destinationAddress(), QHostAddress(u"10.201.1.1"_s));
    }

    // The simulator writes one line after answering a probe, in the form "done <sent> <number>".
    QTRY_COMPARE(Lab.SimulatorOutput(Host).size(), 1);
    const QStringList Done = Lab.SimulatorOutput(Host).constFirst().split(u' ');
    QCOMPARE(Done.size(), 3);
    QCOMPARE(Done[0], u"done"_s);
    // The second field counts the datagrams sent, two here.
    QCOMPARE(Done[1], u"2"_s);
    bool Number = false;
    // The third field must be a positive whole number; toLongLong's flag rejects text that only
    // looks like 0.
    QVERIFY(Done[2].toLongLong(&Number) > 0 && Number);
}

void TestSimulator::broadcastRepliesFromForeignSubnet()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = Lab.AddHost(u"10.201.1.1/24"_s, u"10.202.0.5/24"_s);
    QVERIFY2(Host >= 0, qPrintable(Lab.ErrorString()));
    QVERIFY2(
        Lab.StartSimulator(Host, {u"--devices"_s, DevicesFile(OddDevice), u"--reply-to"_s, u"broadcast"_s}),
        qPrintable(Lab.ErrorString()));
    QVERIFY(Lab.Enter());

    TProber Prober;
    QVERIFY(Prober.Bound);
    QVERIFY(Prober.Send(Probe, u"10.201.1.1"_s, Lab.ScannerInterface(Host)));
    QTRY_COMPARE(Prober.Received.size(), 1);
    const QNetworkDatagram &Reply = Prober.Received.constFirst();
    QCOMPARE(Reply.data(), OddDeviceReply);
    QCOMPARE(Reply.senderAddress(), QHostAddress(u"10.202.0.5"_s));
    QCOMPARE(Reply.senderPort(), 5000);
    // The reply goes to the limited broadcast address, yet it arrives on the scanner's link of
    // this host.
    QCOMPARE(Reply.destinationAddress(), QHostAddress(QHostAddress::Broadcast));
    QCOMPARE(Reply.interfaceIndex(),
             uint(QNetworkInterface::interfaceIndexFromName(Lab.ScannerInterface(Host))));
}

// Each row lists --send plan items and the payloads expected in order. Devices 0 and 1 exist
// because planItems passes --generate 2.
void TestSimulator::planItems_data()
{
    QTest::addColumn<QStringList>("Plan");
    QTest::addColumn<QByteArrayList>("Expected");

    const QByteArray First = BuildReply(GeneratedDevice(0));
    const QByteArray Second = BuildReply(GeneratedDevice(1));
    QByteArray WrongTag = Second;
    // Second with its byte at index 1 set to 8, as "tag:1:1:8" produces.
    WrongTag[1] = char(8);

    QTest::newRow("cut") << QStringList{u"cut:1:10"_s} << QByteArrayList{Second.left(10)};
    QTest::newRow("zero") << QStringList{u"zero"_s} << QByteArrayList{QByteArray()};
    // The reply is padded with zero bytes to 300 in all, e.g. a 40-byte reply gets 260 zeros.
    QTest::newRow("oversize arrives whole")
        << QStringList{u"oversize:300"_s} << QByteArrayList{First + QByteArray(300 - First.size(), '\0')};
    // 9000 bytes exceed one Ethernet frame, so this row checks that a fragmented datagram is still
    // received as one.
    QTest::newRow("beyond one frame")
        << QStringList{u"oversize:9000"_s} << QByteArrayList{First + QByteArray(9000 - First.size(), '\0')};
    // Traced in order: device:1 gives Second, zero gives an empty datagram, hex:55aa gives two
    // bytes, sleep:20 sends nothing, tag gives WrongTag, dup:0:2 gives First twice and all gives
    // First then Second. That makes eight datagrams.
    QTest::newRow("in order") << QStringList{u"device:1"_s,  u"zero"_s,    u"hex:55aa"_s, u"sleep:20"_s,
                                             u"tag:1:1:8"_s, u"dup:0:2"_s, u"all"_s}
                              << QByteArrayList{Second,   QByteArray(), QByteArray("\x55\xAA"),
                                                WrongTag, First,        First,
                                                First,    Second};
    // HostileDatagrams from the shared test code gives the expected hostile payloads, followed by
    // device 0's reply.
    QTest::newRow("hostile") << QStringList{u"hostile:400"_s, u"device:0"_s}
                             << QByteArrayList(HostileDatagrams(400, 1) << First);
}

void TestSimulator::planItems()
{
    QFETCH(QStringList, Plan);
    QFETCH(QByteArrayList, Expected);

    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = Lab.AddHost(u"10.201.1.1/24"_s, u"10.201.1.2/24"_s);
    QVERIFY2(Host >= 0, qPrintable(Lab.ErrorString()));
    // Each plan item goes in as its own --send, in the row's order.
    QStringList Arguments{u"--generate"_s, u"2"_s};
    for (const QString &Item : Plan)
        Arguments << u"--send"_s << Item;
    QVERIFY2(Lab.StartSimulator(Host, Arguments), qPrintable(Lab.ErrorString()));
    QVERIFY(Lab.Enter());

    TProber Prober(true);
    QVERIFY(Prober.Bound);
    QVERIFY(Prober.Send(Probe, u"10.201.1.1"_s, Lab.ScannerInterface(Host)));
    QTRY_COMPARE(Lab.SimulatorOutput(Host).size(), 1);
    // The count in the done line must equal the expected number of datagrams, including empty
    // ones.
    QCOMPARE(Lab.SimulatorOutput(Host).constFirst().section(u' ', 1, 1), QString::number(Expected.size()));
    // The datagram count is awaited before comparing, so a missing or extra one fails on the count
    // and not on the list.
    QTRY_COMPARE(Prober.Received.size(), Expected.size());
    QCOMPARE(Prober.Payloads(), Expected);
}

void TestSimulator::burstArrivesWhole()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = Lab.AddHost(u"10.201.1.1/24"_s, u"10.201.1.2/24"_s);
    QVERIFY2(Host >= 0, qPrintable(Lab.ErrorString()));
    // 5000 replies in one burst; the large receive buffer and 20-second waits let every one arrive
    // and be read.
    constexpr int Count = 5000;
    QVERIFY2(Lab.StartSimulator(Host, {u"--generate"_s, QString::number(Count)}),
             qPrintable(Lab.ErrorString()));
    QVERIFY(Lab.Enter());

    TProber Prober(true);
    QVERIFY(Prober.Bound);
    QVERIFY(Prober.Send(Probe, u"10.201.1.1"_s, Lab.ScannerInterface(Host)));
    QTRY_COMPARE_WITH_TIMEOUT(Lab.SimulatorOutput(Host).size(), 1, 20000);
    QCOMPARE(Lab.SimulatorOutput(Host).constFirst().section(u' ', 1, 1), QString::number(Count));
    QTRY_COMPARE_WITH_TIMEOUT(Prober.Received.size(), Count, 20000);
    const QByteArrayList Payloads = Prober.Payloads();
    // Every reply must arrive, unchanged and in generation order.
    for (int Index = 0; Index < Count; ++Index)
        QCOMPARE(Payloads[Index], BuildReply(GeneratedDevice(Index)));
}

void TestSimulator::onlyExactProbesAreAnswered()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = Lab.AddHost(u"10.201.1.1/24"_s, u"10.201.1.2/24"_s);
    QVERIFY2(Host >= 0, qPrintable(Lab.ErrorString()));
    QVERIFY2(Lab.StartSimulator(Host, {u"--generate"_s, u"1"_s, u"--max-probes"_s, u"2"_s}),
             qPrintable(Lab.ErrorString()));
    QVERIFY(Lab.Enter());

    TProber Prober;
    QVERIFY(Prober.Bound);
    const QString Interface = Lab.ScannerInterface(Host);
    // An empty datagram, a truncated probe, one with an extra byte, one with a changed last byte
    // and a single byte; none of them may be answered.
    for (const QByteArray &NotAProbe :
         {QByteArray(), QByteArray("\x55\x01", 2), QByteArray("\x55\x01\xAA\x00", 4),
          QByteArray("\x55\x01\xAB", 3), QByteArray("\xAA", 1)})
        QVERIFY(Prober.Send(NotAProbe, u"10.201.1.1"_s, Interface));
    QVERIFY(Prober.Send(Probe, u"10.201.1.1"_s, Interface));
    // The done line for the real probe is awaited before the second probe is sent.
    QTRY_COMPARE(Lab.SimulatorOutput(Host).size(), 1);
    QVERIFY(Prober.Send(Probe, u"10.201.1.1"_s, Interface));

    // The second probe is the last one allowed.
    QTRY_VERIFY(!Lab.SimulatorRunning(Host));
    // Two done lines and two replies in all show that none of the five non-probes was answered.
    QCOMPARE(Lab.SimulatorOutput(Host).size(), 2);
    QTRY_COMPARE(Prober.Received.size(), 2);
    QCOMPARE(Prober.Payloads(), QByteArrayList(2, BuildReply(GeneratedDevice(0))));
}

void TestSimulator::lifetimeEndsSimulator()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = Lab.AddHost(u"10.201.1.1/24"_s, u"10.201.1.2/24"_s);
    QVERIFY2(Host >= 0, qPrintable(Lab.ErrorString()));
    QVERIFY2(Lab.StartSimulator(Host, {u"--lifetime-s"_s, u"1"_s}), qPrintable(Lab.ErrorString()));
    // Still running right after start; the one-second lifetime then ends it well within the
    // 10-second wait.
    QVERIFY(Lab.SimulatorRunning(Host));
    QTRY_VERIFY_WITH_TIMEOUT(!Lab.SimulatorRunning(Host), 10000);
}

void TestSimulator::deleteHostLink()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int First = Lab.AddHost(u"10.201.1.1/24"_s, u"10.201.1.2/24"_s);
    // An empty scanner address gives a link with no IPv4 address, which the loop below checks.
    const int Second = Lab.AddHost(QString(), u"10.201.2.2/24"_s);
    QVERIFY2(First >= 0 && Second >= 0, qPrintable(Lab.ErrorString()));
    QVERIFY(Lab.Enter());

    const QNetworkInterface Bare = QNetworkInterface::interfaceFromName(Lab.ScannerInterface(Second));
    QVERIFY(Bare.isValid());
    for (const QNetworkAddressEntry &Entry : Bare.addressEntries())
        QVERIFY(Entry.ip().protocol() != QAbstractSocket::IPv4Protocol);

    QVERIFY(QNetworkInterface::interfaceFromName(Lab.ScannerInterface(First)).isValid());
    // Removing one host's link must leave the other host's link in place.
    QVERIFY2(Lab.DeleteHostLink(First), qPrintable(Lab.ErrorString()));
    QVERIFY(!QNetworkInterface::interfaceFromName(Lab.ScannerInterface(First)).isValid());
    QVERIFY(QNetworkInterface::interfaceFromName(Lab.ScannerInterface(Second)).isValid());
}

void TestSimulator::labRemovesWhatItMade()
{
    // Read before the lab exists, to check afterwards that the thread was returned to its own
    // namespace.
    const QString Outside = CurrentNamespace();
    QStringList Names;
    {
        TNetworkLab Lab;
        ZEV_REQUIRE_LAB(Lab);
        const int First = Lab.AddHost(u"10.201.1.1/24"_s, u"10.201.1.2/24"_s);
        const int Second = Lab.AddHost(u"10.201.2.1/24"_s, u"10.201.2.2/24"_s);
        QVERIFY2(First >= 0 && Second >= 0, qPrintable(Lab.ErrorString()));
        QVERIFY2(Lab.StartSimulator(First, {}), qPrintable(Lab.ErrorString()));
        QVERIFY2(Lab.StartSimulator(Second, {}), qPrintable(Lab.ErrorString()));
        // The scanner's namespace and each host's namespace, kept so the test can check after the
        // lab is gone that none of them remains.
        Names = QStringList{Lab.ScannerNamespace(), Lab.HostNamespace(First), Lab.HostNamespace(Second)};
        for (const QString &Name : std::as_const(Names))
            QVERIFY2(NamespaceExists(Name), qPrintable(Name));
        QVERIFY(Lab.Enter());
        QVERIFY(CurrentNamespace() != Outside);
    }
    // Destroying the lab returns the thread to its first namespace and removes every namespace the
    // lab made.
    QCOMPARE(CurrentNamespace(), Outside);
    for (const QString &Name : std::as_const(Names))
        QVERIFY2(!NamespaceExists(Name), qPrintable(Name));
}

void TestSimulator::abandonedLabsAreRemoved()
{
    {
        // This lab check runs before any namespace is added by hand.
        TNetworkLab Lab;
        ZEV_REQUIRE_LAB(Lab);
    }
    // The process id of a process that has ended: a test that crashed.
    QProcess Gone;
    Gone.start(u"sleep"_s, {u"30"_s});
    QVERIFY(Gone.waitForStarted());
    const qint64 GonePid = Gone.processId();
    Gone.kill();
    QVERIFY(Gone.waitForFinished());
    // A namespace named after the ended process's id, which the next lab must remove.
    const QString Abandoned = u"zl%1-0-s"_s.arg(GonePid);
    QProcess::execute(u"ip"_s, {u"netns"_s, u"add"_s, Abandoned});
    // Named after this running test process, so the next lab must leave it in place.
    const QString Alive = u"zl%1-999-h0"_s.arg(QCoreApplication::applicationPid());
    QProcess::execute(u"ip"_s, {u"netns"_s, u"add"_s, Alive});

    {
        TNetworkLab Lab;
        ZEV_REQUIRE_LAB(Lab);
        QVERIFY(!NamespaceExists(Abandoned));
        QVERIFY(NamespaceExists(Alive));
    }
    // The lab did not remove this one, so the test removes it itself.
    QProcess::execute(u"ip"_s, {u"netns"_s, u"delete"_s, Alive});
}

QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
