#include "mainform.h"

#include "common.h"
#include "localaddresses.h"
#include "labtest.h"
#include "panel.h"
#include "productidentifier.h"
#include "program.h"
#include "savedialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHostAddress>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

// Closing the window ends the program, also while a search runs. Every case
// runs the window the way the program does: window first, then coordinator,
// the event loop, and the coordinator released after it. The searches run
// inside a lab whose scanner has two addresses and no device answers.
class TestFormClose : public QObject
{
    Q_OBJECT

    std::unique_ptr<TNetworkLab> Lab;
    std::unique_ptr<TProgram> Program;
    TForm1 *Window = nullptr;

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
        TSearchParameters Parameters;
        // Each address would be listened to for five seconds unless stopped.
        Parameters.ReceiveTimeoutMs = 200;
        Parameters.IdleLimit = 25;
        Program = std::make_unique<TProgram>(Parameters);
        Window = &Program->Window();
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window));
        // A close that fails to end the loop fails the case instead of hanging it.
        QTimer::singleShot(20000, Window, [] {
            IsExiting = true;
            QCoreApplication::exit(1);
        });
    }

    void cleanup()
    {
        Window = nullptr;
        Program.reset();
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
        // Still before the start-up timer's tick, however late the window
        // appeared on a busy machine.
        const auto *StartTimer = Window->findChild<QTimer *>(QStringLiteral("Timer1"));
        QVERIFY(StartTimer && StartTimer->isActive());
        const int Left = StartTimer->remainingTime();
        if (Left < 20)
            QSKIP("the start-up timer is due: the machine is too busy to close before it");
        AfterMs = std::min(AfterMs, Left / 2);
        QTimer::singleShot(AfterMs, Window, [this] { Window->close(); });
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
            QTimer::singleShot(50, Window, [&] {
                Window->close();
                if (Closes == 2)
                    QTimer::singleShot(20, Window, [this] { Window->close(); });
            });
        };

        bool SearchReturned = false;
        bool ShownWhileWindingDown = false;
        QTimer::singleShot(0, Window, [&] {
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

    // A close during the automatic scan: while the search winds down the
    // window still works, so an export chosen then opens its save dialog
    // and waits for the answer, and a failed one shows the error box until
    // it is answered. The loop ends only after the scan handler has
    // restored the controls, with exit code 0.
    void dialogsWorkWhileWindingDown_data()
    {
        QTest::addColumn<bool>("ExportFails");
        QTest::newRow("save dialog") << false;
        QTest::newRow("save dialog, then error box") << true;
    }

    void dialogsWorkWhileWindingDown()
    {
        QFETCH(bool, ExportFails);

        QTemporaryDir Folder;
        // Goes away while the dialog is open, so that the file cannot be made.
        const QString Gone = Folder.filePath(QStringLiteral("gone"));
        QVERIFY(QDir().mkdir(Gone));
        const QString Path = (ExportFails ? Gone : Folder.path()) + QStringLiteral("/devices.csv");
        Window->findChild<TSaveDialog *>(QStringLiteral("SaveDialog1"))->FileName = Path;
        auto *Export = Window->findChild<QAction *>(QStringLiteral("MenuItem1"));
        QVERIFY(Export);

        bool Closed = false;
        bool ExportChosenWhileBusy = false;
        bool DialogAnswered = false;
        QStringList BoxTexts;
        QTimer Poll;
        connect(&Poll, &QTimer::timeout, this, [&] {
            if (!Closed) {
                if (!ProdIdentifier->Busy)
                    return;
                Closed = true;
                Window->close();
                QTimer::singleShot(0, Window, [&] {
                    ExportChosenWhileBusy = ProdIdentifier->Busy;
                    Export->trigger();
                });
                return;
            }
            QWidget *Modal = QApplication::activeModalWidget();
            if (auto *Dialog = qobject_cast<QFileDialog *>(Modal); Dialog && !DialogAnswered) {
                DialogAnswered = true;
                if (ExportFails)
                    QDir().rmdir(Gone);
                // As the dialog's Save button does, with the name it offers.
                static_cast<QDialog *>(Dialog)->accept();
            } else if (auto *Box = qobject_cast<QMessageBox *>(Modal)) {
                BoxTexts << Box->text();
                Box->button(QMessageBox::Ok)->click();
            }
        });
        Poll.start(10);

        QCOMPARE(QApplication::exec(), 0);

        QVERIFY(Closed);
        QVERIFY(ExportChosenWhileBusy);
        QVERIFY(DialogAnswered);
        if (ExportFails) {
            QCOMPARE(BoxTexts, QStringList{QStringLiteral("Unable to create file \"%1\".\n\n"
                                                          "Press OK to ignore and risk data corruption.\n"
                                                          "Press Abort to kill the program.")
                                               .arg(Path)});
        } else {
            QVERIFY(BoxTexts.isEmpty());
            QFile File(Path);
            QVERIFY(File.open(QIODevice::ReadOnly));
            QVERIFY(File.readAll().startsWith(",\"Device Name\","));
        }
        QVERIFY(IsExiting);
        QVERIFY(!ProdIdentifier->Busy);
        QVERIFY(SearchThreadFinished);
        // The scan handler had returned: "Scan Now" is idle again.
        const auto *ScanButton = Window->findChild<TPanel *>(QStringLiteral("SearchScanButton"));
        QVERIFY(!ScanButton->testAttribute(Qt::WA_ForceDisabled));
        QCOMPARE(ScanButton->BevelOuter(), TPanel::bvRaised);
        QVERIFY(!Window->findChild<TPanel *>(QStringLiteral("CancelScanButton"))->isVisibleTo(Window));
        QVERIFY(Window->isVisible());
    }
};

QTEST_MAIN(TestFormClose)
#include "tst_formclose.moc"
