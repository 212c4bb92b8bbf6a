/*
 * Ties the video windows, the tool bar, the two search forms and the three record panels into one
 * playback page, mostly through the connections made in connectParts. A search first stops every
 * window and clears the panels, then goes to CGlobalLogic; answers reach only the current panel,
 * and the page tracks which searches are still open. Play requests come from the panels or a
 * chosen file, and the result sets the tool bar's state. Windows are numbered from m_wndBase, and
 * the code switches between that number and a position counted from 0, so each call must get the
 * right one.
 */
#include "CPlaybackWidget.h"

#include "CPlaybackRecordBase.h"
#include "CPlaybackRecordFace.h"
#include "CPlaybackRecordList.h"
#include "CPlaybackRecordTime.h"
#include "CPlaybackSearchDevice.h"
#include "CPlaybackSearchLocal.h"
#include "CPlaybackToolBtnPanel.h"
#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "core/VistrelLog.h"
#include "ui/CSkinManager.h"
#include "ui/CTabWidget.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"
#include "ui/devicetree/CDeviceTreeWidget.h"
#include "ui/video/CDisplayWidget.h"

#include <QDebug>
#include <QFileDialog>
#include <QGridLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>

#include <cstring>

namespace {

// Normal speed as the speed slots of the tool panel count it: 512 shows as X1/2 and 2048 as X2.
constexpr int kNormalSpeed = 1024;
constexpr int kFaceType = 16;

// Non-zero at byte 12: the record lies on a device; 0: a local file.
bool onDevice(const Tesra_RecordInfo &record)
{
    return record.Stream != 0;
}

// Device 5 and channel 2 give "5_2". Queries and answers must build the key here alike, or a
// finished search would never leave m_searchKeys.
QString searchKey(long device, long channel)
{
    return QStringLiteral("%1_%2").arg(device).arg(channel);
}

} // namespace

// pageBase is the number of the page's first window, so position 2 on a page with base 100 is
// window 102. connectParts runs last because it uses every part built before it.
CPlaybackWidget::CPlaybackWidget(QWidget *parent, int pageBase)
    : CDropWidget(parent)
    , m_currentWnd(pageBase)
    , m_wndBase(pageBase)
{
    setObjectName(QStringLiteral("MainWidget_CPlaybackWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    setAcceptDrops(true);

    auto *grid = new QGridLayout(this);
    const int margin = scaledPixels(3);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setSpacing(0);

    m_displayWidget = new CDisplayWidget(this, 2, pageBase, kWindowCount);
    // Matches the tool panel's initial choice, "Split 4", which is set there without a signal.
    m_displayWidget->setWindowMode(4);
    m_displayWidget->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    m_displayWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_displayWidget, 0, 0);

    m_seekSlider = new QSlider(Qt::Horizontal, this);
    // The filter catches mouse releases on the slider and turns them into seeks; see eventFilter.
    m_seekSlider->installEventFilter(this);
    m_seekSlider->setRange(0, 1000);
    m_seekSlider->setFixedHeight(scaledPixels(18));
    grid->addWidget(m_seekSlider, 1, 0);

    m_toolPanel = new CPlaybackToolBtnPanel(this);
    m_toolPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_toolPanel->setFixedHeight(scaledPixels(56));
    grid->addWidget(m_toolPanel, 2, 0);

    buildToggles(scaledPixels(9), scaledPixels(192));
    // Spans seven rows: display, slider, tool bar, record toggle and one row for each of the three
    // record panels.
    grid->addWidget(m_searchToggle, 0, 1, 7, 1);
    grid->addWidget(m_recordToggle, 3, 0);

    m_recordList = new CPlaybackRecordList(pageBase, this);
    m_recordTime = new CPlaybackRecordTime(pageBase, this);
    m_recordFace = new CPlaybackRecordFace(pageBase, this);
    // The panels fill rows 4 to 6, but at most one is shown at a time and hidden ones take no
    // space, so they seem to share one place.
    int row = 4;
    for (CPlaybackRecordBase *panel : { static_cast<CPlaybackRecordBase *>(m_recordList),
             static_cast<CPlaybackRecordBase *>(m_recordTime), static_cast<CPlaybackRecordBase *>(m_recordFace) }) {
        panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        panel->setFixedHeight(scaledPixels(150));
        panel->hide();
        grid->addWidget(panel, row++, 0);
    }
    // Must be set before any signal arrives, since most slots use m_currentPanel without a null
    // check.
    m_currentPanel = m_recordList;
    m_recordToggle->setChecked(false);

    m_tabWidget = new CTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("TabSearchRecord"));
    m_tabWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_tabWidget->setFixedWidth(scaledPixels(220));
    m_deviceForm = new CPlaybackSearchDevice(this);
    m_deviceForm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_localForm = new CPlaybackSearchLocal(this);
    m_localForm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The order matters: onToggleSearchPannelSource takes tab 0 as the device source and tab 1 as
    // the local one. The tabs are added before currentChanged is connected, so the start sends no
    // source change.
    m_tabWidget->addTab(m_deviceForm, tr("Device"));
    m_tabWidget->addTab(m_localForm, tr("Local"));
    m_tabWidget->tabBar()->setUsesScrollButtons(false);
    grid->addWidget(m_tabWidget, 0, 2, 7, 1);

    connectParts();
}

