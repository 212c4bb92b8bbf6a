/*
 * Lists the sensor alarms that wait for attention, one entry per device and channel, and sounds a
 * looping alarm. Each record is stored in m_SensorAlarmInfo under a "device_channel" key,
 * rebuildSortedList derives m_sortAlarmInfo from it, and the combo box is refilled from both. A
 * worker thread only keeps time: it posts checkTimeouts to the widget's thread, where old entries
 * are dropped. The containers and flags are changed under m_lock, which is released before
 * changeComboBox or hideWidget is emitted because their slots take it again. The window refuses to
 * close until onHideWidget allows it.
 */
#include "CSensorAlarmWidget.h"

#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/CSoundEffectPlayer.h"
#include "core/CVistrelThread.h"
#include "core/LoginUserName.h"
#include "core/UserFolder.h"
#include "ui/CModelManager.h"
#include "ui/ScaledPixels.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMutexLocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

QPointer<CSensorAlarmWidget> CSensorAlarmWidget::s_instance;

namespace {

// A static inside a function is set up on first use, whatever the order of static initialisation.
// The widget calls the factory once, in its constructor, so a factory set later reaches only the
// next instance.
IAlarmSound::Factory &soundFactory()
{
    static IAlarmSound::Factory factory = CSoundEffectPlayer::create;
    return factory;
}

// The constructor copies this into m_clock, so a clock set afterwards does not reach an existing
// widget.
std::function<QDateTime()> &clockSource()
{
    static std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

// Reads the fields as local time, which matches what addAlarmInfo writes into them from the
// default clock.
QDateTime timeOf(const Tesra_LogInfo &record)
{
    return QDateTime(QDate(record.Year, record.Month, record.Day), QTime(record.Hour, record.Minute, record.Second));
}

} // namespace

// s_instance is a QPointer and turns null if the widget is destroyed elsewhere, so the next call
// builds a new one. As a widget it must be created on the GUI thread.
CSensorAlarmWidget *CSensorAlarmWidget::Instance()
{
    if (!s_instance)
        s_instance = new CSensorAlarmWidget;
    return s_instance;
}

void CSensorAlarmWidget::UnInstance()
{
    delete s_instance.data();
    s_instance = nullptr;
}

void CSensorAlarmWidget::setSoundFactory(IAlarmSound::Factory factory)
{
    soundFactory() = factory ? std::move(factory) : IAlarmSound::Factory(CSoundEffectPlayer::create);
}

void CSensorAlarmWidget::setClock(std::function<QDateTime()> clock)
{
    clockSource() = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
}

CSensorAlarmWidget::CSensorAlarmWidget()
    : CDialogWidget(nullptr, tr("SensorAlarm"))
    , m_clock(clockSource())
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    installEventFilter(this);
    setObjectName(QStringLiteral("CSensorAlarmWidget"));

