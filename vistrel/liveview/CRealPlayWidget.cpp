/*
 * Runs one live-video page: a grid of up to 64 windows, a tool bar and a device tree, whose
 * signals end in slots that ask the CGlobalLogic facade to open, stop, record or steer. A window
 * number is a grid position plus m_base, and CGlobalData tells which device and channel a window
 * holds. m_activeWindow is the shared target of most commands, while m_pendingDevice and
 * m_pendingChannel address the two-lens zoom. Device settings are exchanged asynchronously: a
 * request's buffer waits in the request book, and the answer slots take it back by its address.
 * The layout must be built before the signals are connected.
 */
#include "CRealPlayWidget.h"

#include "LiveExchange.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CLiveJsonRequest.h"
#include "core/CLiveRequestBook.h"
#include "core/CMainIni.h"
#include "core/CSystemState.h"
#include "core/IPageHost.h"
#include "core/LoginUserName.h"
#include "core/ResumeLayout.h"
#include "core/UserFolder.h"
#include "core/VistrelLog.h"
#include "liveview/dialogs/CMultiLensJoinDlg.h"
#include "liveview/dialogs/CVideoColorDlg.h"
#include "liveview/tour/CAddViewProjectDlg.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"
#include "ui/CVToolBtnPanel.h"
#include "ui/FancyMessageBox.h"
#include "ui/devicetree/CDeviceTreeWidget.h"
#include "ui/video/CDisplayWidget.h"
#include "ui/video/CVideoWnd.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDrag>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QMetaType>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <cstring>
#include <iterator>

namespace {

// The face-detection record the alarm centre passes by value.
struct FaceInfoBlock
{
    char bytes[4764];
};

constexpr int kSensorGetId = 3034;
constexpr int kScaleSwitchId = 3032;
// Both JSON requests, sensor read and scale switch, travel under this one command, so an answer is
// told apart by its buffer address and request name and not by the command.
constexpr int kJsonCommand = 362;
constexpr int kRestoreCommand = 40;
// A restore answer is recognised by this channel together with command 40; a save under command 40
// with another channel is not counted in m_restores.
constexpr int kRestoreChannel = -100;
constexpr int kAbilityCommand = 363;
// The highest window number a drop may name. The range 0 to 255 spans four blocks of 64 windows,
// so a window can be exchanged with one outside this page's own block.
constexpr int kLastLiveWindow = 255;
const char kSensorGet[] = "OPSensorGet";
const char kScaleSwitch[] = "OPScaleTimesSwitch";

// Gives callers a record already run through the library's initialiser, so a lookup that fails
// does not leave them with an undefined local.
Tesra_DeviceInfo blankDevice()
{
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    return info;
}

// Both ends belong to the range: 0 and 255 pass, while -1 and 256 are refused.
bool isLiveWindow(int window)
{
    return window >= 0 && window <= kLastLiveWindow;
}

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, after the unnamed
// namespace has closed.
Q_DECLARE_METATYPE(FaceInfoBlock)

CRealPlayWidget::CRealPlayWidget(QWidget *parent, int base)
    : CDropWidget(parent)
    , m_base(base)
    , m_activeWindow(base)
    , m_requests(new CLiveRequestBook(this))
{
    setObjectName(QStringLiteral("MainWidget_CRealPlayWidget"));
    // Registered under the name a signal signature would use, because a queued connection looks up
    // its argument types by that name before it can copy them.
    qRegisterMetaType<FaceInfoBlock>("Tesra_AIFaceInfo_CV_Face");
    // connectSignals dereferences the widgets made here, so the two calls cannot change places.
    buildLayout();
    connectSignals();
    // Channel availability for the facade's device openings comes from the
    // device models (the tree's "has a source" role) on the GUI thread.
    CGlobalLogic::Instance()->setChannelAvailability(
        [](long device, int channel) { return channelOpenable(device, channel) ? 1 : 0; });
}

// Teardown order matters: the zoom timer stops first so that no further step sends a request, and
// the request book is released last because buffers may still be in use by the library.
CRealPlayWidget::~CRealPlayWidget()
{
    stopZoomTimer();
    // Peek may give null when the facade is already gone. The registration is withdrawn only if it
    // still names this page, so a tour started from another page keeps its own.
    if (CGlobalLogic *facade = CGlobalLogic::Peek()) {
        if (facade->tourPage() == this)
            facade->setTourPage(nullptr);
    }
    // Both dialogs are created on first use, so either pointer may still be null here, which
    // delete accepts.
    delete m_colorDialog;
    delete m_multiLensDialog;
    // Buffers still with the library stay until their answers.
    m_requests->orphan();
    m_requests = nullptr;
}

void CRealPlayWidget::buildLayout()
{
    // Fixed sizes are multiplied by this factor and cut to whole pixels: at 1.5 the tool bar's
    // minimum width is 1125, its maximum height 105 and the tree's width 300.
    const float scale = CMainIni::getScale();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);

    auto *column = new QVBoxLayout;
    m_display = new CDisplayWidget(this, 0, m_base, m_base == 0 ? 16 : 4);
    m_display->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    m_display->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(m_display);

    auto *grid = new QGridLayout;
    m_systemState = new CSystemState(this);
    grid->addWidget(m_systemState, 0, 0, 3, 3);
    // The tool bar receives the same layout table that fitWindowMode and onAutoRealPlayByGroup
    // search, so a change to the table reaches all three.
    m_toolBar = new CVToolBtnPanel(liveexchange::kLayouts, int(std::size(liveexchange::kLayouts)), this);
    m_toolBar->setObjectName(QStringLiteral("VToolBtnPanel"));
    m_toolBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_toolBar->setMinimumWidth(int(750 * scale));
    m_toolBar->setMaximumHeight(int(70 * scale));
    grid->addWidget(m_toolBar, 1, 4, 1, 8);
    column->addLayout(grid);
    // The signals are not connected yet, so this first grid of 4 reaches the display without a
    // call of noteWindowCount.
    m_display->setWindowMode(4);
    row->addLayout(column);

    m_toggleButton = new QToolButton(this);
    m_toggleButton->setObjectName(QStringLiteral("ToggleButton"));
    m_toggleButton->setCheckable(true);
    m_toggleButton->setToolTip(tr("Toggle"));
    m_toggleButton->setFixedWidth(9);
    QIcon arrows;
    // The two pictures belong to the button's unchecked and checked states; Qt swaps them on each
    // click because the button is checkable.
    arrows.addFile(skinPath() + QStringLiteral("/icons/PanelLeftArrow.png"), QSize(), QIcon::Normal, QIcon::Off);
    arrows.addFile(skinPath() + QStringLiteral("/icons/PanelRightArrow.png"), QSize(), QIcon::Normal, QIcon::On);
    m_toggleButton->setIcon(arrows);
    m_toggleButton->setIconSize(QSize(9, 192));
    row->addWidget(m_toggleButton);

    m_deviceTree = new CDeviceTreeWidget(this, 0);
    m_deviceTree->setFixedWidth(int(200 * scale));
    m_deviceTree->setMinimumHeight(200);
    m_deviceTree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    row->addWidget(m_deviceTree);
}

