/*
 * Items owns the devices in order, while Index holds their raw pointers, hashed and compared
 * through IsSame. Append and Truncate therefore update both.
 */
#include "devicelist.h"

bool TDeviceList::Contains(const TDevice &Device) const
{
    return Index.find(&Device) != Index.end();
}

void TDeviceList::Append(std::unique_ptr<TDevice> Device)
{
    Index.insert(Device.get());
    Items.push_back(std::move(Device));
}

void TDeviceList::Truncate(qsizetype Count)
{
    while (qsizetype(Items.size()) > Count) {
        Index.erase(Items.back().get());
        Items.pop_back();
    }
}

void TDeviceList::Clear()
{
    Index.clear();
    Items.clear();
}
