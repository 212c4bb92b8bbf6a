#include "NetPageRequests.h"

#include "core/CGlobalLogic.h"
#include "devconfig/frame/CDeviceConfigWidget.h"

namespace NetPageRequests {

namespace {

CDeviceConfigWidget *frameOf(QWidget *page)
{
    for (QWidget *w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *frame = qobject_cast<CDeviceConfigWidget *>(w))
            return frame;
    }
    return nullptr;
}

} // namespace

void save(QWidget *page, long login, int channel, int cmd, char *record, int length)
{
    if (CDeviceConfigWidget *frame = frameOf(page))
        frame->saveFor(login, channel, cmd, record, length);
    else
        CGlobalLogic::Instance()->setDeviceConfig(login, channel, cmd, record, length);
}

void read(QWidget *page, long login, int channel, int cmd, char *record, int length)
{
    if (CDeviceConfigWidget *frame = frameOf(page))
        frame->readFor(login, channel, cmd, record, length);
    else
        CGlobalLogic::Instance()->getDeviceConfig(login, channel, cmd, record, length, -1);
}

} // namespace NetPageRequests
