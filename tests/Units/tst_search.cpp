// Whole searches on real UDP sockets, inside a throw-away lab of network
// namespaces, against the device simulator.
#include "common.h"
#include "localaddresses.h"
#include "labtest.h"
#include "productidentifier.h"

#include <QNetworkProxy>
#include <QProcess>
#include <QSet>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QTest>

#include <pthread.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

const QByteArray BoilerRoom =
    "Boiler room\tKLOD\t00:1a:2b:3c:4d:5e\t10.201.1.2\t255.255.255.0\t10.201.1.254\n";
const QByteArray Pump = "Pump\tVELKAN-720\t02:00:00:00:00:01\t10.201.1.3\t255.255.255.0\t10.201.1.254\n";
const QByteArray PumpRenamed =
    "Pump 2\tVELKAN-720\t02:00:00:00:00:01\t10.201.1.3\t255.255.255.0\t10.201.1.254\n";

TSearchParameters FastParameters(int ReceiveTimeoutMs = 150)
{
    TSearchParameters Parameters;
    Parameters.ReceiveTimeoutMs = ReceiveTimeoutMs;
    return Parameters;
}

QStringList Plan(std::initializer_list<const char *> Items)
{
    QStringList List;
    for (const char *Item : Items)
        List.append(QString::fromLatin1(Item));
    return List;
}

QByteArrayList Fields(const TDevice &Device)
{
    return {Device.Name, Device.Model, Device.MAC, Device.IP, Device.Mask, Device.Gateway};
}

// Records what a search reports.
struct TRecorder
{
    QStringList Adaptors;
    QList<QByteArrayList> Devices;

    void Attach(TProductIdentifier &Search)
    {
        Search.OnSearchNextAdaptor = [this](const QString &IPAddress) {
            Adaptors.append(IPAddress);
        };
        Search.OnSearchDeviceFound = [this](const TDevice &Device) {
            Devices.append(Fields(Device));
        };
    }
};

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void replies_data();
    void replies();
    void sameDeviceOnTwoAddresses();
    void broadcastReplyFromForeignSubnet();
    void idleCountResetsOnEveryDatagram_data();
    void idleCountResetsOnEveryDatagram();
    void cancel_data();
    void cancel();
    void cancelBeforeSearchIsForgotten();
    void hostWithoutIPv4();
    void exceptionFromHandlerEndsSearch();
    void eventsUnassigned();
    void portTakenStillProbes();
    void addressVanishingMidSearch();
    void secondSearchReleasesFirstDevices();
    void burstWithOrdinaryUsersBuffer();
    void fullSpeedBurstWithOrdinaryUsersBuffer();
    void systemDropsAreCounted();
    void lostRepliesMakeTheProbeGoAgain();
    void failedBindStillWaitsFiveReceives();
    void failedSendStillWaitsFiveReceives();
    void onlyWhatTheProbedAddressWouldReceive_data();
    void onlyWhatTheProbedAddressWouldReceive();
    void scopedIPv6AddressWithDotsSkipped();
    void findDevicesWhileBusyReturnsAtOnce();
    void threadThatCannotStart();

private:
    QString DevicesFile(const QByteArray &Lines);
    bool EnterSharedLab(const QStringList &Arguments);
    std::unique_ptr<QTemporaryFile> File;
    // The lab of the cases that need one simulated host on one scanner
    // address, made once; each case runs its own simulator in it. Cases that
    // need other hosts make their own lab.
    std::unique_ptr<TNetworkLab> SharedLab;
    int SharedHost = -1;
};

void TestSearch::initTestCase()
{
    SharedLab = std::make_unique<TNetworkLab>();
    if (SharedLab->IsValid())
        SharedHost = SharedLab->AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24"));
}

void TestSearch::cleanup()
{
    SharedLab->StopSimulator(SharedHost);
    SharedLab->Leave();
}

void TestSearch::cleanupTestCase()
{
    SharedLab.reset();
}

bool TestSearch::EnterSharedLab(const QStringList &Arguments)
{
    return SharedHost >= 0 && SharedLab->StartSimulator(SharedHost, Arguments) && SharedLab->Enter();
}

