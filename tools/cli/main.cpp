/*
 * Parses the command line and answers help, version and usage errors before any search. It then
 * checks the --adapter addresses against this machine's IPv4 addresses, settles the output format,
 * and hands the output and the status line to a TCliSearch whose Run gives the exit status.
 */
#include "clioptions.h"
#include "clisearch.h"
#include "deviceoutput.h"
#include "exitcodes.h"
#include "interrupt.h"
#include "localaddresses.h"
#include "statusline.h"
#include "terminal.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// The addresses a search would probe by default, IPv4 only.
QStringList LocalIPv4()
{
    QStringList Addresses;
    const QList<TLocalAddress> All = LocalAddresses();
    for (const TLocalAddress &Address : All) {
        // Only dotted-quad text is kept, the same form that Adapters holds, so CheckAdapters
        // compares like with like.
        if (IsDottedQuad(Address.Text))
            Addresses.append(Address.Text);
    }
    return Addresses;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);

    UseBinaryStandardStreams();
    const TUtf8Console Utf8Console;
    // Unbuffered, so that each device reaches a pipe the moment it is found.
    QFile Out;
    QFile Errors;
    // Exits with no message if either stream cannot be opened, since standard error may be the one
    // that failed.
    if (!Out.open(::fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !Errors.open(::fileno(stderr), QIODevice::WriteOnly | QIODevice::Unbuffered))
        return ExitOutputFailed;

    const TCliOptions Options = ParseCliOptions(App.arguments());
    switch (Options.Action) {
    case TCliAction::Help:
        return Out.write(CliHelpText().toUtf8()) < 0 ? ExitOutputFailed : ExitSuccess;
    case TCliAction::Version:
        return Out.write(CliVersionText().toUtf8()) < 0 ? ExitOutputFailed : ExitSuccess;
    case TCliAction::UsageError:
        Errors.write(QStringLiteral("zev-search-cli: %1\nTry 'zev-search-cli --help' for more information.\n")
                         .arg(Options.Error)
                         .toUtf8());
        return ExitUsage;
    case TCliAction::Search:
        break;
    }

    // Runs before the interrupt handler is installed, so Ctrl+C here still ends the program the
    // default way.
    const QString AdapterError = CheckAdapters(Options.Search.Adapters, LocalIPv4());
    if (!AdapterError.isEmpty()) {
        Errors.write(QStringLiteral("zev-search-cli: %1\n").arg(AdapterError).toUtf8());
        return ExitUsage;
    }

    InstallInterruptHandler();
    const bool OutOnTerminal = IsTerminal(stdout);
    const bool ErrorsOnTerminal = IsTerminal(stderr);
    TOutputFormat Format = Options.Format;
    if (Format == TOutputFormat::Automatic)
        Format = OutOnTerminal ? TOutputFormat::Table : TOutputFormat::Tsv;

    TDeviceOutput Output(&Out, Format);
    if (Format == TOutputFormat::Csv && OutOnTerminal) {
        Output.SetEscapedCsv(true);
        Errors.write("zev-search-cli: device texts are shown escaped on a terminal; "
                     "files and pipes get their exact bytes\n");
    }
    TStatusLine Status(&Errors, ErrorsOnTerminal);
    // The progress line steps aside for each device only when both streams show on a terminal;
    // otherwise the device lines and the progress line cannot mix on screen.
    TCliSearch Search(Options, Output, Status, OutOnTerminal && ErrorsOnTerminal);
    return Search.Run();
}
