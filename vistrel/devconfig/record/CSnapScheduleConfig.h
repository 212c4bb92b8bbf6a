// The snapshot schedule page (config id 252): per channel, pictures at fixed
// intervals to e-mail, FTP and the device's storage (Interval), pictures at
// listed times of the day (Uploading, up to 256 time points at least 5 s
// apart), or none (Close); and, where the device's abilities allow, one
// device-wide "Breviary" switch. The record holds the blocks of channels 0
// to 63; the page shows and edits one block and sends the whole record back.
//
// The time edit runs with a clock of its own from the time of day of the
// last answer (the clock is injectable for tests); it stands still while the
// operator edits it.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <QTime>

#include <cstddef>
#include <cstdint>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class QTimeEdit;
class QTimer;

// One time of day of the schedule and its destinations, 36 bytes.
struct SnapScheduleTimePoint
{
    char Reserved0[16];
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
    int32_t Reserved28;
    uint8_t Ftp;
    uint8_t Email;
    uint8_t Storage;
    uint8_t Reserved35;
};
static_assert(sizeof(SnapScheduleTimePoint) == 36, "a time point is 36 bytes");
static_assert(offsetof(SnapScheduleTimePoint, Hour) == 16, "hour at 16");
static_assert(offsetof(SnapScheduleTimePoint, Ftp) == 32, "destinations at 32");

// The schedule of one channel, 9236 bytes.
struct SnapScheduleChannel
{
    static constexpr int kMaxTimePoints = 256;

    int32_t Mode; // 0 Interval, 1 Uploading, 2 Close
    int32_t Count; // time points in use
    int32_t FtpInterval; // seconds, 0 off
    int32_t EmailInterval;
    int32_t StorageInterval;
    SnapScheduleTimePoint TimePoints[kMaxTimePoints];
};
static_assert(sizeof(SnapScheduleChannel) == 9236, "a channel block is 9236 bytes");
static_assert(offsetof(SnapScheduleChannel, TimePoints) == 20, "time points at 20");

// The snapshot schedules of a device, 591112 bytes, little-endian.
struct SNAPSCHDULE_CONFIG
{
    static constexpr int kChannels = 64;

    SnapScheduleChannel Channels[kChannels];
    uint8_t Breviary; // device-wide
    char Reserved[7];
};
static_assert(sizeof(SNAPSCHDULE_CONFIG) == 591112, "the snapshot schedule record is 591112 bytes");
static_assert(offsetof(SNAPSCHDULE_CONFIG, Breviary) == 591104, "Breviary at 591104");

class CSnapScheduleConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kSnapSchedule;
    static constexpr int kLength = tesraconfig::kSnapScheduleLength;
    // The ability byte that offers "Breviary".
    static constexpr int kBreviaryAbility = 179;

    explicit CSnapScheduleConfig(QWidget *parent = nullptr);

    // The time of day the time edit starts from at every answer.
    void setClock(std::function<QTime()> clock);

    SNAPSCHDULE_CONFIG *record() const { return m_record; }
    QStandardItemModel *timePointModel() const { return m_model; }
    int pageChannel() const { return m_pageChannel; }
    int mode() const { return m_mode; }

    // "hh:mm:ss" as a time of day; anything else gives an invalid time.
    static QTime timeFromText(const QString &text);

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void on_groupButton_clicked(int id);
    void on_checkBoxInEmail_stateChanged(int state);
    void on_checkBoxInFtp_stateChanged(int state);
    void on_checkBoxInStorage_stateChanged(int state);
    void onUpdateDateTime();
    void onChannelNoChanged(int nIndex);
    void onOK();
    void onApply();
    void on_btnAdd_clicked();
    void on_btnDelete_clicked();

Q_SIGNALS:
    void returnToMainPanel();
    void updateConfigByChannelChanged(long login, int channel);

private:
    void buildForm();
    void applyScale();
    void sortTimePoints();
    void appendTimePoint(const QString &time, bool email, bool ftp, bool storage);
    // The block of the page channel; null for a channel the record has no
    // room for.
    SnapScheduleChannel *block() const;
    void showInterval(int32_t value, QCheckBox *check, QSpinBox *spin);

    long m_pageLogin = -1;
    SNAPSCHDULE_CONFIG *m_record = nullptr;
    QStandardItemModel *m_model = nullptr;
    QButtonGroup *m_modeGroup = nullptr;
    int m_mode = 2;
    QTimer *m_clockTimer = nullptr;
    std::function<QTime()> m_clock;

    QComboBox *m_channelCombo = nullptr;
    QCheckBox *m_breviary = nullptr;
    QRadioButton *m_interval = nullptr;
    QRadioButton *m_uploading = nullptr;
    QRadioButton *m_close = nullptr;
    QFrame *m_intervalFrame = nullptr;
    QFrame *m_uploadFrame = nullptr;
    QCheckBox *m_inEmail = nullptr;
    QCheckBox *m_inFtp = nullptr;
    QCheckBox *m_inStorage = nullptr;
    QSpinBox *m_email = nullptr;
    QSpinBox *m_ftp = nullptr;
    QSpinBox *m_storage = nullptr;
    QCheckBox *m_upEmail = nullptr;
    QCheckBox *m_upFtp = nullptr;
    QCheckBox *m_upStorage = nullptr;
    QTimeEdit *m_timeEdit = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QTableView *m_table = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;

    int m_pageChannel = -1;
};
