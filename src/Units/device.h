#pragma once

#include <QByteArray>

#include "zevprotocol.h"

#include <memory>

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
