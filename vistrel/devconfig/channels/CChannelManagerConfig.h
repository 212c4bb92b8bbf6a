// The three channel pages in one tab container with a common Apply, OK and
// Cancel row: "Digital Channel", "Channel Status" and "Channel Mode". Each
// show rebuilds the tab set for the bound device. The configuration window
// shows the pages directly; nothing in the program creates this container.
#pragma once

#include "devconfig/kit/CConfigTabsPage.h"

class CChannelModeConfig;
class CDigitalChannelConfig;
class CDigitalChannelStatusConfig;

class CChannelManagerConfig : public CConfigTabsPage
{
    Q_OBJECT

public:
    explicit CChannelManagerConfig(QWidget *parent = nullptr);

    CDigitalChannelConfig *digitalChannelPage() const { return m_digitalChannel; }
    CDigitalChannelStatusConfig *channelStatusPage() const { return m_channelStatus; }
    CChannelModeConfig *channelModePage() const { return m_channelMode; }

Q_SIGNALS:
    void updateDigRemoteChannelConfig(long login, int channel, int cmd, char *record, int result);
    void updateDigRemoteChannelSearchDevice(long login, int channel, int cmd, char *record, int result, int length);
    void updateDigitalChannelModifyDeviceIP(long login, int channel, int cmd, int result);

public Q_SLOTS:
    void onOk() override;
    void onCancel() override;
    void onTabChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    CDigitalChannelConfig *m_digitalChannel = nullptr;
    CDigitalChannelStatusConfig *m_channelStatus = nullptr;
    CChannelModeConfig *m_channelMode = nullptr;
};
