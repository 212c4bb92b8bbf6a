/*
 * Builds the sound folder path for a language from the application folder, falling back to the
 * English folder when no matching folder exists.
 */
#include "AlarmSoundFolder.h"

#include "platform/CAppFolder.h"

#include <QFileInfo>

namespace {

const char kFallbackLanguage[] = "English";

// A language names one folder below the sound folder, never a path.
bool isFolderName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

QString alarmSoundFolder(const QString &language)
{
    const QString sounds = CAppFolder::Path() + QStringLiteral("/sound/");
    // The name test runs first: an empty name would make isDir() find the sound folder itself.
    const QString name = isFolderName(language) && QFileInfo(sounds + language).isDir()
        ? language
        : QString::fromLatin1(kFallbackLanguage);
    return sounds + name + QLatin1Char('/');
}