CPlaybackWidget::~CPlaybackWidget() = default;

// Both toggles use the checked state for their arrow: On is the checked icon, Off the unchecked
// one. The bottom toggle lies flat, so its icon size swaps the two measures.
void CPlaybackWidget::buildToggles(int scale9, int scale192)
{
    const QString icons = skinPath() + QStringLiteral("/icons/");
    m_searchToggle = new QToolButton(this);
    m_searchToggle->setObjectName(QStringLiteral("ToggleButton"));
    m_searchToggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_searchToggle->setFixedWidth(scale9);
    m_searchToggle->setCheckable(true);
    m_searchToggle->setToolTip(tr("Toggle"));
    QIcon side;
    side.addFile(icons + QStringLiteral("PanelLeftArrow.png"), QSize(), QIcon::Normal, QIcon::On);
    side.addFile(icons + QStringLiteral("PanelRightArrow.png"), QSize(), QIcon::Normal, QIcon::Off);
    m_searchToggle->setIcon(side);
    m_searchToggle->setIconSize(QSize(scale9, scale192));

    m_recordToggle = new QToolButton(this);
    m_recordToggle->setObjectName(QStringLiteral("ToggleButton"));
    m_recordToggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_recordToggle->setFixedHeight(scale9);
    m_recordToggle->setCheckable(true);
    m_recordToggle->setToolTip(tr("Toggle"));
    QIcon bottom;
    bottom.addFile(icons + QStringLiteral("PanelLeftArrow.png"), QSize(), QIcon::Normal, QIcon::On);
    bottom.addFile(icons + QStringLiteral("PanelRightArrow.png"), QSize(), QIcon::Normal, QIcon::Off);
    bottom.addFile(icons + QStringLiteral("PanelUpArrow.png"), QSize(), QIcon::Normal, QIcon::Off);
    bottom.addFile(icons + QStringLiteral("PanelDownArrow.png"), QSize(), QIcon::Normal, QIcon::On);
    m_recordToggle->setIcon(bottom);
    m_recordToggle->setIconSize(QSize(scale192, scale9));
}

