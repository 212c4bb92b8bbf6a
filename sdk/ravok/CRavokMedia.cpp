/*
 * Keeps the running media items of all log-ins in one table keyed by handle, guarded by a single
 * mutex. A caller draws a handle, attaches a link for its item and adds the item, which is refused
 * when the log-in has gone. Removal, log-out and clearing share one pattern: items leave the table
 * under the lock and are closed after it is released.
 */
#include "CRavokMedia.h"

#include "CRavokLink.h"
#include "CRavokSdk.h"

#include <algorithm>
#include <climits>

namespace {

bool OfKind(const CRavokMediaItem &item, std::initializer_list<CRavokMediaItem::Kind> kinds)
{
    // An empty list stands for every kind, which EndLogin relies on through its default argument.
    return kinds.size() == 0 || std::find(kinds.begin(), kinds.end(), item.ItemKind()) != kinds.end();
}

} // namespace

CRavokMedia *CRavokMedia::Instance()
{
    static CRavokMedia media;
    return &media;
}

int CRavokMedia::NextHandle()
{
    std::lock_guard<std::mutex> lock(m_lock);
    const int handle = m_nextHandle;
    // Wraps to the starting value, because incrementing INT_MAX would be undefined and negative
    // handles could follow.
    m_nextHandle = m_nextHandle == INT_MAX ? (1 << 20) : m_nextHandle + 1;
    return handle;
}

int CRavokMedia::Attach(int loginHandle, uint16_t attachType, uint32_t id, const std::vector<uint8_t> &ticket,
    std::shared_ptr<CRavokLink> &link)
{
    uint32_t address = 0;
    uint16_t port = 0;
    int waitMs = 0;
    if (!CRavokSdk::Instance()->Endpoint(loginHandle, address, port, waitMs)) {
        return RAVOK_ERR_OFFLINE;
    }
    link = std::make_shared<CRavokLink>();
    const int rc = link->Open(address, port, attachType, id, ticket, waitMs);
    if (rc != 0) {
        // A failed open leaves the caller with a null link, not a half-opened one.
        link.reset();
    }
    return rc;
}

bool CRavokMedia::Add(const std::shared_ptr<CRavokMediaItem> &item)
{
    uint32_t address = 0;
    uint16_t port = 0;
    int waitMs = 0;
    std::lock_guard<std::mutex> lock(m_lock);
    // Under the table's lock: a log-out that ended the log-in's items before
    // this finds the log-in gone; one that comes after finds the item here.
    if (!CRavokSdk::Instance()->Endpoint(item->LoginHandle(), address, port, waitMs)) {
        return false;
    }
    m_items[item->Handle()] = item;
    return true;
}

std::shared_ptr<CRavokMediaItem> CRavokMedia::Find(int handle, std::initializer_list<CRavokMediaItem::Kind> kinds)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_items.find(handle);
    // The returned pointer shares ownership, so the item stays alive for the caller even if
    // another thread removes it meanwhile.
    return it != m_items.end() && OfKind(*it->second, kinds) ? it->second : nullptr;
}

bool CRavokMedia::Remove(int handle, std::initializer_list<CRavokMediaItem::Kind> kinds)
{
    std::shared_ptr<CRavokMediaItem> item;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_items.find(handle);
        if (it == m_items.end() || !OfKind(*it->second, kinds)) {
            return false;
        }
        item = std::move(it->second);
        m_items.erase(it);
    }
    // Closed outside the lock: a callback still running may call into this table, and would block
    // on a lock held by a thread waiting for it to finish.
    item->Close();
    return true;
}

void CRavokMedia::EndLogin(int loginHandle, std::initializer_list<CRavokMediaItem::Kind> kinds)
{
    std::vector<std::shared_ptr<CRavokMediaItem>> ended;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (it->second->LoginHandle() == loginHandle && OfKind(*it->second, kinds)) {
                ended.push_back(std::move(it->second));
                // erase returns the next position; advancing the erased iterator would be
                // undefined.
                it = m_items.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const std::shared_ptr<CRavokMediaItem> &item : ended) {
        item->Close();
    }
}

void CRavokMedia::Clear()
{
    std::map<int, std::shared_ptr<CRavokMediaItem>> items;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        items.swap(m_items);
    }
    for (auto &entry : items) {
        entry.second->Close();
    }
}
