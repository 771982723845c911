/*
 * Tests the simulator's options. ParseDevicesFile turns tab-separated device lines into TSimDevice
 * values, ReadDevicesFile reads such a file under a size limit, and ParseSimCommandLine combines
 * files, generated devices and --send items into a TSimCommand whose Action is Run, Fail, ShowHelp
 * or ShowVersion. Devices are checked by building their reply and parsing it back with the
 * discovery core's TDevice, so expected values are written as that side reads them. The
 * devices-file cases run twice, once through ParseDevicesFile and once through a temporary file
 * given to --devices, so both paths must agree on devices and error text. initTestCase must run
 * first: it checks the temporary directory and sets the name and version the version output
 * quotes.
 */
#include "devicesfile.h"
#include "device.h"
#include "simoptions.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Name|Model|MAC|IP|Mask|Gateway of a device, as the discovery core reads its reply.
QByteArray Described(const TSimDevice &Device)
{
    // Round trip through BuildReply and ParseZEVData, so a field the reply loses or changes shows
    // up in the comparison.
    const QByteArray Reply = BuildReply(Device);
    TDevice Parsed;
    Parsed.ParseZEVData(Reply.constData(), int(Reply.size()));
    return QByteArrayList{Parsed.Name, Parsed.Model, Parsed.MAC, Parsed.IP, Parsed.Mask, Parsed.Gateway}.join(
        '|');
}

// One device line with six tab-separated fields: name, model, MAC, IP, mask and gateway. The MAC
// is given in lower case.
const QByteArray BoilerRoom = "Boiler room\tKLOD\t00:1a:2b:3c:4d:5e\t10.201.1.2\t255.255.255.0\t10.201.1.254";
// The same device as the discovery core reads it back; the MAC comes back upper-case.
const QByteArray BoilerRoomRead = "Boiler room|KLOD|00:1A:2B:3C:4D:5E|10.201.1.2|255.255.255.0|10.201.1.254";

} // namespace

class TestSimOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void devicesFile_data();
    void devicesFile();
    void badDevicesFile_data();
    void badDevicesFile();
    void largeDevicesFile();
    void values();
    void defaults();
    void helpAndVersion();
    void badCommandLine_data();
    void badCommandLine();

private:
    QString WriteFile(const QByteArray &Text);
    // Holds every file the tests write, for the lifetime of the test object.
    QTemporaryDir Directory;
    // Counts the files written so far; WriteFile takes the next number as a new file name.
    int Files = 0;
};

void TestSimOptions::initTestCase()
{
    QVERIFY(Directory.isValid());
    QCoreApplication::setApplicationName(u"zev-device-sim"_s);
    QCoreApplication::setApplicationVersion(u"9.8.7"_s);
}

QString TestSimOptions::WriteFile(const QByteArray &Text)
{
    // The counter is incremented before use, so names start at "1" and never repeat within a run.
    QString Name = Directory.filePath(QString::number(++Files));
    QFile File(Name);
    // A failed open or a short write ends the binary, because later comparisons on a partial file
    // would be meaningless.
    if (!File.open(QIODevice::WriteOnly) || File.write(Text) != Text.size())
        qFatal("cannot write %s", qPrintable(Name));
    return Name;
}