// Called once, at the end of the constructor; a second call would double the connections and run
// most slots twice for each signal.
void CPlaybackWidget::connectParts()
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    CPlaybackRecordList *list = m_recordList;
    CPlaybackToolBtnPanel *tools = m_toolPanel;
    CDisplayWidget *display = m_displayWidget;

    // Checked means hidden here, while a checked record toggle shows its panel.
    connect(m_searchToggle, &QToolButton::toggled, m_tabWidget, &QWidget::setHidden);
    connect(m_recordToggle, &QToolButton::toggled, this, &CPlaybackWidget::onToggleRecordPannel);

    connect(display, &CDisplayWidget::activeWnd, this, &CPlaybackWidget::onActiveWnd);
    connect(display, &CDisplayWidget::activeWnd, m_recordTime, &CPlaybackRecordTime::onChangeCurrentItem);
    connect(display, &CDisplayWidget::stop, this, &CPlaybackWidget::onStopBtnClicked);
    connect(display, &CDisplayWidget::fullScreenChanged, tools, &CPlaybackToolBtnPanel::onFullScreenChanged);
    connect(display, &CDisplayWidget::setWndModeNum, tools, &CPlaybackToolBtnPanel::onSetWndModeNum);
    connect(display, &CDisplayWidget::gotoFunctionWidget, this, &CPlaybackWidget::emitGotoFunctionWidget);

    connect(this, &CPlaybackWidget::preSearchRecord, list, &CPlaybackRecordList::onClearRecordList);
    connect(this, &CPlaybackWidget::preSearchRecord, m_recordTime, &CPlaybackRecordTime::onClearRecordList);
    connect(this, &CPlaybackWidget::preSearchRecord, m_recordFace, &CPlaybackRecordFace::onClearRecordList);
    connect(this, &CPlaybackWidget::searchStateChanged, list, &CPlaybackRecordList::onSearchStateChanged);

    // Choosing channels in either form checks the record toggle, which opens the current panel; a
    // report of no channels closes it.
    connect(m_deviceForm, &CPlaybackSearchDevice::noticeHasSelectedChannels, m_recordToggle, &QToolButton::setChecked);
    connect(m_localForm, &CPlaybackSearchLocal::noticeHasSelectedChannels, m_recordToggle, &QToolButton::setChecked);
    connect(
        m_deviceForm, &CPlaybackSearchDevice::preSearchRecord, this, &CPlaybackWidget::onSearchRecord_CloseAllPlayBack);
    connect(
        m_localForm, &CPlaybackSearchLocal::preSearchRecord, this, &CPlaybackWidget::onSearchRecord_CloseAllPlayBack);
    connect(m_deviceForm, &CPlaybackSearchDevice::isDownloading, list, &CPlaybackRecordList::onIsDownloading);
    // The answer comes back through a bool reference, so this must stay a direct call within one
    // thread.
    connect(m_deviceForm, &CPlaybackSearchDevice::isSearching, this, &CPlaybackWidget::onIsSearching);
    connect(m_deviceForm, &CPlaybackSearchDevice::recordTypeSearch, list, &CPlaybackRecordList::onRecordTypeSearch);
    connect(
        m_deviceForm, &CPlaybackSearchDevice::recordTypeSearch, m_recordTime, &CPlaybackRecordTime::onRecordTypeSearch);
    connect(m_deviceForm, &CPlaybackSearchDevice::recordTypeSearch, this, &CPlaybackWidget::onRecordTypeSearch);
    connect(m_deviceForm, &CPlaybackSearchDevice::queryRecord, this, &CPlaybackWidget::onQueryDeviceRecord);
    connect(m_deviceForm, &CPlaybackSearchDevice::queryRecord, m_recordFace, &CPlaybackRecordFace::onQueryDeviceRecord);
    connect(m_localForm, &CPlaybackSearchLocal::queryRecord, this, &CPlaybackWidget::onQueryLocalRecord);
    connect(facade, &CGlobalLogic::recordFilingChanged, m_localForm, &CPlaybackSearchLocal::onRecordFilingChanged);
    // The signal tells only of changes, so the present state is read once; otherwise filing
    // already under way would show no note.
    m_localForm->onRecordFilingChanged(facade->recordsBeingFiled());

    // Search results reach the current panel (the list at start) and the page.
    wireCurrentPanel(list);
    // The page listens as well as the panel, to know when a search ends. After a panel switch the
    // panel's connection is the newer one and runs behind this slot, so neither may count on being
    // first.
    connect(facade, &CGlobalLogic::recordSearched, this, &CPlaybackWidget::onRecordSearched);

    connect(list, &CPlaybackRecordList::playPicture, this, &CPlaybackWidget::onPlayPicture);
    connect(list, &CPlaybackRecordList::playAlarmRecord, this, &CPlaybackWidget::onPlaybackAlarmRecord);
    connect(list, &CPlaybackRecordList::playRecords, this, &CPlaybackWidget::onPlaybackRecordsByFile);
    connect(list, &CPlaybackRecordList::playbackStoped, tools, &CPlaybackToolBtnPanel::emitChangedStopedStyle);
    connect(list, &CPlaybackRecordList::playbackPaused, tools, &CPlaybackToolBtnPanel::emitChangedPausedStyle);

    // The slot has two overloads, so qOverload must name the one that takes a window position and
    // a start time.
    connect(m_recordTime, &CPlaybackRecordTime::playRecords, this,
        qOverload<int, QList<Tesra_RecordInfo>, QDateTime>(&CPlaybackWidget::onPlaybackRecordsByTime));
    connect(m_recordTime, &CPlaybackRecordTime::currentItemChanged, this, &CPlaybackWidget::onActiveWnd);
    // The next page of faces goes straight to the query without preSearchRecord, so the page
    // neither stops playback nor has the lists cleared.
    connect(m_recordFace, &CPlaybackRecordFace::searchNextPageRecord, this, &CPlaybackWidget::onQueryDeviceRecord);
    connect(m_recordFace, &CPlaybackRecordFace::playRecords, this,
        qOverload<QList<Tesra_TimeRecordInfo>>(&CPlaybackWidget::onPlaybackRecordsByTime));

    connect(m_tabWidget, &QTabWidget::currentChanged, this, &CPlaybackWidget::onToggleSearchPannelSource);
    connect(m_tabWidget, &QTabWidget::currentChanged, list, &CPlaybackRecordList::onGetRecordSource);

    connect(this, &CPlaybackWidget::emitChangeWindowMode, display, &CDisplayWidget::changeWindowMode);
    connect(this, &CPlaybackWidget::emitclosePlayWnd, display, &CDisplayWidget::onCloseVideo);

    connect(facade, &CGlobalLogic::playbackStoped, this, &CPlaybackWidget::onStoped);
    connect(facade, &CGlobalLogic::emitChangedStopedStyle, tools, &CPlaybackToolBtnPanel::emitChangedStopedStyle);
    connect(facade, &CGlobalLogic::emitChangedPausedStyle, tools, &CPlaybackToolBtnPanel::emitChangedPausedStyle);
    connect(facade, &CGlobalLogic::playbackSlowedSpeed, tools, &CPlaybackToolBtnPanel::onSlowedSpeed);
    connect(facade, &CGlobalLogic::playbackFastedSpeed, tools, &CPlaybackToolBtnPanel::onFastedSpeed);
    connect(facade, &CGlobalLogic::updatePlaybackRecordStatus, this, &CPlaybackWidget::onUpdateRecordStatus);
    connect(facade, &CGlobalLogic::playbackTimePos, this, &CPlaybackWidget::onPlayTimeChanged);
    connect(facade, &CGlobalLogic::openPlaybackRsp, display, &CDisplayWidget::onOpenVideo);
    connect(facade, &CGlobalLogic::closePlayBackRsp, display, &CDisplayWidget::onCloseVideo);

    connect(this, &CPlaybackWidget::playbackSlowedSpeed, tools, &CPlaybackToolBtnPanel::onSlowedSpeed);
    connect(this, &CPlaybackWidget::playbackFastedSpeed, tools, &CPlaybackToolBtnPanel::onFastedSpeed);
    connect(this, &CPlaybackWidget::emitChangedStopedStyle, tools, &CPlaybackToolBtnPanel::emitChangedStopedStyle);
    connect(this, &CPlaybackWidget::emitChangedPausedStyle, tools, &CPlaybackToolBtnPanel::emitChangedPausedStyle);
    connect(this, &CPlaybackWidget::emitChangedPausedStyleFrame, tools,
        &CPlaybackToolBtnPanel::emitChangedPausedStyleFrame);

    connect(tools, &CPlaybackToolBtnPanel::playOrPause, this, &CPlaybackWidget::onPlayOrPause);
    connect(tools, &CPlaybackToolBtnPanel::stop, this, &CPlaybackWidget::onStopBtnClicked);
    connect(tools, &CPlaybackToolBtnPanel::nextFrame, this, &CPlaybackWidget::onNextFrame);
    connect(tools, &CPlaybackToolBtnPanel::preFrame, this, &CPlaybackWidget::onPreFrame);
    connect(tools, &CPlaybackToolBtnPanel::slow, this, &CPlaybackWidget::onSlowBtnClicked);
    connect(tools, &CPlaybackToolBtnPanel::fast, this, &CPlaybackWidget::onFastBtnClicked);
    connect(tools, &CPlaybackToolBtnPanel::emitPlayLocalFile, this, &CPlaybackWidget::onPlayLocalFile);
    // One mode change reaches the page and both search forms, so panel and forms stay on the same
    // record type.
    connect(tools, &CPlaybackToolBtnPanel::emitChangeRecordPanelType, this, &CPlaybackWidget::onToggleRecordPanelType);
    connect(tools, &CPlaybackToolBtnPanel::emitChangeRecordPanelType, m_deviceForm,
        &CPlaybackSearchDevice::onChangeRecordPannelType);
    connect(tools, &CPlaybackToolBtnPanel::emitChangeRecordPanelType, m_localForm,
        &CPlaybackSearchLocal::onChangeRecordPannelType);
    connect(tools, &CPlaybackToolBtnPanel::changeWindowMode, display, &CDisplayWidget::changeWindowMode);
    connect(tools, &CPlaybackToolBtnPanel::changeSelectAllState, list, &CPlaybackRecordList::onSelectAllChanged);
    connect(tools, &CPlaybackToolBtnPanel::download, list, &CPlaybackRecordList::onDownloadBySelect);
    connect(
        tools, &CPlaybackToolBtnPanel::changeSynPlayState, m_recordTime, &CPlaybackRecordTime::onSynPlayStateChanged);
    connect(tools, &CPlaybackToolBtnPanel::emitMaximizeWindow, display, &CDisplayWidget::onShowFullScreen);

    connect(this, &CPlaybackWidget::emitChangeDevicesTree, m_deviceForm->deviceTree(),
        &CDeviceTreeWidget::onChangeDeviceTreeStatue);
    connect(this, &CPlaybackWidget::emitChangeDevicesTree, m_localForm->deviceTree(),
        &CDeviceTreeWidget::onChangeDeviceTreeStatue);
    // A new source refills the play-mode box, and its index 0 comes back through
    // emitChangeRecordPanelType. Changing the search tab therefore also returns the page to the
    // file list.
    connect(this, &CPlaybackWidget::emitChangeDevicesTree, tools, &CPlaybackToolBtnPanel::onPlaySourceChanged);
    connect(this, &CPlaybackWidget::emitChangeLocalStyle, tools, &CPlaybackToolBtnPanel::onLocalStyle);
    connect(this, &CPlaybackWidget::emitChangeRemoteStyle, tools, &CPlaybackToolBtnPanel::onRemoteStyle);
    // The current panel plays its selection; the panel is read at the time.
    connect(this, &CPlaybackWidget::emitPlayRecord, this, [this](int position) {
        if (m_currentPanel)
            m_currentPanel->onPlayRecord(position);
    });
}

