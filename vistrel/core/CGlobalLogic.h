// The facade over TesraLink and the program's event bus. Every page reaches
// the library through its methods, and every library event comes back as one
// of its signals.
//
// The object is made on the GUI thread by the first Instance() call (before
// the login dialog); its construction initialises the library with
// eventCallback and its destruction (UnInstance) shuts the library down.
//
// Threads: eventCallback runs on whichever thread the library raises an
// event on. It only decodes the values and emits signals; every record and
// text an event carries is copied into the signal's arguments before the
// callback returns, so a receiver on the GUI thread (where queued connections
// deliver them) never reads library memory. The exceptions are buffers that
// belong to the page that asked, passed back as they are so it can tell its
// answer and release what it allocated: the record of a configuration read
// (deviceConfigUpdated), the request record of a named JSON exchange
// (deviceJsonConfigSaved), and the channel name and decoder status buffers
// (updateChannelNames / updateDecoderStatus).
//
// Signals whose Qt signature carries "long" use it for device identifiers and
// window keys as the pages expect; the library's values are 32-bit.
#pragma once

#include "IAlarmSound.h"
#include "tesralink/TesraLink.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>

#include <QList>
#include <QSet>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class ILogStore;
class ITourRunner;
struct Tesra_RecordSettingsInfo;
struct SkedraWeekTime;

// A face-detection result of the alarm centre's face panes; the facade only
// passes pointers to it on.
struct Tesra_AIFaceInfo_CV_Face;
Q_DECLARE_OPAQUE_POINTER(Tesra_AIFaceInfo_CV_Face *)

Q_DECLARE_METATYPE(Tesra_LanDeviceInfo)
Q_DECLARE_METATYPE(Tesra_DeviceInfo)
Q_DECLARE_METATYPE(Tesra_DeviceGroupInfo)
Q_DECLARE_METATYPE(Tesra_LogInfo)
Q_DECLARE_METATYPE(Tesra_RecordInfo)
Q_DECLARE_METATYPE(Tesra_UserInfo)
Q_DECLARE_METATYPE(Tesra_TourGroupInfo)
Q_DECLARE_METATYPE(Tesra_ProjectInfo)
Q_DECLARE_METATYPE(Tesra_TimeRecordInfo)

class CGlobalLogic : public QObject
{
    Q_OBJECT

public:
    static CGlobalLogic *Instance();
    static void UnInstance();
    // The facade when it exists; never makes one (that would start the library).
    static CGlobalLogic *Peek() { return s_instance; }

    // The function handed to Tesra_Client_Init; `user` is the facade. Public
    // so tests can raise events through it as the library does.
    static void eventCallback(int type, int subType, intptr_t device, intptr_t channel, intptr_t value, intptr_t data,
        intptr_t data2, intptr_t extra, intptr_t user);

    // ---- what the facade uses of other parts, set at start-up
    // What the widget kit does to each new facade, set once before the first
    // Instance(). The constructor runs it on the GUI thread before the library
    // starts, so the kit can make its toast there (library threads may ask
    // for one at once) and set the default toast sink.
    using CreationHook = void (*)(CGlobalLogic *facade);
    static void setCreationHook(CreationHook hook);
    // The log database. Until one is set (and after the facade is released)
    // rows are dropped, as when the log database manager is not running.
    void setLogStore(std::shared_ptr<ILogStore> store);
    std::shared_ptr<ILogStore> logStore() const;
    // Makes the alarm sound players (default: QSoundEffect). Set before the
    // first alarm; players made already keep playing.
    void setSoundFactory(IAlarmSound::Factory factory);
    // Shows a toast (default: the one the creation hook sets, else none);
    // called from any thread.
    void setToastSink(std::function<void(const QString &)> sink);
    // Whether a device's channel can be played (the device models' answer:
    // 0 no). Default: every channel of the device's record.
    void setChannelAvailability(std::function<int(long device, int channel)> available);

    // The live page running a tour, and the page of an alarm-linkage project;
    // TESRA_WINDOW_LAYOUT reaches them only while they are set (any thread
    // reads them).
    void setTourPage(QObject *page);
    QObject *tourPage() const;
    void setAlarmLinkPage(QObject *page);
    QObject *alarmLinkPage() const;
    void emitTourChangeWindowMode(int mode);

    // 0 none, 1 a device's recording, 2 a local recording.
    int playbackSource() const;
    void setPlaybackSource(int source);
    int playbackDevice() const;
    int playbackChannel() const;

