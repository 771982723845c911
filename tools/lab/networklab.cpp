/*
 * Builds and tears down a lab of Linux network namespaces by running the ip and sysctl tools. The
 * constructor first removes labs whose owning process is gone and then makes the scanner
 * namespace; AddHost adds a host namespace joined to it by a veth pair, StartSimulator launches
 * the simulator in a host and waits for its ready line, and StartInside runs any QProcess in a
 * namespace, optionally as another user. Namespaces lists every namespace made, scanner first, and
 * the destructor stops the simulators and deletes the namespaces in reverse. Error keeps only the
 * first failure; Enter and Leave move the calling thread itself into the scanner namespace and
 * back.
 */
#include "networklab.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each ip call gets ten seconds, a simulator five to print its ready line, and a stop three before
// the kill.
constexpr int IpTimeoutMs = 10'000;
constexpr int ReadyTimeoutMs = 5'000;
constexpr int StopTimeoutMs = 3'000;
constexpr int EndPollMs = 100;

// Where ip netns add binds named namespaces; the file of a name there identifies its namespace.
const QString NamespaceDirectory = QStringLiteral("/run/netns");
// Every host's end of its veth pair has this same name, each in its own namespace, where it does
// not clash.
const QString HostLink = QStringLiteral("lab0");

// An atomic increment, so constructions running at the same time still take distinct numbers and
// two labs of one process get different names.
std::atomic<int> NextLab{0};

QString SystemError()
{
    // Reads errno when called, so it must come straight after the failing call.
    return qt_error_string(errno);
}

// EPERM means the process exists but belongs to another user, so it counts as alive.
bool ProcessAlive(qint64 Pid)
{
    // kill() with 0 or less would ask about process groups instead.
    return Pid > 0 && (::kill(pid_t(Pid), 0) == 0 || errno == EPERM);
}

// A process is inside a namespace when its network namespace is the one
// the name is bound to, as `ip netns pids` finds it. This process is left out.
QList<qint64> ProcessesIn(const QStringList &Namespaces)
{
    // A namespace is known by the device and inode of its bound file; a name whose file is gone is
    // skipped, and with none left nothing is scanned.
    QList<QPair<dev_t, ino_t>> Inside;
    for (const QString &Namespace : Namespaces) {
        struct stat Status = {};
        if (::stat(QFile::encodeName(NamespaceDirectory + u'/' + Namespace).constData(), &Status) == 0)
            Inside.append({Status.st_dev, Status.st_ino});
    }
    QList<qint64> Pids;
    if (Inside.isEmpty())
        return Pids;
    // Left out so that the callers, which kill what they find, never signal this process itself.
    const qint64 Own = QCoreApplication::applicationPid();
    const QStringList Entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &Entry : Entries) {
        bool IsPid = false;
        const qint64 Pid = Entry.toLongLong(&IsPid);
        struct stat Status = {};
        // Only numeric /proc entries are processes; one that ended between the listing and the
        // stat fails the stat and is skipped.
        if (!IsPid || Pid == Own ||
            ::stat(QFile::encodeName(QStringLiteral("/proc/%1/ns/net").arg(Pid)).constData(), &Status) != 0)
            continue;
        if (Inside.contains(QPair<dev_t, ino_t>{Status.st_dev, Status.st_ino}))
            Pids.append(Pid);
    }
    return Pids;
}

// A crashed test or a killed program leaves its namespaces behind; they
// would stay until reboot. LabName's first group is the owner's process id.
void RemoveAbandonedLabs(const QRegularExpression &LabName)
{
    // AllEntries with System lists every kind of file in the folder, whatever type stat reports
    // for a bound namespace.
    const QStringList Entries =
        QDir(NamespaceDirectory).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &Entry : Entries) {
        const QRegularExpressionMatch Match = LabName.match(Entry);
        // A name that matches but whose owner still runs belongs to a live lab and is left alone;
        // e.g. zlab-4242-office is removed only when no process 4242 exists.
        if (!Match.hasMatch() || ProcessAlive(Match.captured(1).toLongLong()))
            continue;
        // What still runs there, a program's window say, would keep the namespace alive.
        const QList<qint64> Left = ProcessesIn({Entry});
        for (const qint64 Pid : Left)
            ::kill(pid_t(Pid), SIGKILL);
        // ip's status is not checked here; a namespace that stays is found again by the next lab
        // made with the same pattern.
        QProcess::execute(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("delete"), Entry});
    }
}

} // namespace

