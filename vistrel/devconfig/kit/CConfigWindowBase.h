// What the pages see of the configuration window (function page 13): the
// answers it hands every page it reaches, the page requests it takes, and
// the requests of a page's own beyond its read and save. The window itself
// stands above the pages and includes them; a page knows it only as this.
#pragma once

#include "ui/CDropWidget.h"

class CConfigWindowBase : public CDropWidget
{
    Q_OBJECT

public:
    using CDropWidget::CDropWidget;

    // The window a page stands in: its nearest parent of this kind.
    static CConfigWindowBase *of(const QWidget *page);

    // A page that goes while its read is out calls this with its record: the
    // answer is then dropped instead of being copied into it.
    virtual void forgetRead(const char *record) = 0;
    // Requests a page makes outside its own read and save (the DDNS state,
    // the mail and FTP tests, the DDNS registration), for the device and
    // channel it names: like the pages' reads and saves, the library works
    // on buffers of the window's own.
    virtual void readFor(long login, int channel, int cmd, char *record, int length) = 0;
    virtual void saveFor(long login, int channel, int cmd, char *record, int length) = 0;

public Q_SLOTS:
    // A page's read and save of its record for the bound device and channel.
    virtual void onGetDeviceConfig(int cmd, char *record, int length) = 0;
    virtual void onSaveDeviceConfig(int cmd, char *record, int length) = 0;

Q_SIGNALS:
    void updateConfig(int cmd, long login, int channel, char *record, int ok);
    void notifySaveConfigResult(int cmd, int result);
    void notifyUpdateConfigResult(int cmd, int result);
};