    // ---- result texts and address helpers
    // Translated text of a TesraLink result code.
    static QString errorText(int code);
    // The result of an add-device call: -100 means the device table is full.
    static QString addDeviceErrorText(int code);
    static QString upgradeErrorText(int code);
    // An IPv6 address text into its 16 bytes, most significant first: 1 when
    // valid, else 0 with the reason on standard output.
    static int parseIpv6(const char *text, unsigned char *bytes);
    // The 16 bytes as 32 lower-case hex digits and a terminator (buffer of at
    // least 33); 1, or 0 without writing for an invalid text.
    static int ipv6ToHex(char *buffer, const char *text);
    // Equal leading bits of two texts of ipv6ToHex.
    static int commonPrefixBits(const char *hex1, const char *hex2);
    static void writeDebugLog(const QString &text);

    // ---- users, device list and LAN search
    qint64 getVendorCap();
    int getPlatformCap();
    int userLogin(const QString &name, const QString &password, int accountType, const char *server);
    // What the library told the operator during the last userLogin of the
    // calling thread (why it refused the log-in); empty when it told nothing.
    static QString loginNotice();
    bool checkUserExist(const QString &name);
    int getLoginedUser(Tesra_UserInfo *user);
    int loadUsers();
    int addUser(const QString &name, const QString &password, int rights);
    int editUser(const QString &name, const QString &newName, const QString &password, int rights);
    int getUserPower(int right);
    // True only when the user was removed.
    bool removeUser(const QString &name);
    int addDeviceToUser(const QString &user, int device);
    int removeDeviceFromUser(const QString &user, int device);
    // Runs on the device manager's search thread; emits searchDeviceStarted,
    // searchedOneDevice per device found and searchDeviceEnded from there.
    void searchDevice(int waitTime, bool includeAdded, int mode);
    int countAvailableChannels(long device);
    int addGroup(const QString &name);
    int removeGroup(int group);
    int addDevice(int group, int loginType, const QString &address, int port, const QString &idText,
        const QString &user, const QString &password, const QString &name, int kind, int extraA, int extraB,
        int fromLan);
    int editDevice(long device, const Tesra_DeviceInfo *record);
    int removeDevice(long device);
    int loadLocalDeviceList();
    int exportDevicesDB(const QString &path);
    int importDevicesDB(const QString &path);
    int getGroupList(Tesra_DeviceGroupInfo *groups, int *count);
    int getGroupInfoByName(const QString &name, Tesra_DeviceGroupInfo *group);
    int getGroupInfo(int group, Tesra_DeviceGroupInfo *info);
    int editGroup(int group, const QString &name);
    int getDeviceInfo(long device, Tesra_DeviceInfo *info);
    int getLanDeviceInfo(const QString &idText, Tesra_LanDeviceInfo *info);
    int getFirstDevice(Tesra_DeviceInfo *info, int reserved);
    int getNextDevice(Tesra_DeviceInfo *info, int reserved);
    int getDeviceInfoByID(const QString &idText, Tesra_DeviceInfo *info);
    int getDeviceByIP(const QString &address, Tesra_DeviceInfo *info);
    int getDeviceByCloudID(const QString &serial, Tesra_DeviceInfo *info);
    int getLocalDeviceList(int group, Tesra_DeviceInfo *devices, int *count);
    int enableAutoModDeviceIP(bool on);
    int setAutoModifyIP(bool on);
    int getAutoGetAddress(long device, void *value);
    int modifyDeviceIP(long device, void *value);
    int modifyIPWithoutLogin(const QString &idText, const QString &address, int port, const QString &mask,
        const QString &gateway, const QString &user, const QString &password);
    int testIP(const QString &address);
    bool deviceLogin(long device);
    bool deviceLogout(long device);
    // Kind 0: only allowed characters; 1: has a letter; 2: has a special
    // character; 3: has a digit.
    static int checkPasswordStrength(const QString &text, int kind);

    // All groups / the devices of one group, however many there are.
    std::vector<Tesra_DeviceGroupInfo> readGroups();
    std::vector<Tesra_DeviceInfo> readGroupDevices(int group);

