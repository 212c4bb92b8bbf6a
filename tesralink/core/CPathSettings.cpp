#include "CPathSettings.h"

#include "platform/CIniFile.h"
#include "platform/CPrivateFile.h"
#include "util/CLibSettings.h"

#include <QList>
#include <QMutexLocker>
#include <QPair>

namespace {

const char *const kKeys[CPathSettings::PathCount]
    = { "Path/CapturePath", "Path/RecordPath", "Path/AlarmRecordPath", "Path/DownloadPath" };

} // namespace

CPathSettings::CPathSettings()
    : m_language(QStringLiteral("SimpChinese"))
{ }

void CPathSettings::Load(const CIniFile &ini, const QString &base, const QString &language)
{
    auto read = [&](Path which, const char *folder) {
        QString path = ini.String(QLatin1String(kKeys[which]));
        if (path.isEmpty()) {
            // The default folder is ours; one the operator chose keeps its mode.
            path = base + QLatin1String(folder);
            CPrivateFile::MakeFolder(path);
        }
        return path;
    };
    const QString capture = read(Capture, "/pictures");
    const QString download = read(Download, "/downloads");
    const QString alarm = read(AlarmRecord, "/AlarmRecord");

    QMutexLocker lock(&m_mutex);
    m_paths[Capture] = capture;
    m_paths[Download] = download;
    m_paths[AlarmRecord] = alarm;
    m_language = language;
    m_loaded = true;
}

bool CPathSettings::Save(const QString &base) const
{
    QList<QPair<QString, QString>> entries;
    {
        QMutexLocker lock(&m_mutex);
        for (int i = 0; i < PathCount; ++i) {
            // The record path is not read back at a load: a run that never
            // set it leaves the one a host stored, which the rebuild of the
            // record index still scans.
            if (i == Record && m_paths[i].isEmpty())
                continue;
            entries.append({ QLatin1String(kKeys[i]), CIniFile::FormatString(m_paths[i]) });
        }
    }
    return CIniFile(CLibSettings::ConfigPathIn(base)).SetRaw(entries);
}

bool CPathSettings::IsLoaded() const
{
    QMutexLocker lock(&m_mutex);
    return m_loaded;
}

bool CPathSettings::TakeLoaded()
{
    QMutexLocker lock(&m_mutex);
    const bool loaded = m_loaded;
    m_loaded = false;
    return loaded;
}

QString CPathSettings::Get(Path which) const
{
    QMutexLocker lock(&m_mutex);
    return m_paths[which];
}

void CPathSettings::Set(Path which, const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_paths[which] = path;
}

QString CPathSettings::Language() const
{
    QMutexLocker lock(&m_mutex);
    return m_language;
}
