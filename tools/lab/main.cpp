// zev-lab: makes a throw-away lab of network namespaces in which the device
// simulator plays the devices of a lab description, runs one command inside
// it, and removes the lab when the command ends.
#include "boundednumber.h"
#include "labdescription.h"
#include "labrun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

#include <unistd.h>

namespace {

// The codes main returns for itself; RunLab's status is passed through unchanged.
enum ExitCode
{
    ExitDone = 0,
    ExitUsage = 2
};

// Shown by --help; the exit codes listed match those RunLab returns, plus the 2 that Usage returns
// here.
const QString Description = QStringLiteral(
    "Makes a lab of network namespaces: a scanner namespace without a default route, and for each\n"
    "segment of LAB-FILE a host joined to it by a veth pair, where zev-device-sim plays the segment's\n"
    "devices. Runs COMMAND inside the scanner namespace, and removes the lab when it ends. Nothing\n"
    "reaches the machine's own network. Needs root.\n"
    "\n"
    "LAB-FILE: one segment a line, words separated by blanks (\"double quotes\" around one with blanks):\n"
    "  segment NAME SCANNER-ADDRESS HOST-ADDRESS DEVICES-FILE [SIMULATOR OPTIONS...]\n"
    "for example\n"
    "  segment office 192.0.2.1/24 192.0.2.10/24 office.devices --delay-ms 150\n"
    "A relative DEVICES-FILE is beside LAB-FILE. Empty lines and lines starting with # are skipped.\n"
    "\n"
    "Ctrl+C reaches COMMAND itself, which shares zev-lab's process group; a second one, SIGTERM or\n"
    "SIGHUP end COMMAND and the lab at once. A lab left by a zev-lab that was killed is removed by the\n"
    "next one of the same --prefix.\n"
    "\n"
    "Exit status: COMMAND's (128+N when signal N ended it); 124 when the lifetime ran out; 128+N when\n"
    "signal N ended the run; 126 or 127 when COMMAND could not be started; 1 when the lab could not\n"
    "be made; 2 for a bad option or lab file.");

void Print(std::FILE *Stream, const QString &Text)
{
    // Flushed at once, so the text is out before anything else this process or its children write
    // to the same stream.
    std::fputs(qPrintable(Text + u'\n'), Stream);
    std::fflush(Stream);
}

int Usage(const QString &Message)
{
    // Every bad option or lab file ends here with status 2, after one line naming the problem and
    // a pointer to --help.
    Print(stderr, QStringLiteral("zev-lab: %1\nTry 'zev-lab --help'.").arg(Message));
    return ExitUsage;
}

// Beside zev-lab, as installed and in the build tree's layout, or on PATH.
QString DefaultSimulator()
{
    // applicationDirPath is where the running binary sits, so an installed zev-lab finds the
    // simulator beside it, and one in the build tree finds it in the sibling simulator folder.
    const QString Directory = QCoreApplication::applicationDirPath();
    for (const QString &Candidate : QStringList{Directory + QStringLiteral("/zev-device-sim"),
                                                Directory + QStringLiteral("/../simulator/zev-device-sim")}) {
        // The first executable candidate wins, returned with symlinks and .. resolved.
        if (QFileInfo(Candidate).isExecutable())
            return QFileInfo(Candidate).canonicalFilePath();
    }
    // A bare name, which QProcess looks up on PATH when the simulator is started.
    return QStringLiteral("zev-device-sim");
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object must exist before applicationDirPath and arguments are asked for.
    QCoreApplication Application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zev-lab"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZEV_VERSION));

    QCommandLineParser Parser;
    Parser.setApplicationDescription(Description);
    // Everything after LAB-FILE and COMMAND belongs to COMMAND.
    Parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption Help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption Version(QStringLiteral("version"), QStringLiteral("Shows the version."));
    const QCommandLineOption Prefix(QStringLiteral("prefix"),
                                    QStringLiteral("Names the namespaces PREFIX<pid>-scanner and "
                                                   "PREFIX<pid>-<segment> (default zlab-)."),
                                    QStringLiteral("PREFIX"));
    const QCommandLineOption User(QStringLiteral("user"),
                                  QStringLiteral("Runs the simulators and COMMAND as the user with this id, "
                                                 "with the user's groups (default: as root)."),
                                  QStringLiteral("UID"));
    const QCommandLineOption Environment(
        QStringLiteral("env"),
        QStringLiteral("Sets NAME to VALUE for the simulators and COMMAND; repeatable. With --env they get "
                       "these variables only, else zev-lab's environment."),
        QStringLiteral("NAME=VALUE"));
    const QCommandLineOption Simulator(QStringLiteral("simulator"),
                                       QStringLiteral("The device simulator (default: zev-device-sim beside "
                                                      "zev-lab, else on PATH)."),
                                       QStringLiteral("PROGRAM"));
    const QCommandLineOption Lifetime(QStringLiteral("lifetime-s"),
                                      QStringLiteral("Ends COMMAND and the lab after S seconds (default %1).")
                                          .arg(TLabRunOptions().LifetimeS),
                                      QStringLiteral("S"));
    const QCommandLineOption RuntimeDirectory(
        QStringLiteral("runtime-dir"),
        QStringLiteral("Gives COMMAND a private XDG_RUNTIME_DIR of the user's when its environment has none, "
                       "removed with the lab."));
    Parser.addOptions({Help, Version, Prefix, User, Environment, Simulator, Lifetime, RuntimeDirectory});
    Parser.addPositionalArgument(QStringLiteral("LAB-FILE"), QStringLiteral("The lab description."));
    Parser.addPositionalArgument(QStringLiteral("COMMAND"),
                                 QStringLiteral("What to run inside the lab, with "
                                                "its arguments."),
                                 QStringLiteral("COMMAND [ARGUMENTS...]"));

    // parse leaves help, version and errors to the code below, which chooses the stream and the
    // exit status for each.
    if (!Parser.parse(QCoreApplication::arguments()))
        return Usage(Parser.errorText());
    if (Parser.isSet(Help)) {
        // Help goes to standard output with status 0, unlike usage errors, which go to standard
        // error with 2.
        Print(stdout, Parser.helpText().trimmed());
        return ExitDone;
    }
    if (Parser.isSet(Version)) {
        Print(stdout, QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion());
        return ExitDone;
    }
    // QCommandLineParser accepts an option many times and value() keeps the last; for these
    // single-valued options a repeat is refused instead, while --env is left out because it is
    // meant to repeat.
    for (const QCommandLineOption &Option : {Prefix, User, Simulator, Lifetime}) {
        if (Parser.values(Option).size() > 1)
            return Usage(QStringLiteral("--%1 given more than once").arg(Option.names().constLast()));
    }
    const QStringList Positional = Parser.positionalArguments();
    if (Positional.size() < 2)
        return Usage(Positional.isEmpty() ? QStringLiteral("no lab file and no command")
                                          : QStringLiteral("no command to run in the lab"));

    TLabRunOptions Options;
    // A lab file that cannot be read or parsed is a usage error too, status 2, with the path and
    // line in the message.
    Options.Lab = ReadLabDescription(Positional.constFirst());
    if (!Options.Lab.Error.isEmpty())
        return Usage(Options.Lab.Error);
    Options.Command = Positional.mid(1);
    if (Parser.isSet(Prefix)) {
        // A letter first, at most 16 letters or digits, then a dash; e.g. zlab- passes while Lab-
        // and zlab fail. The pid and the segment name are appended to it to make namespace names.
        static const QRegularExpression Family(QStringLiteral("^[a-z][a-z0-9]{0,15}-$"));
        Options.Family = Parser.value(Prefix);
        if (!Family.match(Options.Family).hasMatch())
            return Usage(QStringLiteral("bad value \"%1\" for --prefix: expected lower-case letters and "
                                        "digits ending in a dash, such as zlab-")
                             .arg(Options.Family));
    }
    if (Parser.isSet(User)) {
        // Digits only and at most 4294967294, so a sign, blanks or a name such as root are
        // refused; whether the account exists is checked later, when the lab looks it up.
        Options.Uid = ParseBoundedNumber<uint>(Parser.value(User), 0, 4'294'967'294U);
        if (!Options.Uid)
            return Usage(
                QStringLiteral("bad value \"%1\" for --user: expected a user id").arg(Parser.value(User)));
    }
    if (Parser.isSet(Environment)) {
        // Starts empty, so with --env the simulators and the command see only the given variables,
        // not zev-lab's own.
        QProcessEnvironment Variables;
        const QStringList Values = Parser.values(Environment);
        for (const QString &Value : Values) {
            const qsizetype Equals = Value.indexOf(u'=');
            // Refuses both a value without '=' (index -1) and one starting with it (index 0),
            // which would have an empty NAME.
            if (Equals < 1)
                return Usage(QStringLiteral("bad value \"%1\" for --env: expected NAME=VALUE").arg(Value));
            // Everything after the first '=' is the value, so A=b=c sets A to b=c and A= sets A
            // empty; a repeated NAME keeps the last value given.
            Variables.insert(Value.left(Equals), Value.mid(Equals + 1));
        }
        Options.Environment = Variables;
    }
    // An explicit --simulator is passed on as given; a program that cannot be run shows up when
    // the first simulator fails to start.
    Options.SimulatorProgram = Parser.isSet(Simulator) ? Parser.value(Simulator) : DefaultSimulator();
    if (Parser.isSet(Lifetime)) {
        // The template deduces int from the bounds; 0, 86401, +30 or 30s are all refused.
        const std::optional<int> Seconds = ParseBoundedNumber(Parser.value(Lifetime), 1, 86'400);
        if (!Seconds)
            return Usage(
                QStringLiteral("bad value \"%1\" for --lifetime-s: expected a whole number from 1 to "
                               "86400")
                    .arg(Parser.value(Lifetime)));
        Options.LifetimeS = *Seconds;
    }
    Options.RuntimeDirectory = Parser.isSet(RuntimeDirectory);

    // Checked only after all options, so --help, --version and usage errors work without root; the
    // lab checks again when it is made.
    if (::geteuid() != 0) {
        Print(stderr, QStringLiteral("zev-lab: network namespaces need root"));
        return 1;
    }
    // The handlers go in only now, so a Ctrl+C during option checks still ends the program at once
    // by the default action.
    CatchLabSignals();
    // RunLab's status becomes the exit status: the command's own, or 1, 124, 126, 127 or 128+N.
    return RunLab(Options);
}
