/*
 * Windows are kept under two keys: m_table finds one by its handle, m_placed by its position.
 * createWindow enters a new window in m_table and the pool; SetShowWndNum then moves windows from
 * the pool to m_placed and to the first frame together, so a position means the same window in
 * both. Setters that take a handle or a position look the window up and do nothing when there is
 * none. Activation and double clicks change the active handle or the frame's state first and tell
 * the owner by signals afterwards.
 */
#include "CVideoWnd.h"

#include "CColorControlWidget.h"
#include "CMonitorWidget.h"
#include "CPlayBackViewWidget.h"
#include "CPlayViewWidget.h"
#include "CPtzCtrlPanel.h"
#include "CTourViewWidget.h"
#include "CVideoWidget.h"
#include "CVideoWindow.h"
#include "QSubWidget.h"
#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "core/UserFolder.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "ui/CSkinManager.h"

#include <QKeyEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstring>

CVideoWnd::CVideoWnd(QWidget *parent)
    : QFrame(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setAlignment(Qt::AlignTop);
    m_stack = new QStackedWidget(this);
    m_layout->addWidget(m_stack);
    setObjectName(QStringLiteral("CVideoWnd"));
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    loadSkin();
}

CVideoWnd::~CVideoWnd() = default;

// The order of steps matters: SetShowWndNum needs the frame from addPage and the maximum, and
// createWindow, which it calls, reads the mode, the overlay parameter and the background. With a
// maximum below 1 the panel stays without windows.
void CVideoWnd::init(int mode, int maximum, int overlayParameter)
{
    m_background = QImage(CAppFolder::FilePath(QStringLiteral("icons/wnd_backgroud.png")));
    m_mode = mode;
    m_maximum = maximum;
    m_overlayParameter = overlayParameter;
    addPage();
    SetActiveWnd(m_table.isEmpty() ? nullptr : m_table.begin().key(), true);
    SetShowWndNum(1);

    m_ptzPanel = new CPtzCtrlPanel(this);
    m_ptzPanel->hide();
    m_colorPanel = new CColorControlWidget(this);
    m_colorPanel->hide();
    connect(m_colorPanel, &CColorControlWidget::colorChanged, this, &CVideoWnd::colorChanged);
    connect(m_colorPanel, &CColorControlWidget::colorDefault, this, &CVideoWnd::colorDefault);
    connect(m_colorPanel, &CColorControlWidget::defaultColor, this, &CVideoWnd::defaultColor);
    connect(m_ptzPanel, &CPtzCtrlPanel::ptzContral, this, &CVideoWnd::ptzContral);
    connect(m_ptzPanel, &CPtzCtrlPanel::cruiseControl, this, &CVideoWnd::cruiseControl);
}

// Reaches no window that exists already, because only createWindow installs the filter. init makes
// the first window, so a filter set after init misses that one.
void CVideoWnd::setWndEventFilter(QObject *filter)
{
    m_filter = filter;
}

void CVideoWnd::addPage()
{
    // QList::value gives null past the end, so a frame is made only when the list has none for
    // this page number.
    CVideoWindow *frame = m_frames.value(m_pages);
    if (!frame) {
        frame = new CVideoWindow(m_stack);
        frame->hide();
        m_frames.append(frame);
    }
    m_stack->addWidget(frame);
    ++m_pages;
    if (m_pages > 1) {
        hide();
        show();
    }
}

