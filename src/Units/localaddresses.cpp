/*
 * Lists this computer's interface addresses, optionally narrowed to the addresses named by the
 * user. Each entry keeps the address text, interface index, prefix length and broadcast.
 */
#include "localaddresses.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace {

// Interfaces that are down or loopback are skipped. IPv6 entries are kept, with the prefix Qt
// reports.
QList<TLocalAddress> InterfaceAddresses()
{
    QList<TLocalAddress> Addresses;
    const auto Interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &Interface : Interfaces) {
        const auto Flags = Interface.flags();
        if (!Flags.testFlag(QNetworkInterface::IsUp) || Flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const auto Entries = Interface.addressEntries();
        for (const QNetworkAddressEntry &Entry : Entries)
            Addresses.append(
                {Entry.ip().toString(), Interface.index(), Entry.prefixLength(), Entry.broadcast()});
    }
    return Addresses;
}

} // namespace

QList<TLocalAddress> LocalAddresses()
{
    QList<TLocalAddress> Addresses = InterfaceAddresses();
    // The fallback entry has an unknown prefix, so the list is never empty.
    if (Addresses.isEmpty())
        Addresses.append({QStringLiteral("0.0.0.0"), 0, -1, {}});
    return Addresses;
}

QList<TLocalAddress> LocalAddresses(const QStringList &Only)
{
    if (Only.isEmpty())
        return LocalAddresses();
    const QList<TLocalAddress> Known = InterfaceAddresses();
    QList<TLocalAddress> Addresses;
    // Each named address is kept in the given order, even when no interface has it. A match is
    // found by QHostAddress comparison, so differently written forms of one address agree, and the
    // interface details are copied.
    for (const QString &Text : Only) {
        const QHostAddress Wanted(Text);
        TLocalAddress Address{Text, 0, -1, {}};
        for (const TLocalAddress &Candidate : Known) {
            if (QHostAddress(Candidate.Text).isEqual(Wanted)) {
                Address.InterfaceIndex = Candidate.InterfaceIndex;
                Address.PrefixLength = Candidate.PrefixLength;
                Address.Broadcast = Candidate.Broadcast;
                break;
            }
        }
        Addresses.append(Address);
    }
    return Addresses;
}
