// Any datagram through the reply parser and the duplicate test. The input is
// copied into a buffer of exactly its length, so a read past Len is caught.
#include "device.h"
#include "devicelist.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, size_t Size)
{
    if (Size > ZEVReceiveBufferSize)
        return -1;
    const auto Exact = std::make_unique<char[]>(Size ? Size : 1);
    if (Size)
        std::memcpy(Exact.get(), Data, Size);

    static TDeviceList List;
    static TDevice Working;
    if (List.Count() > 10000)
        List.Clear();

    const TDevice Before = Working;
    Working.ParseZEVData(Exact.get(), int(Size));

    // Fixed-form fields are either untouched or well formed.
    if (Working.MAC != Before.MAC && Working.MAC.size() != 17)
        __builtin_trap();
    for (const QByteArray *Address : {&Working.IP, &Working.Mask, &Working.Gateway})
        if (Address->size() > 15)
            __builtin_trap();

    if (!List.Contains(Working))
        List.Append(Working.Copy());
    if (!List.Contains(Working))
        __builtin_trap();
    return 0;
}