    // ---- live view, talk, sound, PTZ, pictures and local recording
    // Window handles are the addresses of the host's widgets.
    int createPlayWindow(int window, uintptr_t handle, int kind);
    int getWndChannelInfo(int window, int *device, int *channel);
    // The play-window list is updated before the export and kept when it fails.
    int startPreview(long device, int channel, int window, int stream);
    int stopPreviewByWnd(int window, int userSource);
    int stopPreview(long device, int channel);
    // Opens the device's available channels in the windows from firstWindow
    // on, below pageBase + pageWindowCount, at most `limit`; returns how many.
    // Processes pending GUI events between channels.
    int startPreviewAllChannels(long device, int firstWindow, int pageBase, int limit, int stream, int pageWindowCount);
    int stopPreviewAllChannels(long device);
    void reconnectRealPlay(long device);
    bool isWindowPlaying(int window);
    // Whether a window this program no longer lists as playing still reads
    // as playing `channel` of `device` because its stop is yet to be done.
    bool stopPending(int window, long device, int channel);
    // Stops the stream of a live window no one sees and keeps its entry, so
    // the layout keeps the window and restartPreview plays it again. A window
    // that records, or whose record schedule is on, keeps its stream. True
    // when a stream was stopped.
    bool stopUnseenPreview(int window);
    // Starts the listed channel of a window again, closing what plays there
    // first; 0 when the window is not listed. While its device is away the
    // window waits for it in the reconnect list.
    int restartPreview(int window);
    int displayRegion(int window, int x1, int y1, int x2, int y2, int a, int b, int flag);
    int getVideoSize(int window, int *width, int *height);
    int setPlayRenderStatus(int firstWindow, int endWindow, int flag);
    int setFluencyLevel(int level);
    int isSupportOpenGL();
    int registerAllCallback(int type, void *callback, intptr_t user, int index);
    int setFishEyeMode(int window, int mode);
    int startTalk(long device, int channel);
    int stopTalk(long device, int channel);
    bool openTalk(long device, bool open);
    bool openAudioRecord(Tesra_AudioCaptureCallback callback, int bitsPerSample, int samplesPerSec, int length,
        int reserved, intptr_t user, int extra);
    bool closeAudioRecord(int user);
    int inputAudioData(const unsigned char *data, int length, intptr_t user);
    int openSound(int window);
    int closeSound(int window);
    int switchSound(int window);
    int setColorInfo(int window, const int *values);
    int getColorInfo(int window, int *values);
    int sendPTZCommand(int window, int command, int value1, int value2);
    int sendPTZCtrl(long device, int channel, int command, int value1, int value2);
    int captureByWnd(int window, int reserved, const QString &path);
    int captureByChannel(long device, int channel, int reserved, int mode, const char *path);
    int setCapturePath(const QString &folder);
    QString getCapturePath();
    int setAlarmRecordPath(const QString &folder);
    QString getAlarmRecordPath();
    int getRecordSettings(Tesra_RecordSettingsInfo *settings);
    // The recordings of other owners on a recording disk taken as the
    // account's own, or deleted (`remove`): their number, or the error (-15
    // for an account without the client-configuration right).
    int takeOthersRecordings(const QString &disk, bool remove);
    // A disk full of other owners' recordings the library told of
    // (othersRecordingsFillDisk) that no window has offered the operator yet,
    // the oldest first; false when none waits. Each is handed out once, so a
    // notice that came before the main window listened is still offered once
    // it is up.
    struct OthersRecordingsNotice
    {
        QString disk;
        QString whose;
        int count = 0;
    };
    bool takeOthersRecordingsNotice(OthersRecordingsNotice *notice);
    char isRecording(int window);
    int switchManualRecord(int window);
    int startRecordByWnd(int window);
    int stopRecordByWnd(int window);
    int stopAllRecord();
    int startDevAlarmRecord(long device, int channel, int alarmType, int seconds, int extra);
    int stopDevAlarmRecord(long device, int channel, int alarmType, int extra);
    int startAlarmRecord(long device, int channel, int alarmType);
    int stopAlarmRecord(long device, int channel, int alarmType);
    // Whether a chosen recording disk takes new recordings, as the library
    // last told (TESRA_WINDOW_RECORD_DISK_ROOM); true until it tells otherwise.
    bool recordDiskRoom() const { return m_recordDiskRoom.load(); }
    // Whether, as the library last told, the chosen disks have room beyond
    // their reserve but none the margin a new recording needs.
    bool recordDiskMarginOnly() const { return m_recordDiskMarginOnly.load(); }
    // What the operator is told when no chosen disk takes a new recording:
    // none has room beyond its reserve, or (`marginOnly`) none the margin a
    // new recording needs, while what records goes on.
    static QString noRecordDiskRoomText(bool marginOnly = false);
    // The schedule of a window without one: every day, the whole day, off.
    static Tesra_WndRecordSchedule defaultRecordSchedule();

