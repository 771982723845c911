/*
 * Turns --send item texts into one fixed list of steps that is sent for every probe. ParsePlanItem
 * looks each text up in a table of syntaxes and reads its numbers with range checks. ExpandPlan
 * then builds each device's reply once, checks device indexes, lengths and positions against those
 * replies, and flattens the items into datagrams and pauses. Pseudo-random bytes come from a
 * generator seeded with Seed, so the same options always give the same bytes; HostileDatagrams
 * builds its own fresh generator from the same Seed.
 */
#include "sendplan.h"

#include "zevprotocol.h"

#include <QRandomGenerator>

#include <iterator>

namespace {

// These are the upper bounds for device indexes and counts, and for sleep:MS (600,000 ms, ten
// minutes).
constexpr int MaxCount = 1'000'000;
constexpr int MaxSleepMs = 600'000;

// Gives the value of one hexadecimal digit in either case, or -1. Callers compare it with their
// base, so 'a' is refused in decimal.
int DigitValue(QChar Digit)
{
    const char16_t C = Digit.unicode();
    if (C >= u'0' && C <= u'9')
        return C - u'0';
    if (C >= u'a' && C <= u'f')
        return C - u'a' + 10;
    if (C >= u'A' && C <= u'F')
        return C - u'A' + 10;
    return -1;
}

// Decimal, or hexadecimal after "0x"; nothing else, not even blanks.
bool ParseNumber(QStringView Text, int Min, int Max, int &Number)
{
    int Base = 10;
    if (Text.startsWith(u"0x")) {
        Base = 16;
        Text = Text.mid(2);
    }
    // At most nine digits keep Value well inside qint64 before the range check, even in
    // hexadecimal. "0x" alone leaves nothing and fails, and "0X" fails on the 'X'. Example: "0x1F"
    // gives base 16, digits 1 and 15, and Value 31.
    if (Text.isEmpty() || Text.size() > 9)
        return false;
    qint64 Value = 0;
    for (QChar Digit : Text) {
        const int DigitNumber = DigitValue(Digit);
        if (DigitNumber < 0 || DigitNumber >= Base)
            return false;
        Value = Value * Base + DigitNumber;
    }
    if (Value < Min || Value > Max)
        return false;
    Number = int(Value);
    return true;
}

bool ParseHex(QStringView Text, QByteArray &Bytes)
{
    // Each byte takes two digits, up to MaxDatagramSize bytes. An empty text passes and gives no
    // bytes, so "hex:" sends a zero-length datagram.
    if (Text.size() % 2 != 0 || Text.size() > 2 * qsizetype(MaxDatagramSize))
        return false;
    Bytes.clear();
    for (qsizetype I = 0; I < Text.size(); I += 2) {
        const int High = DigitValue(Text[I]);
        const int Low = DigitValue(Text[I + 1]);
        if (High < 0 || Low < 0)
            return false;
        Bytes += char(High * 16 + Low);
    }
    return true;
}

QRandomGenerator Generator(quint64 Seed)
{
    // The low word goes first and then the high word, so all 64 bits of the seed feed the
    // generator and equal seeds give equal sequences.
    const quint32 Words[] = {quint32(Seed), quint32(Seed >> 32)};
    return QRandomGenerator(std::begin(Words), std::end(Words));
}

QByteArray JunkBytes(int Length, QRandomGenerator &Random)
{
    QByteArray Bytes(Length, Qt::Uninitialized);
    for (char &Byte : Bytes)
        Byte = char(Random.bounded(256));
    // Never the lead byte of a reply.
    if (!Bytes.isEmpty() && quint8(Bytes[0]) == ZEVLeadByte)
        Bytes[0] = char(0x55);
    return Bytes;
}

QByteArray Padded(const QByteArray &Reply, int Length)
{
    // Appends Length minus Reply.size() zero bytes; each caller makes sure Length is at least the
    // size of the reply.
    return Reply + QByteArray(Length - Reply.size(), '\0');
}

// Each row holds one item kind: its keyword, the usage shown in errors, and how many
// colon-separated numbers follow it. Hex has -1 because its single field holds bytes, not a
// number.
struct TSyntax
{
    const char *Name;
    TPlanItem::TKind Kind;
    const char *Usage;
    int Numbers;
};

constexpr TSyntax Syntaxes[] = {
    {"all", TPlanItem::TKind::All, "all", 0},
    {"device", TPlanItem::TKind::Device, "device:I", 1},
    {"dup", TPlanItem::TKind::Dup, "dup:I:K", 2},
    {"cut", TPlanItem::TKind::Cut, "cut:I:LEN", 2},
    {"tag", TPlanItem::TKind::Tag, "tag:I:POS:VALUE", 3},
    {"zero", TPlanItem::TKind::Zero, "zero", 0},
    {"junk", TPlanItem::TKind::Junk, "junk:LEN", 1},
    {"oversize", TPlanItem::TKind::Oversize, "oversize:LEN", 1},
    {"hex", TPlanItem::TKind::Hex, "hex:BYTES", -1},
    {"sleep", TPlanItem::TKind::Sleep, "sleep:MS", 1},
    {"hostile", TPlanItem::TKind::Hostile, "hostile:N", 1},
};

// Reads the item's numbers into their fields, with each one's range.
bool ReadNumbers(TPlanItem &Item, const QList<QStringView> &Parts)
{
    auto Number = [&Parts](int Index, int Min, int Max, int &Field) {
        return ParseNumber(Parts[Index], Min, Max, Field);
    };
    switch (Item.Kind) {
    case TPlanItem::TKind::All:
    case TPlanItem::TKind::Zero:
    case TPlanItem::TKind::Hex:
        return true;
    case TPlanItem::TKind::Device:
        return Number(1, 0, MaxCount, Item.Device);
    case TPlanItem::TKind::Dup:
        return Number(1, 0, MaxCount, Item.Device) && Number(2, 1, MaxCount, Item.Count);
    case TPlanItem::TKind::Cut:
        // Cut lengths and tag positions are only bounded by MaxDatagramSize here; ExpandPlan
        // checks them against the actual reply.
        return Number(1, 0, MaxCount, Item.Device) && Number(2, 0, MaxDatagramSize, Item.Length);
    case TPlanItem::TKind::Tag:
        return Number(1, 0, MaxCount, Item.Device) && Number(2, 0, MaxDatagramSize, Item.Position) &&
               Number(3, 0, 255, Item.Value);
    case TPlanItem::TKind::Junk:
    case TPlanItem::TKind::Oversize:
        return Number(1, 1, MaxDatagramSize, Item.Length);
    case TPlanItem::TKind::Sleep:
        return Number(1, 0, MaxSleepMs, Item.Milliseconds);
    case TPlanItem::TKind::Hostile:
        return Number(1, 1, MaxCount, Item.Count);
    }
    return false;
}

} // namespace

