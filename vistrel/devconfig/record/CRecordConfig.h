// The record settings page of one channel (config id 37): file length,
// pre-record time, redundancy, SD and USB recording where the device has
// them, the record mode and the week plan of record types. The plan can be
// painted only in Auto mode. The page changes only the fields it shows and
// sends every other byte of the record back as the device gave it.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"
#include "ui/CTimePeriodWeekDayWidget.h"

#include <cstddef>
#include <cstdint>

class CTimePeriodWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// The device's record settings of one channel, 1372 bytes, little-endian.
struct RECORDSETTING_CONFIG
{
    uint8_t Reserved0;
    uint8_t SDAvailable; // 0: the device has no SD card slot
    uint8_t USBAvailable; // 0: no USB storage
    uint8_t Reserved3[5];
    int32_t PreRecord; // seconds before the event
    uint8_t Redundancy;
    uint8_t Reserved13[3];
    int32_t PacketLength; // minutes per file
    int32_t RecordMode; // 0 Close, 1 Manual, 2 Auto
    Tesra_TimeSection TimeSection[7][NET_N_TSECT]; // Sunday first
    uint32_t TypeMask[7][NET_N_TSECT]; // bit 0 Normal, bit 1 Alarm, bit 2 Detection
    uint8_t Reserved1368;
    uint8_t USBRecord;
    uint8_t SDRecord;
    uint8_t Reserved1371;
};

static_assert(sizeof(RECORDSETTING_CONFIG) == 1372, "the record settings are 1372 bytes");
static_assert(offsetof(RECORDSETTING_CONFIG, PreRecord) == 8, "pre-record at 8");
static_assert(offsetof(RECORDSETTING_CONFIG, Redundancy) == 12, "redundancy at 12");
static_assert(offsetof(RECORDSETTING_CONFIG, PacketLength) == 16, "record length at 16");
static_assert(offsetof(RECORDSETTING_CONFIG, RecordMode) == 20, "mode at 20");
static_assert(offsetof(RECORDSETTING_CONFIG, TimeSection) == 24, "week plan at 24");
static_assert(offsetof(RECORDSETTING_CONFIG, TypeMask) == 1200, "record types at 1200");
static_assert(offsetof(RECORDSETTING_CONFIG, USBRecord) == 1369, "USB recording at 1369");
static_assert(offsetof(RECORDSETTING_CONFIG, SDRecord) == 1370, "SD recording at 1370");

class CRecordConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kRecordConfig;
    static constexpr int kLength = tesraconfig::kRecordConfigLength;
    // The ability byte that shows the pre-record time for digital channels too.
    static constexpr int kDigitalPreRecordAbility = 151;

    explicit CRecordConfig(QWidget *parent = nullptr);

    CTimePeriodWidget *timeWidget() const { return m_timeWidget; }

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void onModeChanged();
    void onOK();
    void onApply();
    void onChannelNoChanged(int nIndex);

Q_SIGNALS:
    void returnToMainPanel();
    void updateConfigByChannelChanged(long login, int channel);

private:
    void buildForm();
    void setModeFromRecord();

    long m_pageLogin = -1;

    QComboBox *m_channelCombo = nullptr;
    QCheckBox *m_redundancy = nullptr;
    QCheckBox *m_sd = nullptr;
    QCheckBox *m_usb = nullptr;
    QLabel *m_recordLenLabel = nullptr;
    QLineEdit *m_recordLen = nullptr;
    QLabel *m_minuteLabel = nullptr;
    QLabel *m_preRecordLabel = nullptr;
    QLineEdit *m_preRecord = nullptr;
    QLabel *m_secondLabel = nullptr;
    QLabel *m_modeLabel = nullptr;
    QRadioButton *m_auto = nullptr;
    QRadioButton *m_manual = nullptr;
    QRadioButton *m_closed = nullptr;
    CTimePeriodWidget *m_timeWidget = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;

    RECORDSETTING_CONFIG *m_record = nullptr;
    int m_pageChannel = 0;
};
