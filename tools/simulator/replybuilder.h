#pragma once

#include "zevprotocol.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>

// One simulated device: everything its discovery reply carries.
struct TSimDevice
{
    QByteArray Name;
    QByteArray Model;
    std::array<quint8, ZEVMACLength> MAC{};
    quint32 IP = 0;
    quint32 Mask = 0;
    quint32 Gateway = 0;
};

// Names and models longer than this do not fit their one-byte length field.
inline constexpr int SimTextLimit = 255;

// The complete reply datagram of Device: lead byte, then name, model, MAC,
// IP, mask and gateway fields; Name.size() + Model.size() + 31 bytes.
// Texts longer than SimTextLimit are cut to it.
[[nodiscard]] QByteArray BuildReply(const TSimDevice &Device);

// Device Index (0-based) of a generated population: "ZEV-Device-0001" and
// on, models cycling through "ZEV+", "KLOD", "VELKAN-720", "ZEV", MAC
// 02:5A:45 followed by the device number, an IP in 10.200.0.0/16 derived
// from it, mask 255.255.0.0, gateway 10.200.0.1.
[[nodiscard]] TSimDevice GeneratedDevice(int Index);