// Names look like zl4242-0-s for the scanner and zl4242-0-h1 for a host given no name; the counter
// lets one process hold several labs, and only names of exactly this form count as abandoned.
TNetworkLab::TNetworkLab()
    : TNetworkLab(QStringLiteral("zl%1-%2-").arg(QCoreApplication::applicationPid()).arg(NextLab++),
                  QStringLiteral("s"), QStringLiteral("^zl(\\d+)-\\d+-(s|h\\d+)$"))
{}

// Names look like zlab-4242-scanner and zlab-4242-office; with no counter a process has one set of
// names per family, and the abandoned-lab pattern matches any name beginning with Family, digits
// and a dash.
TNetworkLab::TNetworkLab(const QString &Family)
    : TNetworkLab(Family + QString::number(QCoreApplication::applicationPid()) + u'-',
                  QStringLiteral("scanner"),
                  u'^' + QRegularExpression::escape(Family) + QStringLiteral("(\\d+)-"))
{}

TNetworkLab::TNetworkLab(const QString &LabPrefix, const QString &ScannerName,
                         const QString &AbandonedPattern)
    : Scanner(LabPrefix + ScannerName)
    , NamePrefix(LabPrefix)
    , SimulatorProgram(QStringLiteral(ZEV_DEVICE_SIM_PATH))
{
    // Without root, Valid stays false and Error says why; nothing is created or removed.
    if (::geteuid() != 0) {
        Fail(QStringLiteral("network namespaces need root"));
        return;
    }
    // Cleanup runs before this lab's own namespaces exist and touches only names of the same
    // scheme.
    RemoveAbandonedLabs(QRegularExpression(AbandonedPattern));
    // Kept open for Leave; thread-self because setns in Enter changes only the calling thread's
    // namespace.
    OriginalNamespace = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (OriginalNamespace < 0) {
        Fail(QStringLiteral("cannot open this thread's network namespace: ") + SystemError());
        return;
    }
    // Listed before it is created, so the destructor deletes it even when a later step fails; a
    // delete of a namespace that never came to be only makes ip fail, and that result is not
    // checked.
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
    // Back in this thread's own namespace before the lab's are deleted; failing to return aborts
    // the program.
    Leave();
    // The simulators are stopped first so that no process of theirs keeps a host namespace in use.
    for (int Host = 0; Host < int(Hosts.size()); ++Host)
        StopSimulator(Host);
    // Hosts first: deleting a namespace takes its veth ends, and so the pairs, with it.
    for (auto Namespace = Namespaces.crbegin(); Namespace != Namespaces.crend(); ++Namespace)
        QProcess::execute(QStringLiteral("ip"),
                          {QStringLiteral("netns"), QStringLiteral("delete"), *Namespace});
    if (OriginalNamespace >= 0)
        ::close(OriginalNamespace);
}

std::optional<TUserAccount> LookUpAccount(uint Uid)
{
    // getpwuid_r fills a caller's buffer; on ERANGE it is doubled from 4096 bytes up to 1048576,
    // after which ERANGE counts as a failure.
    std::vector<char> Buffer(4096);
    passwd Entry{};
    passwd *Found = nullptr;
    int Error = 0;
    while ((Error = ::getpwuid_r(uid_t(Uid), &Entry, Buffer.data(), Buffer.size(), &Found)) == ERANGE &&
           Buffer.size() < size_t(1024) * 1024)
        Buffer.resize(Buffer.size() * 2);
    // Error 0 with Found null means there is no such user.
    if (Error != 0 || Found == nullptr)
        return std::nullopt;
    // The name is copied because Entry's strings point into Buffer, which ends with this function.
    return TUserAccount{Entry.pw_uid, Entry.pw_gid, QByteArray(Entry.pw_name)};
}