// ---- Current window and panel ----

void CPlaybackWidget::setCurrentWnd(int window)
{
    // Numbers below the page's first window are raised to it: with base 100, window 3 becomes 100.
    // There is no upper limit here, so callers must pass a window of this page.
    m_currentWnd = std::max(window, m_wndBase);
}

// Goes out through the page's own signals, which the tool panel passes on to its stop and play
// buttons.
void CPlaybackWidget::setControlStyles(bool stopEnabled, bool playing)
{
    Q_EMIT emitChangedStopedStyle(stopEnabled);
    Q_EMIT emitChangedPausedStyle(playing);
}

// index is a position from 0. The tool bar and slider are shared by all windows, so they are set
// again from the state of the window that has just become active.
void CPlaybackWidget::onActiveWnd(int index)
{
    setCurrentWnd(m_wndBase + index);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    int kind = 0;
    const int status = facade->getPlaybackStatus(m_currentWnd, &kind);
    if (kind == 2 || kind == 3) {
        switch (status) {
        // Nothing is running in these states, so the slider and both speed faces go back to their
        // start values.
        case 0:
        case -23:
            setControlStyles(true, true);
            m_seekSlider->setValue(0);
            Q_EMIT playbackFastedSpeed(kNormalSpeed);
            Q_EMIT playbackSlowedSpeed(kNormalSpeed);
            break;
        // Both speed buttons get the same value and each resets on one it does not show: 2048
        // gives X2 on "Fast" and the plain "Slow". The slider is left alone, as the next time
        // report moves it.
        case 1: {
            setControlStyles(true, true);
            const int speed = facade->getPlaySpeed(m_currentWnd);
            if (speed > 0) {
                Q_EMIT playbackFastedSpeed(speed);
                Q_EMIT playbackSlowedSpeed(speed);
            }
            break;
        }
        case 2:
        case 4:
            setControlStyles(true, false);
            break;
        default:
            break;
        }
    } else {
        // The window holds no playback of these kinds, so whatever the previous window left on the
        // controls is cleared.
        m_seekSlider->setValue(0);
        setControlStyles(true, false);
        Q_EMIT playbackFastedSpeed(kNormalSpeed);
        Q_EMIT playbackSlowedSpeed(kNormalSpeed);
    }
    m_displayWidget->onActiveWnd(index);
}

