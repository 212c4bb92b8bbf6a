/*
 * Shows one decoder's channels in a grid of up to 64 video windows, where they can be previewed,
 * rearranged and bound to cameras by drag and drop. loadDecoder has to come first: it sets
 * m_deviceId, which the other actions use, reads the channel record into m_channelCfg, labels the
 * windows and picks a layout through changePageNo. Windows follow channel order, analog first, so
 * the digital channel behind window p is entry p minus the analog count. A drop passes through
 * eventFilter and dropOnWindow to bindCamera, which changes one entry of the record and writes it
 * back. To the library, window p is number kFirstWindow + p.
 */
#include "tvwall/CDecoderDisplayBox.h"

#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"
#include "tesralink/TesraDeviceRecords.h"
#include "tesralink/TesraLink.h"
#include "ui/CDialogTitle.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"
#include "ui/CVToolBtnPanel.h"
#include "ui/FancyMessageBox.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWnd.h"
#include "ui/video/QSubWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDataStream>
#include <QDropEvent>
#include <QGridLayout>
#include <QMap>
#include <QMenu>
#include <QMimeData>

#include <cstring>

namespace {

// The same command reads and writes the digital channel record.
constexpr int kDigitCommand = TESRA_CFG_DIGIT_CHANNEL;
// Device type of a row that is itself a camera; dropOnWindow binds its channel 0.
constexpr int kIpcType = 2;
// The format in which Qt's item models pack dragged rows; dropOnWindow decodes it.
const char kItemListFormat[] = "application/x-qabstractitemmodeldatalist";

// The window count a decoder of n channels (analog + digital) shows.
int windowCountFor(int n)
{
    // Tested from the top down, so the first match is the smallest layout that holds n: 5 gives 6,
    // 9 gives 9, 10 gives 16. No channels still gives one window, and more than 64 stay at 64.
    if (n > 36)
        return 64;
    if (n > 25)
        return 36;
    if (n > 16)
        return 25;
    if (n > 9)
        return 16;
    if (n == 9)
        return 9;
    if (n > 6)
        return 8;
    if (n > 4)
        return 6;
    if (n > 1)
        return 4;
    return 1;
}

// The fewest channels a layout needs; layouts not listed need none.
int channelsNeeded(int count)
{
    // Each value is one more than the next smaller layout holds: 16 needs 10 because 9 windows
    // already show nine channels. These are the bounds of windowCountFor, so its choice passes
    // here for the same number of channels.
    switch (count) {
    case 4:
        return 2;
    case 6:
        return 5;
    case 8:
        return 7;
    case 9:
        return 9;
    case 16:
        return 10;
    case 25:
        return 17;
    case 36:
        return 26;
    case 64:
        return 37;
    default:
        return 0;
    }
}

// The writable view of the buffer, used by bindCamera; channelConfig is the read-only one.
DIGIT_CHANNEL_CONFIG_INFO *recordOf(unsigned char *buffer)
{
    return reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO *>(buffer);
}

} // namespace