void TestSimOptions::devicesFile_data()
{
    QTest::addColumn<QByteArray>("Text");
    QTest::addColumn<QByteArrayList>("Expected");

    QTest::newRow("one device") << BoilerRoom << QByteArrayList{BoilerRoomRead};
    QTest::newRow("empty file") << QByteArray() << QByteArrayList{};
    // The second device is BoilerRoom with characters 4 to 10 removed: left(4) is "Boil" and
    // mid(11) starts at the tab after "Boiler room". CRLF endings, blank lines and lines starting
    // with '#' are skipped.
    QTest::newRow("comments, empty lines, CRLF")
        << QByteArray("# name\tmodel\n\n" + BoilerRoom + "\r\n\r\n#\n" + BoilerRoom.left(4) +
                      BoilerRoom.mid(11) + "\n")
        << QByteArrayList{BoilerRoomRead,
                          "Boil|KLOD|00:1A:2B:3C:4D:5E|10.201.1.2|255.255.255.0|10.201.1.254"};
    // Hex digits of either case are accepted in the MAC. Leading zeros in an address are dropped,
    // so 010 reads as ten and 000 as 0.
    QTest::newRow("upper-case MAC, zero addresses")
        << QByteArray("a\tb\tFF:0A:00:aB:Cd:eF\t0.0.0.0\t255.255.255.255\t000.010.100.255")
        << QByteArrayList{"a|b|FF:0A:00:AB:CD:EF|0.0.0.0|255.255.255.255|0.10.100.255"};
    QTest::newRow("empty name and model")
        << QByteArray("\t\t02:00:00:00:00:01\t10.0.0.1\t255.0.0.0\t10.0.0.254")
        << QByteArrayList{"||02:00:00:00:00:01|10.0.0.1|255.0.0.0|10.0.0.254"};
    QTest::newRow("escapes") << QByteArray(
                                    "a\\x00b\\\\c\\x41\\x5c\\x5Cx\tq\\x09\\x0a\\x0D,\"\t02:00:00:00:00:01\t"
                                    "10.0.0.1\t255.0.0.0\t10.0.0.254")
                             << QByteArrayList{
                                    QByteArray("a\0b", 3) +
                                    "\\cA\\\\x|q\t\n\r,\"|02:00:00:00:00:01|10.0.0.1|255.0.0.0|10.0.0.254"};
    // Bytes above 0x7F pass through unchanged, raw or escaped, with no UTF-8 check.
    QTest::newRow("high bytes and UTF-8 as they stand")
        << QByteArray("K\xC3\xBC\\xFF\\x80\t\xE2\x82\xAC\t02:00:00:00:00:01\t10.0.0.1\t255.0.0.0\t10.0.0.254")
        << QByteArrayList{"K\xC3\xBC\xFF\x80|\xE2\x82\xAC|02:00:00:00:00:01|10.0.0.1|255.0.0.0|10.0.0.254"};
    // 255 bytes is the longest name and model accepted; 256 bytes is refused in
    // badDevicesFile_data.
    QTest::newRow("255-byte texts") << QByteArray(QByteArray(255, 'n') + '\t' + QByteArray(255, 'm') +
                                                  "\t02:00:00:00:00:01\t10.0.0.1\t255.0.0.0\t10.0.0.254")
                                    << QByteArrayList{QByteArray(255, 'n') + '|' + QByteArray(255, 'm') +
                                                      "|02:00:00:00:00:01|10.0.0.1|255.0.0.0|10.0.0.254"};
}

void TestSimOptions::devicesFile()
{
    QFETCH(QByteArray, Text);
    QFETCH(QByteArrayList, Expected);

    const TDevicesFile File = ParseDevicesFile(Text);
    QVERIFY2(File.Error.isEmpty(), qPrintable(File.Error));
    QByteArrayList Devices;
    for (const TSimDevice &Device : File.Devices)
        Devices.append(Described(Device));
    QCOMPARE(Devices, Expected);

    // The same through the command line, where the devices are answered in order.
    const TSimCommand Command = ParseSimCommandLine({u"sim"_s, u"--devices"_s, WriteFile(Text)});
    QCOMPARE(Command.Action, TSimCommand::Run);
    QCOMPARE(Command.Options.Devices.size(), Expected.size());
    // With no --send, the plan is one reply per device in file order.
    QCOMPARE(Command.Options.Plan.size(), Expected.size());
    for (int I = 0; I < Expected.size(); ++I)
        QCOMPARE(Command.Options.Plan[I].Datagram, BuildReply(File.Devices[I]));
}