bool ParsePlanItem(const QString &Spec, TPlanItem &Item, QString &Error)
{
    // split always gives at least one part, so Parts[0] exists even for an empty Spec, which then
    // matches no keyword.
    const QList<QStringView> Parts = QStringView(Spec).split(u':');
    for (const TSyntax &Syntax : Syntaxes) {
        if (Parts[0] != QLatin1String(Syntax.Name))
            continue;
        Item = TPlanItem();
        Item.Kind = Syntax.Kind;
        bool Ok = false;
        if (Syntax.Kind == TPlanItem::TKind::Hex) {
            Ok = Parts.size() == 2 && ParseHex(Parts[1], Item.Bytes);
        } else {
            // Numbers + 1 counts the keyword as well: "dup:3:2" splits into three parts for
            // Numbers 2. A missing or extra field fails before any number is read.
            Ok = Parts.size() == Syntax.Numbers + 1 && ReadNumbers(Item, Parts);
        }
        // Once the keyword has matched, every failure reports the expected usage instead of an
        // unknown item.
        if (!Ok)
            Error =
                QStringLiteral("bad --send item \"%1\": expected %2").arg(Spec, QLatin1String(Syntax.Usage));
        return Ok;
    }
    Error = QStringLiteral("unknown --send item \"%1\"").arg(Spec);
    return false;
}

