#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One segment of a lab: a host joined to the scanner by its own link, on
// which the device simulator plays the devices of a file.
struct TLabSegment
{
    // Names the host's namespace.
    QString Name;
    // Address and prefix length, like 192.0.2.1/24.
    QString ScannerAddress;
    QString HostAddress;
    QString DevicesFile;
    QStringList SimulatorArguments;

    bool operator==(const TLabSegment &) const = default;
};

struct TLabDescription
{
    QList<TLabSegment> Segments;
    // Empty for a sound description; else what is wrong, and on which line.
    QString Error;
};

// A lab description: one segment a line,
//   segment NAME SCANNER-ADDRESS HOST-ADDRESS DEVICES-FILE [SIMULATOR OPTIONS...]
// words separated by blanks, "double quotes" around a word with blanks;
// empty lines and lines starting with # are skipped. A relative devices
// file is taken from Folder.
[[nodiscard]] TLabDescription ParseLabDescription(const QString &Text, const QString &Folder);
// The same, read from a file; relative devices files are beside it.
[[nodiscard]] TLabDescription ReadLabDescription(const QString &Path);