    // Indexed by a record's Extra field, 0 to 3; keyChanged shows an empty state for a value
    // outside that range.
    m_stateTexts = QStringList { tr("Happen "), tr("Stop"), tr("Stop"), tr("Happen") };
    m_sound = soundFactory()(CGlobalData::Instance()->getSoundPath() + QStringLiteral("outAlarm.wav"));

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("MainFrame"));
    m_frame->setMinimumSize(scaledPixels(400), scaledPixels(200));
    addContentWidget(m_frame);
    closeButton()->hide();

    const auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, m_frame);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto *outer = new QGridLayout(m_frame);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 0, 0);

    m_alarmType = label("label_alarmType", QString());
    m_alarmTime = label("label_alarmTime", QString());
    m_deviceName = label("label_deviceName", QString());
    m_channel = label("label_Channel", QString());
    m_alarmInfoNum = label("label_alarmInfoNum", QString());
    m_intervalTip = label("labelIntervalTip", QString());
    m_intervalTip->setWordWrap(true);
    m_intervalTip->setStyleSheet(QStringLiteral("color: red;"));
    // A QLabel guesses at rich text by default, and a device name that holds tags has to appear as
    // written.
    for (QLabel *value : { m_alarmType, m_alarmTime, m_deviceName, m_channel, m_intervalTip })
        value->setTextFormat(Qt::PlainText);
    // Room for a whole time in the skin's font before the first alarm fills it.
    m_alarmTime->ensurePolished();
    m_alarmTime->setMinimumWidth(
        m_alarmTime->fontMetrics().horizontalAdvance(QStringLiteral("8888-88-88 88:88:88")) + scaledPixels(4));

    m_btnPreview = new QToolButton(m_frame);
    m_btnPreview->setText(tr("Preview"));
    m_btnProcess = new QToolButton(m_frame);
    m_btnProcess->setText(tr("Stop Alarm"));
    for (QToolButton *b : { m_btnPreview, m_btnProcess }) {
        b->setMinimumSize(scaledPixels(70), scaledPixels(25));
        b->setObjectName(QStringLiteral("CommonToolButton"));
    }
    m_comboBox = new QComboBox(m_frame);
    m_comboBox->setObjectName(QStringLiteral("comboBoxAlarmInfo"));
    m_comboBox->setFixedSize(scaledPixels(280), scaledPixels(25));

    grid->addWidget(label("label_1", tr("Alarm Type:")), 0, 0);
    grid->addWidget(m_alarmType, 0, 1);
    grid->addWidget(m_btnPreview, 0, 2);
    grid->addWidget(label("label_2", tr("Alarm Time:")), 1, 0);
    grid->addWidget(m_alarmTime, 1, 1);
    grid->addWidget(label("label_3", tr("Device Name:")), 2, 0);
    grid->addWidget(m_deviceName, 2, 1);
    grid->addWidget(m_btnProcess, 2, 2);
    grid->addWidget(label("label_4", tr("Channel:")), 3, 0);
    grid->addWidget(m_channel, 3, 1);
    grid->addWidget(m_comboBox, 4, 0, 1, 2);
    grid->addWidget(m_alarmInfoNum, 4, 2);
    grid->addWidget(m_intervalTip, 5, 0, 1, 3);

    // Lets the record travel through a queued connection when the signal is emitted on another
    // thread.
    qRegisterMetaType<Tesra_LogInfo>("Tesra_LogInfo");
    connect(CGlobalLogic::Instance(), &CGlobalLogic::newSensorAlarmInfo, this, &CSensorAlarmWidget::addAlarmInfo);
    connect(m_btnProcess, &QToolButton::clicked, this, &CSensorAlarmWidget::checkAlarmInfo);
    connect(m_btnPreview, &QToolButton::clicked, this, &CSensorAlarmWidget::preview);
    connect(m_comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &CSensorAlarmWidget::keyChanged);
    connect(this, &CSensorAlarmWidget::changeComboBox, this, &CSensorAlarmWidget::onChangeComboBox);
    connect(this, &CSensorAlarmWidget::hideWidget, this, &CSensorAlarmWidget::onHideWidget);

    m_thread = new CVistrelThread(this);
    m_thread->setCallback(&CSensorAlarmWidget::sensorAlarmThreadProc, this);
    m_thread->start();
}

CSensorAlarmWidget::~CSensorAlarmWidget()
{
    {
        // Changed under the lock so that the worker cannot test m_running, find it true, and then
        // miss the wake-up before it starts to wait.
        QMutexLocker locker(&m_threadLock);
        m_running = false;
        m_wake.wakeAll();
    }
    // The worker uses members of this object, so it must have ended before they are destroyed.
    m_thread->wait();
    if (m_sound)
        m_sound->stop();
}

int CSensorAlarmWidget::sensorAlarmThreadProc(void *widget)
{
    auto *self = static_cast<CSensorAlarmWidget *>(widget);
    QMutexLocker locker(&self->m_threadLock);
    while (self->m_running) {
        // The wait gives up m_threadLock while it sleeps and returns on the timeout or on the
        // destructor's wake-up, hence the second test of m_running.
        self->m_wake.wait(&self->m_threadLock, self->m_expiryPeriodMs);
        if (!self->m_running)
            break;
        // The pass runs where the models live.
        QMetaObject::invokeMethod(
            self, [self] { self->checkTimeouts(true); }, Qt::QueuedConnection);
    }
    return 0;
}

QDateTime CSensorAlarmWidget::now() const
{
    return m_clock();
}

// Device 12, channel 0 at 1700000000 seconds gives "1700000000_12_0". With the seconds first, keys
// of equal length in that part compare as text in time order.
QString CSensorAlarmWidget::sortKey(const Tesra_LogInfo &record) const
{
    // The channel is part of the key: two channels of one device alarming in
    // one second are two entries.
    return QStringLiteral("%1_%2_%3").arg(timeOf(record).toSecsSinceEpoch()).arg(record.DeviceID).arg(record.Channel);
}

// found must not be null, since it is written on each call. The record is zeroed first, so a
// lookup that fills nothing yields an empty name.
QString CSensorAlarmWidget::deviceName(long device, bool *found)
{
    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    *found = CGlobalLogic::Instance()->getDeviceInfo(device, &info) != 0;
    return QString::fromLocal8Bit(info.Name, qsizetype(strnlen(info.Name, sizeof info.Name)));
}

