/*
 * Shows live video for alarms in a dialog that opens itself and closes once its last preview has
 * ended. onDeviceAlarm filters an incoming alarm, reads the channel's linkage, moves the camera if
 * asked and picks a window position; startAt starts the preview and a one-second timer, and
 * timerEvent ends it through closeFrame. The close answer arrives in onCloseVideo, which resets
 * the window and hides the dialog when no position is in use. m_windows holds the state of each
 * position, and the same number is the row in the table.
 */
#include "CAlarmPreviewFrame.h"

#include "core/AlarmStart.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "ui/BoxDialogPainting.h"
#include "ui/CDialogTitle.h"
#include "ui/CSkinManager.h"
#include "ui/CWindowDragger.h"
#include "ui/ScaledPixels.h"
#include "ui/video/CVideoWnd.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <iterator>

namespace {

constexpr int kColumnCount = 8;
const int kLayoutCounts[] = { 1, 4, 6, 8, 9 };

// The record is zeroed first, so if the call fills nothing the linkage reads as no video, no
// recording and no PTZ move.
Tesra_AlarmSettingsInfo readLinkage(const Tesra_LogInfo &info)
{
    Tesra_AlarmSettingsInfo settings;
    std::memset(&settings, 0, sizeof settings);
    CGlobalLogic::Instance()->getDeviceAlarmSettingConfig(info.DeviceID, info.Channel, &settings);
    return settings;
}

bool knownType(int type)
{
    return type >= 0 && type < TESRA_ALARM_TYPE_COUNT;
}

// Reads at most size bytes, so a name that fills its array without a closing zero does not run
// past the end.
QString fixedText(const char *text, size_t size)
{
    return QString::fromLocal8Bit(text, static_cast<qsizetype>(strnlen(text, size)));
}

} // namespace

CAlarmPreviewFrame::CAlarmPreviewFrame(QWidget *parent, int windowBase)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_windowBase(windowBase)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setObjectName(QStringLiteral("BoxDialog_CTourProjectConfig"));
    setWindowTitle(tr("Alarm Preview"));
    setWindowIcon(QIcon(skinPath() + QStringLiteral("/icons/vistrel.png")));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 5);
    layout->setSpacing(0);

    m_title = new CDialogTitle(this);
    m_title->setFixedHeight(scaledPixels(40));
    m_title->setSkinPath(skinPath());
    m_title->setTitleColor(dialogTitleColor());
    m_title->setTitle(tr("Alarm Preview"));
    layout->addWidget(m_title);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_videoWnd = new CVideoWnd(this);
    m_videoWnd->init(4, kWindowCount, 6);
    m_videoWnd->SetShowWndNum(kWindowCount);
    m_videoWnd->SetShowWndNum(1);
    m_videoWnd->SetActiveWnd(0);
    m_videoWnd->setAllWndsOption(true);
    m_videoWnd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_videoWnd, 0, 0, 1, 2);

    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("ToggleButton"));
    m_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_toggle->setFixedHeight(scaledPixels(9));
    m_toggle->setCheckable(true);
    m_toggle->setToolTip(tr("Toggle"));
    QIcon toggleIcon;
    toggleIcon.addFile(skinPath() + QStringLiteral("/icons/PanelUpArrow.png"), QSize(), QIcon::Normal, QIcon::Off);
    toggleIcon.addFile(skinPath() + QStringLiteral("/icons/PanelDownArrow.png"), QSize(), QIcon::Normal, QIcon::On);
    m_toggle->setIcon(toggleIcon);
    m_toggle->setIconSize(QSize(192, 9));
    grid->addWidget(m_toggle, 1, 0, 1, 2);
    layout->addLayout(grid);

    m_model = new QStandardItemModel(0, kColumnCount, this);
    m_model->setHorizontalHeaderLabels({ tr("No."), tr("Device Name"), tr("Show Time"), tr("Channel"), tr("Alarm Type"),
        tr("Alarm Time"), tr("Record"), tr("PTZ Activation") });
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setFixedHeight(scaledPixels(120));
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const int widths[kColumnCount] = { 50, 100, 80, 80, 150, 135, 80, 135 };
    for (int c = 0; c < kColumnCount; ++c)
        m_table->setColumnWidth(c, scaledPixels(widths[c]));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    layout->addWidget(m_table);

    setMinimumSize(scaledPixels(800), scaledPixels(650));

    CGlobalLogic *logic = CGlobalLogic::Instance();
    // Each position's native window is registered under its window number, which startPreview and
    // stopPreviewByWnd use later. m_windowCount counts them and bounds the positions.
    for (int p = 0; p < kWindowCount; ++p) {
        logic->createPlayWindow(windowNumber(p), reinterpret_cast<uintptr_t>(m_videoWnd->getWndHandle(p)), 0);
        ++m_windowCount;
    }

    // The background drags the frameless dialog, as a caption would.
    new CWindowDragger(this);

    connect(m_title, &CDialogTitle::closed, this, &CAlarmPreviewFrame::on_closed_slots);
    connect(logic, &CGlobalLogic::alarmInfo, this, &CAlarmPreviewFrame::onDeviceAlarm);
    connect(logic, &CGlobalLogic::closeVideoRsp, this, &CAlarmPreviewFrame::onCloseVideo);
    connect(m_videoWnd, &CVideoWnd::wndBtnClicked, this, &CAlarmPreviewFrame::onVideoOpration);
    connect(m_toggle, &QToolButton::clicked, this, &CAlarmPreviewFrame::onToggleDeviceTree);
}

