// One of the four live-view pages (function ids 2-5; page base 0, 64, 128 or
// 192): the device tree, the display widget and the split and tour tool bar
// put together. It opens channels from the tree, by drag and drop, by device,
// group and view; stops and exchanges windows; fits the window count; runs
// tours, talk, record, capture and sound; the device commands of the tree's
// menu; and the exchanges with the active window's device (PTZ with flip and
// mirror, two-lens zoom, detection region, volume).
//
// Device requests: every live page receives every configuration answer of
// the facade. A page keeps each buffer it handed to the library until the
// answer that carries that buffer arrives, and frees it then whether or not
// the page acts on it (it acts only while visible for the JSON exchanges);
// buffers it did not send are never touched. Commands 500 + page index and
// 504 + page index tag its region and volume reads.
//
// GUI thread only; library results arrive as queued facade signals.
#pragma once

#include "ui/CDropWidget.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class CDeviceTreeWidget;
class CDisplayWidget;
class CLiveJsonRequest;
class CLiveRequestBook;
class CMultiLensJoinDlg;
class CSystemState;
class CVToolBtnPanel;
class CVideoColorDlg;
class QToolButton;
struct Tesra_DeviceInfo;

class CRealPlayWidget : public CDropWidget
{
    Q_OBJECT

public:
    static constexpr int kMemoryLimitMB = 1150;
    static constexpr int kMemoryBudgetMB = 1100;
    static constexpr int kVolumeSize = 2564;
    static constexpr int kRestoreSize = 14;

    CRealPlayWidget(QWidget *parent, int base);
    ~CRealPlayWidget() override;

    // The windows shown on the page / a new window count (1-64).
    Q_INVOKABLE int getWindowMode() const;
    Q_INVOKABLE void setWindowMode(int n);

    int pageBase() const { return m_base; }
    int pageIndex() const { return m_base / 64; }
    int activeWindow() const { return m_activeWindow; }
    // A number outside the page makes the page base active.
    void setActiveWindow(int window);

    // The memory figure in MB the limits read (default: this process's
    // resident memory, as the memory figure widget shows it).
    using MemoryReader = std::function<quint64()>;
    void setMemoryReader(MemoryReader reader);
    // 40 MB per main-stream and 10 per extra-stream window of windows 0-63.
    int getPlayWndMemery() const;
    int chooseStream(int stream, int source) const;
    void fitWindowMode(int n);
    int countChannelsToOpen(long group, int stream);

    int ptzSpeed() const { return m_ptzSpeed; }
    float zoomTimes() const { return m_zoomTimes; }
    int streamType() const { return m_streamType; }
    long pendingDevice() const { return m_pendingDevice; }
    int pendingChannel() const { return m_pendingChannel; }
    bool zoomTimerRunning() const { return m_zoomTimer >= 0; }
    // Buffers handed to the library whose answers have not come yet.
    int outstandingRequests() const;

    CDisplayWidget *display() const { return m_display; }
    CVToolBtnPanel *toolBar() const { return m_toolBar; }
    CDeviceTreeWidget *deviceTree() const { return m_deviceTree; }
    CSystemState *systemState() const { return m_systemState; }
    QToolButton *toggleButton() const { return m_toggleButton; }

public Q_SLOTS:
    // Tool bar, display and tree.
    void onChangeWindowMode(int n);
    void onTriggerFunction(int kind);
    void onActiveWnd(int position);
    void onCapture(int position);
    void onStartRecord(int position);
    void onStopRecord(int position);
    void onOpenSound(int position);
    void onCloseSound(int position);
    void onStopVideo(int window);
    void onMultiLensJoin(int window);
    void onDealWithMenuFromWnd(int kind, long device, int channel, int command);
    void onOpenVideoByDrag(long device, int channel, int window);
    void onFrameDragStart(int window);
    void onChangeWindow(int source, int target);
    void onChangeFishMode(int window, int mode);
    void onRealPlay(long device, int channel, int stream, int source);
    void onStopRealPlay(long device, int channel);
    void onPlayDevice(long device, int stream, int kind = 0);
    void onStopDevice(long device);
    void onDragStart(long device, int channel, int treeKind);
    void onAutoRealPlayByGroup(long group, int stream);
    void onAutoRealPlayDevice();
    void onAutoRealPlayDevice(long device);
    void onSelectChannel(long device, int channel);
    void onChangeWndMode(int n);
    void closeAllVideo(int base);
    void onUpdateRecordStatus(long device, int channel, int window, bool recording);
    void onMaximizeWindow();
    void onNormalWindow();
    void onToggleDeviceTree();
    void onShowFishEyeEnable(int window, long device, int channel);
    void onShowPlatePictrue(long device, int channel, int window, QString path, QByteArray data, QString text);
    void onShowAiFaceInfo(int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int);

    // Device exchanges.
    void onPTZControl(int command, int value);
    void onCruiseControl(int command, int b, int c, int d);
    void onGetOpSensor(long device, int position);
    int DealWithJsonValue(const QString &json, const char *name, int deviceType);
    void onSetScaleTwoLensTimes(float times);
    void SetScaleTwoLensTimes_Ex(int stream, float previous, float times);
    void onUpdateScaleSliderPos();
    void onUpdateRealPlayStatus(long device, int channel, int status);
    void onGetDevConfig(long device, int channel, int command, const char *data, int length, int result);
    void onDeviceJsonConfigSaved(long device, int channel, int command, const char *data, int length, int result);
    void onDeviceConfigSaved(long device, int channel, int command, int result);
    void onSaveValumeData();

