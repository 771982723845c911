// Datagrams per second through the reply parser and the duplicate test, on
// one core: what the search thread does for every datagram it receives.
#include "device.h"
#include "devicelist.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

QByteArray Reply(int Index)
{
    const QByteArray Name = "ZEV-Device-" + QByteArray::number(Index).rightJustified(4, '0');
    const QByteArray Model = (Index % 2) ? "KLOD" : "ZEV+";
    QByteArray Bytes;
    Bytes += char(0xAA);
    Bytes += char(7) + QByteArray(1, char(Name.size())) + Name;
    Bytes += char(6) + QByteArray(1, char(Model.size())) + Model;
    Bytes += QByteArray("\x01\x06\x02\x5A\x45", 5) + char(Index >> 16) + char(Index >> 8) + char(Index);
    Bytes += QByteArray("\x02\x04\x0A\xC8", 4) + char(Index >> 8) + char(Index);
    Bytes += QByteArray("\x03\x04\xFF\xFF\x00\x00", 6);
    Bytes += QByteArray("\x04\x04\x0A\xC8\x00\x01", 6);
    return Bytes;
}

} // namespace

int main(int argc, char **argv)
{
    const long long Datagrams = argc > 1 ? std::atoll(argv[1]) : 20'000'000;
    constexpr int Devices = 5000;

    // Every device answers several times (one probe per local address, and
    // repeats), in random order, with a share of non-replies mixed in.
    QList<QByteArray> Traffic;
    for (int Round = 0; Round < 4; ++Round)
        for (int I = 0; I < Devices; ++I)
            Traffic.append(Reply(I));
    for (int I = 0; I < Devices / 10; ++I)
        Traffic.append(QByteArray("\x55\x01\xAA", 3));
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
