// The command line's --csv and the window's "Export to CSV" of the same
// devices, scanned for real in a lab: the two files are the same bytes.
#include "devicelistexport.h"
#include "labdevices.h"
#include "mainform.h"
#include "labtest.h"
#include "panel.h"
#include "productidentifier.h"
#include "program.h"
#include "searchgrid.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestCliWindow : public QObject
{
    Q_OBJECT

private slots:
    void sameScanSameFile();
};

// Runs the CLI and the window against one simulated host with the same 300 ms receive timeout and
// idle limit of 2, so both scans see the same replies and their CSV bytes can be compared.
void TestCliWindow::sameScanSameFile()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    QTemporaryFile DevicesFile;
    // The file is flushed so the simulator, reading it by name, sees every byte. It stays open and
    // existing until the test ends.
    QVERIFY(DevicesFile.open() && DevicesFile.write(Devices) == Devices.size() && DevicesFile.flush());
    const int Host = Lab.AddHost(u"10.201.1.1/24"_s, u"10.201.1.2/24"_s);
    QVERIFY(Host >= 0);
    QVERIFY2(Lab.StartSimulator(Host, {u"--devices"_s, DevicesFile.fileName()}),
             qPrintable(Lab.ErrorString()));

    QProcess Cli;
    // The CLI runs in the scanner namespace through ip netns exec, so this process does not need
    // to enter the lab yet.
    Cli.start(u"ip"_s, {u"netns"_s, u"exec"_s, Lab.ScannerNamespace(), QStringLiteral(ZEV_SEARCH_CLI_PATH),
                        u"--csv"_s, u"--timeout-ms=300"_s, u"--idle-limit=2"_s});
    QVERIFY(Cli.waitForFinished(60000));
    // A nonzero exit fails the test with the CLI's standard error as the message.
    QVERIFY2(Cli.exitCode() == 0, Cli.readAllStandardError().constData());
    const QByteArray FromCli = Cli.readAllStandardOutput();

    // The window's automatic first scan of the same lab, then its export.
    QVERIFY(Lab.Enter());
    // These match the CLI's --timeout-ms=300 and --idle-limit=2 above.
    TSearchParameters Parameters;
    Parameters.ReceiveTimeoutMs = 300;
    Parameters.IdleLimit = 2;
    const TProgram Program(Parameters);
    TForm1 *const Window = &Program.Window();
    auto *Status = Window->findChild<TPanel *>(u"SearchFeedbackPanel"_s);
    auto *Grid = Window->findChild<TSearchGrid *>(u"SearchGrid"_s);
    Window->show();
    // Polls for up to 30 s until the feedback panel shows a caption and ProdIdentifier is no
    // longer Busy before anything is exported.
    QTRY_VERIFY_WITH_TIMEOUT(!Status->Caption().isEmpty() && !ProdIdentifier->Busy, 30000);

    QTemporaryDir Folder;
    const QString Path = Folder.filePath(u"Device list.csv"_s);
    // Exports exactly the grid's headings and rows, as the window's export would.
    SaveDeviceList(Path, Grid->Headings(), Grid->DeviceRows());
    QFile Exported(Path);
    QVERIFY(Exported.open(QIODevice::ReadOnly));

    // The window's file must equal the CLI's output byte for byte, and that output must also equal
    // ExpectedCsv.
    QCOMPARE(Exported.readAll(), FromCli);
    QCOMPARE(FromCli, ExpectedCsv);
}

QTEST_MAIN(TestCliWindow)
#include "tst_cliwindow.moc"
