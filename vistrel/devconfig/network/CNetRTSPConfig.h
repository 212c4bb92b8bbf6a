// The "RTSP" tab: the device's RTSP service switch and port, kept in the
// RTSP block of the network-common record, read and sent under config id 12
// (the library hands the device only the block). A port that is reserved or
// equal to the TCP, HTTP or ONVIF port of this page's copy is refused.
#pragma once

#include "CNetPageBase.h"

class QCheckBox;
class QLineEdit;

class CNetRTSPConfig : public CNetPageBase
{
    Q_OBJECT

public:
    explicit CNetRTSPConfig(QWidget *parent = nullptr);

    bool checkPortConflict();

    QCheckBox *enableCheck() const { return m_enable; }
    QLineEdit *portEdit() const { return m_port; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);
    void onPortChanged(int oldPosition, int newPosition);

private:
    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_port = nullptr;
};