// Qt runs the slots of one signal in the order they were connected. Where the display and this
// page listen to the same signal, the display is connected first so that the page finds the window
// already updated; keep that order when adding connections.
void CRealPlayWidget::connectSignals()
{
    connect(m_toggleButton, &QToolButton::clicked, this, &CRealPlayWidget::onToggleDeviceTree);

    connect(m_toolBar, &CVToolBtnPanel::changeWindowMode, this, &CRealPlayWidget::onChangeWindowMode);
    connect(m_toolBar, &CVToolBtnPanel::triggerFunction, this, &CRealPlayWidget::onTriggerFunction);
    connect(m_toolBar, &CVToolBtnPanel::saveValumeData, this, &CRealPlayWidget::onSaveValumeData);
    connect(this, &CRealPlayWidget::emitUpdateTourStatus, m_toolBar, &CVToolBtnPanel::updateTourStatus);
    connect(this, &CRealPlayWidget::emitUpdateRecordStatus, m_toolBar, &CVToolBtnPanel::updateRecordStatus);
    connect(this, &CRealPlayWidget::emitUpdateTourTaskList, m_toolBar, &CVToolBtnPanel::updateTourTask);

    CDisplayWidget *d = m_display;
    connect(d, &CDisplayWidget::activeWnd, this, &CRealPlayWidget::onActiveWnd);
    connect(d, &CDisplayWidget::capture, this, &CRealPlayWidget::onCapture);
    connect(d, &CDisplayWidget::startRecord, this, &CRealPlayWidget::onStartRecord);
    connect(d, &CDisplayWidget::stopRecord, this, &CRealPlayWidget::onStopRecord);
    connect(d, &CDisplayWidget::openSound, this, &CRealPlayWidget::onOpenSound);
    connect(d, &CDisplayWidget::closeSound, this, &CRealPlayWidget::onCloseSound);
    connect(d, &CDisplayWidget::stopVideo, this, &CRealPlayWidget::onStopVideo);
    connect(d, &CDisplayWidget::multiLensJoin, this, &CRealPlayWidget::onMultiLensJoin);
    connect(d, &CDisplayWidget::menuSignal, this, &CRealPlayWidget::onDealWithMenuFromWnd);
    connect(d, &CDisplayWidget::ptzControl, this, &CRealPlayWidget::onPTZControl);
    connect(d, &CDisplayWidget::cruiseControl, this, &CRealPlayWidget::onCruiseControl);
    connect(d, &CDisplayWidget::openVideoByDrag, this, &CRealPlayWidget::onOpenVideoByDrag);
    connect(d, &CDisplayWidget::dragFrameStart, this, &CRealPlayWidget::onFrameDragStart);
    connect(d, &CDisplayWidget::changeWindow, this, &CRealPlayWidget::onChangeWindow);
    connect(d, &CDisplayWidget::changeFishMode, this, &CRealPlayWidget::onChangeFishMode);
    connect(d, &CDisplayWidget::changeStream, this, &CRealPlayWidget::onRealPlay);
    connect(d, &CDisplayWidget::sig_GetScaleTwoLensAbility, this, &CRealPlayWidget::onGetOpSensor);
    connect(d, &CDisplayWidget::sig_SetScaleTwoLensTimes, this, &CRealPlayWidget::onSetScaleTwoLensTimes);
    connect(d, &CDisplayWidget::gotoFunctionWidget, this, &CRealPlayWidget::emitGotoFunctionWidget);
    // This chains one signal into another. Grid changes from the tool bar, the tour and the
    // opening methods are emitted as emitChangeWindowMode, and so they also reach noteWindowCount
    // through the connection that follows.
    connect(this, &CRealPlayWidget::emitChangeWindowMode, d, &CDisplayWidget::changeWindowMode);
    // After the display's own handling of the signal: the grid has its new size.
    connect(d, &CDisplayWidget::changeWindowMode, this, &CRealPlayWidget::noteWindowCount);
    connect(this, &CRealPlayWidget::emitMaximizeWindow, d, &CDisplayWidget::onShowFullScreen);

    CDeviceTreeWidget *t = m_deviceTree;
    connect(t, &CDeviceTreeWidget::realPlay, this, &CRealPlayWidget::onRealPlay);
    connect(t, &CDeviceTreeWidget::stopRealPlay, this, &CRealPlayWidget::onStopRealPlay);
    // The lambda lets the declared default of the third argument apply; a pointer to the member
    // function carries no defaults and could not be connected to a signal with fewer arguments.
    connect(t, &CDeviceTreeWidget::playDevice, this, [this](long device, int stream) { onPlayDevice(device, stream); });
    connect(t, &CDeviceTreeWidget::stopDevice, this, &CRealPlayWidget::onStopDevice);
    connect(t, &CDeviceTreeWidget::rebootDevice, this, &CRealPlayWidget::onRebootDevice);
    connect(t, &CDeviceTreeWidget::resetConfig, this, &CRealPlayWidget::onResetConfig);
    connect(t, &CDeviceTreeWidget::synDeviceTime, this, &CRealPlayWidget::onSynDeviceTime);
    connect(t, &CDeviceTreeWidget::devAlarmOut, this, &CRealPlayWidget::onDevAlarmOut);
    connect(t, &CDeviceTreeWidget::syncDeviceTimeByGroup, this, &CRealPlayWidget::onSyncDeviceTimeByGroup);
    connect(t, &CDeviceTreeWidget::talk, this, &CRealPlayWidget::onTalk);
    connect(t, &CDeviceTreeWidget::streamStatistics, this, &CRealPlayWidget::onStreamStatistics);
    connect(t, &CDeviceTreeWidget::removeGroup, this, &CRealPlayWidget::onRemoveGroup);
    connect(t, &CDeviceTreeWidget::dragStart, this, &CRealPlayWidget::onDragStart);
    connect(t, &CDeviceTreeWidget::doubleClickedView, this, &CRealPlayWidget::onPlayView);
    connect(t, &CDeviceTreeWidget::autoRealPlayByGroup, this, &CRealPlayWidget::onAutoRealPlayByGroup);
    connect(t, &CDeviceTreeWidget::loginDevice, this, &CRealPlayWidget::onLoginDevice);
    connect(t, &CDeviceTreeWidget::logoutDevice, this, &CRealPlayWidget::onLogoutDevice);
    connect(t, &CDeviceTreeWidget::netDetect, this, &CRealPlayWidget::onNetDetect);
    connect(t, &CDeviceTreeWidget::channelClicked, this, &CRealPlayWidget::onSelectChannel);
    connect(this, &CRealPlayWidget::emitSelectDeviceChannel, t, &CDeviceTreeWidget::onSelectDeviceChannel);

    CGlobalLogic *g = CGlobalLogic::Instance();
    connect(g, &CGlobalLogic::showFullScreenSig, d, &CDisplayWidget::onShowFullScreen);
    connect(g, &CGlobalLogic::showVideoRsp, d, &CDisplayWidget::onOpenVideo);
    connect(g, &CGlobalLogic::closeVideoRsp, d, &CDisplayWidget::onCloseVideo);
    // After the display's own handling of the same signals.
    connect(g, &CGlobalLogic::showVideoRsp, this, &CRealPlayWidget::onWindowShown);
    connect(g, &CGlobalLogic::closeVideoRsp, this, &CRealPlayWidget::onWindowClosed);
    connect(g, &CGlobalLogic::closeVideoByDeviceDisConnect, this, &CRealPlayWidget::onWindowOffline);
    connect(g, &CGlobalLogic::liveVideoLost, this, &CRealPlayWidget::onWindowVideoLost);
    connect(
        g, &CGlobalLogic::deviceRemoved, this, [this](Tesra_DeviceInfo info) { forgetOfflineDevice(info.DeviceID); });
    connect(g, &CGlobalLogic::resolutionChanged, d, &CDisplayWidget::changeRealResolution);
    connect(g, &CGlobalLogic::changeVideoProportion, d, &CDisplayWidget::videoProportionChanged);
    connect(g, &CGlobalLogic::deviceConfigUpdated, this, &CRealPlayWidget::onGetDevConfig);
    connect(g, &CGlobalLogic::deviceJsonConfigSaved, this, &CRealPlayWidget::onDeviceJsonConfigSaved);
    connect(g, &CGlobalLogic::deviceConfigSaved, this, &CRealPlayWidget::onDeviceConfigSaved);
    connect(g, &CGlobalLogic::updateRecordStatus, this, &CRealPlayWidget::onUpdateRecordStatus);
    // No disk takes new recordings: a button the operator turned on while no
    // recording started shows again what records.
    connect(g, &CGlobalLogic::recordDiskRoomChanged, this, [this](bool room) {
        if (room)
            return;
        // isRecording takes a window number and setRecordStatus a grid position, so m_base is
        // added on one side only: on a page with base 64, position 3 asks about window 67.
        for (int position = 0; position < 64; ++position)
            m_display->setRecordStatus(position, CGlobalLogic::Instance()->isRecording(position + m_base) != 0);
    });
    connect(g, &CGlobalLogic::updateRealPlayStatus, this, &CRealPlayWidget::onUpdateRealPlayStatus);
    connect(g, &CGlobalLogic::closeAllVideoByClose, this, &CRealPlayWidget::closeAllVideo);
    // The slot has two overloads. This picks the one for a single device; the one without
    // arguments opens the devices of all groups.
    connect(g, &CGlobalLogic::autoRealPlay, this, qOverload<long>(&CRealPlayWidget::onAutoRealPlayDevice));
    connect(g, &CGlobalLogic::changeWndMode, this, &CRealPlayWidget::onChangeWndMode);
    connect(g, &CGlobalLogic::showFishEyeEnable, this, &CRealPlayWidget::onShowFishEyeEnable);
    connect(g, &CGlobalLogic::showPlatePicture, this, &CRealPlayWidget::onShowPlatePictrue);
    // The facade is also the context object of the lambda, so the link ends when either the page
    // or the facade is destroyed, and the captured pointer is not used after that.
    connect(this, &CRealPlayWidget::UpdateTalkStatus, g,
        [g](long device, int channel) { g->onUpdateTalkStatus(device, channel, 0); });
}

// ---- Small helpers

void CRealPlayWidget::setMemoryReader(MemoryReader reader)
{
    m_memoryReader = std::move(reader);
}

// The reader set by setMemoryReader takes precedence; while none is set, the figure comes from the
// running process.
quint64 CRealPlayWidget::memoryMB() const
{
    return m_memoryReader ? m_memoryReader() : CSystemState::processMemoryMB();
}

// The output is reset before the lookup, so after a false return it holds an initialised record
// and not the caller's earlier device.
bool CRealPlayWidget::readDevice(long device, Tesra_DeviceInfo *info) const
{
    *info = blankDevice();
    return CGlobalLogic::Instance()->getDeviceInfo(device, info) > 0;
}

// Returns true when the caller has to give up, and has then already told the operator why. Slots
// that would change the windows call it first, since a running tour is using them.
bool CRealPlayWidget::tourRefused()
{
    if (!CGlobalLogic::Instance()->isTourRunning())
        return false;
    showFancyMessage(tr("please stop tour first"));
    return true;
}

// Shows the refusal itself, so callers just return on false.
bool CRealPlayWidget::hasRight(int right)
{
    if (CGlobalLogic::Instance()->getUserPower(right) > 0)
        return true;
    showFancyMessage(tr("No Power!"));
    return false;
}

// The zoom slider and the sensor queries depend on this state. While it holds, selectFreeWindow
// also leaves the active window alone, so an enlarged picture keeps the operator's commands.
bool CRealPlayWidget::oneWindowEnlarged() const
{
    return m_display->getWndMode() == 2;
}

int CRealPlayWidget::getWindowMode() const
{
    return m_display->getWindowMode();
}

void CRealPlayWidget::setWindowMode(int n)
{
    m_display->setWindowMode(n);
    noteWindowCount();
}

// Reads the size back from the display, so it has to run after the display has applied the change;
// called earlier it would publish the old count.
void CRealPlayWidget::noteWindowCount()
{
    CGlobalData::Instance()->setPageWndCount(pageIndex(), getWindowMode());
    noteLiveLayoutChanged();
}

int CRealPlayWidget::outstandingRequests() const
{
    return m_requests->size();
}

