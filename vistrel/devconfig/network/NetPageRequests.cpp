/*
 * Routes one request of a page: the window that CConfigWindowBase::of finds for the page takes it,
 * and when there is none it goes straight to CGlobalLogic with the same login, channel, command,
 * buffer and length.
 */
#include "NetPageRequests.h"

#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigWindowBase.h"

namespace NetPageRequests {

void save(QWidget *page, long login, int channel, int cmd, char *record, int length)
{
    if (CConfigWindowBase *frame = CConfigWindowBase::of(page))
        frame->saveFor(login, channel, cmd, record, length);
    else
        CGlobalLogic::Instance()->setDeviceConfig(login, channel, cmd, record, length);
}

void read(QWidget *page, long login, int channel, int cmd, char *record, int length)
{
    if (CConfigWindowBase *frame = CConfigWindowBase::of(page))
        frame->readFor(login, channel, cmd, record, length);
    else
        CGlobalLogic::Instance()->getDeviceConfig(login, channel, cmd, record, length, -1);
}

} // namespace NetPageRequests
