/*
 * Joins a poll thread to the page through signals. Each pass of the thread reads the status key
 * and emits the reason, the status and the look; the slots run on the page's own thread, so
 * m_running and m_noRecordReason need no lock. onSetRecordStatus turns the numbers into texts
 * through recordText and runText, while onSetRunStatusStyle sets the button's sheet and the tabs'
 * enabled state. A click changes the look at once and then starts Skedra or writes the stop
 * request; later passes set the look from the file again.
 */
#include "CSkedraWidget.h"

#include "CSkedraDeviceSetWidget.h"
#include "CSkedraDiskSetWidget.h"
#include "CSkedraLauncher.h"
#include "CSkedraTimeSetWidget.h"
#include "CSkedraVersionWidget.h"
#include "core/CGlobalLogic.h"
#include "core/CVistrelThread.h"
#include "core/RecordText.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "platform/CSingleInstance.h"
#include "tesralink/TesraLink.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

const int kPollMs = 50;
const char kRunStatusKey[] = "Skedra/RunStatus";
const char kReasonKey[] = "Skedra/NoRecordReason";
const int kStopRequest = 7;
const int kRunning = 5;

// Shown from construction until the first call of onSetRunStatusStyle, which picks one of the two
// sheets below.
const char kStartSheet[] = "QToolButton{border:0px;border-image:url(%1/icons/Status_Off.png)}"
                           "QToolButton:hover{border:0px;border-image:url(%1/icons/Status_On.png)}"
                           "QToolButton:checked{border:0px;border-image:url(%1/icons/Status_On.png);"
                           "color:rgb(250,250,250)}";
const char kRunningSheet[] = "QToolButton{border:0px;border-image:url(%1/icons/Status_On.png)}"
                             "QToolButton:hover{border:0px;border-image:url(%1/icons/Status_Off.png)}"
                             "QToolButton:unchecked{border:0px;border-image:url(%1/icons/Status_On.png)}"
                             "QToolButton:checked{border:0px;border-image:url(%1/icons/Status_Off.png);"
                             "color:rgb(250,250,250)}";
const char kIdleSheet[] = "QToolButton{border:0px;border-image:url(%1/icons/Status_Off.png)}"
                          "QToolButton:hover{border:0px;border-image:url(%1/icons/Status_On.png)}"
                          "QToolButton:unchecked{border:0px;border-image:url(%1/icons/Status_Off.png)}"
                          "QToolButton:checked{border:0px;border-image:url(%1/icons/Status_On.png);"
                          "color:rgb(250,250,250)}";

// One arg call replaces every %1 in the text, so a single skin path serves all the icons of a
// sheet.
QString sheet(const char *text)
{
    return QString::fromLatin1(text).arg(skinPath());
}

QWidget *filler(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    widget->setFixedHeight(scaledPixels(20));
    return widget;
}

QLabel *fixedLabel(const QString &text, int width, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFixedSize(scaledPixels(width), scaledPixels(20));
    return label;
}

} // namespace

