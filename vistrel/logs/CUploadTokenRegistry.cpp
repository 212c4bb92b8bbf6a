#include "CUploadTokenRegistry.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Registry
{
    QMutex lock;
    QHash<intptr_t, CUploadTokenRegistry::Sink *> sinks;
    intptr_t next = 1;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

intptr_t CUploadTokenRegistry::add(Sink *sink)
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    const intptr_t token = r.next++;
    r.sinks.insert(token, sink);
    return token;
}

void CUploadTokenRegistry::remove(intptr_t token)
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    r.sinks.remove(token);
}

bool CUploadTokenRegistry::deliver(intptr_t token, const char *json)
{
    Registry &r = registry();
    // Held during the call, so remove() cannot return while the page is
    // still being handed a result. The sink takes only its own mutex.
    QMutexLocker locker(&r.lock);
    Sink *sink = r.sinks.value(token, nullptr);
    if (!sink)
        return false;
    sink->onUploadData(json);
    return true;
}

void CUploadTokenRegistry::uploadCallback(int, int, const char *json, int, intptr_t user)
{
    if (user == 0 || !json)
        return;
    deliver(user, json);
}
