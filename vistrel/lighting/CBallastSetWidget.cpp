/*
 * Shows one device's sensor readings above four channel panels and carries out their configuration
 * traffic through the facade. readConfig sends a read whose answer arrives later in
 * onDeviceConfigUpdate, where m_pendingIndex decides whether one panel or all four are refreshed;
 * a successful save can trigger such a read. A second thread polls the sensor state but only sends
 * requests, and the answers come back to the same slot in the panel's own thread. m_lock guards
 * what both threads touch: m_stop, m_looping and m_pendingPolls.
 */
#include "lighting/CBallastSetWidget.h"

#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "core/CVistrelThread.h"
#include "lighting/CBallastChannelSetWidget.h"
#include "lighting/LightingCodec.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QDeadlineTimer>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QMutexLocker>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

namespace {

const QColor kGreen(16, 177, 8);
const QColor kCyan(20, 220, 220);

// Recolours through the palette's WindowText role, which QLabel draws its text with. The labels
// passed here have only a font size in their own style sheet; a colour there would take precedence
// over the palette.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Marks the five readings as not connected and leaves the rest of the record, such as mode,
// rs485Ok and the clock, as it was. It serves both the shown record and each new poll buffer, so a
// reading that the answer does not fill in shows as NC.
void clearSensors(Tesra_EBMSensorInfo *status)
{
    status->illum1 = SENSOR_NOT_CONNECTED;
    status->illum2 = SENSOR_NOT_CONNECTED;
    status->temp1 = SENSOR_NOT_CONNECTED;
    status->temp2 = SENSOR_NOT_CONNECTED;
    status->humidity = SENSOR_NOT_CONNECTED;
}

} // namespace

// The order matters: buildForm creates the button and frames used below, the thread gets its
// callback before anything can start it, and the channel panels must exist before
// updateBallastStatus writes to them.
CBallastSetWidget::CBallastSetWidget(QWidget *parent)
    : QWidget(parent)
    , m_facade(CGlobalLogic::Instance())
    , m_book(new CLiveRequestBook(this))
{
    m_thread = new CVistrelThread(this);
    buildForm();
    btnApply->setText(tr("Set"));
    btnApply->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    btnApply->setFixedSize(scaledPixels(75), scaledPixels(35));

    clearSensors(&m_status);

    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this, &CBallastSetWidget::timerUpdate);
    m_clockTimer->start(1000);
    // Restarts polling two seconds after a configuration answer. Being single shot, it fires once,
    // and starting it again while it runs begins the two seconds anew.
    m_resumeTimer = new QTimer(this);
    m_resumeTimer->setSingleShot(true);
    m_resumeTimer->setInterval(2000);
    connect(m_resumeTimer, &QTimer::timeout, this, &CBallastSetWidget::StartBallastStatusThread);

    m_loading = new QWidget(this);
    m_loading->setFixedSize(128, 128);
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->setContentsMargins(2, 2, 2, 2);
    auto *picture = new QLabel(m_loading);
    picture->setObjectName(QStringLiteral("PageDisabledForwordPic"));
    picture->setFixedSize(124, 124);
    picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    loadingLayout->addWidget(picture, 0, Qt::AlignCenter);
    auto *movie = new QMovie(skinPath() + QStringLiteral("/image/loading_124_124.gif"), QByteArray(), picture);
    if (movie->isValid()) {
        picture->setMovie(movie);
        movie->start();
    }
    // Centred on the size buildForm has just set: at 828 by 660 pixels the 128 pixel square goes
    // to x = (828 - 128) / 2 = 350 and y = (660 - 128) / 2 = 266.
    m_loading->move((width() - m_loading->width()) / 2, (height() - m_loading->height()) / 2);
    m_loading->raise();
    m_loading->hide();
    connect(this, &CBallastSetWidget::showLoading, m_loading, &QWidget::show);
    connect(this, &CBallastSetWidget::hideLoading, m_loading, &QWidget::hide);

    m_thread->setCallback(&CBallastSetWidget::statusLoop, this);

    QFrame *frames[] = { frame1, frame2, frame3, frame4 };
    for (QFrame *frame : frames)
        frame->setObjectName(QStringLiteral("BallastFrame"));
    setStyleSheet(QStringLiteral("#BallastFrame{border:1px solid;border-color:rgb(111,111,111);border-radius:5px;}"));
    for (int i = 0; i < 4; ++i) {
        // Panels are numbered from 1, while m_channels, m_cfg.channels and the index in the
        // panels' signals run from 0 to 3.
        m_channels[i] = new CBallastChannelSetWidget(frames[i], i + 1);
        // The frames have no layout: a channel panel whose texts need more
        // room than its form size grows, and its frame with it.
        m_channels[i]->resize(m_channels[i]->size().expandedTo(m_channels[i]->sizeHint()));
        frames[i]->setMinimumSize(frames[i]->minimumSize().expandedTo(m_channels[i]->size()));
    }

    // The button stays hidden; saves start from a panel's ballastCfgChange, which reaches save()
    // through ballastSetUpdate.
    btnApply->hide();
    connect(btnApply, &QPushButton::clicked, this, &CBallastSetWidget::save);
    for (CBallastChannelSetWidget *channel : m_channels) {
        channel->clearBallastCfg();
        connect(this, &CBallastSetWidget::deviceChange, channel, &CBallastChannelSetWidget::decInfoChange);
        connect(channel, &CBallastChannelSetWidget::ballastStatusThreadControl, this,
            &CBallastSetWidget::updateBallastStatusThread);
        connect(channel, &CBallastChannelSetWidget::refreshBtnClicked, this, &CBallastSetWidget::refreshChannel);
        connect(channel, &CBallastChannelSetWidget::ballastCfgChange, this, &CBallastSetWidget::ballastSetUpdate);
    }

    connect(m_facade, &CGlobalLogic::deviceConfigSaved, this, &CBallastSetWidget::onDeviceConfigSaved);
    connect(m_facade, &CGlobalLogic::deviceConfigUpdated, this, &CBallastSetWidget::onDeviceConfigUpdate);
    // Draws the cleared record, so all five readings say NC until the first poll is answered.
    updateBallastStatus();
}