// The stop goes by device and channel, wherever that channel is playing, so the channel moves to
// the new window and does not play twice. Whatever else occupies the target window is not stopped
// here.
void CRealPlayWidget::startPreviewIn(long device, int channel, int window, int stream)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    facade->stopPreview(device, channel);
    facade->startPreview(device, channel, window, stream);
}

// ---- Active window

void CRealPlayWidget::setActiveWindow(int window)
{
    // The display's highlight follows, so the window shown active is always
    // the one the page's commands (PTZ above all) act on.
    if (window < m_base || window > m_base + 63)
        window = m_base;
    // By now the number lies within this page. With base 64, the values 63 and 128 have both been
    // replaced by 64, while 127 is kept.
    m_activeWindow = window;
    m_display->setActiveWnd(window);
}

// Takes a grid position, not a window number. A window that plays updates the tree selection, the
// sensor query, the abilities and the volume; an empty one just clears the volume and keeps the
// previous pending device and channel.
void CRealPlayWidget::onActiveWnd(int position)
{
    if (position < 0 || position > 63)
        return;
    m_activeWindow = position + m_base;
    PlayWindowInfo entry;
    if (!CGlobalData::Instance()->findWindowInfo(m_activeWindow, &entry)) {
        clearVolume();
        return;
    }
    // Set before the sensor request goes out, because onGetDevConfig drops a sensor answer whose
    // device is not the pending one.
    m_pendingDevice = entry.device;
    Q_EMIT emitSelectDeviceChannel(entry.device, entry.channel);
    onGetOpSensor(entry.device, position);
    Tesra_DeviceInfo info;
    if (readDevice(entry.device, &info))
        refreshAbilities(entry.device, entry.channel, info.DeviceType);
    requestVolume(entry.device, entry.channel);
}

// ---- Opening

int CRealPlayWidget::chooseStream(int stream, int source) const
{
    // Source 1 keeps the caller's stream. So do a missing user folder and a Monitor/AutoStream
    // setting that is off, which is also its default.
    if (source == 1)
        return stream;
    const QString folder = userFolderPath(loginUserName());
    if (folder.isEmpty())
        return stream;
    if (!CIniFile(folder + QStringLiteral("/config.ini")).Bool(QStringLiteral("Monitor/AutoStream"), false))
        return stream;
    // With automatic choice, up to 4 windows give stream 0 and more than 8 give stream 1. Between
    // those, just the page's first window gets stream 0: in a grid of 8 with base 64, window 64
    // opens stream 0 and window 66 stream 1.
    const int shown = getWindowMode();
    if (shown <= 4)
        return 0;
    if (shown > 8)
        return 1;
    return m_activeWindow == m_base ? 0 : 1;
}

void CRealPlayWidget::onRealPlay(long device, int channel, int stream, int source)
{
    if (tourRefused())
        return;
    if (memoryMB() > kMemoryLimitMB) {
        showFancyMessage(tr("Memory Not Enough !"));
        return;
    }
    int chosen = chooseStream(stream, source);
    Tesra_DeviceInfo info;
    // A device with LoginType 2 and LinkFlag 0 is opened with stream 1 instead of 0. The drag
    // opening and the group opening apply the same condition, so keep them in step.
    if (chosen == 0 && readDevice(device, &info) && info.LoginType == 2 && info.LinkFlag == 0)
        chosen = 1;
    // Remembered because a later zoom step puts this stream number into its request.
    m_streamType = chosen;
    startPreviewIn(device, channel, m_activeWindow, chosen);
    if (source == 1)
        onGetOpSensor(device, m_activeWindow - m_base);
    // The rectangle of the previous channel is removed at once, since the answer that may draw a
    // new one arrives later.
    m_display->setSelectRegion(m_activeWindow, 0, 0, 0, 0);
    // This request also drives the choice of the next window: its answer, or the failure to post
    // it, ends in selectFreeWindow, so channels opened one after another land in successive free
    // windows.
    requestRegion(device, channel);
}

// Opens in the window of the drop without making it the active one. The stream depends on the
// device alone here: 1 for LoginType 2 with LinkFlag 0, otherwise 0.
void CRealPlayWidget::onOpenVideoByDrag(long device, int channel, int window)
{
    if (memoryMB() > kMemoryLimitMB) {
        showFancyMessage(tr("Memory Not Enough !"));
        return;
    }
    if (!isLiveWindow(window))
        return;
    Tesra_DeviceInfo info;
    if (!readDevice(device, &info))
        return;
    const int stream = info.LoginType == 2 && info.LinkFlag == 0 ? 1 : 0;
    startPreviewIn(device, channel, window, stream);
}

void CRealPlayWidget::onDragStart(long device, int channel, int treeKind)
{
    if (treeKind != 0)
        return;
    if (tourRefused())
        return;
    auto *data = new QMimeData;
    // The payload is plain text, device and zero-based channel joined by an underscore: channel 3
    // of device 12 travels as "12_3".
    data->setData(QStringLiteral("realplayChannel_id"), QStringLiteral("%1_%2").arg(device).arg(channel).toLocal8Bit());
    // Qt takes over both objects: the drag owns the mime data and is itself disposed of after
    // exec, so neither is deleted here.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap(CAppFolder::Path() + QStringLiteral("/icons/Camera.png")).scaled(20, 20));
    qCDebug(lcVistrelLive) << "CRealPlayWidget Start Drag "
                           << "********************";
    drag->exec(Qt::MoveAction);
}

void CRealPlayWidget::onFrameDragStart(int window)
{
    if (tourRefused())
        return;
    auto *data = new QMimeData;
    // A different format name from the tree's drag, carrying the source window number as decimal
    // text, lets a drop tell an exchange of windows from the opening of a channel.
    data->setData(QStringLiteral("exchangeChannel_id"), QByteArray::number(window));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap(CAppFolder::Path() + QStringLiteral("/icons/recordchannel.png")).scaled(30, 30));
    drag->exec(Qt::MoveAction);
}

void CRealPlayWidget::onChangeWindow(int source, int target)
{
    // A window number from a drop outside the live windows moves nothing.
    if (source == target || !isLiveWindow(source) || !isLiveWindow(target))
        return;
    // Both entries are copied before anything stops, because stopping releases the windows and
    // their contents could no longer be looked up.
    CGlobalData *data = CGlobalData::Instance();
    PlayWindowInfo from;
    PlayWindowInfo to;
    const bool hadSource = data->findWindowInfo(source, &from);
    const bool hadTarget = data->findWindowInfo(target, &to);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // Both windows are emptied before either channel starts again, so no channel has to start in a
    // window that is still occupied. If window 2 plays and window 3 is empty, only the start in
    // window 3 follows and window 2 is left empty.
    facade->stopPreviewByWnd(source, 0);
    facade->stopPreviewByWnd(target, 0);
    if (hadSource)
        facade->startPreview(from.device, from.channel, target, from.stream);
    if (hadTarget)
        facade->startPreview(to.device, to.channel, source, to.stream);
}

// Opens a whole device from the active window onwards. The memory limit is worked out before the
// device's running channels are stopped, so a refusal leaves them playing.
void CRealPlayWidget::onPlayDevice(long device, int stream, int kind)
{
    if (tourRefused())
        return;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    int n = facade->countAvailableChannels(device);
    if (kind == 0)
        fitWindowMode(n);
    // Each channel is reckoned at 10 MB for stream 1 and 40 MB otherwise. The number allowed is
    // the smaller result of two estimates, the measured process memory and the sum over open
    // windows: 400 MB left allows 40 channels at stream 1 but 10 at stream 0.
    const int per = stream == 1 ? 10 : 40;
    const int byFigure = (kMemoryBudgetMB - int(memoryMB())) / per;
    const int byWindows = (kMemoryBudgetMB - getPlayWndMemery()) / per;
    const int limit = qMin(byFigure, byWindows);
    if (limit < 1) {
        showFancyMessage(tr("The remaining memory is not enough to open all channels of the device!"));
        return;
    }
    if (limit < n) {
        n = limit;
        showFancyMessage(tr("The remaining memory is not enough to open all channels of the device!"));
    }
    facade->stopPreviewAllChannels(device);
    // Read after fitWindowMode may have enlarged the grid, so the opening can use the new windows.
    const int shown = getWindowMode();
    const int used = facade->startPreviewAllChannels(device, m_activeWindow, m_base, n, stream, shown);
    // Moves on to the window after the last one used, but not past the grid. With base 0, active
    // window 2 and 4 windows used, a grid of 9 gives window 6 and a grid of 4 gives window 3.
    if (used > 0)
        setActiveWindow(qMin(m_activeWindow + used, m_base + shown - 1));
}

// Estimates memory from the window table with the same 40 and 10 MB as the limits above. Three
// windows at stream 0 and two at stream 1 count as 140 MB, even while their pictures are still
// starting and the process figure has not risen yet.
int CRealPlayWidget::getPlayWndMemery() const
{
    int total = 0;
    CGlobalData *data = CGlobalData::Instance();
    for (int window = 0; window < 64; ++window) {
        PlayWindowInfo entry;
        if (data->findWindowInfo(window, &entry))
            total += entry.stream == 0 ? 40 : 10;
    }
    return total;
}

// The device filter has to match the one in onAutoRealPlayByGroup; if they differed, the grid
// would be sized for channels that are not opened, or too small for those that are.
int CRealPlayWidget::countChannelsToOpen(long group, int stream)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    int total = 0;
    for (const Tesra_DeviceInfo &info : facade->readGroupDevices(int(group))) {
        if (info.LoginHandle > 0 && (stream == 1 || !(info.LoginType == 2 && info.LinkFlag == 0)))
            total += facade->countAvailableChannels(info.DeviceID);
    }
    return total;
}

