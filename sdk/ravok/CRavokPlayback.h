// A playback, a download or a picture download: its link to the device, the
// caller's callbacks and, for a download, the local file the bytes go into.
// Playback frames and pictures go to their callbacks as they arrive (the
// device keeps the pace); a download's bytes are written in order, and the
// position callback follows what the device reports, ending with
// RAVOK_POS_END once everything arrived (and was written).
#pragma once

#include "CRavokMediaItem.h"
#include "Ravok.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CRavokLink;

class CRavokPlayback : public CRavokMediaItem, public std::enable_shared_from_this<CRavokPlayback>
{
public:
    struct Callbacks
    {
        Ravok_PosCallback position = nullptr;
        intptr_t positionUser = 0;
        Ravok_RealDataCallback data = nullptr;
        intptr_t dataUser = 0;
        Ravok_PictureCallback picture = nullptr;
        intptr_t pictureUser = 0;
        int pictureCount = 0;
    };

    CRavokPlayback(int handle, int loginHandle, Kind kind, const Callbacks &callbacks);
    ~CRavokPlayback() override;

    // A download's target: created or truncated. False when it cannot be opened.
    bool OpenFile(const std::string &path);
    // Takes the attached link and starts handing on what it brings.
    void Start(std::shared_ptr<CRavokLink> link, uint32_t id);
    void Close() override;
    uint32_t Id() const { return m_id; }

private:
    void OnData(int32_t type, const uint8_t *data, size_t size);
    void CloseFile();

    Callbacks m_callbacks;
    std::shared_ptr<CRavokLink> m_link;
    uint32_t m_id = 0;
    std::mutex m_fileLock;
    FILE *m_file = nullptr;
    bool m_writeFailed = false;
    uint32_t m_total = 0;
    std::atomic<bool> m_ended { false };
};
