// The "Net Detect" dialog of a device (the network diagnostics of the logs
// subsystem). For now a frameless dialog with its title; the live page
// gives it the device before it runs and clears it after.
#pragma once

#include "ui/CDialogWidget.h"

class CNetDetectDialog : public CDialogWidget
{
    Q_OBJECT

public:
    explicit CNetDetectDialog(QWidget *parent = nullptr);

    // Gives the device to the dialog's pages.
    void initDlg(long device);
    // Clears the pages.
    void clearData();
    long device() const { return m_device; }

private:
    long m_device = 0;
};