CAlarmPreviewFrame::~CAlarmPreviewFrame()
{
    // The page lives for the run; a destroyed instance (tests) stops its
    // windows and takes their handles back from the library.
    CGlobalLogic *logic = CGlobalLogic::Peek();
    if (!logic)
        return;
    // Running previews stop before any handle is withdrawn. The child widgets are still alive
    // here, since QWidget's destructor deletes them later.
    for (auto &slot : m_windows) {
        if (slot.second->inUse)
            logic->stopPreviewByWnd(windowNumber(slot.first), 0);
    }
    for (int p = 0; p < m_windowCount; ++p)
        logic->createPlayWindow(windowNumber(p), 0, 0);
}

const sAlarmWndInfo *CAlarmPreviewFrame::entry(int position) const
{
    const auto it = m_windows.find(position);
    return it == m_windows.end() ? nullptr : it->second.get();
}

// A negative id means no timer, so a repeated call does nothing.
void CAlarmPreviewFrame::killTimerOf(sAlarmWndInfo &info)
{
    if (info.timerId >= 0)
        killTimer(info.timerId);
    info.timerId = -1;
}

// Expects info.position to be set, because the window number and the handle come from it. A
// preview still running at that position must be stopped by the caller.
void CAlarmPreviewFrame::startAt(sAlarmWndInfo &info, const Tesra_LogInfo &alarm, int showTime)
{
    info.device = alarm.DeviceID;
    info.channel = alarm.Channel;
    info.elapsed = 0;
    info.showTime = showTime;
    info.inUse = 1;
    CGlobalLogic::Instance()->startPreview(alarm.DeviceID, alarm.Channel, windowNumber(info.position), 0);
    m_videoWnd->setWndStatus(m_videoWnd->getWndHandle(info.position), 1);
    // One countdown per position: a timer left from before is replaced.
    killTimerOf(info);
    info.timerId = startTimer(1000);
}

void CAlarmPreviewFrame::onDeviceAlarm(Tesra_LogInfo info)
{
    const int type = info.SubType;
    if (!knownType(type))
        return;
    // Only the start of an alarm opens video or moves the camera; its end
    // passes unnoticed.
    if (!isAlarmStart(type, info.Extra))
        return;
    const Tesra_AlarmSettingsInfo settings = readLinkage(info);
    const Tesra_AlarmTypeSetting &e = settings.Setting[type];

    CGlobalLogic *logic = CGlobalLogic::Instance();
    // Comes before the ShowVideo test, so the camera moves even when no window is opened. Types
    // other than 1 and 2 send nothing.
    if (e.PTZType == 1)
        logic->sendPTZCtrl(info.DeviceID, info.Channel, 19, e.PTZParam, 5);
    else if (e.PTZType == 2)
        logic->sendPTZCtrl(info.DeviceID, info.Channel, 28, e.PTZParam, 5);

    if (!e.ShowVideo)
        return;

    int position = -1;
    for (auto &slot : m_windows) {
        if (slot.second->device == info.DeviceID && slot.second->channel == info.Channel) {
            position = slot.first;
            break;
        }
    }
    if (position >= 0) {
        sAlarmWndInfo &found = *m_windows[position];
        // A repeated alarm only restarts the countdown with the present show time; the running
        // preview is not started again.
        if (found.inUse) {
            found.showTime = e.ShowTime;
            found.elapsed = 0;
        } else {
            startAt(found, info, e.ShowTime);
        }
    } else {
        // Looks for an entry out of use and counts as it goes. No entry is erased on closing and
        // positions are handed out from 0 upwards, so when all are in use i ends at the next new
        // position: with 0 to 3 taken it is 4.
        int i = 0;
        for (auto &slot : m_windows) {
            if (!slot.second->inUse) {
                i = slot.first;
                break;
            }
            ++i;
        }
        // With all windows taken, position 0 gives way to the new alarm. A position beyond the
        // visible layout enlarges it: i = 4 under a layout of 4 brings 6 windows.
        if (i >= m_windowCount)
            i = 0;
        else if (i >= m_layoutCount)
            changeWndNum(i);
        std::unique_ptr<sAlarmWndInfo> &slot = m_windows[i];
        if (!slot)
            slot = std::make_unique<sAlarmWndInfo>();
        // Only a displaced preview needs stopping. startAt then overwrites the old device and
        // channel, so that channel's next alarm is given a position anew.
        if (slot->inUse)
            logic->stopPreviewByWnd(windowNumber(i), 0);
        slot->position = i;
        startAt(*slot, info, e.ShowTime);
        position = i;
    }
    showAlarmInfo(position, info);
    m_videoWnd->SetActiveWnd(position);
    m_videoWnd->SetShowWndNum(m_layoutCount);
    if (!isVisible())
        show();
}

