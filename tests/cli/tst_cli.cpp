// The real zev-search-cli against the device simulator, inside a throw-away
// lab of network namespaces: nothing reaches the machine's own network.
#include "labdevices.h"
#include "labtest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QTest>
#include <QUdpSocket>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// ZEV_SEARCH_CLI_PATH comes from the build and names the program under test.
const QString Cli = QStringLiteral(ZEV_SEARCH_CLI_PATH);

// Finished false means the run outlived its limit and was killed. Status and ExitCode then
// describe the kill.
struct TRun
{
    bool Finished = false;
    QProcess::ExitStatus Status = QProcess::NormalExit;
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

QStringList InScanner(const TNetworkLab &Lab, const QStringList &Arguments)
{
    // Prefixing the command with "ip netns exec <namespace>" runs the program inside the lab's
    // scanner namespace. There it sees only the lab's interfaces, and its probes go nowhere else.
    return QStringList{u"netns"_s, u"exec"_s, Lab.ScannerNamespace(), Cli} + Arguments;
}

// Runs the program in the lab's scanner namespace until it ends by itself.
TRun RunCli(const TNetworkLab &Lab, const QStringList &Arguments, const QString &OutputFile = {})
{
    QProcess Process;
    // With an output path set, stdout goes to that path, for example a terminal or /dev/full, and
    // Out stays empty.
    if (!OutputFile.isEmpty())
        Process.setStandardOutputFile(OutputFile);
    Process.start(u"ip"_s, InScanner(Lab, Arguments));
    TRun Run;
    // A one-minute cap. A program that never ends is killed and reaped, so the caller sees
    // Finished false instead of blocking.
    Run.Finished = Process.waitForFinished(60000);
    if (!Run.Finished) {
        Process.kill();
        Process.waitForFinished();
    }
    Run.Status = Process.exitStatus();
    Run.ExitCode = Process.exitCode();
    // Both streams are read only after the end, from what QProcess buffered.
    Run.Out = Process.readAllStandardOutput();
    Run.Err = Process.readAllStandardError();
    return Run;
}

bool IsValidUtf8(const QByteArray &Bytes)
{
    // Stateless makes the decoder judge the whole array as one complete input, keeping nothing for
    // a later call.
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString Text = Decoder.decode(Bytes);
    // The decoded text itself is unused. Only whether decoding hit an invalid sequence matters.
    return !Decoder.hasError();
}

// A JSON member holds the device's bytes: as text when they are UTF-8, else
// in the member's _hex companion, the text then marking the bad bytes.
void CompareMember(const QJsonObject &Object, const QString &Key, const QByteArray &Bytes)
{
    const QString HexKey = Key + u"_hex"_s;
    if (IsValidUtf8(Bytes)) {
        // Decoding the member and encoding it back to UTF-8 must give the device's exact bytes,
        // embedded zero bytes included, since QByteArray keeps its length.
        QCOMPARE(Object.value(Key).toString().toUtf8(), Bytes);
        // The message names the key that should have been absent.
        QVERIFY2(!Object.contains(HexKey), qPrintable(HexKey));
    } else {
        // Invalid input must show up in the text as replacement characters. The hex companion,
        // decoded, must then give back the original bytes.
        QVERIFY(Object.value(Key).toString().contains(QChar::ReplacementCharacter));
        QCOMPARE(QByteArray::fromHex(Object.value(HexKey).toString().toLatin1()), Bytes);
    }
}

// Whether a signal sent to the process waits to be delivered. Two that
// wait at the same time count as one.
bool SignalPending(qint64 Pid, int Signal)
{
    // A process that has already gone has no status file. That reads as nothing pending, which
    // also ends a wait on this function.
    QFile Status(u"/proc/%1/status"_s.arg(Pid));
    if (!Status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &Line : Status.readAll().split('\n')) {
        if (Line.startsWith("ShdPnd:"))
            return (Line.mid(7).trimmed().toULongLong(nullptr, 16) >> (Signal - 1)) & 1;
    }
    return false;
}

// A pseudo-terminal whose far end a child can take as its standard output,
// set to pass bytes through unchanged (no CR added before LF).
class TPseudoTerminal
{
public:
    TPseudoTerminal()
    {
        // O_NOCTTY keeps this terminal from becoming the test process's controlling terminal.
        Master = ::posix_openpt(O_RDWR | O_NOCTTY);
        char Path[64] = {};
        // Any failing step returns with Ready still false, which the test checks through IsReady.
        if (Master < 0 || ::grantpt(Master) != 0 || ::unlockpt(Master) != 0 ||
            ::ptsname_r(Master, Path, sizeof Path) != 0)
            return;
        SlaveName = QString::fromLocal8Bit(Path);
        // The slave side is opened here so that its attributes can be set before the child opens
        // the same path by name.
        Slave = ::open(Path, O_RDWR | O_NOCTTY);
        termios Attributes{};
        if (Slave < 0 || ::tcgetattr(Slave, &Attributes) != 0)
            return;
        ::cfmakeraw(&Attributes);
        Ready = ::tcsetattr(Slave, TCSANOW, &Attributes) == 0 &&
                ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK) == 0;
    }
    ~TPseudoTerminal()
    {
        if (Slave >= 0)
            ::close(Slave);
        if (Master >= 0)
            ::close(Master);
    }
    // The object owns two descriptors that its destructor closes, so copies and moves are
    // disabled.
    Q_DISABLE_COPY_MOVE(TPseudoTerminal)

