// The real window during a burst: thousands of simulated devices answer one
// probe at once, inside a lab, while the window takes each one in turn. The
// search socket has the receive buffer an ordinary user gets, so only a
// socket that is drained while the window works lists them all, and at full
// speed only a probe sent again makes up for what the system still drops.
#include "mainform.h"

#include "common.h"
#include "labtest.h"
#include "panel.h"
#include "productidentifier.h"
#include "program.h"
#include "searchgrid.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

class TestWindowBurst : public QObject
{
    Q_OBJECT

private slots:
    void burstListedWhole_data();
    void burstListedWhole();
};

void TestWindowBurst::burstListedWhole_data()
{
    QTest::addColumn<QStringList>("Simulator");
    QTest::addColumn<bool>("Paced");

    constexpr int Devices = 5000;
    // Chunks of 100 replies, 5 ms apart: the system's buffer alone holds
    // about 500, far fewer than the window takes while the burst lasts.
    QTest::newRow("paced") << PacedBurstArguments(Devices, 100, 5) << true;
    QTest::newRow("full speed") << QStringList{u"--generate"_s, QString::number(Devices)} << false;
}

void TestWindowBurst::burstListedWhole()
{
    QFETCH(QStringList, Simulator);
    QFETCH(bool, Paced);
    constexpr int Devices = 5000;
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = Lab.AddHost(u"10.201.1.1/16"_s, u"10.201.1.2/16"_s);
    QVERIFY2(Host >= 0, qPrintable(Lab.ErrorString()));
    QVERIFY2(Lab.StartSimulator(Host, Simulator), qPrintable(Lab.ErrorString()));
    QVERIFY2(Lab.Enter(), qPrintable(Lab.ErrorString()));

    // As the program does: the window, then the coordinator; the window's
    // automatic first scan runs the search.
    IsExiting = false;
    TSearchParameters Parameters;
    Parameters.ReceiveTimeoutMs = 300;
    // What the system gives an ordinary user, whatever was asked for.
    Parameters.ReceiveBufferBytes = 212992;
    // Sanitizer builds read far slower than the program and may need more.
    Parameters.MaxRepeatedProbes = 20;
    auto Program = std::make_unique<TProgram>(Parameters);
    TForm1 *Window = &Program->Window();
    auto *Grid = Window->findChild<TSearchGrid *>(u"SearchGrid"_s);
    auto *Status = Window->findChild<TPanel *>(u"SearchFeedbackPanel"_s);
    QVERIFY(Grid && Status);

    bool SearchSeen = false;
    QTimer Watch;
    Watch.setInterval(20);
    connect(&Watch, &QTimer::timeout, &Watch, [&] {
        if (Status->isVisible())
            SearchSeen = true;
        else if (SearchSeen && !ProdIdentifier->Busy)
            QCoreApplication::exit(0);
    });
    Watch.start();
    QTimer::singleShot(120'000, Window, [] {
        IsExiting = true;
        QCoreApplication::exit(1);
    });
    Window->show();
    const int Result = QApplication::exec();
    const quint64 Dropped = ProdIdentifier->RepliesDroppedBySystem + ProdIdentifier->RepliesDroppedByQueue;
    const int ProbesRepeated = ProdIdentifier->ProbesRepeated;
    const bool MayBeMissing = ProdIdentifier->DevicesMayBeMissing;
    const QList<QList<QByteArray>> Rows = Grid->DeviceRows();
    Window = nullptr;
    Program.reset();

    qInfo("dropped %llu, probes sent again %d", Dropped, ProbesRepeated);
    QCOMPARE(Result, 0);
    QCOMPARE(Rows.size(), Devices);
    QByteArrayList Names;
    for (const QList<QByteArray> &Row : Rows)
        Names.append(Row.value(1));
    // Paced, every reply is read at the first probe, in the order sent; at
    // full speed, devices heard only at a later probe come after the others.
    if (!Paced)
        std::sort(Names.begin(), Names.end());
    for (int I = 0; I < Devices; ++I)
        QCOMPARE(Names[I], "ZEV-Device-" + QByteArray::number(I + 1).rightJustified(4, '0'));
    if (Paced) {
        QCOMPARE(Dropped, 0u);
        QCOMPARE(ProbesRepeated, 0);
        QVERIFY(!MayBeMissing);
    }
}

QTEST_MAIN(TestWindowBurst)
#include "tst_windowburst.moc"
