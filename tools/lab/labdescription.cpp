/*
 * Turns a lab description's text into segments, line by line: blank and # lines are skipped, each
 * other line is split into shell-like words and checked in turn (keyword, word count, name form,
 * reserved and repeated names, address form, distinct addresses) before it is appended. The first
 * failing line ends the parse with an error carrying its line number and no segments, and a text
 * with no segment at all is an error too. ReadLabDescription reads the file, resolves devices
 * files against the file's own folder and puts the path in front of any error.
 */
#include "labdescription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

const QString Keyword = QStringLiteral("segment");
// Names the scanner's own namespace.
const QString ScannerName = QStringLiteral("scanner");
// The keyword, the name, two addresses and the devices file; any words past these go to the
// simulator.
constexpr qsizetype MinimumWords = 5;

bool IsSegmentName(const QString &Name)
{
    // A letter or digit first, so a name never begins with a dash, and at most 32 characters in
    // all.
    static const QRegularExpression Pattern(QStringLiteral("^[a-z0-9][a-z0-9-]{0,31}$"));
    return Pattern.match(Name).hasMatch();
}

// An IPv4 address in full with a prefix length: what `ip address add`
// takes, without its shorthands and without the /32 it assumes when the
// length is missing, which would leave the segment without a subnet.
bool IsAddressWithPrefix(const QString &Text)
{
    static const QRegularExpression Pattern(QStringLiteral(
        "^(0|[1-9]\\d{0,2})\\.(0|[1-9]\\d{0,2})\\.(0|[1-9]\\d{0,2})\\.(0|[1-9]\\d{0,2})/([1-9]\\d?)$"));
    const QRegularExpressionMatch Match = Pattern.match(Text);
    if (!Match.hasMatch())
        return false;
    for (int Octet = 1; Octet <= 4; ++Octet)
        if (Match.captured(Octet).toInt() > 255)
            return false;
    return Match.captured(5).toInt() <= 32;
}

QString AddressOnly(const QString &AddressWithPrefix)
{
    return AddressWithPrefix.section(u'/', 0, 0);
}

// The returned description has no segments, so a caller gets either the whole list or an error.
TLabDescription Failure(int Line, const QString &Message)
{
    TLabDescription Description;
    Description.Error = QStringLiteral("line %1: %2").arg(Line).arg(Message);
    return Description;
}

} // namespace

TLabDescription ParseLabDescription(const QString &Text, const QString &Folder)
{
    TLabDescription Description;
    const QStringList Lines = Text.split(u'\n');
    for (int Index = 0; Index < Lines.size(); ++Index) {
        // Line numbers count from 1 in the messages.
        const int Line = Index + 1;
        const QString Trimmed = Lines[Index].trimmed();
        if (Trimmed.isEmpty() || Trimmed.startsWith(u'#'))
            continue;
        // Double quotes group a word with blanks, so a devices file or a simulator option may
        // contain spaces.
        const QStringList Words = QProcess::splitCommand(Trimmed);
        if (Words.first() != Keyword)
            return Failure(Line, QStringLiteral("\"%1\" is not an entry of a lab description; "
                                                "each line is a \"segment\"")
                                     .arg(Words.first()));
        if (Words.size() < MinimumWords)
            return Failure(Line, QStringLiteral("a segment needs a name, the scanner's address, the host's "
                                                "address and a devices file"));

        TLabSegment Segment;
        Segment.Name = Words[1];
        Segment.ScannerAddress = Words[2];
        Segment.HostAddress = Words[3];
        // A relative devices file is resolved against Folder and normalised, e.g. Folder /lab and
        // ../devs/office.devices give /devs/office.devices; an absolute one is only cleaned.
        Segment.DevicesFile = QDir::cleanPath(QDir(Folder).absoluteFilePath(Words[4]));
        // Everything past the fifth word, possibly nothing.
        Segment.SimulatorArguments = Words.mid(MinimumWords);

        if (!IsSegmentName(Segment.Name))
            return Failure(Line, QStringLiteral("the segment name \"%1\" is not made of up to 32 lower-case "
                                                "letters, digits and dashes")
                                     .arg(Segment.Name));
        // A segment's name becomes the suffix of its host namespace, where the scanner's namespace
        // already uses this word.
        if (Segment.Name == ScannerName)
            return Failure(
                Line,
                QStringLiteral("\"%1\" names the scanner; give the segment another name").arg(ScannerName));
        // Checked against the segments already accepted, so the error points at the second line of
        // a pair.
        for (const TLabSegment &Earlier : std::as_const(Description.Segments))
            if (Earlier.Name == Segment.Name)
                return Failure(Line, QStringLiteral("a second segment named \"%1\"").arg(Segment.Name));
        for (const QString &Address : {Segment.ScannerAddress, Segment.HostAddress})
            if (!IsAddressWithPrefix(Address))
                return Failure(Line, QStringLiteral("\"%1\" is not an IPv4 address with a prefix length, "
                                                    "like 192.0.2.1/24")
                                         .arg(Address));
        if (AddressOnly(Segment.ScannerAddress) == AddressOnly(Segment.HostAddress))
            return Failure(Line, QStringLiteral("the scanner and the host both have %1")
                                     .arg(AddressOnly(Segment.HostAddress)));
        Description.Segments.append(Segment);
    }
    // A text of only comments and blank lines parses without a line error but makes no lab.
    if (Description.Segments.isEmpty())
        Description.Error = QStringLiteral("no segment: a lab needs at least one");
    return Description;
}

TLabDescription ReadLabDescription(const QString &Path)
{
    QFile File(Path);
    // Text mode turns CR LF into LF, so lines ending the Windows way split like the others.
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text)) {
        TLabDescription Description;
        Description.Error = QStringLiteral("cannot read %1: %2").arg(Path, File.errorString());
        return Description;
    }
    // Devices files are taken relative to the description's own folder, not the working directory.
    TLabDescription Description =
        ParseLabDescription(QString::fromUtf8(File.readAll()), QFileInfo(Path).absolutePath());
    // Errors read PATH: line N: message; a sound description keeps its empty Error.
    if (!Description.Error.isEmpty())
        Description.Error = Path + QStringLiteral(": ") + Description.Error;
    return Description;
}
