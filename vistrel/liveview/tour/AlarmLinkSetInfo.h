// An alarm-link project: which alarm video number each window of a layout
// carries, as CLinkProjectConfig stores it.
#pragma once

#include <QMetaType>
#include <QString>

struct AlarmLinkSetInfo
{
    // 1 for a new or saved project.
    int valid = 0;
    QString name;
    // One part per window, joined by "-"; an empty part is a window without
    // a number.
    QString videoNums;
    int wndNum = 0;
};
Q_DECLARE_METATYPE(AlarmLinkSetInfo)