bool TNetworkLab::SetUser(uint Uid)
{
    const std::optional<TUserAccount> Account = LookUpAccount(Uid);
    if (!Account)
        return Fail(QStringLiteral("there is no user with id %1").arg(Uid));
    TUser NewUser;
    NewUser.Uid = Account->Uid;
    NewUser.Gid = Account->Gid;
    // getgrouplist returns -1 when the array is too small and sets Count to the number needed, so
    // the array is grown to that; after success Count is the real number of groups and the array
    // is cut to it.
    int Count = 16;
    NewUser.Groups.resize(size_t(Count));
    while (::getgrouplist(Account->Name.constData(), Account->Gid, NewUser.Groups.data(), &Count) < 0)
        NewUser.Groups.resize(size_t(Count));
    NewUser.Groups.resize(size_t(Count));
    // User changes only once the account and groups are known, so a failed call leaves the
    // previous user in place.
    User = std::move(NewUser);
    return true;
}

void TNetworkLab::SetEnvironment(const QProcessEnvironment &NewEnvironment)
{
    // StartInside applies it to every process started afterwards, not to those already running.
    Environment = NewEnvironment;
}

void TNetworkLab::SetSimulatorProgram(const QString &Program)
{
    SimulatorProgram = Program;
}

int TNetworkLab::AddHost(const QString &ScannerAddress, const QString &HostAddress, const QString &Name)
{
    if (!Valid) {
        Fail(QStringLiteral("AddHost on a lab that could not be made"));
        return -1;
    }
    // The index returned is the host's position in Hosts and names its scanner-side interface
    // lab<index>.
    const int Index = int(Hosts.size());
    THost Host;
    // An empty Name gives h<index>, e.g. prefix zl4242-0- and index 2 give zl4242-0-h2.
    Host.Namespace = NamePrefix + (Name.isEmpty() ? QString(u'h' + QString::number(Index)) : Name);
    // Recorded and listed before any ip call, so a half-built host is still torn down by the
    // destructor; a failed AddHost still uses up its index.
    Hosts.push_back(std::move(Host));
    const QString &Namespace = Hosts.back().Namespace;
    Namespaces.append(Namespace);
    const QString Link = ScannerInterface(Index);

    const QString N = QStringLiteral("-n");
    const QString Up = QStringLiteral("up");
    // The veth pair is made from inside the scanner and its peer end is moved straight into the
    // host namespace as lab0.
    bool Ok = Ip({QStringLiteral("netns"), QStringLiteral("add"), Namespace}) &&
              Ip({N, Namespace, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), Up}) &&
              Ip({N, Scanner, QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("name"), Link,
                  QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                  QStringLiteral("name"), HostLink, QStringLiteral("netns"), Namespace}) &&
              Sysctl(Scanner, {QStringLiteral("net.ipv4.conf.%1.rp_filter=0").arg(Link)});
    // An empty address skips this step and leaves that end without an address.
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
    // On failure the host stays in Hosts and Namespaces, and Error holds the first failing
    // command.
    return Ok ? Index : -1;
}

bool TNetworkLab::StartSimulator(int Host, const QStringList &Arguments)
{
    if (!ValidHost(Host))
        return Fail(QStringLiteral("StartSimulator: there is no host %1").arg(Host));
    if (SimulatorProgram.isEmpty())
        return Fail(QStringLiteral("built without the device simulator"));
    // A simulator already running on this host is stopped first, so a host has at most one.
    StopSimulator(Host);

    auto Process = std::make_unique<QProcess>();
    Process->setProgram(SimulatorProgram);
    Process->setArguments(Arguments);
    // Its log and errors go where the test's own output goes.
    Process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A simulator must not outlive a test that crashed.
    if (!StartInside(*Process, Hosts[Host].Namespace))
        return false;

    // The simulator announces itself with a first line starting with "ready "; the loop waits for
    // a whole line, the process's end or the deadline, whichever comes first.
    const QDeadlineTimer Deadline(ReadyTimeoutMs);
    while (!Process->canReadLine() && Process->state() != QProcess::NotRunning && !Deadline.hasExpired())
        Process->waitForReadyRead(int(Deadline.remainingTime()));
    const QByteArray Line = Process->canReadLine() ? Process->readLine().trimmed() : QByteArray();
    // Anything else on the first line, nothing included, counts as a failed start, and the process
    // is killed rather than kept.
    if (!Line.startsWith("ready ")) {
        const QString Reason = Process->state() == QProcess::NotRunning
                                   ? QStringLiteral("it ended with exit code %1").arg(Process->exitCode())
                                   : QStringLiteral("it was not ready within %1 ms").arg(ReadyTimeoutMs);
        Process->kill();
        Process->waitForFinished(StopTimeoutMs);
        return Fail(QStringLiteral("simulator in %1 did not start: %2").arg(Hosts[Host].Namespace, Reason));
    }
    // Only a ready simulator is kept, and its run starts with no done lines.
    Hosts[Host].Simulator = std::move(Process);
    Hosts[Host].DoneLines.clear();
    return true;
}