// The device models are consulted only on the GUI thread. Elsewhere, or before the models exist,
// the device record decides by range: with 4 analog and 2 digital channels, 0 to 5 count as
// openable and 6 does not. It uses no page state, so the callback given to the facade can call it
// without a page.
bool CRealPlayWidget::channelOpenable(long device, int channel)
{
    CModelManager *models = CModelManager::Peek();
    if (models && QThread::currentThread() == qApp->thread())
        return models->isChannelAvailable(device, channel) != 0;
    Tesra_DeviceInfo info = blankDevice();
    if (!CGlobalLogic::Peek() || CGlobalLogic::Peek()->getDeviceInfo(device, &info) <= 0)
        return false;
    return channel >= 0 && channel < info.AnalogChan + info.DigitalChan;
}

// The count may exceed the present grid, which lets a caller ask how many windows a larger layout
// would offer. The result is in ascending order and stops at the page's 64 windows.
QList<int> CRealPlayWidget::freeWindows(int count) const
{
    QList<int> free;
    CGlobalData *data = CGlobalData::Instance();
    for (int window = m_base; window < m_base + count && window < m_base + 64; ++window) {
        PlayWindowInfo entry;
        if (!data->findWindowInfo(window, &entry))
            free.append(window);
    }
    return free;
}

// Uses the same estimate as onPlayDevice, but returns a number from 0 to n and shows the message
// itself when it cuts. With 90 MB left at stream 0, a device of 8 channels gives 2 after a
// message.
int CRealPlayWidget::deviceOpenLimit(int n, int stream)
{
    const int per = stream == 1 ? 10 : 40;
    const int byFigure = (kMemoryBudgetMB - int(memoryMB())) / per;
    const int byWindows = (kMemoryBudgetMB - getPlayWndMemery()) / per;
    const int limit = qMin(byFigure, byWindows);
    if (limit < n)
        showFancyMessage(tr("The remaining memory is not enough to open all channels of the device!"));
    return qMax(0, qMin(limit, n));
}

// Returns how many openings it asked for. lastWindow is written only when a channel is opened, so
// a value from an earlier device survives a device that opens nothing.
int CRealPlayWidget::openInFreeWindows(long device, int stream, int *lastWindow)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Tesra_DeviceInfo info;
    if (!readDevice(device, &info))
        return 0;
    const int limit = deviceOpenLimit(facade->countAvailableChannels(device), stream);
    const int channels = info.AnalogChan + info.DigitalChan;
    int opened = 0;
    CGlobalData *data = CGlobalData::Instance();
    for (int c = 0; c < channels && opened < limit; ++c) {
        PlayWindowInfo playing;
        // Channels that cannot be opened or already play in some window are passed over without
        // using up the limit, so a running picture is neither restarted nor shown twice.
        if (!channelOpenable(device, c) || data->findWindowByChannel(int(device), c, &playing))
            continue;
        // Looked up each time: the event passes below may run other openings.
        const QList<int> free = freeWindows(getWindowMode());
        if (free.isEmpty())
            break;
        facade->startPreview(device, c, free.first(), stream);
        if (lastWindow)
            *lastWindow = free.first();
        ++opened;
        // Spread the requests as a whole device's opening does.
        QThread::msleep(10);
        // Slots may run inside this call and open or close windows or change the grid. Window data
        // read before it must not be reused in the next round.
        QCoreApplication::processEvents();
    }
    return opened;
}

// Prefers the first free window, so the operator's next opening replaces nothing. On a full page
// the last window opened becomes active, and -1 means nothing was opened and leaves the active
// window as it is.
void CRealPlayWidget::activateAfterOpening(int lastWindow)
{
    const QList<int> free = freeWindows(getWindowMode());
    if (!free.isEmpty())
        setActiveWindow(free.first());
    else if (lastWindow >= 0)
        setActiveWindow(lastWindow);
}

void CRealPlayWidget::onAutoRealPlayByGroup(long group, int stream)
{
    if (tourRefused())
        return;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    std::vector<Tesra_DeviceInfo> devices = facade->readGroupDevices(int(group));
    if (devices.size() > 512)
        devices.resize(512);
    // The device ids are fixed here, before the loops below, whose openings let other events run
    // and could see the group change.
    std::vector<long> chosen;
    for (const Tesra_DeviceInfo &info : devices) {
        if (info.LoginHandle > 0 && (stream == 1 || !(info.LoginType == 2 && info.LinkFlag == 0)))
            chosen.push_back(info.DeviceID);
    }
    // The group's channels open again: the windows they hold now are free for
    // them, and the free windows of the page fill before the grid grows.
    for (long device : chosen)
        facade->stopPreviewAllChannels(device);
    // Counted after the group's own channels were stopped, so the windows they held are part of
    // the free ones compared with this number.
    const int needed = countChannelsToOpen(group, stream);
    const int shown = getWindowMode();
    if (freeWindows(shown).size() < needed) {
        int layout = 64;
        for (int candidate : liveexchange::kLayouts) {
            // The first table entry that fits is taken, which is the smallest only while the table
            // is in ascending order. If 2 windows of a grid of 4 are held by other devices and 5
            // are needed, the layout must have at least 7 windows; 64 is used when no entry fits.
            if (candidate > shown && freeWindows(candidate).size() >= needed) {
                layout = candidate;
                break;
            }
        }
        Q_EMIT emitChangeWindowMode(layout);
    }
    int lastWindow = -1;
    for (long device : chosen) {
        openInFreeWindows(device, stream, &lastWindow);
        QThread::msleep(50);
    }
    activateAfterOpening(lastWindow);
}

// Opens the logged-in devices of the groups at stream 1. Each onPlayDevice call starts at the
// active window and moves it on, so devices follow one another through the grid, which grows as
// needed; at most 128 groups and 512 devices of each are taken.
void CRealPlayWidget::onAutoRealPlayDevice()
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    std::vector<Tesra_DeviceGroupInfo> groups = facade->readGroups();
    if (groups.size() > 128)
        groups.resize(128);
    for (const Tesra_DeviceGroupInfo &group : groups) {
        std::vector<Tesra_DeviceInfo> devices = facade->readGroupDevices(group.ID);
        if (devices.size() > 512)
            devices.resize(512);
        for (const Tesra_DeviceInfo &info : devices) {
            if (info.LoginHandle > 0)
                onPlayDevice(info.DeviceID, 1, 0);
        }
    }
}

void CRealPlayWidget::onAutoRealPlayDevice(long device)
{
    // A returning device's channels that play nowhere (a resumed layout may
    // have reopened some) take the free windows of the page; the windows
    // open already stay as they are, and the grid keeps its size.
    if (tourRefused())
        return;
    int lastWindow = -1;
    if (openInFreeWindows(device, 1, &lastWindow) > 0)
        activateAfterOpening(lastWindow);
}

// ---- Window count

void CRealPlayWidget::fitWindowMode(int n)
{
    // The old size is kept because the signal below changes the grid at once, and the last test
    // needs to know where the old grid ended.
    const int shown = getWindowMode();
    if (m_activeWindow + n < m_base + shown)
        return;
    int layout = 64;
    for (int candidate : liveexchange::kLayouts) {
        // The layout must reach as far as n windows counted from the active one. With base 0,
        // active window 2 and n = 4, the first entry of at least 6 is chosen; 64 remains when no
        // entry is large enough.
        if (candidate + m_base >= m_activeWindow + n) {
            layout = candidate;
            break;
        }
    }
    Q_EMIT emitChangeWindowMode(layout);
    PlayWindowInfo entry;
    // If the active window was the last of the old grid and is still occupied, the first window
    // added is used, so its picture is not replaced: in a grid of 4, active window 3 becomes 4.
    if (m_activeWindow - m_base == shown - 1 && shown < 64
        && CGlobalData::Instance()->findWindowInfo(m_activeWindow, &entry)) {
        setActiveWindow(m_activeWindow + 1);
    }
}

// Requests for fewer windows than are shown are ignored, so this path can enlarge the grid but not
// hide running pictures.
void CRealPlayWidget::onChangeWndMode(int n)
{
    if (n < getWindowMode())
        return;
    Q_EMIT emitChangeWindowMode(liveexchange::layoutFor(n));
}

void CRealPlayWidget::onChangeWindowMode(int n)
{
    Q_EMIT emitChangeWindowMode(n);
    // The zoom slider goes with a single window. The query does not show it directly:
    // DealWithJsonValue does so when the answer arrives. A larger grid hides it.
    if (n == 1) {
        qCDebug(lcVistrelLive) << "onGetScaleConfig while ChangeWindowMode";
        PlayWindowInfo entry;
        if (CGlobalData::Instance()->findWindowInfo(m_activeWindow, &entry))
            onGetOpSensor(entry.device, m_activeWindow - m_base);
    } else {
        qCDebug(lcVistrelLive) << "onChangeWindowMode hide the slider";
        m_display->showScaleSlider(0, false);
    }
}

// ---- Windows whose device went offline

void CRealPlayWidget::onWindowOffline(long device, int channel, int window, int)
{
    if (window < m_base || window >= m_base + 64)
        return;
    // A window is listed in m_offline or in m_videoLost but not in both. Offline wins: it removes
    // the lost entry here, and onWindowVideoLost ignores a window already marked offline.
    m_videoLost.remove(window);
    m_offline.insert(window, qMakePair(device, channel));
    showOfflineMark(window);
}

void CRealPlayWidget::onWindowVideoLost(long device, int channel, int window)
{
    // The window stays open: the picture it last showed is not the scene now.
    if (window < m_base || window >= m_base + 64 || m_offline.contains(window)
        || !CGlobalLogic::Instance()->isWindowPlaying(window))
        return;
    m_videoLost.insert(window, qMakePair(device, channel));
    showWindowMark(window, device, channel, tr("Video Lost"));
}

