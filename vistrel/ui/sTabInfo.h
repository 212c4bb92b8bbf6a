// One function of a main window: its id, caption, icon, whether its tab can
// be closed and dragged out, and its page (null until the page exists).
// Kept in the window's function table and carried by the tab bar's drag-out
// and drop signals.
#pragma once

#include <QIcon>
#include <QMetaType>
#include <QString>

class QWidget;

struct sTabInfo
{
    int id = 0;
    QString text;
    QIcon icon;
    bool closable = false;
    QWidget *widget = nullptr;
};
Q_DECLARE_METATYPE(sTabInfo)
