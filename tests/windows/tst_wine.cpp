// The Windows programs, as packaged, under Wine inside a throw-away lab of
// network namespaces: the command line against the device simulator, and
// the window's automatic scan, its export, a device's web page and its
// close. Nothing reaches the machine's own network.
//
// ZEV_WINDOWS_PROGRAMS names the folder of the unpacked Windows zip and
// WINEPREFIX a Wine prefix whose server may be stopped (scripts/windows/test.sh
// sets both). Without them the test is skipped, and fails in CI.
#include "labdevices.h"
#include "labtest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString LinuxCli = QStringLiteral(ZEV_SEARCH_CLI_PATH);
const QString WineRun = QStringLiteral(ZEV_WINE_RUN);
const QString CloseWindow = QStringLiteral(ZEV_CLOSE_WINDOW);

// A device on the second segment, and one on a subnet that no local address
// belongs to, which answers by broadcast.
const QByteArray WorkshopDevice =
    "Workshop\tZEV-IO8\t02:5a:45:00:01:01\t10.201.2.2\t255.255.255.0\t10.201.2.254\n";
const QByteArray ForeignDevice =
    "Factory default\tZEV\t02:5a:45:00:02:01\t192.168.1.100\t255.255.255.0\t0.0.0.0\n";

const QByteArray ExpectedLabCsv =
    ::ExpectedCsv + "8,Workshop,02:5A:45:00:01:01,10.201.2.2,255.255.255.0,10.201.2.254,ZEV-IO8\r\n"
                    "9,\"Factory default\",02:5A:45:00:02:01,192.168.1.100,255.255.255.0,0.0.0.0,ZEV\r\n";

struct TRun
{
    bool Finished = false;
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

TRun Wait(QProcess &Process, int Milliseconds)
{
    TRun Run;
    Run.Finished = Process.waitForFinished(Milliseconds);
    if (!Run.Finished) {
        Process.kill();
        Process.waitForFinished();
    }
    Run.ExitCode = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    Run.Out = Process.readAllStandardOutput();
    Run.Err = Process.readAllStandardError();
    return Run;
}

TRun RunProgram(const QString &Program, const QStringList &Arguments, int Milliseconds = 120000)
{
    QProcess Process;
    Process.start(Program, Arguments);
    return Wait(Process, Milliseconds);
}

QString Programs()
{
    return qEnvironmentVariable("ZEV_WINDOWS_PROGRAMS");
}

QString WindowsProgram(const QString &Name)
{
    return QDir(Programs()).filePath(Name);
}

// The X window of the program's main window, once it is mapped.
QString FindWindow()
{
    QProcess Search;
    Search.start(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^ZEV Search$"_s});
    const TRun Run = Wait(Search, 10000);
    const QList<QByteArray> Ids = Run.Out.trimmed().split('\n');
    return Ids.isEmpty() ? QString() : QString::fromLatin1(Ids.constFirst());
}

} // namespace

class TestWine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cliGivesTheLinuxBytes_data();
    void cliGivesTheLinuxBytes();
    void windowScansExportsAndCloses();

private:
    QString DevicesFile(const QByteArray &Lines);
    bool StartWineServer();
    void StopWineServer();
    QString StartXvfb();

    std::unique_ptr<TNetworkLab> Lab;
    std::vector<std::unique_ptr<QTemporaryFile>> Files;
    std::unique_ptr<QProcess> Xvfb;
    QString Display;
};

QString TestWine::DevicesFile(const QByteArray &Lines)
{
    auto File = std::make_unique<QTemporaryFile>();
    if (!File->open() || File->write(Lines) != Lines.size() || !File->flush())
        return {};
    Files.push_back(std::move(File));
    return Files.back()->fileName();
}

// Wine makes its sockets in its server, so the server must run in the lab:
// one still running elsewhere for this prefix is stopped first.
bool TestWine::StartWineServer()
{
    StopWineServer();
    if (RunProgram(u"/usr/lib/wine/wineserver"_s, {u"-p"_s}).ExitCode != 0)
        return false;
    // The first program starts Wine's own services; run it before the
    // tests so that none of them holds a test's output open.
    if (RunProgram(WineRun, {Programs(), u"cmd"_s, u"/c"_s, u"exit"_s}).ExitCode != 0)
        return false;
    // A web page is opened through the shell's handler for http: here one
    // that writes down the address instead of starting a browser.
    const QString Handler = u"HKCR\\http\\shell\\open"_s;
    RunProgram(WineRun, {Programs(), u"reg"_s, u"delete"_s, Handler + u"\\ddeexec"_s, u"/f"_s});
    return RunProgram(WineRun, {Programs(), u"reg"_s, u"add"_s, Handler + u"\\command"_s, u"/ve"_s, u"/d"_s,
                                u"cmd.exe /c echo %1> C:\\zev-export\\opened.txt"_s, u"/f"_s})
               .ExitCode == 0;
}