void CRealPlayWidget::onWindowClosed(int window)
{
    // The display has just cleared the window; one waiting for its device
    // gets its title back, one waiting for its stream is closed.
    if (m_offline.contains(window))
        showOfflineMark(window);
    else if (m_videoLost.remove(window) > 0)
        clearOfflineMark(window);
}

void CRealPlayWidget::onWindowShown(int window, long)
{
    // The removals are added, not joined with a logical or, so that both tables are cleaned even
    // when the first one already had an entry.
    if (m_offline.remove(window) + m_videoLost.remove(window) > 0)
        clearOfflineMark(window);
}

// A removed device has no picture to wait for, so its marks go from both tables and from the
// windows.
void CRealPlayWidget::forgetOfflineDevice(long device)
{
    for (QHash<int, QPair<long, int>> *marked : { &m_offline, &m_videoLost }) {
        for (auto it = marked->begin(); it != marked->end();) {
            if (it.value().first == device) {
                // The window number is read from the iterator before erase makes it invalid; erase
                // then returns the next entry, which is why the loop advances only in the other
                // branch.
                clearOfflineMark(it.key());
                it = marked->erase(it);
            } else {
                ++it;
            }
        }
    }
}

void CRealPlayWidget::showOfflineMark(int window)
{
    // Callers make sure the window is listed; for a missing entry value() would give device 0 and
    // channel 0.
    const auto entry = m_offline.value(window);
    showWindowMark(window, entry.first, entry.second, tr("Offline"));
}

// Does nothing when the window has no handle or the device can no longer be read. Channel numbers
// are shown from 1 with two digits, so channel 2 of a device named Gate appears as "Gate_CH03
// (Offline)".
void CRealPlayWidget::showWindowMark(int window, long device, int channel, const QString &word)
{
    void *handle = m_display->panel()->getWndHandle(window - m_base);
    Tesra_DeviceInfo info;
    if (!handle || !readDevice(device, &info))
        return;
    // The title the window had while it played, as the display writes it.
    const QString title = QStringLiteral("%1_CH%2 (%3)")
                              .arg(QString::fromUtf8(info.Name, int(strnlen(info.Name, sizeof info.Name))))
                              .arg(channel + 1, 2, 10, QLatin1Char('0'))
                              .arg(word);
    m_display->panel()->setWndTitle(handle, title);
    m_display->panel()->showWndMessage(handle, title);
}

// Removes only the message over the window; the title is not touched, because a newly shown
// picture may already have set its own.
void CRealPlayWidget::clearOfflineMark(int window)
{
    if (void *handle = m_display->panel()->getWndHandle(window - m_base))
        m_display->panel()->showWndMessage(handle, QString());
}

// ---- Stopping, record, capture, sound

void CRealPlayWidget::onStopRealPlay(long device, int channel)
{
    PlayWindowInfo entry;
    if (CGlobalData::Instance()->findWindowByChannel(int(device), channel, &entry))
        CGlobalLogic::Instance()->stopPreview(device, channel);
}

void CRealPlayWidget::onStopVideo(int window)
{
    setActiveWindow(window);
    CGlobalLogic::Instance()->stopPreviewByWnd(m_activeWindow, 0);
}

void CRealPlayWidget::onStopDevice(long device)
{
    CGlobalLogic::Instance()->stopPreviewAllChannels(device);
}

void CRealPlayWidget::closeAllVideo(int base)
{
    // The signal carries the base of the page meant. Other pages keep their videos but still go
    // back to their first window.
    if (base == m_base)
        m_display->closeAllVideo();
    setActiveWindow(m_base);
}

// Shared first step of capture, record and sound: the position becomes the active window, and the
// command then uses m_activeWindow. A false return for a negative position keeps the command from
// going to whichever window was active before.
bool CRealPlayWidget::activatePosition(int position)
{
    if (position < 0)
        return false;
    setActiveWindow(position + m_base);
    return true;
}

void CRealPlayWidget::onCapture(int position)
{
    if (activatePosition(position))
        CGlobalLogic::Instance()->captureByWnd(m_activeWindow, 0, QString());
}

void CRealPlayWidget::onStartRecord(int position)
{
    if (activatePosition(position))
        CGlobalLogic::Instance()->startRecordByWnd(m_activeWindow);
}

void CRealPlayWidget::onStopRecord(int position)
{
    if (activatePosition(position))
        CGlobalLogic::Instance()->stopRecordByWnd(m_activeWindow);
}

void CRealPlayWidget::onOpenSound(int position)
{
    if (activatePosition(position))
        CGlobalLogic::Instance()->openSound(m_activeWindow);
}

void CRealPlayWidget::onCloseSound(int position)
{
    if (activatePosition(position))
        CGlobalLogic::Instance()->closeSound(m_activeWindow);
}

void CRealPlayWidget::onUpdateRecordStatus(long, int, int window, bool recording)
{
    // Every page hears every window's record state; only its own are shown.
    const int position = window - m_base;
    if (position >= 0 && position < 64)
        m_display->setRecordStatus(position, recording);
}

void CRealPlayWidget::onChangeFishMode(int window, int mode)
{
    CGlobalLogic::Instance()->setFishEyeMode(window, mode);
}

void CRealPlayWidget::onSelectChannel(long device, int channel)
{
    PlayWindowInfo entry;
    // The channel may be playing on another page, so its window is checked against this page's 64
    // before it becomes active; without that, setActiveWindow would jump to the first window.
    if (device > 0 && CGlobalData::Instance()->findWindowByChannel(int(device), channel, &entry)
        && entry.window >= m_base && entry.window < m_base + 64) {
        setActiveWindow(entry.window);
    }
}

void CRealPlayWidget::onMaximizeWindow()
{
    Q_EMIT emitMaximizeWindow(true);
}

void CRealPlayWidget::onNormalWindow()
{
    Q_EMIT emitMaximizeWindow(false);
}

void CRealPlayWidget::onToggleDeviceTree()
{
    // isHidden tells whether the tree itself was hidden. isVisible would also be false while the
    // whole page is not on screen.
    m_deviceTree->setVisible(m_deviceTree->isHidden());
}

void CRealPlayWidget::onShowFishEyeEnable(int, long, int) { }

void CRealPlayWidget::onShowPlatePictrue(long, int, int, QString, QByteArray, QString) { }

void CRealPlayWidget::onShowAiFaceInfo(
    int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int)
{ }

// ---- Show and hide

void CRealPlayWidget::showEvent(QShowEvent *event)
{
    CDropWidget::showEvent(event);
    Q_EMIT emitUpdateTourTaskList();
    // Pairs with the call in hideEvent that passes 0 for the same range; keep the two ranges equal
    // when changing either.
    CGlobalLogic::Instance()->setPlayRenderStatus(m_base, m_base + 64, 1);
    // Sensor answers that arrive while the page is hidden are dropped, so an enlarged window is
    // queried again to bring its slider up to date.
    if (oneWindowEnlarged()) {
        qCDebug(lcVistrelLive) << "onGetScaleConfig while show the window";
        PlayWindowInfo entry;
        if (CGlobalData::Instance()->findWindowInfo(m_activeWindow, &entry))
            onGetOpSensor(entry.device, m_activeWindow - m_base);
    }
}

void CRealPlayWidget::hideEvent(QHideEvent *event)
{
    CDropWidget::hideEvent(event);
    // A page can also be hidden during shutdown, when the facade may no longer exist, hence Peek
    // and the test.
    if (CGlobalLogic *facade = CGlobalLogic::Peek())
        facade->setPlayRenderStatus(m_base, m_base + 64, 0);
}

// ---- Device exchanges: requests and their buffers

void CRealPlayWidget::sendJsonRequest(std::unique_ptr<CLiveJsonRequest> request, long device, int channel, bool write)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // The book owns the request from here on, and the address of its record is the key by which
    // the answer finds it. It is entered before posting, so an answer cannot arrive for an unknown
    // record.
    NamedJsonRequest *record = m_requests->addJson(std::move(request))->record();
    const int size = CLiveJsonRequest::recordSize();
    const int posted = write ? facade->setDeviceConfig(device, channel, kJsonCommand, record, size)
                             : facade->getDeviceConfig(device, channel, kJsonCommand, record, size, -1);
    // A request that was not posted gets no answer.
    if (posted <= 0)
        m_requests->takeJson(record);
}

// Command numbers include the page index, so an answer reaches the branch of the page that asked:
// index 2 uses 502 for the region and 506 for the volume. The two groups stay apart only for
// indexes 0 to 3, because 504 is already the volume of index 0.
void CRealPlayWidget::requestRegion(long device, int channel)
{
    char *buffer = m_requests->addBuffer(liveexchange::kRegionRecordSize);
    if (CGlobalLogic::Instance()->getDeviceConfig(
            device, channel, 500 + pageIndex(), buffer, liveexchange::kRegionRecordSize, -1)
        <= 0) {
        m_requests->takeBuffer(buffer);
        // No answer will come: the next window is chosen now.
        selectFreeWindow();
    }
}

// Works like requestRegion, except that a request that cannot be posted shows zeros, so the
// sliders do not keep the values of another channel.
void CRealPlayWidget::requestVolume(long device, int channel)
{
    char *buffer = m_requests->addBuffer(kVolumeSize);
    if (CGlobalLogic::Instance()->getDeviceConfig(device, channel, 504 + pageIndex(), buffer, kVolumeSize, -1) <= 0) {
        m_requests->takeBuffer(buffer);
        clearVolume();
    }
}

// No buffer goes along, so nothing is entered in the request book and no answer has to be matched.
// For device type 2 the request goes to channel -1 instead of the window's channel.
void CRealPlayWidget::refreshAbilities(long device, int channel, int deviceType)
{
    CGlobalLogic::Instance()->getDeviceConfig(device, deviceType == 2 ? -1 : channel, kAbilityCommand, nullptr, 0, -1);
}