QLabel *CSensorAlarmWidget::valueLabel(const char *name) const
{
    return m_frame->findChild<QLabel *>(QLatin1String(name));
}

int CSensorAlarmWidget::pendingCount() const
{
    QMutexLocker locker(&m_lock);
    return m_SensorAlarmInfo.size();
}

bool CSensorAlarmWidget::soundOn() const
{
    QMutexLocker locker(&m_lock);
    return m_soundOn;
}

void CSensorAlarmWidget::addAlarmInfo(Tesra_LogInfo record)
{
    {
        QMutexLocker locker(&m_lock);
        m_closeAllowed = false;
        // The record's own time is replaced by the time of arrival, so that checkTimeouts measures
        // ages on a single clock.
        const QDateTime at = now();
        record.Year = at.date().year();
        record.Month = at.date().month();
        record.Day = at.date().day();
        record.Hour = at.time().hour();
        record.Minute = at.time().minute();
        record.Second = at.time().second();
        // Only an alarm that finds the list empty turns the sound on and asks for the layout to be
        // saved. One that joins waiting alarms does not restart a sound that a preview has
        // silenced.
        if (m_SensorAlarmInfo.isEmpty()) {
            m_saveLayout = true;
            m_soundOn = true;
        }
        // A repeat from the same device and channel replaces the earlier record, so its age starts
        // again from zero.
        m_SensorAlarmInfo.insert(QStringLiteral("%1_%2").arg(record.DeviceID).arg(record.Channel), record);
        rebuildSortedList();
    }
    checkTimeouts(false);
    // At least the list's own size; larger fonts widen it rather than cut
    // the time or the buttons.
    m_frame->setMinimumSize(QSize(scaledPixels(400), scaledPixels(200)).expandedTo(m_frame->layout()->minimumSize()));
    show();
}

// The caller must hold m_lock. The index is rebuilt whole because a repeated alarm gets a new sort
// key, and its old entry would otherwise stay behind. The sound is brought in line with m_soundOn
// at the same time.
void CSensorAlarmWidget::rebuildSortedList()
{
    playAlarmSound(m_soundOn);
    m_sortAlarmInfo.clear();
    for (auto it = m_SensorAlarmInfo.cbegin(); it != m_SensorAlarmInfo.cend(); ++it)
        m_sortAlarmInfo.insert(sortKey(it.value()), it.key());
}

void CSensorAlarmWidget::playAlarmSound(bool on)
{
    if (!m_sound)
        return;
    // With the alarm sound switched off in the settings, a request to play stops it instead.
    if (on && CMainIni::getSoundIOAlarm()) {
        m_sound->setLoopCount(1000);
        m_sound->play();
    } else {
        m_sound->stop();
    }
}

// fromThread marks the periodic pass, which refreshes the combo box only if it removed something;
// other callers get a refresh whenever entries are left. With no records at all it returns at once
// and does not hide the window.
void CSensorAlarmWidget::checkTimeouts(bool fromThread)
{
    bool removed = false;
    bool empty = false;
    {
        QMutexLocker locker(&m_lock);
        if (m_SensorAlarmInfo.isEmpty())
            return;
        const QString shown = m_keyOnDisplay;
        const qint64 discard = CMainIni::getDiscardAlarmInfoTime();
        const QDateTime at = now();
        for (auto it = m_sortAlarmInfo.begin(); it != m_sortAlarmInfo.end();) {
            const auto record = m_SensorAlarmInfo.constFind(it.value());
            // The comparison is strict: with a limit of 30, an entry aged 30 s stays and one aged
            // 31 s goes. The entry on display is kept however old it is.
            if (record != m_SensorAlarmInfo.cend() && timeOf(*record).secsTo(at) > discard && it.value() != shown) {
                // The order matters: record is read before remove invalidates it, and erase comes
                // last because it.value() is still needed as the key.
                CModelManager::Instance()->setAlarmProcessed(record->DeviceID, record->Channel);
                m_SensorAlarmInfo.remove(it.value());
                it = m_sortAlarmInfo.erase(it);
                removed = true;
                continue;
            }
            ++it;
        }
        empty = m_sortAlarmInfo.isEmpty();
    }
    if (empty)
        Q_EMIT hideWidget();
    else if (!fromThread || removed)
        Q_EMIT changeComboBox();
}

