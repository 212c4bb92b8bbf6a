// Seeds an application folder for Vistrel in a child run of the benchmark
// itself (its --seed mode, with these arguments) and links the build's skin,
// sounds and translations into it.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdio>

inline bool SeedInChild(const QString &home, const char *self, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESRA_HOME"), home);
    QProcess seed;
    seed.setProcessEnvironment(environment);
    seed.setProcessChannelMode(QProcess::ForwardedChannels);
    seed.start(QString::fromLocal8Bit(self), arguments);
    if (!seed.waitForFinished(60000) || seed.exitCode() != 0) {
        std::fprintf(stderr, "seeding Vistrel's folder failed\n");
        return false;
    }
    for (const char *item : { "skin", "sound", "translations", "version.txt" }) {
        const QString source = QStringLiteral(TESRA_APP_DIR "/") + QLatin1String(item);
        if (QFile::exists(source))
            QFile::link(source, QDir(home).filePath(QLatin1String(item)));
    }
    return true;
}