    [[nodiscard]] bool IsReady() const { return Ready; }
    [[nodiscard]] QString Name() const { return SlaveName; }

    // What has been written to the terminal so far.
    QByteArray ReadAll()
    {
        QByteArray Bytes;
        char Buffer[4096];
        for (;;) {
            const ssize_t Count = ::read(Master, Buffer, sizeof Buffer);
            // Both end of data (0) and an error (-1, including "nothing available now") end the
            // loop, returning what was read so far.
            if (Count <= 0)
                return Bytes;
            Bytes.append(Buffer, Count);
        }
    }

private:
    // -1 marks a descriptor that was never opened. The destructor closes only non-negative ones.
    int Master = -1;
    int Slave = -1;
    QString SlaveName;
    bool Ready = false;
};

// Names that would drive a terminal: a title change, cursor up and erase
// line, a C1 control sequence introducer, and a right-to-left override.
const QByteArray HostileDevices =
    "\\x1b]0;pwned\\x07Lab\\x1b[1A\\x1b[2K\tZEV+\t02:5a:45:00:00:11\t10.201.1.2\t255.255.255.0\t10.201.1."
    "254\n"
    "C1 \\xc2\\x9b2J csi\tKLOD\t02:5a:45:00:00:12\t10.201.1.3\t255.255.255.0\t10.201.1.254\n"
    "abc\\xe2\\x80\\xaefdp.exe\tZEV\t02:5a:45:00:00:13\t10.201.1.4\t255.255.255.0\t10.201.1.254\n";

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void csvIsTheWindowsExport();
    void csvOnTerminalIsEscaped();
    void jsonLines();
    void tsvAndTableLines();
    void diagnosis();
    void adapters_data();
    void adapters();
    void foreignAdapterRefused();
    void socketThatCannotBeOpened();
    void interruptKeepsWhatWasFound();
    void secondInterruptEndsAtOnce();
    void outputThatCannotBeWritten();

private:
    QString DevicesFile(const QByteArray &Lines);
    // One host on 10.201.1.0/24 with the devices above (or others),
    // answering each probe with the given plan.
    bool StartLab(TNetworkLab &Lab, const QStringList &Plan = {}, const QByteArray &Lines = Devices);
    // Holds the current devices file so that it outlives StartLab while the simulator reads it.
    // Each DevicesFile call replaces it.
    std::unique_ptr<QTemporaryFile> File;
};

QString TestCli::DevicesFile(const QByteArray &Lines)
{
    // Replacing the pointer destroys the previous QTemporaryFile, which by default removes its
    // file.
    File = std::make_unique<QTemporaryFile>();
    // A short write or failed flush returns an empty name. The flush makes the whole content
    // visible to the simulator process.
    if (!File->open() || File->write(Lines) != Lines.size() || !File->flush())
        return {};
    return File->fileName();
}

bool TestCli::StartLab(TNetworkLab &Lab, const QStringList &Plan, const QByteArray &Lines)
{
    // The first address is the scanner's side, later reported as the adapter, and the second is
    // the simulated host's. A negative index means failure.
    const int Host = Lab.AddHost(u"10.201.1.1/24"_s, u"10.201.1.2/24"_s);
    QStringList Arguments{u"--devices"_s, DevicesFile(Lines)};
    for (const QString &Item : Plan)
        Arguments << u"--send"_s << Item;
    // The simulator is not started when the host could not be added.
    return Host >= 0 && Lab.StartSimulator(Host, Arguments);
}

