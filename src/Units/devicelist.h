#pragma once

#include "device.h"

#include <QHashFunctions>
#include <QtGlobal>

#include <memory>
#include <unordered_set>
#include <vector>

// The owning list of devices found, in the order they were first heard.
// An index over the six fields makes the duplicate test O(1), since it runs
// for every datagram received.
class TDeviceList
{
public:
    // The index's hash of the six fields. Its seed is random for each
    // process, so that nobody can make replies ahead of time that all land
    // in one bucket and turn each duplicate test into a walk of the list.
    struct THash
    {
        THash() noexcept
            : Seed(QHashSeed::globalSeed())
        {}
        size_t operator()(const TDevice *Device) const noexcept { return qHash(*Device, Seed); }

        size_t Seed;
    };

    TDeviceList() = default;
    Q_DISABLE_COPY_MOVE(TDeviceList)

    [[nodiscard]] qsizetype Count() const { return qsizetype(Items.size()); }
    [[nodiscard]] const TDevice &operator[](qsizetype Index) const { return *Items[size_t(Index)]; }

    // True when a device in the list IsSame as Device.
    [[nodiscard]] bool Contains(const TDevice &Device) const;
    void Append(std::unique_ptr<TDevice> Device);
    // Keeps the first Count devices and lets go of the rest.
    void Truncate(qsizetype Count);
    void Clear();

private:
    struct TSame
    {
        bool operator()(const TDevice *A, const TDevice *B) const { return A->IsSame(*B); }
    };

    std::vector<std::unique_ptr<TDevice>> Items;
    std::unordered_set<const TDevice *, THash, TSame> Index;
};
