/*
 * Builds a new alarm input page and a new alarm output page for each show event and puts them in
 * the two tabs. Pages from the previous show go through dropPages first, and the destructor uses
 * the same way out. With no host or window to ask, the pages are still deleted, just without
 * cancelling a read.
 */
#include "CAlarmIOConfig.h"

#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"
#include "core/IPageHost.h"
#include "devconfig/kit/CConfigWindowBase.h"

#include <QShowEvent>
#include <QTabWidget>

CAlarmIOConfig::CAlarmIOConfig(QWidget *parent)
    : CConfigTabsPage(QSize(80, 35), TabsLook::Transparent, parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CAlarmIOConfig"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("deviceConfigPage", true);
}

CAlarmIOConfig::~CAlarmIOConfig()
{
    dropPages();
}

void CAlarmIOConfig::dropPages()
{
    IPageHost *host = IPageHost::Peek();
    auto *window = host ? qobject_cast<CConfigWindowBase *>(host->existingPage(13)) : nullptr;
    // The last tab first: taking out the current one would bring the next
    // page up, and a page that comes up reads its record.
    while (tabs()->count() > 0) {
        const int last = tabs()->count() - 1;
        QWidget *page = tabs()->widget(last);
        // removeTab leaves the page alive, so it is deleted below. forgetRead must come before
        // that, since it needs the page's buffer.
        tabs()->removeTab(last);
        auto *configPage = qobject_cast<CConfigPageBase *>(page);
        if (window && configPage && configPage->isWaiting())
            window->forgetRead(configPage->configBuffer());
        delete page;
    }
}

void CAlarmIOConfig::showEvent(QShowEvent *event)
{
    if (event->type() == QEvent::Show) {
        dropPages();
        tabs()->addTab(new CAlarmInputConfig(this), tr("Alarm Input"));
        tabs()->addTab(new CAlarmOutputConfig(this), tr("Alarm Output"));
        tabs()->setCurrentIndex(0);
    }
    QWidget::showEvent(event);
}