void CPlaybackWidget::onToggleRecordPannel(bool shown)
{
    m_currentPanel->setVisible(shown);
}

// Translates the tab index to the source number used by the trees and the tool panel: tab 0
// becomes 1, tab 1 becomes 0. Qt reports -1 when no tab is left, and that is skipped.
void CPlaybackWidget::onToggleSearchPannelSource(int index)
{
    if (index >= 0)
        Q_EMIT emitChangeDevicesTree(index == 0 ? 1 : 0);
}

void CPlaybackWidget::onToggleRecordPanelType(int type)
{
    CPlaybackRecordBase *panels[] = { m_recordList, m_recordTime, m_recordFace };
    // The play-mode box sends -1 while it is being refilled, which must not be used as an array
    // index.
    if (type < 0 || type > 2)
        return;
    CPlaybackRecordBase *next = panels[type];
    // Panels are swapped on screen only if the record area is open. If it is closed, only
    // m_currentPanel changes, and the toggle shows the new panel later. isHidden() reads the
    // panel's own flag, so this also works while the page itself is not on screen.
    if (!m_currentPanel->isHidden()) {
        for (CPlaybackRecordBase *panel : panels)
            panel->setVisible(panel == next);
    }
    m_seekSlider->setVisible(type == 0);
    wireCurrentPanel(next);
}

// All three are disconnected before one is connected, so choosing the same panel twice does not
// deliver each answer twice. Disconnecting a panel that was not connected does no harm.
void CPlaybackWidget::wireCurrentPanel(CPlaybackRecordBase *panel)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    disconnect(facade, &CGlobalLogic::recordSearched, m_recordList, &CPlaybackRecordList::onRecordSearched);
    disconnect(facade, &CGlobalLogic::recordSearched, m_recordTime, &CPlaybackRecordTime::onRecordSearched);
    disconnect(facade, &CGlobalLogic::recordSearched, m_recordFace, &CPlaybackRecordFace::onRecordSearched);
    if (panel == m_recordList)
        connect(facade, &CGlobalLogic::recordSearched, m_recordList, &CPlaybackRecordList::onRecordSearched);
    else if (panel == m_recordTime)
        connect(facade, &CGlobalLogic::recordSearched, m_recordTime, &CPlaybackRecordTime::onRecordSearched);
    else if (panel == m_recordFace)
        connect(facade, &CGlobalLogic::recordSearched, m_recordFace, &CPlaybackRecordFace::onRecordSearched);
    m_currentPanel = panel;
}

// ---- Searching ----

void CPlaybackWidget::addSearchKey(long device, int channel)
{
    // Equal keys may be added more than once, one for each running search. Only the first key in
    // an empty list announces that searching has begun.
    m_searchKeys.append(searchKey(device, channel));
    if (m_searchKeys.size() == 1)
        Q_EMIT searchStateChanged(true);
}

