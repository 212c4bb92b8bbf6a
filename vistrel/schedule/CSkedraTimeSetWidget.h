// The "Time Set" tab of the record-plan page: the week times of one schedule
// channel at a time on seven day bars (Sunday first), the period editor per
// day, further channels to copy the week to, Save and Default.
//
// Saving runs on the page's thread while the page is disabled; the thread
// only writes through the facade and sends SaveSucess and enableAllWindows,
// which reach the page queued. A change of channel after an edit asks
// whether to save first; "Yes" saves the shown channel's week, then shows
// the chosen one. Save and Default stay disabled while no channel is shown.
#pragma once

#include "core/SkedraWeekTime.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <atomic>

class CCheckCombox;
class CGlobalLogic;
class CSkedraPeriodTextWidget;
class CTimePeriodWeekDayWidget;
class CVistrelThread;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
struct Tesra_SkedraDeviceInfo;

class CSkedraTimeSetWidget : public QWidget
{
    Q_OBJECT

public:
    enum { MaxDevices = 36 };

    explicit CSkedraTimeSetWidget(QWidget *parent = nullptr);
    ~CSkedraTimeSetWidget() override;

    QComboBox *recordChannelList() const { return m_recordChannels; }
    CCheckCombox *copyChannels() const { return m_copyChannels; }
    CTimePeriodWeekDayWidget *dayWidget(int day) const { return m_dayWidgets.value(day); }
    QToolButton *periodButton(int day) const { return m_periodButtons.value(day); }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *defaultButton() const { return m_default; }
    int currentIndex() const { return m_currentIndex; }
    const SkedraWeekTime &editWeek() const { return m_editWeek; }
    const SkedraWeekTime &savedWeek() const { return m_savedWeek; }
    // Whether the edited week differs from the saved one (PeriodNum aside).
    bool weekChanged() const;

Q_SIGNALS:
    void SaveSucess();
    void enableAllWindows(bool enable);

public Q_SLOTS:
    void onRecordChannelChanged(int index);
    void onBtnSave();
    void onBtnDefault();
    void onPeriodSetSignalMapper(int day);
    void onMouseReleaseWeekDayWidget(int nWeek);
    void onSaveSucess();
    void onEnableAllWindow(bool bEnable);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void reloadChannels();
    void clearChannel();
    void loadChannel(int index);
    void showWeek();
    void startSave(bool isDefault);
    void updateButtons();
    static int saveThreadProc(void *page);
    void saveWeek();
    void saveDefaultWeek();

    Tesra_SkedraDeviceInfo *m_devices = nullptr;
    int m_deviceCount = 0;
    SkedraWeekTime m_savedWeek;
    SkedraWeekTime m_editWeek;
    QList<CTimePeriodWeekDayWidget *> m_dayWidgets;
    QList<QToolButton *> m_periodButtons;
    CCheckCombox *m_copyChannels = nullptr;
    int m_currentIndex = -1;
    bool m_listLoaded = false;
    bool m_isDefault = false;
    CVistrelThread *m_saveThread = nullptr;
    // The facade the save thread writes through, taken on the GUI thread.
    CGlobalLogic *m_facade = nullptr;
    // Copy targets (device, channel) taken when the button was pressed.
    QList<QPair<int, int>> m_targets;
    // Written by the save thread before its signals, read after them.
    std::atomic<bool> m_lastSaveOk { false };
    // The channel to show once the save that "Yes" started has ended.
    int m_pendingIndex = -1;

    QLabel *m_recordChannelLabel = nullptr;
    QComboBox *m_recordChannels = nullptr;
    QCheckBox *m_normalLegend = nullptr;
    QCheckBox *m_motionLegend = nullptr;
    QCheckBox *m_alarmLegend = nullptr;
    QCheckBox *m_motionAlarmLegend = nullptr;
    QComboBox *m_hiddenCopyList = nullptr;
    CSkedraPeriodTextWidget *m_ruler = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_default = nullptr;
};
