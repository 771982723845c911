#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

#include <sys/types.h>

class QProcess;

// A user account of this machine, looked up without the shared buffer of getpwuid.
struct TUserAccount
{
    uid_t Uid = 0;
    gid_t Gid = 0;
    QByteArray Name;
};
[[nodiscard]] std::optional<TUserAccount> LookUpAccount(uint Uid);

// A throw-away lab of network namespaces in which real datagrams reach the
// device simulator: one scanner namespace, and simulated hosts each joined
// to it by a veth pair and able to run the simulator. Nothing reaches the
// machine's own network. Needs root; everything it made is removed again
// by the destructor, and labs of processes that were killed by the next lab
// of the same family.
class TNetworkLab
{
public:
    // A lab for tests, one of many in a process: zl<pid>-<n>-s and
    // zl<pid>-<n>-h<i>. Makes the scanner namespace (loopback up,
    // reverse-path filter off).
    TNetworkLab();
    // The one lab of a program: <Family><pid>-scanner and
    // <Family><pid>-<host name>.
    explicit TNetworkLab(const QString &Family);
    // Leaves the lab, stops every simulator and deletes every namespace.
    ~TNetworkLab();
    Q_DISABLE_COPY_MOVE(TNetworkLab)

    [[nodiscard]] bool IsValid() const { return Valid; }
    // The first thing that went wrong.
    [[nodiscard]] QString ErrorString() const { return Error; }

    // Processes the lab starts run as this user, with its groups; by
    // default as root. Fails for a user the system does not know.
    bool SetUser(uint Uid);
    // Processes the lab starts get exactly this environment; by default
    // this process's.
    void SetEnvironment(const QProcessEnvironment &Environment);
    // By default the simulator built with the project.
    void SetSimulatorProgram(const QString &Program);

    // A new host joined to the scanner by a veth pair. Addresses like
    // "10.201.1.1/24"; an empty ScannerAddress leaves the scanner's side of
    // the pair without IPv4. Name names its namespace (default h<index>).
    // Returns the host's index, or -1.
    int AddHost(const QString &ScannerAddress, const QString &HostAddress, const QString &Name = QString());
    // Runs zev-device-sim inside the host with these arguments and waits
    // (about five seconds at most) until it listens.
    bool StartSimulator(int Host, const QStringList &Arguments);
    // The "done" lines the host's simulator has printed so far.
    QStringList SimulatorOutput(int Host);
    [[nodiscard]] bool SimulatorRunning(int Host) const;
    void StopSimulator(int Host);
    // Removes the host's veth pair while things run.
    bool DeleteHostLink(int Host);

    // Starts Process (program and arguments set) inside Namespace, as the
    // lab's user with the lab's environment. It is killed if this thread
    // ends first.
    bool StartInside(QProcess &Process, const QString &Namespace);
    // Ends every process still inside the lab's namespaces, whoever started
    // it: asked first, killed after a few seconds.
    void EndProcessesInside();

    // Moves the calling thread into the scanner namespace; threads it
    // creates afterwards start there too. Call it on the main thread before
    // the code under test makes its threads.
    bool Enter();
    // Back to the namespace the lab was made in.
    void Leave();

    // The namespaces' common prefix, such as zdemo-1234-.
    [[nodiscard]] QString Prefix() const { return NamePrefix; }
    [[nodiscard]] QString ScannerNamespace() const { return Scanner; }
    [[nodiscard]] QString HostNamespace(int Host) const;
    // The name of the host's link on the scanner's side.
    [[nodiscard]] QString ScannerInterface(int Host) const;

    // In CI a lab that cannot be made fails the test instead of skipping it.
    [[nodiscard]] static bool Required();

private:
    struct THost
    {
        QString Namespace;
        std::unique_ptr<QProcess> Simulator;
        QStringList DoneLines;
    };

    struct TUser
    {
        uid_t Uid = 0;
        gid_t Gid = 0;
        std::vector<gid_t> Groups;
    };

    TNetworkLab(const QString &LabPrefix, const QString &ScannerName, const QString &AbandonedPattern);
    bool Ip(const QStringList &Arguments);
    bool Sysctl(const QString &Namespace, const QStringList &Settings);
    bool Fail(const QString &Message);
    [[nodiscard]] bool ValidHost(int Host) const;
    void ReadSimulator(THost &Host);
    [[nodiscard]] QList<qint64> ProcessesInside() const;

    QString Scanner;
    QString NamePrefix;
    std::vector<THost> Hosts;
    // Every namespace made so far, deleted by the destructor.
    QStringList Namespaces;
    std::optional<TUser> User;
    std::optional<QProcessEnvironment> Environment;
    QString SimulatorProgram;
    int OriginalNamespace = -1;
    bool Entered = false;
    bool Valid = false;
    QString Error;
};
