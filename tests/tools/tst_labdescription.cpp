// The lab description zev-lab reads: the segments it yields, and the faults
// it refuses before any namespace is made.
#include "labdescription.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The folder relative devices files resolve against: office.devices becomes /labs/office.devices,
// while /data/workshop.devices stays as given.
const QString Folder = u"/labs"_s;

// Each segment as one line of text, so that a difference shows where it is.
QStringList Described(const QList<TLabSegment> &Segments)
{
    // Fields are joined with spaces and simulator arguments with '|', so a segment without
    // arguments ends in a space, as the expected rows show.
    QStringList Lines;
    for (const TLabSegment &Segment : Segments)
        Lines.append(QStringList{Segment.Name, Segment.ScannerAddress, Segment.HostAddress,
                                 Segment.DevicesFile, Segment.SimulatorArguments.join(u'|')}
                         .join(u' '));
    return Lines;
}

} // namespace

class TestLabDescription : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void readsFileWithDevicesBesideIt();
    void unreadableFile();
    void demoLabIsSound();
};

void TestLabDescription::parse_data()
{
    // Each row gives a description text, the lines Described should produce for it, and the
    // expected error, which is empty when the text is sound.
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QStringList>("Segments");
    QTest::addColumn<QString>("Error");

    // Comment lines, indented or not, and blank lines are skipped. Everything after the devices
    // file becomes simulator arguments.
    QTest::newRow("segments, comments and blank lines")
        << u"# the demo\n\nsegment office 192.0.2.1/24 192.0.2.10/24 office.devices --send all --send "
           u"dup:1:2\n"
           "   # indented comment\n"
           "segment workshop 198.51.100.1/24 198.51.100.10/24 /data/workshop.devices\n"_s
        << QStringList{u"office 192.0.2.1/24 192.0.2.10/24 /labs/office.devices --send|all|--send|dup:1:2"_s,
                       u"workshop 198.51.100.1/24 198.51.100.10/24 /data/workshop.devices "_s}
        << QString();
    // Tabs separate fields like spaces do, quotes keep a space inside one field, and the CR of
    // CRLF is dropped. The ../ is resolved against the folder, so /labs/../my devices gives /my
    // devices.
    QTest::newRow("quotes, tabs, CRLF, a path with dots")
        << u"segment\tfar-away-2\t203.0.113.1/24 198.18.7.50/24 \"../my devices/far.devices\" "
           "--reply-to broadcast\r\n"_s
        << QStringList{u"far-away-2 203.0.113.1/24 198.18.7.50/24 /my devices/far.devices --reply-to|broadcast"_s}
        << QString();
    // The smallest and the largest prefix lengths that are accepted.
    QTest::newRow("prefix lengths 1 and 32")
        << u"segment a 10.0.0.1/1 10.0.0.2/32 a.devices"_s
        << QStringList{u"a 10.0.0.1/1 10.0.0.2/32 /labs/a.devices "_s} << QString();

    const QStringList None;
    // A text without any segment is itself an error.
    QTest::newRow("empty") << QString() << None << u"no segment: a lab needs at least one"_s;
    QTest::newRow("comments only") << u"# nothing\n\n"_s << None << u"no segment: a lab needs at least one"_s;
    QTest::newRow("unknown entry")
        << u"# hosts\nhost office 192.0.2.1/24 192.0.2.10/24 office.devices"_s << None
        << u"line 2: \"host\" is not an entry of a lab description; each line is a \"segment\""_s;
    QTest::newRow("no devices file")
        << u"segment office 192.0.2.1/24 192.0.2.10/24"_s << None
        << u"line 1: a segment needs a name, the scanner's address, the host's address and a devices file"_s;
    // Names must be lower case, must not start with a dash, and may be at most 32 characters long.
    QTest::newRow("upper-case name")
        << u"segment Office 192.0.2.1/24 192.0.2.10/24 o.devices"_s << None
        << u"line 1: the segment name \"Office\" is not made of up to 32 lower-case letters, digits and dashes"_s;
    QTest::newRow("name starting with a dash")
        << u"segment -x 192.0.2.1/24 192.0.2.10/24 o.devices"_s << None
        << u"line 1: the segment name \"-x\" is not made of up to 32 lower-case letters, digits and dashes"_s;
    QTest::newRow("name of 33 characters")
        << u"segment %1 192.0.2.1/24 192.0.2.10/24 o.devices"_s.arg(QString(33, u'a')) << None
        << u"line 1: the segment name \"%1\" is not made of up to 32 lower-case letters, digits and dashes"_s
               .arg(QString(33, u'a'));
    // scanner is refused even though it meets the name rules.
    QTest::newRow("the scanner's name")
        << u"segment scanner 192.0.2.1/24 192.0.2.10/24 o.devices"_s << None
        << u"line 1: \"scanner\" names the scanner; give the segment another name"_s;
    // A duplicate is reported on the line where it appears the second time.
    QTest::newRow("one name twice")
        << u"segment a 192.0.2.1/24 192.0.2.10/24 a.devices\nsegment a 198.51.100.1/24 198.51.100.10/24 b.devices"_s
        << None << u"line 2: a second segment named \"a\""_s;

    const QString NotAnAddress =
        u"line 1: \"%1\" is not an IPv4 address with a prefix length, like 192.0.2.1/24"_s;
    // Each malformed address gives two rows, one in the scanner's position and one in the host's,
    // with the same message. They cover a missing prefix, an octet above 255, prefixes 33 and 0,
    // too few octets, a leading zero in an octet or in the prefix, IPv6, and a dotted mask.
    for (const QString &Address :
         {u"192.0.2.1"_s, u"192.0.2.256/24"_s, u"192.0.2.1/33"_s, u"192.0.2.1/0"_s, u"10.1/8"_s,
          u"192.0.02.1/24"_s, u"192.0.2.1/024"_s, u"fd00::1/64"_s, u"192.0.2.1/255.255.255.0"_s}) {
        QTest::addRow("scanner address %s", qPrintable(Address))
            << u"segment a %1 192.0.2.10/24 a.devices"_s.arg(Address) << None << NotAnAddress.arg(Address);
        QTest::addRow("host address %s", qPrintable(Address))
            << u"segment a 192.0.2.10/24 %1 a.devices"_s.arg(Address) << None << NotAnAddress.arg(Address);
    }
    // Different prefix lengths do not make one address acceptable on both sides.
    QTest::newRow("scanner and host on one address")
        << u"segment a 192.0.2.1/24 192.0.2.1/25 a.devices"_s << None
        << u"line 1: the scanner and the host both have 192.0.2.1"_s;
    QTest::newRow("a fault after sound lines")
        << u"segment a 192.0.2.1/24 192.0.2.10/24 a.devices\n\nsegment b 198.51.100.1/24 a.devices x"_s
        << None << u"line 3: \"a.devices\" is not an IPv4 address with a prefix length, like 192.0.2.1/24"_s;
}

