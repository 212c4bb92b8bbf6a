/*
 * Chooses the adapter for a vendor type, after reducing the type to its family. A request looks in
 * g_replaced first and turns to the adapter classes' own instances only when the family has no
 * entry there. Releasing acts on those instances alone and leaves g_replaced as it is.
 */
#include "SocketFactory.h"

#include "adapters/CDHConnect.h"
#include "adapters/CHKConnect.h"
#include "adapters/COnvifConnect.h"
#include "adapters/CZelkConnect.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>

namespace {

bool IsMakerVendor(int vendorType)
{
    return vendorType == 0 || vendorType == 8 || vendorType == 9 || vendorType == 10;
}

// The family a vendor type belongs to: the maker's brands share type 0.
int FamilyOf(int vendorType)
{
    return IsMakerVendor(vendorType) ? 0 : vendorType;
}

// Guards g_replaced, whose keys are families: a replacement set for type 8 is stored under 0 and
// also serves 9 and 10.
QMutex g_replacedMutex;
std::map<int, std::shared_ptr<ISocketInterFace>> g_replaced;

} // namespace

std::shared_ptr<ISocketInterFace> getSocketInterface(int, int vendorType)
{
    {
        // The inner block ends the lock before Instance() is called, so an adapter is never
        // created with this mutex held.
        QMutexLocker lock(&g_replacedMutex);
        auto it = g_replaced.find(FamilyOf(vendorType));
        if (it != g_replaced.end())
            return it->second;
    }
    if (IsMakerVendor(vendorType))
        return CZelkConnect::Instance();
    switch (vendorType) {
    case 1:
        return COnvifConnect::Instance();
    case 2:
        return CHKConnect::Instance();
    case 3:
        return CDHConnect::Instance();
    default:
        return nullptr;
    }
}

void releaseSocketInterface(int, int vendorType)
{
    // The Hikvision adapter stays until the process ends.
    if (IsMakerVendor(vendorType))
        CZelkConnect::UnInstance();
    else if (vendorType == 1)
        COnvifConnect::UnInstance();
    else if (vendorType == 3)
        CDHConnect::UnInstance();
}

void replaceSocketInterface(int vendorType, std::shared_ptr<ISocketInterFace> adapter)
{
    // Declared before the lock because locals are destroyed in reverse order; below it, the old
    // adapter's destructor could run with the mutex held.
    std::shared_ptr<ISocketInterFace> old;
    QMutexLocker lock(&g_replacedMutex);
    auto it = g_replaced.find(FamilyOf(vendorType));
    if (it != g_replaced.end())
        old.swap(it->second);
    if (adapter)
        g_replaced[FamilyOf(vendorType)] = std::move(adapter);
    else if (it != g_replaced.end())
        g_replaced.erase(it);
    // The replaced adapter goes after the lock, when this was its last holder.
}