    // ---- record search, playback, download and conversion (times in seconds since 1970)
    int queryLocalRecordByChannel(long device, int channel, qint64 from, qint64 to, int recordType);
    // Whether the library is filing recordings it found on disk (after a start
    // or a repair of its index, or a new record path): until it ends, a local
    // search may list only some of them.
    bool recordsBeingFiled() const { return m_recordsFiling.load(); }
    // Why the recording index takes no rows, in the program's words, from the
    // database's own message that the library hands on.
    static QString indexRefusalText(const QString &databaseText);
    // The operator confirmed the close: the close's own box tells what the
    // disk did not take, so recordings that cannot be indexed raise no toast.
    void setClosing() { m_closing.store(true); }
    int queryLocalRecordByWnd(int window, qint64 from, qint64 to, int recordType);
    // The whole path of a local record the search listed (its FileName may
    // hold only the end of a long path); empty when the library has none.
    QString localRecordPath(const Tesra_RecordInfo &record);
    int queryDeviceRecord(long device, int channel, qint64 from, qint64 to, int recordType, int value, int extra);
    int playbackByFile(int window, const QList<Tesra_RecordInfo> &records, const QDateTime &start);
    int playbackByTime(int window, const QList<Tesra_TimeRecordInfo> &ranges, const QDateTime &start);
    int stopPlayback(int window);
    int stopAllPlayback();
    int pausePlayback(int window);
    int fastPlayback(int window);
    int slowPlayback(int window);
    int seekPlayback(int window, int position);
    int getPlaybackStatus(int window, int *status);
    int playbackNextFrame(int window);
    int playbackPreFrame(int window);
    int getPlayStatus(int window, int *status);
    int getPlaySpeed(int window);
    void emitPlaybackTimePos(long window, long position, long value);
    int startDownloadRecordFile(const Tesra_RecordInfo *record);
    int downloadByTime(const Tesra_TimeRecordInfo *range);
    int stopDownloadRecordFile(int handle);
    int stopDownloadRecordByTime(int handle);
    // TESRA_WINDOW_FILE_DOWNLOAD / TESRA_WINDOW_TIME_DOWNLOAD: the texts go
    // out as owned copies, the first at most 255 bytes each.
    void emitDownloadFilesPos(long device, int channel, int value, const char *text1, const char *text2, long extra);
    void emitDownloadByTimePos(long device, int channel, int value, const char *textA, const char *textB, long extra);
    int setDownloadPath(const QString &folder);
    QString getDownloadPath();
    // The source is remembered, so that only a file whose conversion was asked
    // for here is removed when the library reports its end (never after a
    // failed one). Below 1 when the conversion could not start.
    int changedRecordFormatFromH264ToAVI(const QString &source, const QString &target, int flag);
    // Handed to the playback and download exports with the facade as user.
    static void playerPositionCallback(int window, int position, int64_t value, intptr_t user);

    // ---- tours and view projects
    // The live view's tour runner (default: the library's tour scheduler).
    void setTourRunner(std::shared_ptr<ITourRunner> runner);
    int getTourGroupCount();
    int loadTourGroups();
    bool getFirstTourGroup(Tesra_TourGroupInfo *group);
    bool getNextTourGroup(Tesra_TourGroupInfo *group);
    bool tourGroupExists(const QString &name);
    int appendTourGroup(Tesra_TourGroupInfo *group);
    int removeTourGroup(int group);
    int getTourGroup(int group, Tesra_TourGroupInfo *record);
    int editTourGroup(int group, const Tesra_TourGroupInfo *record);
    int getTourProjectsCount();
    int getTourProjectsCountByGroupID(int group);
    int loadTourProjects(int group);
    bool tourProjectExists(const QString &name, int group);
    int getFirstTourProject(Tesra_ProjectInfo *project);
    int getNextTourProject(Tesra_ProjectInfo *project);
    int appendTourProject(Tesra_ProjectInfo *project);
    int removeTourProject(int project);
    int getTourProject(int project, Tesra_ProjectInfo *record);
    int editTourProject(int project, const Tesra_ProjectInfo *record);
    int startTour(int windowBase, int group);
    int stopTour();
    bool isTourRunning();
    int loadViewProjects();
    int createViewProject(const QByteArray &name, int firstWindow, int windowCount);
    int getViewProject(int view, Tesra_ViewProjectInfo *record);
    int removeViewProject(int view);
    // The library's project cursor (first/next) is one for the whole program:
    // every walk of it here runs under one lock, so the tour runner's thread
    // and the pages never interleave. A page that lists projects takes the
    // snapshot rather than walking first/next itself.
    QList<Tesra_ProjectInfo> tourProjects();
    // The first project after TourIndex `after` (ascending) of `group` (-1:
    // any group), in one walk: 1 and the record, else 0.
    int findTourProjectAfter(int after, int group, Tesra_ProjectInfo *project);