QString TestSearch::DevicesFile(const QByteArray &Lines)
{
    File = std::make_unique<QTemporaryFile>();
    if (!File->open())
        return {};
    File->write(Lines);
    File->flush();
    return File->fileName();
}

void TestSearch::replies_data()
{
    QTest::addColumn<QByteArray>("Devices");
    QTest::addColumn<QStringList>("Plan");
    // Name and model of each device reported, in order.
    QTest::addColumn<QByteArrayList>("Expected");
    QTest::addColumn<QByteArrayList>("LastFields");

    const QByteArrayList Boiler{"Boiler room", "KLOD",          "00:1A:2B:3C:4D:5E",
                                "10.201.1.2",  "255.255.255.0", "10.201.1.254"};
    const QByteArrayList Empty{"", "", "", "", "", ""};

    QTest::newRow("one device") << BoilerRoom << QStringList{} << QByteArrayList{"Boiler room"} << Boiler;
    QTest::newRow("duplicates give one device")
        << BoilerRoom << Plan({"dup:0:5"}) << QByteArrayList{"Boiler room"} << Boiler;
    QTest::newRow("differing only in name")
        << Pump + PumpRenamed << QStringList{} << QByteArrayList{"Pump", "Pump 2"}
        << QByteArrayList{"Pump 2",     "VELKAN-720",    "02:00:00:00:00:01",
                          "10.201.1.3", "255.255.255.0", "10.201.1.254"};
    QTest::newRow("non-reply before any reply is an empty device")
        << BoilerRoom << Plan({"junk:20", "device:0", "junk:20"}) << QByteArrayList{"", "Boiler room"}
        << Boiler;
    QTest::newRow("zero-length datagram is received")
        << BoilerRoom << Plan({"zero"}) << QByteArrayList{""} << Empty;
    QTest::newRow("300-byte datagram is not")
        << BoilerRoom << Plan({"oversize:300"}) << QByteArrayList{} << QByteArrayList{};
    // Cut after the model: 3 + 4 + 2 + 10 bytes of "Pump", "VELKAN-720".
    QTest::newRow("reply cut after the model keeps earlier fields")
        << BoilerRoom + Pump << Plan({"device:0", "cut:1:19"}) << QByteArrayList{"Boiler room", "Pump"}
        << QByteArrayList{"Pump",       "VELKAN-720",    "00:1A:2B:3C:4D:5E",
                          "10.201.1.2", "255.255.255.0", "10.201.1.254"};
}

void TestSearch::replies()
{
    QFETCH(QByteArray, Devices);
    QFETCH(QStringList, Plan);
    QFETCH(QByteArrayList, Expected);
    QFETCH(QByteArrayList, LastFields);

    ZEV_REQUIRE_LAB(*SharedLab);
    QStringList Arguments{QStringLiteral("--devices"), DevicesFile(Devices)};
    for (const QString &Item : Plan)
        Arguments << QStringLiteral("--send") << Item;
    QVERIFY2(EnterSharedLab(Arguments), qPrintable(SharedLab->ErrorString()));

    TProductIdentifier Search(FastParameters());
    TRecorder Recorder;
    Recorder.Attach(Search);
    bool BusyDuringSearch = false;
    Search.OnSearchDeviceFound = [&](const TDevice &Device) {
        BusyDuringSearch = Search.Busy;
        Recorder.Devices.append(Fields(Device));
    };
    Search.FindDevices();

    QVERIFY(!Search.Busy);
    QVERIFY(SearchThreadFinished);
    QCOMPARE(Recorder.Adaptors, QStringList{QStringLiteral("10.201.1.1")});
    QByteArrayList Names;
    for (const QByteArrayList &Device : Recorder.Devices)
        Names.append(Device[0]);
    QCOMPARE(Names, Expected);
    QCOMPARE(Search.DevicesFound.Count(), Expected.size());
    if (!Expected.isEmpty()) {
        QVERIFY(BusyDuringSearch);
        QCOMPARE(Recorder.Devices.last(), LastFields);
        QCOMPARE(Fields(Search.DevicesFound[Search.DevicesFound.Count() - 1]), LastFields);
    }
}

