/*
 * Runs the command-line parser through Qt Test's data-driven slots. Each *_data slot fills a table
 * of rows, and its partner slot fetches one row at a time. The partner calls ParseCliOptions,
 * IsDottedQuad, CheckAdapters or CliHelpText and compares the result with the row. A successful
 * parse must leave Error empty and report the action, output format, adapter list, receive timeout
 * and idle limit. Refused input must give the UsageError action and a message that contains a
 * chosen fragment. Rows share no state, so they can run in any order.
 */
#include "clioptions.h"
#include "exitcodes.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Gives both enums a metatype, so they can serve as QTest column types and be read back with
// QFETCH and QTEST.
Q_DECLARE_METATYPE(TCliAction)
Q_DECLARE_METATYPE(TOutputFormat)

class TestCliOptions : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void badValues_data();
    void badValues();
    void dottedQuad_data();
    void dottedQuad();
    void checkAdapters_data();
    void checkAdapters();
    void helpListsEveryExitStatus();
};

namespace {

// Builds a full argument vector whose first entry stands for the program name, so every test
// option sits from index 1 on, where a real one would.
QStringList Args(const QStringList &Options)
{
    return QStringList{QStringLiteral("zev-search-cli")} + Options;
}

} // namespace

// Each row lists options and the expected action, format, adapters, receive timeout and idle
// limit. Rows that leave an option out expect Automatic format, 1000 ms and an idle limit of 5.
void TestCliOptions::parse_data()
{
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<TCliAction>("Action");
    QTest::addColumn<TOutputFormat>("Format");
    QTest::addColumn<QStringList>("Adapters");
    QTest::addColumn<int>("TimeoutMs");
    QTest::addColumn<int>("IdleLimit");

    const auto S = TCliAction::Search;
    const auto Auto = TOutputFormat::Automatic;
    // An empty option list must give a plain Search with every default.
    QTest::newRow("defaults") << QStringList() << S << Auto << QStringList() << 1000 << 5;
    QTest::newRow("csv") << QStringList{u"--csv"_s} << S << TOutputFormat::Csv << QStringList() << 1000 << 5;
    QTest::newRow("json") << QStringList{u"--json"_s} << S << TOutputFormat::Json << QStringList() << 1000
                          << 5;
    QTest::newRow("table") << QStringList{u"--table"_s} << S << TOutputFormat::Table << QStringList() << 1000
                           << 5;
    QTest::newRow("tsv") << QStringList{u"--tsv"_s} << S << TOutputFormat::Tsv << QStringList() << 1000 << 5;
    // Repeating one format switch is accepted, while two different formats are refused in
    // badValues.
    QTest::newRow("same format twice")
        << QStringList{u"--csv"_s, u"--csv"_s} << S << TOutputFormat::Csv << QStringList() << 1000 << 5;
    // --adapter takes its value either as the next argument or after '=', and the list keeps
    // command-line order.
    QTest::newRow("adapters keep their order")
        << QStringList{u"--adapter"_s, u"10.0.0.5"_s, u"--adapter=192.168.1.10"_s} << S << Auto
        << QStringList{u"10.0.0.5"_s, u"192.168.1.10"_s} << 1000 << 5;
    QTest::newRow("an adapter given twice is probed once")
        << QStringList{u"--adapter"_s, u"10.0.0.5"_s,  u"--adapter"_s,
                       u"10.0.0.6"_s,  u"--adapter"_s, u"10.0.0.5"_s}
        << S << Auto << QStringList{u"10.0.0.5"_s, u"10.0.0.6"_s} << 1000 << 5;
    // The values 1, 60000 and 100 are the inclusive ends of the accepted ranges; badValues checks
    // 0, 60001 and 101, just outside them.
    QTest::newRow("lowest values") << QStringList{u"--timeout-ms"_s, u"1"_s, u"--idle-limit"_s, u"1"_s} << S
                                   << Auto << QStringList() << 1 << 1;
    QTest::newRow("highest values") << QStringList{u"--timeout-ms=60000"_s, u"--idle-limit=100"_s} << S
                                    << Auto << QStringList() << 60000 << 100;
    // A repeated numeric option is not an error: the later 20 replaces the earlier 10.
    QTest::newRow("the last value counts")
        << QStringList{u"--timeout-ms=10"_s, u"--timeout-ms=20"_s} << S << Auto << QStringList() << 20 << 5;
    QTest::newRow("everything at once")
        << QStringList{u"--json"_s, u"--adapter"_s,    u"10.201.1.1"_s, u"--timeout-ms"_s,
                       u"250"_s,    u"--idle-limit"_s, u"2"_s}
        << S << TOutputFormat::Json << QStringList{u"10.201.1.1"_s} << 250 << 2;
    QTest::newRow("help") << QStringList{u"--help"_s} << TCliAction::Help << Auto << QStringList() << 1000
                          << 5;
    QTest::newRow("short help") << QStringList{u"-h"_s} << TCliAction::Help << Auto << QStringList() << 1000
                                << 5;
    // Help takes precedence even when a format switch comes before it, and no error is reported.
    QTest::newRow("help wins over a search")
        << QStringList{u"--csv"_s, u"--help"_s} << TCliAction::Help << Auto << QStringList() << 1000 << 5;
    QTest::newRow("version") << QStringList{u"--version"_s} << TCliAction::Version << Auto << QStringList()
                             << 1000 << 5;
}

