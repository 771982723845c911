/*
 * Turns the address, gateway and mask texts of device replies into numbers and judges each device
 * for reasons this computer may fail to reach it. Add records a device and files it by IP and by
 * MAC, and adds its addresses to the set of used ones. Problems later reads those indexes and the
 * local subnets set by SetLocalAddresses, so its result covers only devices added so far. Each
 * problem carries a full text and a short note, and the helpers at the top format the addresses
 * and device lists those texts quote.
 */
#include "devicediagnosis.h"

#include <QStringList>

namespace {

// Devices named one by one in a text; the rest are counted.
constexpr qsizetype NamedDevices = 3;

// Shifting a 32-bit value by 32 is undefined in C++, so prefix 0 and any negative length take
// their own branch. For 24 the shift gives 0xFFFFFF00, and for 32 it gives all ones.
quint32 PrefixMask(int PrefixLength)
{
    return PrefixLength <= 0 ? 0 : ~quint32(0) << (32 - PrefixLength);
}

// Both sides are masked, so host bits in Network do not matter, and with prefix 0 every address
// matches.
bool InSubnet(quint32 Address, quint32 Network, int PrefixLength)
{
    const quint32 Mask = PrefixMask(PrefixLength);
    return (Address & Mask) == (Network & Mask);
}

// The most significant byte comes first, so 0xC0A8010A gives 192.168.1.10.
QString AddressText(quint32 Address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(Address >> 24)
        .arg((Address >> 16) & 0xFF)
        .arg((Address >> 8) & 0xFF)
        .arg(Address & 0xFF);
}

QString SubnetText(quint32 Address, int PrefixLength)
{
    return AddressText(Address & PrefixMask(PrefixLength)) + u'/' + QString::number(PrefixLength);
}

// Addresses from which no sensible address can be suggested: "this network",
// loopback, multicast and reserved.
bool IsOrdinaryUnicast(quint32 Address)
{
    const quint32 First = Address >> 24;
    return First != 0 && First != 127 && First < 224;
}

// "device 3", "devices 3 and 7", "devices 3, 7, 9 and 2 more".
QString DeviceNumbers(const QList<qsizetype> &Indexes)
{
    // Indexes count from 0 and are shown from 1, and callers here pass only nonempty lists. [2, 6]
    // gives "devices 3 and 7", and [2, 6, 8, 1, 4] gives "devices 3, 7, 9 and 2 more".
    QStringList Numbers;
    for (qsizetype I = 0; I < Indexes.size() && I < NamedDevices; ++I)
        Numbers.append(QString::number(Indexes[I] + 1));
    if (Indexes.size() == 1)
        return QStringLiteral("device ") + Numbers.front();
    QString Text = QStringLiteral("devices ");
    if (Indexes.size() > NamedDevices) {
        Text += Numbers.join(QStringLiteral(", "));
        return Text + QStringLiteral(" and %1 more").arg(Indexes.size() - NamedDevices);
    }
    const QString Last = Numbers.takeLast();
    return Text + Numbers.join(QStringLiteral(", ")) + QStringLiteral(" and ") + Last;
}

// "#3", "#3, #7", "#3, #7, #9, …".
QString DeviceNumbersShort(const QList<qsizetype> &Indexes)
{
    // This cuts the list like DeviceNumbers: [2, 6, 8, 1] gives "#3, #7, #9, …", and a single
    // index gives just "#3".
    QStringList Numbers;
    for (qsizetype I = 0; I < Indexes.size() && I < NamedDevices; ++I)
        Numbers.append(u'#' + QString::number(Indexes[I] + 1));
    if (Indexes.size() > NamedDevices)
        Numbers.append(QStringLiteral("\u2026"));
    return Numbers.join(QStringLiteral(", "));
}

QString Capitalized(QString Text)
{
    if (!Text.isEmpty())
        Text[0] = Text[0].toUpper();
    return Text;
}

// Latin-1 maps every byte to one character, so device bytes convert whatever they hold.
QString Latin1(const QByteArray &Bytes)
{
    return QString::fromLatin1(Bytes);
}

} // namespace

