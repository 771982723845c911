#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>

// The fixed three-byte discovery probe.
inline constexpr std::array<char, 3> ZEVProbe{'\x55', '\x01', '\xAA'};

// A reply is read into a buffer of this size; longer datagrams are not replies.
inline constexpr int ZEVReceiveBufferSize = 256;

// One device as its discovery reply describes it. Texts are the bytes the
// device sent (name, model) or their fixed text forms (MAC, addresses).
class TDevice
{
public:
    QByteArray Name;
    QByteArray MAC;
    QByteArray IP;
    QByteArray Mask;
    QByteArray Gateway;
    QByteArray Model;

    // Overwrites the fields as far as the reply matches; reads only the
    // first Len bytes of Data and never fails.
    void ParseZEVData(const char *Data, int Len);
    [[nodiscard]] bool IsSame(const TDevice &Other) const;
    [[nodiscard]] std::unique_ptr<TDevice> Copy() const;
};

size_t qHash(const TDevice &Device, size_t Seed = 0) noexcept;
