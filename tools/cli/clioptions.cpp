/*
 * Turns the zev-search-cli arguments into a TCliOptions that tells the caller what to do: show
 * help, show the version, report a usage error, or search with the chosen output format and search
 * parameters. Errors are returned as a UsageError action carrying a message, and nothing here
 * exits the program. Parsing accepts only syntactically valid addresses. CheckAdapters is a
 * separate later step that needs this machine's local IPv4 list. The help text takes its ranges
 * and defaults from the same constants and default TSearchParameters that the parser and the
 * search use.
 */
#include "clioptions.h"

#include "boundednumber.h"

#include <QCommandLineParser>

namespace {

// Used by CliVersionText.
const QString ProgramName = QStringLiteral("zev-search-cli");

// Every other field keeps its default, so callers must look at Action before anything else.
TCliOptions UsageError(const QString &Message)
{
    TCliOptions Options;
    Options.Action = TCliAction::UsageError;
    Options.Error = Message;
    return Options;
}

} // namespace

bool IsDottedQuad(const QString &Text)
{
    const QStringList Parts = Text.split(u'.');
    if (Parts.size() != 4)
        return false;
    for (const QString &Part : Parts) {
        // A leading zero is refused so that each address has one spelling, which the duplicate
        // check in ParseCliOptions depends on.
        if (!ParseBoundedNumber(Part, 0, 255) || (Part.size() > 1 && Part.front() == u'0'))
            return false;
    }
    return true;
}

// Checks run in this order: parse errors, stray arguments, help, version, output format, adapters,
// then numbers. The first failure ends parsing, so "--help --csv --json" shows help and never
// reaches the format conflict.
TCliOptions ParseCliOptions(const QStringList &Arguments)
{
    QCommandLineParser Parser;
    const QCommandLineOption Help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption Version(QStringLiteral("version"));
    const QCommandLineOption Table(QStringLiteral("table"));
    const QCommandLineOption Tsv(QStringLiteral("tsv"));
    const QCommandLineOption Csv(QStringLiteral("csv"));
    const QCommandLineOption Json(QStringLiteral("json"));
    const QCommandLineOption Adapter(QStringLiteral("adapter"), QString(), QStringLiteral("ADDR"));
    const QCommandLineOption TimeoutMs(QStringLiteral("timeout-ms"), QString(), QStringLiteral("MS"));
    const QCommandLineOption IdleLimit(QStringLiteral("idle-limit"), QString(), QStringLiteral("N"));
    Parser.addOptions({Help, Version, Table, Tsv, Csv, Json, Adapter, TimeoutMs, IdleLimit});

    // Unknown options and options missing their value end here with the parser's own message.
    if (!Parser.parse(Arguments))
        return UsageError(Parser.errorText());
    // Only the first stray argument is named.
    if (!Parser.positionalArguments().isEmpty())
        return UsageError(
            QStringLiteral("unexpected argument '%1'").arg(Parser.positionalArguments().front()));

    TCliOptions Options;
    // Help and version return before any value is checked, so bad values alongside them are
    // ignored.
    if (Parser.isSet(Help)) {
        Options.Action = TCliAction::Help;
        return Options;
    }
    if (Parser.isSet(Version)) {
        Options.Action = TCliAction::Version;
        return Options;
    }

    const std::pair<const QCommandLineOption *, TOutputFormat> Formats[] = {
        {&Table, TOutputFormat::Table},
        {&Tsv, TOutputFormat::Tsv},
        {&Csv, TOutputFormat::Csv},
        {&Json, TOutputFormat::Json},
    };
    for (const auto &[Option, Format] : Formats) {
        if (!Parser.isSet(*Option))
            continue;
        // Automatic means no format has been chosen yet, so only a second, different format is an
        // error; giving --csv twice is allowed.
        if (Options.Format != TOutputFormat::Automatic && Options.Format != Format)
            return UsageError(QStringLiteral("choose one output format: --table, --tsv, --csv or --json"));
        Options.Format = Format;
    }

    const QStringList Adapters = Parser.values(Adapter);
    for (const QString &Address : Adapters) {
        if (!IsDottedQuad(Address))
            return UsageError(
                QStringLiteral("--adapter: '%1' is not an IPv4 address like 192.168.1.10").arg(Address));
        if (!Options.Search.Adapters.contains(Address))
            Options.Search.Adapters.append(Address);
    }

    // An unset option leaves Value at its default; a value out of range leaves Value unchanged and
    // returns false.
    const auto NumberOption = [&](const QCommandLineOption &Option, int Min, int Max, int &Value) {
        if (!Parser.isSet(Option))
            return true;
        const std::optional<int> Number = ParseBoundedNumber(Parser.value(Option), Min, Max);
        if (Number)
            Value = *Number;
        return Number.has_value();
    };
    // The message shows the text as typed together with the allowed range.
    if (!NumberOption(TimeoutMs, MinReceiveTimeoutMs, MaxReceiveTimeoutMs, Options.Search.ReceiveTimeoutMs))
        return UsageError(QStringLiteral("--timeout-ms: '%1' is not a whole number from %2 to %3")
                              .arg(Parser.value(TimeoutMs))
                              .arg(MinReceiveTimeoutMs)
                              .arg(MaxReceiveTimeoutMs));
    if (!NumberOption(IdleLimit, MinIdleLimit, MaxIdleLimit, Options.Search.IdleLimit))
        return UsageError(QStringLiteral("--idle-limit: '%1' is not a whole number from %2 to %3")
                              .arg(Parser.value(IdleLimit))
                              .arg(MinIdleLimit)
                              .arg(MaxIdleLimit));
    return Options;
}

