#include "TestPaths.h"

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
