/*
 * Keeps the run status and the no-record reason as two keys of one ini file and polls the status
 * without parsing the file on each pass. The reader carries the last file stamp and value from
 * pass to pass and has no lock, so one thread at a time may poll it.
 */
#include "CRunStatus.h"

#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"

#include <QFile>

#include <sys/stat.h>

namespace {
const QString kKey = QStringLiteral("Skedra/RunStatus");
const QString kReasonKey = QStringLiteral("Skedra/NoRecordReason");
} // namespace

QString CRunStatus::settingsPath()
{
    return CAppFolder::FilePath(QStringLiteral("config.ini"));
}

bool CRunStatus::write(const QString &path, int value, int reason)
{
    return CIniFile(path).SetRaw({ { kKey, QString::number(value) }, { kReasonKey, QString::number(reason) } });
}

bool CRunStatus::writeReason(const QString &path, int reason)
{
    return CIniFile(path).SetInt(kReasonKey, reason);
}

int CRunStatus::read(const QString &path, int fallback)
{
    return CIniFile(path).Int(kKey, fallback);
}

CRunStatusReader::CRunStatusReader(const QString &path)
    : m_path(path)
    , m_nativePath(QFile::encodeName(path))
{ }

int CRunStatusReader::poll()
{
    struct stat info
    {
    };
    // A file that cannot be examined counts as running, so its absence is no stop request;
    // clearing m_known forces a fresh read once it is back.
    if (::stat(m_nativePath.constData(), &info) != 0) {
        m_known = false;
        return CRunStatus::Running;
    }
    const long long mtime = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    // Writers replace the file by a rename, so a new inode marks every write
    // even within one tick of the file system's clock.
    if (!m_known || mtime != m_mtimeNs || info.st_size != m_size || info.st_ino != m_inode) {
        // The stamp was taken before this read, so a write landing in between still differs on the
        // next pass and is read then.
        m_value = CRunStatus::read(m_path, CRunStatus::Running);
        m_mtimeNs = mtime;
        m_size = info.st_size;
        m_inode = info.st_ino;
        m_known = true;
    }
    return m_value;
}
