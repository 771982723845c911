#pragma once

#include "device.h"
#include "searchparameters.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

class TDeviceList;
class THandOver;
class TUDPBlockSocket;

// The two search events; an empty one is valid and is never called.
using TEventNextAdaptor = std::function<void(const QString &IPAddress)>;
// The device belongs to the search: read it during the call, never keep it.
using TEventDeviceFound = std::function<void(const TDevice &Device)>;

// A local address whose socket could not be bound or made, and why. The
// search goes on regardless; this only informs.
using TEventSocketError = std::function<void(const QString &IPAddress, const QString &Reason)>;

// One search on a thread of its own: every local IPv4 address in turn gets
// the probe, then replies are read until IdleLimit receives in a row have
// failed. The events run on the main thread through the hand-over.
//
// Where the system tells that replies were lost before they could be read
// (its buffer overflowed during a burst), the address is probed again once
// the replies pause, at most MaxRepeatedProbes times, until a probe's replies
// all come through.
//
// New devices are announced in order, once each. While replies pour in they
// go over in batches, one hand-over for many devices, since a hand-over
// costs far more than the device; a device waits at most
// MaxAnnounceDelay, and none waits once the replies have stopped coming.
class TSearchThread
{
public:
    static constexpr qsizetype MaxAnnounceBatch = 256;
    static constexpr std::chrono::milliseconds MaxAnnounceDelay{20};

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
    // Probes sent again because replies were lost, over all addresses.
    [[nodiscard]] int ProbesRepeatedCount() const { return ProbesRepeated; }
    // Whether the last probe of some address still lost replies, so that
    // devices may be missing from the list.
    [[nodiscard]] bool DevicesMayBeMissing() const { return LastProbeLostReplies; }

private:
    void Execute();
    void TriggerNextAdaptor();
    void TriggerDeviceFound();
    void TriggerSocketError();
    // Sends the probe and reads the replies until IdleLimit receives in a
    // row have failed, probing again where replies were lost.
    void ProbeAndReceive(TUDPBlockSocket &SndSock);
    void AddIfNotDuplicate(const TDevice &Device);
    // Hands the devices not yet announced to the main thread, if any.
    void AnnounceDevicesFound();
    [[nodiscard]] bool AnnouncementDue(bool MoreWaiting) const;
    void ReportSocketError(const QString &Reason);
    // Runs Method on the main thread; remembers when a handler behind it threw.
    void HandOverToMainThread(const std::function<void()> &Method);

    THandOver &HandOver;
    const TSearchParameters Parameters;
    TDeviceList *DevicesFound = nullptr;
    QString CurrentAdaptorIP;
    QString CurrentSocketError;
    std::unique_ptr<TDevice> LastDeviceFound;
    // DevicesFound from this index on have not been announced yet; the
    // first of them was added at FirstUnannouncedAt.
    qsizetype DevicesAnnounced = 0;
    bool HandlerFailed = false;
    std::chrono::steady_clock::time_point FirstUnannouncedAt;
    std::atomic<quint64> SystemDropped{0};
    std::atomic<quint64> QueueDropped{0};
    std::atomic<int> ProbesRepeated{0};
    // Of some address.
    std::atomic<bool> LastProbeLostReplies{false};
    std::thread Thread;
};
