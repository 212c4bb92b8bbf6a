// Where the results of devices' data uploads go: each running upload (a
// log-in and the upload's name) with the host's callback and user value.
// The vendor library hands every result to OnUpload on its own thread; the
// entry is looked up under the lock and the host is called after it.
#pragma once

#include "TesraLinkDiagnostics.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

class CUploadDataRegistry
{
public:
    static CUploadDataRegistry &Instance();

    // Registers before the device is asked, so no early result is lost; a
    // second start of the same upload replaces the callback.
    void Add(int loginHandle, int deviceId, int kind, const std::string &name, Tesra_UploadDataCallback callback,
        intptr_t user);
    void Remove(int loginHandle, const std::string &name);
    // One result; false when no upload of that name runs on the log-in.
    bool Deliver(int loginHandle, const char *name, const char *json, int length);

private:
    struct Entry
    {
        int deviceId = 0;
        int kind = 0;
        Tesra_UploadDataCallback callback = nullptr;
        intptr_t user = 0;
    };
    static void OnUpload(int loginHandle, const char *name, const char *json, int length, intptr_t user);

    std::mutex m_lock;
    std::map<std::pair<int, std::string>, Entry> m_entries;
};