// The polling thread has to end first: it uses this object, and once it is gone m_pendingPolls can
// be emptied without the lock.
CBallastSetWidget::~CBallastSetWidget()
{
    StopBallastStatusThread();
    // Reads and polls still unanswered stay with the library, which may yet
    // write into them: the book frees each on its answer, or with the facade.
    for (auto &poll : m_pendingPolls)
        m_book->adoptBuffer(std::move(poll.second));
    m_pendingPolls.clear();
    // Without a parent the book is not deleted with this widget's children, so it can outlive the
    // panel and keep the buffers.
    m_book->setParent(nullptr);
    m_book->orphan();
}

// Creates the widgets and layouts only; the constructor makes the connections and fills the four
// frames. The readings share a two-row grid whose stretching spacers sit in columns 0 and 3, and
// the 485 label spans both rows at the right end.
void CBallastSetWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("cBallastSetWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(scaledPixels(828), scaledPixels(660));
    setMinimumHeight(scaledPixels(660));

    auto label = [this](const QString &name, const QString &text, const QString &style = QString()) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        l->setTextFormat(Qt::PlainText);
        if (!style.isEmpty())
            l->setStyleSheet(style);
        return l;
    };
    const QString w = QStringLiteral("WLabel");
    const QString s = QStringLiteral("StatusLabel");
    const QString caption17 = QStringLiteral("color:rgb(255,255,255);font-size:17px");
    const QString caption18 = QStringLiteral("color:rgb(255,255,255);font-size:18px");
    const QString value20 = QStringLiteral("font-size:20px");

    auto *root = new QVBoxLayout(this);

    auto *title = new QHBoxLayout;
    label_WndTitle
        = label(w, tr("Vexo Lighting control system"), QStringLiteral("color:rgb(255,255,255);font-size:19px"));
    label_Version = label(w, QStringLiteral("V1.0"), QStringLiteral("color:rgb(255,255,255);font-size:19px"));
    title->addStretch(1);
    title->addWidget(label_WndTitle);
    title->addWidget(label_Version);
    title->addStretch(1);
    root->addLayout(title);

    // The fixed width sets both minimum and maximum to 50 scaled pixels; a non-zero minWidth then
    // replaces the minimum. The callers here pass 0 and keep the fixed width.
    auto valueLabel = [&](int minWidth) {
        QLabel *l = label(s, QString(), value20);
        l->setFixedWidth(scaledPixels(50));
        l->setMaximumHeight(scaledPixels(25));
        if (minWidth)
            l->setMinimumWidth(scaledPixels(minWidth));
        return l;
    };
    auto unitLabel = [&](const QString &text, int minWidth) {
        QLabel *l = label(s, text, value20);
        l->setMinimumWidth(scaledPixels(minWidth));
        return l;
    };
    auto *grid = new QGridLayout;
    grid->addItem(new QSpacerItem(scaledPixels(20), 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0, 2, 1);
    grid->addItem(new QSpacerItem(scaledPixels(20), 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3, 2, 1);
    auto pair = [&](QLabel *value, QLabel *unit) {
        auto *box = new QHBoxLayout;
        box->setSpacing(scaledPixels(2));
        box->addWidget(value);
        box->addWidget(unit);
        return box;
    };
    grid->addWidget(label(w, tr("temperature1:"), caption17), 0, 1, Qt::AlignRight);
    label_temp1 = valueLabel(0);
    label_temp_1 = unitLabel(QStringLiteral("C"), 10);
    grid->addLayout(pair(label_temp1, label_temp_1), 0, 2);
    grid->addWidget(label(w, tr("temperature2:"), caption17), 0, 4, Qt::AlignRight);
    label_temp2 = valueLabel(0);
    label_temp_2 = unitLabel(QStringLiteral("C"), 10);
    grid->addLayout(pair(label_temp2, label_temp_2), 0, 5);
    grid->addWidget(label(w, tr("humidity:"), caption18), 0, 6, Qt::AlignLeft);
    label_humidity = label(s, QString(), value20);
    label_humidity->setMinimumWidth(scaledPixels(50));
    label_humidity->setMaximumHeight(scaledPixels(25));
    label_hum_1 = unitLabel(QStringLiteral("%"), 20);
    grid->addLayout(pair(label_humidity, label_hum_1), 0, 7);
    label_485Status = label(s, QString(), value20);
    grid->addWidget(label_485Status, 0, 8, 2, 1);
    grid->addWidget(label(w, tr("Illumination1:"), caption17), 1, 1, Qt::AlignRight);
    label_ill1 = valueLabel(0);
    label_ill_1 = unitLabel(QStringLiteral("Lux"), 35);
    grid->addLayout(pair(label_ill1, label_ill_1), 1, 2);
    grid->addWidget(label(w, tr("Illumination2:"), caption17), 1, 4, Qt::AlignRight);
    label_ill2 = valueLabel(0);
    label_ill_2 = unitLabel(QStringLiteral("Lux"), 35);
    grid->addLayout(pair(label_ill2, label_ill_2), 1, 5);
    label_time = label(w, QStringLiteral("TextLabel"), caption18);
    label_time->setFixedWidth(scaledPixels(180));
    grid->addWidget(label_time, 1, 6, 1, 2);
    root->addLayout(grid);

    auto *framesRow = new QHBoxLayout;
    auto *frames = new QGridLayout;
    frames->setSpacing(0);
    // These are starting minimums; the constructor raises them where a channel panel turns out
    // larger.
    auto frame = [&](int minW, int minH) {
        auto *f = new QFrame(this);
        f->setMinimumSize(scaledPixels(minW), scaledPixels(minH));
        f->setFrameShape(QFrame::StyledPanel);
        f->setFrameShadow(QFrame::Raised);
        return f;
    };
    frame1 = frame(400, 210);
    frame2 = frame(400, 250);
    frame3 = frame(330, 250);
    frame4 = frame(330, 210);
    frames->addWidget(frame1, 0, 0);
    frames->addWidget(frame2, 0, 1);
    frames->addWidget(frame3, 1, 0);
    frames->addWidget(frame4, 1, 1);
    framesRow->addStretch(1);
    framesRow->addLayout(frames);
    framesRow->addStretch(1);
    root->addLayout(framesRow);
    root->addStretch(1);

    auto *buttons = new QHBoxLayout;
    btnApply = new QPushButton(this);
    btnApply->setObjectName(QStringLiteral("CommonToolButton"));
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addStretch(1);
    root->addLayout(buttons);
}

// Turns false as soon as a stop is raised, even if the loop has not yet left its current call.
bool CBallastSetWidget::isPolling() const
{
    QMutexLocker locker(&m_lock);
    return m_looping && !m_stop;
}

// Keeps the panel and its four channels on the same offset, in seconds, between this computer's
// clock and the device's. Change it only through here, or the channel panels will work with a
// stale value.
void CBallastSetWidget::setTimeOffset(int offset)
{
    m_timeOffset = offset;
    for (CBallastChannelSetWidget *channel : m_channels)
        channel->m_timeOffset = offset;
}

// Sends the request in a heap copy of m_cfg, because the answer comes after this call returns and
// the library may write into the buffer until then. m_cfg.channel and m_cfg.powerOnly must be set
// beforehand, since they travel in that copy.
void CBallastSetWidget::readConfig()
{
    char *copy = m_book->addBuffer(int(sizeof m_cfg));
    std::memcpy(copy, &m_cfg, sizeof m_cfg);
    const int result = m_facade->getDeviceConfig(m_device.load(), -1, TESRA_CFG_LIGHTING, copy, int(sizeof m_cfg), -1);
    if (result <= 0) {
        // Not sent: no answer will come for it.
        m_book->takeBuffer(copy);
        Q_EMIT hideLoading();
        showFancyMessage(QStringLiteral("%1 nRet=%2").arg(tr("Get Fail")).arg(result));
    }
}

// Binds the panel to a device and reads its whole configuration; 0 or a negative device empties
// the panel instead. The same device chosen again is read again without interrupting its polling.
void CBallastSetWidget::deviceChanged(long device, int channel)
{
    Q_UNUSED(channel);
    if (device > 0) {
        if (device != m_device.load()) {
            // Waits for the old loop to end before m_device changes, so no poll is being sent
            // while the device is switched.
            StopBallastStatusThread();
            m_device = device;
        }
        // An index of -1 makes the answer refresh all four panels and the version text.
        m_pendingIndex = -1;
        m_cfg.channel = -1;
        m_cfg.powerOnly = 1;
        Q_EMIT showLoading();
        readConfig();
        return;
    }
    std::memset(&m_cfg, 0, sizeof m_cfg);
    // Only raises the stop and does not wait, so a poll call still in progress cannot hold up the
    // window.
    raiseStop();
    clearSensors(&m_status);
    updateBallastStatus();
    for (CBallastChannelSetWidget *panel : m_channels)
        panel->clearBallastCfg();
    showFancyMessage(tr("Device Disconnected"));
}

// Re-reads the configuration for one panel, index 0 to 3. Polling is stopped and waited for before
// the read goes out, and a good answer brings it back through m_resumeTimer.
void CBallastSetWidget::refreshChannel(int index)
{
    m_pendingIndex = index;
    m_cfg.channel = index;
    m_cfg.powerOnly = 1;
    StopBallastStatusThread();
    Q_EMIT showLoading();
    readConfig();
}

void CBallastSetWidget::onDeviceConfigUpdate(
    long device, int channel, int command, const char *buffer, int length, int result)
{
    Q_UNUSED(device);
    Q_UNUSED(channel);
    // Set up before the early returns below, so the loading picture goes whatever the answer
    // holds. With this as its context, the call is dropped if the panel is destroyed first.
    QTimer::singleShot(10, this, [this] { Q_EMIT hideLoading(); });

    if (command == TESRA_CFG_LIGHTING) {
        // Our own read copy is freed once its answer is handled, whatever it says.
        std::unique_ptr<char[]> own = m_book->takeBuffer(buffer);
        if (length != int(sizeof(Tesra_EBM_CfgAll)))
            return;
        if (result < 1) {
            showFancyMessage(QStringLiteral("%1 nRet=%2").arg(tr("Get Fail")).arg(result));
            // The failed answer was not copied, so the panels are given the configuration already
            // held here.
            Q_EMIT deviceChange(&m_cfg);
            return;
        }
        qCDebug(lcVistrelLighting) << "onDeviceConfigUpdate";
        std::memcpy(&m_cfg, buffer, sizeof m_cfg);
        // For our own read, buffer is dangling from here on; the code below uses m_cfg only.
        own.reset();
        // Done before the panels get their records, so that they already hold the new offset.
        setTimeOffset(
            Lighting::clockOffset(Lighting::deviceClock(m_cfg.year, m_cfg.month, m_cfg.day, m_cfg.hour, m_cfg.minute)));
        // With index 2, for example, only m_channels[2] takes its record from the answer and the
        // other three panels keep what they show.
        if (m_pendingIndex == -1) {
            label_Version->setText(Lighting::versionText(m_cfg.version));
            Q_EMIT deviceChange(&m_cfg);
        } else if (m_pendingIndex >= 0 && m_pendingIndex < 4) {
            m_channels[m_pendingIndex]->updateDevInfo(m_cfg.channels[m_pendingIndex]);
        }
        m_resumeTimer->start();
        return;
    }

    if (command == TESRA_CFG_LIGHTING_STATE) {
        std::unique_ptr<char[]> own;
        {
            // The polling thread adds and removes entries in the same map. Moving the buffer out
            // under the lock makes this slot its sole owner, and the lock is released before the
            // display work starts.
            QMutexLocker locker(&m_lock);
            auto it = m_pendingPolls.find(buffer);
            if (it != m_pendingPolls.end()) {
                own = std::move(it->second);
                m_pendingPolls.erase(it);
            }
        }
        // Only a poll of this panel's carries a record it may read.
        if (!own)
            return;
        // The last good readings stay on screen; the buffer has already left the map and is freed
        // on return.
        if (result <= 0)
            return;
        std::memcpy(&m_status, own.get(), sizeof m_status);
        // Comes before the panels' own update because it passes them the temperature unit, just as
        // setTimeOffset below passes them the clock offset.
        updateBallastStatus();
        const QDateTime clock
            = Lighting::deviceClock(m_status.year, m_status.month, m_status.day, m_status.hour, m_status.minute);
        qCDebug(lcVistrelLighting) << clock.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        setTimeOffset(Lighting::clockOffset(clock));
        for (CBallastChannelSetWidget *panel : m_channels)
            panel->updateBallastStatus(&m_status);
    }
}

// Takes a panel's edited record into m_cfg and saves it. cfg must not be null, and an index
// outside 0 to 3 is ignored. m_pendingIndex is set so that a successful save re-reads this same
// channel.
void CBallastSetWidget::ballastSetUpdate(Tesra_EBM_Cfg *cfg, int index, int offset, int powerOnly)
{
    if (index < 0 || index > 3)
        return;
    std::memcpy(&m_cfg.channels[index], cfg, sizeof(Tesra_EBM_Cfg));
    setTimeOffset(offset);
    m_pendingIndex = index;
    m_cfg.channel = index;
    m_cfg.powerOnly = powerOnly != 0 ? 1 : 0;
    save();
}

// fillClock works from m_timeOffset, so the offset has to be set before this is called, as
// ballastSetUpdate does. The outcome arrives in onDeviceConfigSaved.
void CBallastSetWidget::save()
{
    Lighting::fillClock(&m_cfg, m_timeOffset);
    m_facade->setDeviceConfig(m_device.load(), -1, TESRA_CFG_LIGHTING, &m_cfg, int(sizeof m_cfg));
}

void CBallastSetWidget::onDeviceConfigSaved(long device, int channel, int command, int result)
{
    Q_UNUSED(device);
    Q_UNUSED(channel);
    if (command != TESRA_CFG_LIGHTING)
        return;
    if (result > 0) {
        // Reads the channel back after the save, so its panel shows what the device now reports.
        // With -1 no single channel is pending and nothing is read.
        if (m_pendingIndex != -1)
            refreshChannel(m_pendingIndex);
        showFancyMessage(tr("Save Success !"));
    } else {
        showFancyMessage(QStringLiteral("%1 nRet=%2").arg(tr("Save Fail")).arg(result));
    }
}

// Advances the shown clock between answers by adding the offset to the local time: at 10:00 with
// an offset of 120 seconds the label reads 10:02.
void CBallastSetWidget::timerUpdate()
{
    label_time->setText(Lighting::now().addSecs(m_timeOffset).toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

// Plain function entry for the thread; self is the pointer that the constructor handed to
// setCallback.
int CBallastSetWidget::statusLoop(void *self)
{
    static_cast<CBallastSetWidget *>(self)->runStatusLoop();
    return 0;
}

// Runs on m_thread and touches no widgets. The lock is held except during the facade call and
// while waiting, so the stop flag is always read under it.
void CBallastSetWidget::runStatusLoop()
{
    QMutexLocker locker(&m_lock);
    while (!m_stop) {
        std::unique_ptr<char[]> buffer(new char[sizeof(Tesra_EBMSensorInfo)]());
        auto *poll = reinterpret_cast<Tesra_EBMSensorInfo *>(buffer.get());
        clearSensors(poll);
        // Registered before the request is sent, because the answer may be handled before
        // getDeviceConfig returns, and an unregistered buffer would be ignored there.
        m_pendingPolls.emplace(poll, std::move(buffer));
        const long device = m_device.load();
        // The call is made without the lock, so that the answer slot and raiseStop are not blocked
        // for as long as it takes.
        locker.unlock();
        const int result = m_facade->getDeviceConfig(device, -1, TESRA_CFG_LIGHTING_STATE, poll, int(sizeof *poll), -1);
        locker.relock();
        // A refused request gets no answer, so its buffer is freed here.
        if (result <= 0)
            m_pendingPolls.erase(poll);
        // The two seconds count from the end of the call: if it took 0.5 s, the next poll begins
        // about 2.5 s after this one did. The loop around the wait covers early wake-ups, and a
        // stop ends it at once.
        QDeadlineTimer next(2000);
        while (!m_stop && !next.hasExpired())
            m_wake.wait(&m_lock, next);
    }
    // Cleared while the lock is held, so StartBallastStatusThread sees either a loop that will
    // still notice m_stop or one that has finished.
    m_looping = false;
}

// May be called when polling already runs. If a stop was raised but the loop has not left yet,
// clearing m_stop is enough to keep it going, and no second thread is started.
void CBallastSetWidget::StartBallastStatusThread()
{
    qCDebug(lcVistrelLighting) << "StartBallastStatusThread";
    QMutexLocker locker(&m_lock);
    m_stop = false;
    if (m_looping)
        return;
    locker.unlock();
    // A loop that has just left ends now; then a new one starts.
    m_thread->wait();
    locker.relock();
    // Set before the thread starts, so a further call made before the loop's first pass returns
    // early.
    m_looping = true;
    locker.unlock();
    m_thread->start(QThread::InheritPriority);
}

// Asks the loop to leave without waiting for it. The resume timer is stopped too, or a restart
// already scheduled would undo the stop. Setting the flag under the lock means the loop cannot
// miss the wake-up between its test and its wait.
void CBallastSetWidget::raiseStop()
{
    m_resumeTimer->stop();
    QMutexLocker locker(&m_lock);
    m_stop = true;
    m_wake.wakeAll();
}

// Returns only when the loop has ended, which can take as long as the facade call in progress.
// Never call it with m_lock held: the loop needs that lock to leave.
void CBallastSetWidget::StopBallastStatusThread()
{
    qCDebug(lcVistrelLighting) << "StopBallastStatusThread";
    raiseStop();
    m_thread->wait();
}

// Entry for the page and the channel panels. Stopping does not wait here, unlike in
// StopBallastStatusThread, so hiding the page does not block on a poll.
void CBallastSetWidget::updateBallastStatusThread(bool bStart)
{
    qCDebug(lcVistrelLighting).noquote()
        << QStringLiteral("%1 %2\n").arg(QStringLiteral("updateBallastStatusThread")).arg(bStart ? 1 : 0);
    if (bStart)
        StartBallastStatusThread();
    else
        raiseStop();
}

// Redraws the readings from m_status and hands the temperature unit to the channel panels. It
// reads no device data itself, so it also serves to show a cleared record.
void CBallastSetWidget::updateBallastStatus()
{
    bool fahrenheit = false;
    for (int mode : m_status.mode) {
        // One channel is enough to switch the whole display: modes 2, 18, 255 and 0 give
        // Fahrenheit because of the 18, while 2, 16, 255 and 0 stay in Celsius.
        if (mode > 16 && mode != 255)
            fahrenheit = true;
    }
    m_fahrenheit = fahrenheit;
    for (CBallastChannelSetWidget *channel : m_channels)
        channel->m_fahrenheit = fahrenheit;

    const struct
    {
        int value;
        QLabel *label;
        QLabel *unit;
        bool temperature;
    } sensors[] = {
        { m_status.temp1, label_temp1, label_temp_1, true },
        { m_status.temp2, label_temp2, label_temp_2, true },
        { m_status.illum1, label_ill1, label_ill_1, false },
        { m_status.illum2, label_ill2, label_ill_2, false },
        { m_status.humidity, label_humidity, label_hum_1, false },
    };
    for (const auto &s : sensors) {
        setTextColor(s.unit, kCyan);
        // Tested before any conversion, since the not-connected marker is not a reading and must
        // not go through celsiusToFahrenheit.
        if (s.value == SENSOR_NOT_CONNECTED) {
            s.label->setText(QStringLiteral(" NC"));
            setTextColor(s.label, Qt::gray);
            s.unit->hide();
            continue;
        }
        int shown = s.value;
        // The record holds Celsius, and only the shown number is converted, so m_status stays
        // unchanged for the next redraw.
        if (s.temperature && fahrenheit)
            shown = Lighting::celsiusToFahrenheit(s.value);
        s.label->setText(QStringLiteral("%1 ").arg(shown));
        setTextColor(s.label, kGreen);
        // Needed because an earlier NC may have hidden the unit.
        s.unit->show();
    }
    label_temp_1->setText(fahrenheit ? tr("F") : tr("C"));
    label_temp_2->setText(fahrenheit ? QStringLiteral("F") : QStringLiteral("C"));

    // The label is seen only while the bus is reported abnormal; in the normal case its text is
    // set but it stays hidden.
    if (m_status.rs485Ok != 0) {
        label_485Status->setText(tr("485Normal"));
        label_485Status->hide();
    } else {
        label_485Status->setText(tr("485Abnormal"));
        setTextColor(label_485Status, Qt::red);
        label_485Status->show();
    }
}

void CBallastSetWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setBrush(QColor(50, 68, 65));
    // The outline is drawn one pixel beyond the rectangle's width and height, so taking one off
    // each keeps the right and bottom edges inside the widget.
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 5, 5);
}
