// The device table alone, without a search: the time and memory it takes to
// append N rows (65,534 by default) as the window appends them, one device
// at a time, with the repaints a shown window makes in between.
//   bench_grid [N]
#include "benchclock.h"
#include "device.h"
#include "searchgrid.h"

#include <QApplication>

#include <cstdio>

namespace {

TDevice GeneratedDevice(int Index)
{
    TDevice Device;
    const QByteArray Host = QByteArray::number(Index >> 8) + '.' + QByteArray::number(Index & 0xFF);
    Device.Name = "Device " + QByteArray::number(Index);
    Device.Model = "ZEV+";
    Device.MAC = QByteArray("02:5a:45:00:") +
                 QByteArray::number((Index >> 8) & 0xFF, 16).rightJustified(2, '0') + ':' +
                 QByteArray::number(Index & 0xFF, 16).rightJustified(2, '0');
    Device.IP = "10.201." + Host;
    Device.Mask = "255.255.0.0";
    Device.Gateway = "10.201.0.1";
    return Device;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    const int Rows = App.arguments().value(1, QStringLiteral("65534")).toInt();

    // Made before the clock starts, as the search makes them before the
    // window sees them.
    std::vector<TDevice> Devices;
    Devices.reserve(size_t(Rows));
    for (int I = 0; I < Rows; ++I)
        Devices.push_back(GeneratedDevice(I));
    const double BaseMb = ProcessMemoryMb("VmRSS");

    TSearchGrid Grid;
    Grid.resize(1200, 700);
    Grid.show();
    QCoreApplication::processEvents();

    const double CpuBefore = ProcessCpuSeconds();
    const qint64 Start = MonotonicNs();
    for (int I = 0; I < Rows; ++I) {
        Grid.AddDevice(Devices[size_t(I)], QStringLiteral("10.201.0.2"));
        if ((I & 255) == 255)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const double Seconds = double(MonotonicNs() - Start) / 1e9;
    const double Cpu = ProcessCpuSeconds() - CpuBefore;
    const double TableMb = ProcessMemoryMb("VmRSS") - BaseMb;

    std::printf(
        "grid: %d rows in %.1f ms (%.1f us a row), CPU %.1f ms; table memory %.1f MB (%.0f bytes a row)\n",
        Grid.rowCount(), Seconds * 1e3, Seconds * 1e6 / Rows, Cpu * 1e3, TableMb,
        TableMb * 1024 * 1024 / Rows);
    return 0;
}
