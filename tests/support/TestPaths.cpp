/*
 * Builds paths from folders fixed at compile time and deletes folder trees.
 */
#include "TestPaths.h"

#include <cstdio>
#include <ftw.h>

namespace TestPaths {

QString AppDir()
{
    return QStringLiteral(TESRA_APP_DIR);
}

QString BuildFile(const char *relative)
{
    return QStringLiteral(TESRA_BUILD_DIR "/") + QString::fromUtf8(relative);
}

QString SourceFile(const char *relative)
{
    return QStringLiteral(TESRA_SOURCE_DIR "/") + QString::fromUtf8(relative);
}

} // namespace TestPaths

// FTW_DEPTH visits contents before their folder, which is then empty when removed; FTW_PHYS keeps
// links from being followed.
void TestPaths::RemoveTree(const QByteArray &folder)
{
    ::nftw(
        folder.constData(), [](const char *path, const struct stat *, int, FTW *) { return ::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}
