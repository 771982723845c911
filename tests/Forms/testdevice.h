#pragma once

#include "device.h"

// A device as a reply would describe it, with fixed texts where a test
// does not care.
inline TDevice MakeDevice(const QByteArray &Name, const QByteArray &IP = "192.168.1.20",
                          const QByteArray &Model = "ZEV+")
{
    TDevice Device;
    Device.Name = Name;
    Device.MAC = "00:1A:2B:3C:4D:5E";
    Device.IP = IP;
    Device.Mask = "255.255.255.0";
    Device.Gateway = "192.168.1.1";
    Device.Model = Model;
    return Device;
}