std::optional<quint32> ParseIPv4(const QByteArray &Text)
{
    quint32 Address = 0;
    int Parts = 0;
    qsizetype Pos = 0;
    while (Parts < 4) {
        int Octet = 0;
        int Digits = 0;
        // Reading stops after a fourth digit, so an overlong group such as "1234" is rejected
        // below instead of growing Octet further.
        while (Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9' && Digits < 4) {
            Octet = Octet * 10 + (Text[Pos] - '0');
            ++Digits;
            ++Pos;
        }
        if (Digits == 0 || Digits > 3 || Octet > 255)
            return std::nullopt;
        Address = Address << 8 | quint32(Octet);
        ++Parts;
        if (Parts < 4) {
            if (Pos >= Text.size() || Text[Pos] != '.')
                return std::nullopt;
            ++Pos;
        }
    }
    if (Pos != Text.size())
        return std::nullopt;
    return Address;
}

std::optional<int> MaskPrefixLength(const QByteArray &Text)
{
    const std::optional<quint32> Mask = ParseIPv4(Text);
    if (!Mask)
        return std::nullopt;
    int PrefixLength = 0;
    while (PrefixLength < 32 && (*Mask >> (31 - PrefixLength) & 1) != 0)
        ++PrefixLength;
    if (*Mask != PrefixMask(PrefixLength))
        return -1;
    return PrefixLength;
}

// The empty return after the switch covers a value outside the enumerators.
QString DeviceProblemKindName(TDeviceProblemKind Kind)
{
    switch (Kind) {
    case TDeviceProblemKind::OutsideLocalSubnets:
        return QStringLiteral("outside_local_subnets");
    case TDeviceProblemKind::AddressConflict:
        return QStringLiteral("address_conflict");
    case TDeviceProblemKind::AddressOfThisComputer:
        return QStringLiteral("address_of_this_computer");
    case TDeviceProblemKind::DuplicateMAC:
        return QStringLiteral("duplicate_mac");
    case TDeviceProblemKind::MaskNotContiguous:
        return QStringLiteral("mask_not_contiguous");
    case TDeviceProblemKind::NetworkAddress:
        return QStringLiteral("network_address");
    case TDeviceProblemKind::BroadcastAddress:
        return QStringLiteral("broadcast_address");
    case TDeviceProblemKind::ComputerOutsideDeviceSubnet:
        return QStringLiteral("computer_outside_device_subnet");
    case TDeviceProblemKind::GatewayOutsideSubnet:
        return QStringLiteral("gateway_outside_subnet");
    }
    return {};
}

// An empty list counts as reachable, and any problem other than GatewayOutsideSubnet makes the
// result false.
bool IsReachable(const QList<TDeviceProblem> &Problems)
{
    for (const TDeviceProblem &Problem : Problems) {
        if (Problem.Kind != TDeviceProblemKind::GatewayOutsideSubnet)
            return false;
    }
    return true;
}

QString ProblemNotes(const QList<TDeviceProblem> &Problems)
{
    QStringList Notes;
    for (const TDeviceProblem &Problem : Problems)
        Notes.append(Problem.Note);
    return Notes.join(QStringLiteral("; "));
}

TDeviceDiagnosis::TDeviceDiagnosis(const QList<TLocalAddress> &LocalAddresses)
{
    SetLocalAddresses(LocalAddresses);
}

// Local keeps every entry, IPv6 included, for LocalAddress. Only entries that ParseIPv4 accepts
// become local IPs, and only those with a prefix from 0 to 32 also become subnets. An address with
// an unknown prefix (-1) therefore still counts as this computer's but defines no subnet.
void TDeviceDiagnosis::SetLocalAddresses(const QList<TLocalAddress> &LocalAddresses)
{
    Local = LocalAddresses;
    LocalSubnets.clear();
    LocalIPs.clear();
    for (const TLocalAddress &Address : LocalAddresses) {
        const std::optional<quint32> IP = ParseIPv4(Address.Text.toLatin1());
        // 0.0.0.0 stands for "no address": the system picks the interface.
        if (!IP || *IP == 0)
            continue;
        LocalIPs.insert(*IP);
        if (Address.PrefixLength >= 0 && Address.PrefixLength <= 32)
            LocalSubnets.append({*IP, Address.PrefixLength});
    }
}

