// The scan controls of the real window: the automatic first scan, "Scan
// Now", "Cancel Scan", a close during a scan and the buttons' looks. The
// window runs as the program runs it, inside a lab whose scanner has two
// addresses, each with simulated devices behind it.
#include "mainform.h"

#include "common.h"
#include "device.h"
#include "labtest.h"
#include "panel.h"
#include "productidentifier.h"
#include "program.h"
#include "searchgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString FirstAddress = u"10.201.1.1"_s;
const QString SecondAddress = u"10.201.2.1"_s;

const QByteArray FirstHostDevices =
    "Boiler room\tKLOD\t00:1a:2b:3c:4d:5e\t10.201.1.2\t255.255.255.0\t10.201.1.254\n"
    "Pump\tVELKAN-720\t02:00:00:00:00:01\t10.201.1.3\t255.255.255.0\t10.201.1.254\n"
    "Hall\tZEV+\t02:00:00:00:00:02\t10.201.1.4\t255.255.255.0\t10.201.1.254\n";
const QByteArray SecondHostDevices =
    "Attic\tKLOD\t02:00:00:00:00:03\t10.201.2.2\t255.255.255.0\t10.201.2.254\n";
const QByteArrayList FirstHostNames{"Boiler room", "Pump", "Hall"};
const QByteArrayList AllNames{"Boiler room", "Pump", "Hall", "Attic"};

const QStringList BothAnnounced{u"Scanning 10.201.1.1"_s, u"Scanning 10.201.2.1"_s};
const QStringList FirstAnnounced{u"Scanning 10.201.1.1"_s};

// What a panel-button looks like; Enabled is the panel's own setting.
struct TLook
{
    int Color = 0;
    int FontColor = 0;
    bool Bold = false;
    TPanel::TBevelCut Bevel = TPanel::bvRaised;
    bool Enabled = true;

    friend bool operator==(const TLook &, const TLook &) = default;
};

char *toString(const TLook &Look)
{
    return qstrdup(QStringLiteral("{colour %1, caption %2, %3, bevel %4, %5}")
                       .arg(Look.Color)
                       .arg(Look.FontColor)
                       .arg(Look.Bold ? u"bold"_s : u"regular"_s)
                       .arg(int(Look.Bevel))
                       .arg(Look.Enabled ? u"enabled"_s : u"disabled"_s)
                       .toUtf8()
                       .constData());
}

TLook LookOf(const TPanel *Panel)
{
    return {Panel->Color(), Panel->FontColor(), Panel->font().bold(), Panel->BevelOuter(),
            !Panel->testAttribute(Qt::WA_ForceDisabled)};
}

const TLook DesignedLook{1940474, 4473924, false, TPanel::bvRaised, true};
const TLook IdleLook{1940474, 0, false, TPanel::bvRaised, true};
const TLook HoverLook{883674, 16777215, true, TPanel::bvRaised, true};
const TLook ScanningLook{883674, 16777215, true, TPanel::bvLowered, false};

// What one scan showed, step by step.
struct TScan
{
    // As "Cancel Scan" appears.
    TLook Preparing;
    bool StatusShownWhilePreparing = true;
    // "Cancel Scan" painted before the search began.
    bool PaintedBeforeSearch = false;
    // From "Cancel Scan" appearing to the status box appearing.
    qint64 PauseMs = 0;
    // As the status box appears.
    int RowsAtSearch = -1;
    QString CaptionAtSearch;
    TLook Searching;
    // The status box's caption after each address the search announced.
    QStringList Captions;
    // The table's rows after each device the search reported.
    QList<int> Rows;
    // As "Cancel Scan" disappears.
    bool Finished = false;
    TLook Ended;
    bool StatusShownAtEnd = true;
};

// Follows a window's scans through what it shows: "Cancel Scan" appears as
// a scan begins and disappears as it ends, the status box appears as the
// search starts. The search's events are watched by wrapping the window's
// own, which it gives the coordinator anew for every scan.
class TScanRecorder final : public QObject
{
public:
    explicit TScanRecorder(TForm1 &Window)
        : ScanButton(Window.findChild<TPanel *>(u"SearchScanButton"_s))
        , CancelButton(Window.findChild<TPanel *>(u"CancelScanButton"_s))
        , Status(Window.findChild<TPanel *>(u"SearchFeedbackPanel"_s))
        , Grid(Window.findChild<TSearchGrid *>(u"SearchGrid"_s))
    {
        CancelButton->installEventFilter(this);
        Status->installEventFilter(this);
    }