void TestSearch::sameDeviceOnTwoAddresses()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int First = Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24"));
    const int Second = Lab.AddHost(QStringLiteral("10.201.2.1/24"), QStringLiteral("10.201.2.2/24"));
    QVERIFY(First >= 0 && Second >= 0);
    const QString Devices = DevicesFile(BoilerRoom);
    QVERIFY(Lab.StartSimulator(First, {QStringLiteral("--devices"), Devices}));
    QVERIFY(Lab.StartSimulator(Second, {QStringLiteral("--devices"), Devices}));
    QVERIFY(Lab.Enter());

    TProductIdentifier Search(FastParameters());
    TRecorder Recorder;
    Recorder.Attach(Search);
    Search.FindDevices();

    QCOMPARE(Recorder.Adaptors, (QStringList{QStringLiteral("10.201.1.1"), QStringLiteral("10.201.2.1")}));
    QCOMPARE(Recorder.Devices.size(), 1);
    QCOMPARE(Search.DevicesFound.Count(), 1);
}

void TestSearch::broadcastReplyFromForeignSubnet()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.202.0.5/24"));
    QVERIFY(Host >= 0);
    QVERIFY(Lab.StartSimulator(Host, {QStringLiteral("--devices"), DevicesFile(BoilerRoom + Pump),
                                      QStringLiteral("--reply-to"), QStringLiteral("broadcast")}));
    QVERIFY(Lab.Enter());

    TProductIdentifier Search(FastParameters());
    TRecorder Recorder;
    Recorder.Attach(Search);
    Search.FindDevices();

    QCOMPARE(Recorder.Devices.size(), 2);
}

void TestSearch::idleCountResetsOnEveryDatagram_data()
{
    QTest::addColumn<QStringList>("Plan");
    QTest::addColumn<int>("Expected");

    // With 300 ms receives, 1350 ms is four and a half failed receives and
    // 1650 ms five and a half; each datagram starts the count afresh.
    QTest::newRow("after four failures") << Plan({"device:0", "sleep:1350", "device:1"}) << 2;
    QTest::newRow("count reset by a reply")
        << Plan({"device:0", "sleep:1350", "device:1", "sleep:1350", "device:2"}) << 3;
    QTest::newRow("count reset by a zero-length datagram")
        << Plan({"device:0", "sleep:1350", "zero", "sleep:1350", "device:1"}) << 2;
    QTest::newRow("after five failures the address is left")
        << Plan({"device:0", "sleep:1650", "device:1"}) << 1;
}

void TestSearch::idleCountResetsOnEveryDatagram()
{
    QFETCH(QStringList, Plan);
    QFETCH(int, Expected);

    ZEV_REQUIRE_LAB(*SharedLab);
    QStringList Arguments{QStringLiteral("--devices"), DevicesFile(BoilerRoom + Pump + PumpRenamed)};
    for (const QString &Item : Plan)
        Arguments << QStringLiteral("--send") << Item;
    QVERIFY2(EnterSharedLab(Arguments), qPrintable(SharedLab->ErrorString()));

    TProductIdentifier Search(FastParameters(300));
    Search.FindDevices();
    QCOMPARE(Search.DevicesFound.Count(), Expected);
}

void TestSearch::cancel_data()
{
    QTest::addColumn<QStringList>("plan");
    QTest::newRow("second reply 100 ms later")
        << QStringList{QStringLiteral("--send"),    QStringLiteral("device:0"), QStringLiteral("--send"),
                       QStringLiteral("sleep:100"), QStringLiteral("--send"),   QStringLiteral("device:1")};
    // Many replies reach the search thread together.
    QTest::newRow("fifty replies back to back")
        << QStringList{QStringLiteral("--generate"), QStringLiteral("50")};
}

