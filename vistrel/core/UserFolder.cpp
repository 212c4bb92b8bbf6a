#include "UserFolder.h"

#include "platform/CAppFolder.h"

bool isSafeUserFolderName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String(".."))
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString userFolderPath(const QString &name, bool cloudAccount)
{
    if (!isSafeUserFolderName(name))
        return QString();
    const QString base = cloudAccount ? QStringLiteral("data/cloudusers") : QStringLiteral("data/users");
    return CAppFolder::FilePath(base) + QLatin1Char('/') + name;
}