// Returns the message for the first given address missing from LocalIPv4, or an empty string when
// all are present or none were given. The comparison is on exact text.
QString CheckAdapters(const QStringList &Adapters, const QStringList &LocalIPv4)
{
    for (const QString &Address : Adapters) {
        if (!LocalIPv4.contains(Address))
            return QStringLiteral(
                       "--adapter: %1 is not an address of an interface of this machine that is up "
                       "and not loopback")
                .arg(Address);
    }
    return {};
}

QString CliHelpText()
{
    // A default-made TSearchParameters supplies the defaults shown, so the help stays in step with
    // the search.
    const TSearchParameters Defaults;
    return QStringLiteral("Usage: zev-search-cli [OPTION]...\n"
                          "Finds ZEV network devices on the local network, as the ZEV Search window does:\n"
                          "every local IPv4 address in turn broadcasts the discovery probe, and each\n"
                          "device is printed as soon as its reply is heard.\n"
                          "\n"
                          "Output (at most one; without one, --table when standard output is a\n"
                          "terminal and --tsv otherwise):\n"
                          "      --table          an aligned table; a name wider than 24 columns is\n"
                          "                       shortened with \"\u2026\"; the last column notes why a\n"
                          "                       device cannot be reached\n"
                          "      --tsv            one line per device and no heading: number, name, MAC\n"
                          "                       address, IP address, subnet mask, default gateway and\n"
                          "                       model, separated by tabs\n"
                          "      --csv            the window's CSV export, byte for byte: a heading line,\n"
                          "                       rows numbered in order of arrival, CR LF line ends;\n"
                          "                       on a terminal, texts escaped as in the table\n"
                          "      --json           one JSON object per device and line, with the members\n"
                          "                       number, name, mac, ip, mask, gateway, model,\n"
                          "                       displayed_model, adapter (the local address the device\n"
                          "                       was heard on), adapter_prefix_length, reachable and\n"
                          "                       problems (a list of {kind, text})\n"
                          "\n"
                          "Search:\n"
                          "      --adapter ADDR   probe only this local IPv4 address; repeat it for more,\n"
                          "                       they are probed in the order given (default: every\n"
                          "                       local address that is up and not loopback)\n"
                          "      --timeout-ms MS  how long one receive waits, %1 to %2 (default %3)\n"
                          "      --idle-limit N   failed receives in a row after which an address is\n"
                          "                       left, %4 to %5 (default %6)\n"
                          "\n"
                          "  -h, --help           show this help and exit\n"
                          "      --version        show the version and exit\n"
                          "\n"
                          "Device texts are the bytes the device sent. Table, TSV and CSV show each text\n"
                          "up to its first zero byte, as the window does. In the table and TSV, tab, CR,\n"
                          "LF and backslash are written as \\t, \\r, \\n and \\\\, and other control\n"
                          "characters, invisible format characters (bidi controls, zero-width characters,\n"
                          "U+2028, U+2029) and bytes that are not UTF-8 as \\xHH. JSON gives each text\n"
                          "in full; bytes that are not UTF-8 become U+FFFD there, and such a member is\n"
                          "followed by \"<member>_hex\" holding its exact bytes in hexadecimal.\n"
                          "\n"
                          "Each device is judged against this machine's addresses and the devices found\n"
                          "before it; the table's notes and the JSON problems say why one cannot be\n"
                          "reached and what to do (man zev-search-cli lists the kinds).\n"
                          "\n"
                          "Progress (\"Scanning 10.0.0.5\") goes to standard error, only when that is a\n"
                          "terminal. Ctrl+C stops the search after the receive under way and keeps what\n"
                          "was printed; a second Ctrl+C ends the program at once. When the system\n"
                          "dropped replies that came faster than they could be read, a message on\n"
                          "standard error says how many after the search.\n"
                          "\n"
                          "Exit status:\n"
                          "  0    the search ran to its end, with or without devices\n"
                          "  1    the output could not be written\n"
                          "  2    a bad option or value\n"
                          "  3    the socket of a local address could not be opened (a message says\n"
                          "       which and why); the search went on and its devices are printed\n"
                          "  130  stopped by Ctrl+C; the devices found until then are printed\n")
        .arg(MinReceiveTimeoutMs)
        .arg(MaxReceiveTimeoutMs)
        .arg(Defaults.ReceiveTimeoutMs)
        .arg(MinIdleLimit)
        .arg(MaxIdleLimit)
        .arg(Defaults.IdleLimit);
}

// The program name, a space, the build's version text and a line end.
QString CliVersionText()
{
    return ProgramName + u' ' + QStringLiteral(ZEV_VERSION) + u'\n';
}
