// The alarm preview: a frameless dialog that pops up when a device alarm
// starts whose channel linkage asks to show video. It plays the channel live
// in one of nine windows for the linkage's show time, applies the channel's
// PTZ linkage (go to a preset or start a cruise) and keeps one table row per
// window describing the alarm that the window shows.
//
// The page factory makes one instance (function id 54, window base 1) that
// lives for the rest of the run. Position p of the video panel plays through
// library window 384 + base + p, so 385 to 393 for that instance; other
// features must not use these numbers (map previews start at 432).
//
// A position holds at most one running one-second timer: a takeover or a
// re-trigger reuses it, a close kills it.
//
// GUI thread only.
#pragma once

#include "core/CGlobalLogic.h"
#include "ui/video/VideoWndTypes.h"

#include <QDialog>
#include <QStringList>

#include <map>
#include <memory>

class CDialogTitle;
class CVideoWnd;
class QStandardItemModel;
class QTableView;
class QToolButton;

// One window position of the preview.
struct sAlarmWndInfo
{
    int device = 0; // DeviceID of the alarm shown, 0 when free
    int channel = 0; // ChannelID of the alarm shown, 0 when free
    int position = 0; // 0-8
    int timerId = -1; // running one-second timer, -1 when none
    int elapsed = 0; // seconds since opened or last re-triggered
    int showTime = 0; // ShowTime of the linkage, seconds
    int inUse = 0; // 1 while the window shows an alarm
};

class CAlarmPreviewFrame : public QDialog
{
    Q_OBJECT

public:
    // First library window number of the factory's instance (base 1).
    static constexpr int kFirstWindowNumber = 385;
    static constexpr int kWindowCount = 9;

    explicit CAlarmPreviewFrame(QWidget *parent = nullptr, int windowBase = 1);
    ~CAlarmPreviewFrame() override;

    // The library window number of a position.
    int windowNumber(int position) const { return 384 + m_windowBase + position; }
    int windowCount() const { return m_windowCount; }
    int layoutCount() const { return m_layoutCount; }
    // The entry of a position, null when the position was never used.
    const sAlarmWndInfo *entry(int position) const;
    CVideoWnd *videoPanel() const { return m_videoWnd; }
    QTableView *alarmTable() const { return m_table; }
    QStandardItemModel *alarmModel() const { return m_model; }
    QToolButton *toggleButton() const { return m_toggle; }
    CDialogTitle *titleBar() const { return m_title; }

public Q_SLOTS:
    void onDeviceAlarm(Tesra_LogInfo info);
    void onCloseVideo(int window);
    void onVideoOpration(void *handle, Btn_Type_EX operation);
    void closeFrame(int position);
    void showAlarmInfo(int position, Tesra_LogInfo info);
    void changeWndNum(int position);
    void setWindowMode(int index);
    void onSelectWndLayout(int index);
    void on_closed_slots();
    void onToggleDeviceTree();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Starts the live video of the alarm's channel at a position and gives
    // the position a running countdown.
    void startAt(sAlarmWndInfo &info, const Tesra_LogInfo &alarm, int showTime);
    void killTimerOf(sAlarmWndInfo &info);

    std::map<int, std::unique_ptr<sAlarmWndInfo>> m_windows;
    CDialogTitle *m_title = nullptr;
    CVideoWnd *m_videoWnd = nullptr;
    QToolButton *m_toggle = nullptr;
    QTableView *m_table = nullptr;
    QStandardItemModel *m_model = nullptr;
    QStringList m_typeTexts;
    int m_windowCount = 0;
    int m_layoutCount = 1;
    int m_windowBase = 1;
};
