#include "SocketFactory.h"

#include "adapters/CZelkConnect.h"

namespace {

bool IsMakerVendor(int vendorType)
{
    return vendorType == 0 || vendorType == 8 || vendorType == 9 || vendorType == 10;
}

} // namespace

std::shared_ptr<ISocketInterFace> getSocketInterface(int, int vendorType)
{
    if (IsMakerVendor(vendorType))
        return CZelkConnect::Instance();
    return nullptr;
}

void releaseSocketInterface(int, int vendorType)
{
    if (IsMakerVendor(vendorType))
        CZelkConnect::UnInstance();
}
