#include "searchthread.h"

#include "common.h"
#include "devicelist.h"
#include "handover.h"
#include "localaddresses.h"
#include "productidentifier.h"
#include "udpblocksocket.h"

#include <QStringView>

#include <array>

namespace {

// Four dot-separated parts; the parts themselves are not looked at. An
// IPv6 address's scope is an interface name, which may hold dots of its own.
bool IsIPv4(QStringView Address)
{
    const qsizetype Scope = Address.indexOf(u'%');
    return (Scope < 0 ? Address : Address.left(Scope)).count(u'.') == 3;
}

} // namespace

TSearchThread::TSearchThread(THandOver &HandOver, TSearchParameters Parameters)
    : HandOver(HandOver)
    , Parameters(std::move(Parameters))
{}

TSearchThread::~TSearchThread()
{
    if (Thread.joinable())
        Thread.join();
}

void TSearchThread::FindDevices(TDeviceList *DeviceList)
{
    DevicesFound = DeviceList;
    DevicesAnnounced = DeviceList->Count();
    Thread = std::thread(&TSearchThread::Execute, this);
}

void TSearchThread::Execute()
{
    LastDeviceFound = std::make_unique<TDevice>();
    auto SndSock = std::make_unique<TUDPBlockSocket>();

    // Whatever goes wrong ends the search quietly; the devices found stay.
    try {
        const QList<TLocalAddress> IPs = LocalAddresses(Parameters.Adapters);

        for (const TLocalAddress &IP : IPs) {
            if (!IsIPv4(IP.Text))
                continue;
            SndSock->CloseSocket();
            SndSock->CreateSocket();
            SndSock->SetRecvTimeout(Parameters.ReceiveTimeoutMs);
            SndSock->SetRecvBufferSize(Parameters.ReceiveBufferBytes);

            CurrentAdaptorIP = IP.Text;
            HandOverToMainThread([this] { TriggerNextAdaptor(); });

            SndSock->Bind(IP, Parameters.LocalPort);
            if (SndSock->LastError() != 0)
                ReportSocketError(SndSock->LastErrorDesc());
            SndSock->Connect(Parameters.Destination, Parameters.DestinationPort);
            if (SndSock->LastError() != 0) {
                ReportSocketError(SndSock->LastErrorDesc());
                continue;
            }

            ProbeAndReceive(*SndSock);
            AnnounceDevicesFound();

            if (IsExiting)
                break;
        }
        SndSock->CloseSocket();
    } catch (...) {
        // What was found is still announced, unless a handler failed: that
        // ends the search at once.
        try {
            if (!HandlerFailed)
                AnnounceDevicesFound();
        } catch (...) {
        }
    }
    // The list holds what was announced: after a cancel or a failed
    // handler, the rest of a batch goes.
    DevicesFound->Truncate(DevicesAnnounced);

    SndSock->CloseSocket();
    SystemDropped = SndSock->SystemDropped();
    QueueDropped = SndSock->QueueDropped();
    SndSock.reset();
    LastDeviceFound.reset();
    SearchThreadFinished = true;
    // The owner joins this thread before it lets go of the hand-over.
    HandOver.WakeMainThread();
}

void TSearchThread::ProbeAndReceive(TUDPBlockSocket &SndSock)
{
    std::array<char, ZEVReceiveBufferSize> BufIn{};
    quint64 LostBeforeProbe = 0;
    const auto SendProbe = [&] {
        LostBeforeProbe = SndSock.DatagramsLost();
        SndSock.SendBuffer(ZEVProbe.data(), int(ZEVProbe.size()));
    };
    const auto RepliesLost = [&] {
        return SndSock.DatagramsLost() > LostBeforeProbe;
    };

    int TimeIdle = 0;
    int Repeats = 0;
    SendProbe();
    do {
        const int Len = SndSock.RecvBuffer(BufIn.data(), int(BufIn.size()));
        if (Len == -1) {
            ++TimeIdle;
            // Replies were lost before they could be read, and they have
            // stopped coming: ask again. Every device answers in full, and
            // the duplicate test drops what was heard already.
            if (RepliesLost() && Repeats < Parameters.MaxRepeatedProbes && !IsExiting) {
                ++Repeats;
                ++ProbesRepeated;
                SendProbe();
                TimeIdle = 0;
            }
        } else {
            TimeIdle = 0;
            LastDeviceFound->ParseZEVData(BufIn.data(), Len);
            AddIfNotDuplicate(*LastDeviceFound);
        }
        if (AnnouncementDue(SndSock.DatagramWaiting()))
            AnnounceDevicesFound();
    } while (TimeIdle < Parameters.IdleLimit && !IsExiting);
    if (RepliesLost())
        LastProbeLostReplies = true;
}

void TSearchThread::AddIfNotDuplicate(const TDevice &Device)
{
    if (DevicesFound->Contains(Device))
        return;
    if (DevicesAnnounced == DevicesFound->Count())
        FirstUnannouncedAt = std::chrono::steady_clock::now();
    DevicesFound->Append(Device.Copy());
}

bool TSearchThread::AnnouncementDue(bool MoreWaiting) const
{
    const qsizetype Unannounced = DevicesFound->Count() - DevicesAnnounced;
    if (Unannounced == 0)
        return false;
    return !MoreWaiting || Unannounced >= MaxAnnounceBatch ||
           std::chrono::steady_clock::now() - FirstUnannouncedAt >= MaxAnnounceDelay;
}

void TSearchThread::AnnounceDevicesFound()
{
    if (DevicesAnnounced < DevicesFound->Count())
        HandOverToMainThread([this] { TriggerDeviceFound(); });
}

void TSearchThread::ReportSocketError(const QString &Reason)
{
    if (!OnSocketError)
        return;
    CurrentSocketError = Reason;
    HandOverToMainThread([this] { TriggerSocketError(); });
}

void TSearchThread::HandOverToMainThread(const std::function<void()> &Method)
{
    try {
        HandOver.Synchronize(Method);
    } catch (...) {
        HandlerFailed = true;
        throw;
    }
}

void TSearchThread::TriggerNextAdaptor()
{
    if (OnNextAdaptor)
        OnNextAdaptor(CurrentAdaptorIP);
}

void TSearchThread::TriggerDeviceFound()
{
    // Counted before the call, so that a handler that throws does not see
    // its device again. A cancel stops the batch, as it stops the receives.
    while (DevicesAnnounced < DevicesFound->Count() && !IsExiting) {
        const TDevice &Device = (*DevicesFound)[DevicesAnnounced++];
        if (OnDeviceFound)
            OnDeviceFound(Device);
    }
}

void TSearchThread::TriggerSocketError()
{
    if (OnSocketError)
        OnSocketError(CurrentAdaptorIP, CurrentSocketError);
}
