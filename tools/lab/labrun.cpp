#include "labrun.h"

#include "networklab.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

enum ExitCode
{
    ExitLabFailed = 1,
    ExitLifetime = 124,
    ExitCannotRun = 126,
    ExitNotFound = 127,
    ExitSignalBase = 128
};

constexpr int PollMs = 100;
constexpr int CommandStopMs = 3'000;
// The simulators outlive the lifetime a little, so that the command never
// meets a lab whose devices have gone.
constexpr int SimulatorGraceS = 5;

// Only lock-free atomics may be touched by a signal handler.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> Interrupts{0};
std::atomic<int> EndSignal{0};

void OnSignal(int Signal)
{
    if (Signal == SIGINT)
        Interrupts.fetch_add(1);
    else
        EndSignal.store(Signal);
}

void Say(const QString &Text)
{
    std::fputs(qPrintable(QStringLiteral("zev-lab: %1\n").arg(Text)), stderr);
    std::fflush(stderr);
}

// The signal that ends the run, or 0. While the command runs, the first
// Ctrl+C is the command's: it shares this process group, so the terminal's
// Ctrl+C reaches it too, and it may stop and still report. A second one
// ends everything.
int EndingSignal(bool CommandRuns)
{
    if (const int Signal = EndSignal.load())
        return Signal;
    return Interrupts.load() >= (CommandRuns ? 2 : 1) ? SIGINT : 0;
}

// A runtime folder of the command's own, as a desktop session gives one:
// Qt will not use one that others may enter.
class TRuntimeDirectory
{
public:
    TRuntimeDirectory() = default;
    ~TRuntimeDirectory()
    {
        if (!Path.isEmpty())
            QDir(Path).removeRecursively();
    }
    Q_DISABLE_COPY_MOVE(TRuntimeDirectory)

    bool Make(const std::optional<uint> &Uid)
    {
        QByteArray Template = QFile::encodeName(QDir::tempPath() + QStringLiteral("/zev-lab-runtime.XXXXXX"));
        if (::mkdtemp(Template.data()) == nullptr)
            return false;
        Path = QFile::decodeName(Template);
        if (!Uid)
            return true;
        const std::optional<TUserAccount> Account = LookUpAccount(*Uid);
        return Account && ::chown(Template.constData(), Account->Uid, Account->Gid) == 0;
    }
    [[nodiscard]] QString Directory() const { return Path; }

private:
    QString Path;
};

// The command's program, looked up on the PATH it will run with.
QString FindProgram(const QString &Program, const QProcessEnvironment &Environment)
{
    if (Program.contains(u'/'))
        return Program;
    const QStringList Paths = Environment.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);
    return QStandardPaths::findExecutable(Program, Paths);
}

void StopCommand(QProcess &Command)
{
    if (Command.state() == QProcess::NotRunning)
        return;
    Command.terminate();
    if (!Command.waitForFinished(CommandStopMs)) {
        Command.kill();
        Command.waitForFinished(CommandStopMs);
    }
}

