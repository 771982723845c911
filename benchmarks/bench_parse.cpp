// Datagrams per second through the reply parser and the duplicate test, on
// one core: what the search thread does for every datagram it receives.
//   bench_parse [DATAGRAMS]
//   bench_parse collide   the duplicate test with records crafted to share
//                         one bucket of the index under the hash seed zero
#include "device.h"
#include "devicelist.h"
#include "replybuilder.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_set>

namespace {

using TClock = std::chrono::steady_clock;

TDevice LabDevice(const QByteArray &Name)
{
    TDevice Device;
    Device.Name = Name;
    Device.MAC = "02:5A:45:00:00:01";
    Device.IP = "10.200.0.1";
    Device.Mask = "255.255.0.0";
    Device.Gateway = "10.200.0.254";
    Device.Model = "ZEV+";
    return Device;
}

// The buckets the index has once it holds Count devices: its growth depends
// on the number of entries alone.
size_t BucketCount(int Count)
{
    std::unordered_set<int> Same;
    for (int I = 0; I < Count; ++I)
        Same.insert(I);
    return Same.bucket_count();
}

// Count devices whose hash under the seed zero falls into one bucket of an
// index of Count devices: what a sender who knows a fixed seed can make.
QList<TDevice> CollidingDevices(int Count)
{
    const size_t Buckets = BucketCount(Count);
    QList<TDevice> Devices;
    size_t Target = 0;
    for (long long Candidate = 0; Devices.size() < Count; ++Candidate) {
        TDevice Device = LabDevice("x" + QByteArray::number(Candidate, 36));
        const size_t Bucket = qHash(Device, 0) % Buckets;
        if (Devices.isEmpty())
            Target = Bucket;
        if (Bucket == Target)
            Devices.append(std::move(Device));
    }
    return Devices;
}

QList<TDevice> OrdinaryDevices(int Count)
{
    QList<TDevice> Devices;
    for (int I = 0; I < Count; ++I)
        Devices.append(LabDevice("ZEV-Device-" + QByteArray::number(I)));
    return Devices;
}

// Nanoseconds per duplicate test once the list holds every device, each
// heard again as a scan hears repeated replies.
double DuplicateTestNs(const QList<TDevice> &Devices)
{
    TDeviceList List;
    for (const TDevice &Device : Devices) {
        if (!List.Contains(Device))
            List.Append(Device.Copy());
    }
    long long Tests = 0;
    long long Found = 0;
    const auto Start = TClock::now();
    const auto Budget = std::chrono::milliseconds(400);
    do {
        for (int I = 0; I < 64; ++I, ++Tests)
            Found += List.Contains(Devices[qsizetype(Tests % Devices.size())]);
    } while (TClock::now() - Start < Budget);
    const std::chrono::duration<double, std::nano> Elapsed = TClock::now() - Start;
    if (Found != Tests)
        std::abort();
    return Elapsed.count() / double(Tests);
}

int Collide()
{
    std::printf("duplicate test, ns each (list of N devices, every one heard again)\n");
    std::printf("%8s %10s %12s %22s\n", "N", "buckets", "ordinary", "colliding under seed 0");
    for (const int Count : {500, 1000, 2000, 4000}) {
        const QList<TDevice> Colliding = CollidingDevices(Count);
        std::printf("%8d %10zu %12.1f %22.1f\n", Count, BucketCount(Count),
                    DuplicateTestNs(OrdinaryDevices(Count)), DuplicateTestNs(Colliding));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "collide") == 0)
        return Collide();
    const long long Datagrams = argc > 1 ? std::atoll(argv[1]) : 20'000'000;
    constexpr int Devices = 5000;

    // Every device answers several times (one probe per local address, and
    // repeats), in random order, with a share of non-replies mixed in.
    QList<QByteArray> Traffic;
    for (int Round = 0; Round < 4; ++Round)
        for (int I = 0; I < Devices; ++I)
            Traffic.append(BuildReply(GeneratedDevice(I)));
    for (int I = 0; I < Devices / 10; ++I)
        Traffic.append(QByteArray(ZEVProbe.data(), qsizetype(ZEVProbe.size())));
    std::mt19937 Random(7);
    std::shuffle(Traffic.begin(), Traffic.end(), Random);

    TDeviceList List;
    TDevice Working;
    char Buffer[ZEVReceiveBufferSize];

    const auto Start = std::chrono::steady_clock::now();
    for (long long N = 0; N < Datagrams; ++N) {
        const QByteArray &Datagram = Traffic[qsizetype(N % Traffic.size())];
        std::memcpy(Buffer, Datagram.constData(), size_t(Datagram.size()));
        Working.ParseZEVData(Buffer, int(Datagram.size()));
        if (!List.Contains(Working))
            List.Append(Working.Copy());
    }
    const std::chrono::duration<double> Elapsed = std::chrono::steady_clock::now() - Start;

    std::printf("datagrams: %lld\ndevices found: %lld\nseconds: %.3f\ndatagrams per second: %.0f\n",
                Datagrams, static_cast<long long>(List.Count()), Elapsed.count(),
                double(Datagrams) / Elapsed.count());
    return List.Count() == Devices + 0 || List.Count() == Devices + 1 ? 0 : 1;
}