// A window is given m_created before it is raised, so windows are numbered from 0 in the order
// they are made. The new window goes only into the table and the pool; SetShowWndNum places it.
CVideoWidget *CVideoWnd::createWindow()
{
    CVideoWidget *w = nullptr;
    switch (m_mode) {
    case 2:
        w = new CPlayBackViewWidget(this, m_created, m_overlayParameter, m_mode);
        break;
    case 3:
    case 4:
        w = new CPlayViewWidget(this, m_created, m_overlayParameter, m_mode);
        break;
    case 6:
        w = new CTourViewWidget(this, m_created, 5, 6);
        break;
    default:
        // 0 and 5; other modes have no overlay of their own and get the live one.
        w = new CMonitorWidget(this, m_created, m_overlayParameter);
        break;
    }
    w->surface()->setBackgroundPicture(&m_background);
    connect(w, &CVideoWidget::sig_ChangeProtortion, this, &CVideoWnd::slot_OnChangeProtortion);
    connect(w, &CVideoWidget::sig_ChangeFishMode, this, &CVideoWnd::slot_OnChangeFishMode);
    if (m_mode == 0) {
        // The cast holds because mode 0 takes the default branch, which makes a CMonitorWidget.
        // Mode 5 makes one too but does not get these connections.
        auto *monitor = static_cast<CMonitorWidget *>(w);
        connect(monitor, &CMonitorWidget::sig_onPtzClicked, this, &CVideoWnd::sig_onPtzClicked);
        connect(this, &CVideoWnd::showPtzWidget, monitor, &CMonitorWidget::onShowPtzWidget);
        connect(monitor, &CMonitorWidget::sig_onSetRender, this, &CVideoWnd::sig_onSetRender);
    }
    // Gives a late window the current option, since setAllWndsOption reaches only windows that are
    // in m_table at the time.
    w->setKeepProportion(m_keepProportion);
    if (m_filter) {
        w->setFrameAcceptDrops(true);
        w->installFrameEventFilter(m_filter);
    }
    m_table.insert(w->windowHandle(), w);
    m_pool.append(w);
    ++m_created;
    return w;
}

// A count outside 0 to 64, or a call before there is a frame, changes nothing. A count that needs
// more windows than the maximum is refused whole, not cut down, and the old count stays shown.
void CVideoWnd::SetShowWndNum(int n)
{
    CVideoWindow *frame = m_frames.value(0);
    if (n < 0 || n > 64 || !frame)
        return;
    // With 4 windows placed and n = 9, extra is 5: windows are made until m_created is 9, and five
    // move from the pool. Going back to n = 4 gives -5, so nothing is made or moved and the frame
    // shows its first 4.
    int extra = n - frame->windowCount();
    if (extra > 0) {
        if (m_placed.size() + extra > m_maximum)
            return;
        // m_created counts placed and pooled windows together, so windows waiting in the pool are
        // used up before new ones are made.
        while (m_created < m_placed.size() + extra)
            createWindow();
        while (extra > 0 && !m_pool.isEmpty()) {
            CVideoWidget *w = m_pool.takeFirst();
            m_placed.append(w);
            frame->addWindow(w);
            --extra;
        }
    }
    m_shown = n;
    frame->SetShowWndNum(n);
    frame->updateLayout();
}

// The limit is the number of placed windows, not of shown ones, so a window hidden by a smaller
// count can still be reached by its position.
CVideoWidget *CVideoWnd::wndAt(int position) const
{
    return position >= 0 && position < m_placed.size() ? m_placed.at(position) : nullptr;
}

void *CVideoWnd::getWndHandle(int position) const
{
    CVideoWidget *w = wndAt(position);
    return w ? w->windowHandle() : nullptr;
}

// Gives -1 for an unknown handle and also for a window that is still in the pool.
int CVideoWnd::wndIndex(void *handle) const
{
    CVideoWidget *w = m_table.value(handle);
    return w ? m_placed.indexOf(w) : -1;
}

void CVideoWnd::SetActiveWnd(int position)
{
    if (CVideoWidget *w = wndAt(position))
        SetActiveWnd(w->windowHandle(), false);
}

// A null or unknown handle leaves the active window as it is. The send flag governs only the two
// activation signals; soundWndChanged goes out either way.
void CVideoWnd::SetActiveWnd(void *handle, bool send)
{
    if (handle == m_activeHandle)
        return;
    CVideoWidget *w = m_table.value(handle);
    if (!w)
        return;
    void *previous = m_activeHandle;
    w->OnActive(true, false);
    // Set before the signals, so a directly connected slot that asks for the active handle gets
    // the new window. The old one is still marked active at that point and is switched off further
    // down.
    m_activeHandle = handle;
    if (send) {
        Q_EMIT sig_activeWnd(handle);
        Q_EMIT activeWnd(w->position());
    }
    if (CVideoWidget *old = m_table.value(previous))
        old->OnActive(false, false);
    Q_EMIT soundWndChanged(previous, handle);
}