void TestCli::csvIsTheWindowsExport()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    // Replies heard again, also after other devices, are the same devices.
    QVERIFY2(StartLab(Lab, {u"all"_s, u"dup:1:3"_s, u"device:0"_s}), qPrintable(Lab.ErrorString()));

    const TRun Run = RunCli(Lab, {u"--csv"_s, u"--timeout-ms"_s, u"300"_s, u"--idle-limit"_s, u"2"_s});
    QVERIFY(Run.Finished);
    // Duplicate replies must not produce warnings on stderr.
    QCOMPARE(Run.Err, QByteArray());
    QCOMPARE(Run.Status, QProcess::NormalExit);
    QCOMPARE(Run.ExitCode, 0);
    // Exact bytes: each of the seven devices once, in file order, with upper-case MACs, CRLF
    // endings and quoting where needed. The model column shows the displayed model, so the second
    // row's stored KLOD appears as ZEV+.
    QCOMPARE(Run.Out, ExpectedCsv);
}

// On a terminal the device's bytes would reach the terminal itself: there
// the CSV shows the texts escaped as the table does, and says so once. A
// file or pipe still gets the exact bytes.
void TestCli::csvOnTerminalIsEscaped()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    QVERIFY2(StartLab(Lab, {}, HostileDevices), qPrintable(Lab.ErrorString()));
    const QStringList Arguments{u"--csv"_s, u"--timeout-ms=300"_s, u"--idle-limit=2"_s};
    const QByteArray Heading =
        ",\"Device Name\",\"MAC Address\",\"IP Address\",\"Subnet Mask\",\"Default Gateway\",Model\r\n";

    TPseudoTerminal Terminal;
    // Checked first so that a terminal that could not be set up is not mistaken for wrong output.
    QVERIFY(Terminal.IsReady());
    // The terminal's slave path becomes the program's stdout, so the program sees a terminal.
    const TRun Shown = RunCli(Lab, Arguments, Terminal.Name());
    QVERIFY(Shown.Finished);
    QCOMPARE(Shown.ExitCode, 0);
    // Each backslash sequence in this expected text is literal text, the escaped form. Quoting is
    // decided on that escaped text: the first row needs none here, while its raw bytes get quotes
    // in the piped run.
    QCOMPARE(
        Terminal.ReadAll(),
        Heading +
            "1,\\x1b]0;pwned\\x07Lab\\x1b[1A\\x1b[2K,02:5A:45:00:00:11,10.201.1.2,255.255.255.0,"
            "10.201.1.254,ZEV+\r\n"
            "2,\"C1 \\xc2\\x9b2J csi\",02:5A:45:00:00:12,10.201.1.3,255.255.255.0,10.201.1.254,ZEV+\r\n"
            "3,abc\\xe2\\x80\\xaefdp.exe,02:5A:45:00:00:13,10.201.1.4,255.255.255.0,10.201.1.254,ZEV\r\n");
    QCOMPARE(Shown.Err, QByteArray("zev-search-cli: device texts are shown escaped on a terminal; files and "
                                   "pipes get their exact bytes\n"));

    // Without an output path, stdout is QProcess's pipe, which must get the raw bytes and no
    // notice.
    const TRun Piped = RunCli(Lab, Arguments);
    QVERIFY(Piped.Finished);
    QCOMPARE(Piped.ExitCode, 0);
    QCOMPARE(Piped.Err, QByteArray());
    // The literal is split after the 0x9b and 0xae escapes because a hex escape absorbs every
    // following hex digit. "2J" and "fdp" therefore start new literals so that they stay ordinary
    // characters.
    QCOMPARE(Piped.Out,
             Heading + "1,\"\x1b]0;pwned\x07Lab\x1b[1A\x1b[2K\",02:5A:45:00:00:11,10.201.1.2,255.255.255.0,"
                       "10.201.1.254,ZEV+\r\n"
                       "2,\"C1 \xc2\x9b"
                       "2J csi\",02:5A:45:00:00:12,10.201.1.3,255.255.255.0,10.201.1.254,ZEV+\r\n"
                       "3,abc\xe2\x80\xae"
                       "fdp.exe,02:5A:45:00:00:13,10.201.1.4,255.255.255.0,10.201.1.254,ZEV\r\n");
}

