#pragma once

// The discovery protocol on the wire, in one place: the search, the reply
// parser, the device simulator and the benchmarks all take it from here.
// Plain constants only, so that tools which link no core code can use it.

#include <array>
#include <cstdint>

// The fixed three-byte discovery probe.
inline constexpr std::array<char, 3> ZEVProbe{'\x55', '\x01', '\xAA'};

// The probe leaves from this port to the devices' port at the limited
// broadcast address; devices answer to the probe's source port.
inline constexpr std::uint16_t ZEVLocalPort = 5010;
inline constexpr std::uint16_t ZEVDevicePort = 5000;
inline constexpr std::uint32_t ZEVProbeDestination = 0xFFFFFFFFu;

// A reply: the lead byte, then name, model, MAC, IP, mask and gateway, each
// as a tag byte, a length byte and that many bytes.
inline constexpr std::uint8_t ZEVLeadByte = 0xAA;

enum TZEVTag : std::uint8_t
{
    ZEVTagMAC = 1,
    ZEVTagIP = 2,
    ZEVTagMask = 3,
    ZEVTagGateway = 4,
    ZEVTagModel = 6,
    ZEVTagName = 7,
};

inline constexpr int ZEVMACLength = 6;
inline constexpr int ZEVAddressLength = 4;

// A reply is read into a buffer of this size; longer datagrams are not replies.
inline constexpr int ZEVReceiveBufferSize = 256;