void TestSimOptions::badDevicesFile_data()
{
    QTest::addColumn<QByteArray>("Text");
    QTest::addColumn<int>("Line");
    QTest::addColumn<QString>("Message");

    const QByteArray Tail = "\t02:00:00:00:00:01\t10.0.0.1\t255.0.0.0\t10.0.0.254";
    QTest::newRow("five fields") << QByteArray("# devices\n" + BoilerRoom.left(BoilerRoom.lastIndexOf('\t')))
                                 << 2 << u"expected 6 tab-separated fields"_s;
    QTest::newRow("seven fields") << QByteArray(BoilerRoom + "\n" + BoilerRoom + "\tx") << 2 << u"found 7"_s;
    // A line holding only a space is not treated as empty; it is read as one field.
    QTest::newRow("blank line is not empty") << QByteArray(BoilerRoom + "\n \n") << 2 << u"found 1"_s;
    QTest::newRow("spaces instead of tabs")
        << QByteArray("a b 02:00:00:00:00:01 10.0.0.1 255.0.0.0 10.0.0.254") << 1 << u"found 1"_s;
    QTest::newRow("unknown escape") << QByteArray("a\\n\tb" + Tail) << 1 << u"bad escape in the name"_s;
    QTest::newRow("short escape") << QByteArray("a\\x4\tb" + Tail) << 1 << u"bad escape in the name"_s;
    QTest::newRow("escape without digits")
        << QByteArray("a\\x\tb" + Tail) << 1 << u"bad escape in the name"_s;
    QTest::newRow("escape not hex") << QByteArray("a\\xZZ\tb" + Tail) << 1 << u"bad escape in the name"_s;
    QTest::newRow("lone backslash at the end")
        << QByteArray("a\tb\\" + Tail) << 1 << u"bad escape in the model"_s;
    QTest::newRow("name too long") << QByteArray(QByteArray(256, 'n') + "\tb" + Tail) << 1
                                   << u"at most 255 bytes"_s;
    // 256 copies of \x41 are 1024 bytes of text but 256 bytes once decoded, so the limit is
    // checked after decoding.
    QTest::newRow("escaped name too long")
        << QByteArray(QByteArray("\\x41").repeated(256) + "\tb" + Tail) << 1 << u"at most 255 bytes"_s;
    QTest::newRow("MAC too short") << QByteArray("a\tb\t02:00:00:00:00\t10.0.0.1\t255.0.0.0\t10.0.0.254") << 1
                                   << u"bad MAC address \"02:00:00:00:00\""_s;
    QTest::newRow("MAC with dashes") << QByteArray("a\tb\t02-00-00-00-00-01\t10.0.0.1\t255.0.0.0\t10.0.0.254")
                                     << 1 << u"bad MAC address"_s;
    QTest::newRow("MAC not hex") << QByteArray("a\tb\t02:00:00:00:00:0g\t10.0.0.1\t255.0.0.0\t10.0.0.254")
                                 << 1 << u"bad MAC address"_s;
    QTest::newRow("IP octet too big")
        << QByteArray("a\tb\t02:00:00:00:00:01\t10.0.0.256\t255.0.0.0\t10.0.0.254") << 1
        << u"bad IP address \"10.0.0.256\""_s;
    QTest::newRow("IP too short") << QByteArray("a\tb\t02:00:00:00:00:01\t10.1\t255.0.0.0\t10.0.0.254") << 1
                                  << u"bad IP address"_s;
    QTest::newRow("IP with a blank") << QByteArray(
                                            "a\tb\t02:00:00:00:00:01\t10.0.0.1 \t255.0.0.0\t10.0.0.254")
                                     << 1 << u"bad IP address"_s;
    QTest::newRow("IP with a sign") << QByteArray("a\tb\t02:00:00:00:00:01\t+10.0.0.1\t255.0.0.0\t10.0.0.254")
                                    << 1 << u"bad IP address"_s;
    QTest::newRow("bad mask") << QByteArray("a\tb\t02:00:00:00:00:01\t10.0.0.1\t255.0.0\t10.0.0.254") << 1
                              << u"bad mask"_s;
    QTest::newRow("bad gateway") << QByteArray("a\tb\t02:00:00:00:00:01\t10.0.0.1\t255.0.0.0\tgateway") << 1
                                 << u"bad gateway \"gateway\""_s;
    // A bad file's bytes are quoted escaped and cut short, never raw.
    QTest::newRow("terminal sequence in the MAC")
        << QByteArray("a\tb\t\x1b]0;owned\x07\x1b[2K\xc2\x9b\\\t10.0.0.1\t255.0.0.0\t10.0.0.254") << 1
        << u"bad MAC address \"\\x1b]0;owned\\x07\\x1b[2K\\xc2\\x9b\\\\\""_s;
    // A long field is quoted only up to 40 bytes and then ends with "...".
    QTest::newRow("huge gateway") << QByteArray("a\tb\t02:00:00:00:00:01\t10.0.0.1\t255.0.0.0\t" +
                                                QByteArray(100000, '9'))
                                  << 1 << u"bad gateway \""_s + QString(40, u'9') + u"...\""_s;
    // Zero bytes are quoted as \x00 instead of ending the message.
    QTest::newRow("zero bytes") << QByteArray("a\tb\t02:00:00:00:00:01\t10.0.0.1" + QByteArray(2, '\0') +
                                              "\t255.0.0.0\t10.0.0.254")
                                << 1 << u"bad IP address \"10.0.0.1\\x00\\x00\""_s;
    QTest::newRow("error after good lines")
        << QByteArray(BoilerRoom + "\n\n# x\n" + BoilerRoom + "\nbroken\n") << 5 << u"found 1"_s;
}

