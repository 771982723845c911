#pragma once

#include "simoptions.h"

#include <QObject>
#include <QUdpSocket>

class QNetworkDatagram;

// Answers discovery probes on one UDP socket, each with the whole plan.
// Writes "done SENT NANOSECONDS" to standard output after each plan.
class TDeviceSimulator final : public QObject
{
    Q_OBJECT

public:
    explicit TDeviceSimulator(TSimOptions Options, QObject *Parent = nullptr);
    Q_DISABLE_COPY_MOVE(TDeviceSimulator)

    // Opens the socket; false, with ErrorString(), when it cannot be opened.
    [[nodiscard]] bool Start();
    [[nodiscard]] QString ErrorString() const { return Socket.errorString(); }
    // Where the socket listens, as ADDRESS:PORT.
    [[nodiscard]] QString LocalEndpoint() const;

signals:
    // The last probe allowed by --max-probes has been answered.
    void Finished();

private:
    void ReadProbes();
    void Answer(const QNetworkDatagram &Probe);
    bool Send(const QByteArray &Data, const QHostAddress &To, quint16 Port, uint InterfaceIndex);
    void Log(const QString &Line) const;

    TSimOptions Options;
    QUdpSocket Socket;
    int Answered = 0;
};
