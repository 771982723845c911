#pragma once

#include "device.h"
#include "localaddresses.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVarLengthArray>
#include <QtGlobal>

#include <optional>

// Why a device that answered the search may still be out of reach.
enum class TDeviceProblemKind
{
    // Its address lies in none of this computer's subnets.
    OutsideLocalSubnets,
    // Another device with another MAC address uses the same address.
    AddressConflict,
    // It uses one of this computer's own addresses.
    AddressOfThisComputer,
    // Its MAC address also answered with other settings.
    DuplicateMAC,
    // Its subnet mask has gaps.
    MaskNotContiguous,
    // Its address is its own subnet's network or broadcast address.
    NetworkAddress,
    BroadcastAddress,
    // Its mask leaves every address of this computer outside its subnet,
    // although this computer has the device in one of its own.
    ComputerOutsideDeviceSubnet,
    // Its gateway lies outside its own subnet.
    GatewayOutsideSubnet,
};

struct TDeviceProblem
{
    TDeviceProblemKind Kind;
    // One or two sentences: what is wrong, and what to do about it.
    QString Text;
    // A few words for narrow places such as a terminal table.
    QString Note;

    friend bool operator==(const TDeviceProblem &, const TDeviceProblem &) = default;
};

// A stable name for scripts, such as "address_conflict".
[[nodiscard]] QString DeviceProblemKindName(TDeviceProblemKind Kind);

// False when a problem keeps this computer from reaching the device; a
// gateway outside the device's subnet troubles only its way beyond the
// subnet.
[[nodiscard]] bool IsReachable(const QList<TDeviceProblem> &Problems);

// The notes of all problems in one line, empty for none.
[[nodiscard]] QString ProblemNotes(const QList<TDeviceProblem> &Problems);

// Diagnoses the devices of a search as they arrive. Devices are numbered
// from 1 in the order added, as both front ends number them, and the texts
// refer to other devices by that number. A device's problems are worked out
// when asked for, against all devices added until then, so adding stays cheap
// however many devices answer.
class TDeviceDiagnosis
{
public:
    // This computer's addresses; only IPv4 entries with a known prefix count.
    explicit TDeviceDiagnosis(const QList<TLocalAddress> &LocalAddresses = {});

    void SetLocalAddresses(const QList<TLocalAddress> &LocalAddresses);
    // Forgets the devices; the local addresses stay.
    void Clear();

    // HeardOn: the local address being probed when the device answered. The
    // index of the device, from 0.
    qsizetype Add(const TDevice &Device, const QString &HeardOn = {});
    [[nodiscard]] qsizetype Count() const { return qsizetype(Devices.size()); }

    // The entry of this computer's address table for Text, or one with an
    // unknown prefix.
    [[nodiscard]] TLocalAddress LocalAddress(const QString &Text) const;

    // None for a device without problems, and for a record without a valid
    // IPv4 address (such as one made from a datagram that was no reply).
    [[nodiscard]] QList<TDeviceProblem> Problems(qsizetype Index) const;
    // The problem texts, one per line; empty without problems.
    [[nodiscard]] QString Explanation(qsizetype Index) const;

private:
    struct TSubnet
    {
        quint32 Address = 0;
        int PrefixLength = 0;
    };
    struct TEntry
    {
        TDevice Device;
        QString HeardOn;
        std::optional<quint32> IP;
        std::optional<quint32> Gateway;
        // Empty when the mask is missing; -1 when it has gaps.
        std::optional<int> PrefixLength;
    };

    void OutsideLocalSubnets(const TEntry &Entry, QList<TDeviceProblem> &Problems) const;
    void SharedAddress(qsizetype Index, const TEntry &Entry, QList<TDeviceProblem> &Problems) const;
    void SharedMAC(qsizetype Index, const TEntry &Entry, QList<TDeviceProblem> &Problems) const;
    void OwnSettings(const TEntry &Entry, QList<TDeviceProblem> &Problems) const;
    [[nodiscard]] std::optional<quint32> FreeAddress(quint32 Network, int PrefixLength) const;

    QList<TLocalAddress> Local;
    QList<TSubnet> LocalSubnets;
    QSet<quint32> LocalIPs;
    QList<TEntry> Devices;
    // Mostly one device per address: held inline, without an allocation.
    using TIndexes = QVarLengthArray<qsizetype, 1>;
    QHash<quint32, TIndexes> ByIP;
    QHash<QByteArray, TIndexes> ByMAC;
    // Addresses that found devices use as their own or as their gateway.
    QSet<quint32> Used;
};

struct THeardDevice
{
    TDevice Device;
    // The local address being probed when the device answered.
    QString HeardOn;
};

// The problems of each device, in the order given, judged against all of
// them and this computer's addresses.
[[nodiscard]] QList<QList<TDeviceProblem>> DiagnoseDevices(const QList<THeardDevice> &Devices,
                                                           const QList<TLocalAddress> &LocalAddresses);

// The address in dotted-quad form ("192.168.1.10"), or nothing.
[[nodiscard]] std::optional<quint32> ParseIPv4(const QByteArray &Text);
// The prefix length of a mask ("255.255.255.0" gives 24): nothing when Text
// is no address, -1 when the mask has gaps.
[[nodiscard]] std::optional<int> MaskPrefixLength(const QByteArray &Text);
