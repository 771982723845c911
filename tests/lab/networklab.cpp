/*
 * Builds a disposable network of Linux namespaces by running the ip tool: one scanner namespace,
 * plus one host namespace per AddHost joined to it by a veth pair. Each host can run the device
 * simulator under ip netns exec. StartSimulator waits for its "ready " line, and later reads
 * collect its "done " lines. Enter moves the calling thread into the scanner namespace, and Leave,
 * also run by the destructor, returns it through the descriptor opened at construction. Every
 * failure goes through Fail, which keeps only the first message, and Valid gates AddHost and
 * Enter.
 */
#include "networklab.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Upper bound on any single ip command.
constexpr int IpTimeoutMs = 10'000;
// How long StartSimulator waits for the simulator's first line.
constexpr int ReadyTimeoutMs = 5'000;
// Wait after terminate and again after kill when stopping a simulator.
constexpr int StopTimeoutMs = 3'000;

const QString NamespaceDirectory = QStringLiteral("/run/netns");
const QString HostLink = QStringLiteral("lab0");

// Numbers the labs made in this process, so two labs in one process never share a prefix.
std::atomic<int> NextLab{0};

QString SystemError()
{
    return qt_error_string(errno);
}

// EPERM means the process exists but may not be signalled, so it still counts as alive.
bool ProcessAlive(qint64 Pid)
{
    // kill() with 0 or less would ask about process groups instead.
    return Pid > 0 && (::kill(pid_t(Pid), 0) == 0 || errno == EPERM);
}

// A crashed test leaves its namespaces behind; they would stay until reboot.
void RemoveAbandonedLabs()
{
    // Matches names such as "zl4242-0-s" or "zl4242-0-h1", and captures the owning process id,
    // 4242 here.
    static const QRegularExpression LabName(QStringLiteral("^zl(\\d+)-\\d+-(s|h\\d+)$"));
    const QStringList Entries =
        QDir(NamespaceDirectory).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &Entry : Entries) {
        const QRegularExpressionMatch Match = LabName.match(Entry);
        // Only namespaces whose owning process is gone are deleted, so labs of other running tests
        // stay.
        if (Match.hasMatch() && !ProcessAlive(Match.captured(1).toLongLong()))
            QProcess::execute(QStringLiteral("ip"),
                              {QStringLiteral("netns"), QStringLiteral("delete"), Entry});
    }
}

} // namespace

TNetworkLab::TNetworkLab()
{
    // With process id 1234 and a first lab, Prefix is "zl1234-0-" and the scanner namespace is
    // "zl1234-0-s".
    Prefix = QStringLiteral("zl%1-%2-").arg(QCoreApplication::applicationPid()).arg(NextLab++);
    Scanner = Prefix + u's';
    if (::geteuid() != 0) {
        Fail(QStringLiteral("network namespaces need root"));
        return;
    }
    RemoveAbandonedLabs();
    // The descriptor is kept so Leave can return. /proc/thread-self is used because setns changes
    // only the calling thread.
    OriginalNamespace = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (OriginalNamespace < 0) {
        Fail(QStringLiteral("cannot open this thread's network namespace: ") + SystemError());
        return;
    }
    // The name is recorded before creation so the destructor deletes it even if a later step
    // fails.
    Namespaces.append(Scanner);
    // Without the reverse-path filter, broadcasts from hosts on a foreign
    // subnet are accepted, as on a real network.
    Valid = Ip({QStringLiteral("netns"), QStringLiteral("add"), Scanner}) &&
            Ip({QStringLiteral("-n"), Scanner, QStringLiteral("link"), QStringLiteral("set"),
                QStringLiteral("lo"), QStringLiteral("up")}) &&
            Sysctl(Scanner, {QStringLiteral("net.ipv4.conf.all.rp_filter=0"),
                             QStringLiteral("net.ipv4.conf.default.rp_filter=0")});
}

TNetworkLab::~TNetworkLab()
{
    // The thread goes back to its own namespace before the lab's namespaces are deleted.
    Leave();
    // Simulators are stopped while their namespaces still exist.
    for (int Host = 0; Host < int(Hosts.size()); ++Host)
        StopSimulator(Host);
    // Hosts first: deleting a namespace takes its veth ends, and so the pairs, with it.
    for (auto Namespace = Namespaces.crbegin(); Namespace != Namespaces.crend(); ++Namespace)
        QProcess::execute(QStringLiteral("ip"),
                          {QStringLiteral("netns"), QStringLiteral("delete"), *Namespace});
    if (OriginalNamespace >= 0)
        ::close(OriginalNamespace);
}