// Takes a position, not a count, and picks the smallest layout that holds it: 0 gives 1, 1 to 3
// give 4, 4 and 5 give 6, 6 and 7 give 8, 8 gives 9. From 9 on the layout stays as it is.
void CAlarmPreviewFrame::changeWndNum(int position)
{
    int count = m_layoutCount;
    if (position < 1)
        count = 1;
    else if (position < 4)
        count = 4;
    else if (position < 6)
        count = 6;
    else if (position < 8)
        count = 8;
    else if (position < 9)
        count = 9;
    if (count == m_layoutCount)
        return;
    m_layoutCount = count;
    m_videoWnd->SetShowWndNum(m_layoutCount);
}

// An index outside the list is ignored. Choosing a smaller layout closes nothing: positions past
// the count keep their entry and countdown.
void CAlarmPreviewFrame::setWindowMode(int index)
{
    if (index < 0 || index >= int(std::size(kLayoutCounts)))
        return;
    m_layoutCount = kLayoutCounts[index];
    m_videoWnd->SetShowWndNum(m_layoutCount);
}

void CAlarmPreviewFrame::onSelectWndLayout(int index)
{
    setWindowMode(index);
}

void CAlarmPreviewFrame::timerEvent(QTimerEvent *event)
{
    for (auto &slot : m_windows) {
        sAlarmWndInfo &info = *slot.second;
        if (info.timerId != event->timerId())
            continue;
        // was is the value before the tick. With showTime 20 it runs from 0 to 19 over the first
        // twenty ticks, and the twenty-first, with was at 20, closes the window; a showTime of 0
        // closes on the first tick.
        const int was = info.elapsed++;
        if (was >= info.showTime) {
            killTimerOf(info);
            closeFrame(slot.first);
        }
        return;
    }
    QDialog::timerEvent(event);
}

// Stops the preview and frees the position; the entry itself stays for reuse, so loops over
// m_windows may call this.
void CAlarmPreviewFrame::closeFrame(int position)
{
    CGlobalLogic::Instance()->stopPreviewByWnd(windowNumber(position), 0);
    const auto it = m_windows.find(position);
    if (it != m_windows.end()) {
        sAlarmWndInfo &info = *it->second;
        // Without the reset the next alarm of this channel would match this entry in onDeviceAlarm
        // instead of taking the first free position.
        info.device = 0;
        info.channel = 0;
        info.inUse = 0;
        // A closed window keeps no countdown: the next alarm there starts
        // its own.
        killTimerOf(info);
    }
    if (position >= 0 && position < m_model->rowCount()) {
        for (int c = 1; c < kColumnCount; ++c) {
            auto *item = new QStandardItem(QStringLiteral("NONE"));
            item->setTextAlignment(Qt::AlignCenter);
            m_model->setItem(position, c, item);
        }
    }
}

// Closes the used positions first, since accept only hides the dialog and the timers would
// otherwise run on.
void CAlarmPreviewFrame::on_closed_slots()
{
    for (auto &slot : m_windows) {
        if (slot.second->inUse)
            closeFrame(slot.first);
    }
    accept();
}