void TestSearch::cancel()
{
    QFETCH(const QStringList, plan);
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int First = Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24"));
    const int Second = Lab.AddHost(QStringLiteral("10.201.2.1/24"), QStringLiteral("10.201.2.2/24"));
    QVERIFY(Lab.StartSimulator(
        First, QStringList{QStringLiteral("--devices"), DevicesFile(BoilerRoom + Pump)} + plan));
    QVERIFY(Lab.StartSimulator(Second, {QStringLiteral("--devices"), DevicesFile(Pump)}));
    QVERIFY(Lab.Enter());

    // Default one-second receives: the cancel takes effect when the receive
    // under way returns, and no later address is probed. Nothing is
    // announced after it, and the list keeps what was announced.
    TProductIdentifier Search;
    TRecorder Recorder;
    Recorder.Attach(Search);
    Search.OnSearchDeviceFound = [&](const TDevice &Device) {
        Recorder.Devices.append(Fields(Device));
        IsExiting = true;
    };
    Search.FindDevices();

    QCOMPARE(Recorder.Adaptors, QStringList{QStringLiteral("10.201.1.1")});
    QCOMPARE(Recorder.Devices.size(), 1);
    QCOMPARE(Search.DevicesFound.Count(), 1);
    QVERIFY(IsExiting);
}

void TestSearch::cancelBeforeSearchIsForgotten()
{
    ZEV_REQUIRE_LAB(*SharedLab);
    QVERIFY2(EnterSharedLab({QStringLiteral("--devices"), DevicesFile(BoilerRoom)}),
             qPrintable(SharedLab->ErrorString()));

    TProductIdentifier Search(FastParameters());
    IsExiting = true;
    Search.FindDevices();
    QVERIFY(!IsExiting);
    QCOMPARE(Search.DevicesFound.Count(), 1);
}

void TestSearch::hostWithoutIPv4()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    QVERIFY(Lab.AddHost(QString(), QStringLiteral("10.201.1.2/24")) >= 0);
    QVERIFY(Lab.Enter());

    TProductIdentifier Search(FastParameters());
    TRecorder Recorder;
    Recorder.Attach(Search);
    Search.FindDevices();

    QVERIFY(Recorder.Adaptors.isEmpty());
    QVERIFY(Recorder.Devices.isEmpty());
    QCOMPARE(Search.DevicesFound.Count(), 0);
    QVERIFY(!Search.Busy);
}

void TestSearch::exceptionFromHandlerEndsSearch()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int First = Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24"));
    const int Second = Lab.AddHost(QStringLiteral("10.201.2.1/24"), QStringLiteral("10.201.2.2/24"));
    QVERIFY(Lab.StartSimulator(First, {QStringLiteral("--devices"), DevicesFile(BoilerRoom + Pump)}));
    QVERIFY(Lab.StartSimulator(Second, {QStringLiteral("--devices"), DevicesFile(PumpRenamed)}));
    QVERIFY(Lab.Enter());

    TProductIdentifier Search(FastParameters());
    TRecorder Recorder;
    Recorder.Attach(Search);
    Search.OnSearchDeviceFound = [&](const TDevice &Device) {
        Recorder.Devices.append(Fields(Device));
        throw std::runtime_error("handler failed");
    };
    Search.FindDevices();

    // The device that was announced stays in the list; nothing else happens.
    QCOMPARE(Recorder.Adaptors, QStringList{QStringLiteral("10.201.1.1")});
    QCOMPARE(Recorder.Devices.size(), 1);
    QCOMPARE(Search.DevicesFound.Count(), 1);
    QVERIFY(!Search.Busy);
}

void TestSearch::eventsUnassigned()
{
    ZEV_REQUIRE_LAB(*SharedLab);
    QVERIFY2(EnterSharedLab({QStringLiteral("--devices"), DevicesFile(BoilerRoom + Pump)}),
             qPrintable(SharedLab->ErrorString()));

    TProductIdentifier Search(FastParameters());
    Search.FindDevices();
    QCOMPARE(Search.DevicesFound.Count(), 2);
    QCOMPARE(Search.DevicesFound[1].Name, QByteArray("Pump"));
}

void TestSearch::portTakenStillProbes()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24"));
    QVERIFY(Lab.StartSimulator(Host, {QStringLiteral("--devices"), DevicesFile(BoilerRoom)}));
    QVERIFY(Lab.Enter());

    QUdpSocket Squatter;
    Squatter.setProxy(QNetworkProxy::NoProxy);
    QVERIFY(Squatter.bind(QHostAddress(QHostAddress::AnyIPv4), 5010, QAbstractSocket::DontShareAddress));

    // The probe leaves from a port the system picks, and the device's direct
    // reply still comes back to it.
    TProductIdentifier Search(FastParameters());
    QStringList Errors;
    Search.OnSearchSocketError = [&](const QString &IPAddress, const QString &Reason) {
        Errors.append(IPAddress + u' ' + Reason);
    };
    Search.FindDevices();

    QCOMPARE(Errors.size(), 1);
    QVERIFY2(Errors[0].startsWith(u"10.201.1.1 "), qPrintable(Errors[0]));
    QCOMPARE(Search.DevicesFound.Count(), 1);
}