void CPlaybackWidget::onQueryDeviceRecord(
    long device, int channel, QDateTime from, QDateTime to, int type, int run, int stream)
{
    // A face search ends under the device alone.
    if (device >= 0)
        addSearchKey(device, type == kFaceType ? 0 : channel);
    // The key is added before the query starts, so an answer that arrives during the call already
    // finds it. A negative device is still passed on, but without a key. Times go out as seconds
    // since the epoch.
    CGlobalLogic::Instance()->queryDeviceRecord(
        device, channel, from.toSecsSinceEpoch(), to.toSecsSinceEpoch(), type, run, stream);
}

// Works like the device query, but the key keeps the real channel for every record type.
void CPlaybackWidget::onQueryLocalRecord(long device, int channel, QDateTime from, QDateTime to, int type)
{
    if (device >= 0)
        addSearchKey(device, channel);
    CGlobalLogic::Instance()->queryLocalRecordByChannel(
        device, channel, from.toSecsSinceEpoch(), to.toSecsSinceEpoch(), type);
}

// All windows of the page are stopped before preSearchRecord, because that signal makes the three
// panels clear the records being played.
void CPlaybackWidget::onSearchRecord_CloseAllPlayBack()
{
    for (int position = 0; position < kWindowCount; ++position) {
        if (m_pictureShown)
            m_displayWidget->onCloseVideo(m_wndBase + position);
        else
            m_currentPanel->StopPlayback(m_wndBase + position);
    }
    m_pictureShown = false;
    Q_EMIT preSearchRecord();
}

void CPlaybackWidget::onRecordSearched(long lDevID, long lChannel, Tesra_RecordInfo, int nRes)
{
    // A positive nRes leaves the search open; zero or less ends it and takes its key away.
    if (nRes > 0)
        return;
    // removeOne drops a single entry, so two searches of the same channel need two endings. With
    // "5_2" and "5_3" open, the end of "5_2" sends nothing, and the end of "5_3" reports that
    // searching is over.
    m_searchKeys.removeOne(searchKey(lDevID, lChannel));
    if (m_searchKeys.isEmpty())
        Q_EMIT searchStateChanged(false);
}

// Answers the device form through the reference: true while at least one search has not ended.
void CPlaybackWidget::onIsSearching(bool &bSearching)
{
    bSearching = !m_searchKeys.isEmpty();
}

void CPlaybackWidget::onRecordTypeSearch(int nRecordType)
{
    m_recordType = nRecordType;
}

// ---- Playing ----

bool CPlaybackWidget::refuseOpenChannel(const Tesra_RecordInfo &record)
{
    // Returns true when the record must not be played because its channel is already open in a
    // window; the user has been told by then.
    if (!m_displayWidget->isChannelOpen(record.DeviceID, record.Channel))
        return false;
    Tesra_DeviceInfo info;
    // Zeroed first, so a lookup that fills nothing in does not put stray memory into the message.
    std::memset(&info, 0, sizeof info);
    CGlobalLogic::Instance()->getDeviceInfo(record.DeviceID, &info);
    // Channels count from 0 inside and from 1 on screen, so channel 2 is shown as 3.
    showFancyMessage(tr("Device ") + RecordText::text(info.Name, sizeof info.Name) + tr(" channel ")
        + QString::number(record.Channel + 1) + tr(" is playing, close this channel first please"));
    return true;
}

void CPlaybackWidget::onPlaybackRecordsByFile(QList<Tesra_RecordInfo> records)
{
    if (records.isEmpty())
        return;
    // Local files need no check, so the loop ends at the first one. A list is expected to hold
    // records of one kind, and one busy channel refuses the whole list.
    for (const Tesra_RecordInfo &record : records) {
        if (!onDevice(record))
            break;
        if (refuseOpenChannel(record))
            return;
    }
    const int result = CGlobalLogic::Instance()->playbackByFile(m_currentWnd, records, QDateTime());
    if (result < 1) {
        setControlStyles(true, false);
        return;
    }
    // The time bar follows the window that plays, not the one made active next.
    const int playing = m_currentWnd - m_wndBase;
    // The position was taken before activeNext, which can change m_currentWnd through onActiveWnd.
    // The record button is shown only for playback from a device.
    m_displayWidget->setRecordBtnVisible(playing, onDevice(records.first()));
    setControlStyles(true, true);
    m_displayWidget->activeNext(true);
    m_recordTime->onPlayRecordsDirect(playing, records);
}

// Like playing by file, but for a single record, and the active window stays where it is instead
// of moving to the next.
void CPlaybackWidget::onPlaybackAlarmRecord(Tesra_RecordInfo record)
{
    if (onDevice(record) && refuseOpenChannel(record))
        return;
    const QList<Tesra_RecordInfo> records { record };
    qCDebug(lcVistrelPlayback) << "play alarm record from" << QDateTime::fromSecsSinceEpoch(record.BeginTime);
    const int result = CGlobalLogic::Instance()->playbackByFile(m_currentWnd, records, QDateTime());
    if (result < 1) {
        setControlStyles(true, false);
        return;
    }
    const int position = m_currentWnd - m_wndBase;
    m_displayWidget->setRecordBtnVisible(position, onDevice(record));
    setControlStyles(true, true);
    m_recordTime->onPlayRecordsDirect(position, records);
}