    QList<TScan> Scans;
    // As "Cancel Scan" appears, before the window processes pending events.
    std::function<void()> OnPreparing;
    // After the window has shown an announced address.
    std::function<void(const QString &IPAddress)> OnAdaptor;
    // As "Cancel Scan" disappears, the scan handler's last step.
    std::function<void()> OnEnd;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        const QEvent::Type Type = Event->type();
        if (Watched == CancelButton && Type == QEvent::Show) {
            TScan Scan;
            Scan.Preparing = LookOf(ScanButton);
            Scan.StatusShownWhilePreparing = Status->isVisible();
            Scans.append(Scan);
            Preparing = true;
            Clock.start();
            if (OnPreparing)
                OnPreparing();
        } else if (Watched == CancelButton && Type == QEvent::Paint && Preparing) {
            Scans.last().PaintedBeforeSearch = true;
        } else if (Watched == Status && Type == QEvent::Show && Preparing) {
            Preparing = false;
            TScan &Scan = Scans.last();
            Scan.PauseMs = Clock.elapsed();
            Scan.RowsAtSearch = Grid->rowCount();
            Scan.CaptionAtSearch = Status->Caption();
            Scan.Searching = LookOf(ScanButton);
            WrapSearchEvents();
        } else if (Watched == CancelButton && Type == QEvent::Hide && !Scans.isEmpty() &&
                   !Scans.last().Finished) {
            TScan &Scan = Scans.last();
            Scan.Finished = true;
            Scan.Ended = LookOf(ScanButton);
            Scan.StatusShownAtEnd = Status->isVisible();
            if (OnEnd)
                OnEnd();
        }
        return false;
    }

private:
    void WrapSearchEvents()
    {
        const TEventNextAdaptor NextAdaptor = ProdIdentifier->OnSearchNextAdaptor;
        ProdIdentifier->OnSearchNextAdaptor = [this, NextAdaptor](const QString &IPAddress) {
            if (NextAdaptor)
                NextAdaptor(IPAddress);
            Scans.last().Captions.append(Status->Caption());
            if (OnAdaptor)
                OnAdaptor(IPAddress);
        };
        const TEventDeviceFound DeviceFound = ProdIdentifier->OnSearchDeviceFound;
        ProdIdentifier->OnSearchDeviceFound = [this, DeviceFound](const TDevice &Device) {
            if (DeviceFound)
                DeviceFound(Device);
            Scans.last().Rows.append(Grid->rowCount());
        };
    }

    TPanel *ScanButton;
    TPanel *CancelButton;
    TPanel *Status;
    TSearchGrid *Grid;
    bool Preparing = false;
    QElapsedTimer Clock;
};

// Runs Action once the window's current handler has let events through.
void Later(QObject *Context, std::function<void()> Action)
{
    QMetaObject::invokeMethod(Context, std::move(Action), Qt::QueuedConnection);
}

} // namespace

class TestScanControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<TNetworkLab> Lab;
    int FirstHost = -1;
    int SecondHost = -1;
    QTemporaryFile FirstFile;
    QTemporaryFile SecondFile;
    std::unique_ptr<TProgram> Program;
    TForm1 *Window = nullptr;
    std::unique_ptr<TScanRecorder> Recorder;
    TPanel *ScanButton = nullptr;
    TPanel *CancelButton = nullptr;
    TPanel *Status = nullptr;
    TSearchGrid *Grid = nullptr;
    QTimer *Timer = nullptr;

    static bool WriteFile(QTemporaryFile &File, const QByteArray &Lines)
    {
        return File.open() && File.write(Lines) == Lines.size() && File.flush();
    }

    QByteArrayList GridNames() const
    {
        QByteArrayList Names;
        for (const QList<QByteArray> &Row : Grid->DeviceRows())
            Names.append(Row.value(1));
        return Names;
    }

    int Probes(int Host) { return int(Lab->SimulatorOutput(Host).size()); }

    // The program's event loop, until something ends it; a loop that does
    // not end fails the case instead of hanging it.
    int RunProgram()
    {
        QTimer::singleShot(20000, Window, [] {
            IsExiting = true;
            QCoreApplication::exit(1);
        });
        return QApplication::exec();
    }

    // Ends the event loop once the scan handler has returned.
    void EndLoopAfterScan()
    {
        Recorder->OnEnd = [this] {
            Later(Window, [] { QCoreApplication::exit(0); });
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(WriteFile(FirstFile, FirstHostDevices));
        QVERIFY(WriteFile(SecondFile, SecondHostDevices));
        Lab = std::make_unique<TNetworkLab>();
        ZEV_REQUIRE_LAB(*Lab);
        FirstHost = Lab->AddHost(FirstAddress + u"/24"_s, u"10.201.1.2/24"_s);
        SecondHost = Lab->AddHost(SecondAddress + u"/24"_s, u"10.201.2.2/24"_s);
        QVERIFY2(FirstHost >= 0 && SecondHost >= 0, qPrintable(Lab->ErrorString()));
        QVERIFY2(Lab->Enter(), qPrintable(Lab->ErrorString()));
    }

    void cleanupTestCase() { Lab.reset(); }

    // The program's order: window, then coordinator. Each case shows the
    // window itself.
    void init()
    {
        QVERIFY2(Lab->StartSimulator(FirstHost, {u"--devices"_s, FirstFile.fileName()}),
                 qPrintable(Lab->ErrorString()));
        QVERIFY2(Lab->StartSimulator(SecondHost, {u"--devices"_s, SecondFile.fileName()}),
                 qPrintable(Lab->ErrorString()));
        IsExiting = false;
        TSearchParameters Parameters;
        // Each address is left after 0.6 s without a reply.
        Parameters.ReceiveTimeoutMs = 200;
        Parameters.IdleLimit = 3;
        Program = std::make_unique<TProgram>(Parameters);
        Window = &Program->Window();
        Recorder = std::make_unique<TScanRecorder>(*Window);
        ScanButton = Window->findChild<TPanel *>(u"SearchScanButton"_s);
        CancelButton = Window->findChild<TPanel *>(u"CancelScanButton"_s);
        Status = Window->findChild<TPanel *>(u"SearchFeedbackPanel"_s);
        Grid = Window->findChild<TSearchGrid *>(u"SearchGrid"_s);
        Timer = Window->findChild<QTimer *>(u"Timer1"_s);
        QVERIFY(ScanButton && CancelButton && Status && Grid && Timer);
    }

    void cleanup()
    {
        Recorder.reset();
        Window = nullptr;
        Program.reset();
    }

    // Shown, the window starts one scan by itself: the buttons take their
    // scanning looks, the table is emptied, the status box names each
    // address in turn, the devices fill the table as they come, and the
    // controls return to idle. Showing the window again starts no other.
    void automaticFirstScan()
    {
        Window->show();
        QVERIFY(Timer->isActive());
        QCOMPARE(LookOf(ScanButton), DesignedLook);
        QVERIFY(!CancelButton->isVisible());
        QVERIFY(!Status->isVisible());

        EndLoopAfterScan();
        QCOMPARE(RunProgram(), 0);

        QCOMPARE(Recorder->Scans.size(), 1);
        const TScan &Scan = Recorder->Scans.first();
        QCOMPARE(Scan.Preparing, ScanningLook);
        QVERIFY(!Scan.StatusShownWhilePreparing);
        QVERIFY(Scan.PaintedBeforeSearch);
        QVERIFY2(Scan.PauseMs >= 1000, qPrintable(QString::number(Scan.PauseMs)));
        QCOMPARE(Scan.RowsAtSearch, 0);
        QCOMPARE(Scan.CaptionAtSearch, QString());
        QCOMPARE(Scan.Searching, ScanningLook);
        QCOMPARE(Scan.Captions, BothAnnounced);
        QCOMPARE(Scan.Rows, (QList<int>{1, 2, 3, 4}));
        QVERIFY(Scan.Finished);
        QCOMPARE(Scan.Ended, IdleLook);
        QVERIFY(!Scan.StatusShownAtEnd);

        QCOMPARE(GridNames(), AllNames);
        QCOMPARE(LookOf(ScanButton), IdleLook);
        QVERIFY(!CancelButton->isVisible());
        QVERIFY(!Status->isVisible());
        QCOMPARE(Status->Caption(), u"Scanning 10.201.2.1"_s);
        QVERIFY(!Timer->isActive());
        QVERIFY(!ProdIdentifier->Busy);
        QCOMPARE(Probes(FirstHost), 1);
        QCOMPARE(Probes(SecondHost), 1);

        // No second automatic scan, also when the window appears again: a
        // start-up tick would have come after 300 ms.
        Window->hide();
        Window->show();
        QTest::qWait(800);
        QVERIFY(!Timer->isActive());
        QCOMPARE(Recorder->Scans.size(), 1);
        QCOMPARE(Probes(FirstHost), 1);
        QCOMPARE(Probes(SecondHost), 1);
    }

    // "Scan Now" runs the same steps again. The table starts empty, the
    // status box keeps the last scan's text until the first address is
    // named, and the window gives the coordinator its events again, even
    // after someone else took them.
    void scanNowRunsAgain()
    {
        Window->show();
        EndLoopAfterScan();
        QCOMPARE(RunProgram(), 0);
        QCOMPARE(GridNames(), AllNames);
        Recorder->OnEnd = nullptr;

        int Foreign = 0;
        ProdIdentifier->OnSearchNextAdaptor = [&](const QString &) {
            ++Foreign;
        };
        ProdIdentifier->OnSearchDeviceFound = [&](const TDevice &) {
            ++Foreign;
        };
        QTest::mouseMove(ScanButton);
        QCOMPARE(LookOf(ScanButton), HoverLook);
        // The whole scan runs inside the click.
        QTest::mouseClick(ScanButton, Qt::LeftButton);

        QCOMPARE(Recorder->Scans.size(), 2);
        const TScan &Scan = Recorder->Scans.last();
        QCOMPARE(Scan.Preparing, ScanningLook);
        QVERIFY2(Scan.PauseMs >= 1000, qPrintable(QString::number(Scan.PauseMs)));
        QCOMPARE(Scan.RowsAtSearch, 0);
        QCOMPARE(Scan.CaptionAtSearch, u"Scanning 10.201.2.1"_s);
        QCOMPARE(Scan.Captions, BothAnnounced);
        QCOMPARE(Scan.Rows, (QList<int>{1, 2, 3, 4}));
        QCOMPARE(Foreign, 0);
        QCOMPARE(Scan.Ended, IdleLook);
        QCOMPARE(GridNames(), AllNames);
        QVERIFY(!CancelButton->isVisible());
        QVERIFY(!Status->isVisible());
        QCOMPARE(Probes(FirstHost), 2);
        QCOMPARE(Probes(SecondHost), 2);
    }

    // A real scan: each row's device judged against the scanner's own
    // addresses and prefixes and the other devices, the advice naming the
    // address the device was heard on.
    void toolTipsOfARealScan()
    {
        QTemporaryFile Troubled;
        QVERIFY(WriteFile(Troubled,
                          "Factory\tZEV+\t02:00:00:00:00:09\t192.168.0.10\t255.255.255.0\t0.0.0.0\n"
                          "Twin\tZEV\t02:00:00:00:00:0a\t10.201.1.3\t255.255.255.0\t10.201.1.254\n"));
        QVERIFY2(Lab->StartSimulator(SecondHost, {u"--devices"_s, Troubled.fileName()}),
                 qPrintable(Lab->ErrorString()));
        Window->show();
        EndLoopAfterScan();
        QCOMPARE(RunProgram(), 0);
        QCOMPARE(GridNames(), (QByteArrayList{"Boiler room", "Pump", "Hall", "Factory", "Twin"}));

        QCOMPARE(Grid->RowToolTip(0), QString());
        QCOMPARE(Grid->RowToolTip(2), QString());
        QVERIFY2(Grid->RowToolTip(1).startsWith(u"Device 5 (02:00:00:00:00:0A) also uses 10.201.1.3,"_s),
                 qPrintable(Grid->RowToolTip(1)));
        QVERIFY2(Grid->RowToolTip(3).contains(
                     u"such as 192.168.0.254/24 on the network adapter with 10.201.2.1, or"_s),
                 qPrintable(Grid->RowToolTip(3)));
        QVERIFY(Grid->RowToolTip(4).startsWith(u"Device 2 (02:00:00:00:00:01) also uses 10.201.1.3,"_s));
    }

    // While a scan runs, neither a click on the disabled "Scan Now" nor the
    // scan handler itself starts another: the table keeps its rows and each
    // address is probed once.
    void scanNowRefusedWhileBusy()
    {
        bool Busy = false;
        int RowsBefore = -1;
        int RowsAfter = -1;
        TLook LookAfter;
        Recorder->OnAdaptor = [&](const QString &IPAddress) {
            if (IPAddress != SecondAddress)
                return;
            Later(Window, [&] {
                Busy = ProdIdentifier->Busy;
                RowsBefore = Grid->rowCount();
                QTest::mouseMove(ScanButton);
                QTest::mouseClick(ScanButton, Qt::LeftButton);
                emit ScanButton->Click();
                RowsAfter = Grid->rowCount();
                LookAfter = LookOf(ScanButton);
            });
        };
        Window->show();
        EndLoopAfterScan();
        QCOMPARE(RunProgram(), 0);

        QVERIFY(Busy);
        QCOMPARE(RowsBefore, 3);
        QCOMPARE(RowsAfter, RowsBefore);
        QCOMPARE(LookAfter, ScanningLook);
        QCOMPARE(Recorder->Scans.size(), 1);
        QCOMPARE(Recorder->Scans.first().Captions, BothAnnounced);
        QCOMPARE(GridNames(), AllNames);
        QCOMPARE(Probes(FirstHost), 1);
        QCOMPARE(Probes(SecondHost), 1);
    }

    // "Cancel Scan" and closing the window stop the search: no later address
    // is announced or probed. The controls stay as they are until the search
    // has stopped, then return to idle; a close ends the program only after
    // that. A click or close handled while the buttons are being painted,
    // before the search starts, is forgotten when it starts; one that
    // arrives during the pause stops the search that follows.
    void cancelOrClose_data()
    {
        QTest::addColumn<bool>("Close");
        QTest::addColumn<QString>("Moment");
        QTest::addColumn<QStringList>("Announced");

        for (const bool Close : {false, true}) {
            const QByteArray Action = Close ? "close" : "cancel";
            QTest::newRow(QByteArray(Action + " while the buttons are painted").constData())
                << Close << u"painting"_s << BothAnnounced;
            QTest::newRow(QByteArray(Action + " during the pause").constData())
                << Close << u"pause"_s << FirstAnnounced;
            QTest::newRow(QByteArray(Action + " during the search").constData())
                << Close << u"search"_s << FirstAnnounced;
        }
    }

    void cancelOrClose()
    {
        QFETCH(bool, Close);
        QFETCH(QString, Moment);
        QFETCH(QStringList, Announced);

        TLook LookAfterAction;
        bool CancelShownAfterAction = false;
        bool Acted = false;
        const std::function<void()> Act = [&] {
            Acted = true;
            if (Close)
                Window->close();
            else
                QTest::mouseClick(CancelButton, Qt::LeftButton);
            LookAfterAction = LookOf(ScanButton);
            CancelShownAfterAction = CancelButton->isVisible();
        };
        if (Moment == u"painting")
            Recorder->OnPreparing = [&] {
                Later(Window, Act);
            };
        else if (Moment == u"pause")
            // Posted while the pending events are being processed, so handled
            // only once the search runs, like input made during the pause.
            Recorder->OnPreparing = [&] {
                Later(Window, [&] { Later(Window, Act); });
            };
        else
            Recorder->OnAdaptor = [&](const QString &IPAddress) {
                if (IPAddress == FirstAddress)
                    Later(Window, Act);
            };
        if (!Close)
            EndLoopAfterScan();

        Window->show();
        QCOMPARE(RunProgram(), 0);

        QVERIFY(Acted);
        QCOMPARE(LookAfterAction, ScanningLook);
        QVERIFY(CancelShownAfterAction);
        QCOMPARE(Recorder->Scans.size(), 1);
        const TScan &Scan = Recorder->Scans.first();
        QCOMPARE(Scan.Captions, Announced);
        // A search stopped at its first reply may end before the simulator,
        // on a busy machine, has reported that it answered.
        QTRY_COMPARE(Probes(FirstHost), 1);
        QCOMPARE(Probes(SecondHost), int(Announced.size()) - 1);
        const QByteArrayList Names = GridNames();
        QCOMPARE(Names, AllNames.mid(0, Names.size()));
        if (Announced.size() == 1)
            QVERIFY(Names.size() <= FirstHostNames.size());
        else
            QCOMPARE(Names, AllNames);
        // A stop asked for before the search started is forgotten by it.
        QCOMPARE(bool(IsExiting), Announced.size() == 1);

        // The loop ended after the scan handler had restored the controls.
        QVERIFY(Scan.Finished);
        QCOMPARE(Scan.Ended, IdleLook);
        QVERIFY(!Scan.StatusShownAtEnd);
        QVERIFY(!CancelButton->isVisible());
        QVERIFY(!ProdIdentifier->Busy);
        QVERIFY(SearchThreadFinished);
        // A closing window stays on screen until the program ends.
        QVERIFY(Window->isVisible());
    }

    // The window stays live during a scan. The mouse over the disabled "Scan
    // Now" changes nothing; over "Cancel Scan" it gives that button the
    // hover look, and leaving it the idle look. A resize is carried out at
    // once. After the scan "Scan Now" is idle even with the mouse still over
    // it, until the mouse leaves and enters again.
    void hoverLooks()
    {
        const QPoint Away(40, 40);
        TLook ScanNowHovered;
        TLook CancelHovered;
        TLook ScanNowBesideCancel;
        TLook CancelLeft;
        int GridGrewBy = 0;
        Recorder->OnAdaptor = [&](const QString &IPAddress) {
            if (IPAddress != FirstAddress)
                return;
            Later(Window, [&] {
                QTest::mouseMove(Grid->viewport(), Away);
                QTest::mouseMove(ScanButton);
                ScanNowHovered = LookOf(ScanButton);
                QTest::mouseMove(CancelButton);
                CancelHovered = LookOf(CancelButton);
                ScanNowBesideCancel = LookOf(ScanButton);
                QTest::mouseMove(Grid->viewport(), Away);
                CancelLeft = LookOf(CancelButton);

                const int Before = Grid->width();
                Window->resize(Window->width() + 100, Window->height());
                GridGrewBy = Grid->width() - Before;
                // The scan ends with the mouse over "Scan Now".
                QTest::mouseMove(ScanButton);
            });
        };
        Window->show();
        EndLoopAfterScan();
        QCOMPARE(RunProgram(), 0);

        QCOMPARE(ScanNowHovered, ScanningLook);
        QCOMPARE(CancelHovered, HoverLook);
        QCOMPARE(ScanNowBesideCancel, ScanningLook);
        QCOMPARE(CancelLeft, IdleLook);
        QCOMPARE(GridGrewBy, 100);

        QVERIFY(ScanButton->underMouse());
        QCOMPARE(LookOf(ScanButton), IdleLook);
        QTest::mouseMove(Grid->viewport(), Away);
        QCOMPARE(LookOf(ScanButton), IdleLook);
        QTest::mouseMove(ScanButton);
        QCOMPARE(LookOf(ScanButton), HoverLook);
        QTest::mouseMove(Grid->viewport(), Away);
        QCOMPARE(LookOf(ScanButton), IdleLook);
    }

    // The hover handlers read a panel's own enabled setting: a disabled
    // enclosing panel does not stop them, a panel disabled itself (the
    // logo's) is never changed.
    void hoverFollowsOwnEnabledSetting()
    {
        Window->show();
        EndLoopAfterScan();
        QCOMPARE(RunProgram(), 0);

        auto *Strip = Window->findChild<TPanel *>(u"SearchTopPanel"_s);
        Strip->setEnabled(false);
        QVERIFY(!ScanButton->isEnabled());
        QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(ScanButton, &Enter);
        QCOMPARE(LookOf(ScanButton), HoverLook);
        QEvent Leave(QEvent::Leave);
        QApplication::sendEvent(ScanButton, &Leave);
        QCOMPARE(LookOf(ScanButton), IdleLook);
        Strip->setEnabled(true);

        auto *Logo = Window->findChild<TPanel *>(u"LogoContainer"_s);
        const TLook Before = LookOf(Logo);
        QApplication::sendEvent(Logo, &Enter);
        QCOMPARE(LookOf(Logo), Before);
        QApplication::sendEvent(Logo, &Leave);
        QCOMPARE(LookOf(Logo), Before);
    }
};

QTEST_MAIN(TestScanControls)
#include "tst_scancontrols.moc"