void TestSearch::addressVanishingMidSearch()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int First = Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24"));
    const int Second = Lab.AddHost(QStringLiteral("10.201.2.1/24"), QStringLiteral("10.201.2.2/24"));
    QVERIFY(Lab.StartSimulator(First, {QStringLiteral("--devices"), DevicesFile(BoilerRoom)}));
    QVERIFY(Lab.StartSimulator(Second, {QStringLiteral("--devices"), DevicesFile(Pump)}));
    QVERIFY(Lab.Enter());

    // The first address's link disappears just before it is probed; the
    // search goes on with the next address and ends normally.
    TProductIdentifier Search(FastParameters());
    TRecorder Recorder;
    Recorder.Attach(Search);
    bool Deleted = false;
    Search.OnSearchNextAdaptor = [&](const QString &IPAddress) {
        Recorder.Adaptors.append(IPAddress);
        if (!Deleted)
            Deleted = Lab.DeleteHostLink(First);
    };
    Search.FindDevices();

    QVERIFY(Deleted);
    QCOMPARE(Recorder.Adaptors, (QStringList{QStringLiteral("10.201.1.1"), QStringLiteral("10.201.2.1")}));
    QCOMPARE(Recorder.Devices.size(), 1);
    QCOMPARE(Recorder.Devices[0][0], QByteArray("Pump"));
    QVERIFY(!Search.Busy);
}

void TestSearch::secondSearchReleasesFirstDevices()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24"));
    QVERIFY(Lab.StartSimulator(Host, {QStringLiteral("--devices"), DevicesFile(BoilerRoom + Pump)}));
    QVERIFY(Lab.Enter());

    TProductIdentifier Search(FastParameters());
    TRecorder Recorder;
    Recorder.Attach(Search);
    Search.FindDevices();
    Search.FindDevices();
    QCOMPARE(Search.DevicesFound.Count(), 2);
    // Each search announces its devices afresh.
    QCOMPARE(Recorder.Devices.size(), 4);
}

namespace {

// What an ordinary user gets: the system's default limit on a socket's
// receive buffer, which the system doubles.
constexpr int OrdinaryUsersBuffer = 212992;

// Enters a lab with one simulated host on a /16, room for thousands of
// devices, whose simulator runs with Arguments. Returns the host, or -1.
int EnterBurstLab(TNetworkLab &Lab, const QStringList &Arguments)
{
    const int Host = Lab.AddHost(QStringLiteral("10.201.1.1/16"), QStringLiteral("10.201.1.2/16"));
    return Host >= 0 && Lab.StartSimulator(Host, Arguments) && Lab.Enter() ? Host : -1;
}

QStringList GeneratedDevices(int Count)
{
    return {QStringLiteral("--generate"), QString::number(Count)};
}

} // namespace

void TestSearch::burstWithOrdinaryUsersBuffer()
{
    constexpr int Devices = 5000;
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    // Chunks of 100 replies, 5 ms apart, well within the system's buffer
    // alone, which holds about 500; the hand-over of the 5,000 takes 1 s.
    QVERIFY(EnterBurstLab(Lab, PacedBurstArguments(Devices, 100, 5)) >= 0);

    // Every device is handed over slowly, as a busy window takes them: the
    // system's buffer alone would hold a few hundred replies.
    TSearchParameters Parameters = FastParameters(300);
    Parameters.ReceiveBufferBytes = OrdinaryUsersBuffer;
    TProductIdentifier Search(Parameters);
    QByteArrayList Names;
    Search.OnSearchDeviceFound = [&](const TDevice &Device) {
        Names.append(Device.Name);
        if (Names.size() % 50 == 0)
            QThread::msleep(10);
    };
    Search.FindDevices();

    QCOMPARE(Names.size(), Devices);
    QCOMPARE(Search.DevicesFound.Count(), Devices);
    // In the order the simulator sent them.
    for (int I = 0; I < Devices; ++I)
        QCOMPARE(Names[I], QByteArray("ZEV-Device-") + QByteArray::number(I + 1).rightJustified(4, '0'));
    QCOMPARE(Search.RepliesDroppedBySystem, 0u);
    QCOMPARE(Search.RepliesDroppedByQueue, 0u);
    QCOMPARE(Search.ProbesRepeated, 0);
    QVERIFY(!Search.DevicesMayBeMissing);
}

