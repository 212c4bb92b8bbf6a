// What the page-host screenshot tests share: running the host (under a
// display server when there is one, else offscreen) and counting the colours
// of a shot's area.
#pragma once

#include "TestPaths.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSet>
#include <QStringList>

namespace pageshot {

// The host's exit code, or -1 when it crashed or ran over a minute; its
// output goes to *output.
inline int RunHost(const QStringList &args, QString *output)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(TestPaths::BuildFile(PAGEHOST_STANDIN_PATH), args);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The distinct colours of the area, of every `step`-th pixel each way.
inline int ColoursIn(const QImage &shot, const QRect &area, int step = 2)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += step) {
        for (int x = area.left(); x <= area.right(); x += step)
            colours.insert(shot.pixel(x, y));
    }
    return int(colours.size());
}

} // namespace pageshot