void CSensorAlarmWidget::onChangeComboBox()
{
    m_alarmInfoNum->setText(tr("AlarmInfoNum:") + QString::number(m_sortAlarmInfo.size()));
    m_intervalTip->setText(tr("Alarm messages from ") + QStringLiteral("%1").arg(CMainIni::getDiscardAlarmInfoTime())
        + tr(" seconds ago were discarded(Customized in the system configuration)."));
    QString shown;
    {
        QMutexLocker locker(&m_lock);
        shown = m_comboBox->currentData().toString();
        // Clearing the box and adding its first entry both change the current index. Left
        // connected, keyChanged would run in the middle of the refill, take m_lock while it is
        // held here and overwrite m_keyOnDisplay.
        disconnect(m_comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &CSensorAlarmWidget::keyChanged);
        // This signal and addSensorAlarmDevice go out with m_lock held, so a directly connected
        // handler must not call back into a method that takes it.
        Q_EMIT clearAlarmInfoDevice();
        m_comboBox->clear();
        for (auto it = m_sortAlarmInfo.cbegin(); it != m_sortAlarmInfo.cend(); ++it) {
            const auto record = m_SensorAlarmInfo.constFind(it.value());
            if (record == m_SensorAlarmInfo.cend())
                continue;
            bool found = false;
            const QString name = deviceName(record->DeviceID, &found);
            if (!found)
                continue;
            // The item's data is its key in m_SensorAlarmInfo, while the text counts channels from
            // one: device 12, channel 0 carries "12_0" and reads as channel 1.
            m_comboBox->addItem(tr("Device: ") + name + tr("    Channel: ") + QString::number(record->Channel + 1),
                QStringLiteral("%1_%2").arg(record->DeviceID).arg(record->Channel));
            Q_EMIT addSensorAlarmDevice(name, it.value());
        }
    }
    // Called after the lock is released, because it runs keyChanged. The entry selected before the
    // refill is chosen again if it is still listed.
    setComboBoxIndex(shown);
    connect(m_comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &CSensorAlarmWidget::keyChanged);
    Q_EMIT alarmInfoNumChanged(m_comboBox->count());
    Q_EMIT clearBtnStateMap();
}

void CSensorAlarmWidget::setComboBoxIndex(QString key)
{
    // A key that is not listed falls back to the first entry, and an empty list gives -1.
    int index = m_comboBox->findData(key);
    if (index < 0)
        index = 0;
    if (index >= m_comboBox->count())
        index = -1;
    // keyChanged is called by hand because a refill already makes index 0 current. Setting 0 again
    // would emit nothing, and the labels would keep showing the previous alarm.
    const QSignalBlocker blocker(m_comboBox);
    m_comboBox->setCurrentIndex(index);
    keyChanged(index);
}

void CSensorAlarmWidget::keyChanged(int index)
{
    if (index < 0)
        return;
    const QString key = m_comboBox->itemData(index).toString();
    Tesra_LogInfo record {};
    {
        QMutexLocker locker(&m_lock);
        // Marks the entry that checkTimeouts must not discard. The record is copied under the
        // lock, and the labels are filled after it is released.
        m_keyOnDisplay = key;
        const auto it = m_SensorAlarmInfo.constFind(key);
        if (it == m_SensorAlarmInfo.cend())
            return;
        record = *it;
    }
    const QString state
        = record.Extra >= 0 && record.Extra < m_stateTexts.size() ? m_stateTexts.at(record.Extra) : QString();
    m_alarmType->setText(QStringLiteral("%1 %2").arg(tr("Exteranl"), state));
    m_alarmTime->setText(timeOf(record).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    bool found = false;
    m_deviceName->setText(deviceName(record.DeviceID, &found));
    m_channel->setText(QString::number(record.Channel + 1));
}

void CSensorAlarmWidget::preview()
{
    onPreviewDevice(m_comboBox->currentData().toString());
}

void CSensorAlarmWidget::onPreviewDevice(QString key)
{
    {
        QMutexLocker locker(&m_lock);
        // The sound stops even when the key turns out to be unknown below.
        m_soundOn = false;
        playAlarmSound(false);
    }
    CGlobalLogic::Instance()->emitSelectedFunction(2);
    Q_EMIT searchBtnToStopFlash(key);
    Tesra_LogInfo record {};
    bool save = false;
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_SensorAlarmInfo.constFind(key);
        if (it == m_SensorAlarmInfo.cend())
            return;
        record = *it;
        save = m_saveLayout;
    }
    // The layout is saved before realPlaySensorAlarm, whose handlers may change it, and only for
    // the first preview since the list was last empty. Later previews find m_saveLayout false and
    // keep the saved one.
    if (save) {
        const QString folder = userFolderPath(loginUserName());
        if (!folder.isEmpty())
            CGlobalData::Instance()->savePreviewBeforeSensorAlarm(folder);
    }
    Q_EMIT realPlaySensorAlarm(record.DeviceID, record.Channel, key);
    QMutexLocker locker(&m_lock);
    m_saveLayout = false;
}

