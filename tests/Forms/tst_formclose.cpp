#include "mainform.h"

#include "common.h"
#include "localaddresses.h"
#include "networklab.h"
#include "productidentifier.h"

#include <QApplication>
#include <QHostAddress>
#include <QTest>
#include <QTimer>

#include <memory>

// Closing the window ends the program, also while a search runs. Every case
// runs the window the way the program does: window first, then coordinator,
// the event loop, and the coordinator released after it. The searches run
// inside a lab whose scanner has two addresses and no device answers.
class TestFormClose : public QObject
{
    Q_OBJECT

    std::unique_ptr<TNetworkLab> Lab;
    std::unique_ptr<TForm1> Window;

private slots:
    void initTestCase()
    {
        Lab = std::make_unique<TNetworkLab>();
        ZEV_REQUIRE_LAB(*Lab);
        QVERIFY(Lab->AddHost(QStringLiteral("10.231.1.1/24"), QStringLiteral("10.231.1.2/24")) >= 0);
        QVERIFY(Lab->AddHost(QStringLiteral("10.231.2.1/24"), QStringLiteral("10.231.2.2/24")) >= 0);
        QVERIFY2(Lab->Enter(), qPrintable(Lab->ErrorString()));
        // A search that is not stopped goes on to the second address.
        int IPv4 = 0;
        for (const TLocalAddress &Address : LocalAddresses())
            IPv4 += QHostAddress(Address.Text).protocol() == QAbstractSocket::IPv4Protocol ? 1 : 0;
        QCOMPARE(IPv4, 2);
    }

    void cleanupTestCase() { Lab.reset(); }

    void init()
    {
        IsExiting = false;
        Window = std::make_unique<TForm1>();
        Form1 = Window.get();
        TSearchParameters Parameters;
        // Each address would be listened to for five seconds unless stopped.
        Parameters.ReceiveTimeoutMs = 200;
        Parameters.IdleLimit = 25;
        ProdIdentifier = std::make_unique<TProductIdentifier>(Parameters);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        // A close that fails to end the loop fails the case instead of hanging it.
        QTimer::singleShot(20000, Window.get(), [] {
            IsExiting = true;
            QCoreApplication::exit(1);
        });
    }

    void cleanup()
    {
        ProdIdentifier.reset();
        Form1 = nullptr;
        Window.reset();
    }

    // An idle window, also before the start-up timer could tick: the loop
    // ends right after the handler, with no search having run.
    void closeIdle_data()
    {
        QTest::addColumn<int>("AfterMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("within the first 300 ms") << 150;
    }

    void closeIdle()
    {
        QFETCH(int, AfterMs);
        QTimer::singleShot(AfterMs, Window.get(), [this] { Window->close(); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(IsExiting);
        QVERIFY(!ProdIdentifier->Busy);
        // The scan handler sets the coordinator's events before every search.
        QVERIFY(!ProdIdentifier->OnSearchNextAdaptor);
        // The window stays until the program ends.
        QVERIFY(Window->isVisible());
    }

    // The close is granted at once; the search stops at its next check and
    // probes no further address, the handler that ran it returns, and only
    // then does the loop end. A second close request changes nothing.
    void closeDuringSearch_data()
    {
        QTest::addColumn<int>("Closes");
        QTest::newRow("one close") << 1;
        QTest::newRow("a second close while winding down") << 2;
    }

    void closeDuringSearch()
    {
        QFETCH(int, Closes);

        QStringList Adaptors;
        ProdIdentifier->OnSearchNextAdaptor = [&](const QString &IPAddress) {
            Adaptors << IPAddress;
            if (Adaptors.size() != 1)
                return;
            QTimer::singleShot(50, Window.get(), [&] {
                Window->close();
                if (Closes == 2)
                    QTimer::singleShot(20, Window.get(), [this] { Window->close(); });
            });
        };

        bool SearchReturned = false;
        bool ShownWhileWindingDown = false;
        QTimer::singleShot(0, Window.get(), [&] {
            ProdIdentifier->FindDevices();
            SearchReturned = true;
            ShownWhileWindingDown = Window->isVisible();
        });
        QCOMPARE(QApplication::exec(), 0);

        QVERIFY(SearchReturned);
        QCOMPARE(Adaptors.size(), 1);
        QVERIFY(IsExiting);
        QVERIFY(SearchThreadFinished);
        QVERIFY(!ProdIdentifier->Busy);
        QVERIFY(ShownWhileWindingDown);
        // Released after the loop, as the program does; a search thread still
        // using it would show up under the sanitizers.
        ProdIdentifier.reset();
    }
};

QTEST_MAIN(TestFormClose)
#include "tst_formclose.moc"
