// The parts of the socket layer that need no network: the queue between a
// socket's reader and the search thread, the filter of an any-address
// socket, and the error code of a failed operation.
#include "datagramqueue.h"
#include "socketreader.h"
#include "udpblocksocket.h"

#include <QHostAddress>
#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Turns dotted text into the host-order integer that TReceiveFilter compares. QHostAddress gives 0
// for text it cannot parse, so a mistyped row tests destination 0 rather than failing.
quint32 Ip(const char *Text)
{
    return QHostAddress(QString::fromLatin1(Text)).toIPv4Address();
}

} // namespace

class TestSocketLayer : public QObject
{
    Q_OBJECT

private slots:
    void errorCodeNeverZero_data();
    void errorCodeNeverZero();
    void queueKeepsOrderAcrossThreads();
    void queueBoundedAndCountsDrops();
    void queueWaitsAtMostTheTimeout();
    void filter_data();
    void filter();
};

void TestSocketLayer::errorCodeNeverZero_data()
{
    QTest::addColumn<QAbstractSocket::SocketError>("Error");
    // The rows include Qt's value 0, ConnectionRefusedError, because passing the Qt enum through
    // unchanged would give exactly the zero this test rejects.
    QTest::newRow("unknown") << QAbstractSocket::UnknownSocketError;
    QTest::newRow("connection refused (Qt's 0)") << QAbstractSocket::ConnectionRefusedError;
    QTest::newRow("address in use") << QAbstractSocket::AddressInUseError;
}

void TestSocketLayer::errorCodeNeverZero()
{
    QFETCH(QAbstractSocket::SocketError, Error);
    QVERIFY(SocketErrorCode(Error) != 0);
}

void TestSocketLayer::queueKeepsOrderAcrossThreads()
{
    // 20000 datagrams go out in batches of seven, and the last batch holds one (20000 = 7 × 2857 +
    // 1). The check for a size of seven works only if Append leaves Batch empty. Otherwise the
    // batch would grow past seven and nothing would be appended until the last datagram.
    constexpr int Count = 20000;
    TDatagramQueue Queue;
    std::thread Reader([&Queue] {
        std::vector<TReceivedDatagram> Batch;
        for (int I = 0; I < Count; ++I) {
            Batch.push_back({QByteArray::number(I), false});
            if (Batch.size() == 7 || I == Count - 1)
                Queue.Append(Batch);
        }
    });
    int Taken = 0;
    while (Taken < Count) {
        // The five-second limit turns a stalled queue into a short count instead of a hang.
        const auto Datagram = Queue.Take(5s);
        if (!Datagram)
            break;
        // Mismatches break out of the loop instead of failing here. A failing QCOMPARE returns at
        // once, and destroying the still-joinable Reader thread would end the whole process.
        if (Datagram->Data != QByteArray::number(Taken))
            break;
        ++Taken;
    }
    // Reader is joined before any check, for the same reason.
    Reader.join();
    QCOMPARE(Taken, Count);
    QCOMPARE(Queue.Dropped(), 0u);
}

void TestSocketLayer::queueBoundedAndCountsDrops()
{
    // Room for three datagrams of 36 bytes.
    TDatagramQueue Queue(3 * (36 + TDatagramQueue::EntryOverhead));
    std::vector<TReceivedDatagram> Batch;
    // Five 36-byte datagrams meet room for three: the first three are kept and the fourth and
    // fifth count as two drops.
    Batch.reserve(5);
    for (int I = 0; I < 5; ++I)
        Batch.push_back({QByteArray(36, char('a' + I)), false});
    Queue.Append(Batch);
    QCOMPARE(Queue.Dropped(), 2u);
    QCOMPARE(Queue.Take(0ms)->Data, QByteArray(36, 'a'));
    // Taking one makes room for one more.
    Batch.push_back({QByteArray(36, 'f'), false});
    Queue.Append(Batch);
    QCOMPARE(Queue.Dropped(), 2u);
    QCOMPARE(Queue.Take(0ms)->Data, QByteArray(36, 'b'));
    QCOMPARE(Queue.Take(0ms)->Data, QByteArray(36, 'c'));
    QCOMPARE(Queue.Take(0ms)->Data, QByteArray(36, 'f'));
    // A zero timeout on an empty queue returns nothing at once.
    QVERIFY(!Queue.Take(0ms));
}

void TestSocketLayer::queueWaitsAtMostTheTimeout()
{
    TDatagramQueue Queue;
    QElapsedTimer Clock;
    Clock.start();
    QVERIFY(!Queue.Take(100ms));
    // At least 100 ms must pass: Take may not give up before its timeout.
    QVERIFY(Clock.elapsed() >= 100);

    // A datagram that comes while Take waits ends the wait.
    std::thread Late([&Queue] {
        std::this_thread::sleep_for(50ms);
        // An empty datagram with Failed false must still arrive as a datagram, distinct from
        // Take's empty result.
        std::vector<TReceivedDatagram> Batch{{QByteArray(), false}};
        Queue.Append(Batch);
    });
    // Ten seconds only bounds the test. The datagram appended after 50 ms is what should end the
    // wait.
    const auto Datagram = Queue.Take(10s);
    // Joined before the checks so that a failing QVERIFY cannot return while the thread is
    // joinable.
    Late.join();
    QVERIFY(Datagram);
    QVERIFY(Datagram->Data.isEmpty());
    QVERIFY(!Datagram->Failed);
}

void TestSocketLayer::filter_data()
{
    QTest::addColumn<quint32>("Destination");
    QTest::addColumn<int>("Interface");
    QTest::addColumn<bool>("Kept");

    QTest::newRow("to the address") << Ip("10.201.1.1") << 3 << true;
    QTest::newRow("to the address, through another link") << Ip("10.201.1.1") << 4 << true;
    QTest::newRow("to another local address") << Ip("10.201.2.1") << 3 << false;
    QTest::newRow("broadcast on the address's link") << Ip("255.255.255.255") << 3 << true;
    QTest::newRow("broadcast on another link") << Ip("255.255.255.255") << 4 << false;
    QTest::newRow("subnet broadcast on the address's link") << Ip("10.201.1.255") << 3 << true;
    QTest::newRow("another subnet's broadcast") << Ip("10.201.2.255") << 3 << false;
}

void TestSocketLayer::filter()
{
    QFETCH(quint32, Destination);
    QFETCH(int, Interface);
    QFETCH(bool, Kept);

    const TReceiveFilter Filter{Ip("10.201.1.1"), Ip("10.201.1.255"), 3};
    QCOMPARE(Filter.Keeps(Destination, Interface), Kept);
    // A socket on the any-address keeps everything.
    QVERIFY(TReceiveFilter{}.Keeps(Destination, Interface));
}

QTEST_GUILESS_MAIN(TestSocketLayer)
#include "tst_socketlayer.moc"
