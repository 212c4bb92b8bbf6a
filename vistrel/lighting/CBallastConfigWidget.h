// The lighting control page: a device pane beside the ballast settings
// panel. A click in the pane binds the panel to that device (and re-reads
// it); the page asks the panel to poll the sensor state while it is shown,
// and to stop when hidden or when a channel of a device whose vendor type is
// not 0, 8 or 9 is chosen. Nothing in the program opens it; it is a root that
// a host builds by class name.
#pragma once

#include "ui/CDropWidget.h"

class CBallastSetWidget;
class CDeviceTreeWidget;

class CBallastConfigWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CBallastConfigWidget(QWidget *parent = nullptr);
    ~CBallastConfigWidget() override;

    CDeviceTreeWidget *devicePane() const { return m_deviceTree; }
    CBallastSetWidget *settingsPanel() const { return m_ballastSet; }
    long boundDevice() const { return m_device; }
    int boundChannel() const { return m_channel; }

Q_SIGNALS:
    void deviceChanged(long device, int channel);
    void updateBallastThreadStatus(bool start);

public Q_SLOTS:
    void onBindDeviceChannel(long device, int channel);
    void onBallastSetBtnClicked();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    CDeviceTreeWidget *m_deviceTree = nullptr;
    CBallastSetWidget *m_ballastSet = nullptr;
    int m_device = 0;
    int m_channel = -1;
};