CSkedraWidget::CSkedraWidget(QWidget *parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CSkedraWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *page = new QVBoxLayout(this);
    const int gap = scaledPixels(10);
    page->setContentsMargins(gap, gap, gap, gap);
    page->setSpacing(gap);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("SkedraWidgetGroup"));
    group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group->setFixedHeight(scaledPixels(30));
    auto *status = new QHBoxLayout(group);
    status->setContentsMargins(scaledPixels(20), 0, scaledPixels(20), 0);
    status->setSpacing(gap);
    status->addWidget(fixedLabel(tr("Skedra"), 120, group));
    m_recordLabel = fixedLabel(tr("Recording"), 240, group);
    m_recordLabel->hide();
    status->addWidget(m_recordLabel);
    auto *unused = new QToolButton(group);
    unused->setFixedSize(scaledPixels(20), scaledPixels(20));
    unused->hide();
    status->addWidget(unused);
    m_runLabel = fixedLabel(tr("Running"), 480, group);
    status->addWidget(m_runLabel);
    m_runButton = new QToolButton(group);
    m_runButton->setFixedSize(scaledPixels(20), scaledPixels(20));
    // The button keeps no state of its own: m_running does, and a click only asks onSetRunStatus
    // to flip it.
    m_runButton->setCheckable(false);
    m_runButton->setStyleSheet(sheet(kStartSheet));
    status->addWidget(m_runButton);
    top->addWidget(filler(this));
    top->addWidget(group);
    top->addWidget(filler(this));
    page->addLayout(top);

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_devicePage = new CSkedraDeviceSetWidget(this);
    m_diskPage = new CSkedraDiskSetWidget(this);
    m_timePage = new CSkedraTimeSetWidget(this);
    m_versionPage = new CSkedraVersionWidget(this);
    m_tabWidget->addTab(m_devicePage, tr("Device Set"));
    m_tabWidget->addTab(m_diskPage, tr("Disk Set"));
    m_tabWidget->addTab(m_timePage, tr("Time Set"));
    m_tabWidget->addTab(m_versionPage, tr("Version"));
    page->addWidget(m_tabWidget);

    connect(m_runButton, &QToolButton::clicked, this, &CSkedraWidget::onSetRunStatus);
    // The poll thread emits setRunStatusStyle, setNoRecordReason and setRecordStatus while the
    // page lives on another thread, so the default connection type queues them and keeps their
    // order. setRecordText and setRunText are emitted by onSetRecordStatus on the page's thread
    // and reach the labels directly.
    connect(this, &CSkedraWidget::setRunStatusStyle, this, &CSkedraWidget::onSetRunStatusStyle);
    connect(this, &CSkedraWidget::setNoRecordReason, this, [this](int reason) { m_noRecordReason = reason; });
    connect(this, &CSkedraWidget::setRecordStatus, this, &CSkedraWidget::onSetRecordStatus);
    connect(this, &CSkedraWidget::setRecordText, m_recordLabel, &QLabel::setText);
    connect(this, &CSkedraWidget::setRunText, m_runLabel, &QLabel::setText);

    // The thread starts last: its first pass emits without waiting, and a signal emitted before
    // its connect would be lost.
    m_stopPoll = false;
    m_pollThread = new CVistrelThread;
    m_pollThread->setCallback(&CSkedraWidget::pollRunStatus, this);
    m_pollThread->start(QThread::InheritPriority);
}

CSkedraWidget::~CSkedraWidget()
{
    {
        // pollLoop holds this lock from its last test of the flag until it waits, so the wake-up
        // cannot fall between the two. The block ends before wait() because the thread must take
        // the lock again to leave its loop.
        QMutexLocker locker(&m_pollLock);
        m_stopPoll = true;
        m_pollWake.wakeAll();
    }
    // A pass in progress only reads the file; the thread object never goes
    // while it runs, however long that read takes.
    m_pollThread->wait();
    delete m_pollThread;
}

QString CSkedraWidget::skedraName()
{
    return QFileInfo(CSkedraLauncher::program()).fileName();
}

QString CSkedraWidget::configPath() const
{
    return CAppFolder::FilePath(QStringLiteral("config.ini"));
}

int CSkedraWidget::pollRunStatus(void *page)
{
    static_cast<CSkedraWidget *>(page)->pollLoop();
    return 0;
}

// Repeats read, emit and wait until m_stopPoll is set. The lock covers the flag and the wait but
// not the file read, so the destructor can set the flag during a slow read. Example: the key holds
// 5 but no copy of Skedra holds its lock. The status becomes 0, the reason sent is 0, the run text
// says "is not started" and the look goes idle.
void CSkedraWidget::pollLoop()
{
    const QString path = configPath();
    const QString skedra = skedraName();
    QMutexLocker locker(&m_pollLock);
    while (!m_stopPoll) {
        locker.unlock();
        // A fresh read each pass sees what Skedra wrote.
        const CIniFile ini(path);
        int status = ini.Int(QLatin1String(kRunStatusKey), 0);
        // A Skedra that was killed (or crashed) could not write 0: its last
        // value counts only while a copy holds Skedra's single-instance lock,
        // which every running copy takes before it writes the key.
        if (status != 0 && status != kStopRequest && !CSingleInstance::isHeld(skedra))
            status = 0;
        // Why a running Skedra records nothing; it goes before the status,
        // which shows it.
        Q_EMIT setNoRecordReason(status == kRunning ? ini.Int(QLatin1String(kReasonKey), 0) : 0);
        // The first argument is the constant 0; the key's value travels as the run status only.
        Q_EMIT setRecordStatus(0, status);
        Q_EMIT setRunStatusStyle(status != 0 && status != kStopRequest);
        locker.relock();
        // Tested again because the destructor may have set the flag during the read. Its wake-up
        // is then already past, and waiting would hold up the shutdown for up to 50 ms.
        if (!m_stopPoll)
            m_pollWake.wait(&m_pollLock, kPollMs);
    }
}