void TNetworkLab::ReadSimulator(THost &Host)
{
    if (!Host.Simulator)
        return;
    // Pull in what the pipe holds even when no event loop has run.
    while (Host.Simulator->state() == QProcess::Running && Host.Simulator->waitForReadyRead(0)) {
    }
    while (Host.Simulator->canReadLine()) {
        const QByteArray Line = Host.Simulator->readLine().trimmed();
        // Only lines beginning with "done " are kept; the rest are read and dropped so the pipe
        // keeps draining.
        if (Line.startsWith("done "))
            Host.DoneLines.append(QString::fromLatin1(Line));
    }
}

QStringList TNetworkLab::SimulatorOutput(int Host)
{
    if (!ValidHost(Host))
        return {};
    ReadSimulator(Hosts[Host]);
    // Every done line since the simulator started, not only the new ones.
    return Hosts[Host].DoneLines;
}

bool TNetworkLab::SimulatorRunning(int Host) const
{
    return ValidHost(Host) && Hosts[Host].Simulator && Hosts[Host].Simulator->state() != QProcess::NotRunning;
}

void TNetworkLab::StopSimulator(int Host)
{
    if (!ValidHost(Host) || !Hosts[Host].Simulator)
        return;
    QProcess &Process = *Hosts[Host].Simulator;
    // terminate sends SIGTERM; a simulator still running three seconds later gets SIGKILL.
    if (Process.state() != QProcess::NotRunning) {
        Process.terminate();
        if (!Process.waitForFinished(StopTimeoutMs)) {
            Process.kill();
            Process.waitForFinished(StopTimeoutMs);
        }
    }
    // Lines written before the end are collected, so SimulatorOutput still returns them once the
    // process is gone.
    ReadSimulator(Hosts[Host]);
    Hosts[Host].Simulator.reset();
}

bool TNetworkLab::DeleteHostLink(int Host)
{
    if (!ValidHost(Host))
        return Fail(QStringLiteral("DeleteHostLink: there is no host %1").arg(Host));
    // Deleting the scanner's end removes the whole pair, which cuts the host off while its
    // namespace and simulator stay.
    return Ip({QStringLiteral("-n"), Scanner, QStringLiteral("link"), QStringLiteral("delete"),
               ScannerInterface(Host)});
}

bool TNetworkLab::StartInside(QProcess &Process, const QString &Namespace)
{
    const QByteArray Path = QFile::encodeName(NamespaceDirectory + u'/' + Namespace);
    const int Target = ::open(Path.constData(), O_RDONLY | O_CLOEXEC);
    if (Target < 0)
        return Fail(QStringLiteral("cannot open %1: %2").arg(QFile::decodeName(Path), SystemError()));
    if (Environment)
        Process.setProcessEnvironment(*Environment);
    // The child of a threaded process may make system calls only.
    Process.setChildProcessModifier([Target, As = User] {
        bool Ok = ::setns(Target, CLONE_NEWNET) == 0;
        if (Ok && As)
            Ok = ::setgroups(As->Groups.size(), As->Groups.data()) == 0 && ::setgid(As->Gid) == 0 &&
                 ::setuid(As->Uid) == 0;
        // After the change of user, which clears it.
        Ok = Ok && ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0;
        if (!Ok) {
            static constexpr char Message[] = "network lab: cannot enter the namespace as its user\n";
            // Only write is used here, and status 127 ends the child before the program is run.
            [[maybe_unused]] const ssize_t Written = ::write(STDERR_FILENO, Message, sizeof Message - 1);
            ::_exit(127);
        }
    });
    // The descriptor is closed once start has forked; O_CLOEXEC keeps the child's copy out of the
    // program it runs.
    Process.start();
    ::close(Target);
    if (!Process.waitForStarted())
        return Fail(QStringLiteral("cannot start %1: %2").arg(Process.program(), Process.errorString()));
    return true;
}