void CRealPlayWidget::clearVolume()
{
    const char zero[kVolumeSize] = {};
    m_toolBar->setVolumeConfig(zero);
}

// ---- PTZ and two-lens zoom

void CRealPlayWidget::onPTZControl(int command, int value)
{
    // The PTZ command goes to the active window: its camera's flip and mirror
    // flags turn the directions, whatever window answered last.
    long ptzDevice = m_pendingDevice;
    int ptzChannel = m_pendingChannel;
    PlayWindowInfo active;
    if (CGlobalData::Instance()->findWindowInfo(m_activeWindow, &active)) {
        ptzDevice = active.device;
        ptzChannel = active.channel;
    }
    Tesra_DeviceInfo info;
    // The channel is used as an index into the flip and mirror flags, so it must lie in 0 to 63;
    // outside that range, or with an unreadable device, the directions are not turned.
    const bool known = ptzChannel >= 0 && ptzChannel < 64 && readDevice(ptzDevice, &info);
    // Flip matters for commands 0 and 1 and mirror for 2 and 3; other commands pass unchanged by
    // either flag.
    const bool flip = known && (command == 0 || command == 1) && info.Flip[ptzChannel] != 0;
    const bool mirror = known && (command == 2 || command == 3) && info.Mirror[ptzChannel] != 0;
    if (flip)
        qCDebug(lcVistrelLive) << "IPC FlipOperation";
    if (mirror)
        qCDebug(lcVistrelLive) << "IPC MirrorOperation";
    // Command 24 carries no movement: it stores the speed that later PTZ commands and zoom steps
    // use.
    if (command == 24) {
        m_ptzSpeed = value;
        return;
    }
    const liveexchange::PtzMapping mapped = liveexchange::mapPtzCommand(command, value, flip, mirror);
    if (!mapped.send)
        return;
    // Commands 8 and 9 change the zoom. They are checked against the pending device and channel,
    // since that is where sendZoomRequest sends its requests.
    if (command == 8 || command == 9) {
        Tesra_DeviceInfo again;
        const bool read = readDevice(m_pendingDevice, &again);
        const bool twoLens = read && m_pendingChannel >= 0 && m_pendingChannel < 64 && again.TwoLens[m_pendingChannel];
        const int type = read ? again.DeviceType : 0;
        // A two-lens channel, or a device whose type is not 2, is zoomed by repeated scale
        // requests. The rest fall through to an ordinary PTZ command. A device that cannot be read
        // counts as type 0 and so takes the timer path.
        if (twoLens || type != 2) {
            // Stopped before anything else, so a repeated press cannot leave two timers running. A
            // non-zero mapped value then ends the zoom here, and zero starts a new one.
            stopZoomTimer();
            if (mapped.value != 0)
                return;
            m_zoomDirection = command;
            m_maxZoomTimes = 7;
            // The first step is taken at once and the timer adds one every 400 ms, so a press held
            // for one second gives steps at 0, 400 and 800 ms.
            zoomTimerStep();
            m_zoomTimer = startTimer(400);
            return;
        }
    }
    CGlobalLogic::Instance()->sendPTZCommand(m_activeWindow, mapped.command, m_ptzSpeed, mapped.value);
}

// Packs three values into one number, eight bits apart: 1, 5 and 10 give 1 + 1280 + 655360 =
// 656641. The first two must stay within 0 to 255, or they run into the next field.
void CRealPlayWidget::onCruiseControl(int command, int b, int c, int d)
{
    onPTZControl(command, b | (c << 8) | (d << 16));
}

// -1 stands for no timer, which makes repeated calls harmless and lets timerEvent compare ids
// without a further test.
void CRealPlayWidget::stopZoomTimer()
{
    if (m_zoomTimer >= 0) {
        killTimer(m_zoomTimer);
        m_zoomTimer = -1;
    }
}

void CRealPlayWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_zoomTimer)
        zoomTimerStep();
    else
        CDropWidget::timerEvent(event);
}

void CRealPlayWidget::zoomTimerStep()
{
    // zoomStep overwrites m_zoomTimes, and the request needs both the old and the new value. When
    // zoomStep refuses the step, nothing is sent and the slider does not move.
    const float previous = m_zoomTimes;
    if (!liveexchange::zoomStep(m_zoomDirection, m_ptzSpeed, float(m_maxZoomTimes), &m_zoomTimes))
        return;
    // m_zoomTimes already holds the new value, so if the slider reports the change back,
    // onSetScaleTwoLensTimes sees an equal value and sends no second request.
    m_display->setSliderValue(m_activeWindow - m_base, m_zoomTimes);
    sendZoomRequest(m_streamType, previous, m_zoomTimes);
}

// The position argument is unused: the channel and the stream come from the active window. An
// empty active window ends the query after the pending device has been set.
void CRealPlayWidget::onGetOpSensor(long device, int)
{
    Tesra_DeviceInfo info;
    if (!readDevice(device, &info))
        return;
    m_pendingDevice = device;
    PlayWindowInfo entry;
    if (!CGlobalData::Instance()->findWindowInfo(m_activeWindow, &entry))
        return;
    m_pendingChannel = entry.channel;
    const bool twoLens = entry.channel >= 0 && entry.channel < 64 && info.TwoLens[entry.channel] != 0;
    // Devices of type 2 are asked only for a channel with two lenses, and then on channel -1;
    // other types are asked on the window's own channel.
    if (info.DeviceType == 2 && !twoLens)
        return;
    // For a window playing stream 1 the text is [{"StreamType": 1}].
    const QByteArray text = QByteArray("[{\"StreamType\": ") + QByteArray::number(entry.stream) + "}]";
    sendJsonRequest(std::make_unique<CLiveJsonRequest>(kSensorGet, kSensorGetId, text), device,
        info.DeviceType == 2 ? -1 : entry.channel, false);
}

// Applies a sensor answer to the page's stream and zoom and returns 1; a different name or text
// that cannot be parsed returns 0 and changes nothing.
int CRealPlayWidget::DealWithJsonValue(const QString &json, const char *name, int deviceType)
{
    qCDebug(lcVistrelLive) << "OPSensorGet " << json;
    if (!name || std::strcmp(name, kSensorGet) != 0)
        return 0;
    liveexchange::SensorAnswer answer;
    if (!liveexchange::parseSensorAnswer(json.toUtf8(), deviceType, &answer))
        return 0;
    m_streamType = answer.streamType;
    m_zoomTimes = answer.times;
    // An answer for stream 0 first sends a request for stream 1 and then one for its own. With
    // times 3 and timesOri 1 these are stream 1 from 1 to 0, then stream 0 from 3 to 3.
    if (m_streamType == 0)
        SetScaleTwoLensTimes_Ex(1, answer.timesOri, 0);
    SetScaleTwoLensTimes_Ex(m_streamType, m_zoomTimes, m_zoomTimes);
    // The slider is shown only now that its value is known, and only if the window is still
    // enlarged when the answer arrives.
    if (oneWindowEnlarged()) {
        const int position = m_activeWindow - m_base;
        m_display->showScaleSlider(position, true);
        m_display->setSliderValue(position, m_zoomTimes);
        qCDebug(lcVistrelLive) << "StreamType:" << m_streamType << "------------Times:" << m_zoomTimes;
    }
    return 1;
}

void CRealPlayWidget::onSetScaleTwoLensTimes(float times)
{
    // An exact comparison is enough, because it is meant to catch the very value the page has just
    // set on the slider.
    if (times == m_zoomTimes)
        return;
    const float previous = m_zoomTimes;
    m_zoomTimes = times;
    SetScaleTwoLensTimes_Ex(m_streamType, previous, times);
}

void CRealPlayWidget::SetScaleTwoLensTimes_Ex(int stream, float previous, float times)
{
    sendZoomRequest(stream, previous, times);
}

void CRealPlayWidget::sendZoomRequest(int stream, float previous, float times)
{
    const QByteArray text = liveexchange::zoomRequestText(stream, previous, times);
    qCDebug(lcVistrelLive) << "OPScaleTimesSwitch" << text;
    Tesra_DeviceInfo info;
    const bool known = readDevice(m_pendingDevice, &info);
    // As in onGetOpSensor, type 2 is addressed on channel -1. If the device cannot be read, the
    // pending channel is used.
    const int channel = known && info.DeviceType == 2 ? -1 : m_pendingChannel;
    sendJsonRequest(
        std::make_unique<CLiveJsonRequest>(kScaleSwitch, kScaleSwitchId, text), m_pendingDevice, channel, true);
}

void CRealPlayWidget::onUpdateScaleSliderPos()
{
    if (oneWindowEnlarged())
        m_display->updateScaleSliderPos(m_activeWindow - m_base);
}

// Every playing window reports here, but only the enlarged active one matters. Apart from -1 and
// 2, which are ignored, the status is taken as the number of the stream now playing.
void CRealPlayWidget::onUpdateRealPlayStatus(long device, int channel, int status)
{
    if (status == -1 || status == 2 || !oneWindowEnlarged())
        return;
    PlayWindowInfo entry;
    if (!CGlobalData::Instance()->findWindowInfo(m_activeWindow, &entry) || entry.channel != channel
        || entry.device != device) {
        return;
    }
    m_streamType = status;
    qCDebug(lcVistrelLive) << "onGetScaleConfig while open video";
    onGetOpSensor(device, m_activeWindow - m_base);
}

// ---- Answers