// Local files are handed over as a list with the start time. Device records become one time span
// on one channel, so the list must be in time order and belong to a single channel.
void CPlaybackWidget::onPlaybackRecordsByTime(int index, QList<Tesra_RecordInfo> records, QDateTime start)
{
    if (records.isEmpty())
        return;
    const Tesra_RecordInfo &first = records.first();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    int result = 0;
    if (!onDevice(first)) {
        result = facade->playbackByFile(m_wndBase + index, records, start);
    } else {
        Tesra_TimeRecordInfo span;
        std::memset(&span, 0, sizeof span);
        span.DeviceID = first.DeviceID;
        span.Channel = first.Channel;
        span.Ext8[0] = first.RecordType;
        span.Ext8[1] = first.Ext24;
        // Records 1000-2000 and 2000-3000 with a start of 1500 give the span 1500-3000. Without a
        // valid start, the span begins at 1000.
        span.BeginTime = start.isValid() ? start.toSecsSinceEpoch() : first.BeginTime;
        span.EndTime = records.last().EndTime;
        qCDebug(lcVistrelPlayback) << "begin:" << span.BeginTime << "end:" << span.EndTime;
        // No separate start time is passed, since the span already begins there.
        result = facade->playbackByTime(m_wndBase + index, { span }, QDateTime());
    }
    if (result >= 1) {
        m_displayWidget->setRecordBtnVisible(m_currentWnd - m_wndBase, onDevice(first));
        setControlStyles(true, true);
    } else {
        setControlStyles(true, false);
    }
}

// Plays the face panel's spans in the current window. When nothing could be opened, the controls
// stay as they were.
void CPlaybackWidget::onPlaybackRecordsByTime(QList<Tesra_TimeRecordInfo> spans)
{
    const int result = CGlobalLogic::Instance()->playbackByTime(m_currentWnd, spans, QDateTime());
    if (result >= 1) {
        m_displayWidget->setRecordBtnVisible(m_currentWnd - m_wndBase, true);
        setControlStyles(true, true);
    }
}

// The tool panel calls this by its name as text, and only if the page has such a method. Renaming
// it would still compile but leave the "Open File" button without effect.
void CPlaybackWidget::onOpenFile()
{
    // A window in use is refused before the dialog opens, so the user does not choose a file in
    // vain.
    if (m_displayWidget->isActiveWndOpened()) {
        showFancyMessage(tr("this window is playing, please close video first"));
        return;
    }
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open File"), QString(), tr("Record File") + QStringLiteral("(*.h264 *.h265 *.h265x *.avi)"));
    if (path.isEmpty())
        return;
    onPlayLocalFile(path);
}

void CPlaybackWidget::onPlayLocalFile(QString path)
{
    // A longer name would be cut in the record and name another file.
    const QByteArray name = path.toLocal8Bit();
    if (name.size() > kMaxPathBytes) {
        showFancyMessage(tr("Open file failed, the record file path was too long"));
        return;
    }
    Tesra_RecordInfo record;
    // Zeroing does two jobs: it leaves a NUL after the copied name, and Stream stays 0, which
    // marks the record as a local file. The length check above keeps the copy inside the limit.
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.FileName, name.constData(), size_t(name.size()));
    const int result = CGlobalLogic::Instance()->playbackByFile(m_currentWnd, { record }, QDateTime());
    if (result > 0)
        m_displayWidget->setRecordBtnVisible(m_currentWnd - m_wndBase, false);
}

// The flag tells stop and the next search to close the window through the display too, as a
// picture is shown there and not by a record panel. The next search clears it.
void CPlaybackWidget::onPlayPicture(char *filePath)
{
    m_pictureShown = true;
    m_displayWidget->showPlaybackPicture(m_currentWnd, filePath);
}

// ---- Controls ----

void CPlaybackWidget::onPlayOrPause()
{
    int kind = 0;
    const int status = CGlobalLogic::Instance()->getPlaybackStatus(m_currentWnd, &kind);
    const int position = m_currentWnd - m_wndBase;
    // In these two states there is nothing to pause, so the current panel plays its selection. In
    // the others playback is switched between paused and running, and the speed faces return to
    // normal first.
    if (status == 0 || status == 3) {
        m_currentPanel->onPlayRecord(position);
        return;
    }
    Q_EMIT playbackSlowedSpeed(kNormalSpeed);
    Q_EMIT playbackFastedSpeed(kNormalSpeed);
    m_currentPanel->onPlayOrPause(position);
}