void CAlarmPreviewFrame::onCloseVideo(int window)
{
    // Turns the window number back into a position: with a base of 1000, 1386 is position 2. A
    // number outside the range skips the reset, yet the check for positions in use still follows.
    const int position = window - m_windowBase - 384;
    if (position >= 0 && position < m_windowCount) {
        void *handle = m_videoWnd->getWndHandle(position);
        m_videoWnd->setWndStatus(handle, 0);
        m_videoWnd->updateWnd(handle);
        m_videoWnd->setWndTitle(handle, QString());
        m_videoWnd->resetWnd(handle);
        m_videoWnd->setWndValue(handle, 0);
        m_videoWnd->setWndFlag(handle, false);
        m_videoWnd->setColorValues(64, 64, 64, 64);
    }
    for (auto &slot : m_windows) {
        if (slot.second->inUse)
            return;
    }
    changeWndNum(1);
    accept();
}

// Operation 0 closes the window's preview; the others are ignored here. A negative index is taken
// as no window of this view.
void CAlarmPreviewFrame::onVideoOpration(void *handle, Btn_Type_EX operation)
{
    if (operation != 0)
        return;
    const int position = m_videoWnd->wndIndex(handle);
    if (position >= 0)
        closeFrame(position);
}

void CAlarmPreviewFrame::onToggleDeviceTree()
{
    // isHidden looks at the table's own flag; isVisible would also be false while the dialog is
    // hidden.
    m_table->setVisible(m_table->isHidden());
}

void CAlarmPreviewFrame::showAlarmInfo(int position, Tesra_LogInfo info)
{
    if (position < 0 || !knownType(info.SubType))
        return;
    Tesra_DeviceInfo device;
    std::memset(&device, 0, sizeof device);
    if (CGlobalLogic::Instance()->getDeviceInfo(info.DeviceID, &device) <= 0)
        return;
    if (m_typeTexts.isEmpty()) {
        m_typeTexts = QStringList { tr("Video Loss"), tr("External"), tr("Motion Detect"), tr("VideoAnalyse"),
            tr("Video Blind"), tr("Disk  Full"), tr("Disk Error"), tr("Blur Check"), tr("Human Detect"),
            tr("Face Detect") };
    }
    // Row numbers equal window positions, so missing rows are added up to this one: position 2 in
    // an empty table adds three.
    while (m_model->rowCount() <= position)
        m_model->appendRow(QList<QStandardItem *>());

    const Tesra_AlarmSettingsInfo settings = readLinkage(info);
    const Tesra_AlarmTypeSetting &e = settings.Setting[info.SubType];
    QString ptz = QStringLiteral("NONE");
    if (e.PTZType == 1)
        ptz = QStringLiteral("%1 - %2").arg(tr("Preset")).arg(e.PTZParam);
    else if (e.PTZType == 2)
        ptz = QStringLiteral("%1 - %2").arg(tr("Cruise")).arg(e.PTZParam);
    // An impossible date or time makes when invalid, and its text in the table empty.
    const QDateTime when(
        QDate(info.Year, info.Month, info.Day), QTime(info.Hour, info.Minute, info.Second), Qt::LocalTime);

    const QString cells[kColumnCount] = {
        QStringLiteral("%1").arg(position + 1),
        fixedText(device.Name, sizeof device.Name),
        QStringLiteral("%1 S").arg(e.ShowTime),
        QStringLiteral("%1").arg(info.Channel),
        info.SubType < m_typeTexts.size() ? m_typeTexts.at(info.SubType) : QString(),
        when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
        e.RecordEnable ? QStringLiteral("%1 S").arg(e.RecordTime) : QStringLiteral("NONE"),
        ptz,
    };
    for (int c = 0; c < kColumnCount; ++c) {
        auto *item = new QStandardItem(cells[c]);
        item->setTextAlignment(Qt::AlignCenter);
        m_model->setItem(position, c, item);
    }
}

bool CAlarmPreviewFrame::eventFilter(QObject *watched, QEvent *event)
{
    return QDialog::eventFilter(watched, event);
}

void CAlarmPreviewFrame::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CAlarmPreviewFrame::resizeEvent(QResizeEvent *event)
{
    // The mask is made for one size, so it has to be rebuilt on each resize to keep the corners
    // round.
    setMask(roundedWindowMask(size(), CMainIni::getBoxDialogTitleArcR()));
    QDialog::resizeEvent(event);
}