QList<qint64> TNetworkLab::ProcessesInside() const
{
    return ProcessesIn(Namespaces);
}

void TNetworkLab::EndProcessesInside()
{
    // SIGTERM to all, then polling every 100 ms for up to three seconds, then SIGKILL to whatever
    // is left, including processes that appeared meanwhile.
    const QList<qint64> Pids = ProcessesInside();
    for (const qint64 Pid : Pids)
        ::kill(pid_t(Pid), SIGTERM);
    const QDeadlineTimer Deadline(StopTimeoutMs);
    while (!ProcessesInside().isEmpty() && !Deadline.hasExpired())
        QThread::msleep(EndPollMs);
    const QList<qint64> Left = ProcessesInside();
    for (const qint64 Pid : Left)
        ::kill(pid_t(Pid), SIGKILL);
}

bool TNetworkLab::Enter()
{
    if (!Valid)
        return Fail(QStringLiteral("Enter on a lab that could not be made"));
    const QByteArray Path = QFile::encodeName(NamespaceDirectory + u'/' + Scanner);
    const int Namespace = ::open(Path.constData(), O_RDONLY | O_CLOEXEC);
    if (Namespace < 0)
        return Fail(QStringLiteral("cannot open %1: %2").arg(QFile::decodeName(Path), SystemError()));
    // setns changes only the calling thread; the process's other threads keep their namespace.
    const bool Ok = ::setns(Namespace, CLONE_NEWNET) == 0;
    // errno is saved before close can overwrite it.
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
    // Failing to return would leave the thread in a lab about to be deleted, so the program stops
    // instead.
    if (::setns(OriginalNamespace, CLONE_NEWNET) != 0)
        qFatal("cannot go back to the original network namespace: %s", qPrintable(SystemError()));
    Entered = false;
}

QString TNetworkLab::HostNamespace(int Host) const
{
    return ValidHost(Host) ? Hosts[Host].Namespace : QString();
}

QString TNetworkLab::ScannerInterface(int Host) const
{
    // lab0 for the first host, and so on; it lives in the scanner namespace, apart from the host
    // end also named lab0 in the host's.
    return QStringLiteral("lab%1").arg(Host);
}

bool TNetworkLab::Required()
{
    // True only for CI set to true in any case, or to 1; unset or other values give false.
    const QString CI = qEnvironmentVariable("CI");
    return CI.compare(u"true", Qt::CaseInsensitive) == 0 || CI == u"1";
}

bool TNetworkLab::Ip(const QStringList &Arguments)
{
    QProcess Process;
    Process.start(QStringLiteral("ip"), Arguments);
    // A timeout, a crash or a nonzero status all fail; ip's standard error, or Qt's error text
    // when ip wrote nothing, goes into the message after the command line.
    const bool Finished = Process.waitForFinished(IpTimeoutMs);
    if (Finished && Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0)
        return true;
    const QString Output = QString::fromLocal8Bit(Process.readAllStandardError()).trimmed();
    return Fail(QStringLiteral("ip %1: %2")
                    .arg(Arguments.join(u' '), Output.isEmpty() ? Process.errorString() : Output));
}

bool TNetworkLab::Sysctl(const QString &Namespace, const QStringList &Settings)
{
    // sysctl runs inside Namespace through ip netns exec, so the network settings are written
    // there; -q hides the echo and -w writes each NAME=VALUE.
    return Ip(QStringList{QStringLiteral("netns"), QStringLiteral("exec"), Namespace,
                          QStringLiteral("sysctl"), QStringLiteral("-q"), QStringLiteral("-w")} +
              Settings);
}

bool TNetworkLab::Fail(const QString &Message)
{
    // Only the first error is kept, so a failure later in cleanup does not hide the cause; always
    // false, so callers can return it directly.
    if (Error.isEmpty())
        Error = Message;
    return false;
}

bool TNetworkLab::ValidHost(int Host) const
{
    return Host >= 0 && Host < int(Hosts.size());
}
