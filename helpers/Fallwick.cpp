// Fallwick, the error reporter: keeps the report of a crashed program. Its
// arguments (program path, application name, 20, version text, fifth version
// number, release date, report text) are written in order to
// "CrashReports/<time>-<pid>.json" in the application folder.
#include "platform/CAppFolder.h"
#include "platform/CWholeFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <sys/stat.h>

int main(int argc, char *argv[])
{
    // What the program writes in the application folder (settings, logs,
    // stores, pictures) is the user's alone.
    ::umask(077);
    QCoreApplication app(argc, argv);
    QJsonArray arguments;
    const QStringList list = QCoreApplication::arguments();
    for (int i = 1; i < list.size(); ++i)
        arguments.append(list.at(i));

    const QString folder = CAppFolder::FilePath(QStringLiteral("CrashReports"));
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "Fallwick: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = folder + QLatin1Char('/') + now.toString(QStringLiteral("yyyyMMdd-hhmmss")) + QLatin1Char('-')
        + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".json");
    QJsonObject report;
    report.insert(QStringLiteral("time"), now.toString(Qt::ISODate));
    report.insert(QStringLiteral("arguments"), arguments);
    if (!CWholeFile::Save(path, QJsonDocument(report).toJson())) {
        std::fprintf(stderr, "Fallwick: cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::fprintf(stderr, "Fallwick: report kept in %s\n", qPrintable(path));
    return 0;
}