// ByIP and ByMAC hold positions in Devices, so all of these must be cleared together.
void TDeviceDiagnosis::Clear()
{
    Devices.clear();
    ByIP.clear();
    ByMAC.clear();
    Used.clear();
}

// The index is the position the entry will take, which keeps ByIP and ByMAC valid while devices
// are only appended or all cleared. A device added twice gets two indexes, and the checks skip
// such identical copies through IsSame.
qsizetype TDeviceDiagnosis::Add(const TDevice &Device, const QString &HeardOn)
{
    const qsizetype Index = Devices.size();
    TEntry Entry{Device, HeardOn, ParseIPv4(Device.IP), ParseIPv4(Device.Gateway),
                 MaskPrefixLength(Device.Mask)};
    if (Entry.IP) {
        ByIP[*Entry.IP].append(Index);
        Used.insert(*Entry.IP);
    }
    if (Entry.Gateway && *Entry.Gateway != 0)
        Used.insert(*Entry.Gateway);
    if (!Device.MAC.isEmpty())
        ByMAC[Device.MAC].append(Index);
    Devices.append(std::move(Entry));
    return Index;
}

TLocalAddress TDeviceDiagnosis::LocalAddress(const QString &Text) const
{
    for (const TLocalAddress &Address : Local) {
        if (Address.Text == Text)
            return Address;
    }
    return {Text, 0, -1, {}};
}

// An index out of range gives an empty list. The checks run in a fixed order, and the problems
// come back in that order.
QList<TDeviceProblem> TDeviceDiagnosis::Problems(qsizetype Index) const
{
    QList<TDeviceProblem> Found;
    if (Index < 0 || Index >= Devices.size())
        return Found;
    const TEntry &Entry = Devices[Index];
    // Without an address of its own there is nothing to reach, nor to judge.
    if (!Entry.IP)
        return Found;
    OutsideLocalSubnets(Entry, Found);
    SharedAddress(Index, Entry, Found);
    SharedMAC(Index, Entry, Found);
    OwnSettings(Entry, Found);
    return Found;
}

QString TDeviceDiagnosis::Explanation(qsizetype Index) const
{
    QStringList Texts;
    for (const TDeviceProblem &Problem : Problems(Index))
        Texts.append(Problem.Text);
    return Texts.join(u'\n');
}

// With no local subnet known there is nothing to compare, so nothing is reported. A match with any
// one subnet ends the check.
void TDeviceDiagnosis::OutsideLocalSubnets(const TEntry &Entry, QList<TDeviceProblem> &Problems) const
{
    if (LocalSubnets.isEmpty())
        return;
    for (const TSubnet &Subnet : LocalSubnets) {
        if (InSubnet(*Entry.IP, Subnet.Address, Subnet.PrefixLength))
            return;
    }

    const QString IP = Latin1(Entry.Device.IP);
    QString Text = QStringLiteral("%1 is in none of this computer's subnets, so the computer does not send "
                                  "to it directly and cannot reach it.")
                       .arg(IP);
    QString Note = QStringLiteral("other subnet");

    std::optional<quint32> Suggestion;
    const std::optional<int> PrefixLength = Entry.PrefixLength;
    if (PrefixLength && *PrefixLength >= 8 && IsOrdinaryUnicast(*Entry.IP))
        Suggestion = FreeAddress(*Entry.IP & PrefixMask(*PrefixLength), *PrefixLength);
    if (Suggestion) {
        const QString Address = AddressText(*Suggestion) + u'/' + QString::number(*PrefixLength);
        const std::optional<quint32> HeardOn = ParseIPv4(Entry.HeardOn.toLatin1());
        const QString Where = HeardOn && *HeardOn != 0
                                  ? QStringLiteral(" on the network adapter with %1").arg(Entry.HeardOn)
                                  : QString();
        Text += QStringLiteral(" Give this computer an address in the device's subnet, such as %1%2, "
                               "or change the device's address.")
                    .arg(Address, Where);
        Note += QStringLiteral(": add %1").arg(Address);
    } else {
        Text += QStringLiteral(" Change the device's address and subnet mask to suit one of this "
                               "computer's subnets.");
    }
    Problems.append({TDeviceProblemKind::OutsideLocalSubnets, Text, Note});
}

