#include "StartupHelpers.h"

#include <malloc.h>

QString applicationNameFromPath(const QString &filePath)
{
    QString name = filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1);
    const int extension = name.lastIndexOf(QStringLiteral(".exe"));
    if (extension >= 0)
        name.truncate(extension);
    return name;
}

QRect mainWindowGeometry(const QSize &stored, const QSize &minimum, const QSize &available)
{
    QSize size = stored;
    if (size.width() == 0 || size.height() == 0) {
        size = QSize(available.width() * 8 / 10, available.height() * 8 / 10);
        if (size.width() < minimum.width() || size.height() < minimum.height())
            size = minimum;
    }
    return QRect(
        (available.width() - size.width()) / 2, (available.height() - size.height()) / 2, size.width(), size.height());
}

void keepLargeBuffersMapped()
{
    // A bound set here is kept: the library no longer moves it.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

void shareThreadHeaps()
{
    mallopt(M_ARENA_MAX, kThreadHeaps);
}

void returnFreeMemory()
{
    malloc_trim(0);
}