void CRealPlayWidget::onGetDevConfig(long device, int channel, int command, const char *data, int length, int result)
{
    if (command == kJsonCommand) {
        // Taken from the book before any other test, so the buffer is released even when the
        // answer is then dropped. Null means the buffer belongs to another page or caller.
        std::unique_ptr<CLiveJsonRequest> request = m_requests->takeJson(data);
        // An answer is of use only while the page is visible and its device is still the pending
        // one; otherwise it would set the zoom of a window the operator has already left.
        if (!request || !isVisible() || request->name() != QLatin1String(kSensorGet) || device != m_pendingDevice)
            return;
        Tesra_DeviceInfo info;
        const int type = readDevice(device, &info) ? info.DeviceType : 0;
        if (result < 0) {
            qCDebug(lcVistrelLive) << "hide the slider while getconfig error";
            m_display->showScaleSlider(m_activeWindow - m_base, false);
            // Result -3 from a device whose type is not 2 just hides the slider; any other error
            // is shown as well.
            if (!(result == -3 && type != 2))
                showFancyMessage(CGlobalLogic::errorText(result));
            return;
        }
        DealWithJsonValue(QString::fromLocal8Bit(request->answerText()), kSensorGet, type);
        return;
    }
    if (command == 500 + pageIndex()) {
        // The unique_ptr frees the buffer on every way out of this branch, so detectRegion must
        // not keep a pointer into it.
        std::unique_ptr<char[]> buffer = m_requests->takeBuffer(data);
        if (!buffer)
            return;
        QRect rect;
        // Hide clears the rectangle and Draw replaces it; with any other outcome the window is
        // left as it is.
        const liveexchange::RegionResult region = result < 1
            ? liveexchange::RegionResult::Hide
            : liveexchange::detectRegion(buffer.get(), length, channel, &rect);
        if (region == liveexchange::RegionResult::Hide)
            m_display->setSelectRegion(m_activeWindow, 0, 0, 0, 0);
        else if (region == liveexchange::RegionResult::Draw)
            m_display->setSelectRegion(m_activeWindow, rect.x(), rect.y(), rect.width(), rect.height());
        selectFreeWindow();
        return;
    }
    if (command == 504 + pageIndex()) {
        std::unique_ptr<char[]> buffer = m_requests->takeBuffer(data);
        if (!buffer)
            return;
        // The buffer is used only when the answer covers the whole volume record; a shorter one is
        // treated like a failure and shows zeros.
        if (result >= 1 && length >= kVolumeSize)
            m_toolBar->setVolumeConfig(buffer.get());
        else
            clearVolume();
    }
}

void CRealPlayWidget::onDeviceJsonConfigSaved(long, int, int command, const char *data, int, int result)
{
    if (command != kJsonCommand)
        return;
    // Taking the request back frees it in every case. A successful scale switch needs no message,
    // so only an error on a visible page is reported.
    std::unique_ptr<CLiveJsonRequest> request = m_requests->takeJson(data);
    if (request && isVisible() && request->name() == QLatin1String(kScaleSwitch) && result < 0)
        showFancyMessage(CGlobalLogic::errorText(result));
}

void CRealPlayWidget::onDeviceConfigSaved(long device, int channel, int command, int result)
{
    if (command == 504 + pageIndex()) {
        // This signal carries no buffer address, so a write is recognised by device, channel and
        // command. An answer to a write this page did not make is not reported.
        if (!m_requests->takeWrite(device, channel, command))
            return;
        if (result > 0)
            showFancyMessage(tr("Save Success !"));
        else
            showFancyMessage(QStringLiteral("%1 nRet=%2").arg(tr("Save Fail")).arg(result));
        return;
    }
    if (command == kRestoreCommand && channel == kRestoreChannel) {
        auto it = m_restores.find(device);
        if (it == m_restores.end())
            return;
        // The counter allows several restores of one device at a time: after two requests the
        // first answer leaves 1 and the second removes the entry.
        if (--it.value() <= 0)
            m_restores.erase(it);
        // Result -4 is handled like success: the operator is told to search for the device again,
        // and it is logged out.
        if (result > 0 || result == -4) {
            showFancyMessage(tr("Reset Config Success,Please search or readd the device!"));
            onLogoutDevice(device);
        } else {
            showFancyMessage(QStringLiteral("%1 %2").arg(tr("Reset Fail"), CGlobalLogic::errorText(result)));
        }
    }
}

// Picks the first free window of the shown grid. If the grid is full, or one window is enlarged,
// the active window stays where it is.
void CRealPlayWidget::selectFreeWindow()
{
    if (oneWindowEnlarged())
        return;
    CGlobalData *data = CGlobalData::Instance();
    const int shown = getWindowMode();
    for (int position = 0; position < shown; ++position) {
        PlayWindowInfo entry;
        if (!data->findWindowInfo(m_base + position, &entry)) {
            setActiveWindow(m_base + position);
            // The window is known to be empty, so this clears the volume controls and posts no
            // request.
            onActiveWnd(position);
            return;
        }
    }
}

void CRealPlayWidget::onSaveValumeData()
{
    PlayWindowInfo entry;
    // An empty window is passed over before the right is checked, so the operator sees no refusal
    // when there is nothing to save.
    if (!CGlobalData::Instance()->findWindowInfo(m_activeWindow, &entry))
        return;
    if (!hasRight(3))
        return;
    const int command = 504 + pageIndex();
    // The book keeps its own copy until onDeviceConfigSaved takes it back, so the controls may
    // change while the library still works with the data. A write that could not be posted is
    // taken back at once.
    char *copy = m_requests->addWrite(entry.device, entry.channel, command, m_toolBar->volumeConfig(), kVolumeSize);
    if (CGlobalLogic::Instance()->setDeviceConfig(entry.device, entry.channel, command, copy, kVolumeSize) <= 0)
        m_requests->takeWrite(entry.device, entry.channel, command);
}

// ---- Tool bar functions, tours and views

void CRealPlayWidget::stopTourFromPage()
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    const int result = facade->stopTour();
    // The tour may have been started from another live page, so the link is cut on the registered
    // page and not on this one.
    if (QObject *page = facade->tourPage()) {
        if (auto *live = qobject_cast<CRealPlayWidget *>(page))
            disconnect(facade, &CGlobalLogic::tourChangeWindowMode, live, &CRealPlayWidget::emitChangeWindowMode);
    }
    facade->setTourPage(nullptr);
    // The tool bar is told the tour still runs when stopping it failed.
    Q_EMIT emitUpdateTourStatus(result <= 0);
}

void CRealPlayWidget::onTriggerFunction(int kind)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (kind == 0) {
        Q_EMIT emitMaximizeWindow(true);
        const int state = m_display->getWndMode();
        PlayWindowInfo entry;
        if ((state == 1 || state == 2) && CGlobalData::Instance()->findWindowInfo(m_activeWindow, &entry))
            onGetOpSensor(entry.device, m_activeWindow - m_base);
    } else if (kind == 1) {
        CAddViewProjectDlg dialog(this);
        connect(&dialog, &CAddViewProjectDlg::viewSaved, this, &CRealPlayWidget::onViewSaved);
        dialog.exec();
    } else if (kind == 2) {
        // The same button starts and stops the tour.
        if (facade->isTourRunning()) {
            stopTourFromPage();
            return;
        }
        // Group -1 means no particular group, and then the number of groups is counted; otherwise
        // the number of projects in that group. Zero resets the button, since no tour starts.
        const int group = m_toolBar->currentTourGroup();
        const int count = group == -1 ? facade->getTourGroupCount() : facade->getTourProjectsCountByGroupID(group);
        if (count == 0) {
            showFancyMessage(tr("No tour projects"));
            Q_EMIT emitUpdateTourStatus(false);
            return;
        }
        const int result = facade->startTour(m_base, group);
        // The previous page's link goes first. Without this, starting again from the same page
        // would connect twice and change the grid twice for each step.
        if (QObject *page = facade->tourPage()) {
            if (auto *live = qobject_cast<CRealPlayWidget *>(page))
                disconnect(facade, &CGlobalLogic::tourChangeWindowMode, live, &CRealPlayWidget::emitChangeWindowMode);
        }
        facade->setTourPage(this);
        // Queued delivery makes the grid change run from this page's event loop and not inside the
        // call that emitted the signal.
        connect(facade, &CGlobalLogic::tourChangeWindowMode, this, &CRealPlayWidget::emitChangeWindowMode,
            Qt::QueuedConnection);
        Q_EMIT emitUpdateTourStatus(result > 0);
    }
}

// Results -23 and -33 have their own messages; any other failure is not shown.
void CRealPlayWidget::onViewSaved(const QString &name)
{
    const int result = CGlobalLogic::Instance()->createViewProject(name.toLocal8Bit(), m_base, getWindowMode());
    if (result > 0)
        showFancyMessage(tr("View is added success"));
    else if (result == -23)
        showFancyMessage(tr("Add view error,no video"));
    else if (result == -33)
        showFancyMessage(tr("Add view error,name is exist"));
}

void CRealPlayWidget::onPlayView(int view)
{
    if (tourRefused())
        return;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // The view is read before any window stops, so a failed read leaves the page as it was.
    Tesra_ViewProjectInfo record {};
    if (facade->getViewProject(view, &record) <= 0) {
        showFancyMessage(tr("Read view info error"));
        return;
    }
    for (int window = m_base; window < m_base + 64; ++window)
        facade->stopPreviewByWnd(window, 0);
    // The grid takes the view's size before the channels open, so their windows are already shown
    // when the pictures arrive.
    Q_EMIT emitChangeWindowMode(record.WindowMode);
    for (int i = 0; i < 64; ++i) {
        const Tesra_ProjectWndInfo &entry = record.Wnd[i];
        // Entries are stored by position, so a view can be played on any page: entry 3 opens in
        // window 67 on a page with base 64.
        if (entry.Valid)
            startPreviewIn(entry.DeviceID, entry.Channel, m_base + i, entry.Stream);
    }
}

// ---- Talk

