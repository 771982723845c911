// Saves a one-device list to the path given, as the window's export does,
// so that a test can run the save as another user. Prints the error that
// the save raises and exits with 1.
#include "devicelistexport.h"
#include "devicerow.h"

#include <QFile>

#include <cstdio>
#include <stdexcept>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: devicelist_save PATH\n", stderr);
        return 2;
    }
    const QList<QList<QByteArray>> Rows{
        {"1", "Hall", "00:1A:2B:3C:4D:5E", "192.168.1.20", "255.255.255.0", "192.168.1.1", "ZEV+"}};
    try {
        SaveDeviceList(QFile::decodeName(argv[1]), DeviceListHeadings(), Rows);
    } catch (const std::runtime_error &Error) {
        std::fputs(Error.what(), stderr);
        return 1;
    }
    return 0;
}
