// The playbacks, downloads, picture downloads, talks, file transfers and
// upgrades of all log-ins, by handle. Their handles come from one counter
// that starts far above live stream handles, so no handle of one kind is
// mistaken for another's. A log-out or Ravok_Cleanup ends a log-in's items.
#pragma once

#include "CRavokMediaItem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CRavokLink;

class CRavokMedia
{
public:
    static CRavokMedia *Instance();

    int NextHandle();
    // Opens the ticketed connection for an id and ticket the log-in was given.
    // 0 or an SDK error.
    int Attach(int loginHandle, uint16_t attachType, uint32_t id, const std::vector<uint8_t> &ticket,
        std::shared_ptr<CRavokLink> &link);
    // Keeps an item whose log-in is still there; false (and nothing kept) when
    // the log-in ended meanwhile.
    bool Add(const std::shared_ptr<CRavokMediaItem> &item);
    // The item of a handle when it is one of the kinds given.
    std::shared_ptr<CRavokMediaItem> Find(int handle, std::initializer_list<CRavokMediaItem::Kind> kinds);
    // Forgets an item and closes it; false when there was none of those kinds.
    bool Remove(int handle, std::initializer_list<CRavokMediaItem::Kind> kinds);
    // Closes a log-in's items of one kind (every kind when kinds is empty).
    void EndLogin(int loginHandle, std::initializer_list<CRavokMediaItem::Kind> kinds = {});
    void Clear();

private:
    CRavokMedia() = default;

    std::mutex m_lock;
    int m_nextHandle = 1 << 20;
    std::map<int, std::shared_ptr<CRavokMediaItem>> m_items;
};