// Unlike SetActiveWnd, this passes true as the second argument of OnActive, switches both windows
// before the first signal, and has no way to leave the activation signals out.
void CVideoWnd::slot_setActiveWnd(void *handle)
{
    if (handle == m_activeHandle)
        return;
    CVideoWidget *w = m_table.value(handle);
    if (!w)
        return;
    void *previous = m_activeHandle;
    w->OnActive(true, true);
    if (CVideoWidget *old = m_table.value(previous))
        old->OnActive(false, false);
    m_activeHandle = handle;
    Q_EMIT sig_activeWnd(handle);
    Q_EMIT activeWnd(w->position());
    Q_EMIT soundWndChanged(previous, handle);
}

// Does nothing while one window is maximised, as the next window would be hidden. If the active
// window has no position, counting starts from 0.
void CVideoWnd::ActiveNext()
{
    if (getWndMode() == CVideoWindow::ShowMaximized || m_placed.isEmpty())
        return;
    int p = wndIndex(m_activeHandle);
    if (p < 0)
        p = 0;
    int next = p + 1;
    // Wraps at the shown count, not the placed one: with 4 shown, position 3 leads to 4 and so
    // back to 0.
    if (next >= m_shown)
        next = 0;
    if (CVideoWidget *w = wndAt(next))
        SetActiveWnd(w->windowHandle(), true);
}

// Gives -1 while there is no frame, which no show state uses.
int CVideoWnd::getWndMode() const
{
    CVideoWindow *frame = m_frames.value(m_currentPage);
    return frame ? frame->showState() : -1;
}

int CVideoWnd::getWndCount(int page) const
{
    CVideoWindow *frame = page < m_pages ? m_frames.value(page) : nullptr;
    return frame ? frame->shownCount() : 0;
}

void CVideoWnd::updateWnd(void *handle)
{
    if (CVideoWidget *w = m_table.value(handle))
        w->updateSurface();
}

void CVideoWnd::resetWnd(void *handle)
{
    if (CVideoWidget *w = m_table.value(handle))
        Q_EMIT w->sig_resetWnd();
}

void CVideoWnd::setWndStatus(void *handle, int status)
{
    if (CVideoWidget *w = m_table.value(handle))
        w->setWndStatus(status);
}

void CVideoWnd::setWndValue(void *handle, int key)
{
    if (CVideoWidget *w = m_table.value(handle))
        w->setWndValue(key);
}

int CVideoWnd::getWndValue(void *handle) const
{
    CVideoWidget *w = m_table.value(handle);
    return w ? w->wndValue() : 0;
}

void CVideoWnd::setWndTitle(void *handle, const QString &title)
{
    if (CVideoWidget *w = m_table.value(handle))
        w->setTitle(title);
}

void CVideoWnd::setWndFlag(void *handle, bool on)
{
    if (CVideoWidget *w = m_table.value(handle))
        w->setAudioOn(on);
}

bool CVideoWnd::getWndFlag(void *handle) const
{
    CVideoWidget *w = m_table.value(handle);
    return w && w->isAudioOn();
}

// Kinds other than record and audio are dropped here, whereas setBtnVisible passes on whatever
// kind it gets.
void CVideoWnd::setBtnCheck(void *handle, int kind, bool check)
{
    CVideoWidget *w = m_table.value(handle);
    if (w && (kind == BTN_RECORD || kind == BTN_AUDIO))
        Q_EMIT w->sig_setBtnCheck(static_cast<Btn_Type_EX>(kind), check);
}

void CVideoWnd::setBtnVisible(void *handle, int kind, bool visible)
{
    if (CVideoWidget *w = m_table.value(handle))
        Q_EMIT w->sig_setBtnVisible(static_cast<Btn_Type_EX>(kind), visible);
}

void CVideoWnd::showWndMessage(void *handle, const QString &text)
{
    if (CVideoWidget *w = m_table.value(handle))
        Q_EMIT w->sig_wndMesInfo(WND_MES_TEXT, 0, text);
}

void CVideoWnd::setWndZoomMode(void *handle, int mode)
{
    if (CVideoWidget *w = m_table.value(handle))
        w->setMouseMode(mode);
}

bool CVideoWnd::setWndPicture(void *handle, const QString &path)
{
    CVideoWidget *w = m_table.value(handle);
    return w && w->setFramePicture(path);
}

void CVideoWnd::setWndFishModes(void *handle, bool show, int mountType)
{
    if (CVideoWidget *w = m_table.value(handle))
        w->setFishModes(show, mountType);
}

