#include "LoginUserName.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &nameLock()
{
    static QMutex lock;
    return lock;
}

QString &name()
{
    static QString value = QStringLiteral("admin");
    return value;
}

} // namespace

QString loginUserName()
{
    QMutexLocker locker(&nameLock());
    return name();
}

void setLoginUserName(const QString &userName)
{
    QMutexLocker locker(&nameLock());
    name() = userName;
}
