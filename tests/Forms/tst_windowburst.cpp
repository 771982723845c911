// The real window during a burst: thousands of simulated devices answer one
// probe at once, inside a lab, while the window takes each one in turn. The
// search socket has the receive buffer an ordinary user gets, so only a
// socket that is drained while the window works lists them all.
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

using namespace Qt::StringLiterals;

class TestWindowBurst : public QObject
{
    Q_OBJECT

private slots:
    void burstListedWholeInOrder();
};

void TestWindowBurst::burstListedWholeInOrder()
{
    constexpr int Devices = 5000;
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int Host = Lab.AddHost(u"10.201.1.1/16"_s, u"10.201.1.2/16"_s);
    QVERIFY2(Host >= 0, qPrintable(Lab.ErrorString()));
    // Chunks of 100 replies, 5 ms apart: the system's buffer alone holds
    // about 500, far fewer than the window takes while the burst lasts.
    QVERIFY2(Lab.StartSimulator(Host, PacedBurstArguments(Devices, 100, 5)), qPrintable(Lab.ErrorString()));
    QVERIFY2(Lab.Enter(), qPrintable(Lab.ErrorString()));

    // As the program does: the window, then the coordinator; the window's
    // automatic first scan runs the search.
    IsExiting = false;
    TSearchParameters Parameters;
    Parameters.ReceiveTimeoutMs = 300;
    // What the system gives an ordinary user, whatever was asked for.
    Parameters.ReceiveBufferBytes = 212992;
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
    const QList<QList<QByteArray>> Rows = Grid->DeviceRows();
    Window = nullptr;
    Program.reset();

    QCOMPARE(Result, 0);
    QCOMPARE(Rows.size(), Devices);
    for (int I = 0; I < Devices; ++I)
        QCOMPARE(Rows[I].value(1), "ZEV-Device-" + QByteArray::number(I + 1).rightJustified(4, '0'));
    QCOMPARE(Dropped, 0u);
}

QTEST_MAIN(TestWindowBurst)
#include "tst_windowburst.moc"
