/*
 * Reads the INI section once, in the constructor, into a record that callers then get by const
 * reference, so a later change to the file shows only in a new object.
 */
#include "CAppVersionInfo.h"

#include "platform/CAppFolder.h"

#include <QSettings>

CAppVersionInfo::CAppVersionInfo()
{
    QSettings settings(CAppFolder::FilePath(QStringLiteral("version.txt")), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("SkedraInfo"));
    m_record.appName = settings.value(QStringLiteral("appname")).toString();
    m_record.versionText = settings.value(QStringLiteral("version")).toString();
    // "V1.2.3.4.5": the numbers after the leading letters, missing ones 0.
    QString digits = m_record.versionText;
    // Text without any digit ends up empty; the split then gives one empty part, which converts to
    // 0.
    while (!digits.isEmpty() && !digits.front().isDigit())
        digits.remove(0, 1);
    const QStringList parts = digits.split(QLatin1Char('.'));
    // Parts past the fifth are ignored, and a part that is not a plain number, such as "3b",
    // becomes 0.
    for (int i = 0; i < 5 && i < parts.size(); ++i)
        m_record.version[i] = parts.at(i).toUInt();
    m_record.releaseDate
        = QDateTime::fromString(settings.value(QStringLiteral("releasedate")).toString(), QStringLiteral("yyyyMMdd"));
    m_record.email = settings.value(QStringLiteral("email")).toString();
    m_record.homepage = settings.value(QStringLiteral("homepage")).toString();
    m_record.whatsNew = settings.value(QStringLiteral("whatsnew")).toString();
    m_record.updatable = settings.value(QStringLiteral("updatable"), false).toBool();
    settings.endGroup();
}