int RunInLab(TNetworkLab &Lab, const TLabRunOptions &Options, TRuntimeDirectory &Runtime)
{
    if (!Lab.IsValid()) {
        Say(QStringLiteral("cannot make the lab: %1").arg(Lab.ErrorString()));
        return ExitLabFailed;
    }
    if (Options.Uid && !Lab.SetUser(*Options.Uid)) {
        Say(Lab.ErrorString());
        return ExitLabFailed;
    }
    QProcessEnvironment Environment = Options.Environment.value_or(QProcessEnvironment::systemEnvironment());
    Lab.SetEnvironment(Environment);
    if (!Options.SimulatorProgram.isEmpty())
        Lab.SetSimulatorProgram(Options.SimulatorProgram);

    std::vector<int> Hosts;
    for (const TLabSegment &Segment : Options.Lab.Segments) {
        if (const int Signal = EndingSignal(false))
            return ExitSignalBase + Signal;
        const int Host = Lab.AddHost(Segment.ScannerAddress, Segment.HostAddress, Segment.Name);
        if (Host < 0) {
            Say(QStringLiteral("cannot make the lab: %1").arg(Lab.ErrorString()));
            return ExitLabFailed;
        }
        Hosts.push_back(Host);
    }
    const QStringList Lifetime{QStringLiteral("--lifetime-s"),
                               QString::number(Options.LifetimeS + SimulatorGraceS)};
    for (size_t Index = 0; Index < Hosts.size(); ++Index) {
        if (const int Signal = EndingSignal(false))
            return ExitSignalBase + Signal;
        const TLabSegment &Segment = Options.Lab.Segments[qsizetype(Index)];
        if (!Lab.StartSimulator(Hosts[Index], QStringList{QStringLiteral("--devices"), Segment.DevicesFile} +
                                                  Lifetime + Segment.SimulatorArguments)) {
            Say(QStringLiteral("cannot make the lab: %1").arg(Lab.ErrorString()));
            return ExitLabFailed;
        }
    }

    if (Options.RuntimeDirectory && !Environment.contains(QStringLiteral("XDG_RUNTIME_DIR"))) {
        if (!Runtime.Make(Options.Uid)) {
            Say(QStringLiteral("cannot make a runtime folder for the command"));
            return ExitLabFailed;
        }
        Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime.Directory());
        Lab.SetEnvironment(Environment);
    }
    const QString Program = FindProgram(Options.Command.constFirst(), Environment);
    if (Program.isEmpty()) {
        Say(QStringLiteral("%1: command not found").arg(Options.Command.constFirst()));
        return ExitNotFound;
    }
    if (const int Signal = EndingSignal(false))
        return ExitSignalBase + Signal;

    Say(QStringLiteral("lab %1 is up").arg(Lab.Prefix().chopped(1)));
    QProcess Command;
    Command.setProgram(Program);
    Command.setArguments(Options.Command.mid(1));
    Command.setProcessChannelMode(QProcess::ForwardedChannels);
    Command.setInputChannelMode(QProcess::ForwardedInputChannel);
    if (!Lab.StartInside(Command, Lab.ScannerNamespace())) {
        Say(Lab.ErrorString());
        return ExitCannotRun;
    }

    const QDeadlineTimer Deadline(std::chrono::seconds(Options.LifetimeS));
    while (Command.state() != QProcess::NotRunning && !Command.waitForFinished(PollMs)) {
        // Read what the simulators print, so that their pipes never fill.
        for (const int Host : Hosts)
            Lab.SimulatorOutput(Host);
        if (const int Signal = EndingSignal(true)) {
            StopCommand(Command);
            return ExitSignalBase + Signal;
        }
        if (Deadline.hasExpired()) {
            Say(QStringLiteral("the lab's %1 seconds are up").arg(Options.LifetimeS));
            StopCommand(Command);
            return ExitLifetime;
        }
    }
    if (Command.exitStatus() == QProcess::CrashExit)
        return ExitSignalBase + Command.exitCode();
    return Command.exitCode();
}

} // namespace

void CatchLabSignals()
{
    for (const int Signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction Previous = {};
        ::sigaction(Signal, nullptr, &Previous);
        // A signal ignored from the start stays ignored, as in a shell.
        if (Signal != SIGTERM && Previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction Action = {};
        Action.sa_handler = OnSignal;
        sigemptyset(&Action.sa_mask);
        Action.sa_flags = SA_RESTART;
        ::sigaction(Signal, &Action, nullptr);
    }
}

int RunLab(const TLabRunOptions &Options)
{
    TRuntimeDirectory Runtime;
    int Status = 0;
    bool Made = false;
    {
        TNetworkLab Lab(Options.Family);
        Made = Lab.IsValid();
        Status = RunInLab(Lab, Options, Runtime);
        // What the command left running there, such as a browser it opened.
        if (Made)
            Lab.EndProcessesInside();
    }
    if (Made)
        Say(QStringLiteral("lab removed"));
    return Status;
}