    // Commands.
    void onViewSaved(const QString &name);
    void onPlayView(int view);
    void onTalk(long device, int channel);
    void openTalk(long device, int channel);
    void onRebootDevice(long device);
    void onResetConfig(long device);
    void onSynDeviceTime(long device);
    void onSyncDeviceTimeByGroup(long group);
    void onDevAlarmOut(long device, int state);
    void onLoginDevice(long device);
    void onLogoutDevice(long device);
    void onRemoveGroup(long group);
    void onNetDetect(long device);
    void onStreamStatistics(long device);
    void onRealPlaySensorAlarm(long device, int channel);
    void activeNextWndForPreview(long device, int channel, const QString &key);

    // Windows whose device dropped: they keep the channel's title, marked
    // offline, until a channel plays in them again or the device is removed.
    void onWindowOffline(long device, int channel, int window, int stream);
    // A window whose stream stopped while its device stays online: marked
    // until the library has it playing again or the window is closed.
    void onWindowVideoLost(long device, int channel, int window);
    void onWindowClosed(int window);
    void onWindowShown(int window, long key);
    void onRestoreStatusbeforePreview(long device, int channel, const QString &key);

Q_SIGNALS:
    void emitChangeWindowMode(int n);
    void emitMaximizeWindow(bool on);
    void emitUpdateTourStatus(bool touring);
    void emitSelectDeviceChannel(long device, int channel);
    void emitGotoFunctionWidget(int id);
    void emitUpdateTourTaskList();
    void emitUpdateRecordStatus(bool recording);
    void UpdateTalkStatus(long device, int channel);
    void emitHideFunctionTool(bool hide);
    void emitUpdateAlarmStatus(bool on);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void buildLayout();
    void connectSignals();
    quint64 memoryMB() const;
    bool readDevice(long device, Tesra_DeviceInfo *info) const;
    bool tourRefused();
    // True when the user has the right; else the toast "No Power!".
    bool hasRight(int right);
    bool confirmDeviceCommand(long device, const QString &question);
    bool oneWindowEnlarged() const;
    void startPreviewIn(long device, int channel, int window, int stream);
    // The grid's size goes to the stored layout.
    void noteWindowCount();
    // Whether a device channel can be opened (the tree's "has a source").
    static bool channelOpenable(long device, int channel);
    // The windows of the page's first `count` that play nothing, ascending.
    QList<int> freeWindows(int count) const;
    // How many of n channels the memory budget lets open (toast when fewer).
    int deviceOpenLimit(int n, int stream);
    // Opens the device's channels that play nowhere into the free shown
    // windows, lowest first; the number opened, the last window in *lastWindow.
    int openInFreeWindows(long device, int stream, int *lastWindow);
    // After an opening: the first free shown window becomes active, else the
    // last one opened.
    void activateAfterOpening(int lastWindow);
    // Position + base becomes active; false (nothing done) for a negative position.
    bool activatePosition(int position);

    void zoomTimerStep();
    void stopZoomTimer();
    void selectFreeWindow();
    void refreshAbilities(long device, int channel, int deviceType);
    void requestRegion(long device, int channel);
    void requestVolume(long device, int channel);
    void sendZoomRequest(int stream, float previous, float times);
    // Hands a JSON request to the facade; read or write.
    void sendJsonRequest(std::unique_ptr<CLiveJsonRequest> request, long device, int channel, bool write);
    void clearVolume();
    void showOfflineMark(int window);
    // The channel's title with the word, in the title bar and across the picture.
    void showWindowMark(int window, long device, int channel, const QString &word);
    void forgetOfflineDevice(long device);
    void clearOfflineMark(int window);
    void stopTourFromPage();

    int m_base = 0;
    int m_activeWindow = 0;
    int m_ptzSpeed = 5;
    long m_pendingDevice = -1;
    int m_pendingChannel = -1;
    float m_zoomTimes = 0;
    int m_maxZoomTimes = 7;
    int m_streamType = 0;
    int m_zoomDirection = 0;
    int m_zoomTimer = -1;

    MemoryReader m_memoryReader;
    CSystemState *m_systemState = nullptr;
    CDeviceTreeWidget *m_deviceTree = nullptr;
    QToolButton *m_toggleButton = nullptr;
    CDisplayWidget *m_display = nullptr;
    CVToolBtnPanel *m_toolBar = nullptr;

    CVideoColorDlg *m_colorDialog = nullptr;
    CMultiLensJoinDlg *m_multiLensDialog = nullptr;
    QMap<QString, bool> m_sensorAlarm;

    // Buffers with the library until their answers.
    CLiveRequestBook *m_requests = nullptr;
    // Restores this page sent, by device, waiting for their answers.
    QHash<long, int> m_restores;
    // Window → the device and channel it waits for.
    QHash<int, QPair<long, int>> m_offline;
    // Window → the device and channel whose stream the library opens again.
    QHash<int, QPair<long, int>> m_videoLost;
};
