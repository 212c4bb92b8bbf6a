// The "Digital Channel" page (config id 63): where each digital channel of a
// recorder takes its video from. Per channel: enabled, one remote source
// ("SingleLink") or a tour through the checked ones ("MulLink") with its tour
// time, clock and resolution sync, the decode priority, and up to 32 remote
// configuration slots edited with the remote channel dialog. "All" shows
// channel 0 and, on save, copies it to every channel.
//
// Table row r is slot r of the shown channel: the slots in use are kept
// dense. Table operations (add, edit, delete, the SingleLink check) change
// the record at once; the form fields reach it when another channel is
// chosen, when the mode changes and on save.
//
// The three relay signals pass the window's answers for the dialog through
// unchanged (the data pointer is valid only during the call).
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <QModelIndex>

#include <memory>

struct DIGIT_CHANNEL_CONFIG_INFO;
struct DIGIT_CHANNEL_ENTRY;
struct DIGIT_REMOTE_CONFIG;
class CRemoteChannelDlg;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CDigitalChannelConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CDigitalChannelConfig(QWidget *parent = nullptr);
    ~CDigitalChannelConfig() override;
    static constexpr int kConfigId = tesraconfig::kDigitChannel;
    static constexpr int kLength = tesraconfig::kDigitChannelLength;
    static constexpr int kMaxChannels = 64;
    static constexpr int kMaxSlots = 32;

    // The tab container clears it on its OK and Cancel: the channel box is
    // then ignored until the next read.
    void setReady(bool ready) { m_ready = ready; }
    bool isReady() const { return m_ready; }

    DIGIT_CHANNEL_CONFIG_INFO *record() const { return m_record; }
    CRemoteChannelDlg *remoteDialog() const { return m_dialog; }
    QStandardItemModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    int shownChannel() const { return m_shownChannel; }
    int selectedRow() const { return m_selectedRow; }
    // Whether row `row` of channel `channel` was checked when last seen
    // (SingleLink mode).
    bool checkMemory(int channel, int row) const;
    static QString deviceTypeText(int type);

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void onChangedChannel(int index);
    void onChangedMode(int index);
    void onBtnAdd();
    void onBtnDelete();
    void onSetBtnEnable(int state);
    void onDoubleClickedRow(const QModelIndex &index);
    void onClickedRow(const QModelIndex &index);
    void onTourTimeChanged(const QString &text);
    void onTourTimeEditingFinished();
    void onOK();
    void onApply();

Q_SIGNALS:
    void returnToMainPanel();
    void updateDigRemoteChannelConfig(long login, int channel, int cmd, char *record, int result);
    void updateDigRemoteChannelSearchDevice(long login, int channel, int cmd, char *record, int result, int length);
    void updateDigitalChannelModifyDeviceIP(long login, int channel, int cmd, int result);

private:
    void adjustLayout();
    void setChildWidgetsEnabled(bool enabled);
    void showChannelConfig(int channel);
    void saveChannelConfig(int channel);
    void saveRemoteChecks(int mode);
    void swapTimeSyncWidgets();
    // ChannelCount as the arrays allow (0 to 64).
    int channelCount() const;
    // The channel the box stands for: its item data, 0 for "All".
    int boxChannel() const;
    void fillRow(int row, const DIGIT_REMOTE_CONFIG &slot, Qt::CheckState check);
    void setMemoryFromSingleLink(int channel);
    // Locks the time box on "Zone Time" for a recorder-kind (3) source.
    void lockTimeBox();

    QLabel *m_labelChannel = nullptr;
    QComboBox *m_channel = nullptr;
    QCheckBox *m_enable = nullptr;
    QLabel *m_labelSync = nullptr;
    QCheckBox *m_sync = nullptr;
    QComboBox *m_time = nullptr;
    QLabel *m_labelDecode = nullptr;
    QComboBox *m_decode = nullptr;
    QLabel *m_labelMode = nullptr;
    QComboBox *m_mode = nullptr;
    QCheckBox *m_synResolution = nullptr;
    QLabel *m_labelTourTime = nullptr;
    QLineEdit *m_tourTime = nullptr;
    QLabel *m_labelSec = nullptr;
    QLabel *m_labelNetConfigList = nullptr;
    QTableView *m_table = nullptr;
    QToolButton *m_btnAdd = nullptr;
    QToolButton *m_btnDelete = nullptr;
    QToolButton *m_btnApply = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnCancel = nullptr;
    QStandardItemModel *m_model = nullptr;
    CRemoteChannelDlg *m_dialog = nullptr;

    DIGIT_CHANNEL_CONFIG_INFO *m_record = nullptr;
    bool m_ready = false;
    int m_shownChannel = -1;
    int m_shownMode = 0;
    int m_selectedRow = -1;
    long m_device = 0;
    bool m_timeLock = false;
    bool m_decodeReady = false;
    // The decode entry shown for the channel: a save writes the level only
    // when the operator chose another, so a value the box cannot show (or
    // one between two levels) goes back as received.
    int m_decodeShownIndex = -1;
    uint8_t m_timeSyncFixed = 0;
    uint8_t m_timeSyncModeUsed = 0;
    bool m_checkMemory[kMaxChannels][kMaxChannels] {};
};
