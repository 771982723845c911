#pragma once

#include "searchparameters.h"

#include <QString>
#include <QStringList>

// How the devices are written to standard output.
enum class TOutputFormat
{
    // Not chosen: a table on a terminal, tab-separated lines otherwise.
    Automatic,
    Table,
    Tsv,
    Csv,
    Json,
};

// What the command line asks for.
enum class TCliAction
{
    Search,
    Help,
    Version,
    // The command line is wrong; Error says why.
    UsageError,
};

struct TCliOptions
{
    TCliAction Action = TCliAction::Search;
    QString Error;
    TOutputFormat Format = TOutputFormat::Automatic;
    // The search's defaults until an option changes them. Adapters holds
    // local IPv4 addresses in dotted-quad form, in the order given, each once.
    TSearchParameters Search;
};

inline constexpr int MinReceiveTimeoutMs = 1;
inline constexpr int MaxReceiveTimeoutMs = 60000;
inline constexpr int MinIdleLimit = 1;
inline constexpr int MaxIdleLimit = 100;

// Arguments as main() gets them, the program's name first.
[[nodiscard]] TCliOptions ParseCliOptions(const QStringList &Arguments);

// Why an --adapter address cannot be probed: it must belong to an interface
// of this machine that is up and not loopback, since a probe from any other
// address would leave through whichever interface the system picks. Empty
// when every address is one of LocalIPv4.
[[nodiscard]] QString CheckAdapters(const QStringList &Adapters, const QStringList &LocalIPv4);

// Four decimal numbers 0 to 255 without leading zeros, joined by dots.
[[nodiscard]] bool IsDottedQuad(const QString &Text);

[[nodiscard]] QString CliHelpText();
[[nodiscard]] QString CliVersionText();