void TestSearch::fullSpeedBurstWithOrdinaryUsersBuffer()
{
    constexpr int Devices = 5000;
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    QVERIFY(EnterBurstLab(Lab, GeneratedDevices(Devices)) >= 0);

    // Whether the system drops some of the burst depends on how soon the
    // reader gets a processor; whatever it drops, the probe goes again until
    // a whole burst came through. Sanitizer builds read far slower and lose
    // some of every burst, so the limit is higher than the program's.
    TSearchParameters Parameters = FastParameters(300);
    Parameters.ReceiveBufferBytes = OrdinaryUsersBuffer;
    Parameters.MaxRepeatedProbes = 20;
    TProductIdentifier Search(Parameters);
    QSet<QByteArray> Names;
    Search.OnSearchDeviceFound = [&](const TDevice &Device) {
        Names.insert(Device.Name);
    };
    Search.FindDevices();

    qInfo("dropped by the system %llu, by the queue %llu; probes sent again %d",
          Search.RepliesDroppedBySystem, Search.RepliesDroppedByQueue, Search.ProbesRepeated);
    QCOMPARE(Search.DevicesFound.Count(), Devices);
    QCOMPARE(Names.size(), Devices);
    QCOMPARE(Search.ProbesRepeated > 0, Search.RepliesDroppedBySystem + Search.RepliesDroppedByQueue > 0);
}

void TestSearch::systemDropsAreCounted()
{
    constexpr int Devices = 5000;
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    QVERIFY(EnterBurstLab(Lab, GeneratedDevices(Devices)) >= 0);

    // The smallest buffer the system grants holds a few datagrams; whatever
    // the reader could not take in time is counted, never silently lost,
    // also what was dropped after the last datagram that came through.
    TSearchParameters Parameters = FastParameters(600);
    Parameters.ReceiveBufferBytes = 1;
    Parameters.MaxRepeatedProbes = 0;
    TProductIdentifier Search(Parameters);
    Search.FindDevices();

    const qint64 Found = Search.DevicesFound.Count();
    qInfo("found %lld, dropped by the system %llu", Found, Search.RepliesDroppedBySystem);
    QCOMPARE(Found + qint64(Search.RepliesDroppedBySystem), qint64(Devices));
    QCOMPARE(Search.ProbesRepeated, 0);
    QVERIFY(Search.DevicesMayBeMissing);
}

void TestSearch::lostRepliesMakeTheProbeGoAgain()
{
    constexpr int Devices = 5000;
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = EnterBurstLab(Lab, GeneratedDevices(Devices));
    QVERIFY(Host >= 0);

    // The smallest buffer loses most of every burst: the probe goes out as
    // often as allowed, each time once the replies have paused, and each
    // burst adds the devices it brought.
    TSearchParameters Parameters = FastParameters(300);
    Parameters.ReceiveBufferBytes = 1;
    Parameters.MaxRepeatedProbes = 3;
    TProductIdentifier Search(Parameters);
    QByteArrayList Names;
    Search.OnSearchDeviceFound = [&](const TDevice &Device) {
        Names.append(Device.Name);
    };
    Search.FindDevices();

    const QStringList Output = Lab.SimulatorOutput(Host);
    const qsizetype Bursts = std::count_if(Output.begin(), Output.end(),
                                           [](const QString &Line) { return Line.startsWith(u"done "); });
    qInfo("found %lld in %lld bursts, dropped by the system %llu", Search.DevicesFound.Count(),
          qint64(Bursts), Search.RepliesDroppedBySystem);
    QCOMPARE(Search.ProbesRepeated, 3);
    QCOMPARE(Bursts, qsizetype(4));
    QVERIFY(Search.DevicesMayBeMissing);
    // Each burst lost other replies, so later bursts brought devices that the
    // first had lost: devices sent early were heard after devices sent late.
    QVERIFY(!std::is_sorted(Names.begin(), Names.end()));
}

