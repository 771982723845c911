/*
 * Turns the command line into a TSimCommand: a help text, a version line, a usage error, or a full
 * set of options ready to run. Options are declared on a QCommandLineParser and then checked in a
 * fixed order: help, version, stray arguments, repeated options, numeric and address values, the
 * devices file, generated devices, and last the --send plan. The plan comes last because it needs
 * both the final device list and the seed. Every failure returns at once as a Fail command that
 * carries one message.
 */
#include "simoptions.h"

#include "boundednumber.h"
#include "devicesfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <limits>

namespace {

const QString Description = QStringLiteral(
    "Simulates ZEV network devices: answers every discovery probe (the 3 bytes 55 01 AA) with the\n"
    "replies of its devices, or with what the --send plan says.\n"
    "\n"
    "Devices file: one device a line, tab-separated: name, model, MAC (aa:bb:cc:dd:ee:ff), IP, mask,\n"
    "gateway. Empty lines and lines starting with # are skipped. In name and model, \\xHH stands for\n"
    "any byte and \\\\ for a backslash.\n"
    "\n"
    "Plan items (--send, repeatable, run in order for every probe; default all):\n"
    "  all              every device's reply, in list order\n"
    "  device:I         device I's reply (0-based)\n"
    "  dup:I:K          device I's reply K times\n"
    "  cut:I:LEN        the first LEN bytes of device I's reply\n"
    "  tag:I:POS:VALUE  device I's reply with byte POS set to VALUE\n"
    "  zero             a zero-length datagram\n"
    "  junk:LEN         LEN pseudo-random bytes, never starting with AA\n"
    "  oversize:LEN     device 0's reply padded with zero bytes to LEN bytes\n"
    "  hex:BYTES        exactly these bytes, in hexadecimal\n"
    "  sleep:MS         a pause\n"
    "  hostile:N        N mixed datagrams as fast as possible (see --seed)\n"
    "\n"
    "Output: \"ready ADDRESS:PORT\" once listening, then \"done SENT NANOSECONDS\" (monotonic clock)\n"
    "each time a probe's plan has been sent. Exit codes: 0 done, 1 socket error, 2 usage error.");

// QHostAddress takes shorthand forms such as "10.1"; only full ones are meant here.
bool ParseBindAddress(const QString &Text, QHostAddress &Address)
{
    // A colon marks IPv6 text, which goes to QHostAddress and must come out as an IPv6 address.
    // Any other text is left to ParseIPv4.
    if (Text.contains(u':'))
        return Address.setAddress(Text) && Address.protocol() == QAbstractSocket::IPv6Protocol;
    quint32 IPv4 = 0;
    if (!ParseIPv4(Text.toLatin1(), IPv4))
        return false;
    Address.setAddress(IPv4);
    return true;
}

// Builds a Fail command whose Text main prints after the program name, followed by a hint to use
// --help.
TSimCommand Failure(const QString &Message)
{
    TSimCommand Command;
    Command.Action = TSimCommand::Fail;
    Command.Text = Message;
    return Command;
}

} // namespace