    // ---- device configuration, maintenance, schedules and relays
    int getDeviceConfig(long device, int channel, int command, void *buffer, int length, int flag);
    int setDeviceConfig(long device, int channel, int command, void *buffer, int length);
    int getDeviceConfigV2(long device, int channel, int command, void *record, int value1, int value2);
    int setDeviceConfigV2(long device, int channel, int command, void *record, int value);
    int getDeviceConfigByFunction(
        long device, int channel, int function, void *buffer, int value1, int value2, const char *name);
    int setDeviceConfigByFunction(
        long device, int channel, int function, void *buffer, int value1, int value2, const char *name);
    // record: 16 bytes (window index, window count, two zero words).
    int setDecoderSplit(long device, int windowCount, int *record, int windowIndex);
    // The encode record, the request array and the previous stream format
    // are read later on the library's thread: they stay valid until the answer.
    int getDeviceEncodeConfigBitRateValue(
        long device, int reserved, void *record, int channel, int stream, int *request);
    int getDeviceEncodeConfigBitRateValueByFrameChanged(
        long device, int reserved, void *record, int channel, char *format, int stream, int *request);
    // The library gets copies of the encode record (kEncodeRecordBytes), the
    // stream format and the request array, kept here until the bit-rate
    // answer of that device, channel and stream; the caller's buffers are
    // free again once the request returns. How many copies are still out.
    static constexpr int kEncodeRecordBytes = 3917164;
    int pendingBitRateCopies() const;
    int getDeviceAlarmSettingConfig(long device, int channel, Tesra_AlarmSettingsInfo *settings);
    int setDeviceAlarmSettingConfig(long device, int channel, const Tesra_AlarmSettingsInfo *settings);
    int searchWifiDevices(long device, int channel, void *buffer);
    int getOemDeviceStatusInfo(long device);
    // The device's status block as last filled by getOemDeviceStatusInfo:
    // 1, -2 for an unknown device, -1 for a null out (no library call).
    int getDeviceStatusInfo(long device, Tesra_DeviceStatusInfo *info);
    // Zeroes the device's status block: 1, or -2 for an unknown device.
    int clearDeviceStatusInfo(long device);
    int rebootDevice(long device);
    int clearDevLog(QString idText);
    int syncDeviceTime(long device);
    int queryDeviceLogInfo(QString idText, int value1, int value2, qint64 from, qint64 to, int value3);
    int exportDeviceLogInfo(QString idText, int value1, int value2, qint64 from, qint64 to,
        Tesra_LogExportCallback callback, intptr_t user);
    int setAlarmOutput(long device, int state);
    // The 528-byte record of the last manual alarm output.
    const char *alarmOutBuffer() const;
    int startDeviceUpgrade(long device, const QString &file, int value1, int value2);
    int startDeviceBatchUpgrade(const QString &file, int count, const int *devices, int value);
    bool addSkedraDevice(Tesra_SkedraDeviceInfo record);
    int getAllSkedraDevices(Tesra_SkedraDeviceInfo *buffer, int count);
    bool addSkedraTime(const Tesra_SkedraTimeInfo *record);
    bool removeSkedraTime(long device, int channel);
    int getSkedraTimeByIDandChannel(const Tesra_SkedraTimeInfo *key, Tesra_SkedraTimeInfo *records, int *count);
    // The schedule week of a device channel as seven day rows (WeekDay = the
    // day's index); non-zero when every row was stored.
    int addSkedraTime(const SkedraWeekTime *week);
    // Zeroes the week and fills the days whose rows are stored; non-zero when
    // at least one was found (the week then names the device and channel).
    int getSkedraTimeByIDandChannel(SkedraWeekTime *week, long device, int channel);
    void emitCloseAllVideoByClose(int firstWindow);
    void emitSelectedFunction(int function);
    int setAiFaceInfo(int window, Tesra_AIFaceInfo_CV_Face *faces, unsigned char *picture, int value1, int value2);

