#pragma once

#include "zevprotocol.h"

#include <QHostAddress>
#include <QStringList>

// The values that shape one search. The program always uses the defaults;
// tests and the companion tools may shorten the waits or pick the adapters.
struct TSearchParameters
{
    quint16 LocalPort = ZEVLocalPort;
    QHostAddress Destination{ZEVProbeDestination};
    quint16 DestinationPort = ZEVDevicePort;
    int ReceiveTimeoutMs = 1000;
    // Failed receives in a row after which an address is left.
    int IdleLimit = 5;
    // How often an address is probed again when the system says that
    // replies to it were lost (Linux); 0 probes each address once.
    int MaxRepeatedProbes = 5;
    // The receive buffer asked of the system for each socket. Tests and
    // benchmarks lower it to what an ordinary user gets (212992 bytes,
    // which the system doubles), without touching the system's limits.
    int ReceiveBufferBytes = 16 * 1024 * 1024;
    // Local addresses to probe, in this order; empty probes every local address.
    QStringList Adapters;
};