void TestSimOptions::badDevicesFile()
{
    QFETCH(QByteArray, Text);
    QFETCH(int, Line);
    QFETCH(QString, Message);

    const TDevicesFile File = ParseDevicesFile(Text);
    // A file with an error yields no devices, not even from the good lines before it.
    QCOMPARE(File.ErrorLine, Line);
    QVERIFY2(File.Error.contains(Message), qPrintable(File.Error));
    QVERIFY(File.Devices.isEmpty());
    // The error stays under 200 characters of printable ASCII, which the escaping and truncation
    // rows depend on.
    QVERIFY2(File.Error.size() < 200, qPrintable(File.Error));
    for (const QChar Char : File.Error)
        QVERIFY2(Char.unicode() >= 0x20 && Char.unicode() < 0x7F, qPrintable(File.Error));

    const QString Name = WriteFile(Text);
    const TSimCommand Command = ParseSimCommandLine({u"sim"_s, u"--devices"_s, Name});
    QCOMPARE(Command.Action, TSimCommand::Fail);
    // The command line prefixes the file name and line number to the parser's message.
    QVERIFY2(Command.Text.contains(QStringLiteral("devices file %1, line %2: ").arg(Name).arg(Line)),
             qPrintable(Command.Text));
    QVERIFY2(Command.Text.contains(Message), qPrintable(Command.Text));
}

// A file beyond the limit is refused without being read whole, also when
// it has no size to check beforehand.
void TestSimOptions::largeDevicesFile()
{
    // Comment lines up to the limit exactly: read, and no device in it.
    const QByteArray Comment = "#" + QByteArray(1022, '.') + "\n";
    // Each comment line is 1024 bytes: "#", 1022 dots and "\n". One 1024-byte slot is left free
    // for the 73-byte BoilerRoom line plus leading newlines, which pad the text to exactly
    // MaxDevicesFileBytes. If the limit is a multiple of 1024, that is 951 newlines.
    QByteArray Text = Comment.repeated(int(MaxDevicesFileBytes / Comment.size()) - 1);
    Text += BoilerRoom + "\n";
    Text.prepend(QByteArray(MaxDevicesFileBytes - Text.size(), '\n'));
    QCOMPARE(Text.size(), MaxDevicesFileBytes);
    const QString AtLimit = WriteFile(Text);
    // A file of exactly the limit is read whole: the blank lines and comments are skipped and one
    // device remains.
    const TDevicesFile Read = ReadDevicesFile(AtLimit);
    QCOMPARE(Read.Error, QString());
    QCOMPARE(Read.Devices.size(), 1);

    // One byte over the limit is refused with the file named.
    const QString Beyond = WriteFile(Text + "\n");
    const TSimCommand Command = ParseSimCommandLine({u"sim"_s, u"--devices"_s, Beyond});
    QCOMPARE(Command.Action, TSimCommand::Fail);
    QCOMPARE(Command.Text,
             u"cannot read devices file %1: larger than 16 MiB, the limit for a devices file"_s.arg(Beyond));

    // /dev/zero never ends and has no size to check first, so this shows the reader stops at the
    // limit instead of reading on. The check is skipped where the device does not exist.
    if (!QFile::exists(u"/dev/zero"_s))
        QSKIP("no /dev/zero here");
    const TDevicesFile Endless = ReadDevicesFile(u"/dev/zero"_s);
    QCOMPARE(Endless.Error, u"larger than 16 MiB, the limit for a devices file"_s);
    QVERIFY(Endless.Devices.isEmpty());
}