    // ---- operation-log rows
    void writeRecordLog(long device, int channel, int subType, int value);
    void writePlaybackLog(long device, int channel, int startOrStop, int source);
    void writeOperationLog(long device, int channel, int openOrClose, int value);
    void writeOperationLog17(long device, int channel, int value);
    void writePtzLog(long device, int channel, int command, int result);
    void writeViewRemovedLog(const Tesra_ViewProjectInfo *view);
    void applyLogSavingDays();
    int writeDeviceLog(long device);
    // Rows of the download and view-project operations: a recording
    // downloaded (begin and end in seconds since 1970), a view saved (whole
    // name) or called (name cut to 64 characters).
    void writeDownloadLog(long device, int channel, qint64 begin, qint64 end);
    void writeViewSavedLog(const QString &name);
    void writeViewCalledLog(const QString &name);

public Q_SLOTS:
    void onDevSubDisconnect(long device, long channel);
    void onUpdateDeviceStatus(long device, int state);
    void onUpdateRealPlayStatus(long device, int channel, int state);
    void onCloseVideoByDeviceDisConnect(long device, int channel, int window, int stream);
    void onAlarmInfo(Tesra_LogInfo record);
    void onAlarmCapture(Tesra_LogInfo record);
    void onNotifyRebootResult(long device, int result);
    void onNotifyClearLogResult(long device, int result);
    int onGetChannelName(long device, char *buffer);
    int onGetDecoderStatus(long device, char *buffer);
    // Called directly on the library's thread for TESRA_DEVICE_TALK_OPENED and
    // TESRA_DEVICE_TALK_CLOSED.
    void onUpdateTalkStatus(long device, int channel, int state);
    void onOpenTalkFail(long device, int channel, int code);
    void onDevAlarmOutResult(int result);
    void onRemoveConverFile(const QString &path);
    void onExceedMaxChanelNum(int count);
    void onRealplayFailed(long device, int channel, int code);
    void onUpdatePtzCtrResult(int command, int result);

Q_SIGNALS:
    // Device list and search.
    void searchDeviceStarted();
    void searchedOneDevice(Tesra_LanDeviceInfo info, int mode);
    void searchDeviceEnded();
    void clearAddedDevice();
    void groupAdded(Tesra_DeviceGroupInfo group);
    void deviceAdded(Tesra_DeviceInfo info);
    void deviceRemoved(Tesra_DeviceInfo info);
    void updateDeviceInfo(Tesra_DeviceInfo info);
    void groupRemoved(long group);

    // Device state.
    void updateDeviceStatus(long device, int state);
    void deviceConnected(long device);
    void deviceDisconected(long device);
    void updateDeviceDisconnectStatus(long device, int state);
    void deviceSubDisconnect(long device, long channel);
    // The window's stream stopped while its device stays online; the library
    // opens it again, and the window shows its video once more (showVideoRsp).
    void liveVideoLost(long device, int channel, int window);
    void closeVideoByDeviceDisConnect(long device, int channel, int window, int stream);
    void updateGetAutoGetAddressInfo(long device, int result);
    void updateModifyDeviceIPResult(long device, int result);
    void updateModifyDeviceIPResultOnTableView(long device, int result);
    void notifyRebootResult(long device, int result);
    void notifyClearLogResult(long device, int result);
    // The device's alarms cannot be had while it stays online (lost, with
    // the library's cause), or come again (events (1, 18), (1, 19)).
    void updateDeviceAlarmState(long device, bool lost, const QString &cause);
    void updateOemDeviceStatusInfo(long device);
    // The buffer handed to onGetChannelName / onGetDecoderStatus.
    void updateChannelNames(long device, char *names, int result);
    void updateDecoderStatus(long device, char *status, int result);

    // Live view and windows.
    void autoRealPlay(long device);
    void updateRealPlayStatus(long device, int channel, int state);
    void realPlayStarted(long device, int channel, int stream);
    void realPlayStoped(long device, int channel);
    void showVideoRsp(int window, long key);
    void closeVideoRsp(int window);
    void showFishEyeEnable(int window, long device, int channel);
    void resolutionChanged(int window, int width, int height);
    void changeVideoProportion(int device, bool flag);
    void exceedMaxChanelNum(int count);
    void realplayFailed(long device, int channel, int code);
    void updateRecordStatus(long device, int channel, int window, bool recording);
    // A copy of the picture bytes (length bytes).
    void showVideoPicture(int device, QByteArray picture, ulong length, int channel, int data2, int value);
    void closeAllVideoByClose(int firstWindow);
    void updateFishEyeEnable(long device, bool enabled, int channel, int value);
    void tourChangeWindowMode(int mode);
    void alarmLinkChangeWindowMode(int mode);

    // Pictures.
    void capturePicture(long device, int channel, int window, QString path);
    void capturePictureByDeviceConfig(long device, int channel, int window, QString path);
    void capturePictureByMultiLensJoin(long device, int channel, int mode, QString path);
    void capturePictureByPlateFunction(long device, int channel, int window, QString path);
    void showPlatePicture(long device, int channel, int window, QString path, QByteArray data, QString text);

    // Talk.
    void openTalkFail(long device, int channel, int code);

