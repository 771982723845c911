#pragma once

#include "networklab.h"

#include <QString>
#include <QStringList>
#include <QTest>

// Simulator arguments for Devices generated devices answering one probe in
// chunks of Chunk replies, PauseMs apart: as fast as the network allows
// within a chunk, while a reader that is merely slowed down by a busy or
// instrumented processor still keeps up. Replies come in device order.
QStringList PacedBurstArguments(int Devices, int Chunk, int PauseMs);

// Skips the test when the lab cannot be made (not root, no iproute2), or
// fails it where a lab is required.
#define ZEV_REQUIRE_LAB(Lab)                                                                                 \
    do {                                                                                                     \
        if (!(Lab).IsValid()) {                                                                              \
            if (TNetworkLab::Required())                                                                     \
                QFAIL(qPrintable(QStringLiteral("network lab: ") + (Lab).ErrorString()));                    \
            QSKIP(qPrintable(QStringLiteral("network lab unavailable: ") + (Lab).ErrorString()));            \
        }                                                                                                    \
    } while (false)