// The look is flipped first, so m_running already holds the wanted state when it is tested: a
// click while idle makes it true and takes the start branch.
void CSkedraWidget::onSetRunStatus()
{
    onSetRunStatusStyle(!m_running);
    if (m_running) {
        Tesra_UserInfo user;
        // Zeroed first, so that fields the call leaves alone do not hold stack contents when they
        // are read below.
        std::memset(&user, 0, sizeof user);
        CGlobalLogic::Instance()->getLoginedUser(&user);
        const QString name = RecordText::text(user.Name, sizeof user.Name);
        QString password = RecordText::text(user.Password, sizeof user.Password);
        std::memset(&user, 0, sizeof user);
        // What becomes of the start shows in the key; no message here.
        CSkedraLauncher::start(name, password);
        password.fill(QLatin1Char('\0'));
    } else {
        // The idle look set above stays while the key holds 7, since pollLoop does not count that
        // value as running.
        CIniFile(configPath()).SetInt(QLatin1String(kRunStatusKey), kStopRequest);
    }
}

// Called by the button and on each poll pass. The tabs are touched only when the state changes, so
// the comparison must come before m_running is updated. A first call with false leaves them alone,
// as they start enabled.
void CSkedraWidget::onSetRunStatusStyle(bool running)
{
    if (running != m_running)
        onSetWidgetEnableAndVisible(running);
    m_running = running;
    const QString wanted = sheet(running ? kRunningSheet : kIdleSheet);
    // Setting the same sheet again would only polish the button again.
    if (m_runButton->styleSheet() != wanted)
        m_runButton->setStyleSheet(wanted);
}

// A page disabled by its own flag stays disabled when its parent is enabled again, so these pages
// must be set in both directions along with the tab widget. The version page just follows the tab
// widget.
void CSkedraWidget::onSetWidgetEnableAndVisible(bool running)
{
    m_tabWidget->setEnabled(!running);
    m_devicePage->setEnabled(!running);
    m_diskPage->setEnabled(!running);
    m_timePage->setEnabled(!running);
}

// The status is the index into kWords, hence the range check; a value outside 0 to 5 gives the
// prefix with no word. These numbers differ from the run status: 5 is "has stopped" here but "is
// running" in runText.
QString CSkedraWidget::recordText(int status)
{
    static const char *const kWords[] = { QT_TR_NOOP("is not started"), QT_TR_NOOP("is not started"),
        QT_TR_NOOP("is starting"), QT_TR_NOOP("is recording"), QT_TR_NOOP("is stopping"), QT_TR_NOOP("has stopped") };
    const QString word = status >= 0 && status <= 5 ? tr(kWords[status]) : QString();
    return tr("Record function") + QLatin1Char(' ') + word;
}

// A status outside 0 to 7 leaves the word empty, so only the prefix shows. Status 4 is joined from
// two translated parts and reads "is running(no power)".
QString CSkedraWidget::runText(int status)
{
    QString word;
    switch (status) {
    case 0:
        word = tr("is not started");
        break;
    case 1:
        word = tr("start");
        break;
    case 2:
        word = tr("logining in");
        break;
    case 3:
        word = tr("login failed");
        break;
    case 4:
        word = tr("is running") + QLatin1Char('(') + tr("no power") + QLatin1Char(')');
        break;
    case 5:
        word = tr("is running");
        break;
    case 6:
        word = tr("is stopping");
        break;
    case 7:
        word = tr("has stopped");
        break;
    default:
        break;
    }
    return tr("Run status") + QLatin1Char(' ') + word;
}

// Adds the reason for status 5 only: (5, 1) ends in the text about no chosen disk, while (7, 1)
// stays "Run status has stopped". A reason other than 0 to 3 gets the general wording, so an
// unknown number still shows that nothing is recorded.
QString CSkedraWidget::runText(int status, int noRecordReason)
{
    QString text = runText(status);
    if (status != kRunning)
        return text;
    switch (noRecordReason) {
    case 0:
        break;
    case 1:
        text += tr(", records nothing: no disk is chosen in \"Disk Set\"");
        break;
    case 2:
        text += tr(", records nothing: \"Disk Set\" offers only the system disk, which cannot be chosen");
        break;
    case 3:
        text += tr(", records nothing: the chosen disks have less free room than the reserve");
        break;
    default:
        text += tr(", records nothing");
        break;
    }
    return text;
}

// Relies on the reason signal of the same pass having been delivered just before, so that
// m_noRecordReason belongs to this status.
void CSkedraWidget::onSetRecordStatus(int recordStatus, int runStatus)
{
    Q_EMIT setRecordText(recordText(recordStatus));
    const QString run = runText(runStatus, m_noRecordReason);
    Q_EMIT setRunText(run);
    // The label is narrow; the whole text shows on hovering it.
    m_runLabel->setToolTip(run);
}