CDecoderDisplayBox::CDecoderDisplayBox(QWidget *parent)
    : QFrame(parent)
    , m_channelCfg(new unsigned char[kRecordBytes]())
{
    // The raw buffer is read as this struct and kRecordBytes is the length given to the library,
    // so the two sizes must agree.
    static_assert(sizeof(DIGIT_CHANNEL_CONFIG_INFO) == kRecordBytes, "record 63 size");
    setObjectName(QStringLiteral("CDecoderDisplayBox"));
    const double scale = CMainIni::getScale();
    CGlobalLogic *logic = CGlobalLogic::Instance();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(1, 1, 1, 0);
    grid->setSpacing(0);

    m_title = new CDialogTitle(this);
    m_title->setSkinPath(skinPath());
    m_title->setTitleColor(dialogTitleColor());
    m_title->setTitle(QString());
    m_title->setFixedHeight(int(20 * scale));
    connect(m_title, &CDialogTitle::closed, this, &CDecoderDisplayBox::onClosed);

    m_videoWnd = new CVideoWnd(this);
    m_videoWnd->setPtzPanelOwner(this);
    m_videoWnd->init(3, kWindowCount, 6);
    // Every window is placed once so that all 64 have a handle to register;
    // a smaller layout only hides the rest.
    m_videoWnd->SetShowWndNum(kWindowCount);
    m_videoWnd->SetShowWndNum(36);
    m_videoWnd->SetActiveWnd(0);
    m_videoWnd->setAllWndsOption(true);
    // Gives window p the library number kFirstWindow + p, which the preview, stop and status calls
    // below rely on.
    for (int p = 0; p < kWindowCount; ++p)
        logic->createPlayWindow(kFirstWindow + p, reinterpret_cast<uintptr_t>(m_videoWnd->getWndHandle(p)), 0);

    // The layouts offered. A count added here also needs a case in channelsNeeded, or changePageNo
    // accepts it for a decoder with too few channels to fill it.
    static const int kSplits[] = { 1, 4, 6, 8, 9, 16, 25, 36, 64 };
    m_splitPanel = new CVToolBtnPanel(kSplits, int(sizeof kSplits / sizeof kSplits[0]), this, 2);
    m_splitPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_splitPanel->setMaximumSize(65535, int(50 * scale));
    m_splitPanel->setObjectName(QStringLiteral("VToolBtnPanel"));

    m_syncBox = new QCheckBox(tr("SyncWndMode"), this);
    m_syncBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    grid->addWidget(m_title, 0, 0, 1, 2);
    grid->addWidget(m_videoWnd, 1, 0, 1, 2);
    grid->addWidget(m_splitPanel, 2, 0);
    grid->addWidget(m_syncBox, 2, 1);

    // Makes the box a top-level window although the page stays its parent and owner.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // A close deletes the box, so holders need a guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);

    connect(m_splitPanel, &CVToolBtnPanel::changeWindowMode, this, &CDecoderDisplayBox::changePageNo);
    // clicked fires for the user's clicks alone; a setChecked from code would not send a split to
    // the decoder.
    connect(m_syncBox, &QCheckBox::clicked, this, &CDecoderDisplayBox::onSyncWndMode);
    connect(m_videoWnd, &CVideoWnd::sig_OnRightMouseClick, this, &CDecoderDisplayBox::onRightMenu);
    connect(m_videoWnd, &CVideoWnd::sig_DoubleClickChangedWndType, this, &CDecoderDisplayBox::onShowModeChanged);
    connect(logic, &CGlobalLogic::closeVideoRsp, this, &CDecoderDisplayBox::onVideoClosed);
}

CDecoderDisplayBox::~CDecoderDisplayBox()
{
    std::memset(m_channelCfg.get(), 0, kRecordBytes);
    // The library forgets the windows that go with the box; a window still
    // playing keeps its handle, by which the library stops its channel.
    CGlobalLogic *logic = CGlobalLogic::Peek();
    if (!logic)
        return;
    for (int p = 0; p < kWindowCount; ++p) {
        if (!logic->isWindowPlaying(kFirstWindow + p))
            logic->createPlayWindow(kFirstWindow + p, 0, 0);
    }
}

// Points into the box's own buffer: all zero before the first load and after a hide, and
// overwritten in place by loadDecoder and bindCamera.
const DIGIT_CHANNEL_CONFIG_INFO *CDecoderDisplayBox::channelConfig() const
{
    return reinterpret_cast<const DIGIT_CHANNEL_CONFIG_INFO *>(m_channelCfg.get());
}

QString CDecoderDisplayBox::windowText(int position) const
{
    CVideoWidget *w = m_videoWnd->wndAt(position);
    return w ? w->surface()->messageText() : QString();
}

// Channels are stored from 0 and shown from 1, so RemoteChannel 0 ends in ":1". Widening to qint64
// keeps the + 1 from overflowing at the largest int.
QString CDecoderDisplayBox::bindingText(const char *address, int addressSize, int channel)
{
    return RecordText::text(address, size_t(addressSize)) + QLatin1Char(':')
        + QStringLiteral("%1").arg(qint64(channel) + 1);
}

// A position without a window handle is ignored.
void CDecoderDisplayBox::setWindowText(int position, const QString &text)
{
    if (void *handle = m_videoWnd->getWndHandle(position))
        m_videoWnd->showWndMessage(handle, text);
}

// Just an answer of 1 counts as success. The struct is initialised first; on failure a caller must
// not use its values, which is why bindCamera puts zeros in their place.
bool CDecoderDisplayBox::readDevice(long device, Tesra_DeviceInfo *info) const
{
    Tesra_InitDeviceInfo(info);
    return CGlobalLogic::Instance()->getDeviceInfo(device, info) == 1;
}