void TestCli::jsonLines()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    QVERIFY2(StartLab(Lab), qPrintable(Lab.ErrorString()));

    const TRun Run = RunCli(Lab, {u"--json"_s, u"--timeout-ms=300"_s, u"--idle-limit=2"_s});
    QVERIFY(Run.Finished);
    QCOMPARE(Run.Err, QByteArray());
    QCOMPARE(Run.ExitCode, 0);

    // Name and Model are the device's raw bytes. Displayed is the model as the window shows it.
    struct TExpected
    {
        QByteArray Name;
        QByteArray Model;
        QByteArray Displayed;
        QByteArray IP;
    };
    // The fourth entry is built with explicit lengths so that its zero bytes are kept, which a
    // plain literal would stop at.
    const QList<TExpected> Expected{
        {"Lab one", "ZEV+", "ZEV+", "10.201.1.2"},
        {"Comma, \"quoted\"", "KLOD", "ZEV+", "10.201.1.3"},
        {"Caf\xc3\xa9 \xff\xfe", "VELKAN-720", "ZEV", "10.201.1.4"},
        {QByteArray("Cut\0hidden", 10), QByteArray("ZEV\0+", 5), QByteArray("ZEV\0+", 5), "10.201.1.5"},
        {"Two\nlines\ttab", "zev+", "zev+", "10.201.1.6"},
        {"", "KLOD", "ZEV+", "10.201.1.7"},
        {"Ger\xc3\xa4t\xb5", "ZEV", "ZEV", "10.201.1.8"},
    };
    QVERIFY(Run.Out.endsWith('\n'));
    // Dropping the final newline before splitting gives one element per device, with no empty
    // element at the end.
    const QList<QByteArray> Lines = Run.Out.chopped(1).split('\n');
    QCOMPARE(Lines.size(), Expected.size());
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        QJsonParseError Error{};
        const QJsonObject Object = QJsonDocument::fromJson(Lines[I], &Error).object();
        // On a parse error the message shows the line that failed.
        QVERIFY2(Error.error == QJsonParseError::NoError, Lines[I].constData());
        CompareMember(Object, u"name"_s, Expected[I].Name);
        CompareMember(Object, u"model"_s, Expected[I].Model);
        CompareMember(Object, u"displayed_model"_s, Expected[I].Displayed);
        // The expected MAC comes from the index: "0%1" with I + 1 gives 01 to 07, which holds for
        // at most nine devices.
        QCOMPARE(Object.value(u"mac"_s).toString(), u"02:5A:45:00:00:0%1"_s.arg(I + 1));
        QCOMPARE(Object.value(u"ip"_s).toString().toLatin1(), Expected[I].IP);
        // Index 2, the third device, is the one with a /16 mask and its own gateway.
        QCOMPARE(Object.value(u"mask"_s).toString(), I == 2 ? u"255.255.0.0"_s : u"255.255.255.0"_s);
        QCOMPARE(Object.value(u"gateway"_s).toString(), I == 2 ? u"10.201.0.1"_s : u"10.201.1.254"_s);
        // Every device is heard through the scanner's single lab adapter.
        QCOMPARE(Object.value(u"adapter"_s).toString(), u"10.201.1.1"_s);
    }
}