bool ExpandPlan(const QList<TPlanItem> &Items, const QList<TSimDevice> &Devices, quint64 Seed,
                QList<TPlanStep> &Steps, QString &Error)
{
    // Each device's reply is built once and reused by every item that names that device.
    QList<QByteArray> Replies;
    Replies.reserve(Devices.size());
    for (const TSimDevice &Device : Devices)
        Replies.append(BuildReply(Device));

    QRandomGenerator Random = Generator(Seed);
    // SleepMs -1 marks a step that sends a datagram.
    auto Send = [&Steps](const QByteArray &Datagram) {
        Steps.append(TPlanStep{Datagram, -1});
    };
    Steps.clear();
    for (const TPlanItem &Item : Items) {
        // oversize has no index field, so its Device stays 0 and it always pads device 0's reply.
        const bool NeedsDevice = Item.Kind == TPlanItem::TKind::Device ||
                                 Item.Kind == TPlanItem::TKind::Dup || Item.Kind == TPlanItem::TKind::Cut ||
                                 Item.Kind == TPlanItem::TKind::Tag ||
                                 Item.Kind == TPlanItem::TKind::Oversize;
        // With no devices at all, every one of these kinds fails here, oversize included.
        if (NeedsDevice && Item.Device >= Replies.size()) {
            Error = QStringLiteral("--send names device %1, but there are %2 devices (indexes start at 0)")
                        .arg(Item.Device)
                        .arg(Replies.size());
            return false;
        }
        // Items that name no device get an empty Reply, which they do not use.
        const QByteArray Reply = NeedsDevice ? Replies[Item.Device] : QByteArray();
        switch (Item.Kind) {
        case TPlanItem::TKind::All:
            for (const QByteArray &Each : std::as_const(Replies))
                Send(Each);
            break;
        case TPlanItem::TKind::Device:
            Send(Reply);
            break;
        case TPlanItem::TKind::Dup:
            for (int I = 0; I < Item.Count; ++I)
                Send(Reply);
            break;
        case TPlanItem::TKind::Cut:
            // A length equal to the reply size sends the whole reply; cut:I:0 sends a zero-length
            // datagram.
            if (Item.Length > Reply.size()) {
                Error = QStringLiteral("cut:%1:%2 is longer than the %3-byte reply")
                            .arg(Item.Device)
                            .arg(Item.Length)
                            .arg(Reply.size());
                return false;
            }
            Send(Reply.left(Item.Length));
            break;
        case TPlanItem::TKind::Tag: {
            // POS counts from 0, so it must be below the size; for a 50-byte reply the last valid
            // POS is 49.
            if (Item.Position >= Reply.size()) {
                Error = QStringLiteral("tag:%1:%2 lies beyond the %3-byte reply")
                            .arg(Item.Device)
                            .arg(Item.Position)
                            .arg(Reply.size());
                return false;
            }
            QByteArray Changed = Reply;
            Changed[Item.Position] = char(Item.Value);
            Send(Changed);
            break;
        }
        case TPlanItem::TKind::Zero:
            Send(QByteArray());
            break;
        case TPlanItem::TKind::Junk:
            // Junk items draw from one shared generator in plan order. Two junk items therefore
            // get different bytes, while the whole plan stays the same for the same Seed.
            Send(JunkBytes(Item.Length, Random));
            break;
        case TPlanItem::TKind::Oversize:
            // An equal length adds no padding; a 50-byte reply with oversize:257 gets 207 zero
            // bytes.
            if (Item.Length < Reply.size()) {
                Error = QStringLiteral("oversize:%1 is shorter than the %2-byte reply of device 0")
                            .arg(Item.Length)
                            .arg(Reply.size());
                return false;
            }
            Send(Padded(Reply, Item.Length));
            break;
        case TPlanItem::TKind::Hex:
            Send(Item.Bytes);
            break;
        case TPlanItem::TKind::Sleep:
            Steps.append(TPlanStep{QByteArray(), Item.Milliseconds});
            break;
        case TPlanItem::TKind::Hostile:
            // HostileDatagrams starts again from Seed each time, so two hostile items with the
            // same N give the same datagrams, and neither moves the junk generator.
            for (const QByteArray &Datagram : HostileDatagrams(Item.Count, Seed))
                Send(Datagram);
            break;
        }
    }
    return true;
}

QList<QByteArray> HostileDatagrams(int Count, quint64 Seed)
{
    QRandomGenerator Random = Generator(Seed);
    // Cut and oversized datagrams all come from this 50-byte reply: "ZEV-Device-0001" (15 bytes)
    // plus "ZEV+" (4 bytes) plus 31 fixed bytes.
    const QByteArray CutSource = BuildReply(GeneratedDevice(0));
    qsizetype CutLength = 0;
    int NextDevice = 0;
    QByteArray LastReply;

    QList<QByteArray> Datagrams;
    Datagrams.reserve(Count);
    while (Datagrams.size() < Count) {
        // There are six equally likely choices: junk, a cut reply, an oversized reply, an empty
        // datagram, a duplicate, and, by default, a new device's reply. Choice 4 falls through to
        // a new reply while there is nothing yet to duplicate.
        switch (Random.bounded(6)) {
        case 0:
            // bounded excludes its upper limit, so the junk is 1 to 64 bytes long.
            Datagrams.append(JunkBytes(int(Random.bounded(1, 65)), Random));
            break;
        case 1:
            Datagrams.append(CutSource.left(CutLength));
            // Cut lengths run 0, 1, ... 49 and then wrap to 0, so they never reach the whole
            // reply.
            CutLength = (CutLength + 1) % CutSource.size();
            break;
        case 2:
            // The total is 257 to 599 bytes, always longer than the 50-byte source, so Padded
            // never gets a negative count.
            Datagrams.append(Padded(CutSource, int(Random.bounded(257, 600))));
            break;
        case 3:
            Datagrams.append(QByteArray());
            break;
        case 4:
            if (!LastReply.isEmpty()) {
                Datagrams.append(LastReply);
                break;
            }
            [[fallthrough]];
        default:
            // Each new reply comes from the next generated index, starting at 0, so successive new
            // replies are of distinct devices.
            LastReply = BuildReply(GeneratedDevice(NextDevice++));
            Datagrams.append(LastReply);
            break;
        }
    }
    return Datagrams;
}
