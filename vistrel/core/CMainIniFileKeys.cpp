// The settings store's keys read from their file on every call, program-wide
// and per user.
#include "CMainIni.h"

#include "CMainIniPrivate.h"

#include "platform/CPasswordCipher.h"

#include <QDir>

#include <algorithm>

using namespace MainIniPrivate;

namespace {

const char kDefaultPasswordKey[] = "A7AB1ECC247E646E";

// A folder below the user's one, created when missing.
QString userSubFolder(const char *name)
{
    const QString folder = CMainIni::userFolder();
    // No user folder means no path, and nothing is created.
    if (folder.isEmpty())
        return QString();
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    // Creates missing parents as well and succeeds when the folder already exists. The path is
    // returned whatever the outcome.
    QDir().mkpath(path);
    return path;
}

// A stored path is returned as it stands, neither checked nor created. Only the fallback creates a
// folder, so reading a path setting can change the disk.
QString pathOrDefault(const QString &stored, const char *folderName)
{
    if (!stored.isEmpty())
        return stored;
    return userSubFolder(folderName);
}

} // namespace

int CMainIni::getFluencyLevel()
{
    const int level = appIni().Int(QStringLiteral("Local/FluencyLevel"), 4);
    // Limited on reading, since setFluencyLevel stores the number as given: a stored 9 gives 7.
    return std::clamp(level, 1, 7);
}

void CMainIni::setFluencyLevel(int level)
{
    writeInt("Local/FluencyLevel", level);
}

int CMainIni::getPlaybackDownFormat()
{
    return appIni().Int(QStringLiteral("Local/PlaybackDownFormat"), 0);
}

void CMainIni::setPlaybackDownFormat(int format)
{
    writeInt("Local/PlaybackDownFormat", format);
}

int CMainIni::getRecordFormat()
{
    return appIni().Int(QStringLiteral("Local/RecordFormat"), 0);
}

void CMainIni::setRecordFormat(int format)
{
    writeInt("Local/RecordFormat", format);
}

bool CMainIni::getAutoSyncSystemTime()
{
    return appIni().Bool(QStringLiteral("Local/AutoSyncSystemTime"), true);
}

void CMainIni::setAutoSyncSystemTime(bool on)
{
    writeBool("Local/AutoSyncSystemTime", on);
}

QString CMainIni::getAlarmSet()
{
    return appIni().String(QStringLiteral("AlarmGlobal/AlarmSet"));
}

QString CMainIni::getAlarmID()
{
    return cache().alarmId;
}

void CMainIni::setAlarmID(const QString &id)
{
    cache().alarmId = id;
    writeString("AlarmGlobal/AlarmID", id);
}

// Same rule as for getAlarmID: loadData does not fill the field, so an address written in an
// earlier run is not returned.
QString CMainIni::getAlarmAddress()
{
    return cache().alarmAddress;
}

void CMainIni::setAlarmAddress(const QString &address)
{
    cache().alarmAddress = address;
    writeString("AlarmGlobal/AlarmAddress", address);
}

// Read afresh on each call, so a key changed in the file is used without a restart.
QByteArray CMainIni::getPasswordKey()
{
    return CPasswordCipher::KeyFromSetting(
        appIni().String(QStringLiteral("Security/LoginPasswordKey")), QByteArray(kDefaultPasswordKey));
}

// ---- Per-user keys ----

int CMainIni::getMaxAlarmInfoNum()
{
    int count = userIni().Int(QStringLiteral("System/MaxAlarmInfoNum"), kDefaultMaxAlarmInfoNum);
    // Corrected before it is cached, so 0 or -5 in the file puts the default in the cache too.
    if (count <= 0)
        count = kDefaultMaxAlarmInfoNum;
    // Keeps getCachedMaxAlarmInfoNum in step with the user's own limit, in place of the
    // program-wide number that loadData put there.
    cache().maxAlarmInfoNum = count;
    return count;
}

// Stores the count as given; the correction of 0 or less happens in getMaxAlarmInfoNum.
void CMainIni::setMaxAlarmInfoNum(int count)
{
    cache().maxAlarmInfoNum = count;
    writeUserInt("System/MaxAlarmInfoNum", count);
}

QString CMainIni::getPlatePicturePath()
{
    return pathOrDefault(userIni().String(QStringLiteral("Local/PlatePicturePath")), "platePicture");
}

// Storing an empty path returns to the default: the next read falls back to platePicture in the
// user's folder.
void CMainIni::setPlatePicturePath(const QString &path)
{
    userIni().SetString(QStringLiteral("Local/PlatePicturePath"), path);
}

QString CMainIni::getLogExportPath()
{
    return pathOrDefault(userIni().String(QStringLiteral("Local/LogExportPath")), "log");
}

void CMainIni::setLogExportPath(const QString &path)
{
    userIni().SetString(QStringLiteral("Local/LogExportPath"), path);
}

// Like the keys after it, this is looked up in the file of the currently cached user, so the value
// can change with a log-in.
int CMainIni::getDiskReserveSpace()
{
    return userIni().Int(QStringLiteral("Skedra/DiskReserveSpace"), 5);
}

void CMainIni::setDiskReserveSpace(int value)
{
    writeUserInt("Skedra/DiskReserveSpace", value);
}

int CMainIni::getFilePacketTime()
{
    return userIni().Int(QStringLiteral("Skedra/FilePacketTime"), 60);
}

void CMainIni::setFilePacketTime(int minutes)
{
    writeUserInt("Skedra/FilePacketTime", minutes);
}

bool CMainIni::getOverWrite()
{
    return userIni().Bool(QStringLiteral("Skedra/OverWrite"), true);
}

void CMainIni::setOverWrite(bool on)
{
    userIni().SetBool(QStringLiteral("Skedra/OverWrite"), on);
}

int CMainIni::getAlarmRecordDelayTime()
{
    return userIni().Int(QStringLiteral("Skedra/AlarmRecordDelayTime"), 10);
}

void CMainIni::setAlarmRecordDelayTime(int seconds)
{
    writeUserInt("Skedra/AlarmRecordDelayTime", seconds);
}

QString CMainIni::getDiskNo()
{
    return userIni().String(QStringLiteral("Skedra/DiskNo"));
}

void CMainIni::setDiskNo(const QString &disks)
{
    userIni().SetString(QStringLiteral("Skedra/DiskNo"), disks);
}

// Calls mkpath on every read, so a folder deleted meanwhile is created again. Empty when there is
// no user folder.
QString CMainIni::getIncConfigPath()
{
    return userSubFolder("incConfig");
}