void TestCli::tsvAndTableLines()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    // Only the devices at indexes 4 and 2 answer, in that order. Numbering follows the replies, so
    // the fifth device in the file prints as 1.
    QVERIFY2(StartLab(Lab, {u"device:4"_s, u"device:2"_s}), qPrintable(Lab.ErrorString()));

    // Not a terminal and no format chosen: tab-separated lines, one a device.
    const TRun Tsv = RunCli(Lab, {u"--timeout-ms=300"_s, u"--idle-limit=2"_s});
    QVERIFY(Tsv.Finished);
    QCOMPARE(Tsv.ExitCode, 0);
    QCOMPARE(Tsv.Err, QByteArray());
    // Tab, newline and invalid bytes appear as backslash text, so each device stays on one line of
    // seven fields. Valid UTF-8 passes through unchanged.
    QCOMPARE(Tsv.Out,
             QByteArray(
                 "1\tTwo\\nlines\\ttab\t02:5A:45:00:00:05\t10.201.1.6\t255.255.255.0\t10.201.1.254\tzev+\n"
                 "2\tCaf\xc3\xa9 \\xff\\xfe\t02:5A:45:00:00:03\t10.201.1.4\t255.255.0.0\t10.201.0.1\tZEV\n"));

    const TRun Table = RunCli(Lab, {u"--table"_s, u"--timeout-ms=300"_s, u"--idle-limit=2"_s});
    QVERIFY(Table.Finished);
    QCOMPARE(Table.ExitCode, 0);
    const QList<QByteArray> Lines = Table.Out.split('\n');
    // The final newline leaves an empty last element: a heading, two rows, then nothing.
    QCOMPARE(Lines.size(), 4);
    QVERIFY(Lines[0].startsWith("     Device Name "));
    // The name column is 24 wide. Row 1 has 15 bytes plus 9 spaces. Row 2 has 14 bytes plus 11
    // spaces, so the padding counts its valid two-byte sequence as one column.
    QCOMPARE(Lines[1].left(31), QByteArray("  1  Two\\nlines\\ttab" + QByteArray(9, ' ') + "  "));
    QCOMPARE(Lines[2].left(32), QByteArray("  2  Caf\xc3\xa9 \\xff\\xfe" + QByteArray(11, ' ') + "  "));
    // The last column, the model, carries no padding after it.
    QVERIFY(Lines[2].endsWith("  ZEV"));
    QCOMPARE(Lines[3], QByteArray());
}

