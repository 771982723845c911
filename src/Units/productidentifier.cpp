#include "productidentifier.h"

#include "common.h"
#include "handover.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>

std::unique_ptr<TProductIdentifier> ProdIdentifier;
std::atomic<bool> SearchThreadFinished{false};

TProductIdentifier::TProductIdentifier(TSearchParameters Parameters)
    : Parameters(std::move(Parameters))
    , HandOver(std::make_unique<THandOver>())
{}

// Members go in reverse order: the search thread is joined before the
// hand-over it uses is released.
TProductIdentifier::~TProductIdentifier() = default;

void TProductIdentifier::FindDevices()
{
    // Called from a handler of the search under way, it would wait for a
    // thread that waits for this one.
    if (Busy)
        return;
    IsExiting = false;
    Busy = true;
    const auto NotBusy = qScopeGuard([this] { Busy = false; });
    SearchThread.reset();
    DevicesFound.Clear();
    RepliesDroppedBySystem = 0;
    RepliesDroppedByQueue = 0;
    ProbesRepeated = 0;
    DevicesMayBeMissing = false;

    try {
        SearchThread = std::make_unique<TSearchThread>(*HandOver, Parameters);
        SearchThread->OnNextAdaptor = [this](const QString &IPAddress) {
            SearchNextAdaptor(IPAddress);
        };
        SearchThread->OnDeviceFound = [this](const TDevice &Device) {
            SearchDeviceFound(Device);
        };
        if (OnSearchSocketError)
            SearchThread->OnSocketError = [this](const QString &IPAddress, const QString &Reason) {
                SearchSocketError(IPAddress, Reason);
            };
        SearchThreadFinished = false;
        SearchThread->FindDevices(&DevicesFound);
    } catch (...) {
        // No thread to search with: the search ends at once, having found
        // nothing, and the next one may try again.
        SearchThread.reset();
        SearchThreadFinished = true;
        return;
    }

    // The thread's last act wakes this loop; until then it sleeps in the
    // event dispatcher whenever nothing is pending.
    while (!SearchThreadFinished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    RepliesDroppedBySystem = SearchThread->SystemDroppedCount();
    RepliesDroppedByQueue = SearchThread->QueueDroppedCount();
    ProbesRepeated = SearchThread->ProbesRepeatedCount();
    DevicesMayBeMissing = SearchThread->DevicesMayBeMissing();
}

void TProductIdentifier::SearchNextAdaptor(const QString &IPAddress)
{
    if (OnSearchNextAdaptor)
        OnSearchNextAdaptor(IPAddress);
}

void TProductIdentifier::SearchDeviceFound(const TDevice &Device)
{
    if (OnSearchDeviceFound)
        OnSearchDeviceFound(Device);
}

void TProductIdentifier::SearchSocketError(const QString &IPAddress, const QString &Reason)
{
    if (OnSearchSocketError)
        OnSearchSocketError(IPAddress, Reason);
}