    // Playback, record search, download and conversion.
    void playbackTimePos(long window, long position, long time);
    void recordSearched(long device, long channel, Tesra_RecordInfo record, int result);
    void recordFilingChanged(bool filing);
    // A recording disk is full of recordings other owners tagged, which the
    // overwrite never deletes: `whose` says whose they are, `count` how many
    // the operator can take as the account's own or delete.
    void othersRecordingsFillDisk(QString disk, QString whose, int count);
    // The library told whether a chosen disk takes new recordings.
    void recordDiskRoomChanged(bool room);
    void playbackStoped(bool stopped, long device = 0, int channel = 0, int window = 0);
    void emitChangedPausedStyle(bool paused);
    void emitChangedStopedStyle(bool stopped);
    void playbackSlowedSpeed(int speed);
    void playbackFastedSpeed(int speed);
    void openPlaybackRsp(int window, long key);
    void closePlayBackRsp(int window);
    void updatePlaybackRecordStatus(long device, int channel, int window, bool recording);
    // Record file name and local file path, each at most 255 bytes.
    void updateDownloadFilesPos(
        long device, int channel, int handle, QString fileName, QString localPath, long progress);
    void downloadByTimePosChanged(long device, int channel, int handle, QString text2, QString text1, long progress);
    void updateDownloadFileState(long device, int channel, QString fileName, int state);
    void downloadByTimeState(long device, int channel, QString text, int state);
    void emitConverSuccess();
    // A conversion that started has failed (no AVI file is left).
    void emitConverFailed();
    void emitRemoveConverFile(QString path);

    // Device configuration and upgrade; the record arguments are copies.
    // The caller's buffer of the read, filled by the library.
    void deviceConfigUpdated(long device, int channel, int command, const char *record, int length, int result);
    // The caller's request record of command 362.
    void deviceJsonConfigSaved(long device, int channel, int command, const char *record, int length, int result);
    void deviceConfigSaved(long device, int channel, int command, int result);
    void devAlarmOutResult(int result);
    void outputModeConfigChanged(long device, int channel);
    void getQualifiedRate(long device, int channel, int stream, QByteArray rates);
    void deviceConfigGetEncodeBitRateValue(long device, int channel, int stream, QByteArray rates, int value);
    void updateDeviceUpgradeProgress(long device, long extra, int channel, int progress, int state, int data);
    void updateDeviceBatchUpgradeProgress(long device, long extra, int channel, int progress, int state, int data);
    void updateGetDeviceConfigByFunction_LPRLightControl(long device, int channel, int code, int result);
    void updateSetDeviceConfigByFunction_LPRLightControl(long device, int channel, int code, int result);
    void updateGetDeviceConfigByFunction_LPRLedSetConfig(long device, int channel, int code, int result);
    void updateSetDeviceConfigByFunction_LPRLedSetConfig(long device, int channel, int code, int result);
    void updateGetDeviceConfigByFunction_LPRRecognizeMode(long device, int channel, int code, int result);
    void updateSetDeviceConfigByFunction_LPRRecognizeMode(long device, int channel, int code, int result);
    void updateGetDeviceConfigByFunction_LPRBlackWhiteListMode(long device, int channel, int code, int result);
    void updateSetDeviceConfigByFunction_LPRBlackWhiteListMode(long device, int channel, int code, int result);
    void updateGetDeviceConfigByFunction_LPRAutoControlGateConfig(long device, int channel, int code, int result);
    void updateSetDeviceConfigByFunction_LPRAutoControlGateConfig(long device, int channel, int code, int result);
    void updateGetDeviceConfigByFunction_LPREntryExitSetConfig(long device, int channel, int code, int result);
    void updateSetDeviceConfigByFunction_LPREntryExitSetConfig(long device, int channel, int code, int result);
    void updateGetDeviceConfigByFunction_LPRLedShowConfig(long device, int channel, int code, int result);
    void updateSetDeviceConfigByFunction_LPRLedShowConfig(long device, int channel, int code, int result);
    void updateSetDeviceConfigByFunction_LPROpenGateConfig(long device, int channel, int code, int result);
    void updateGetDeviceConfigByFunction_LPRAreaSetConfig(long device, int channel, int code, int result);
    void updateSetDeviceConfigByFunction_LPRAreaSetConfig(long device, int channel, int code, int result);
    void updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig(
        long device, int channel, int code, int result);

    // Alarms and logs.
    void alarmInfo(Tesra_LogInfo record);
    void deviceLogInfoSearch(Tesra_LogInfo record, int count);
    void emitLoginfoDeviceBtnState(long device, int previous, int next);
    void updatePtzCtrResult(int command, int result);

