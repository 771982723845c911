/*
 * PacedBurstArguments, for example (5, 2, 100), gives --generate 5, then device:0, device:1,
 * sleep:100, device:2, device:3, sleep:100, device:4, each after --send.
 */
#include "labtest.h"

QStringList PacedBurstArguments(int Devices, int Chunk, int PauseMs)
{
    QStringList Arguments{QStringLiteral("--generate"), QString::number(Devices)};
    for (int Device = 0; Device < Devices; ++Device) {
        if (Device > 0 && Device % Chunk == 0)
            Arguments << QStringLiteral("--send") << QStringLiteral("sleep:%1").arg(PauseMs);
        Arguments << QStringLiteral("--send") << QStringLiteral("device:%1").arg(Device);
    }
    return Arguments;
}