void TestSearch::failedBindStillWaitsFiveReceives()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24"));
    // The reply comes two and a half receive time-outs after the probe.
    QVERIFY(Lab.StartSimulator(Host, {QStringLiteral("--devices"), DevicesFile(BoilerRoom),
                                      QStringLiteral("--send"), QStringLiteral("sleep:1000"),
                                      QStringLiteral("--send"), QStringLiteral("device:0")}));
    QVERIFY(Lab.Enter());

    QUdpSocket Squatter;
    Squatter.setProxy(QNetworkProxy::NoProxy);
    QVERIFY(Squatter.bind(QHostAddress(QHostAddress::AnyIPv4), 5010, QAbstractSocket::DontShareAddress));

    TProductIdentifier Search(FastParameters(400));
    Search.FindDevices();
    QCOMPARE(Search.DevicesFound.Count(), 1);
}

void TestSearch::failedSendStillWaitsFiveReceives()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    QVERIFY(Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24")) >= 0);
    QVERIFY(Lab.Enter());

    // No datagram can go to port 0, so the probe fails; the address is
    // still listened to for five receives. A zero-length datagram two and
    // a half time-outs later is received and makes one empty device.
    TSearchParameters Parameters = FastParameters(400);
    Parameters.DestinationPort = 0;
    TProductIdentifier Search(Parameters);
    QUdpSocket Sender;
    Sender.setProxy(QNetworkProxy::NoProxy);
    Search.OnSearchNextAdaptor = [&](const QString &IPAddress) {
        QTimer::singleShot(1000, &Sender, [&Sender, IPAddress] {
            Sender.writeDatagram(QByteArray(), QHostAddress(IPAddress), 5010);
        });
    };
    Search.FindDevices();
    QCOMPARE(Search.DevicesFound.Count(), 1);
}

void TestSearch::onlyWhatTheProbedAddressWouldReceive_data()
{
    QTest::addColumn<QStringList>("FirstHostArguments");
    QTest::addColumn<QStringList>("SecondHostArguments");
    QTest::addColumn<QByteArrayList>("Expected");

    // The first address is left after 5 x 150 ms; its host answers after
    // a second, while the second address is probed.
    const QStringList Late{QStringLiteral("--send"), QStringLiteral("sleep:1000"), QStringLiteral("--send"),
                           QStringLiteral("device:0")};
    QTest::newRow("late reply to the previous address") << Late << QStringList{} << QByteArrayList{};
    QTest::newRow("late broadcast on the previous address's link")
        << Late + QStringList{QStringLiteral("--reply-to"), QStringLiteral("broadcast")} << QStringList{}
        << QByteArrayList{};
    QTest::newRow("the later address's own replies still count")
        << Late << QStringList{QStringLiteral("--reply-to"), QStringLiteral("broadcast")}
        << QByteArrayList{"Pump"};
}

void TestSearch::onlyWhatTheProbedAddressWouldReceive()
{
    QFETCH(QStringList, FirstHostArguments);
    QFETCH(QStringList, SecondHostArguments);
    QFETCH(QByteArrayList, Expected);

    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int First = Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24"));
    const int Second = Lab.AddHost(QStringLiteral("10.201.2.1/24"), QStringLiteral("10.201.2.2/24"));
    QVERIFY(First >= 0 && Second >= 0);
    QVERIFY(Lab.StartSimulator(First, QStringList{QStringLiteral("--devices"), DevicesFile(BoilerRoom)} +
                                          FirstHostArguments));
    if (!SecondHostArguments.isEmpty())
        QVERIFY(Lab.StartSimulator(Second, QStringList{QStringLiteral("--devices"), DevicesFile(Pump)} +
                                               SecondHostArguments));
    QVERIFY(Lab.Enter());

    TSearchParameters Parameters = FastParameters();
    Parameters.Adapters = QStringList{QStringLiteral("10.201.1.1"), QStringLiteral("10.201.2.1")};
    TProductIdentifier Search(Parameters);
    TRecorder Recorder;
    Recorder.Attach(Search);
    Search.FindDevices();

    QCOMPARE(Recorder.Adaptors, Parameters.Adapters);
    QByteArrayList Names;
    for (const QByteArrayList &Device : Recorder.Devices)
        Names.append(Device[0]);
    QCOMPARE(Names, Expected);
    // The late reply did reach the scanner.
    QCOMPARE(Lab.SimulatorOutput(First).size(), 1);
}