void TestSimOptions::values()
{
    const QString File = WriteFile(BoilerRoom + "\n" + BoilerRoom);
    // The file holds two copies of BoilerRoom and --generate adds three devices. Every option gets
    // a value different from its default.
    const TSimCommand Command = ParseSimCommandLine({u"sim"_s,
                                                     u"--devices"_s,
                                                     File,
                                                     u"--generate"_s,
                                                     u"3"_s,
                                                     u"--port"_s,
                                                     u"5001"_s,
                                                     u"--bind"_s,
                                                     u"10.201.1.2"_s,
                                                     u"--reply-to"_s,
                                                     u"broadcast"_s,
                                                     u"--delay-ms"_s,
                                                     u"25"_s,
                                                     u"--send"_s,
                                                     u"device:4"_s,
                                                     u"--send"_s,
                                                     u"sleep:10"_s,
                                                     u"--send"_s,
                                                     u"all"_s,
                                                     u"--seed"_s,
                                                     u"18446744073709551615"_s,
                                                     u"--lifetime-s"_s,
                                                     u"7"_s,
                                                     u"--max-probes"_s,
                                                     u"2"_s,
                                                     u"--verbose"_s});
    QCOMPARE(Command.Action, TSimCommand::Run);
    const TSimOptions &Options = Command.Options;

    // File devices first, then the generated ones.
    QCOMPARE(Options.Devices.size(), 5);
    QCOMPARE(Described(Options.Devices[1]), BoilerRoomRead);
    // Generated devices follow the file's two devices, and their names are numbered from 0001.
    QCOMPARE(Options.Devices[2].Name, QByteArray("ZEV-Device-0001"));
    QCOMPARE(Options.Devices[4].Name, QByteArray("ZEV-Device-0003"));

    QCOMPARE(Options.Port, quint16(5001));
    QCOMPARE(Options.BindAddress, QHostAddress(u"10.201.1.2"_s));
    QVERIFY(Options.ReplyBroadcast);
    QCOMPARE(Options.DelayMs, 25);
    // --seed takes the largest quint64; one more is refused in badCommandLine_data.
    QCOMPARE(Options.Seed, std::numeric_limits<quint64>::max());
    QCOMPARE(Options.LifetimeS, 7);
    QCOMPARE(Options.MaxProbes, 2);
    QVERIFY(Options.Verbose);

    QCOMPARE(Options.Plan.size(), 7);
    // device:4 indexes the combined list, so it is the third generated device, GeneratedDevice(2).
    QCOMPARE(Options.Plan[0].Datagram, BuildReply(GeneratedDevice(2)));
    QCOMPARE(Options.Plan[1].SleepMs, 10);
    // "all" expands to all five devices in list order. Datagram steps carry SleepMs -1, which
    // Described in the send-plan tests treats as "not a pause".
    for (int I = 0; I < 5; ++I) {
        QCOMPARE(Options.Plan[2 + I].SleepMs, -1);
        QCOMPARE(Options.Plan[2 + I].Datagram, BuildReply(Options.Devices[I]));
    }
}

void TestSimOptions::defaults()
{
    // Only --generate is given, so every other value shows its default.
    const TSimCommand Command = ParseSimCommandLine({u"sim"_s, u"--generate"_s, u"2"_s});
    QCOMPARE(Command.Action, TSimCommand::Run);
    const TSimOptions &Options = Command.Options;
    QCOMPARE(Options.Port, quint16(5000));
    QCOMPARE(Options.BindAddress, QHostAddress(QHostAddress::AnyIPv4));
    QVERIFY(!Options.ReplyBroadcast);
    QCOMPARE(Options.DelayMs, 0);
    QCOMPARE(Options.LifetimeS, 120);
    QCOMPARE(Options.MaxProbes, 0);
    QVERIFY(!Options.Verbose);
    // The plan defaults to every device's reply.
    QCOMPARE(Options.Plan.size(), 2);
    QCOMPARE(Options.Plan[1].Datagram, BuildReply(GeneratedDevice(1)));
}

