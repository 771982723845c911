#pragma once

#include "replybuilder.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The largest UDP payload over IPv4.
inline constexpr int MaxDatagramSize = 65507;

// One --send item, as parsed; numbers not used by its kind stay 0.
struct TPlanItem
{
    enum class TKind
    {
        All,
        Device,
        Dup,
        Cut,
        Tag,
        Zero,
        Junk,
        Oversize,
        Hex,
        Sleep,
        Hostile
    };

    TKind Kind = TKind::All;
    int Device = 0;
    // dup: K; hostile: N.
    int Count = 0;
    // cut, junk, oversize: LEN.
    int Length = 0;
    // tag: POS and VALUE.
    int Position = 0;
    int Value = 0;
    int Milliseconds = 0;
    // hex: the bytes themselves.
    QByteArray Bytes;
};

// One step of what is done for every probe: a datagram, or a pause when
// SleepMs is not negative.
struct TPlanStep
{
    QByteArray Datagram;
    int SleepMs = -1;
};

// Parses all, device:I, dup:I:K, cut:I:LEN, tag:I:POS:VALUE, zero, junk:LEN,
// oversize:LEN, hex:BYTES, sleep:MS and hostile:N. Device indexes are checked
// later, against the devices, by ExpandPlan.
[[nodiscard]] bool ParsePlanItem(const QString &Spec, TPlanItem &Item, QString &Error);

// The steps of Items for these devices, made once so that every probe gets
// the same bytes. Random bytes come from Seed. False, with Error, when an
// item names a device that does not exist or does not fit its reply.
[[nodiscard]] bool ExpandPlan(const QList<TPlanItem> &Items, const QList<TSimDevice> &Devices, quint64 Seed,
                              QList<TPlanStep> &Steps, QString &Error);

// The datagrams of hostile:Count for Seed: junk, replies cut at every
// position in turn, oversized replies, zero-length datagrams, duplicates and
// the replies of distinct generated devices, mixed at random.
[[nodiscard]] QList<QByteArray> HostileDatagrams(int Count, quint64 Seed);