void CPlaybackWidget::onStopBtnClicked()
{
    if (m_pictureShown)
        m_displayWidget->onCloseVideo(m_currentWnd);
    // StopPlayback and onNextFrame take the window number, while onPlayRecord, onPlayOrPause and
    // the speed calls take the position. With base 100, window 102 is position 2.
    m_currentPanel->StopPlayback(m_currentWnd);
}

// nIndex is a full window number, unlike the position given to onActiveWnd. The window stays
// current after the stop.
void CPlaybackWidget::onStopPlayBackVideo(int nIndex)
{
    setCurrentWnd(nIndex);
    onStopBtnClicked();
}

// Stepping leaves normal playing, so the button goes to "Play" before the step is asked for.
void CPlaybackWidget::onNextFrame()
{
    Q_EMIT emitChangedPausedStyleFrame(false);
    m_currentPanel->onNextFrame(m_currentWnd);
}

// Goes straight to CGlobalLogic and not through the current panel, as the next-frame step does.
void CPlaybackWidget::onPreFrame()
{
    Q_EMIT emitChangedPausedStyleFrame(false);
    CGlobalLogic::Instance()->playbackPreFrame(m_currentWnd);
}

// The face does not change here; it follows the speed that comes back through the
// playbackSlowedSpeed signals. The fast button works the same way.
void CPlaybackWidget::onSlowBtnClicked()
{
    m_currentPanel->onPlaybackSlowed(m_currentWnd - m_wndBase);
}

void CPlaybackWidget::onFastBtnClicked()
{
    m_currentPanel->onPlaybackFasted(m_currentWnd - m_wndBase);
}

// ---- Position, seek and the library's reports ----

void CPlaybackWidget::onPlayTimeChanged(long window, long pos, long time)
{
    // A position of -1 means playback in that window has ended. Its picture is closed in any case,
    // but the shared controls change only if it is the current window.
    if (pos == -1) {
        Q_EMIT emitclosePlayWnd(int(window));
        if (window == m_currentWnd) {
            Q_EMIT emitChangedStopedStyle(true);
            // The slider is visible only with the file list, so there the button returns to
            // "Play"; with the time bar or faces it shows "Pause".
            Q_EMIT emitChangedPausedStyle(m_seekSlider->isHidden());
            m_seekSlider->setValue(0);
        }
        return;
    }
    // The time bar follows every window of the page, the slider only the current one. The slider
    // runs from 0 to 1000, so pos is a share of the recording and not a time.
    m_recordTime->setItemCurrentTime(int(window) - m_wndBase, QDateTime::fromSecsSinceEpoch(time));
    if (!m_seekSlider->isHidden() && window == m_currentWnd)
        m_seekSlider->setValue(int(pos));
}

// The slider seeks only from here. Calls to setValue elsewhere, such as those following playback,
// move the handle without starting a seek.
bool CPlaybackWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_seekSlider && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int width = m_seekSlider->width();
        if (width > 0) {
            const double minimum = m_seekSlider->minimum();
            const double maximum = m_seekSlider->maximum();
            // The value follows from where the mouse was released: at x = 125 on a slider 500
            // wide, 125 / 500 * 1000 gives 250. A width of 0 is left out to avoid dividing by
            // zero.
            const int value = int(minimum + mouse->position().x() / width * (maximum - minimum));
            if (value != m_seekSlider->sliderPosition()) {
                m_seekSlider->setValue(value);
                onSeek(value);
            }
        }
    }
    // The release is still handed on, since the slider has to see it to end its own pressed state.
    return CDropWidget::eventFilter(watched, event);
}

// timet is the slider value from 0 to 1000, not a time in seconds.
void CPlaybackWidget::onSeek(int timet)
{
    CGlobalLogic::Instance()->seekPlayback(m_currentWnd, timet);
}

void CPlaybackWidget::onPlayByTime(QDateTime) { }

// Reports both ends of a playback: with stopped set the window is closed and the speed faces
// return to normal, otherwise a window has started. window is a full number here, not a position.
void CPlaybackWidget::onStoped(bool stopped, long device, int channel, int window)
{
    if (stopped) {
        m_displayWidget->onCloseVideo(window);
        Q_EMIT playbackSlowedSpeed(kNormalSpeed);
        Q_EMIT playbackFastedSpeed(kNormalSpeed);
        return;
    }
    // The window the library names, bound with its channel key, so the
    // open-channel check and the window's title see the channel.
    const long key = (long(channel) << 24) | (device & 0xFFFFFF);
    // The key holds the channel above the low 24 bits and the device within them: device 5 with
    // channel 2 gives 33554432 + 5 = 33554437. Higher device bits are cut off, so they cannot
    // spill into the channel.
    m_displayWidget->onOpenVideo(window, key);
}

// index arrives as a window number, while the display expects a position, so the base is taken
// off.
void CPlaybackWidget::onUpdateRecordStatus(long, int, int index, bool bRecord)
{
    m_displayWidget->setRecordStatus(index - m_wndBase, bRecord);
}
