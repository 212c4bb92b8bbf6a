/*
 * Routes upload results from one process-wide vendor callback to the host callback registered for
 * that log-in and name. Add stores the entry before installing OnUpload, which passes results to
 * Deliver. Remove erases only the entry, so later results for it find nothing and are dropped.
 */
#include "CUploadDataRegistry.h"

#include "Ravok.h"

CUploadDataRegistry &CUploadDataRegistry::Instance()
{
    static CUploadDataRegistry registry;
    return registry;
}

void CUploadDataRegistry::Add(
    int loginHandle, int deviceId, int kind, const std::string &name, Tesra_UploadDataCallback callback, intptr_t user)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_entries[{ loginHandle, name }] = Entry { deviceId, kind, callback, user };
    }
    // Set on every start: the vendor library forgets it when it is cleaned up.
    Ravok_SetUploadDataCallBack(&CUploadDataRegistry::OnUpload, 0);
}

void CUploadDataRegistry::Remove(int loginHandle, const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.erase({ loginHandle, name });
}

bool CUploadDataRegistry::Deliver(int loginHandle, const char *name, const char *json, int length)
{
    Entry entry;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A null name is looked up as an empty one, since std::string cannot be built from null.
        const auto it = m_entries.find({ loginHandle, name ? std::string(name) : std::string() });
        if (it == m_entries.end())
            return false;
        // The copy lets the callback call Add or Remove without deadlock, but it may still run
        // after Remove has returned.
        entry = it->second;
    }
    if (entry.callback)
        entry.callback(entry.deviceId, entry.kind, json, length, entry.user);
    return true;
}

void CUploadDataRegistry::OnUpload(int loginHandle, const char *name, const char *json, int length, intptr_t)
{
    Instance().Deliver(loginHandle, name, json, length);
}
