#include "CAppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString CAppFolder::Path()
{
    const QByteArray home = qgetenv("TESRA_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QString::fromUtf8(home));
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // No application object (a host that only loaded the library): the
    // program's own file tells its folder.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString CAppFolder::FilePath(const QString &relative)
{
    QString rel = relative;
    while (rel.startsWith(QLatin1Char('/')) || rel.startsWith(QLatin1Char('\\')))
        rel.remove(0, 1);
    return QDir::cleanPath(Path() + QLatin1Char('/') + rel);
}
