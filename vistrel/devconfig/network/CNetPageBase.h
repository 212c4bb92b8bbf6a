// The page pattern of the network window. A page holds one fixed-size record
// of the device: it reads it each time it is shown (the base's showEvent),
// fills its widgets from its own record when the answer for its config id,
// the bound device and the bound channel arrives, and on Apply or OK writes
// the widgets back field by field (NetConfigFields.h) and sends the whole
// record. Bytes the page does not edit go back as the device sent them.
//
// A page's onUpdateConfig:
//     if (!isForThisPage(cmd, login, channel)) return;
//     setChildWidgetsEnabled(ok != 0);
//     ... fill from configBuffer(), gating check boxes first ...
//     CConfigPageBase::onUpdateConfig(cmd, login, channel, data, ok);
// and its onSaveConfig:
//     if (!canSave()) return;
//     ... store the fields; on a failed check refuse(message) and return ...
//     CConfigPageBase::onSaveConfig();
#pragma once

#include "devconfig/kit/CConfigPageBase.h"

class CNetPageBase : public CConfigPageBase
{
    Q_OBJECT

public:
    // className names the page: its object name is "DeviceConfigWidget_"
    // followed by it.
    CNetPageBase(QWidget *parent, const char *className);

protected:
    // Enables or disables every direct child widget.
    void setChildWidgetsEnabled(bool enabled);
    // No save while a read or a save of this page is out: the record then
    // holds no whole record of the bound device.
    bool canSave() const { return !isWaiting(); }
    // A failed check: its message as a toast; nothing is sent.
    static void refuse(const QString &message);
};