// Help and Version rows are checked only for their action; their other columns are not compared,
// because the function returns before the QTEST lines.
void TestCliOptions::parse()
{
    QFETCH(QStringList, Arguments);
    QFETCH(TCliAction, Action);

    const TCliOptions Options = ParseCliOptions(Args(Arguments));
    // Printing Error on failure shows what the parser objected to.
    QVERIFY2(Options.Error.isEmpty(), qPrintable(Options.Error));
    QCOMPARE(Options.Action, Action);
    if (Action != TCliAction::Search)
        return;
    QTEST(Options.Format, "Format");
    QTEST(Options.Search.Adapters, "Adapters");
    QTEST(Options.Search.ReceiveTimeoutMs, "TimeoutMs");
    QTEST(Options.Search.IdleLimit, "IdleLimit");
}

// Each row holds arguments the parser must refuse. Only a fragment of the message is matched, so
// the wording around it can change. Fragments in single quotes check that the offending text is
// echoed back.
void TestCliOptions::badValues_data()
{
    QTest::addColumn<QStringList>("Arguments");
    // A part of the message that tells the user what is wrong.
    QTest::addColumn<QString>("Message");

    QTest::newRow("unknown option") << QStringList{u"--bogus"_s} << u"bogus"_s;
    QTest::newRow("unknown short option") << QStringList{u"-x"_s} << u"'x'"_s;
    // A bare address without --adapter is a positional argument and is refused.
    QTest::newRow("argument") << QStringList{u"10.0.0.5"_s} << u"unexpected argument '10.0.0.5'"_s;
    QTest::newRow("missing value") << QStringList{u"--adapter"_s} << u"adapter"_s;
    // A switch that is given a value with '=' is refused, and the message names the switch.
    QTest::newRow("value for a switch") << QStringList{u"--csv=yes"_s} << u"csv"_s;
    QTest::newRow("two formats") << QStringList{u"--csv"_s, u"--json"_s} << u"one output format"_s;
    QTest::newRow("table and tsv") << QStringList{u"--tsv"_s, u"--table"_s} << u"one output format"_s;
    // Adapter values must be four-part dotted IPv4 addresses, so host names, IPv6 and empty text
    // are refused as well.
    QTest::newRow("adapter: three parts") << QStringList{u"--adapter=10.0.0"_s} << u"'10.0.0'"_s;
    QTest::newRow("adapter: host name") << QStringList{u"--adapter=localhost"_s} << u"IPv4 address"_s;
    QTest::newRow("adapter: IPv6") << QStringList{u"--adapter=fe80::1"_s} << u"IPv4 address"_s;
    QTest::newRow("adapter: empty") << QStringList{u"--adapter="_s} << u"IPv4 address"_s;
    // One bad adapter fails the whole parse even after a good one, and the message names the bad
    // value.
    QTest::newRow("adapter: valid then invalid")
        << QStringList{u"--adapter=10.0.0.1"_s, u"--adapter=10.0.0.300"_s} << u"'10.0.0.300'"_s;
    // The timeout must be plain decimal digits in 1..60000. Zero, signs, units, spaces,
    // hexadecimal and empty text are all refused.
    QTest::newRow("timeout zero") << QStringList{u"--timeout-ms=0"_s} << u"--timeout-ms: '0'"_s;
    QTest::newRow("timeout too long") << QStringList{u"--timeout-ms=60001"_s} << u"from 1 to 60000"_s;
    QTest::newRow("timeout negative") << QStringList{u"--timeout-ms=-5"_s} << u"'-5'"_s;
    QTest::newRow("timeout with a plus") << QStringList{u"--timeout-ms=+5"_s} << u"'+5'"_s;
    QTest::newRow("timeout with a unit") << QStringList{u"--timeout-ms=5ms"_s} << u"'5ms'"_s;
    QTest::newRow("timeout with a space") << QStringList{u"--timeout-ms= 5"_s} << u"' 5'"_s;
    QTest::newRow("timeout in hexadecimal") << QStringList{u"--timeout-ms=0x10"_s} << u"'0x10'"_s;
    // A value too large for int is refused; the row checks only that the option is named.
    QTest::newRow("timeout beyond int") << QStringList{u"--timeout-ms=99999999999"_s} << u"--timeout-ms"_s;
    QTest::newRow("timeout empty") << QStringList{u"--timeout-ms="_s} << u"--timeout-ms"_s;
    // The idle limit must be a whole number in 1..100.
    QTest::newRow("idle limit zero") << QStringList{u"--idle-limit=0"_s} << u"from 1 to 100"_s;
    QTest::newRow("idle limit too high") << QStringList{u"--idle-limit=101"_s} << u"--idle-limit: '101'"_s;
    QTest::newRow("idle limit fraction") << QStringList{u"--idle-limit=2.5"_s} << u"'2.5'"_s;
}

