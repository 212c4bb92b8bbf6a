// The "PMS" tab: the device's PMS service switch (config id 24, 232 bytes).
// Only the switch shows; the server, port and count editors of the record
// stay hidden and their bytes go back as read. A clear (config id 25, one
// 32-bit 0) resets the device's count of phone entries; its answer zeroes
// the count in the page's record. The clear record is a member, so it stays
// valid until the library has sent it.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CNetPMSConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetPms;
    static constexpr int kLength = tesraconfig::kNetPmsLength;
    static constexpr int kClearId = 25;
    static constexpr int kCount = 228;

    explicit CNetPMSConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QLabel *maxSubLabel() const { return m_maxSub; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onstateChanged(int state);
    void onbtnClear();
    void onUpdateNetPMSClearPhoneInfoNum(int result);

Q_SIGNALS:
    void emitclearPhoneInfoNum(int cmd, char *record, int length);

private:
    char *m_record = nullptr;
    int32_t m_clear = 0;
    QCheckBox *m_enable = nullptr;
    QLabel *m_maxSub = nullptr;
};