void TestSimOptions::helpAndVersion()
{
    // The help text must mention the options, the --send item forms and "ready".
    TSimCommand Command = ParseSimCommandLine({u"sim"_s, u"--help"_s});
    QCOMPARE(Command.Action, TSimCommand::ShowHelp);
    for (const QString &Word :
         {u"--devices"_s, u"--reply-to"_s, u"hostile:N"_s, u"tag:I:POS:VALUE"_s, u"ready"_s})
        QVERIFY2(Command.Text.contains(Word), qPrintable(Word));

    Command = ParseSimCommandLine({u"sim"_s, u"-h"_s});
    QCOMPARE(Command.Action, TSimCommand::ShowHelp);

    // Help and version win over anything wrong beside them.
    Command = ParseSimCommandLine({u"sim"_s, u"--port"_s, u"x"_s, u"--version"_s});
    QCOMPARE(Command.Action, TSimCommand::ShowVersion);
    // The version text is the application name and version set in initTestCase, joined by a space.
    QCOMPARE(Command.Text, u"zev-device-sim 9.8.7"_s);
}

void TestSimOptions::badCommandLine_data()
{
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<QString>("Message");

    QTest::newRow("unknown option") << QStringList{u"--colour"_s} << u"Unknown option 'colour'"_s;
    QTest::newRow("missing value") << QStringList{u"--port"_s} << u"Missing value after '--port'"_s;
    QTest::newRow("argument") << QStringList{u"devices.txt"_s} << u"unexpected argument \"devices.txt\""_s;
    QTest::newRow("port too big")
        << QStringList{u"--port"_s, u"65536"_s}
        << u"bad value \"65536\" for --port: expected a whole number from 0 to 65535"_s;
    // The --port=VALUE form is checked like a separate value; "-1" is refused rather than taken as
    // an option.
    QTest::newRow("negative port") << QStringList{u"--port=-1"_s} << u"bad value \"-1\" for --port"_s;
    QTest::newRow("port with text") << QStringList{u"--port"_s, u"50a"_s}
                                    << u"bad value \"50a\" for --port"_s;
    // An empty value after '=' is refused with the empty value quoted.
    QTest::newRow("empty port") << QStringList{u"--port="_s} << u"bad value \"\" for --port"_s;
    // A single-valued option given twice is an error rather than the last one winning.
    QTest::newRow("port twice") << QStringList{u"--port"_s, u"1"_s, u"--port"_s, u"2"_s}
                                << u"--port given more than once"_s;
    QTest::newRow("bad bind") << QStringList{u"--bind"_s, u"10.0.0"_s}
                              << u"bad value \"10.0.0\" for --bind"_s;
    QTest::newRow("bad reply-to") << QStringList{u"--reply-to"_s, u"multicast"_s}
                                  << u"expected unicast or broadcast"_s;
    QTest::newRow("delay too long") << QStringList{u"--delay-ms"_s, u"600001"_s} << u"for --delay-ms"_s;
    QTest::newRow("no lifetime") << QStringList{u"--lifetime-s"_s, u"0"_s} << u"for --lifetime-s"_s;
    QTest::newRow("no probes") << QStringList{u"--max-probes"_s, u"0"_s} << u"for --max-probes"_s;
    QTest::newRow("seed too big") << QStringList{u"--seed"_s, u"18446744073709551616"_s} << u"for --seed"_s;
    QTest::newRow("too many generated") << QStringList{u"--generate"_s, u"1000001"_s} << u"for --generate"_s;
    // The message of a bad --send item quotes the item and repeats the form ParsePlanItem
    // expected.
    QTest::newRow("bad send") << QStringList{u"--generate"_s, u"1"_s, u"--send"_s, u"cut:0"_s}
                              << u"bad --send item \"cut:0\": expected cut:I:LEN"_s;
    // --send items are checked against the full device list while the command line is parsed, not
    // when the plan runs.
    QTest::newRow("send names a missing device")
        << QStringList{u"--generate"_s, u"2"_s, u"--send"_s, u"device:2"_s} << u"there are 2 devices"_s;
    QTest::newRow("devices file missing") << QStringList{u"--devices"_s, u"/nonexistent/devices.txt"_s}
                                          << u"cannot read devices file /nonexistent/devices.txt"_s;
}

void TestSimOptions::badCommandLine()
{
    QFETCH(QStringList, Arguments);
    QFETCH(QString, Message);

    // Every call puts "sim" first in the place of the program name, so the rows list only the
    // arguments after it.
    const TSimCommand Command = ParseSimCommandLine(QStringList{u"sim"_s} + Arguments);
    QCOMPARE(Command.Action, TSimCommand::Fail);
    QVERIFY2(Command.Text.contains(Message), qPrintable(Command.Text));
}

QTEST_GUILESS_MAIN(TestSimOptions)
#include "tst_simoptions.moc"