void TestWine::StopWineServer()
{
    RunProgram(u"/usr/lib/wine/wineserver"_s, {u"-k"_s}, 30000);
    RunProgram(u"/usr/lib/wine/wineserver"_s, {u"-w"_s}, 30000);
}

// An X server of our own; -displayfd picks a free display number, so the
// window never lands on somebody else's server.
QString TestWine::StartXvfb()
{
    Xvfb = std::make_unique<QProcess>();
    Xvfb->start(u"Xvfb"_s,
                {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1920x1200x24"_s, u"-nolisten"_s, u"tcp"_s});
    QString Number;
    QDeadlineTimer Deadline(20000);
    while (Number.isEmpty() && !Deadline.hasExpired() && Xvfb->state() != QProcess::NotRunning) {
        Xvfb->waitForReadyRead(200);
        Number = QString::fromLatin1(Xvfb->readAllStandardOutput()).trimmed();
    }
    return Number.isEmpty() ? QString() : u":"_s + Number;
}

void TestWine::initTestCase()
{
    if (Programs().isEmpty() || qEnvironmentVariableIsEmpty("WINEPREFIX")) {
        if (TNetworkLab::Required())
            QFAIL("ZEV_WINDOWS_PROGRAMS and WINEPREFIX are needed (scripts/windows/test.sh)");
        QSKIP("no Windows programs given (scripts/windows/test.sh sets ZEV_WINDOWS_PROGRAMS)");
    }
    QVERIFY2(QFile::exists(WindowsProgram(u"zev-search.exe"_s)), qPrintable(Programs()));

    Lab = std::make_unique<TNetworkLab>();
    ZEV_REQUIRE_LAB(*Lab);
    const int Office = Lab->AddHost(u"10.201.1.1/24"_s, u"10.201.1.2/24"_s);
    const int Workshop = Lab->AddHost(u"10.201.2.1/24"_s, u"10.201.2.2/24"_s);
    const int Foreign = Lab->AddHost(u"10.201.3.1/24"_s, u"192.168.1.100/24"_s);
    QVERIFY(Office >= 0 && Workshop >= 0 && Foreign >= 0);
    QVERIFY(Lab->StartSimulator(Office, {u"--devices"_s, DevicesFile(Devices)}));
    QVERIFY(Lab->StartSimulator(Workshop, {u"--devices"_s, DevicesFile(WorkshopDevice)}));
    QVERIFY(Lab->StartSimulator(
        Foreign, {u"--devices"_s, DevicesFile(ForeignDevice), u"--reply-to"_s, u"broadcast"_s}));
    QVERIFY(Lab->Enter());
    // Wine's desktop takes its size from the display it first sees, so the
    // X server comes before every Wine program, the command line's too.
    Display = StartXvfb();
    QVERIFY2(!Display.isEmpty(), "Xvfb did not start");
    qputenv("DISPLAY", Display.toLocal8Bit());
    QVERIFY2(StartWineServer(), "the Wine server did not start in the lab");
}

void TestWine::cleanupTestCase()
{
    if (Lab && Lab->IsValid()) {
        StopWineServer();
        if (Xvfb) {
            Xvfb->terminate();
            Xvfb->waitForFinished();
        }
        Lab->Leave();
    }
}

void TestWine::cliGivesTheLinuxBytes_data()
{
    QTest::addColumn<QString>("Format");
    QTest::newRow("csv") << u"--csv"_s;
    // Standard output is a pipe, which is no console: tab-separated lines.
    QTest::newRow("automatic") << QString();
    QTest::newRow("json") << u"--json"_s;
}

void TestWine::cliGivesTheLinuxBytes()
{
    QFETCH(QString, Format);
    QStringList Arguments{u"--timeout-ms"_s, u"300"_s};
    if (!Format.isEmpty())
        Arguments.prepend(Format);
    const TRun Linux = RunProgram(LinuxCli, Arguments);
    QVERIFY2(Linux.Finished && Linux.ExitCode == 0, Linux.Err.constData());
    const TRun Windows =
        RunProgram(WineRun, QStringList{Programs(), WindowsProgram(u"zev-search-cli.exe"_s)} + Arguments);
    QVERIFY2(Windows.Finished && Windows.ExitCode == 0, Windows.Err.constData());

    // Each segment's devices answer the probe's source by unicast, so each
    // probe left from its own segment's address; the foreign one answers by
    // broadcast.
    QCOMPARE(Windows.Out, Linux.Out);
    if (Format == u"--csv")
        QCOMPARE(Windows.Out, ExpectedLabCsv);
}

void TestWine::windowScansExportsAndCloses()
{
    const QString ExportDir = QDir(qEnvironmentVariable("WINEPREFIX")).filePath(u"drive_c/zev-export"_s);
    QDir(ExportDir).removeRecursively();
    QVERIFY(QDir().mkpath(ExportDir));

    QProcess Window;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.remove(u"QT_QPA_PLATFORM"_s);
    Window.setProcessEnvironment(Environment);
    Window.start(WineRun, {Programs(), WindowsProgram(u"zev-search.exe"_s)});

    QString Id;
    QTRY_VERIFY_WITH_TIMEOUT(!(Id = FindWindow()).isEmpty(), 60000);
    // The automatic first scan: three addresses, each left five seconds
    // after its last reply.
    QTest::qWait(22000);

    const auto Xdotool = [&](const QStringList &Arguments) {
        QProcess Tool;
        Tool.start(u"xdotool"_s, Arguments);
        return Wait(Tool, 10000).ExitCode == 0;
    };
    // The popup menu over the table, its one item, and the save dialog.
    QVERIFY(Xdotool({u"mousemove"_s, u"--window"_s, Id, u"400"_s, u"300"_s, u"click"_s, u"3"_s}));
    QTest::qWait(1000);
    QVERIFY(Xdotool({u"key"_s, u"Down"_s, u"Return"_s}));
    QTest::qWait(3000);
    const QString WindowsPath = u"C:\\zev-export\\devices.csv"_s;
    // The dialog offers "Device list.csv"; replace it.
    QVERIFY(Xdotool({u"key"_s, u"End"_s, u"shift+Home"_s, u"BackSpace"_s}));
    QVERIFY(Xdotool({u"type"_s, u"--delay"_s, u"20"_s, WindowsPath}));
    QVERIFY(Xdotool({u"key"_s, u"Return"_s}));

    QFile Exported(QDir(ExportDir).filePath(u"devices.csv"_s));
    QTRY_VERIFY_WITH_TIMEOUT(Exported.exists(), 15000);
    QTest::qWait(500);
    QVERIFY(Exported.open(QIODevice::ReadOnly));
    QCOMPARE(Exported.readAll(), ExpectedLabCsv);

    // A double click on the second row opens that device's page.
    QVERIFY(Xdotool(
        {u"mousemove"_s, u"--window"_s, Id, u"400"_s, u"211"_s, u"click"_s, u"--repeat"_s, u"2"_s, u"1"_s}));
    QFile Opened(QDir(ExportDir).filePath(u"opened.txt"_s));
    QTRY_VERIFY_WITH_TIMEOUT(Opened.exists() && Opened.size() > 0, 20000);
    QVERIFY(Opened.open(QIODevice::ReadOnly));
    QCOMPARE(Opened.readAll().trimmed(), QByteArray("http://10.201.1.3"));

    const QString Screenshot = qEnvironmentVariable("ZEV_WINE_SCREENSHOT");
    if (!Screenshot.isEmpty())
        RunProgram(u"import"_s, {u"-display"_s, Display, u"-window"_s, u"root"_s, Screenshot});

    // Closed as a window manager's close button does.
    QProcess Close;
    Close.start(u"python3"_s, {CloseWindow, Id});
    QVERIFY(Wait(Close, 10000).ExitCode == 0);
    const TRun Run = Wait(Window, 30000);
    QVERIFY2(Run.Finished, "the window did not end after its close");
    QCOMPARE(Run.ExitCode, 0);
}

QTEST_GUILESS_MAIN(TestWine)
#include "tst_wine.moc"
