// The backup settings of the logged-in user in "backup.xml" of the user's
// folder: general values, the disks and the channels. Results: 0, -101 no
// path, -102 the file could not be loaded or saved, -201 no "BackupManager"
// root, -202 a channel without "Name" (the channels read before it stay).
#pragma once

#include "CXmlBackupChannel.h"
#include "CXmlBackupDisk.h"

#include <cstddef>
#include <memory>
#include <vector>

class TiXmlDocument;

class CXmlBackUpManager
{
public:
    CXmlBackUpManager() = default;
    virtual ~CXmlBackUpManager() = default;

    int LoadFromFile(const char *path);
    // Writes to the path of the last load.
    int SaveToFile();

    CXmlBackupChannel *AddChannel(int devId, int channelNo, const char *name, int channelType);
    bool HasChannel(int devId, int channelNo) const;
    CXmlBackupChannel *GetFirstChannel();
    CXmlBackupChannel *GetNextChannel();
    int ChannelCount() const { return static_cast<int>(m_channels.size()); }

    CXmlBackupDisk *AddDisk(int diskId);
    bool HasDisk(int diskId) const;
    void RemoveDisk(int diskId);
    CXmlBackupDisk *GetFirstDisk();
    CXmlBackupDisk *GetNextDisk();
    int DiskCount() const { return static_cast<int>(m_disks.size()); }

    void SetName(const char *name);
    const char *Name() const { return m_name; }

    int PacketTime = 15;
    int Cover = 0;
    int Linkpackettime = 1;
    int Reservetime = 5;

private:
    CXmlBackUpManager(const CXmlBackUpManager &) = delete;
    CXmlBackUpManager &operator=(const CXmlBackUpManager &) = delete;

    int Read(const TiXmlDocument &doc);

    std::vector<std::unique_ptr<CXmlBackupChannel>> m_channels;
    size_t m_channelCursor = 0;
    char m_path[256] = {};
    bool m_hasPath = false;
    char m_name[256] = {};
    std::vector<std::unique_ptr<CXmlBackupDisk>> m_disks;
    size_t m_diskCursor = 0;
};
