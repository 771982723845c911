#pragma once

#include <QString>
#include <QStringList>
#include <QTest>
#include <QtGlobal>

#include <memory>
#include <vector>

class QProcess;

// A throw-away lab of network namespaces for tests that send real
// datagrams: one scanner namespace, and simulated hosts each joined to it by
// a veth pair and able to run the device simulator. Nothing reaches the
// machine's own network. Needs root; everything it made is removed again
// by the destructor, and labs of crashed processes by the next lab.
class TNetworkLab
{
public:
    // Makes the scanner namespace (loopback up, reverse-path filter off).
    TNetworkLab();
    // Leaves the lab, stops every simulator and deletes every namespace.
    ~TNetworkLab();
    Q_DISABLE_COPY_MOVE(TNetworkLab)

    [[nodiscard]] bool IsValid() const { return Valid; }
    // The first thing that went wrong.
    [[nodiscard]] QString ErrorString() const { return Error; }

    // A new host joined to the scanner by a veth pair. Addresses like
    // "10.201.1.1/24"; an empty ScannerAddress leaves the scanner's side of
    // the pair without IPv4. Returns the host's index, or -1.
    int AddHost(const QString &ScannerAddress, const QString &HostAddress);
    // Runs zev-device-sim inside the host with these arguments and waits
    // (about five seconds at most) until it listens.
    bool StartSimulator(int Host, const QStringList &Arguments);
    // The "done" lines the host's simulator has printed so far.
    QStringList SimulatorOutput(int Host);
    [[nodiscard]] bool SimulatorRunning(int Host) const;
    void StopSimulator(int Host);
    // Removes the host's veth pair while things run.
    bool DeleteHostLink(int Host);

    // Moves the calling thread into the scanner namespace; threads it
    // creates afterwards start there too. Call it on the main thread before
    // the code under test makes its threads.
    bool Enter();
    // Back to the namespace the lab was made in.
    void Leave();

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

    bool Ip(const QStringList &Arguments);
    bool Sysctl(const QString &Namespace, const QStringList &Settings);
    bool Fail(const QString &Message);
    [[nodiscard]] bool ValidHost(int Host) const;
    void ReadSimulator(THost &Host);

    QString Scanner;
    QString Prefix;
    std::vector<THost> Hosts;
    // Every namespace made so far, deleted by the destructor.
    QStringList Namespaces;
    int OriginalNamespace = -1;
    bool Entered = false;
    bool Valid = false;
    QString Error;
};

// Simulator arguments for Devices generated devices answering one probe in
// chunks of Chunk replies, PauseMs apart: as fast as the network allows
// within a chunk, while a reader that is merely slowed down by a busy or
// instrumented processor still keeps up. Replies come in device order.
QStringList PacedBurstArguments(int Devices, int Chunk, int PauseMs);

// Skips the test when the lab cannot be made (not root, no iproute2), or
// fails it where a lab is required.
#define ZEV_REQUIRE_LAB(Lab)                                                                                 \
    do {                                                                                                     \
        if (!(Lab).IsValid()) {                                                                              \
            if (TNetworkLab::Required())                                                                     \
                QFAIL(qPrintable(QStringLiteral("network lab: ") + (Lab).ErrorString()));                    \
            QSKIP(qPrintable(QStringLiteral("network lab unavailable: ") + (Lab).ErrorString()));            \
        }                                                                                                    \
    } while (false)