void TestSearch::scopedIPv6AddressWithDotsSkipped()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    QVERIFY(Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24")) >= 0);
    // An interface whose name has three dots: its link-local address reads
    // fe80::5%x.1.2.3.
    const QString Link = QStringLiteral("x.1.2.3");
    const auto Ip = [&](const QStringList &Arguments) {
        return QProcess::execute(QStringLiteral("ip"),
                                 QStringList{QStringLiteral("-n"), Lab.ScannerNamespace()} + Arguments) == 0;
    };
    QVERIFY(
        Ip({QStringLiteral("link"), QStringLiteral("add"), Link, QStringLiteral("type"),
            QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("x0")}));
    QVERIFY(Ip({QStringLiteral("address"), QStringLiteral("add"), QStringLiteral("fe80::5/64"),
                QStringLiteral("dev"), Link, QStringLiteral("nodad")}));
    QVERIFY(Ip({QStringLiteral("link"), QStringLiteral("set"), Link, QStringLiteral("up")}));
    QVERIFY(Lab.Enter());

    bool Listed = false;
    for (const TLocalAddress &Address : LocalAddresses())
        Listed = Listed || Address.Text == QStringLiteral("fe80::5%x.1.2.3");
    QVERIFY(Listed);

    TProductIdentifier Search(FastParameters());
    TRecorder Recorder;
    Recorder.Attach(Search);
    Search.FindDevices();
    QCOMPARE(Recorder.Adaptors, QStringList{QStringLiteral("10.201.1.1")});
}

void TestSearch::findDevicesWhileBusyReturnsAtOnce()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24"));
    QVERIFY(Lab.StartSimulator(Host, {QStringLiteral("--devices"), DevicesFile(BoilerRoom)}));
    QVERIFY(Lab.Enter());

    // Called again from a handler of the search under way, FindDevices
    // returns at once and the search goes on.
    TProductIdentifier Search(FastParameters());
    TRecorder Recorder;
    Recorder.Attach(Search);
    int Calls = 0;
    Search.OnSearchNextAdaptor = [&](const QString &IPAddress) {
        Recorder.Adaptors.append(IPAddress);
        ++Calls;
        Search.FindDevices();
        QVERIFY(Search.Busy);
    };
    Search.FindDevices();

    QCOMPARE(Calls, 1);
    QCOMPARE(Recorder.Devices.size(), 1);
    QVERIFY(!Search.Busy);
}

void TestSearch::threadThatCannotStart()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24"));
    QVERIFY(Lab.StartSimulator(Host, {QStringLiteral("--devices"), DevicesFile(BoilerRoom)}));
    QVERIFY(Lab.Enter());

    // New threads ask for a stack larger than any address space.
    pthread_attr_t Saved;
    pthread_attr_t Huge;
    QCOMPARE(pthread_getattr_default_np(&Saved), 0);
    QCOMPARE(pthread_attr_init(&Huge), 0);
    QCOMPARE(pthread_attr_setstacksize(&Huge, size_t(1) << 50), 0);
    QCOMPARE(pthread_setattr_default_np(&Huge), 0);

    TProductIdentifier Search(FastParameters());
    bool Raised = false;
    try {
        Search.FindDevices();
    } catch (...) {
        Raised = true;
    }
    pthread_setattr_default_np(&Saved);
    pthread_attr_destroy(&Huge);
    pthread_attr_destroy(&Saved);

    QVERIFY(!Raised);
    QVERIFY(!Search.Busy);
    QCOMPARE(Search.DevicesFound.Count(), 0);
    // The next search runs as usual.
    Search.FindDevices();
    QCOMPARE(Search.DevicesFound.Count(), 1);
}

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
