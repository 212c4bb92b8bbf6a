// The stream statistics dialog of the logs subsystem. For now a frameless
// dialog with its title; the live page refills it with a device selected
// before it runs.
#pragma once

#include "ui/CDialogWidget.h"

class CStreamStatistics : public CDialogWidget
{
    Q_OBJECT

public:
    explicit CStreamStatistics(QWidget *parent = nullptr);

    // Refills the device and channel lists with the device selected.
    void loadDevices(long device);
    long selectedDevice() const { return m_device; }

private:
    long m_device = 0;
};
