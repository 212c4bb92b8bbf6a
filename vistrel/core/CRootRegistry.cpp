#include "CRootRegistry.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>

namespace {

// Filled by static initialisers of other files: made on first use.
struct Registry
{
    QMutex mutex;
    std::map<QString, CRootRegistry::Maker> makers;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

bool CRootRegistry::registerRoot(const QString &className, Maker maker)
{
    if (className.isEmpty() || !maker)
        return false;
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.makers.emplace(className, std::move(maker)).second;
}

QWidget *CRootRegistry::create(const QString &className, QWidget *parent, const RootBinding &binding)
{
    Maker maker;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        const auto it = r.makers.find(className);
        if (it == r.makers.end())
            return nullptr;
        maker = it->second;
    }
    // Outside the lock: a root may make and register nothing, or anything.
    return maker(parent, binding);
}

QStringList CRootRegistry::names()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList list;
    for (const auto &entry : r.makers)
        list.append(entry.first);
    return list;
}