// Makes the given device the box's decoder and labels its windows. It returns false after showing
// a message if the device or its record cannot be read; the caller then hides the box.
bool CDecoderDisplayBox::loadDecoder(long device)
{
    m_deviceId = device;
    Tesra_DeviceInfo info;
    if (!readDevice(device, &info)) {
        showFancyMessage(tr("The device's id is not existing!Please delete this PreProgram and add the device again!"));
        return false;
    }
    // A negative count is taken as none. With 4 analog and 8 digital channels the sum is 12, which
    // gives 16 windows.
    const int analog = std::max(0, info.AnalogChan);
    const int count = windowCountFor(analog + std::max(0, info.DigitalChan));

    if (CGlobalLogic::Instance()->getDeviceConfigV2(device, -1, kDigitCommand, m_channelCfg.get(), kRecordBytes, -1)
        <= 0) {
        showFancyMessage(tr("Get digital channel config failed."));
        return false;
    }

    const DIGIT_CHANNEL_CONFIG_INFO *record = channelConfig();
    for (int p = 0; p < count; ++p) {
        if (p < analog) {
            setWindowText(p, tr("Analog Channel"));
            continue;
        }
        // Digital entries count from 0 after the analog windows: with 4 analog channels, window 6
        // shows entry 2.
        const DIGIT_CHANNEL_ENTRY &entry = record->Channels[p - analog];
        // Counts from 1: 3 names RemoteConfigs[2], and 0 names none.
        const int number = entry.SingleLinkConfig;
        QString text;
        if (entry.Enable && entry.ConnectMode == 0) {
            // A number past the list's 32 entries names no entry.
            const DIGIT_REMOTE_CONFIG *remote
                = number > 0 && number <= TESRA_DIGIT_REMOTE_CONFIGS ? &entry.RemoteConfigs[number - 1] : nullptr;
            if (!remote || remote->IpAddress[0] == '\0')
                text = tr("Not Configured");
            else
                text = bindingText(remote->IpAddress, int(sizeof remote->IpAddress), remote->RemoteChannel);
        } else if (entry.Enable && number != 0) {
            text = tr("Multi-connection");
        } else {
            text = tr("UnEnable");
        }
        setWindowText(p, text);
    }
    // Comes after the labels and reads the device again. With the sync box checked it also sends
    // the split to the decoder.
    changePageNo(count);
    return true;
}

// Applies a layout chosen in the panel or by loadDecoder. One larger than the channels call for is
// dropped without a message: a decoder with 9 channels does not get 16 windows, which need 10.
void CDecoderDisplayBox::changePageNo(int nCount)
{
    Tesra_DeviceInfo info;
    if (!readDevice(m_deviceId, &info))
        return;
    const int channels = std::max(0, info.AnalogChan) + std::max(0, info.DigitalChan);
    if (channels < channelsNeeded(nCount))
        return;
    m_wndCount = nCount;
    // The decoder is asked first and the view follows if it accepts. With the box unchecked, the
    // view changes alone.
    if (m_syncBox->isChecked() && CGlobalLogic::Instance()->setDecoderSplit(m_deviceId, nCount, m_splitParam, -1) < 0) {
        showFancyMessage(tr("The configuration failed! May the device not support this split."));
        return;
    }
    m_videoWnd->SetShowWndNum(nCount);
}

// Checking the box sends the current window count to the decoder at once; unchecking sends
// nothing, so the decoder keeps its last split.
void CDecoderDisplayBox::onSyncWndMode(bool checked)
{
    if (!checked)
        return;
    if (CGlobalLogic::Instance()->setDecoderSplit(m_deviceId, m_wndCount, m_splitParam, -1) < 0) {
        showFancyMessage(tr("The configuration failed! May the device not support this split."));
        return;
    }
    m_videoWnd->SetShowWndNum(m_wndCount);
}

void CDecoderDisplayBox::onShowModeChanged(void *hWnd, int nMode)
{
    int position = m_videoWnd->wndIndex(hWnd);
    // Unknown windows must be turned away here, because below -1 gets a meaning of its own.
    if (position < 0)
        return;
    // In these modes -1 is sent in place of a window, the same value changePageNo passes for a
    // plain split.
    if (nMode == 0 || nMode == 4)
        position = -1;
    if (m_syncBox->isChecked())
        CGlobalLogic::Instance()->setDecoderSplit(m_deviceId, m_wndCount, m_splitParam, position);
}

void CDecoderDisplayBox::onRightMenu(void *hWnd)
{
    const int position = m_videoWnd->wndIndex(hWnd);
    if (position < 0)
        return;
    // The menu is built and connected once, then refilled at each opening; connecting every time
    // would run one choice several times.
    if (!m_menu) {
        m_menu = new QMenu(this);
        connect(m_menu, &QMenu::triggered, this, &CDecoderDisplayBox::onRightAction);
    }
    m_menu->clear();
    int state = 0;
    // Close is offered if the query succeeds and reports state 1; in any other case the menu
    // offers Preview.
    if (CGlobalLogic::Instance()->getPlayStatus(kFirstWindow + position, &state) == 1 && state == 1)
        m_menu->addAction(tr("Close Window"))->setData(int(ActionCloseWindow));
    else
        m_menu->addAction(tr("Preview"))->setData(int(ActionPreview));
    m_menu->addSeparator();
    m_menu->addAction(tr("Close All Windows"))->setData(int(ActionCloseAll));
    // popup returns at once, so the choice arrives later in onRightAction.
    m_menu->popup(QCursor::pos());
}

