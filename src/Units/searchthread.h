#pragma once

#include "device.h"
#include "searchparameters.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TDeviceList;
class THandOver;

// The two search events; an empty one is valid and is never called.
using TEventNextAdaptor = std::function<void(const QString &IPAddress)>;
// The device is the search thread's working record: read it during the call,
// never keep it.
using TEventDeviceFound = std::function<void(const TDevice &Device)>;

// A local address whose socket could not be bound or made, and why. The
// search goes on regardless; this only informs.
using TEventSocketError = std::function<void(const QString &IPAddress, const QString &Reason)>;

// One search on a thread of its own: every local IPv4 address in turn gets
// the probe, then replies are read until IdleLimit receives in a row have
// failed. The events run on the main thread through the hand-over.
class TSearchThread
{
public:
    TSearchThread(THandOver &HandOver, TSearchParameters Parameters);
    // Waits for the run to end, so the thread never outlives its owner.
    ~TSearchThread();
    Q_DISABLE_COPY_MOVE(TSearchThread)

    TEventNextAdaptor OnNextAdaptor;
    TEventDeviceFound OnDeviceFound;
    TEventSocketError OnSocketError;

    // Starts the run, appending new devices to DeviceList; returns at once.
    void FindDevices(TDeviceList *DeviceList);

    // Replies lost before they could be read, once the run has ended: those
    // the system dropped for want of buffer space, as far as it tells, and
    // those the full queue between reader and search thread dropped.
    [[nodiscard]] quint64 SystemDroppedCount() const { return SystemDropped; }
    [[nodiscard]] quint64 QueueDroppedCount() const { return QueueDropped; }

private:
    void Execute();
    void TriggerNextAdaptor();
    void TriggerDeviceFound();
    void TriggerSocketError();
    void AddIfNotDuplicate(const TDevice &Device);
    void ReportSocketError(const QString &Reason);

    THandOver &HandOver;
    const TSearchParameters Parameters;
    TDeviceList *DevicesFound = nullptr;
    QString CurrentAdaptorIP;
    QString CurrentSocketError;
    std::unique_ptr<TDevice> LastDeviceFound;
    std::atomic<quint64> SystemDropped{0};
    std::atomic<quint64> QueueDropped{0};
    std::thread Thread;
};
