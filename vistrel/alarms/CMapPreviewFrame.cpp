/*
 * Plays one camera channel in a small window of its own that can be enlarged or closed. The
 * constructor registers the native handle of the single video window with CGlobalLogic under
 * windowNumber(), and starting and stopping then go by that number rather than by the widget.
 * playChannel and onMaximumed both go through startStream, while the close button, Escape and the
 * countdown all end in stopAndClose. The destructor stops what still plays, then withdraws the
 * handle.
 */
#include "CMapPreviewFrame.h"

#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/VistrelLog.h"
#include "tesralink/TesraLink.h"
#include "ui/CDialogTitle.h"
#include "ui/CSkinManager.h"
#include "ui/video/CVideoWnd.h"

#include <QDebug>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimerEvent>

#include <cstring>

namespace {

// The device record; the library's result (above 0 when read).
int readDevice(long device, Tesra_DeviceInfo *info)
{
    std::memset(info, 0, sizeof *info);
    return CGlobalLogic::Instance()->getDeviceInfo(device, info);
}

} // namespace

CMapPreviewFrame::CMapPreviewFrame(QWidget *parent, int previewIndex, int closeLimit, const QString &key)
    : QDialog(parent)
    , m_previewIndex(previewIndex)
    , m_closeLimit(closeLimit)
    , m_key(key)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const double scale = CMainIni::getScale();
    setMinimumSize(int(320 * scale), int(210 * scale));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setMaximumSize(screen->virtualSize());

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    m_title = new CDialogTitle(this);
    m_title->setFixedHeight(int(30 * scale));
    m_title->setSkinPath(skinPath());
    m_title->setTitleColor(dialogTitleColor());
    m_title->setTitle(QString());
    grid->addWidget(m_title, 0, 0, 1, 2);

    m_video = new CVideoWnd(this);
    m_video->setPtzPanelOwner(this);
    m_video->init(4, 1, 6);
    m_video->SetShowWndNum(1);
    m_video->SetActiveWnd(0);
    m_video->setAllWndsOption(true);
    grid->addWidget(m_video, 1, 0, 1, 2);
    CGlobalLogic::Instance()->createPlayWindow(
        windowNumber(), reinterpret_cast<uintptr_t>(m_video->getWndHandle(0)), 0);

    connect(m_title, &CDialogTitle::closed, this, &CMapPreviewFrame::onClosed);
    connect(m_title, &CDialogTitle::maximumSignal, this, &CMapPreviewFrame::onMaximumed);
}

CMapPreviewFrame::~CMapPreviewFrame()
{
    qCDebug(lcVistrelAlarms) << "CMapPreviewFrame -_______Release()";
    if (CGlobalLogic *logic = CGlobalLogic::Peek()) {
        if (m_playing)
            logic->stopPreviewByWnd(windowNumber(), 0);
        // The window number must not keep pointing at a widget that is gone.
        logic->createPlayWindow(windowNumber(), 0, 0);
    }
}

void CMapPreviewFrame::playChannel(long device, const QPoint &pos, int, int channel)
{
    if (device < 0)
        return;
    // The size here is unscaled, and Qt keeps it within the minimum set in the constructor: at a
    // scale of 1.5 the window opens at 480 x 315.
    setGeometry(pos.x(), pos.y(), 320, 210);
    Tesra_DeviceInfo info;
    if (readDevice(device, &info) > 0) {
        // strnlen stops at the end of the array, so a name that fills it without a terminator is
        // not read past. Channels count from 0 inside and from 1 in the title.
        const QString name = QString::fromLocal8Bit(info.Name, int(strnlen(info.Name, sizeof info.Name)));
        m_title->setTitle(QStringLiteral("%1 %2%3").arg(name, tr("Channel")).arg(channel + 1));
    }
    m_device = device;
    m_channel = channel;
    startStream(1);
}

void CMapPreviewFrame::startStream(int stream)
{
    CGlobalLogic::Instance()->startPreview(m_device, m_channel, windowNumber(), stream);
    m_video->setWndStatus(m_video->getWndHandle(0), 1);
    m_stream = stream;
    m_playing = true;
}

void CMapPreviewFrame::stopAndClose()
{
    if (m_device > 0 && m_channel >= 0) {
        CGlobalLogic::Instance()->stopPreviewByWnd(windowNumber(), 0);
        // With the device cleared, a second call skips the library and a later maximise starts
        // nothing.
        m_device = 0;
        m_channel = 0;
    }
    m_playing = false;
    // Hidden, not closed: a dialog's close would run reject().
    hide();
}

void CMapPreviewFrame::onClosed()
{
    stopAndClose();
    Q_EMIT closePreviewID(m_previewIndex);
}

void CMapPreviewFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        onClosed();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMapPreviewFrame::onMaximumed(bool maximized)
{
    // The new stream reuses the same window number, so the running one is stopped first.
    CGlobalLogic::Instance()->stopPreviewByWnd(windowNumber(), 0);
    if (m_device <= 0 || m_channel < 0) {
        m_playing = false;
        return;
    }
    int stream = 1;
    if (maximized) {
        Tesra_DeviceInfo info;
        const bool bySerial = readDevice(m_device, &info) > 0 && info.LoginType == 2;
        stream = bySerial ? 1 : 0;
    }
    startStream(stream);
}

void CMapPreviewFrame::startCloseCountdown()
{
    // A repeated call leaves a running countdown alone and does not set its count back to zero.
    if (m_timerId != -1)
        return;
    m_closeCount = 0;
    m_timerId = startTimer(1000);
}

int CMapPreviewFrame::extendCloseCountdown()
{
    // The limit is read again on each tick, so this lengthens a running countdown without
    // restarting it.
    m_closeLimit += 15;
    return m_closeLimit;
}

void CMapPreviewFrame::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    // The count is compared before it is raised: with a limit of 15 the first tick sees 0, and the
    // 16th sees 15 and closes the window. closePreviewID is not emitted on this path.
    const bool reached = m_closeCount >= m_closeLimit;
    ++m_closeCount;
    if (reached) {
        killTimer(m_timerId);
        m_timerId = -1;
        stopAndClose();
    }
}