// Devices that answer but cannot be reached, judged against the scanner's
// real interface table: each as it is printed, against those before it.
void TestCli::diagnosis()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const QByteArray Troubled = "Good\tZEV+\t02:5a:45:00:00:11\t10.201.1.2\t255.255.255.0\t10.201.1.254\n"
                                "Factory\tZEV+\t02:5a:45:00:00:12\t192.168.0.10\t255.255.255.0\t0.0.0.0\n"
                                "Twin\tZEV\t02:5a:45:00:00:13\t10.201.1.2\t255.255.255.0\t10.201.1.254\n"
                                "Gappy\tZEV\t02:5a:45:00:00:14\t10.201.1.9\t255.255.0.255\t10.201.1.254\n";
    QVERIFY2(StartLab(Lab, {u"all"_s}, Troubled), qPrintable(Lab.ErrorString()));

    const TRun Json = RunCli(Lab, {u"--json"_s, u"--timeout-ms=300"_s, u"--idle-limit=2"_s});
    QVERIFY(Json.Finished);
    QCOMPARE(Json.Err, QByteArray());
    QCOMPARE(Json.ExitCode, 0);
    struct TExpected
    {
        bool Reachable;
        QString Kind;
        QString Text;
    };
    const QList<TExpected> Expected{
        {true, {}, {}},
        {false, u"outside_local_subnets"_s,
         u"192.168.0.10 is in none of this computer's subnets, so the computer does not send to it directly "
         "and cannot reach it. Give this computer an address in the device's subnet, such as "
         "192.168.0.254/24 "
         "on the network adapter with 10.201.1.1, or change the device's address."_s},
        {false, u"address_conflict"_s,
         u"Device 1 (02:5A:45:00:00:11) also uses 10.201.1.2, so the computer reaches only one of them, and "
         "not always the same. Give each device an address of its own."_s},
        {false, u"mask_not_contiguous"_s,
         u"The subnet mask 255.255.0.255 cannot work: its one bits must come first, without gaps. Give the "
         "device a mask such as 255.255.255.0."_s},
    };
    // trimmed() removes the final newline so that the split gives exactly one element per device.
    const QList<QByteArray> Lines = Json.Out.trimmed().split('\n');
    QCOMPARE(Lines.size(), Expected.size());
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        // The parse result is not checked here. A bad line yields an empty object, and the number
        // comparison then fails.
        const QJsonObject Object = QJsonDocument::fromJson(Lines[I]).object();
        QCOMPARE(Object.value(u"number"_s).toInt(), I + 1);
        QCOMPARE(Object.value(u"adapter"_s).toString(), u"10.201.1.1"_s);
        QCOMPARE(Object.value(u"adapter_prefix_length"_s).toInt(), 24);
        // The default is the opposite of the expected value, so a missing "reachable" member fails
        // too.
        QCOMPARE(Object.value(u"reachable"_s).toBool(!Expected[I].Reachable), Expected[I].Reachable);
        const QJsonArray Problems = Object.value(u"problems"_s).toArray();
        // Good has no problems. Each troubled device has exactly one.
        QCOMPARE(Problems.size(), Expected[I].Kind.isEmpty() ? 0 : 1);
        if (Problems.isEmpty())
            continue;
        QCOMPARE(Problems[0].toObject().value(u"kind"_s).toString(), Expected[I].Kind);
        QCOMPARE(Problems[0].toObject().value(u"text"_s).toString(), Expected[I].Text);
    }

    const TRun Table = RunCli(Lab, {u"--table"_s, u"--timeout-ms=300"_s, u"--idle-limit=2"_s});
    QVERIFY(Table.Finished);
    QCOMPARE(Table.ExitCode, 0);
    const QList<QByteArray> Rows = Table.Out.split('\n');
    // Six elements: the heading, four device rows, and the empty one after the last newline.
    QCOMPARE(Rows.size(), 6);
    // The model column is 12 wide, as "Model" plus 7 spaces shows ("ZEV+" plus 8, "ZEV" plus 9).
    // Notes follow after two spaces.
    QVERIFY(Rows[0].endsWith(QByteArray("  Model" + QByteArray(7, ' ') + "  Note")));
    // Good has no note, so its row ends at the model. The gateway's 12 characters get 3 spaces of
    // padding up to the 15 of "Default Gateway", plus the 2-space separator.
    QVERIFY(Rows[1].endsWith("  10.201.1.254     ZEV+"));
    // The table notes are short forms of the JSON problems: the address to add, the earlier
    // device's number, or the mask.
    QVERIFY(
        Rows[2].endsWith(QByteArray("  ZEV+" + QByteArray(8, ' ') + "  other subnet: add 192.168.0.254/24")));
    QVERIFY(Rows[3].endsWith(QByteArray("  ZEV" + QByteArray(9, ' ') + "  IP also on #1")));
    QVERIFY(Rows[4].endsWith(QByteArray("  ZEV" + QByteArray(9, ' ') + "  invalid mask")));

    // The tab-separated lines and the CSV carry no diagnosis.
    const TRun Tsv = RunCli(Lab, {u"--tsv"_s, u"--timeout-ms=300"_s, u"--idle-limit=2"_s});
    QCOMPARE(Tsv.Out,
             QByteArray("1\tGood\t02:5A:45:00:00:11\t10.201.1.2\t255.255.255.0\t10.201.1.254\tZEV+\n"
                        "2\tFactory\t02:5A:45:00:00:12\t192.168.0.10\t255.255.255.0\t0.0.0.0\tZEV+\n"
                        "3\tTwin\t02:5A:45:00:00:13\t10.201.1.2\t255.255.255.0\t10.201.1.254\tZEV\n"
                        "4\tGappy\t02:5A:45:00:00:14\t10.201.1.9\t255.255.0.255\t10.201.1.254\tZEV\n"));
    const TRun Csv = RunCli(Lab, {u"--csv"_s, u"--timeout-ms=300"_s, u"--idle-limit=2"_s});
    // Six elements: the heading, four rows, and the empty one after the last CRLF. Gappy's row
    // carries no note.
    QCOMPARE(Csv.Out.split('\n').size(), 6);
    QVERIFY(Csv.Out.contains("\r\n4,Gappy,02:5A:45:00:00:14,10.201.1.9,255.255.0.255,10.201.1.254,ZEV\r\n"));
}

void TestCli::adapters_data()
{
    // The values passed as --adapter options. An empty list passes none.
    QTest::addColumn<QStringList>("Adapters");
    // "name@adapter" in the order printed.
    QTest::addColumn<QStringList>("Heard");

    QTest::newRow("every address") << QStringList()
                                   << QStringList{u"Left@10.201.1.1"_s, u"Right@10.202.1.1"_s};
    QTest::newRow("the second address only")
        << QStringList{u"10.202.1.1"_s} << QStringList{u"Right@10.202.1.1"_s};
    QTest::newRow("in the order given") << QStringList{u"10.202.1.1"_s, u"10.201.1.1"_s}
                                        << QStringList{u"Right@10.202.1.1"_s, u"Left@10.201.1.1"_s};
}

