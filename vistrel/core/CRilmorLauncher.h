// Starts the updater Rilmor detached with an argument list (never through a
// shell). Tests replace the starter to see what would be started.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CRilmorLauncher
{
public:
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;

    // The updater's path: "/Rilmor" in the application folder.
    static QString program();
    // True when the process was started.
    static bool start(const QStringList &arguments);
    // An empty starter restores the real one.
    static void setStarter(Starter starter);
};