TSimCommand ParseSimCommandLine(const QStringList &Arguments)
{
    // A default-constructed TSimOptions provides the defaults shown in the help text, so the two
    // cannot drift apart.
    const TSimOptions Defaults;
    QCommandLineParser Parser;
    Parser.setApplicationDescription(Description);
    // With this mode "-port 80" is read like "--port 80", and "-h" still works because "h" is one
    // of the names of the help option.
    Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption Help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption Version(QStringLiteral("version"), QStringLiteral("Shows the version."));
    const QCommandLineOption Devices(QStringLiteral("devices"), QStringLiteral("Reads devices from FILE."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption Generate(QStringLiteral("generate"),
                                      QStringLiteral("Adds N generated devices after those of the file."),
                                      QStringLiteral("N"));
    const QCommandLineOption Port(QStringLiteral("port"),
                                  QStringLiteral("Listens on port P (default %1).").arg(Defaults.Port),
                                  QStringLiteral("P"));
    const QCommandLineOption Bind(QStringLiteral("bind"),
                                  QStringLiteral("Listens on ADDR (default any). A socket bound to a unicast "
                                                 "address does not hear broadcast probes."),
                                  QStringLiteral("ADDR"));
    const QCommandLineOption ReplyTo(
        QStringLiteral("reply-to"),
        QStringLiteral("unicast (default): to the probe's source; broadcast: to "
                       "255.255.255.255 out of the interface the probe came in on."),
        QStringLiteral("MODE"));
    const QCommandLineOption Delay(QStringLiteral("delay-ms"),
                                   QStringLiteral("Waits MS milliseconds before answering each probe."),
                                   QStringLiteral("MS"));
    const QCommandLineOption Send(
        QStringLiteral("send"), QStringLiteral("Adds SPEC to the plan (see above)."), QStringLiteral("SPEC"));
    const QCommandLineOption Seed(
        QStringLiteral("seed"),
        QStringLiteral("Seed of the pseudo-random bytes (default %1).").arg(Defaults.Seed),
        QStringLiteral("S"));
    const QCommandLineOption Lifetime(
        QStringLiteral("lifetime-s"),
        QStringLiteral("Ends after S seconds (default %1).").arg(Defaults.LifetimeS), QStringLiteral("S"));
    const QCommandLineOption MaxProbes(QStringLiteral("max-probes"),
                                       QStringLiteral("Ends once N probes have been answered."),
                                       QStringLiteral("N"));
    const QCommandLineOption Verbose(QStringLiteral("verbose"), QStringLiteral("Logs to standard error."));
    Parser.addOptions({Help, Version, Devices, Generate, Port, Bind, ReplyTo, Delay, Send, Seed, Lifetime,
                       MaxProbes, Verbose});

    // parse, unlike process, neither prints nor exits, so every outcome comes back to main as a
    // TSimCommand.
    if (!Parser.parse(Arguments))
        return Failure(Parser.errorText());
    // Help is checked before anything else is validated, so "--help" with bad or extra arguments
    // still shows the help.
    if (Parser.isSet(Help)) {
        TSimCommand Command;
        Command.Action = TSimCommand::ShowHelp;
        Command.Text = Parser.helpText();
        return Command;
    }
    if (Parser.isSet(Version)) {
        TSimCommand Command;
        Command.Action = TSimCommand::ShowVersion;
        Command.Text = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion();
        return Command;
    }
    if (!Parser.positionalArguments().isEmpty())
        return Failure(
            QStringLiteral("unexpected argument \"%1\"").arg(Parser.positionalArguments().constFirst()));

    // Each option at most once, except --send.
    for (const QCommandLineOption &Option :
         {Devices, Generate, Port, Bind, ReplyTo, Delay, Seed, Lifetime, MaxProbes}) {
        // values lists every occurrence, so a repeated option gives more than one value. Each
        // option checked here has a single name, which is what the message shows.
        if (Parser.values(Option).size() > 1)
            return Failure(QStringLiteral("--%1 given more than once").arg(Option.names().constLast()));
    }

    TSimCommand Command;
    TSimOptions &Options = Command.Options;
    quint64 Number = 0;
    // The lambda stores the parsed value in the shared Number, or on failure replaces Command with
    // a Fail, which the caller then returns as is.
    auto NumberOption = [&](const QCommandLineOption &Option, quint64 Min, quint64 Max) {
        const QString Value = Parser.value(Option);
        if (const std::optional<quint64> Parsed = ParseBoundedNumber(Value, Min, Max)) {
            Number = *Parsed;
            return true;
        }
        Command =
            Failure(QStringLiteral("bad value \"%1\" for --%2: expected a whole number from %3 to %4")
                        .arg(Value, Option.names().constLast(), QString::number(Min), QString::number(Max)));
        return false;
    };

    if (Parser.isSet(Port)) {
        // Port 0 is accepted.
        if (!NumberOption(Port, 0, 65535))
            return Command;
        Options.Port = quint16(Number);
    }
    if (Parser.isSet(Bind) && !ParseBindAddress(Parser.value(Bind), Options.BindAddress))
        return Failure(
            QStringLiteral("bad value \"%1\" for --bind: expected an IP address").arg(Parser.value(Bind)));
    if (Parser.isSet(ReplyTo)) {
        const QString Mode = Parser.value(ReplyTo);
        if (Mode != u"unicast" && Mode != u"broadcast")
            return Failure(
                QStringLiteral("bad value \"%1\" for --reply-to: expected unicast or broadcast").arg(Mode));
        Options.ReplyBroadcast = Mode == u"broadcast";
    }
    if (Parser.isSet(Delay)) {
        if (!NumberOption(Delay, 0, 600'000))
            return Command;
        Options.DelayMs = int(Number);
    }
    if (Parser.isSet(Lifetime)) {
        if (!NumberOption(Lifetime, 1, 86'400))
            return Command;
        Options.LifetimeS = int(Number);
    }
    if (Parser.isSet(MaxProbes)) {
        if (!NumberOption(MaxProbes, 1, 1'000'000'000))
            return Command;
        Options.MaxProbes = int(Number);
    }
    if (Parser.isSet(Seed)) {
        // The whole quint64 range is allowed, so any seed the help can show can also be given.
        if (!NumberOption(Seed, 0, std::numeric_limits<quint64>::max()))
            return Command;
        Options.Seed = Number;
    }
    Options.Verbose = Parser.isSet(Verbose);

    if (Parser.isSet(Devices)) {
        const QString FileName = Parser.value(Devices);
        const TDevicesFile File = ReadDevicesFile(FileName);
        if (!File.Error.isEmpty()) {
            // ErrorLine 0 marks an error that is not tied to a line of the file, and the message
            // is worded that way.
            if (File.ErrorLine == 0)
                return Failure(QStringLiteral("cannot read devices file %1: %2").arg(FileName, File.Error));
            return Failure(QStringLiteral("devices file %1, line %2: %3")
                               .arg(FileName, QString::number(File.ErrorLine), File.Error));
        }
        Options.Devices = File.Devices;
    }
    // Generation runs after the file is read, so generated devices follow the file's devices in
    // the list. Their indexes still start at 0, so their names start at "ZEV-Device-0001".
    if (Parser.isSet(Generate)) {
        if (!NumberOption(Generate, 0, 1'000'000))
            return Command;
        for (int I = 0; I < int(Number); ++I)
            Options.Devices.append(GeneratedDevice(I));
    }

    QList<TPlanItem> Items;
    // Without --send the plan is the single item "all".
    const QStringList Specs = Parser.isSet(Send) ? Parser.values(Send) : QStringList{QStringLiteral("all")};
    for (const QString &Spec : Specs) {
        TPlanItem Item;
        QString Error;
        if (!ParsePlanItem(Spec, Item, Error))
            return Failure(Error);
        Items.append(Item);
    }
    QString Error;
    // The plan is expanded here, after Seed and the complete device list are known, so that device
    // indexes can be checked and the bytes fixed before any probe arrives.
    if (!ExpandPlan(Items, Options.Devices, Options.Seed, Options.Plan, Error))
        return Failure(Error);
    // Action is still Run by default, with the options and plan filled in.
    return Command;
}