void TestCli::adapters()
{
    QFETCH(QStringList, Adapters);
    QFETCH(QStringList, Heard);

    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    // Two hosts on separate subnets, each with its own simulator and one device.
    const int Left = Lab.AddHost(u"10.201.1.1/24"_s, u"10.201.1.2/24"_s);
    const int Right = Lab.AddHost(u"10.202.1.1/24"_s, u"10.202.1.2/24"_s);
    QVERIFY2(Left >= 0 && Right >= 0, qPrintable(Lab.ErrorString()));
    QTemporaryFile LeftFile;
    QTemporaryFile RightFile;
    // Only checks that something was written. The flushes below make the line visible to each
    // simulator.
    QVERIFY(LeftFile.open() &&
            LeftFile.write("Left\tZEV\t02:5a:45:00:01:01\t10.201.1.2\t255.255.255.0\t0.0.0.0\n") > 0);
    QVERIFY(RightFile.open() &&
            RightFile.write("Right\tZEV\t02:5a:45:00:02:01\t10.202.1.2\t255.255.255.0\t0.0.0.0\n") > 0);
    LeftFile.flush();
    RightFile.flush();
    QVERIFY2(Lab.StartSimulator(Left, {u"--devices"_s, LeftFile.fileName()}), qPrintable(Lab.ErrorString()));
    QVERIFY2(Lab.StartSimulator(Right, {u"--devices"_s, RightFile.fileName()}),
             qPrintable(Lab.ErrorString()));

    QStringList Arguments{u"--json"_s, u"--timeout-ms=300"_s, u"--idle-limit=2"_s};
    for (const QString &Adapter : Adapters)
        Arguments << u"--adapter"_s << Adapter;
    const TRun Run = RunCli(Lab, Arguments);
    QVERIFY(Run.Finished);
    QCOMPARE(Run.Err, QByteArray());
    QCOMPARE(Run.ExitCode, 0);

    QStringList Printed;
    // Skips the empty element after the final newline.
    for (const QByteArray &Line : Run.Out.split('\n')) {
        if (Line.isEmpty())
            continue;
        const QJsonObject Object = QJsonDocument::fromJson(Line).object();
        Printed << Object.value(u"name"_s).toString() + u'@' + Object.value(u"adapter"_s).toString();
    }
    if (Adapters.isEmpty()) {
        // The system's order of the interfaces decides.
        Printed.sort();
        Heard.sort();
    }
    QCOMPARE(Printed, Heard);

    // An address left out is not probed at all.
    QCOMPARE(Lab.SimulatorOutput(Left).isEmpty(), !Heard.join(u' ').contains(u"Left"));
    QCOMPARE(Lab.SimulatorOutput(Right).isEmpty(), !Heard.join(u' ').contains(u"Right"));
}

void TestCli::foreignAdapterRefused()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    QVERIFY2(StartLab(Lab), qPrintable(Lab.ErrorString()));

    // The address of the simulated host: valid, but not the scanner's own.
    const TRun Run =
        RunCli(Lab, {u"--csv"_s, u"--adapter"_s, u"10.201.1.1"_s, u"--adapter"_s, u"10.201.1.2"_s});
    QVERIFY(Run.Finished);
    // Exit code 2 and no stdout: the whole run is refused.
    QCOMPARE(Run.ExitCode, 2);
    QCOMPARE(Run.Out, QByteArray());
    QVERIFY2(Run.Err.contains("10.201.1.2"), Run.Err.constData());
    // Host 0 is the only simulator. It got nothing, so the refusal comes before any probe, even on
    // the valid adapter.
    QVERIFY(Lab.SimulatorOutput(0).isEmpty());
}

void TestCli::socketThatCannotBeOpened()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    QVERIFY2(StartLab(Lab, {u"device:0"_s}), qPrintable(Lab.ErrorString()));

    // Another program holds the discovery port in the scanner's namespace.
    QVERIFY(Lab.Enter());
    QUdpSocket Holder;
    // DontShareAddress keeps the program from binding the same port alongside the holder. The
    // holder keeps the port until the test ends.
    const bool Held = Holder.bind(QHostAddress(QHostAddress::AnyIPv4), 5010, QUdpSocket::DontShareAddress);
    // Leave runs before the check: a failing QVERIFY2 returns at once and would leave the thread
    // in the namespace.
    Lab.Leave();
    QVERIFY2(Held, qPrintable(Holder.errorString()));

    const TRun Run = RunCli(Lab, {u"--tsv"_s, u"--timeout-ms=300"_s, u"--idle-limit=2"_s});
    QVERIFY(Run.Finished);
    // Exit code 3, yet devices are still listed: a run that partly failed, unlike the exit codes 1
    // and 2 seen elsewhere.
    QCOMPARE(Run.ExitCode, 3);
    QCOMPARE(Run.Err,
             QByteArray("zev-search-cli: 10.201.1.1: cannot open UDP port 5010: The bound address is "
                        "already in use\n"));
    // The probe still went out, from a port of the system's choice, and the
    // device answering its sender was heard there.
    QCOMPARE(Run.Out,
             QByteArray("1\tLab one\t02:5A:45:00:00:01\t10.201.1.2\t255.255.255.0\t10.201.1.254\tZEV+\n"));
}