void TestLabDescription::parse()
{
    QFETCH(QString, Text);
    QFETCH(QStringList, Segments);
    QFETCH(QString, Error);

    const TLabDescription Description = ParseLabDescription(Text, Folder);
    QCOMPARE(Description.Error, Error);
    // A description with a fault yields no segments to build half a lab from.
    QCOMPARE(Described(Description.Segments), Error.isEmpty() ? Segments : QStringList());
}

void TestLabDescription::readsFileWithDevicesBesideIt()
{
    QTemporaryDir Directory;
    QVERIFY(Directory.isValid());
    QFile File(Directory.filePath(u"test.lab"_s));
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write("segment a 192.0.2.1/24 192.0.2.10/24 a.devices\nsegment b 10.0.0.1/8 10.0.0.2 b.devices\n");
    File.close();

    const TLabDescription Description = ReadLabDescription(File.fileName());
    QCOMPARE(Description.Error,
             File.fileName() +
                 u": line 2: \"10.0.0.2\" is not an IPv4 address with a prefix length, like 192.0.2.1/24"_s);

    // Truncate replaces the faulty text, so the same path can be read again.
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write("segment a 192.0.2.1/24 192.0.2.10/24 a.devices\n");
    File.close();
    const TLabDescription Sound = ReadLabDescription(File.fileName());
    QCOMPARE(Sound.Error, QString());
    // A relative devices file resolves against the description's own folder, here Directory.
    QCOMPARE(Described(Sound.Segments),
             QStringList{u"a 192.0.2.1/24 192.0.2.10/24 %1 "_s.arg(Directory.filePath(u"a.devices"_s))});
}

void TestLabDescription::unreadableFile()
{
    const TLabDescription Description = ReadLabDescription(u"/nonexistent/demo.lab"_s);
    // Only the start of the error is fixed; the reason after the colon comes from the failed read.
    QVERIFY2(Description.Error.startsWith(u"cannot read /nonexistent/demo.lab: "_s),
             qPrintable(Description.Error));
    QVERIFY(Description.Segments.isEmpty());
}

// The demo's lab: its three segments, each with a devices file that is there.
void TestLabDescription::demoLabIsSound()
{
    const TLabDescription Description = ReadLabDescription(QStringLiteral(ZEV_DEMO_LAB));
    QCOMPARE(Description.Error, QString());
    QStringList Names;
    for (const TLabSegment &Segment : Description.Segments) {
        Names.append(Segment.Name);
        QVERIFY2(QFile::exists(Segment.DevicesFile), qPrintable(Segment.DevicesFile));
    }
    // Names must appear in the file's order.
    QCOMPARE(Names, (QStringList{u"office"_s, u"workshop"_s, u"foreign"_s}));
}

QTEST_GUILESS_MAIN(TestLabDescription)
#include "tst_labdescription.moc"
