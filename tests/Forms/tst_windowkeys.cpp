// The window's keyboard and what it tells assistive technology. F5 and Esc
// run real scans, so the window runs as the program runs it, inside a lab
// whose scanner has two addresses, each with a simulated device behind it.
#include "mainform.h"

#include "common.h"
#include "device.h"
#include "labtest.h"
#include "panel.h"
#include "panelaccessible.h"
#include "productidentifier.h"
#include "program.h"
#include "searchgrid.h"
#include "urlopener.h"
#include "testdevice.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString FirstAddress = u"10.233.1.1"_s;
const QString SecondAddress = u"10.233.2.1"_s;

const QByteArray FirstHostDevices =
    "Boiler room\tKLOD\t00:1a:2b:3c:4d:5e\t10.233.1.2\t255.255.255.0\t10.233.1.254\n";
const QByteArray SecondHostDevices =
    "Attic\tVELKAN-720\t02:00:00:00:00:03\t10.233.2.2\t255.255.255.0\t10.233.2.254\n";

} // namespace

class TestWindowKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<TNetworkLab> Lab;
    int FirstHost = -1;
    int SecondHost = -1;
    QTemporaryFile FirstFile;
    QTemporaryFile SecondFile;

    std::unique_ptr<TProgram> Program;
    TForm1 *Window = nullptr;
    TPanel *ScanButton = nullptr;
    TPanel *CancelButton = nullptr;
    TPanel *Status = nullptr;
    TSearchGrid *Grid = nullptr;
    std::unique_ptr<QTimer> Poll;
    QStringList Urls;

    static bool WriteFile(QTemporaryFile &File, const QByteArray &Lines)
    {
        return File.open() && File.write(Lines) == Lines.size() && File.flush();
    }

    // Runs Step every few milliseconds, also inside the scan handler's
    // nested event processing, until it returns true or ten seconds pass.
    void WhileScanning(const std::function<bool()> &Step)
    {
        Poll = std::make_unique<QTimer>();
        const QDeadlineTimer Deadline(10000);
        connect(Poll.get(), &QTimer::timeout, this, [this, Deadline, Step] {
            if (Step() || Deadline.hasExpired())
                Poll->stop();
        });
        Poll->start(5);
    }

    QByteArrayList GridNames() const
    {
        QByteArrayList Names;
        for (const QList<QByteArray> &Row : Grid->DeviceRows())
            Names.append(Row.value(1));
        return Names;
    }

    void ClickRow(int Row, Qt::KeyboardModifiers Modifiers = {})
    {
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, Modifiers,
                          Grid->visualRect(Grid->model()->index(Row, 1)).center());
    }

    static QAccessibleInterface *Accessible(QWidget *Widget)
    {
        return QAccessible::queryAccessibleInterface(Widget);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(WriteFile(FirstFile, FirstHostDevices));
        QVERIFY(WriteFile(SecondFile, SecondHostDevices));
        Lab = std::make_unique<TNetworkLab>();
        ZEV_REQUIRE_LAB(*Lab);
        FirstHost = Lab->AddHost(FirstAddress + u"/24"_s, u"10.233.1.2/24"_s);
        SecondHost = Lab->AddHost(SecondAddress + u"/24"_s, u"10.233.2.2/24"_s);
        QVERIFY2(FirstHost >= 0 && SecondHost >= 0, qPrintable(Lab->ErrorString()));
        QVERIFY2(Lab->Enter(), qPrintable(Lab->ErrorString()));
        SetUrlOpener([this](const QString &URL) {
            Urls.append(URL);
            return true;
        });
    }

    void cleanupTestCase()
    {
        SetUrlOpener({});
        Lab.reset();
    }

    // The program's order: window, then coordinator. The automatic first
    // scan is held back so that each case starts from an idle window.
    void init()
    {
        QVERIFY2(Lab->StartSimulator(FirstHost, {u"--devices"_s, FirstFile.fileName()}),
                 qPrintable(Lab->ErrorString()));
        QVERIFY2(Lab->StartSimulator(SecondHost, {u"--devices"_s, SecondFile.fileName()}),
                 qPrintable(Lab->ErrorString()));
        IsExiting = false;
        Urls.clear();
        TSearchParameters Parameters;
        // Each address is left after 0.6 s without a reply.
        Parameters.ReceiveTimeoutMs = 200;
        Parameters.IdleLimit = 3;
        Program = std::make_unique<TProgram>(Parameters);
        Window = &Program->Window();
        ScanButton = Window->findChild<TPanel *>(u"SearchScanButton"_s);
        CancelButton = Window->findChild<TPanel *>(u"CancelScanButton"_s);
        Status = Window->findChild<TPanel *>(u"SearchFeedbackPanel"_s);
        Grid = Window->findChild<TSearchGrid *>(u"SearchGrid"_s);
        auto *Timer = Window->findChild<QTimer *>(u"Timer1"_s);
        QVERIFY(ScanButton && CancelButton && Status && Grid && Timer);

        Window->resize(1212, 861);
        Window->show();
        // Started by the show; no event has been processed since.
        Timer->stop();
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window));
    }

    void cleanup()
    {
        Poll.reset();
        Window = nullptr;
        Program.reset();
    }

    // F5 runs a whole scan as "Scan Now" does: every address in turn, the
    // devices into the table, and the controls back to idle.
    void f5Scans()
    {
        Window->SearchDeviceFound(MakeDevice("From before", "192.168.1.20"));
        QTest::keyClick(Window, Qt::Key_F5);

        QCOMPARE(GridNames(), (QByteArrayList{"Boiler room", "Attic"}));
        QCOMPARE(Status->Caption(), u"Scanning "_s + SecondAddress);
        QVERIFY(!ProdIdentifier->Busy);
        QVERIFY(ScanButton->isEnabled());
        QVERIFY(!CancelButton->isVisible());
        QVERIFY(!IsExiting);
    }

    // While a scan runs, F5 changes nothing and Esc cancels it: the search
    // stops at the address under way and the controls return to idle.
    void escapeCancelsRunningScan()
    {
        bool Seen = false;
        int RowsBeforeSecondF5 = -1;
        int RowsAfterSecondF5 = -1;
        WhileScanning([&] {
            const bool Scanning = ProdIdentifier->Busy && CancelButton->isVisible() &&
                                  Status->Caption() == u"Scanning "_s + FirstAddress;
            if (!Scanning || Grid->rowCount() == 0)
                return false;
            Seen = true;
            RowsBeforeSecondF5 = Grid->rowCount();
            QTest::keyClick(Window, Qt::Key_F5);
            RowsAfterSecondF5 = Grid->rowCount();
            QTest::keyClick(Window, Qt::Key_Escape);
            return true;
        });
        QTest::keyClick(Window, Qt::Key_F5);

        QVERIFY(Seen);
        QCOMPARE(RowsAfterSecondF5, RowsBeforeSecondF5);
        QVERIFY(IsExiting);
        // The second address was never probed.
        QCOMPARE(Status->Caption(), u"Scanning "_s + FirstAddress);
        QCOMPARE(GridNames(), QByteArrayList{"Boiler room"});
        QVERIFY(!ProdIdentifier->Busy);
        QVERIFY(ScanButton->isEnabled());
        QVERIFY(!CancelButton->isVisible());
    }

    // While "Scan Now" is disabled F5 does nothing: the table keeps its rows
    // and no search starts.
    void f5IgnoredWhileScanNowDisabled()
    {
        Window->SearchDeviceFound(MakeDevice("From before", "192.168.1.20"));
        ScanButton->setEnabled(false);
        QTest::keyClick(Window, Qt::Key_F5);
        QCOMPARE(GridNames(), QByteArrayList{"From before"});
        QVERIFY(!CancelButton->isVisible());
        QVERIFY(Status->Caption().isEmpty());
    }

    // Esc acts only while "Cancel Scan" is shown.
    void escapeOnlyWhileCancelShown_data()
    {
        QTest::addColumn<bool>("CancelShown");
        QTest::newRow("idle window") << false;
        QTest::newRow("Cancel Scan shown") << true;
    }

    void escapeOnlyWhileCancelShown()
    {
        QFETCH(bool, CancelShown);
        CancelButton->setVisible(CancelShown);
        QTest::keyClick(Grid, Qt::Key_Escape);
        QCOMPARE(IsExiting.load(), CancelShown);
    }

    // Enter on a row opens its device's web page, once; without a device
    // row it does nothing.
    void enterOpensWebPage_data()
    {
        QTest::addColumn<int>("Devices");
        QTest::addColumn<int>("Key");
        QTest::addColumn<QStringList>("Expected");
        QTest::newRow("Return on the second row")
            << 3 << int(Qt::Key_Return) << QStringList{u"http://10.0.0.2"_s};
        QTest::newRow("keypad Enter on the second row")
            << 3 << int(Qt::Key_Enter) << QStringList{u"http://10.0.0.2"_s};
        QTest::newRow("empty table") << 0 << int(Qt::Key_Return) << QStringList();
    }

    void enterOpensWebPage()
    {
        QFETCH(int, Devices);
        QFETCH(int, Key);
        QFETCH(QStringList, Expected);
        for (int Number = 1; Number <= Devices; ++Number)
            Window->SearchDeviceFound(MakeDevice("Device", "10.0.0." + QByteArray::number(Number)));
        if (Devices > 1)
            ClickRow(1);
        QTest::keyClick(Grid, static_cast<Qt::Key>(Key));
        QCOMPARE(Urls, Expected);
    }

    // Ctrl+C puts the heading line and the selected rows, in the order
    // shown, on the clipboard as tab-separated text; a break or tab inside a
    // name cannot split its row. Without a selected row the clipboard keeps
    // what it held.
    void copySelectedRows()
    {
        Window->SearchDeviceFound(MakeDevice("Cellar", "10.0.0.1"));
        Window->SearchDeviceFound(MakeDevice("attic", "10.0.0.2"));
        Window->SearchDeviceFound(MakeDevice("K\xc3\xbc"
                                             "che",
                                             "10.0.0.3"));
        Window->SearchDeviceFound(MakeDevice("Boiler\troom\r\nwest", "10.0.0.4"));
        QHeaderView *Heading = Grid->horizontalHeader();
        QTest::mouseClick(Heading->viewport(), Qt::LeftButton, {},
                          QPoint(Heading->sectionViewportPosition(1) + 10, Heading->height() / 2));
        // Sorted: attic, Boiler..., Cellar, Küche. Rows 1 to 3 selected.
        ClickRow(1);
        ClickRow(3, Qt::ShiftModifier);

        QGuiApplication::clipboard()->setText(u"before"_s);
        QTest::keyClick(Grid, Qt::Key_C, Qt::ControlModifier);
        const QString Rest = u"\t00:1A:2B:3C:4D:5E\t%1\t255.255.255.0\t192.168.1.1\tZEV+\n"_s;
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"\tDevice Name\tMAC Address\tIP Address\tSubnet Mask\tDefault Gateway\tModel\n"_s +
                     u"4\tBoiler room  west"_s + Rest.arg(u"10.0.0.4"_s) + u"1\tCellar"_s +
                     Rest.arg(u"10.0.0.1"_s) + u"3\tK\u00fcche"_s + Rest.arg(u"10.0.0.3"_s));

        Grid->clearSelection();
        QGuiApplication::clipboard()->setText(u"before"_s);
        QTest::keyClick(Grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
    }

    // Pasted into a terminal, a name's control characters could leave
    // bracketed paste (ESC [ 201 ~) and run what follows: the copy holds
    // none. Line breaks still become spaces, the rest U+FFFD.
    void copyReplacesControls_data()
    {
        QTest::addColumn<QByteArray>("Name");
        QTest::addColumn<QString>("Copied");
        const QChar R = QChar::ReplacementCharacter;

        QTest::newRow("end of bracketed paste")
            << QByteArray("x\x1b[201~rm -rf ~\r") << u"x"_s + R + u"[201~rm -rf ~ "_s;
        QTest::newRow("title and cursor sequences")
            << QByteArray("\x1b]0;t\x07\x1b[1A\x1b[2K") << R + u"]0;t"_s + R + R + u"[1A"_s + R + u"[2K"_s;
        QTest::newRow("other C0 controls and DEL") << QByteArray("\x01\x08\x0b\x0c\x1f\x7f") << QString(6, R);
        QTest::newRow("C1 controls") << QByteArray("a\xc2\x80\xc2\x85\xc2\x9b"
                                                   "2J\xc2\x9f")
                                     << u"a"_s + R + R + R + u"2J"_s + R;
        QTest::newRow("line and paragraph separators") << QByteArray("a\xe2\x80\xa8"
                                                                     "b\xe2\x80\xa9"
                                                                     "c")
                                                       << u"a b c"_s;
        QTest::newRow("printable text kept") << QByteArray("K\xc3\xbc"
                                                           "che ~\xe2\x82\xac")
                                             << QStringLiteral("K\u00fcche ~\u20ac");
    }

    void copyReplacesControls()
    {
        QFETCH(QByteArray, Name);
        QFETCH(QString, Copied);
        Window->SearchDeviceFound(MakeDevice(Name, "10.0.0.1", "\x1b[201~"));
        ClickRow(0);

        QTest::keyClick(Grid, Qt::Key_C, Qt::ControlModifier);
        const QString Rest = u"\t00:1A:2B:3C:4D:5E\t10.0.0.1\t255.255.255.0\t192.168.1.1\t"_s +
                             QChar::ReplacementCharacter + u"[201~\n"_s;
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"\tDevice Name\tMAC Address\tIP Address\tSubnet Mask\tDefault Gateway\tModel\n1\t"_s +
                     Copied + Rest);
    }

    // A screen reader announces the panel-buttons as buttons by their
    // captions, the status box as a status bar, and the table.
    void accessibleRolesAndNames_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<int>("Role");
        QTest::addColumn<QString>("AccessibleName");
        QTest::newRow("Scan Now") << u"SearchScanButton"_s << int(QAccessible::Button) << u"Scan Now"_s;
        QTest::newRow("Cancel Scan") << u"CancelScanButton"_s << int(QAccessible::Button) << u"Cancel Scan"_s;
        QTest::newRow("status box") << u"SearchFeedbackPanel"_s << int(QAccessible::StatusBar) << QString();
        QTest::newRow("table") << u"SearchGrid"_s << int(QAccessible::Table) << u"Device list"_s;
        // Panels that only frame or decorate stay plain.
        QTest::newRow("logo frame") << u"LogoContainer"_s << int(QAccessible::Client) << QString();
    }

    void accessibleRolesAndNames()
    {
        QFETCH(QString, Name);
        QFETCH(int, Role);
        QFETCH(QString, AccessibleName);
        auto *Widget = Window->findChild<QWidget *>(Name);
        QVERIFY(Widget);
        QAccessibleInterface *Interface = Accessible(Widget);
        QVERIFY(Interface && Interface->isValid());
        QCOMPARE(int(Interface->role()), Role);
        QCOMPARE(Interface->text(QAccessible::Name), AccessibleName);
        const bool Pressable =
            Interface->actionInterface() &&
            Interface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
        QCOMPARE(Pressable, Role == QAccessible::Button);
    }

    // The status box's accessible name is the text it shows at the time.
    void statusNameFollowsText()
    {
        Window->SearchNextAdaptor(u"10.0.0.5"_s);
        QCOMPARE(Accessible(Status)->text(QAccessible::Name), u"Scanning 10.0.0.5"_s);
        Window->SearchNextAdaptor(u"10.0.0.6"_s);
        QCOMPARE(Accessible(Status)->text(QAccessible::Name), u"Scanning 10.0.0.6"_s);
    }

    // A panel that assistive technology asked about before it got its role
    // is described anew with that role.
    void roleGivenAfterFirstQuestion()
    {
        TPanel Panel;
        Panel.setCaption(u"Later"_s);
        QCOMPARE(Accessible(&Panel)->role(), QAccessible::Client);
        SetAccessibleRole(&Panel, QAccessible::Button);
        QCOMPARE(Accessible(&Panel)->role(), QAccessible::Button);
        QCOMPARE(Accessible(&Panel)->text(QAccessible::Name), u"Later"_s);
    }

    // Pressing a panel-button through assistive technology clicks it, but
    // only while a mouse could: shown and enabled.
    void pressActionClicks()
    {
        QAccessibleActionInterface *Cancel = Accessible(CancelButton)->actionInterface();
        QVERIFY(Cancel);
        Cancel->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!IsExiting);
        CancelButton->show();
        Cancel->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(IsExiting);

        Window->SearchDeviceFound(MakeDevice("From before", "192.168.1.20"));
        ScanButton->setEnabled(false);
        QVERIFY(Accessible(ScanButton)->state().disabled);
        Accessible(ScanButton)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(GridNames(), QByteArrayList{"From before"});
    }
};

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
