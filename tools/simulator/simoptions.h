#pragma once

#include "replybuilder.h"
#include "sendplan.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

struct TSimOptions
{
    QList<TSimDevice> Devices;
    // Run for every probe.
    QList<TPlanStep> Plan;
    QHostAddress BindAddress{QHostAddress::AnyIPv4};
    quint16 Port = ZEVDevicePort;
    // Replies go to 255.255.255.255 at the probe's source port instead of
    // back to the probe's source.
    bool ReplyBroadcast = false;
    int DelayMs = 0;
    int LifetimeS = 120;
    // 0: no limit.
    int MaxProbes = 0;
    quint64 Seed = 1;
    bool Verbose = false;
};

// What the command line asks for. Text holds the help text, the version
// line or the error message.
struct TSimCommand
{
    enum TAction
    {
        Run,
        ShowHelp,
        ShowVersion,
        Fail
    };

    TAction Action = Run;
    QString Text;
    TSimOptions Options;
};

// Arguments as the program got them, its own name first. Reads the devices
// file and builds the plan, so a Run command needs nothing more.
[[nodiscard]] TSimCommand ParseSimCommandLine(const QStringList &Arguments);