    // Users, tours and view projects.
    void userAdded(Tesra_UserInfo user);
    void tourGroupAdd(Tesra_TourGroupInfo group);
    void tourGroupRemoved(int group);
    void projectAdded(Tesra_ProjectInfo project);
    void projectRemoved(int project);
    void viewProjectAdded(int view, QString name);
    void clearViewProjects();

    // Other.
    void emitSetAiFaceInfo(int count, Tesra_AIFaceInfo_CV_Face *faces, unsigned char *picture, int width, int height);
    void selectedFunction(int function);

    // Declared for the pages; nothing emits them.
    void changeWndMode(int mode);
    void playbackStateChanged();
    void playSound(QString path);
    void maximazeWindow(int window);
    void showFullScreenSig(bool full);
    void emitChangedNextFramedStyle(bool on);
    void emitChangedPreFramedStyle(bool on);
    void emitChangedFastedStyle(bool on);
    void emitChangedSlowedStyle(bool on);
    void alarmMessage(long device, int channel, int type, bool start, QDateTime time);
    void newSensorAlarmInfo(Tesra_LogInfo record);
    void config(long device);

private:
    CGlobalLogic();
    ~CGlobalLogic() override;

    void handleEvent(int type, int subType, intptr_t device, intptr_t channel, intptr_t value, intptr_t data,
        intptr_t data2, intptr_t extra);
    void handleDeviceEvent(int subType, intptr_t device, intptr_t channel, intptr_t value, intptr_t data);
    void handleWindowEvent(
        int subType, intptr_t device, intptr_t channel, intptr_t value, intptr_t data, intptr_t data2, intptr_t extra);
    void handleConfigEvent(
        int subType, intptr_t device, intptr_t channel, intptr_t value, intptr_t data, intptr_t data2, intptr_t extra);
    void handleAlarmEvent(int alarmType, intptr_t device, intptr_t channel, intptr_t time, intptr_t status);
    void applyPlaybackSourceRule(intptr_t extra);
    // Reads the device record and emits updateDeviceInfo when it can.
    void announceDeviceInfo(long device);

    void toast(const QString &text);
    int channelAvailable(long device, int channel);
    // A zeroed row with the common fields: log type, current local time,
    // device, channel and the operator's name.
    Tesra_LogInfo operationRow(int subType, long device, int channel) const;
    void addLogRow(const Tesra_LogInfo &row);
    void playAlarmSound(int alarmType);

    static CGlobalLogic *s_instance;
    static CreationHook s_creationHook;

    std::atomic<QObject *> m_tourPage { nullptr };
    std::atomic<QObject *> m_alarmLinkPage { nullptr };
    std::atomic<int> m_playbackDevice { 0 };
    std::atomic<int> m_playbackChannel { 0 };
    std::atomic<int> m_playbackSource { 0 };
    std::atomic<bool> m_recordsFiling { false };
    std::atomic<bool> m_recordDiskRoom { true };
    std::atomic<bool> m_recordDiskMarginOnly { false };
    // Notices of othersRecordingsFillDisk not offered yet (the library's
    // callback thread adds, the GUI thread takes).
    QMutex m_othersNoticesLock;
    std::deque<OthersRecordingsNotice> m_othersNotices;
    std::atomic<bool> m_closing { false };
    std::unique_ptr<IAlarmSound> m_alarmSounds[TESRA_ALARM_TYPE_COUNT];
    // The record the manual alarm output hands to the device.
    std::unique_ptr<char[]> m_alarmOutBuffer;

    mutable QMutex m_hooksLock;
    std::shared_ptr<ILogStore> m_logStore;
    std::function<void(const QString &)> m_toastSink;
    IAlarmSound::Factory m_soundFactory;
    std::function<int(long, int)> m_channelAvailable;
    std::shared_ptr<ITourRunner> m_tourRunner;
    QMutex m_tourCursorLock;
    // Sources of the conversions asked for here, cleaned paths.
    QSet<QString> m_conversionSources;

    // Bit-rate request copies by (device, channel, stream), oldest first;
    // GUI thread only. The library answers each device's requests in order,
    // so an answer frees the oldest copy of its key.
    char *keepBitRateCopy(
        long device, int channel, int stream, const void *record, const void *format, const int *request);
    void dropNewestBitRateCopy(long device, int channel, int stream);
    void releaseBitRateCopy(long device, int channel, int stream);
    std::map<std::tuple<long, int, int>, std::deque<std::unique_ptr<char[]>>> m_bitRateCopies;
    bool m_bitRateListening = false;
};
