/*
 * Joins a panel of up to 64 video windows to the playing library and to the page around it. The
 * library counts windows across the program, the panel by position from 0, and this class converts
 * between them: window = position + m_base. Windows are registered with the library as the grid
 * first shows them; panel signals then arrive with a window handle, are turned into a window
 * number, and become library calls or signals of this widget. Player threads reach only the shared
 * draw state, through its key. In mode 0, streams beyond the visible grid are stopped and
 * remembered until the grid grows again.
 */
#include "CDisplayWidget.h"

#include "CDisplayDrawState.h"
#include "CVideoFrame.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "QSubWidget.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"
#include "core/StartupHelpers.h"
#include "core/VistrelLog.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRubberBand>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <vector>

namespace {

// Stored as the data of each menu action by onMouseRightClicked and read back in onMenuTriggered,
// so an entry works only if both know its id.
enum MenuItem {
    MenuCloseVideo = 0,
    MenuCloseAll = 1,
    MenuSnapshot = 2,
    MenuLocalRecord = 3,
    MenuDigitalZoom = 4,
    MenuAudio = 5,
    MenuMainStream = 6,
    MenuExtraStream = 7,
    MenuVideoColor = 8
};

// The extent of a full picture along each axis in the library's region units, whatever the
// window's size in pixels.
constexpr int kWhole = 8192;
// How long after fewer windows are shown their players have drawn at the new
// size: a frame or two at the slowest stream's rate, with room to spare.
constexpr int kResizeSettleMs = 1000;

// Decides whether the context menu offers Video Color for a device.
bool isMakersDevice(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

} // namespace

CDisplayWidget::CDisplayWidget(QWidget *parent, int mode, int base, int count)
    : QWidget(parent)
    , m_draw(std::make_shared<CDisplayDrawState>(mode, base))
    , m_base(base)
    , m_mode(mode)
    , m_parent(parent)
{
    // The key must exist before registerWindow and the callback registration below, since both
    // pass it on.
    m_drawKey = CDisplayDrawState::enrol(m_draw);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_panel = new CVideoWnd(this);
    layout->addWidget(m_panel);
    m_panel->init(mode, 64, 6);
    m_panel->installEventFilter(this);
    // The count is set before windows are registered: a channel already open there is checked
    // against the visible grid, and would otherwise be judged by the wrong one.
    m_panel->SetShowWndNum(count);
    m_panel->SetActiveWnd(0);
    m_panel->setAllWndsOption(true);
    m_panel->setColorValues(64, 64, 64, 64);
    m_draw->setShowBitRate(CMainIni::getShowBitRate());

    for (int j = base; j < base + count; ++j)
        registerWindow(j, true);

    connect(this, &CDisplayWidget::changeWindowMode, this, &CDisplayWidget::setWindowMode);
    // Connected before onActiveWnd, so directly connected listeners hear of the new window before
    // its colours and record state are loaded into the panel.
    connect(m_panel, &CVideoWnd::activeWnd, this, &CDisplayWidget::activeWnd);
    connect(m_panel, &CVideoWnd::activeWnd, this, &CDisplayWidget::onActiveWnd);
    connect(m_panel, &CVideoWnd::wndBtnClicked, this, &CDisplayWidget::onVideoOpration);
    connect(m_panel, &CVideoWnd::ptzContral, this, &CDisplayWidget::ptzControl);
    connect(m_panel, &CVideoWnd::cruiseControl, this, &CDisplayWidget::cruiseControl);
    connect(this, &CDisplayWidget::changeRealResolution, this, [this](int window, int width, int height) {
        // The library's event carries a window number; other pages' windows
        // are not ours.
        const int position = window - m_base;
        if (position >= 0 && position < 64)
            m_panel->onRealResolutionChanged(position, width, height);
    });
    connect(this, &CDisplayWidget::videoProportionChanged, m_panel, &CVideoWnd::onChangeVideoProportion);
    connect(m_panel, &CVideoWnd::colorChanged, this, &CDisplayWidget::onColorChanged);
    connect(m_panel, &CVideoWnd::soundWndChanged, this, &CDisplayWidget::onSoundWndChanged);
    connect(m_panel, &CVideoWnd::sig_OnRightMouseClick, this, &CDisplayWidget::onMouseRightClicked);
    connect(m_panel, &CVideoWnd::sig_RectanglePoint, this, &CDisplayWidget::slot_RectanglePoint);
    connect(m_panel, &CVideoWnd::sig_SelectRegion, this, &CDisplayWidget::slot_SelectRegion);
    connect(m_panel, &CVideoWnd::sig_onPtzClicked, this, &CDisplayWidget::slot_PtzClicked);
    connect(m_panel, &CVideoWnd::sig_onSetRender, this, &CDisplayWidget::onSetRender);
    connect(m_panel, &CVideoWnd::sig_ChangeFishMode, this, &CDisplayWidget::OnChangeFishMode);
    connect(m_panel, &CVideoWnd::sig_onOpenVideoByDrag, this, &CDisplayWidget::onOpenVideoByDrag);
    connect(m_panel, &CVideoWnd::sig_on_ChangeWndByDrag, this, &CDisplayWidget::onChangeWndByDrag);
    connect(m_panel, &CVideoWnd::sig_onDragFrameStart, this, &CDisplayWidget::onDragFrameStart);
    connect(this, &CDisplayWidget::showPtzWidget, m_panel, &CVideoWnd::showPtzWidget);
    connect(
        m_panel, &CVideoWnd::sig_DoubleClickChangedStreamType, this, &CDisplayWidget::onDoubleClickChangedStreamType);
    connect(m_panel, &CVideoWnd::sig_DoubleClickGetScaleTwoLensAbility, this,
        &CDisplayWidget::onDoubleClickGetScaleTwoLensAbility);
    connect(m_panel, &CVideoWnd::sig_SetScaleTwoLensTimes, this, &CDisplayWidget::sig_SetScaleTwoLensTimes);

    m_bandPen = QPen(QColor(255, 0, 0), 1, Qt::SolidLine);
    // Only mode 0 registers a draw callback. Groups span 64 windows, so base 128 belongs to group
    // 2, and the key travels as the callback's user value in place of a pointer to this widget.
    if (mode == 0) {
        CGlobalLogic::Instance()->registerAllCallback(
            0, reinterpret_cast<void *>(&CDisplayWidget::drawCallback), m_drawKey, base / 64);
        CDisplayDrawState::claimGroup(base / 64, m_drawKey);
    }
}

// Takes the widget out of the library in steps: first no new draw can find its state, then its
// claims are given up, and only registrations it still owned are cleared. A display made later for
// the same windows has taken over those claims, so its registrations survive this one.
CDisplayWidget::~CDisplayWidget()
{
    // Draws already running keep the state alive; later ones find nothing.
    CDisplayDrawState::withdraw(m_drawKey);
    const std::vector<int> windows = CDisplayDrawState::releaseWindows(m_drawKey);
    const bool ownsGroup = m_mode == 0 && CDisplayDrawState::releaseGroup(m_base / 64, m_drawKey);
    // After the library has shut down there is nothing to unregister.
    CGlobalLogic *logic = CGlobalLogic::Peek();
    if (!logic)
        return;
    if (ownsGroup)
        logic->registerAllCallback(0, nullptr, 0, m_base / 64);
    // A window that still plays keeps its handle: the library stops its
    // channel by it, and the player holds the widget by a guarded pointer.
    const auto plays = [this, logic](int window) {
        // Mode 2 windows are playback windows and have a status query of their own; a nonzero
        // result or a nonzero kind counts as playing.
        if (m_mode != 2)
            return logic->isWindowPlaying(window);
        int kind = 0;
        return logic->getPlaybackStatus(window, &kind) != 0 || kind != 0;
    };
    // A handle of 0 replaces the registered one, so the library does not keep the address of a
    // window that is about to go.
    for (int window : windows) {
        if (!plays(window))
            logic->createPlayWindow(window, 0, m_mode == 2 ? 1 : 0);
    }
}

// Gives the library the native handle of one window and starts watching its frame's size. With no
// handle it returns before m_registered is raised, which is how setWindowMode notices that it
// cannot go on.
void CDisplayWidget::registerWindow(int window, bool withRecordStatus)
{
    const int position = window - m_base;
    void *handle = m_panel->getWndHandle(position);
    if (!handle)
        return;
    CGlobalLogic *logic = CGlobalLogic::Instance();
    logic->createPlayWindow(window, reinterpret_cast<uintptr_t>(handle), m_mode == 2 ? 1 : 0);
    CDisplayDrawState::claimWindow(window, m_drawKey);
    qCDebug(lcVistrelLive) << "Instance()->createPlayWindow " << handle;
    if (CVideoWidget *w = m_panel->wndAt(position))
        w->surface()->mainFrame()->installEventFilter(this);
    // Stores the size the frame has now; the event filter installed above only reports later
    // changes.
    cacheFrameSize(position);
    int device = 0;
    int channel = 0;
    // A channel may already be assigned to this window. Device and channel travel as one key, with
    // the channel in the top 8 of 32 bits and the device in the low 24: device 5, channel 2 gives
    // 0x02000005.
    if (logic->getWndChannelInfo(window, &device, &channel) > 0) {
        onOpenVideo(window, static_cast<long>((static_cast<unsigned>(channel) << 24) | (device & 0xFFFFFF)));
        const bool recording = logic->isRecording(window) != 0;
        if (withRecordStatus)
            setRecordStatus(position, recording);
        // Its stream began before the window had a handle, so its player
        // draws nowhere: the channel starts again into this window. A
        // recording is not broken off for that.
        if (m_mode == 0 && !recording)
            logic->restartPreview(window);
    }
    ++m_registered;
}

// Copies the frame's size and handle into the draw state, so that player threads need not ask a
// widget. A missing window stores an empty size, and draws that find no other size then do
// nothing.
void CDisplayWidget::cacheFrameSize(int position)
{
    if (position < 0 || position >= 64)
        return;
    CVideoWidget *w = m_panel->wndAt(position);
    QSize size;
    uintptr_t handle = 0;
    if (w) {
        size = w->surface()->mainFrame()->size();
        handle = reinterpret_cast<uintptr_t>(w->windowHandle());
    }
    m_draw->setFrame(position, size, handle);
}

// Watches two kinds of object: the panel, for Escape in full screen, and the main frames, for
// changes of size. It passes its events on and consumes none itself.
bool CDisplayWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && m_fullScreen) {
            // The panel goes back into this widget first, so receivers of setWndModeNum find the
            // normal layout again.
            onShowFullScreen(false);
            Q_EMIT setWndModeNum();
        }
    } else if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        for (int p = 0; p < m_panel->windowsPlaced() && p < 64; ++p) {
            CVideoWidget *w = m_panel->wndAt(p);
            // The watched object does not say which position it has, so the placed windows are
            // searched for the frame that matches.
            if (w && w->surface()->mainFrame() == watched) {
                cacheFrameSize(p);
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CDisplayWidget::showEvent(QShowEvent *event)
{
    // The setting changes on another page; the draw threads read this copy.
    m_draw->setShowBitRate(CMainIni::getShowBitRate());
    QWidget::showEvent(event);
}

// ---- Window count ----

void CDisplayWidget::setWindowMode(int n)
{
    // Switches rendering, the panel and the registrations over to n visible windows, in that
    // order. With base 64 and n 4, the library gets 64 to 68 with status 1 and 68 to 128 with
    // status 0.
    CGlobalLogic *logic = CGlobalLogic::Instance();
    logic->setPlayRenderStatus(m_base, m_base + n, 1);
    logic->setPlayRenderStatus(m_base + n, m_base + 64, 0);
    // Has to be compared before SetShowWndNum, because getWindowMode reads the count from the
    // panel. When the grid shrinks, the active window may disappear, so position 0 takes over.
    if (n < getWindowMode()) {
        m_panel->SetActiveWnd(0);
        Q_EMIT activeWnd(0);
        // Each player draws into pictures of its window's size, made again on
        // its own thread when the size changes; the pictures of the former
        // size stay in that thread's heap. Once the players have drawn at the
        // new size, the free pages go back.
        QTimer::singleShot(kResizeSettleMs, this, [] { returnFreeMemory(); });
    }
    m_panel->SetShowWndNum(n);
    if (m_registered < 0)
        m_registered = 0;
    // Registered windows stay registered when the grid shrinks, so only positions shown for the
    // first time are handled. Going from 4 to 9 registers positions 4 to 8; going back to 4 and up
    // to 9 again registers nothing.
    while (m_registered < n && m_registered < m_panel->windowsPlaced()) {
        const int before = m_registered;
        registerWindow(m_base + m_registered, false);
        // No handle was available, so the count did not move; without this exit the loop would not
        // end.
        if (m_registered == before)
            break;
    }
    // Runs last, since it needs the panel's new count and the windows just registered.
    if (m_mode == 0)
        followShownWindows();
}

bool CDisplayWidget::isShownPosition(int position) const
{
    return position >= 0 && position < getWindowMode();
}

// Stops a preview that lies outside the visible grid and remembers the window for a restart. It
// returns true only if the library did stop it; windows of other displays, visible ones and
// refused stops return false and are not remembered.
bool CDisplayWidget::stopIfUnseen(int window)
{
    const int position = window - m_base;
    if (position < 0 || position >= 64 || isShownPosition(position))
        return false;
    if (!CGlobalLogic::Instance()->stopUnseenPreview(window))
        return false;
    m_unseen.insert(window);
    return true;
}

void CDisplayWidget::followShownWindows()
{
    // Windows beyond the grid stream for no one: they stop and keep their
    // place in the layout, and start again once the grid shows them.
    for (int position = getWindowMode(); position < 64; ++position)
        stopIfUnseen(m_base + position);
    CGlobalLogic *logic = CGlobalLogic::Instance();
    // A copy, because the loop removes entries from m_unseen while it walks.
    const QSet<int> unseen = m_unseen;
    for (int window : unseen) {
        if (!isShownPosition(window - m_base))
            continue;
        m_unseen.remove(window);
        // Unless something was opened there meanwhile.
        if (!logic->isWindowPlaying(window))
            logic->restartPreview(window);
    }
}

int CDisplayWidget::getWindowMode() const
{
    return m_panel->getWndCount(0);
}

// ---- Open and close ----

void CDisplayWidget::onOpenVideo(int window, long key)
{
    if (m_mode == 0) {
        // Opened beyond the grid (a layout restored, a device returning):
        // nobody sees it until the grid grows.
        if (stopIfUnseen(window))
            return;
    }
    void *handle = m_panel->getWndHandle(window - m_base);
    if (!handle)
        return;
    m_panel->setWndStatus(handle, 1);
    m_panel->resetWnd(handle);
    // The key stays with the window, so later events can recover device and channel from the
    // handle alone; onCloseVideo sets it back to 0.
    m_panel->setWndValue(handle, static_cast<int>(key));
    if (m_base < 256) {
        Tesra_DeviceInfo info;
        std::memset(&info, 0, sizeof info);
        if (CGlobalLogic::Instance()->getDeviceInfo(key & 0xFFFFFF, &info) > 0) {
            // Shifted as unsigned, so a channel of 128 or more does not drag the sign bit along.
            // Key 0x02000005 gives device 5 and channel 2, and since titles count channels from 1
            // it ends in _CH03.
            const int channel = static_cast<int>((static_cast<unsigned long>(key) >> 24) & 0xFF);
            const QString title = QStringLiteral("%1_CH%2")
                                      .arg(RecordText::text(info.Name, sizeof info.Name))
                                      .arg(channel + 1, 2, 10, QLatin1Char('0'));
            m_panel->setWndTitle(handle, title);
            m_panel->setBtnVisible(handle, BTN_MULTILENS_JOIN, info.SupportMultiLensJoin != 0);
        }
    }
    m_draw->setShowBitRate(CMainIni::getShowBitRate());
}

// Returns a window to its empty state: no title, no device key, neutral colours, no sound. An
// unknown window is ignored.
void CDisplayWidget::onCloseVideo(int window)
{
    QThread::msleep(1);
    const int position = window - m_base;
    void *handle = m_panel->getWndHandle(position);
    if (!handle)
        return;
    m_panel->setWndStatus(handle, 0);
    m_panel->updateWnd(handle);
    m_panel->setWndTitle(handle, QString());
    m_panel->resetWnd(handle);
    m_panel->setWndValue(handle, 0);
    m_panel->setColorValues(64, 64, 64, 64);
    // The flag marks the window as having sound. If it stayed set, onSoundWndChanged would later
    // close or open sound for a window that no longer plays.
    m_panel->setWndFlag(handle, false);
    if (m_mode == 0) {
        qCDebug(lcVistrelLive) << "hide the slider while stop realplay";
        m_panel->ShowScaleSlider(position, false);
        m_panel->setBtnVisible(handle, BTN_MULTILENS_JOIN, false);
    }
}

// Shows a still picture in place of video. The path is in the system's 8-bit encoding and is
// converted here, so the caller's buffer is not needed after the call.
void CDisplayWidget::showPlaybackPicture(int window, char *path)
{
    void *handle = m_panel->getWndHandle(window - m_base);
    if (!handle || !path)
        return;
    m_panel->setWndStatus(handle, 3);
    m_panel->resetWnd(handle);
    m_panel->setWndPicture(handle, QString::fromLocal8Bit(path));
}

bool CDisplayWidget::windowPlays(int position) const
{
    CVideoWidget *w = m_panel->wndAt(position);
    return w && w->hasVideo();
}

// ---- Buttons ----

void CDisplayWidget::askForDisk(void *handle)
{
    Tesra_RecordSettingsInfo settings;
    CGlobalLogic::Instance()->getRecordSettings(&settings);
    if (!settings.Disks.empty())
        return;
    // In full screen the panel is a topmost window of its own, so the question is attached to the
    // active video window, not to this widget behind it.
    QWidget *anchor = m_panel->wndOf(m_panel->activeWndHandle());
    const int answer = CMessageBox::question(
        anchor ? anchor : this, tr("Prompt"), tr("No disk has been set yet, go to set?"), tr("Yes"), tr("No"));
    if (answer == 0) {
        // Full screen ends before the page changes, as the topmost panel would cover the new page.
        if (m_fullScreen)
            onShowFullScreen(false);
        Q_EMIT gotoFunctionWidget(8);
    }
    m_panel->setRecordCheck(handle, false);
}

void CDisplayWidget::switchRecord(void *handle, int window)
{
    CGlobalLogic *logic = CGlobalLogic::Instance();
    // Read before the switch below, which changes the recording state. Only a start can lead to
    // the message about disk room; stopping does not, nor does a window numbered 256 or higher.
    const bool start = window < 256 && logic->isRecording(window) == 0;
    logic->switchManualRecord(window);
    // A live window records by its plan, which starts only on a disk that
    // takes new recordings: with none the button does not show it running.
    if (start && !logic->recordDiskRoom()) {
        m_panel->setRecordCheck(handle, false);
        showFancyMessage(CGlobalLogic::noRecordDiskRoomText(logic->recordDiskMarginOnly()));
    }
}

// Carries out the buttons on a video window. The handle is turned into a position for the panel
// and a window number for the library; a handle the panel does not know is ignored.
void CDisplayWidget::onVideoOpration(void *handle, Btn_Type_EX kind)
{
    const int position = m_panel->wndIndex(handle);
    if (position < 0)
        return;
    const int window = position + m_base;
    CGlobalLogic *logic = CGlobalLogic::Instance();
    switch (kind) {
    case BTN_CLOSE:
        qCDebug(lcVistrelLive) << "CDisplayWidget onVideoOpration address" << this << m_panel;
        // Mode 2 asks for playback to stop as a whole, so its signal names no window; the other
        // modes stop just this one.
        if (m_mode == 2)
            Q_EMIT stop();
        else
            Q_EMIT stopVideo(window);
        m_draw->clearRegion(position);
        break;
    case BTN_RECORD:
        askForDisk(handle);
        switchRecord(handle, window);
        break;
    case BTN_CAPTURE:
        if (m_fullScreen)
            onShowFullScreen(false);
        logic->captureByWnd(window, 0, QString());
        break;
    case BTN_AUDIO:
        // switchSound toggles, and its result becomes the window's sound flag, which keeps the
        // panel in step with the library.
        m_panel->setWndFlag(handle, logic->switchSound(window) != 0);
        break;
    case BTN_MULTILENS_JOIN:
        Q_EMIT multiLensJoin(window);
        break;
    default:
        break;
    }
}

// The panel's colour controls have no window of their own: the change goes to whichever window is
// active, and is dropped when there is none.
void CDisplayWidget::onColorChanged(int brightness, int contrast, int saturation, int hue)
{
    const int position = m_panel->activeWndIndex();
    if (position < 0)
        return;
    const int values[4] = { brightness, contrast, saturation, hue };
    CGlobalLogic::Instance()->setColorInfo(position + m_base, values);
}

void CDisplayWidget::onActiveWnd(int position)
{
    // Starts out neutral, so any value the query leaves untouched is shown as 64.
    int values[4] = { 64, 64, 64, 64 };
    CGlobalLogic *logic = CGlobalLogic::Instance();
    logic->getColorInfo(position + m_base, values);
    m_panel->setColorValues(values[0], values[1], values[2], values[3]);
    m_panel->setRecordCheck(m_panel->getWndHandle(position), logic->isRecording(position + m_base) != 0);
    m_panel->SetActiveWnd(position);
}

// Moves sound from one window to another. The old one is closed only if its flag says it had
// sound, and the new one is opened only if its own flag is set, so passing over a silent window
// opens nothing.
void CDisplayWidget::onSoundWndChanged(void *previous, void *current)
{
    CGlobalLogic *logic = CGlobalLogic::Instance();
    const int oldPosition = m_panel->wndIndex(previous);
    if (oldPosition >= 0 && m_panel->getWndFlag(previous))
        logic->closeSound(oldPosition + m_base);
    const int newPosition = m_panel->wndIndex(current);
    if (newPosition >= 0 && m_panel->getWndFlag(current))
        logic->openSound(newPosition + m_base);
}

// ---- Context menu ----

void CDisplayWidget::onMouseRightClicked(void *handle)
{
    const int position = m_panel->wndIndex(handle);
    if (position < 0)
        return;
    const int window = position + m_base;
    CVideoWidget *w = m_panel->wndAt(position);
    // The menu lives on the stack. exec blocks until it closes, and onMenuTriggered runs inside
    // that call, while the actions still exist.
    QMenu menu(this);
    auto add = [&menu](QMenu *into, const QString &text, int id, bool checkable = false, bool checked = false) {
        QAction *action = (into ? into : &menu)->addAction(text);
        action->setData(id);
        action->setCheckable(checkable);
        action->setChecked(checked);
        return action;
    };
    if (m_mode == 0) {
        bool any = false;
        // Stops at the first window with video; one is enough to offer the entry.
        for (int p = 0; p < m_panel->windowsPlaced() && !any; ++p)
            any = windowPlays(p);
        if (any)
            add(nullptr, tr("Close All Video"), MenuCloseAll);
    }
    if (w->hasVideo()) {
        CGlobalLogic *logic = CGlobalLogic::Instance();
        add(nullptr, tr("Close Video"), MenuCloseVideo);
        add(nullptr, tr("Audio"), MenuAudio, true, w->isAudioOn());
        add(nullptr, tr("Digital Zoom"), MenuDigitalZoom, true, w->isDigitalZoom());
        add(nullptr, tr("Snapshot"), MenuSnapshot);
        if (m_mode == 0) {
            add(nullptr, tr("Local Recrod"), MenuLocalRecord, true, logic->isRecording(window) != 0);
            QMenu *streams = menu.addMenu(tr("Stream Type"));
            PlayWindowInfo info;
            // If the window has no entry, neither stream is shown as checked and the colour entry
            // is left out.
            const bool found = CGlobalData::Instance()->findWindowInfo(window, &info);
            add(streams, tr("Main Stream"), MenuMainStream, true, found && info.stream == 0);
            add(streams, tr("Extra Stream"), MenuExtraStream, true, found && info.stream == 1);
            Tesra_DeviceInfo device;
            std::memset(&device, 0, sizeof device);
            if (found && logic->getDeviceInfo(info.device, &device) > 0 && isMakersDevice(device.Vendor))
                add(nullptr, tr("Video Color"), MenuVideoColor);
        }
    }
    // One connection covers the stream submenu as well, since Qt passes a submenu's choice on to
    // the menu it was opened from.
    connect(&menu, &QMenu::triggered, this, &CDisplayWidget::onMenuTriggered);
    menu.exec(QCursor::pos());
}

// Carries out the chosen entry on the active window, read afresh here, while the check marks were
// made for the window that was clicked. Both must be the same window for the marks to fit.
void CDisplayWidget::onMenuTriggered(QAction *action)
{
    const int position = m_panel->activeWndIndex();
    if (!action || position < 0)
        return;
    const int window = position + m_base;
    void *handle = m_panel->getWndHandle(position);
    CGlobalLogic *logic = CGlobalLogic::Instance();
    PlayWindowInfo info;
    switch (action->data().toInt()) {
    case MenuCloseVideo:
        if (m_mode == 0)
            logic->stopPreviewByWnd(window, 0);
        else
            Q_EMIT stop();
        break;
    case MenuCloseAll:
        closeAllVideo();
        Q_EMIT activeWnd(0);
        break;
    case MenuSnapshot:
        logic->captureByWnd(window, 0, QString());
        break;
    case MenuLocalRecord:
        askForDisk(handle);
        switchRecord(handle, window);
        break;
    case MenuDigitalZoom:
        // A checkable action has already toggled when it reports, so checked means that zoom was
        // just switched on.
        m_panel->setWndZoomMode(handle, action->isChecked() ? 2 : 0);
        if (!action->isChecked()) {
            // Leaving zoom shows the full picture, 0 to 8192 on both axes. The stored rectangle is
            // emptied too, or the next selection would be measured inside a zoom that no longer
            // applies.
            logic->displayRegion(window, 0, 0, kWhole, kWhole, 0, 0, 0);
            if (CVideoWidget *w = m_panel->wndAt(position))
                w->surface()->setZoomRect(QRect());
        }
        break;
    case MenuAudio:
        m_panel->setWndFlag(handle, action->isChecked());
        m_panel->setSoundCheck(handle, action->isChecked());
        if (action->isChecked())
            logic->openSound(window);
        else
            logic->closeSound(window);
        break;
    case MenuMainStream:
    case MenuExtraStream: {
        const int stream = action->data().toInt() == MenuMainStream ? 0 : 1;
        // Choosing the stream that already plays sends nothing, so the video is not interrupted
        // for no change.
        if (CGlobalData::Instance()->findWindowInfo(window, &info) && info.stream != stream)
            Q_EMIT changeStream(info.device, info.channel, stream, 1);
        break;
    }
    case MenuVideoColor:
        if (CGlobalData::Instance()->findWindowInfo(window, &info))
            Q_EMIT menuSignal(8, info.device, info.channel, 0);
        break;
    default:
        break;
    }
}

// Stops every placed window and then those remembered as unseen that lie past the placed ones,
// which the first loop cannot reach.
void CDisplayWidget::closeAllVideo()
{
    CGlobalLogic *logic = CGlobalLogic::Instance();
    for (int p = 0; p < m_panel->windowsPlaced(); ++p)
        logic->stopPreviewByWnd(p + m_base, 0);
    // Stopped while hidden beyond the windows made so far.
    for (int window : std::as_const(m_unseen)) {
        if (window - m_base >= m_panel->windowsPlaced())
            logic->stopPreviewByWnd(window, 0);
    }
    // Forgotten on purpose: a remembered window would start again the next time the grid grows.
    m_unseen.clear();
    m_draw->clearAllRegions();
}

// ---- Digital zoom ----

void CDisplayWidget::slot_RectanglePoint(void *handle, QPoint start, QPoint end)
{
    CVideoWidget *w = m_panel->wndOf(handle);
    if (!w)
        return;
    QWidget *frame = w->surface()->mainFrame();
    // One rubber band serves all windows. It is a child of the frame it is drawn on, so it is made
    // anew when the drag happens on another frame.
    if (!m_band || m_band->parentWidget() != frame) {
        delete m_band;
        m_band = new QRubberBand(QRubberBand::Rectangle, frame);
        QPalette palette = m_band->palette();
        palette.setColor(QPalette::Highlight, m_bandPen.color());
        m_band->setPalette(palette);
    }
    // normalized puts the corners in order for a drag that runs upwards or to the left.
    m_band->setGeometry(QRect(start, end).normalized());
    m_band->show();
}

// Turns a selection in frame pixels into a picture region in 8192ths and zooms to it. The zoom
// rectangle kept on the surface lets the next selection be taken within the part already shown.
void CDisplayWidget::slot_SelectRegion(void *handle, QPoint start, QPoint end, int a, int b)
{
    CVideoWidget *w = m_panel->wndOf(handle);
    if (!w)
        return;
    if (m_band)
        m_band->hide();
    QWidget *frame = w->surface()->mainFrame();
    const int width = frame->width();
    const int height = frame->height();
    if (width <= 0 || height <= 0)
        return;
    const int selLeft = qMin(start.x(), end.x());
    const int selRight = qMax(start.x(), end.x());
    const int selTop = qMin(start.y(), end.y());
    const int selBottom = qMax(start.y(), end.y());
    const QRect zoom = w->surface()->zoomRect();
    int left, right, top, bottom;
    if (!zoom.isEmpty()) {
        // Within a zoom, pixels are scaled to the visible part and added to its corner. If 2048 to
        // 6144 is shown in a frame 800 wide, a drag from 200 to 600 gives 3072 to 5120.
        left = zoom.left() + selLeft * zoom.width() / width;
        right = left + zoom.width() * (selRight - selLeft) / width;
        top = zoom.top() + selTop * zoom.height() / height;
        bottom = top + zoom.height() * (selBottom - selTop) / height;
    } else {
        // Without a zoom, pixels are scaled to the full picture: 200 to 600 in a frame 800 wide
        // gives 2048 to 6144.
        left = selLeft * kWhole / width;
        right = selRight * kWhole / width;
        top = selTop * kWhole / height;
        bottom = selBottom * kWhole / height;
    }
    // A click without a drag has no area, and a tiny drag can shrink to none inside a deep zoom;
    // both go back to the full picture.
    if (left >= right || top >= bottom) {
        left = 0;
        top = 0;
        right = kWhole;
        bottom = kWhole;
    }
    const int window = m_panel->wndIndex(handle) + m_base;
    // The rectangle is kept only if the library took the region, so it matches what is on screen.
    // QRect counts its right and bottom edge as inside, hence the 1 taken off: 2048 to 6143 is
    // 4096 wide.
    if (CGlobalLogic::Instance()->displayRegion(window, left, top, right, bottom, a, b, 1) >= 0)
        w->surface()->setZoomRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void CDisplayWidget::slot_PtzClicked()
{
    if (CGlobalLogic::Instance()->getUserPower(2))
        Q_EMIT showPtzWidget(true);
    else
        showFancyMessage(tr("No Power!"));
}

void CDisplayWidget::hideFunctionTool(bool hide)
{
    Q_EMIT m_panel->hideFunction(hide);
    // Covers all 64 positions, not just the visible ones, so windows shown later have the same
    // state.
    for (int p = 0; p < 64; ++p)
        m_panel->setWndStatus(m_panel->getWndHandle(p), hide ? 2 : 0);
}

void CDisplayWidget::onSetRender(int window, bool on)
{
    CGlobalLogic::Instance()->setPlayRenderStatus(window, -1, on ? 1 : 0);
}

// Like the three handlers below, this replaces the panel's handle with the program-wide window
// number, the only form in which receivers outside the panel can use it.
void CDisplayWidget::OnChangeFishMode(void *handle, int mode)
{
    Q_EMIT changeFishMode(m_panel->wndIndex(handle) + m_base, mode);
}

void CDisplayWidget::onOpenVideoByDrag(void *handle, long device, int channel)
{
    Q_EMIT openVideoByDrag(device, channel, m_panel->wndIndex(handle) + m_base);
}

void CDisplayWidget::onChangeWndByDrag(void *handle, int dragWindow)
{
    // The window the drag began on comes first, as received, and the one it was dropped on second.
    Q_EMIT changeWindow(dragWindow, m_panel->wndIndex(handle) + m_base);
}

void CDisplayWidget::onDragFrameStart(void *handle)
{
    Q_EMIT dragFrameStart(m_panel->wndIndex(handle) + m_base);
}

// Chooses a stream to suit the layout after a double click: layout states 1 and 2 take the main
// stream 0, others the extra stream 1. A device with login type 2 and link flag 0 stays on stream
// 1 in any layout.
void CDisplayWidget::onDoubleClickChangedStreamType(void *handle, int layoutState)
{
    const int window = m_panel->wndIndex(handle) + m_base;
    const int key = m_panel->getWndValue(handle);
    const long device = key & 0xFFFFFF;
    // The cast to unsigned matters for high channels: key 0x82000005 is negative as an int, yet
    // has to give channel 130.
    const int channel = static_cast<int>((static_cast<unsigned>(key) >> 24) & 0xFF);
    int stream = (layoutState == 1 || layoutState == 2) ? 0 : 1;
    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    if (CGlobalLogic::Instance()->getDeviceInfo(device, &info) > 0 && info.LoginType == 2 && info.LinkFlag == 0)
        stream = 1;
    qCDebug(lcVistrelLive) << "nWndNo" << window << "lDeviceID" << device << "nChannel" << channel;
    PlayWindowInfo found;
    // Also asks for the change when the window has no entry; only a window known to play this
    // stream already is left alone.
    if (!CGlobalData::Instance()->findWindowInfo(window, &found) || found.stream != stream)
        Q_EMIT changeStream(device, channel, stream, 1);
}

void CDisplayWidget::onDoubleClickGetScaleTwoLensAbility(void *handle)
{
    const int window = m_panel->wndIndex(handle) + m_base;
    const int key = m_panel->getWndValue(handle);
    const long device = key & 0xFFFFFF;
    const int channel = static_cast<int>((static_cast<unsigned>(key) >> 24) & 0xFF);
    qCDebug(lcVistrelLive) << "nWndNo" << window << "lDeviceID" << device << "nChannel" << channel;
    // The request goes by device and window; the channel is worked out only for the log line.
    Q_EMIT sig_GetScaleTwoLensAbility(device, window);
}

// ---- Other operations ----

void CDisplayWidget::setRecordStatus(int position, bool on)
{
    qCDebug(lcVistrelLive) << "CDisplayWidget::setRecordStatus" << on;
    m_panel->setRecordCheck(m_panel->getWndHandle(position), on);
}

void CDisplayWidget::setRecordBtnVisible(int position, bool shown)
{
    qCDebug(lcVistrelLive) << "CDisplayWidget::setRecordStatus" << shown;
    m_panel->setBtnVisible(m_panel->getWndHandle(position), BTN_RECORD, shown);
}

void CDisplayWidget::setSelectRegion(int window, int x, int y, int width, int height)
{
    // Accepts both numberings: a value below the base is taken as a position, any other as a
    // window. With base 64, 3 and 67 both mean position 3.
    const int position = window < m_base ? window : window - m_base;
    if (position < 0 || position >= 256)
        return;
    // An empty rectangle means that no box is to be drawn any more.
    if (width == 0 || height == 0) {
        m_draw->clearRegion(position);
        return;
    }
    m_draw->setRegion(position, x, y, width, height);
}

bool CDisplayWidget::hasRegion(int position) const
{
    return m_draw->hasRegion(position);
}

// Returns the packed key stored by onOpenVideo, device in the low 24 bits and channel above; a
// closed window holds 0.
int CDisplayWidget::getWndChannelKey(int position) const
{
    return m_panel->getWndValue(m_panel->getWndHandle(position));
}

void CDisplayWidget::activeNext(bool on)
{
    m_panel->ActiveNext(on);
}

bool CDisplayWidget::isActiveWndOpened() const
{
    return m_panel->isActiveWndOpened();
}

bool CDisplayWidget::isChannelOpen(long device, int channel) const
{
    return m_panel->isChannelOpen(device, channel);
}

// Window numbers of other displays fall outside 0 to 63 after the base is taken off, and count as
// not open.
bool CDisplayWidget::isWndOpened(int window) const
{
    const int position = window - m_base;
    return position >= 0 && position < 64 && windowPlays(position);
}

void CDisplayWidget::setActiveWnd(int window)
{
    m_panel->SetActiveWnd(window - m_base);
}

void CDisplayWidget::showScaleSlider(int position, bool show)
{
    m_panel->ShowScaleSlider(position, show);
}

void CDisplayWidget::setSliderValue(int position, float value)
{
    m_panel->SetSliderValue(position, value);
}

void CDisplayWidget::updateScaleSliderPos(int position)
{
    m_panel->UpdateScaleSliderPos(position);
}

int CDisplayWidget::getWndMode() const
{
    return m_panel->getWndMode();
}

void CDisplayWidget::dbClickWnd(int position)
{
    m_panel->dbClickWnd(position);
}

void CDisplayWidget::setFishModeList(int window, bool show, int mountType)
{
    m_panel->setWndFishModes(m_panel->getWndHandle(window - m_base), show, mountType);
}

// ---- Full screen ----

void CDisplayWidget::onShowFullScreen(bool full)
{
    m_fullScreen = full;
    if (full) {
        // Read before the panel is detached, so that full screen opens on the monitor where the
        // page is.
        QScreen *screen = (m_parent ? m_parent : this)->screen();
        m_panel->setParent(nullptr);
        m_panel->setWindowFlags(
            Qt::Window | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
        if (screen) {
            m_panel->setScreen(screen);
            m_panel->setMaximumSize(screen->geometry().size());
            m_panel->move(screen->geometry().topLeft());
        }
        m_panel->showFullScreen();
        m_panel->raise();
        showFancyMessage(tr("Press the key 'ESC' to exit the full screen"));
    } else {
        // The steps are undone in order: parent, plain widget flags, a size limit no longer tied
        // to the screen, and a place in the layout, which the panel lost when it was detached. Qt
        // hides a widget whose parent or flags change, so it has to be shown again.
        m_panel->setParent(this);
        m_panel->setWindowFlags(Qt::Widget);
        m_panel->setMaximumSize(4096, 4096);
        layout()->addWidget(m_panel);
        m_panel->show();
    }
    Q_EMIT fullScreenChanged(full, getWindowMode());
}

// ---- Draw callback ----

QString CDisplayWidget::rateText(int frameRate, int bitRate)
{
    return CDisplayDrawState::rateText(frameRate, bitRate);
}

// The function handed to the library; it runs on player threads and has no widget at hand.
// drawFrame does the work, and its result is dropped because the callback returns nothing.
void CDisplayWidget::drawCallback(
    int window, void *dc, uintptr_t handle, int width, int height, int frameRate, int bitRate, intptr_t user)
{
    drawFrame(window, dc, handle, width, height, frameRate, bitRate, user);
}

int CDisplayWidget::drawFrame(
    int window, void *dc, uintptr_t handle, int width, int height, int frameRate, int bitRate, intptr_t user)
{
    // Width and height only serve as a check here; drawing uses the sizes in the draw state. Keys
    // start at 1, so a user value of 0 cannot belong to any display.
    if (!user || window < 0 || width <= 0 || height <= 0 || !dc)
        return 0;
    // This local pointer keeps the state alive until draw returns, even if the widget is destroyed
    // meanwhile.
    const std::shared_ptr<CDisplayDrawState> state = CDisplayDrawState::find(user);
    if (!state)
        return 0;
    return state->draw(window, static_cast<QPainter *>(dc), handle, frameRate, bitRate);
}
