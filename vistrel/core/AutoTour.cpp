/*
 * Opens page 2 through the main window, then passes function 2 to that page's slot.
 */
#include "AutoTour.h"

#include "IPageHost.h"

#include <QMetaObject>
#include <QWidget>

bool startAutoTour(QWidget *mainWindow)
{
    // The direct call returns after the slot has run, before the page lookup below.
    if (mainWindow)
        QMetaObject::invokeMethod(mainWindow, "onSelectedFuction", Qt::DirectConnection, Q_ARG(int, 2));
    IPageHost *factory = IPageHost::Peek();
    QWidget *page = factory ? factory->existingPage(2) : nullptr;
    if (!page || page->metaObject()->indexOfMethod("onTriggerFunction(int)") < 0)
        return false;
    return QMetaObject::invokeMethod(page, "onTriggerFunction", Qt::DirectConnection, Q_ARG(int, 2));
}
