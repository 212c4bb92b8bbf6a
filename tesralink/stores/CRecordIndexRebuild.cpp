#include "CRecordIndexRebuild.h"

#include "CDeviceInfoManager.h"
#include "CStorageManager.h"
#include "CStoreSession.h"
#include "RecordFileEntry.h"
#include "platform/CIniFile.h"
#include "util/CLibSettings.h"
#include "util/LogCategories.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <cstring>

namespace {

QMutex g_runningMutex;
QWaitCondition g_idle;
int g_running = 0;

// Recordings this small hold nothing worth keeping (the library deletes them
// instead of indexing them).
const qint64 kSmallestRecording = 3000;

// Record types as the library files them.
const int kAlarmRecord = 1;
const int kMotionRecord = 2;
const int kPlanRecord = 3;
const int kManualRecord = 4;

struct Device
{
    int id = 0;
    int vendor = 0;
    QByteArray address;
};

bool IsRecordingFile(const QFileInfo &info)
{
    const QString suffix = info.suffix().toLower();
    return suffix == QLatin1String("avi") || suffix == QLatin1String("h264") || suffix == QLatin1String("h265");
}

// The start time written in a recording's name, 0 when it has none.
uint32_t StartOfName(const QString &baseName)
{
    const QDateTime start = QDateTime::fromString(baseName.left(14), QStringLiteral("yyyyMMddhhmmss"));
    return start.isValid() && start.toSecsSinceEpoch() > 0 ? uint32_t(start.toSecsSinceEpoch()) : 0;
}

QStringList RecordFolders(const QString &userFolder)
{
    const CIniFile ini(CLibSettings::ConfigPathIn(userFolder));
    QStringList folders;
    const auto add = [&](const QString &path) {
        const QString clean = QDir::cleanPath(path);
        if (!path.isEmpty() && QFileInfo(clean).isDir() && !folders.contains(clean))
            folders.append(clean);
    };
    add(ini.String(QStringLiteral("Path/RecordPath")));
    add(ini.String(QStringLiteral("Path/AlarmRecordPath"), userFolder + QStringLiteral("/AlarmRecord")));
    for (const QString &disk : ini.StringList(QStringLiteral("Record/Disks")))
        add(disk);
    return folders;
}

} // namespace

void CRecordIndexRebuild::Start(const QString &userFolder)
{
    {
        QMutexLocker lock(&g_runningMutex);
        ++g_running;
    }
    QThreadPool::globalInstance()->start([userFolder] {
        // Waits until the store that opened the new file is made.
        const std::shared_ptr<CStorageManager> store = CStorageManager::Peek();
        const auto session = CStoreSession::Current();
        if (store && session->UserFolder() == userFolder) {
            const int added = Run(*store, userFolder, session->ClientType());
            qCInfo(lcStores) << "storage index made anew:" << added << "recordings found on disk";
        }
        QMutexLocker lock(&g_runningMutex);
        if (--g_running == 0)
            g_idle.wakeAll();
    });
}

void CRecordIndexRebuild::Wait()
{
    QMutexLocker lock(&g_runningMutex);
    while (g_running > 0)
        g_idle.wait(&g_runningMutex);
}

int CRecordIndexRebuild::Run(CStorageManager &store, const QString &userFolder, int clientType)
{
    // Devices by the folder name their recordings get.
    QHash<QString, Device> devices;
    const auto deviceStore = CDeviceInfoManager::Instance();
    if (deviceStore->userFolder() == userFolder) {
        for (const Tesra_DeviceInfo &row : deviceStore->storedDevices()) {
            const QString name = safeFileName(fieldText(row.Name, sizeof(row.Name)));
            if (!devices.contains(name))
                devices.insert(name, { row.DeviceID, row.Vendor, fieldBytes(row.Address, sizeof(row.Address)) });
        }
    }
    if (devices.isEmpty())
        return 0;

    const CIniFile ini(CLibSettings::ConfigPathIn(userFolder));
    const QString alarmRoot = QDir::cleanPath(
        ini.String(QStringLiteral("Path/AlarmRecordPath"), userFolder + QStringLiteral("/AlarmRecord")));
    static const QRegularExpression channelFolder(QStringLiteral("^Ch(\\d+)_(.*)$"));
    QSet<QString> seen;
    int added = 0;
    for (const QString &root : RecordFolders(userFolder)) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.isSymLink() || !IsRecordingFile(info) || info.size() <= kSmallestRecording)
                continue;
            const QString path = info.absoluteFilePath();
            if (seen.contains(path))
                continue;
            seen.insert(path);
            const QDir parent = info.dir();
            const QRegularExpressionMatch match = channelFolder.match(parent.dirName());
            const int channel = match.hasMatch() ? match.captured(1).toInt() - 1 : -1;
            const auto device = match.hasMatch() ? devices.constFind(match.captured(2)) : devices.constEnd();
            if (channel < 0 || channel > 255 || device == devices.constEnd())
                continue;
            const uint32_t begin = StartOfName(info.completeBaseName());
            if (begin == 0)
                continue;
            QDir above = parent;
            above.cdUp();
            int type = clientType == 1 ? kPlanRecord : kManualRecord;
            if (above.dirName() == QLatin1String("Motion"))
                type = kMotionRecord;
            else if (above.dirName() == QLatin1String("Alarm") || QDir::cleanPath(above.path()) == alarmRoot)
                type = kAlarmRecord;

            RecordFileEntry entry;
            entry.deviceId = device->id;
            entry.channel = uint8_t(channel);
            entry.recordType = uint8_t(type);
            entry.beginTime = begin;
            entry.endTime = std::max(begin, uint32_t(info.lastModified().toSecsSinceEpoch()));
            entry.fileSize = uint32_t(info.size() / 1024);
            entry.vendorType = device->vendor;
            copyTextField(entry.deviceAddress, sizeof(entry.deviceAddress), device->address);
            const QByteArray path8 = path.toLocal8Bit();
            if (size_t(path8.size()) < sizeof(entry.fileName))
                std::memcpy(entry.fileName, path8.constData(), size_t(path8.size()));
            if (store.insertRecord(&entry, path))
                ++added;
        }
    }
    return added;
}
