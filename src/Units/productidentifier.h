#pragma once

#include "device.h"
#include "devicelist.h"
#include "searchparameters.h"
#include "searchthread.h"

#include <QtGlobal>

#include <atomic>
#include <memory>

class THandOver;

// Runs one search at a time and hands what it finds to the window. Create,
// use and release it on the main thread, which must run a Qt event loop.
class TProductIdentifier
{
public:
    explicit TProductIdentifier(TSearchParameters Parameters = {});
    ~TProductIdentifier();
    Q_DISABLE_COPY_MOVE(TProductIdentifier)

    // The devices of the current or last search, in the order first heard.
    TDeviceList DevicesFound;
    bool Busy = false;
    TEventNextAdaptor OnSearchNextAdaptor;
    TEventDeviceFound OnSearchDeviceFound;
    // Diagnostics for tools that report them; the window leaves it unset.
    TEventSocketError OnSearchSocketError;
    // Replies of the last search lost before they could be read: dropped by
    // the system for want of buffer space (as far as it tells), and by the
    // full queue behind each socket. Set when FindDevices returns.
    quint64 RepliesDroppedBySystem = 0;
    quint64 RepliesDroppedByQueue = 0;
    // Probes sent again to recover lost replies, and whether devices may
    // still be missing, since the last probe of some address lost replies too.
    int ProbesRepeated = 0;
    bool DevicesMayBeMissing = false;

    // Runs one whole search and returns when it is over. Meanwhile the main
    // thread keeps processing events (so the window stays live and the
    // thread's events get through), sleeping while there are none. Returns
    // at once when a search is under way already.
    void FindDevices();

    void SearchNextAdaptor(const QString &IPAddress);
    void SearchDeviceFound(const TDevice &Device);
    void SearchSocketError(const QString &IPAddress, const QString &Reason);

private:
    const TSearchParameters Parameters;
    std::unique_ptr<THandOver> HandOver;
    // The thread of the last search; kept until the next search or the end
    // of the coordinator, which wait for it, so it never outlives either.
    std::unique_ptr<TSearchThread> SearchThread;
};

// The one coordinator of the program; empty before start-up and after shutdown.
extern std::unique_ptr<TProductIdentifier> ProdIdentifier;

// False while a search thread runs; set by that thread as its last act.
extern std::atomic<bool> SearchThreadFinished;