void TDeviceDiagnosis::SharedAddress(qsizetype Index, const TEntry &Entry,
                                     QList<TDeviceProblem> &Problems) const
{
    const QString IP = Latin1(Entry.Device.IP);
    if (LocalIPs.contains(*Entry.IP))
        Problems.append({TDeviceProblemKind::AddressOfThisComputer,
                         QStringLiteral("%1 is an address of this computer, so the computer cannot reach "
                                        "the device there. Give the device an address of its own.")
                             .arg(IP),
                         QStringLiteral("IP of this computer")});

    // Records with the same IP are skipped when they are this record, share its MAC or are
    // identical to it. The records that remain are distinct devices.
    QList<qsizetype> Others;
    for (const qsizetype Other : ByIP.value(*Entry.IP)) {
        const TDevice &Device = Devices[Other].Device;
        if (Other != Index && Device.MAC != Entry.Device.MAC && !Device.IsSame(Entry.Device))
            Others.append(Other);
    }
    if (Others.isEmpty())
        return;
    QString Who = DeviceNumbers(Others);
    if (Others.size() == 1)
        Who += QStringLiteral(" (%1)").arg(Latin1(Devices[Others.front()].Device.MAC));
    const QString Verb = Others.size() == 1 ? QStringLiteral("uses") : QStringLiteral("use");
    Problems.append({TDeviceProblemKind::AddressConflict,
                     QStringLiteral("%1 also %2 %3, so the computer reaches only one of them, and not "
                                    "always the same. Give each device an address of its own.")
                         .arg(Capitalized(Who), Verb, IP),
                     QStringLiteral("IP also on %1").arg(DeviceNumbersShort(Others))});
}

// Any other record with this MAC that is not IsSame counts, since an identical record is the same
// reply heard again. A reply without a MAC is never compared.
void TDeviceDiagnosis::SharedMAC(qsizetype Index, const TEntry &Entry, QList<TDeviceProblem> &Problems) const
{
    if (Entry.Device.MAC.isEmpty())
        return;
    QList<qsizetype> Others;
    for (const qsizetype Other : ByMAC.value(Entry.Device.MAC)) {
        if (Other != Index && !Devices[Other].Device.IsSame(Entry.Device))
            Others.append(Other);
    }
    if (Others.isEmpty())
        return;
    Problems.append({TDeviceProblemKind::DuplicateMAC,
                     QStringLiteral("%1 answered with the same MAC address %2 but other settings: two "
                                    "devices share one MAC address, or this one changed its settings during "
                                    "the search. Scan again, and if both stay, give each device a MAC "
                                    "address of its own.")
                         .arg(Capitalized(DeviceNumbers(Others)), Latin1(Entry.Device.MAC)),
                     QStringLiteral("MAC also on %1").arg(DeviceNumbersShort(Others))});
}

