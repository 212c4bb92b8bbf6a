#include "IPageHost.h"

namespace {

IPageHost *&current()
{
    static IPageHost *host = nullptr;
    return host;
}

IPageHost *(*&maker())()
{
    static IPageHost *(*make)() = nullptr;
    return make;
}

} // namespace

IPageHost *IPageHost::Peek()
{
    return current();
}

IPageHost *IPageHost::Instance()
{
    if (!current() && maker())
        maker()();
    return current();
}

void IPageHost::setMaker(Maker make)
{
    maker() = make;
}

void IPageHost::setCurrent(IPageHost *host)
{
    current() = host;
}