// Every refused input must switch the action to UsageError, not merely fill Error.
void TestCliOptions::badValues()
{
    QFETCH(QStringList, Arguments);
    QFETCH(QString, Message);

    const TCliOptions Options = ParseCliOptions(Args(Arguments));
    QCOMPARE(Options.Action, TCliAction::UsageError);
    QVERIFY2(Options.Error.contains(Message), qPrintable(Options.Error));
}

// Only four decimal parts, each 0..255, count as valid.
void TestCliOptions::dottedQuad_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("Valid");

    QTest::newRow("plain") << u"192.168.1.10"_s << true;
    QTest::newRow("zeros") << u"0.0.0.0"_s << true;
    QTest::newRow("highest") << u"255.255.255.255"_s << true;
    QTest::newRow("octet 256") << u"10.0.0.256"_s << false;
    // inet_aton would read these as other addresses than they seem to be.
    QTest::newRow("leading zero") << u"010.0.0.1"_s << false;
    QTest::newRow("short form") << u"127.1"_s << false;
    QTest::newRow("single number") << u"3232235786"_s << false;
    // Any part count other than four is refused, and so is an empty part.
    QTest::newRow("five parts") << u"10.0.0.1.5"_s << false;
    QTest::newRow("empty part") << u"10..0.1"_s << false;
    QTest::newRow("trailing dot") << u"10.0.0.1."_s << false;
    // Anything besides ASCII digits and dots makes the text invalid, including a sign, a slash,
    // trailing space and digits from other scripts.
    QTest::newRow("sign") << u"10.0.0.+1"_s << false;
    QTest::newRow("prefix length") << u"10.0.0.1/24"_s << false;
    QTest::newRow("space") << u"10.0.0.1 "_s << false;
    QTest::newRow("non-ASCII digits") << QStringLiteral("10.0.0.\u0661") << false;
}

void TestCliOptions::dottedQuad()
{
    QFETCH(QString, Text);
    QTEST(IsDottedQuad(Text), "Valid");
}

// Local lists the addresses the machine owns. Each requested adapter must appear in it, in any
// order.
void TestCliOptions::checkAdapters_data()
{
    QTest::addColumn<QStringList>("Adapters");
    QTest::addColumn<QStringList>("Local");
    // Empty when every adapter may be probed.
    QTest::addColumn<QString>("Refused");

    const QStringList Local{u"10.201.1.1"_s, u"10.202.1.1"_s};
    // With no adapters requested there is nothing to check, so no error is expected.
    QTest::newRow("none given") << QStringList() << Local << QString();
    QTest::newRow("both local") << QStringList{u"10.202.1.1"_s, u"10.201.1.1"_s} << Local << QString();
    QTest::newRow("one foreign") << QStringList{u"10.201.1.1"_s, u"10.9.9.9"_s} << Local << u"10.9.9.9"_s;
    // With no local addresses, any requested adapter is refused.
    QTest::newRow("nothing is local") << QStringList{u"10.201.1.1"_s} << QStringList() << u"10.201.1.1"_s;
}

void TestCliOptions::checkAdapters()
{
    QFETCH(QStringList, Adapters);
    QFETCH(QStringList, Local);
    QFETCH(QString, Refused);

    // An empty string means success. Otherwise the message must start with the option name and
    // name the refused address.
    const QString Error = CheckAdapters(Adapters, Local);
    if (Refused.isEmpty()) {
        QVERIFY2(Error.isEmpty(), qPrintable(Error));
    } else {
        QVERIFY2(Error.contains(Refused), qPrintable(Error));
        QVERIFY(Error.startsWith(u"--adapter"));
    }
}

// The help text must list each exit status and mention every option.
void TestCliOptions::helpListsEveryExitStatus()
{
    const QString Help = CliHelpText();
    // Matching newline, two spaces, the code and a space means the code has to start its own
    // indented line; a digit inside other numbers or running text does not count.
    for (const int Code : {ExitSuccess, ExitOutputFailed, ExitUsage, ExitSocketError, ExitInterrupted})
        QVERIFY2(Help.contains(QStringLiteral("\n  %1 ").arg(Code)), qPrintable(QString::number(Code)));
    for (const QString &Option : {u"--adapter"_s, u"--timeout-ms"_s, u"--idle-limit"_s, u"--csv"_s,
                                  u"--json"_s, u"--table"_s, u"--tsv"_s, u"--version"_s, u"--help"_s})
        QVERIFY2(Help.contains(Option), qPrintable(Option));
}

QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_clioptions.moc"
