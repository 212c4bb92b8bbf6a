// The three channel pages in one tab container with a common Apply, OK and
// Cancel row: "Digital Channel", "Channel Status" and "Channel Mode". Each
// show rebuilds the tab set for the bound device. The configuration window
// shows the pages directly; nothing in the program creates this container.
#pragma once

#include <QWidget>

class CChannelModeConfig;
class CDigitalChannelConfig;
class CDigitalChannelStatusConfig;
class QTabWidget;
class QToolButton;

class CChannelManagerConfig : public QWidget
{
    Q_OBJECT

public:
    explicit CChannelManagerConfig(QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    CDigitalChannelConfig *digitalChannelPage() const { return m_digitalChannel; }
    CDigitalChannelStatusConfig *channelStatusPage() const { return m_channelStatus; }
    CChannelModeConfig *channelModePage() const { return m_channelMode; }
    QToolButton *applyButton() const { return m_btnApply; }
    QToolButton *okButton() const { return m_btnOK; }
    QToolButton *cancelButton() const { return m_btnCancel; }

Q_SIGNALS:
    void returnToMainPanel();
    void updateDigRemoteChannelConfig(long login, int channel, int cmd, char *record, int result);
    void updateDigRemoteChannelSearchDevice(long login, int channel, int cmd, char *record, int result, int length);
    void updateDigitalChannelModifyDeviceIP(long login, int channel, int cmd, int result);

public Q_SLOTS:
    void onOk();
    void onApply();
    void onCancel();
    void onTabChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTabWidget *m_tabs = nullptr;
    CDigitalChannelConfig *m_digitalChannel = nullptr;
    CDigitalChannelStatusConfig *m_channelStatus = nullptr;
    CChannelModeConfig *m_channelMode = nullptr;
    QToolButton *m_btnApply = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnCancel = nullptr;
};