void CSensorAlarmWidget::checkAlarmInfo()
{
    const QString key = m_comboBox->currentData().toString();
    Tesra_LogInfo record {};
    bool had = false;
    bool left = false;
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_SensorAlarmInfo.constFind(key);
        had = it != m_SensorAlarmInfo.cend();
        if (had) {
            record = *it;
            m_SensorAlarmInfo.remove(key);
        }
        left = !m_SensorAlarmInfo.isEmpty();
        // Alarms that remain sound again, even if a preview had silenced them.
        m_soundOn = left;
        if (left)
            rebuildSortedList();
        else
            playAlarmSound(false);
    }
    if (had) {
        Q_EMIT restoreStatusbeforePreview(record.DeviceID, record.Channel, key);
        CModelManager::Instance()->setAlarmProcessed(record.DeviceID, record.Channel);
    }
    if (left) {
        // Refills the combo box without the removed entry and drops whatever else has expired.
        checkTimeouts(false);
        return;
    }
    {
        QMutexLocker locker(&m_lock);
        m_sortAlarmInfo.clear();
    }
    // Emptying the box reports index -1, which keyChanged ignores, so the labels keep the last
    // alarm while the window goes away.
    m_comboBox->clear();
    Q_EMIT alarmInfoNumChanged(0);
    Q_EMIT clearAlarmInfoDevice();
    Q_EMIT clearBtnStateMap();
    Q_EMIT hideWidget();
}

void CSensorAlarmWidget::onStopAlarmByKey(QString key)
{
    // checkAlarmInfo works on the current entry, so the key's entry is selected first.
    setComboBoxIndex(key);
    checkAlarmInfo();
}

// Removes only the record. The sorted list and the combo box keep the entry until
// onUpdataAfterClearFnishiedDevices runs, so several keys can be cleared with a single refresh at
// the end.
void CSensorAlarmWidget::onClearFinishedAlarmDevice(QString key)
{
    Tesra_LogInfo record {};
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_SensorAlarmInfo.constFind(key);
        if (it == m_SensorAlarmInfo.cend())
            return;
        record = *it;
        m_SensorAlarmInfo.remove(key);
    }
    Q_EMIT restoreStatusbeforePreview(record.DeviceID, record.Channel, key);
    CModelManager::Instance()->setAlarmProcessed(record.DeviceID, record.Channel);
}

void CSensorAlarmWidget::onUpdataAfterClearFnishiedDevices()
{
    bool empty = false;
    {
        QMutexLocker locker(&m_lock);
        empty = m_SensorAlarmInfo.isEmpty();
        // As in checkAlarmInfo, remaining alarms turn the sound back on.
        m_soundOn = !empty;
        if (empty) {
            playAlarmSound(false);
            m_sortAlarmInfo.clear();
        } else {
            rebuildSortedList();
        }
    }
    if (empty) {
        m_comboBox->clear();
        Q_EMIT alarmInfoNumChanged(0);
        Q_EMIT clearAlarmInfoDevice();
        Q_EMIT clearBtnStateMap();
        Q_EMIT hideWidget();
    } else {
        Q_EMIT changeComboBox();
    }
}

void CSensorAlarmWidget::onHideWidget()
{
    {
        QMutexLocker locker(&m_lock);
        // This permission lasts until addAlarmInfo takes it back with the next alarm.
        m_closeAllowed = true;
        playAlarmSound(false);
    }
    // close() leads to closeEvent, which takes m_lock, so the block above has to release it first.
    close();
}

void CSensorAlarmWidget::closeEvent(QCloseEvent *event)
{
    bool allowed = false;
    {
        QMutexLocker locker(&m_lock);
        allowed = m_closeAllowed;
    }
    // The flag decides, wherever the request comes from, so a close from the window system is
    // refused too while alarms wait.
    if (!allowed) {
        event->ignore();
        return;
    }
    CDialogWidget::closeEvent(event);
}

void CSensorAlarmWidget::keyPressEvent(QKeyEvent *event)
{
    // Escape and Alt+F4 would close the dialog; nothing else is handled.
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier))) {
        event->accept();
        return;
    }
    event->ignore();
}
