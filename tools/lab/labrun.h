#pragma once

#include "labdescription.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// What zev-lab is asked to do: make the lab of a description, run one
// command in its scanner namespace, and remove the lab again.
struct TLabRunOptions
{
    TLabDescription Lab;
    // Namespaces are named <Family><pid>-scanner and <Family><pid>-<segment>.
    QString Family = QStringLiteral("zlab-");
    // The simulators and the command run as this user; root when unset.
    std::optional<uint> Uid;
    // Their whole environment; zev-lab's own when unset.
    std::optional<QProcessEnvironment> Environment;
    QString SimulatorProgram;
    int LifetimeS = 1800;
    // A private XDG_RUNTIME_DIR for the command when its environment has none.
    bool RuntimeDirectory = false;
    QStringList Command;
};

// Handles SIGINT, SIGTERM and SIGHUP from here on, except those ignored
// when the program started (nohup, a background job).
void CatchLabSignals();

// Makes the lab, runs the command, removes the lab. Returns the command's
// exit status (128 + N for a command ended by signal N), 124 when the
// lifetime ran out, 128 + N when signal N ended the run, 126 or 127 when the
// command could not be started, 1 when the lab could not be made.
[[nodiscard]] int RunLab(const TLabRunOptions &Options);
