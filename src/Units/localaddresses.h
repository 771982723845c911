#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

struct TLocalAddress
{
    QString Text;
    // The interface the address belongs to; 0 when unknown.
    int InterfaceIndex = 0;
    // The length of the address's network prefix (24 for a /24); -1 when unknown.
    int PrefixLength = -1;
    // The broadcast address of its subnet; null when unknown or none.
    QHostAddress Broadcast;
};

// The addresses of the interfaces that are up and not loopback, in the
// system's order, IPv6 entries included. Never empty: with no address at
// all, the one entry "0.0.0.0" lets the system pick the interface.
QList<TLocalAddress> LocalAddresses();

// Only the given addresses, in the given order, with the interface and
// prefix each has where one is known.
QList<TLocalAddress> LocalAddresses(const QStringList &Only);