// Returns the new host's index, or -1 on failure. An empty address skips assigning that side.
int TNetworkLab::AddHost(const QString &ScannerAddress, const QString &HostAddress)
{
    if (!Valid) {
        Fail(QStringLiteral("AddHost on a lab that could not be made"));
        return -1;
    }
    const int Index = int(Hosts.size());
    THost Host;
    Host.Namespace = Prefix + u'h' + QString::number(Index);
    // The entry and its namespace are registered before any ip command, so a host that fails
    // partway still takes its index and is still deleted by the destructor.
    Hosts.push_back(std::move(Host));
    const QString &Namespace = Hosts.back().Namespace;
    Namespaces.append(Namespace);
    // Host 1's scanner-side end is "lab1". The host side is always "lab0", which does not clash
    // because each host has its own namespace.
    const QString Link = ScannerInterface(Index);

    const QString N = QStringLiteral("-n");
    const QString Up = QStringLiteral("up");
    // The veth pair is created in the scanner namespace with its peer moved straight into the host
    // namespace. Reverse-path filtering is then turned off on the new scanner-side link too.
    bool Ok = Ip({QStringLiteral("netns"), QStringLiteral("add"), Namespace}) &&
              Ip({N, Namespace, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), Up}) &&
              Ip({N, Scanner, QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("name"), Link,
                  QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                  QStringLiteral("name"), HostLink, QStringLiteral("netns"), Namespace}) &&
              Sysctl(Scanner, {QStringLiteral("net.ipv4.conf.%1.rp_filter=0").arg(Link)});
    if (Ok && !ScannerAddress.isEmpty())
        Ok = Ip({N, Scanner, QStringLiteral("address"), QStringLiteral("add"), ScannerAddress,
                 QStringLiteral("dev"), Link});
    if (Ok && !HostAddress.isEmpty())
        Ok = Ip({N, Namespace, QStringLiteral("address"), QStringLiteral("add"), HostAddress,
                 QStringLiteral("dev"), HostLink});
    // The host's default route lets its limited broadcasts leave; the
    // scanner gets none, so nothing it sends can find a way out of the lab.
    Ok = Ok && Ip({N, Scanner, QStringLiteral("link"), QStringLiteral("set"), Link, Up}) &&
         Ip({N, Namespace, QStringLiteral("link"), QStringLiteral("set"), HostLink, Up}) &&
         Ip({N, Namespace, QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
             QStringLiteral("dev"), HostLink});
    return Ok ? Index : -1;
}

bool TNetworkLab::StartSimulator(int Host, const QStringList &Arguments)
{
    if (!ValidHost(Host))
        return Fail(QStringLiteral("StartSimulator: there is no host %1").arg(Host));
    // An empty path means the build has no simulator.
    const QString Simulator = QStringLiteral(ZEV_DEVICE_SIM_PATH);
    if (Simulator.isEmpty())
        return Fail(QStringLiteral("built without the device simulator"));
    // Any simulator already running on this host is stopped first.
    StopSimulator(Host);

    auto Process = std::make_unique<QProcess>();
    Process->setProgram(QStringLiteral("ip"));
    Process->setArguments(
        QStringList{QStringLiteral("netns"), QStringLiteral("exec"), Hosts[Host].Namespace, Simulator} +
        Arguments);
    // Its log and errors go where the test's own output goes.
    Process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A simulator must not outlive a test that crashed.
    Process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    Process->start();

    // Waits until one full line is available, the process has ended, or 5 s have passed.
    const QDeadlineTimer Deadline(ReadyTimeoutMs);
    while (!Process->canReadLine() && Process->state() != QProcess::NotRunning && !Deadline.hasExpired())
        Process->waitForReadyRead(int(Deadline.remainingTime()));
    const QByteArray Line = Process->canReadLine() ? Process->readLine().trimmed() : QByteArray();
    // The simulator's first line must begin with "ready ", or the start counts as failed and the
    // process is killed.
    if (!Line.startsWith("ready ")) {
        const QString Reason = Process->state() == QProcess::NotRunning
                                   ? QStringLiteral("it ended with exit code %1").arg(Process->exitCode())
                                   : QStringLiteral("it was not ready within %1 ms").arg(ReadyTimeoutMs);
        Process->kill();
        Process->waitForFinished(StopTimeoutMs);
        return Fail(QStringLiteral("simulator in host %1 did not start: %2").arg(Host).arg(Reason));
    }
    Hosts[Host].Simulator = std::move(Process);
    // "done " lines from an earlier run on this host are dropped.
    Hosts[Host].DoneLines.clear();
    return true;
}

// Keeps only lines beginning with "done ", and discards all other lines.
void TNetworkLab::ReadSimulator(THost &Host)
{
    if (!Host.Simulator)
        return;
    // Pull in what the pipe holds even when no event loop has run.
    while (Host.Simulator->state() == QProcess::Running && Host.Simulator->waitForReadyRead(0)) {
    }
    while (Host.Simulator->canReadLine()) {
        const QByteArray Line = Host.Simulator->readLine().trimmed();
        if (Line.startsWith("done "))
            Host.DoneLines.append(QString::fromLatin1(Line));
    }
}

// Returns every "done " line since the last StartSimulator, including lines from a simulator that
// has since stopped.
QStringList TNetworkLab::SimulatorOutput(int Host)
{
    if (!ValidHost(Host))
        return {};
    ReadSimulator(Hosts[Host]);
    return Hosts[Host].DoneLines;
}

bool TNetworkLab::SimulatorRunning(int Host) const
{
    return ValidHost(Host) && Hosts[Host].Simulator && Hosts[Host].Simulator->state() != QProcess::NotRunning;
}