// Looks only at the shown windows, so a video in a window hidden by a smaller count does not count
// as open.
bool CVideoWnd::isChannelOpen(long device, int channel) const
{
    const int shown = getWndCount(m_currentPage);
    for (int i = 0; i < shown && i < m_placed.size(); ++i) {
        const CVideoWidget *w = m_placed.at(i);
        // The window value packs the channel into the top 8 bits and the low 24 bits of the device
        // below: device 5 on channel 2 is 0x02000005. Unsigned, so that the shift brings in zeros
        // for channels from 128 up. Value 0 is skipped, and so is a window without video.
        const auto key = static_cast<unsigned>(w->wndValue());
        if (w->hasVideo() && key != 0 && (key & 0xFFFFFFu) == (static_cast<unsigned long>(device) & 0xFFFFFFu)
            && static_cast<int>(key >> 24) == channel)
            return true;
    }
    return false;
}

bool CVideoWnd::isActiveWndOpened() const
{
    CVideoWidget *w = m_table.value(m_activeHandle);
    return w && w->hasVideo();
}

// An unknown handle gives a null rect but leaves topLeft untouched, so callers must test rect
// before they use the point.
void CVideoWnd::getPictureRect(QRect &rect, void *handle, QPoint &topLeft) const
{
    rect = QRect();
    if (CVideoWidget *w = m_table.value(handle))
        w->getFrameGeometry(rect, topLeft);
}

void CVideoWnd::getPictureRect(QRect &rect, int position, QPoint &topLeft) const
{
    rect = QRect();
    if (CVideoWidget *w = wndAt(position))
        w->getFrameGeometry(rect, topLeft);
}

void CVideoWnd::setColorValues(int brightness, int contrast, int saturation, int hue)
{
    if (m_colorPanel)
        m_colorPanel->setColorValues(brightness, contrast, saturation, hue);
}

void CVideoWnd::setAllWndsOption(bool on)
{
    if (on == m_keepProportion)
        return;
    m_keepProportion = on;
    // Covers pooled and hidden windows too. as_const keeps the loop from detaching the hash while
    // a copy from getAllWnds is still held.
    for (CVideoWidget *w : std::as_const(m_table))
        w->setKeepProportion(on);
}

bool CVideoWnd::autoStream() const
{
    Tesra_UserInfo user;
    // Zeroed so that fields the call does not fill read as zero bytes instead of stack contents.
    std::memset(&user, 0, sizeof user);
    CGlobalLogic::Instance()->getLoginedUser(&user);
    const QString folder = userFolderPath(RecordText::text(user.Name, sizeof user.Name));
    if (folder.isEmpty())
        return false;
    return CIniFile(folder + QStringLiteral("/config.ini")).Bool(QStringLiteral("Monitor/AutoStream"), false);
}

// Lets the frame switch between maximised and grid, then reports the state it ended in, so the
// signals must come after changeShowMode.
void CVideoWnd::slot_dbWndClick(void *handle)
{
    CVideoWindow *frame = m_frames.value(m_currentPage);
    CVideoWidget *w = m_table.value(handle);
    if (!frame || m_currentPage >= m_pages || !w)
        return;
    const bool stream = autoStream();
    frame->changeShowMode(handle);
    const int state = frame->showState();
    // Only mode 0 has the scale slider step: a single or maximised window asks the owner through a
    // signal, and a return to the grid hides the slider.
    if (m_mode == 0) {
        if (state == 1 || state == 2)
            Q_EMIT sig_DoubleClickGetScaleTwoLensAbility(handle);
        else
            w->showScaleSlider(false);
    }
    if (stream)
        Q_EMIT sig_DoubleClickChangedStreamType(handle, state);
    if (w->surface()->mode() == 3)
        Q_EMIT sig_DoubleClickChangedWndType(handle, state);
}

// The counterpart of a double click for callers that know a position. It uses the frame's preview
// switch and sends neither the stream type nor the window type signal.
void CVideoWnd::dbClickWnd(int position)
{
    CVideoWindow *frame = m_frames.value(m_currentPage);
    CVideoWidget *w = wndAt(position);
    if (!frame || !w)
        return;
    frame->changeShowModeForPreview(w->windowHandle());
    const int state = frame->showState();
    if (m_mode == 0) {
        if (state == 1 || state == 2)
            Q_EMIT sig_DoubleClickGetScaleTwoLensAbility(w->windowHandle());
        else
            w->showScaleSlider(false);
    }
}