// Without a mask the device's subnet is unknown, so nothing here runs. A mask with gaps reports
// only that, because no network or broadcast address follows from it.
void TDeviceDiagnosis::OwnSettings(const TEntry &Entry, QList<TDeviceProblem> &Problems) const
{
    if (!Entry.PrefixLength)
        return;
    const int PrefixLength = *Entry.PrefixLength;
    if (PrefixLength < 0) {
        Problems.append({TDeviceProblemKind::MaskNotContiguous,
                         QStringLiteral("The subnet mask %1 cannot work: its one bits must come first, "
                                        "without gaps. Give the device a mask such as 255.255.255.0.")
                             .arg(Latin1(Entry.Device.Mask)),
                         QStringLiteral("invalid mask")});
        return;
    }

    const quint32 Mask = PrefixMask(PrefixLength);
    const quint32 Network = *Entry.IP & Mask;
    const QString Subnet = SubnetText(*Entry.IP, PrefixLength);
    // A /31 has no network or broadcast address, and a /32 is one host.
    if (PrefixLength <= 30) {
        const QString IP = Latin1(Entry.Device.IP);
        if (*Entry.IP == Network)
            Problems.append({TDeviceProblemKind::NetworkAddress,
                             QStringLiteral("%1 is the network address of the device's own subnet %2, which "
                                            "no device can use. Give the device another address in it.")
                                 .arg(IP, Subnet),
                             QStringLiteral("IP is the network address")});
        else if (*Entry.IP == (Network | ~Mask))
            Problems.append({TDeviceProblemKind::BroadcastAddress,
                             QStringLiteral("%1 is the broadcast address of the device's own subnet %2, "
                                            "which no device can use. Give the device another address in it.")
                                 .arg(IP, Subnet),
                             QStringLiteral("IP is the broadcast address")});
    }

    // This computer sends to the device directly, but the device, judging by
    // its mask, answers this computer through its gateway, if at all.
    const TSubnet *Reaching = nullptr;
    for (const TSubnet &Local : LocalSubnets) {
        if (InSubnet(*Entry.IP, Local.Address, Local.PrefixLength)) {
            Reaching = &Local;
            break;
        }
    }
    bool ComputerInside = false;
    for (const quint32 Local : LocalIPs)
        ComputerInside = ComputerInside || InSubnet(Local, Network, PrefixLength);
    if (Reaching && !ComputerInside)
        Problems.append(
            {TDeviceProblemKind::ComputerOutsideDeviceSubnet,
             QStringLiteral("The subnet mask %1 leaves this computer's address %2 outside the "
                            "device's subnet %3, so the device answers it through its gateway, if "
                            "at all. Give the device the mask of this computer's subnet, %4.")
                 .arg(Latin1(Entry.Device.Mask), AddressText(Reaching->Address), Subnet,
                      AddressText(PrefixMask(Reaching->PrefixLength))),
             QStringLiteral("mask leaves this computer out")});

    if (Entry.Gateway && *Entry.Gateway != 0 && !InSubnet(*Entry.Gateway, Network, PrefixLength))
        Problems.append({TDeviceProblemKind::GatewayOutsideSubnet,
                         QStringLiteral("The default gateway %1 lies outside the device's subnet %2, so "
                                        "the device cannot reach other networks. Give it a gateway in %2, "
                                        "or 0.0.0.0 for none.")
                             .arg(Latin1(Entry.Device.Gateway), Subnet),
                         QStringLiteral("gateway outside subnet")});
}

// The highest address of the subnet that is neither its network nor its
// broadcast address and that no found device nor this computer uses.
std::optional<quint32> TDeviceDiagnosis::FreeAddress(quint32 Network, int PrefixLength) const
{
    if (PrefixLength >= 32)
        return std::nullopt;
    const quint32 Broadcast = Network | ~PrefixMask(PrefixLength);
    const quint32 First = PrefixLength == 31 ? Network : Network + 1;
    const quint32 Last = PrefixLength == 31 ? Broadcast : Broadcast - 1;
    // Every step down passes a used address, so the walk is bounded by them.
    for (quint32 Address = Last; Address >= First; --Address) {
        if (!Used.contains(Address) && !LocalIPs.contains(Address))
            return Address;
        // Address is unsigned, so Address >= First always holds when First is 0. Breaking here
        // stops the walk before the decrement wraps around.
        if (Address == First)
            break;
    }
    return std::nullopt;
}

// All devices are added before any is judged, so each device's conflicts include devices later in
// the list. Result i belongs to input device i.
QList<QList<TDeviceProblem>> DiagnoseDevices(const QList<THeardDevice> &Devices,
                                             const QList<TLocalAddress> &LocalAddresses)
{
    TDeviceDiagnosis Diagnosis(LocalAddresses);
    for (const THeardDevice &Heard : Devices)
        Diagnosis.Add(Heard.Device, Heard.HeardOn);
    QList<QList<TDeviceProblem>> Result;
    Result.reserve(Devices.size());
    for (qsizetype Index = 0; Index < Devices.size(); ++Index)
        Result.append(Diagnosis.Problems(Index));
    return Result;
}