void CRealPlayWidget::onTalk(long device, int channel)
{
    CGlobalData *data = CGlobalData::Instance();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // Only one talk is recorded at a time. A second request for the same device and channel ends
    // it; a request for another channel stops the old talk and opens the new one.
    const int runningDevice = data->getTalkDevice();
    const int runningChannel = data->getTalkChannel();
    TalkInfo talk;
    if (data->findTalk(runningDevice, &talk)) {
        facade->stopTalk(runningDevice, runningChannel);
        data->setTalking(runningDevice, false);
        if (runningDevice == device && runningChannel == channel) {
            data->setTalkDevice(-1);
            data->setTalkChannel(-1);
            return;
        }
    }
    openTalk(device, channel);
}

// A device without a talk entry is skipped. The three values recorded here are what onTalk later
// reads to find the running talk, so they have to change together.
void CRealPlayWidget::openTalk(long device, int channel)
{
    CGlobalData *data = CGlobalData::Instance();
    TalkInfo talk;
    if (!data->findTalk(int(device), &talk))
        return;
    CGlobalLogic::Instance()->startTalk(device, channel);
    data->setTalking(int(device), true);
    data->setTalkDevice(int(device));
    data->setTalkChannel(channel);
}

// ---- Device commands of the tree's menu

// Reboot and restore: right 4, a device the library knows, and the operator's
// "Yes" to the question that names it.
bool CRealPlayWidget::confirmDeviceCommand(long device, const QString &question)
{
    // The right is checked first and refused with a message; an unknown device ends silently,
    // before the question could appear without a name.
    if (!hasRight(4))
        return false;
    Tesra_DeviceInfo info;
    if (!readDevice(device, &info))
        return false;
    const QString name = QString::fromLocal8Bit(info.Name, int(strnlen(info.Name, sizeof(info.Name))));
    return CMessageBox::question(m_display, tr("Prompt"), question + name + QStringLiteral(" ?"), tr("Yes"), tr("No"))
        == 0;
}

void CRealPlayWidget::onRebootDevice(long device)
{
    if (!confirmDeviceCommand(device, tr("Are you sure to restart device:")))
        return;
    const int result = CGlobalLogic::Instance()->rebootDevice(device);
    if (result < 0)
        showFancyMessage(CGlobalLogic::errorText(result));
}

void CRealPlayWidget::onResetConfig(long device)
{
    if (!confirmDeviceCommand(device, tr("Are you sure to restore device:")))
        return;
    // The library reads the block on its own thread until it has answered,
    // which may be after this page is gone: the block lives for the process.
    static std::array<char, kRestoreSize> block = [] {
        // Built once, on the first restore, and not written afterwards, so requests for several
        // devices can share it at the same time.
        std::array<char, kRestoreSize> made {};
        std::memset(made.data() + 3, 1, kRestoreSize - 3);
        return made;
    }();
    if (CGlobalLogic::Instance()->setDeviceConfig(device, kRestoreChannel, kRestoreCommand, block.data(), kRestoreSize)
        > 0) {
        // Counted only when the request was posted, because onDeviceConfigSaved takes one off for
        // each answer.
        ++m_restores[device];
    }
}

void CRealPlayWidget::onSynDeviceTime(long device)
{
    CGlobalLogic::Instance()->syncDeviceTime(device);
}

void CRealPlayWidget::onSyncDeviceTimeByGroup(long group)
{
    // Only the devices of the group: the library's iteration walks them all.
    CGlobalLogic *facade = CGlobalLogic::Instance();
    QList<int> devices;
    Tesra_DeviceInfo info = blankDevice();
    for (int more = facade->getFirstDevice(&info, int(group)); more > 0;
         more = facade->getNextDevice(&info, int(group))) {
        if (info.GroupID == group)
            devices.append(info.DeviceID);
    }
    // The walk through the devices is finished before the first synchronisation, since the events
    // handled in this loop may change the device list it would be walking.
    for (int device : qAsConst(devices)) {
        facade->syncDeviceTime(device);
        QCoreApplication::processEvents();
    }
}

void CRealPlayWidget::onDevAlarmOut(long device, int state)
{
    const int result = CGlobalLogic::Instance()->setAlarmOutput(device, state);
    if (result < 0)
        showFancyMessage(CGlobalLogic::errorText(result));
}

void CRealPlayWidget::onLoginDevice(long device)
{
    CGlobalLogic::Instance()->deviceLogin(device);
}

void CRealPlayWidget::onLogoutDevice(long device)
{
    CGlobalLogic::Instance()->deviceLogout(device);
}

void CRealPlayWidget::onRemoveGroup(long group)
{
    if (!hasRight(4))
        return;
    CGlobalLogic::Instance()->removeGroup(int(group));
}

// ---- Dialogs

void CRealPlayWidget::onNetDetect(long device)
{
    // The log area's tool, opened through the page factory.
    if (IPageHost *host = IPageHost::Instance())
        host->openDeviceTool(IPageHost::NetDetectTool, this, device);
}

void CRealPlayWidget::onStreamStatistics(long device)
{
    if (IPageHost *host = IPageHost::Instance())
        host->openDeviceTool(IPageHost::StreamStatisticsTool, this, device);
}

void CRealPlayWidget::onDealWithMenuFromWnd(int kind, long device, int channel, int)
{
    if (kind != 8)
        return;
    // Created on first use and kept for later calls, so it must be given its device and channel
    // anew each time.
    if (!m_colorDialog)
        m_colorDialog = new CVideoColorDlg(this);
    if (QScreen *screen = this->screen()) {
        const QRect area = screen->geometry();
        // The screen's own origin is added so that the dialog opens on the page's monitor: on a
        // screen that starts at x = 1920 and is 1920 wide, a dialog 400 wide is placed at 2680.
        m_colorDialog->move(area.x() + (area.width() - m_colorDialog->width()) / 2,
            area.y() + (area.height() - m_colorDialog->height()) / 2);
    }
    // Requested before exec, which does not return until the dialog closes; the answer can still
    // arrive meanwhile through the dialog's own event loop.
    m_colorDialog->requestVideoColor(device, channel);
    m_colorDialog->exec();
}

void CRealPlayWidget::onMultiLensJoin(int window)
{
    setActiveWindow(window);
    PlayWindowInfo entry;
    if (!CGlobalData::Instance()->findWindowInfo(m_activeWindow, &entry))
        return;
    if (!m_multiLensDialog)
        m_multiLensDialog = new CMultiLensJoinDlg(this);
    m_multiLensDialog->setDeviceInfo(entry.device, entry.channel);
    m_multiLensDialog->exec();
}

// ---- Sensor-alarm preview (nothing connects these yet)

void CRealPlayWidget::onRealPlaySensorAlarm(long device, int channel)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // m_sensorAlarm holds at most one entry, since each alarm removes the previous one before
    // adding its own. Its value is true when the channel was already playing before the alarm.
    if (!m_sensorAlarm.isEmpty()) {
        const auto first = m_sensorAlarm.begin();
        const QString key = first.key();
        const bool playedBefore = first.value();
        m_sensorAlarm.erase(first);
        const QStringList parts = key.split(QLatin1Char('_'));
        // A preview that the last alarm opened is closed, while one the operator had open stays.
        // Key and value were copied beforehand because erase makes the iterator invalid.
        if (!playedBefore && parts.size() == 2)
            facade->stopPreview(parts.at(0).toLong(), parts.at(1).toInt());
    }
    if (facade->isTourRunning())
        stopTourFromPage();
    const QString key = QStringLiteral("%1_%2").arg(device).arg(channel);
    activeNextWndForPreview(device, channel, key);
    // openTalk is called directly, because onTalk would end a talk already running on this
    // channel.
    openTalk(device, channel);
}

// Tries three places in turn: the window already playing the channel, the first free window of the
// grid, and a window gained by enlarging the grid. The one found is handed to the display as a
// double click.
void CRealPlayWidget::activeNextWndForPreview(long device, int channel, const QString &key)
{
    CGlobalData *data = CGlobalData::Instance();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    const int shown = getWindowMode();
    for (int position = 0; position < shown; ++position) {
        PlayWindowInfo entry;
        if (data->findWindowInfo(m_base + position, &entry) && entry.device == device && entry.channel == channel) {
            m_display->dbClickWnd(position);
            m_sensorAlarm.insert(key, true);
            return;
        }
    }
    // Recorded before a window is sought, so the next alarm knows that this preview was not the
    // operator's.
    m_sensorAlarm.insert(key, false);
    for (int position = 0; position < shown; ++position) {
        PlayWindowInfo entry;
        if (!data->findWindowInfo(m_base + position, &entry)) {
            setActiveWindow(m_base + position);
            onActiveWnd(position);
            facade->startPreview(device, channel, m_base + position, 1);
            m_display->dbClickWnd(position);
            return;
        }
    }
    if (shown >= 64)
        return;
    // The argument makes active window plus n equal to base + shown + 1, so fitWindowMode looks
    // for at least one more window. With base 0, 4 shown and window 2 active, n is 3 and the
    // layout needs 5 or more; the channel then opens in window 4, the first new one.
    fitWindowMode(m_base + shown - m_activeWindow + 1);
    facade->startPreview(device, channel, m_base + shown, 1);
    m_display->dbClickWnd(shown);
}

void CRealPlayWidget::onRestoreStatusbeforePreview(long device, int channel, const QString &key)
{
    const auto it = m_sensorAlarm.find(key);
    // Only a preview that an alarm opened is stopped and forgotten; an entry marked true stays, as
    // its picture was there before. The saved preview is restored in either case, provided there
    // is a user folder.
    if (it != m_sensorAlarm.end() && !it.value()) {
        CGlobalLogic::Instance()->stopPreview(device, channel);
        m_sensorAlarm.erase(it);
    }
    const QString folder = userFolderPath(loginUserName());
    if (!folder.isEmpty())
        CGlobalData::Instance()->restorePreviewBeforeSensorAlarm(folder);
}
