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
    Thread = std::thread(&TSearchThread::Execute, this);
}

void TSearchThread::Execute()
{
    LastDeviceFound = std::make_unique<TDevice>();
    auto SndSock = std::make_unique<TUDPBlockSocket>();

    // Whatever goes wrong ends the search quietly; the devices found stay.
    try {
        const QList<TLocalAddress> IPs = LocalAddresses(Parameters.Adapters);
        std::array<char, ZEVReceiveBufferSize> BufIn{};

        for (const TLocalAddress &IP : IPs) {
            if (!IsIPv4(IP.Text))
                continue;
            SndSock->CloseSocket();
            SndSock->CreateSocket();
            SndSock->SetRecvTimeout(Parameters.ReceiveTimeoutMs);
            SndSock->SetRecvBufferSize(Parameters.ReceiveBufferBytes);

            CurrentAdaptorIP = IP.Text;
            HandOver.Synchronize([this] { TriggerNextAdaptor(); });

            SndSock->Bind(IP, Parameters.LocalPort);
            if (SndSock->LastError() != 0)
                ReportSocketError(SndSock->LastErrorDesc());
            SndSock->Connect(Parameters.Destination, Parameters.DestinationPort);
            if (SndSock->LastError() != 0) {
                ReportSocketError(SndSock->LastErrorDesc());
                continue;
            }

            int TimeIdle = 0;
            SndSock->SendBuffer(ZEVProbe.data(), int(ZEVProbe.size()));
            do {
                const int Len = SndSock->RecvBuffer(BufIn.data(), int(BufIn.size()));
                if (Len == -1) {
                    ++TimeIdle;
                } else {
                    TimeIdle = 0;
                    LastDeviceFound->ParseZEVData(BufIn.data(), Len);
                    AddIfNotDuplicate(*LastDeviceFound);
                }
            } while (TimeIdle < Parameters.IdleLimit && !IsExiting);

            if (IsExiting)
                break;
        }
        SndSock->CloseSocket();
    } catch (...) {
    }

    SndSock->CloseSocket();
    SystemDropped = SndSock->SystemDropped();
    QueueDropped = SndSock->QueueDropped();
    SndSock.reset();
    LastDeviceFound.reset();
    SearchThreadFinished = true;
    // The owner joins this thread before it lets go of the hand-over.
    HandOver.WakeMainThread();
}

void TSearchThread::AddIfNotDuplicate(const TDevice &Device)
{
    if (DevicesFound->Contains(Device))
        return;
    DevicesFound->Append(Device.Copy());
    HandOver.Synchronize([this] { TriggerDeviceFound(); });
}

void TSearchThread::ReportSocketError(const QString &Reason)
{
    if (!OnSocketError)
        return;
    CurrentSocketError = Reason;
    HandOver.Synchronize([this] { TriggerSocketError(); });
}

void TSearchThread::TriggerNextAdaptor()
{
    if (OnNextAdaptor)
        OnNextAdaptor(CurrentAdaptorIP);
}

void TSearchThread::TriggerDeviceFound()
{
    if (OnDeviceFound)
        OnDeviceFound(*LastDeviceFound);
}

void TSearchThread::TriggerSocketError()
{
    if (OnSocketError)
        OnSocketError(CurrentAdaptorIP, CurrentSocketError);
}
