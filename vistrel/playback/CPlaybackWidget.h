// The playback page (function id 7): the playback window grid, the seek
// slider, the tool panel, the record panels (file list, time bar, faces; one
// of them current) and the two search forms. The page plays nothing itself:
// it turns the forms' requests into facade queries and keeps track of the
// channels still being searched, hands the panels' play requests to the
// facade, routes the tool panel's buttons to the current panel or the facade,
// keeps the tool panel's faces in step with the current window and moves the
// slider from the library's position reports.
//
// Window numbers are page base + position (0..15). Everything runs on the GUI
// thread; the facade's reports arrive queued.
#pragma once

#include "ui/CDropWidget.h"

#include "tesralink/TesraLink.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

class CDisplayWidget;
class CPlaybackRecordBase;
class CPlaybackRecordFace;
class CPlaybackRecordList;
class CPlaybackRecordTime;
class CPlaybackSearchDevice;
class CPlaybackSearchLocal;
class CPlaybackToolBtnPanel;
class CTabWidget;
class QSlider;
class QToolButton;

class CPlaybackWidget : public CDropWidget
{
    Q_OBJECT

public:
    static constexpr int kWindowCount = 16;
    // Longest local file name a record carries, without its terminator.
    static constexpr int kMaxPathBytes = 107;

    CPlaybackWidget(QWidget *parent, int pageBase);
    ~CPlaybackWidget() override;

    int currentWnd() const { return m_currentWnd; }
    int wndBase() const { return m_wndBase; }
    bool isSearching() const { return !m_searchKeys.isEmpty(); }
    QStringList searchKeys() const { return m_searchKeys; }
    bool pictureShown() const { return m_pictureShown; }
    int recordType() const { return m_recordType; }

    CDisplayWidget *displayWidget() const { return m_displayWidget; }
    QSlider *seekSlider() const { return m_seekSlider; }
    CPlaybackToolBtnPanel *toolPanel() const { return m_toolPanel; }
    CTabWidget *tabWidget() const { return m_tabWidget; }
    CPlaybackSearchDevice *deviceForm() const { return m_deviceForm; }
    CPlaybackSearchLocal *localForm() const { return m_localForm; }
    CPlaybackRecordList *recordList() const { return m_recordList; }
    CPlaybackRecordTime *recordTime() const { return m_recordTime; }
    CPlaybackRecordFace *recordFace() const { return m_recordFace; }
    CPlaybackRecordBase *currentPanel() const { return m_currentPanel; }
    QToolButton *searchToggle() const { return m_searchToggle; }
    QToolButton *recordToggle() const { return m_recordToggle; }

public Q_SLOTS:
    void onActiveWnd(int index);
    void onToggleRecordPannel(bool shown);
    void onToggleSearchPannelSource(int index);
    void onToggleRecordPanelType(int type);
    void onQueryDeviceRecord(long device, int channel, QDateTime from, QDateTime to, int type, int run, int stream);
    void onQueryLocalRecord(long device, int channel, QDateTime from, QDateTime to, int type);
    void onSearchRecord_CloseAllPlayBack();
    void onRecordSearched(long lDevID, long lChannel, Tesra_RecordInfo record, int nRes);
    void onIsSearching(bool &bSearching);
    void onRecordTypeSearch(int nRecordType);
    void onPlaybackRecordsByFile(QList<Tesra_RecordInfo> records);
    void onPlaybackAlarmRecord(Tesra_RecordInfo record);
    void onPlaybackRecordsByTime(int index, QList<Tesra_RecordInfo> records, QDateTime start);
    void onPlaybackRecordsByTime(QList<Tesra_TimeRecordInfo> spans);
    void onOpenFile();
    void onPlayLocalFile(QString path);
    void onPlayPicture(char *filePath);
    void onPlayOrPause();
    void onStopBtnClicked();
    void onStopPlayBackVideo(int nIndex);
    void onNextFrame();
    void onPreFrame();
    void onSlowBtnClicked();
    void onFastBtnClicked();
    void onPlayTimeChanged(long window, long pos, long time);
    void onSeek(int timet);
    void onPlayByTime(QDateTime dateTime);
    void onStoped(bool stopped, long device, int channel, int window);
    void onUpdateRecordStatus(long lDeviceID, int nChannnelNo, int index, bool bRecord);

Q_SIGNALS:
    void emitChangeWindowMode(int mode);
    void emitclosePlayWnd(int window);
    void emitPlayRecord(int position);
    void emitChangeLocalStyle();
    void emitChangeRemoteStyle();
    void emitChangeDevicesTree(int source);
    void emitChangedPausedStyleFrame(bool playing);
    void emitChangedPausedStyle(bool playing);
    void emitChangedStopedStyle(bool enabled);
    void playbackSlowedSpeed(int speed);
    void playbackFastedSpeed(int speed);
    void setCurModexIndex(int index);
    void preSearchRecord();
    void searchStateChanged(bool searching);
    void emitGotoFunctionWidget(int function);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToggles(int scale9, int scale192);
    void connectParts();
    // Points the facade's search results and emitPlayRecord at one panel.
    void wireCurrentPanel(CPlaybackRecordBase *panel);
    void setCurrentWnd(int window);
    void setControlStyles(bool stopEnabled, bool playing);
    void addSearchKey(long device, int channel);
    // The toast of a device channel that plays in another window; false when
    // none of the records' channels plays.
    bool refuseOpenChannel(const Tesra_RecordInfo &record);

    CTabWidget *m_tabWidget = nullptr;
    CDisplayWidget *m_displayWidget = nullptr;
    QSlider *m_seekSlider = nullptr;
    CPlaybackToolBtnPanel *m_toolPanel = nullptr;
    CPlaybackSearchDevice *m_deviceForm = nullptr;
    CPlaybackSearchLocal *m_localForm = nullptr;
    QToolButton *m_searchToggle = nullptr;
    QToolButton *m_recordToggle = nullptr;
    CPlaybackRecordList *m_recordList = nullptr;
    CPlaybackRecordTime *m_recordTime = nullptr;
    CPlaybackRecordFace *m_recordFace = nullptr;
    int m_currentWnd = 0;
    int m_wndBase = 0;
    bool m_pictureShown = false;
    CPlaybackRecordBase *m_currentPanel = nullptr;
    QStringList m_searchKeys;
    int m_recordType = 0;
};