void CDecoderDisplayBox::onRightAction(QAction *action)
{
    if (!action)
        return;
    CGlobalLogic *logic = CGlobalLogic::Instance();
    // Acts on the window that is active when the choice is made, as the menu does not carry the
    // clicked one. With no active window the position is negative, and just Close All Windows has
    // an effect.
    const int position = m_videoWnd->wndIndex(m_videoWnd->activeWndHandle());
    switch (action->data().toUInt()) {
    case ActionPreview:
        // The position serves twice: as the decoder's channel and, with kFirstWindow added, as the
        // window to play in.
        if (position >= 0)
            logic->startPreview(m_deviceId, position, kFirstWindow + position, 0);
        break;
    case ActionCloseWindow:
        if (position >= 0)
            logic->stopPreviewByWnd(kFirstWindow + position, 0);
        break;
    case ActionCloseAll:
        stopAllPreviews();
        break;
    default:
        break;
    }
}

// The signal carries library window numbers; taking off kFirstWindow gives the position in this
// box.
void CDecoderDisplayBox::onVideoClosed(int window)
{
    // Other pages' windows are not ours.
    if (window < kFirstWindow || window >= kFirstWindow + kWindowCount)
        return;
    if (void *handle = m_videoWnd->getWndHandleByNo(window - kFirstWindow))
        m_videoWnd->updateWnd(handle);
}

void CDecoderDisplayBox::onClosed()
{
    stopAllPreviews();
}

// Goes through all 64 windows, including those a smaller layout hides and those that are not
// playing.
void CDecoderDisplayBox::stopAllPreviews()
{
    CGlobalLogic *logic = CGlobalLogic::Instance();
    for (int q = 0; q < kWindowCount; ++q)
        logic->stopPreviewByWnd(kFirstWindow + q, 0);
}

void CDecoderDisplayBox::closeEvent(QCloseEvent *event)
{
    // Stops the previews while the windows still exist; WA_DeleteOnClose deletes the box after the
    // close.
    stopAllPreviews();
    QFrame::closeEvent(event);
}

void CDecoderDisplayBox::hideEvent(QHideEvent *event)
{
    // The record holds the bound cameras' passwords: nothing of it stays
    // behind a hidden box; the next opening reads it again.
    std::memset(m_channelCfg.get(), 0, kRecordBytes);
    QFrame::hideEvent(event);
}

bool CDecoderDisplayBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->isWidgetType()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        // Drags are accepted whatever they carry, and returning true keeps these events from the
        // window itself. The contents are checked at the drop.
        case QEvent::DragMove:
            event->accept();
            return true;
        case QEvent::Drop:
            // The widget's address doubles as the window handle, which bindCamera looks up with
            // wndIndex.
            dropOnWindow(static_cast<void *>(static_cast<QWidget *>(watched)), static_cast<QDropEvent *>(event));
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Decodes the dragged items and binds those that are a camera or a device's channel; other items
// and other formats are passed over.
void CDecoderDisplayBox::dropOnWindow(void *handle, QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasFormat(QLatin1String(kItemListFormat)))
        return;
    QDataStream stream(data->data(QLatin1String(kItemListFormat)));
    while (!stream.atEnd()) {
        int row = 0;
        int column = 0;
        QMap<int, QVariant> roles;
        // Qt writes each item as row, column and role map, so they must be read in this order. A
        // cut-off stream ends the loop below.
        stream >> row >> column >> roles;
        if (stream.status() != QDataStream::Ok)
            break;
        if (roles.value(CModelManager::RoleDeviceType).toInt() == kIpcType) {
            // Tells the drag source that nothing was moved, so it does not remove the dragged row.
            event->setDropAction(Qt::IgnoreAction);
            event->accept();
            bindCamera(handle, roles.value(CModelManager::RoleId).toLongLong(), 0);
        } else if (roles.value(CModelManager::RoleKind).toInt() == CModelManager::KindChannel) {
            event->setDropAction(Qt::IgnoreAction);
            event->accept();
            // For a channel row the device id comes from RoleConnected, and RoleId is the channel
            // number within that device.
            bindCamera(handle, roles.value(CModelManager::RoleConnected).toLongLong(),
                roles.value(CModelManager::RoleId).toInt());
        }
    }
}

