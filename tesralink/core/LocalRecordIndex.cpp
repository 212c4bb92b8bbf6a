#include "LocalRecordIndex.h"

#include "TesraLink.h"
#include "stores/CStorageManager.h"
#include "stores/RecordFileEntry.h"
#include "util/CWriteLogThread.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace LocalRecordIndex {

bool Add(const Recording &recording, const Tesra_DeviceInfo &device)
{
    const QFileInfo info(recording.path);
    if (!info.exists() || !info.isFile())
        return false;
    if (info.size() <= kSmallestRecording) {
        QFile::remove(recording.path);
        return false;
    }
    RecordFileEntry entry;
    const QByteArray path8 = recording.path.toLocal8Bit();
    if (size_t(path8.size()) >= sizeof(entry.fileName)) {
        CWriteLogThread::Instance()->WriteLog(
            QStringLiteral("Local recording not indexed, its path is longer than %1 bytes: %2")
                .arg(sizeof(entry.fileName) - 1)
                .arg(recording.path));
        return false;
    }
    entry.deviceId = device.DeviceID;
    entry.recordType = uint8_t(recording.recordType);
    entry.channel = uint8_t(recording.channel);
    entry.wndNo = uint8_t(recording.wnd);
    entry.beginTime = recording.beginTime;
    entry.endTime = recording.endTime;
    std::memcpy(entry.fileName, path8.constData(), size_t(path8.size()));
    entry.fileSize = uint32_t(info.size() / 1024);
    std::memcpy(entry.deviceAddress, device.Address, std::min(sizeof(entry.deviceAddress), sizeof(device.Address)));
    entry.deviceAddress[sizeof(entry.deviceAddress) - 1] = 0;
    entry.vendorType = device.Vendor;
    return CStorageManager::Instance()->insertRecord(&entry);
}

} // namespace LocalRecordIndex