void TestCli::interruptKeepsWhatWasFound()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    QVERIFY2(StartLab(Lab, {u"device:0"_s}), qPrintable(Lab.ErrorString()));

    // Left alone, this search would wait twenty seconds after the reply.
    QProcess Process;
    // Started directly rather than through RunCli so that the test can interrupt it while it runs.
    Process.start(u"ip"_s, InScanner(Lab, {u"--csv"_s, u"--timeout-ms=4000"_s, u"--idle-limit=5"_s}));
    QVERIFY(Process.waitForStarted());
    QByteArray Out;
    // Each poll appends the newly read output to Out, so text arriving across several polls adds
    // up. The wait gives up after ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT((Out += Process.readAllStandardOutput()).contains("Lab one"), 10000);

    QCOMPARE(::kill(pid_t(Process.processId()), SIGINT), 0);
    QVERIFY(Process.waitForFinished(15000));
    Out += Process.readAllStandardOutput();
    QCOMPARE(Process.exitStatus(), QProcess::NormalExit);
    // 130 is 128 plus SIGINT's number 2, the usual status of an interrupted program, here returned
    // as a normal exit.
    QCOMPARE(Process.exitCode(), 130);
    QCOMPARE(Process.readAllStandardError(), QByteArray());
    // indexOf("\r\n2,") + 2 keeps everything up to and including the CRLF that ends row 1: the
    // heading and the one device that answered.
    QCOMPARE(Out, ExpectedCsv.left(ExpectedCsv.indexOf("\r\n2,") + 2));
}

void TestCli::secondInterruptEndsAtOnce()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    QVERIFY2(StartLab(Lab, {u"device:0"_s}), qPrintable(Lab.ErrorString()));

    QProcess Process;
    // No idle limit and a one-minute timeout, so only an interrupt ends this search soon.
    Process.start(u"ip"_s, InScanner(Lab, {u"--json"_s, u"--timeout-ms=60000"_s}));
    QVERIFY(Process.waitForStarted());
    QByteArray Out;
    QTRY_VERIFY_WITH_TIMEOUT((Out += Process.readAllStandardOutput()).contains("Lab one"), 10000);

    // The first stops the search only after a receive that waits a minute.
    QCOMPARE(::kill(pid_t(Process.processId()), SIGINT), 0);
    // The second SIGINT is sent only once the first has left the pending set. Two pending at once
    // would merge into one, and the program would sit out its one-minute receive.
    QTRY_VERIFY(!SignalPending(Process.processId(), SIGINT));
    QCOMPARE(::kill(pid_t(Process.processId()), SIGINT), 0);
    QVERIFY(Process.waitForFinished(15000));
    // The test expects the second interrupt to end the program by the signal itself: a crash exit
    // whose exit code carries SIGINT's number.
    QCOMPARE(Process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(Process.exitCode(), SIGINT);
    // Out holds only what was read before the interrupts: the single JSON line for the one device.
    QCOMPARE(Out.count('\n'), 1);
}

void TestCli::outputThatCannotBeWritten()
{
    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    QVERIFY2(StartLab(Lab), qPrintable(Lab.ErrorString()));

    // The first device fails to be written and ends the search there rather
    // than after the minute-long receives that would follow.
    const TRun Run = RunCli(Lab, {u"--json"_s, u"--timeout-ms=60000"_s}, u"/dev/full"_s);
    QVERIFY(Run.Finished);
    // Exit code 1 marks the failed output, with stderr saying why.
    QCOMPARE(Run.ExitCode, 1);
    QVERIFY2(Run.Err.startsWith("zev-search-cli: cannot write the output: "), Run.Err.constData());
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