void CVideoWnd::slot_OnRightMouseClick(void *handle)
{
    Q_EMIT sig_OnRightMouseClick(handle);
}

void CVideoWnd::slot_OnWndBtnClicked(void *handle, Btn_Type_EX kind)
{
    if (kind == BTN_AUDIO) {
        // Toggled before the signal, so a directly connected receiver that calls getWndFlag reads
        // the new state.
        if (CVideoWidget *w = m_table.value(handle))
            w->setAudioOn(!w->isAudioOn());
    }
    Q_EMIT wndBtnClicked(handle, kind);
}

// For buttons that belong to no single window: it reports the active handle, which is null until a
// window has been activated, and toggles no audio.
void CVideoWnd::slot_OnWndBtnClicked(Btn_Type_EX kind)
{
    Q_EMIT wndBtnClicked(m_activeHandle, kind);
}

void CVideoWnd::slot_SliderMoved(int value)
{
    Q_EMIT sig_SliderMoved(m_activeHandle, value);
}

// Choice 1 follows the real proportion that onRealResolutionChanged supplies; 0, 2 and 3 switch
// that off and set a fixed value, where 2 gives 4:3 and 3 gives 16:9. Other choices change
// nothing.
void CVideoWnd::slot_OnChangeProtortion(void *handle, int choice)
{
    CVideoWidget *w = m_table.value(handle);
    if (!w)
        return;
    switch (choice) {
    case 0:
        w->setUseRealProportion(false);
        w->setProportion(0);
        break;
    case 1:
        w->setUseRealProportion(true);
        break;
    case 2:
        w->setUseRealProportion(false);
        w->setProportion(4.0 / 3.0);
        break;
    case 3:
        w->setUseRealProportion(false);
        w->setProportion(16.0 / 9.0);
        break;
    default:
        break;
    }
}

void CVideoWnd::slot_ColorBtnClicked()
{
    if (m_colorPanel) {
        m_colorPanel->raise();
        m_colorPanel->show();
    }
}

// The panel exists only after init. It is raised first because it shares its parent with other
// child widgets that could cover it.
void CVideoWnd::slot_PtzBtnClicked()
{
    if (m_ptzPanel) {
        m_ptzPanel->raise();
        m_ptzPanel->show();
    }
}

void CVideoWnd::slot_OnChangeFishMode(void *handle, int mode)
{
    Q_EMIT sig_ChangeFishMode(handle, mode);
}

void CVideoWnd::slot_OnOpenVideoByDrag(void *handle, long device, int channel)
{
    Q_EMIT sig_onOpenVideoByDrag(handle, device, channel);
}

void CVideoWnd::slot_OnChangeVideoByDrag(void *handle, int window)
{
    Q_EMIT sig_on_ChangeWndByDrag(handle, window);
}

void CVideoWnd::slot_OnStartDragFrame(void *handle)
{
    Q_EMIT sig_onDragFrameStart(handle);
}

void CVideoWnd::onRealResolutionChanged(int position, int width, int height)
{
    CVideoWidget *w = wndAt(position);
    // A zero height would divide by zero, so the old proportion is kept. The cast comes before the
    // division: 1920 by 1080 gives about 1.78, where integers would give 1.
    if (w && height != 0)
        w->setRealProportion(static_cast<double>(width) / height);
}

// Acts only when switched on; switching off leaves the window's proportion as it is.
void CVideoWnd::onChangeVideoProportion(int position, bool on)
{
    CVideoWidget *w = wndAt(position);
    if (w && on)
        w->setProportionIndex(1);
}

void CVideoWnd::ShowScaleSlider(int position, bool show)
{
    if (CVideoWidget *w = wndAt(position))
        w->showScaleSlider(show);
}

void CVideoWnd::SetSliderValue(int position, float value)
{
    if (CVideoWidget *w = wndAt(position))
        w->setScaleSliderValue(value);
}

void CVideoWnd::UpdateScaleSliderPos(int position)
{
    if (CVideoWidget *w = wndAt(position))
        w->updateScaleSliderPos();
}

// Accepting the event stops Qt from handing the key on to the parent widget.
void CVideoWnd::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

void CVideoWnd::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}