// Sends a terminate first, then kills the process if it has not ended within 3 s.
void TNetworkLab::StopSimulator(int Host)
{
    if (!ValidHost(Host) || !Hosts[Host].Simulator)
        return;
    QProcess &Process = *Hosts[Host].Simulator;
    if (Process.state() != QProcess::NotRunning) {
        Process.terminate();
        if (!Process.waitForFinished(StopTimeoutMs)) {
            Process.kill();
            Process.waitForFinished(StopTimeoutMs);
        }
    }
    // A final read keeps "done " lines the simulator wrote just before it ended.
    ReadSimulator(Hosts[Host]);
    Hosts[Host].Simulator.reset();
}

// Deleting the scanner-side end removes the whole veth pair, which cuts the host off from the
// scanner.
bool TNetworkLab::DeleteHostLink(int Host)
{
    if (!ValidHost(Host))
        return Fail(QStringLiteral("DeleteHostLink: there is no host %1").arg(Host));
    return Ip({QStringLiteral("-n"), Scanner, QStringLiteral("link"), QStringLiteral("delete"),
               ScannerInterface(Host)});
}

bool TNetworkLab::Enter()
{
    if (!Valid)
        return Fail(QStringLiteral("Enter on a lab that could not be made"));
    // ip netns add keeps each named namespace under /run/netns, so it can be opened there by name.
    const QByteArray Path = QFile::encodeName(NamespaceDirectory + u'/' + Scanner);
    const int Namespace = ::open(Path.constData(), O_RDONLY | O_CLOEXEC);
    if (Namespace < 0)
        return Fail(QStringLiteral("cannot open %1: %2").arg(QFile::decodeName(Path), SystemError()));
    const bool Ok = ::setns(Namespace, CLONE_NEWNET) == 0;
    // errno is read before close, which could change it.
    const QString Reason = SystemError();
    ::close(Namespace);
    if (!Ok)
        return Fail(QStringLiteral("cannot enter %1: %2").arg(Scanner, Reason));
    Entered = true;
    return true;
}

void TNetworkLab::Leave()
{
    if (!Entered)
        return;
    // Carrying on in the wrong namespace would leave the rest of the process on the lab's network,
    // so the process stops instead.
    if (::setns(OriginalNamespace, CLONE_NEWNET) != 0)
        qFatal("cannot go back to the original network namespace: %s", qPrintable(SystemError()));
    Entered = false;
}

QString TNetworkLab::HostNamespace(int Host) const
{
    return ValidHost(Host) ? Hosts[Host].Namespace : QString();
}

// Builds the name from the number alone, without checking that the host exists.
QString TNetworkLab::ScannerInterface(int Host) const
{
    return QStringLiteral("lab%1").arg(Host);
}

// A lab counts as required when CI is "true" in any case, or "1".
bool TNetworkLab::Required()
{
    const QString CI = qEnvironmentVariable("CI");
    return CI.compare(u"true", Qt::CaseInsensitive) == 0 || CI == u"1";
}

// Succeeds only on a normal exit with code 0 within 10 s. Otherwise the error message uses ip's
// standard error, or the process error when that is empty.
bool TNetworkLab::Ip(const QStringList &Arguments)
{
    QProcess Process;
    Process.start(QStringLiteral("ip"), Arguments);
    const bool Finished = Process.waitForFinished(IpTimeoutMs);
    if (Finished && Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0)
        return true;
    const QString Output = QString::fromLocal8Bit(Process.readAllStandardError()).trimmed();
    return Fail(QStringLiteral("ip %1: %2")
                    .arg(Arguments.join(u' '), Output.isEmpty() ? Process.errorString() : Output));
}

bool TNetworkLab::Sysctl(const QString &Namespace, const QStringList &Settings)
{
    return Ip(QStringList{QStringLiteral("netns"), QStringLiteral("exec"), Namespace,
                          QStringLiteral("sysctl"), QStringLiteral("-q"), QStringLiteral("-w")} +
              Settings);
}

// Only the first failure is kept as the error, and later ones are ignored. The return value is
// always false, so callers can return it directly.
bool TNetworkLab::Fail(const QString &Message)
{
    if (Error.isEmpty())
        Error = Message;
    return false;
}

bool TNetworkLab::ValidHost(int Host) const
{
    return Host >= 0 && Host < int(Hosts.size());
}

// A sleep is inserted before each device whose index is a nonzero multiple of Chunk. With Chunk 3,
// the pauses come before devices 3, 6, 9 and so on.
QStringList PacedBurstArguments(int Devices, int Chunk, int PauseMs)
{
    QStringList Arguments{QStringLiteral("--generate"), QString::number(Devices)};
    for (int Device = 0; Device < Devices; ++Device) {
        if (Device > 0 && Device % Chunk == 0)
            Arguments << QStringLiteral("--send") << QStringLiteral("sleep:%1").arg(PauseMs);
        Arguments << QStringLiteral("--send") << QStringLiteral("device:%1").arg(Device);
    }
    return Arguments;
}