// Binds one channel of a camera or device to the digital channel behind a window. All checks come
// before the record is changed, and the label changes after the decoder has taken the record, so a
// refusal leaves the old text.
void CDecoderDisplayBox::bindCamera(void *handle, long camera, int channel)
{
    CGlobalLogic *logic = CGlobalLogic::Instance();
    Tesra_DeviceInfo decoder;
    if (!readDevice(m_deviceId, &decoder)) {
        // Without decoder data there are no channels, so the range check below refuses every
        // position.
        decoder.AnalogChan = 0;
        decoder.DigitalChan = 0;
    }
    const int position = m_videoWnd->wndIndex(handle);
    const int analog = std::max(0, decoder.AnalogChan);
    const int channels = std::min(analog + std::max(0, decoder.DigitalChan), kWindowCount);
    if (position < 0 || position >= channels) {
        showFancyMessage(tr("Set channel failed, check channel is exist."));
        return;
    }
    if (position < analog) {
        showFancyMessage(tr("This channel is an analog channel."));
        return;
    }
    // With 4 analog and 8 digital channels, window 6 gives k = 2; windows 0 to 3 and those from 12
    // on were refused above.
    const int k = position - analog;
    // The record is read again whole; only a positive answer is a record to
    // write back (a 0 would leave a stale or empty one in the buffer).
    if (logic->getDeviceConfigV2(m_deviceId, k, kDigitCommand, m_channelCfg.get(), kRecordBytes, -1) <= 0) {
        showFancyMessage(tr("set channel failed"));
        return;
    }
    Tesra_DeviceInfo source;
    if (!readDevice(camera, &source))
        source.LoginHandle = 0;
    // A device that could not be read is treated like one that is not logged in.
    if (source.LoginHandle <= 0) {
        showFancyMessage(tr("The device is not Online."));
        return;
    }
    // Just the source's own analog channels can be bound: with 4 of them, channels 0 to 3 pass and
    // 4 is refused.
    if (channel >= source.AnalogChan) {
        showFancyMessage(tr("Digital channel can not set."));
        return;
    }

    DIGIT_REMOTE_CONFIG remote;
    // The struct goes into the record as it is, so fields not set below must be zero and not
    // leftover stack contents.
    std::memset(&remote, 0, sizeof remote);
    RecordText::copy(remote.ConfigName, sizeof remote.ConfigName, QByteArray("Auto"));
    remote.RemoteChannel = channel;
    remote.Protocol = 0;
    remote.StreamType = 0;
    RecordText::copy(
        remote.UserName, sizeof remote.UserName, RecordText::bytes(source.UserName, sizeof source.UserName));
    RecordText::copy(
        remote.IpAddress, sizeof remote.IpAddress, RecordText::bytes(source.Address, sizeof source.Address));
    remote.Port = source.Port;
    RecordText::copy(
        remote.Password, sizeof remote.Password, RecordText::bytes(source.Password, sizeof source.Password));
    // 0 marks a camera, 1 any other device.
    remote.DeviceType = source.DeviceType == kIpcType ? 0 : 1;
    remote.Enable = 1;
    // The local password copies are cleared once passed on, here and for remote below; the one in
    // the record stays until the box is hidden.
    std::memset(source.Password, 0, sizeof source.Password);

    DIGIT_CHANNEL_ENTRY &entry = recordOf(m_channelCfg.get())->Channels[k];
    // Counts from 1, so this names RemoteConfigs[0], filled below; loadDecoder takes the 1 off
    // again when it reads the entry.
    entry.SingleLinkConfig = 1;
    entry.Enable = 1;
    entry.TimeSync = 1;
    // Removes the channel's earlier sources, so the new one is the sole entry in the list.
    std::memset(entry.RemoteConfigs, 0, sizeof entry.RemoteConfigs);
    entry.RemoteConfigs[0] = remote;
    std::memset(remote.Password, 0, sizeof remote.Password);

    if (logic->setDeviceConfigV2(m_deviceId, k, kDigitCommand, m_channelCfg.get(), kRecordBytes) <= 0) {
        showFancyMessage(tr("set channel failed"));
        return;
    }
    const DIGIT_REMOTE_CONFIG &saved = entry.RemoteConfigs[0];
    // Uses the same fields and format as loadDecoder, so the text is the same after the next load.
    setWindowText(position, bindingText(saved.IpAddress, int(sizeof saved.IpAddress), saved.RemoteChannel));
}
