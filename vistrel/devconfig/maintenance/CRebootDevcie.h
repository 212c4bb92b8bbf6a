// A device restart page and its dialog, kept as they were left: the page has
// no form and no record (no config id, no buffer), and each time it is shown
// it runs an empty modal dialog. Nothing in the program creates the page; a
// device restart goes through CGlobalLogic::rebootDevice.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"

#include <QDialog>

class CRebootDialog : public QDialog
{
public:
    explicit CRebootDialog(QWidget *parent = nullptr)
        : QDialog(parent)
    { }
};

class CRebootDevcie : public CConfigPageBase
{
public:
    explicit CRebootDevcie(QWidget *parent = nullptr)
        : CConfigPageBase(parent)
    { }

protected:
    // Neither disables the page nor asks for a record.
    void showEvent(QShowEvent *event) override;
};
