// The "PTZ Config" page (config id 44): how one analog channel's PTZ unit is
// driven (control mode; protocol, address and serial line of the PTZ path
// and of the RS485 path, which is always the record's first RS485 entry) and
// the device's power-on action (back to the power-off state, a preset or a
// tour, with its number). Its channel list lets the operator switch to
// another channel of the device; the window then reads the record again.
//
// A list that shows no selection (a stored value it has no item for, or an
// empty protocol table) writes the record's value back. A channel outside
// 0 to 63 has no entry: the page then fills nothing and sends nothing.
#pragma once

#include "CameraPtzLayout.h"
#include "devconfig/kit/CConfigPageBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CPTZConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kPtzConfig;
    static constexpr int kLength = ptz_layout::kSize;

    explicit CPTZConfig(QWidget *parent = nullptr);

Q_SIGNALS:
    void updateConfigByChannelChanged(long login, int channel);
    void returnToMainPanel();

public Q_SLOTS:
    void onUpdateConfig(int cmd, long device, int channel, char *buffer, int result) override;
    void onSaveConfig() override;
    void onApply();
    void onOK();
    void onChannelNoChanged(int index);
    void onAddressChanged(const QString &text);
    void onAddress485Changed(const QString &text);
    void onPowerbootEnabled(int state);
    void OnCbnSelchangeComboState(int index);
    void ChangeStateID();
    void OnCbnSelchangeComboStateId(int index);

private:
    // One column of line settings: the PTZ path or the RS485 path.
    struct LineControls
    {
        QComboBox *protocol = nullptr;
        QLineEdit *address = nullptr;
        QComboBox *baudRate = nullptr;
        QComboBox *dataBits = nullptr;
        QComboBox *stopBits = nullptr;
        QComboBox *parity = nullptr;
    };

    void buildForm();
    void fillLine(const LineControls &controls, int lineOffset, int countOffset, int namesOffset);
    void saveLine(const LineControls &controls, int lineOffset);
    void setChildWidgetsEnabled(bool enabled);
    bool pageChannelValid() const;

    char *m_record = nullptr;
    long m_device = -1;
    int m_channel = -1;

    QComboBox *m_channelList = nullptr;
    QLabel *m_controlModeLabel = nullptr;
    QComboBox *m_controlMode = nullptr;
    LineControls m_ptz;
    LineControls m_rs485;
    QCheckBox *m_powerboot = nullptr;
    QComboBox *m_state = nullptr;
    QComboBox *m_stateId = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
