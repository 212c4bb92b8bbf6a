// `devsim ctl`: sends one control command to a running simulator and prints
// its answer. Exit status 0 when the simulator answered "ok", 1 when it
// refused, 2 on a usage or connection error.
#pragma once

#include <QStringList>

class CCtlClient
{
public:
    static int Run(const QStringList &arguments);
};
