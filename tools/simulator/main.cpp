// zev-device-sim: answers discovery probes like a set of ZEV devices, for
// tests and benchmarks inside network namespaces.
#include "devicesimulator.h"
#include "simoptions.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// These exit statuses match the ones the help text promises: 0 done, 1 socket error, 2 usage
// error.
enum ExitCode
{
    ExitDone = 0,
    ExitSocket = 1,
    ExitUsage = 2
};

// Nothing is left to tidy up: the system closes the socket.
void StopAtOnce(int)
{
    // std::_Exit runs no atexit handlers and flushes no streams; Print has already flushed every
    // line it wrote.
    std::_Exit(ExitDone);
}

// Flushing after each line means a process reading the pipe sees "ready" and each "done" line as
// soon as it is printed.
void Print(std::FILE *Stream, const QString &Text)
{
    const QByteArray Bytes = Text.toLocal8Bit() + '\n';
    std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), Stream);
    std::fflush(Stream);
}

} // namespace

int main(int argc, char *argv[])
{
    // The handlers are installed first, so a SIGTERM or SIGINT that arrives early still ends the
    // process with status 0.
    std::signal(SIGTERM, StopAtOnce);
    std::signal(SIGINT, StopAtOnce);

    QCoreApplication Application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zev-device-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZEV_VERSION));

    const TSimCommand Command = ParseSimCommandLine(QCoreApplication::arguments());
    switch (Command.Action) {
    case TSimCommand::ShowHelp:
    case TSimCommand::ShowVersion:
        Print(stdout, Command.Text);
        return ExitDone;
    case TSimCommand::Fail:
        Print(stderr, QStringLiteral("zev-device-sim: %1\nTry 'zev-device-sim --help'.").arg(Command.Text));
        return ExitUsage;
    case TSimCommand::Run:
        break;
    }

    TDeviceSimulator Simulator(Command.Options);
    if (!Simulator.Start()) {
        Print(stderr, QStringLiteral("zev-device-sim: cannot listen on %1 port %2: %3")
                          .arg(Command.Options.BindAddress.toString())
                          .arg(Command.Options.Port)
                          .arg(Simulator.ErrorString()));
        return ExitSocket;
    }
    // The connection is queued, so quit runs from the event loop after the emitting code has
    // returned.
    QObject::connect(&Simulator, &TDeviceSimulator::Finished, &Application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The parser caps LifetimeS at 86,400, so the product is at most 86,400,000 ms, well within
    // int.
    QTimer::singleShot(Command.Options.LifetimeS * 1000, &Application, &QCoreApplication::quit);
    // This line is printed only after Start has succeeded, so a reader may send probes as soon as
    // it sees it.
    Print(stdout, u"ready " + Simulator.LocalEndpoint());
    return QCoreApplication::exec();
}
