/*
 * Fills a settings page from the recorder library, checks what the user enters and writes it back
 * on a worker thread. Showing the page adds boxes for new disks, reloads the storage settings and
 * selects the "All" entry. Both buttons go through startWorker; workerProc then runs applySettings
 * or restoreDefaults, and signals bring the result back to the GUI thread. Form values reach the
 * worker through m_values, so it touches no widget. Both threads use m_plans, and m_working
 * decides whose turn it is: the GUI side leaves the plans alone while it is set.
 */
#include "CRecordSettings.h"

#include "core/CGlobalLogic.h"
#include "core/CVistrelThread.h"
#include "core/LoggedInUserFolder.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "platform/CVolumeList.h"
#include "platform/PathBytes.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// Counts seconds since midnight, the unit of a plan's Begin and End: 01:02:03 gives 3723, and the
// latest time, 23:59:59, gives 86399.
int seconds(const QTime &time)
{
    return QTime(0, 0).secsTo(time);
}

// The inverse of seconds(): 3723 splits into 1 hour, 123 / 60 = 2 minutes and 3 seconds. The hour
// wraps at 24, so 86400 comes out as 00:00:00 and not as an invalid time.
QTime timeOf(int s)
{
    return QTime(s / 3600 % 24, s % 3600 / 60, s % 60);
}

// An unsigned bound of the user's config.ini, limited to what a spin box holds.
int bound(const CIniFile &ini, const char *key, int defaultValue)
{
    bool ok = false;
    const qulonglong value = ini.String(QLatin1String(key)).toULongLong(&ok);
    if (!ok)
        return defaultValue;
    // Compared in 64 bits before narrowing: 3000000000 is above INT_MAX and becomes 2147483647,
    // where a plain cast could turn it negative.
    return value > qulonglong(INT_MAX) ? INT_MAX : int(value);
}

// Maps a day number to its flag, 0 for Monday to 6 for Sunday, the same order as m_dayBoxes and
// FormValues::days. The pointer leads into the caller's plan and is valid as long as that plan is.
// The index is not checked; the callers loop from 0 to 6.
uint8_t *dayFlag(Tesra_WndRecordSchedule &plan, int day)
{
    uint8_t *flags[7] = { &plan.bMon, &plan.bTue, &plan.bWedn, &plan.bThur, &plan.bFri, &plan.bSat, &plan.bSun };
    return flags[day];
}

} // namespace

CRecordSettings::CRecordSettings(QWidget *parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CRecordSettingsWidget"));
    // The form comes first, because buildDiskBoxes adds to the grid that buildForm stores in
    // m_diskGroup.
    buildForm();
    buildDiskBoxes();

    m_saveThread = new CVistrelThread(nullptr);
    m_saveThread->setCallback(&CRecordSettings::workerProc, this);
    // These signals are emitted on the worker. With Qt's default connection type a signal from a
    // thread other than the receiver's is queued, so the slots run on the page's own thread and
    // may use its widgets.
    connect(this, &CRecordSettings::SaveSucess, this, &CRecordSettings::onSaveSucess);
    connect(this, &CRecordSettings::SaveError, this, &CRecordSettings::onSaveError);
    connect(this, &CRecordSettings::enableAllWindows, this, &CRecordSettings::onEnableAllWindow);
    connect(this, &CRecordSettings::defaultsRestored, this, &CRecordSettings::onDefaultsRestored);
}

CRecordSettings::~CRecordSettings()
{
    // The worker uses this object through the pointer it was given, so it has to be back before
    // the thread and the members go away.
    m_saveThread->wait();
    delete m_saveThread;
}

void CRecordSettings::buildForm()
{
    resize(1017, 786);
    auto *grid = new QGridLayout(this);

    // Row 0: storage.
    auto *groupBox = new QGroupBox(tr("Storage Setting"), this);
    groupBox->setObjectName(QStringLiteral("ButtonPanelGroup"));
    auto *storage = new QGridLayout(groupBox);
    storage->setObjectName(QStringLiteral("gridLayout_2"));
    auto *diskGroup = new QGroupBox(groupBox);
    diskGroup->setObjectName(QStringLiteral("gridGroupBox"));
    diskGroup->setStyleSheet(QStringLiteral("QGroupBox{border:0px;}"));
    auto *diskGrid = new QGridLayout(diskGroup);
    diskGrid->setObjectName(QStringLiteral("gridLayout"));
    diskGrid->setContentsMargins(9, 15, 9, 9);
    // Kept for buildDiskBoxes, which casts this widget's layout back to QGridLayout; another
    // layout type here would break that cast.
    m_diskGroup = diskGroup;
    storage->addWidget(diskGroup, 0, 0, 1, 4);

    const CIniFile user(loggedInUserConfigPath());
    const int minSpace = bound(user, "Record/MinLeaveSpace", 5000);
    const int maxSpace = bound(user, "Record/MaxLeaveSpace", 5000000);
    const int minTime = bound(user, "Record/MinPackageTime", 5);
    const int maxTime = bound(user, "Record/MaxPackageTime", 120);

    storage->addWidget(new QLabel(tr("Disk Reserve Space:"), groupBox), 2, 0);
    m_sbLeaveSpace = new QSpinBox(groupBox);
    m_sbLeaveSpace->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The range holds for typed and loaded values alike. With a minimum above the maximum, Qt
    // takes the minimum as the sole legal value.
    m_sbLeaveSpace->setRange(minSpace, maxSpace);
    storage->addWidget(m_sbLeaveSpace, 2, 1);
    labelReseveSpace = new QLabel(QStringLiteral("%1-%2(MB)").arg(minSpace).arg(maxSpace), groupBox);
    storage->addWidget(labelReseveSpace, 2, 2);
    // When the disk pass takes a disk for short of room (CRecordMdl::RoomOf).
    const QString shortTip
        = tr("A disk is short of room when its free space is no more than the reserve plus 1 GiB, or plus a "
             "tenth of the disk for a disk smaller than 10 GiB. New recordings go to a disk with more room; with "
             "\"Overwrite\" this "
             "account's oldest recordings on a short disk are deleted, and the log says how many, how much room and "
             "on which disk.");
    m_sbLeaveSpace->setToolTip(shortTip);
    labelReseveSpace->setToolTip(shortTip);
    storage->addWidget(new QLabel(tr("File Packet Time:"), groupBox), 3, 0);
    m_sbPackageTime = new QSpinBox(groupBox);
    m_sbPackageTime->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_sbPackageTime->setSingleStep(5);
    m_sbPackageTime->setRange(minTime, maxTime);
    storage->addWidget(m_sbPackageTime, 3, 1);
    labelPacketTime = new QLabel(QStringLiteral("%1-%2(%3)").arg(minTime).arg(maxTime).arg(tr("minute")), groupBox);
    storage->addWidget(labelPacketTime, 3, 2);
    storage->addWidget(new QLabel(tr("When the storage space is full"), groupBox), 4, 0);
    m_rbStopRec = new QRadioButton(tr("Stop recording"), groupBox);
    m_rbRecover = new QRadioButton(tr("Overwrite"), groupBox);
    storage->addWidget(m_rbStopRec, 4, 1);
    storage->addWidget(m_rbRecover, 4, 2);
    storage->setColumnStretch(3, 1);
    grid->addWidget(groupBox, 0, 0);

    // Row 1, hidden: the plan's week days, which the plans still carry.
    auto *groupBox2 = new QGroupBox(this);
    groupBox2->setObjectName(QStringLiteral("groupBox_2"));
    auto *weekLayout = new QHBoxLayout(groupBox2);
    m_ckbEveryDay = new QCheckBox(tr("RePlanEveryday"), groupBox2);
    weekLayout->addWidget(m_ckbEveryDay);
    m_weekFrame = new QFrame(groupBox2);
    auto *dayLayout = new QHBoxLayout(m_weekFrame);
    // QT_TR_NOOP marks the texts for the translation tools; the tr() in the loop looks them up.
    // The order has to stay Monday first, because the loop index is the day number that dayFlag
    // expects.
    const char *const dayTexts[7] = { QT_TR_NOOP("RePlanMonday"), QT_TR_NOOP("RePlanTuesday"),
        QT_TR_NOOP("RePlanWednesday"), QT_TR_NOOP("RePlanThursday"), QT_TR_NOOP("RePlanFriday"),
        QT_TR_NOOP("RePlanSaturday"), QT_TR_NOOP("RePlanSunday") };
    for (int day = 0; day < 7; ++day) {
        m_dayBoxes[day] = new QCheckBox(tr(dayTexts[day]), m_weekFrame);
        dayLayout->addWidget(m_dayBoxes[day]);
    }
    weekLayout->addWidget(m_weekFrame);
    // Hidden widgets keep their state: onCurrentWindow puts a plan's days into these boxes and
    // onApply reads them again, so they carry the days from load to save.
    groupBox2->hide();
    grid->addWidget(groupBox2, 1, 0);
    connect(m_ckbEveryDay, &QCheckBox::stateChanged, this, &CRecordSettings::onCheckEveryDay);

    // Row 2: the window plans.
    auto *groupBox3 = new QGroupBox(tr("Record Setting"), this);
    groupBox3->setObjectName(QStringLiteral("ButtonPanelGroup"));
    auto *box3 = new QVBoxLayout(groupBox3);
    m_left = new QWidget(groupBox3);
    m_left->setObjectName(QStringLiteral("left"));
    auto *left = new QVBoxLayout(m_left);
    auto *line1 = new QHBoxLayout;
    line1->addWidget(new QLabel(tr("Windows"), m_left));
    comboBoxWindow = new QComboBox(m_left);
    comboBoxWindow->setObjectName(QStringLiteral("comboBoxWindow"));
    comboBoxWindow->setFixedSize(scaledPixels(80), scaledPixels(25));
    auto *listView = new QListView(comboBoxWindow);
    comboBoxWindow->setView(listView);
    listView->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    listView->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    line1->addWidget(comboBoxWindow);
    line1->addStretch();
    left->addLayout(line1);
    m_ckbEnable = new QCheckBox(tr("Enable Record"), m_left);
    m_ckbEnable->setFixedHeight(scaledPixels(25));
    left->addWidget(m_ckbEnable);
    auto *line3 = new QHBoxLayout;
    line3->addWidget(new QLabel(tr("Time Span:"), m_left));
    m_teStart = new QTimeEdit(m_left);
    m_teStart->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    line3->addWidget(m_teStart);
    line3->addWidget(new QLabel(tr("To"), m_left));
    m_teEnd = new QTimeEdit(m_left);
    m_teEnd->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    line3->addWidget(m_teEnd);
    line3->addStretch();
    left->addLayout(line3);
    box3->addWidget(m_left);
    box3->addStretch();
    grid->addWidget(groupBox3, 2, 0);
    grid->setRowStretch(2, 1);
    connect(comboBoxWindow, qOverload<int>(&QComboBox::currentIndexChanged), this, &CRecordSettings::onCurrentWindow);

    // Row 3: the buttons.
    auto *buttons = new QHBoxLayout;
    m_btnApply = new QToolButton(this);
    m_btnApply->setText(tr("Apply"));
    m_btnApply->setFixedSize(scaledPixels(80), scaledPixels(30));
    m_btnDefault = new QToolButton(this);
    m_btnDefault->setText(tr("Restore Default"));
    m_btnDefault->setFixedSize(scaledPixels(120), scaledPixels(30));
    buttons->addStretch();
    buttons->addWidget(m_btnApply);
    buttons->addWidget(m_btnDefault);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 0);
    for (QToolButton *button : { m_btnApply, m_btnDefault })
        button->setObjectName(QStringLiteral("CommonToolButton"));
    connect(m_btnApply, &QToolButton::clicked, this, &CRecordSettings::onApply);
    connect(m_btnDefault, &QToolButton::clicked, this, &CRecordSettings::onDefault);
}

QString CRecordSettings::defaultDisk(const QString &appFolder)
{
    // Recordings go to "Records/Local Records" below the disk: a folder the
    // user can write in, never the root of the file system.
    const auto usable = [](const QString &folder) {
        return !folder.isEmpty() && folder != QLatin1String("/") && !folder.contains(QLatin1Char(','))
            && CVolumeList::canCreateFolder(folder);
    };
    // cleanPath drops a trailing slash, so the comparison with "/" works and the slash added on
    // return is not doubled: "/opt/app/" becomes "/opt/app" and is returned as "/opt/app/".
    const QString application = QDir::cleanPath(appFolder);
    if (usable(application))
        return application + QLatin1Char('/');
    const QString videos = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    // mkpath comes before the probe because the videos folder may not exist yet. Asking for the
    // default disk can therefore create that folder, though not when the application folder was
    // usable.
    if (!videos.isEmpty() && videos != QLatin1String(".") && QDir().mkpath(videos) && usable(videos))
        return videos + QLatin1Char('/');
    return QString();
}

QString CRecordSettings::defaultDisk()
{
    return defaultDisk(CAppFolder::Path());
}

void CRecordSettings::offerDefaultDisk()
{
    // Only while the user has never stored a choice: an empty list he
    // applied himself stays empty.
    const QString config = loggedInUserConfigPath();
    if (config.isEmpty() || CIniFile(config).Contains(QStringLiteral("Record/Disks")))
        return;
    Tesra_RecordSettingsInfo info;
    CGlobalLogic::Instance()->getRecordSettings(&info);
    if (!info.Disks.empty())
        return;
    const QString disk = defaultDisk();
    if (disk.isEmpty())
        return;
    // info still holds what getRecordSettings returned, so the write changes the disk list and
    // hands back the other settings as they were.
    info.Disks.push_back(pathBytes(disk).toStdString());
    Tesra_Client_SetRecordSettings(&info);
}

void CRecordSettings::buildDiskBoxes()
{
    // Again at every showing: a disk mounted since joins the boxes there are.
    auto *diskGrid = static_cast<QGridLayout *>(m_diskGroup->layout());
    // The next free cell follows from the number of boxes, since boxes are added here and not
    // removed: with 11 boxes it is row 1, column 2.
    int row = int(m_diskBoxes.size()) / 9;
    int column = int(m_diskBoxes.size()) % 9;
    QStringList roots = CVolumeList::rootPaths();
    const QString fallback = defaultDisk();
    if (!fallback.isEmpty() && !roots.contains(fallback))
        roots.prepend(fallback);
    for (const QString &root : roots) {
        // Only disks where a folder can be made take recordings; the probe
        // folder is uniquely named, so a folder of the operator's never
        // makes a disk look read-only.
        if (m_diskBoxes.count(root) || !CVolumeList::canCreateFolder(root))
            continue;
        auto *box = new QCheckBox(root, this);
        diskGrid->addWidget(box, row, column);
        // One added while the page shows is shown with it.
        box->show();
        if (++column > 8) {
            column = 0;
            ++row;
        }
        // The path is the key, so a root that is listed twice or was found at an earlier showing
        // gets one box.
        m_diskBoxes.emplace(root, box);
    }
}

void CRecordSettings::showEvent(QShowEvent *event)
{
    CDropWidget::showEvent(event);
    if (m_working)
        return;
    buildDiskBoxes();
    loadStorageSettings();
    // Clearing and refilling the list moves its current index, which would call onCurrentWindow in
    // the middle of the rebuild. With the signals blocked, the explicit call at the end loads the
    // plan once.
    const QSignalBlocker blocker(comboBoxWindow);
    comboBoxWindow->clear();
    comboBoxWindow->addItem(tr("All"), kAllWindows);
    for (int window = 0; window < kWindowCount; ++window)
        comboBoxWindow->addItem(QString::number(window + 1), window);
    comboBoxWindow->setCurrentIndex(0);
    onCurrentWindow(0);
}

void CRecordSettings::loadStorageSettings()
{
    Tesra_RecordSettingsInfo info;
    CGlobalLogic::Instance()->getRecordSettings(&info);
    // setValue clamps to the range set in buildForm: with a minimum of 5000, a stored reserve of
    // 1000 shows as 5000, and the next Apply takes 5000.
    m_sbLeaveSpace->setValue(info.ReservedSpace);
    m_sbPackageTime->setValue(info.PackTime);
    if (info.Cover)
        m_rbRecover->setChecked(true);
    else
        m_rbStopRec->setChecked(true);
    for (const auto &[path, box] : m_diskBoxes) {
        bool chosen = false;
        for (const std::string &disk : info.Disks)
            chosen = chosen || pathFromBytes(QByteArray::fromStdString(disk)) == path;
        box->setChecked(chosen);
    }
}

// Returns the cached plan of a key and creates it from the defaults at first use. References into
// a std::map stay valid while other entries are inserted; applySettings relies on that when it
// holds one plan and fetches the others.
Tesra_WndRecordSchedule &CRecordSettings::plan(int key)
{
    auto found = m_plans.find(key);
    if (found == m_plans.end()) {
        Tesra_WndRecordSchedule fresh = CGlobalLogic::defaultRecordSchedule();
        fresh.Wnd = key;
        found = m_plans.emplace(key, fresh).first;
    }
    return found->second;
}

void CRecordSettings::onCurrentWindow(int index)
{
    m_left->setEnabled(true);
    // An empty list reports index -1. While a worker runs the plans are its to change, so a new
    // selection is ignored then.
    if (index < 0 || m_working)
        return;
    const int key = comboBoxWindow->itemData(index).toInt();
    m_currentWindow = key;
    Tesra_WndRecordSchedule &record = plan(key);
    // For "All" the library is asked for window 0, whose times and days then stand for the whole
    // set.
    Tesra_Client_GetSkedra(key == kAllWindows ? 0 : key, &record);

    bool enabled = record.Enable != 0;
    if (key == kAllWindows) {
        // "All" shows as enabled when the cache holds 257 plans, the 256 windows and the "All"
        // entry, and each of them is enabled. Until the cache is that full the box stays clear; an
        // Apply for "All" fills it.
        enabled = m_plans.size() == size_t(kWindowCount + 1);
        for (const auto &entry : m_plans)
            enabled = enabled && entry.second.Enable != 0;
    }
    m_ckbEnable->setChecked(enabled);
    m_teStart->setTime(timeOf(record.Begin));
    m_teEnd->setTime(timeOf(record.End));
    if (record.bDaysWeek) {
        m_ckbEveryDay->setChecked(true);
        // Called directly as well, because stateChanged is not emitted when the box was ticked
        // already.
        onCheckEveryDay(Qt::Checked);
    } else {
        m_ckbEveryDay->setChecked(false);
        for (int day = 0; day < 7; ++day)
            m_dayBoxes[day]->setChecked(*dayFlag(record, day) != 0);
    }
}

void CRecordSettings::onCheckEveryDay(int state)
{
    const bool everyDay = state == Qt::Checked;
    m_weekFrame->setEnabled(!everyDay);
    if (everyDay) {
        for (QCheckBox *box : m_dayBoxes)
            box->setChecked(true);
    }
}

void CRecordSettings::onApply()
{
    const int begin = seconds(m_teStart->time());
    const int end = seconds(m_teEnd->time());
    // Begin must lie before end within one day: 22:00 to 06:00 is 79200 against 21600 and is
    // refused, as is an empty span.
    if (begin >= end) {
        CMessageBox::information(this, tr("Prompt"),
            tr("the start time is larger than or equal to the end time,please select the right time!"), tr("OK"));
        return;
    }
    FormValues values;
    values.begin = begin;
    values.end = end;
    values.enable = m_ckbEnable->isChecked();
    values.everyDay = m_ckbEveryDay->isChecked();
    for (int day = 0; day < 7; ++day)
        values.days[day] = m_dayBoxes[day]->isChecked();
    values.leaveSpace = m_sbLeaveSpace->value();
    values.packageTime = m_sbPackageTime->value();
    values.cover = m_rbRecover->isChecked();
    for (const auto &[path, box] : m_diskBoxes) {
        if (box->isChecked())
            values.disks.append(path);
    }
    m_values = values;
    startWorker(false);
}

void CRecordSettings::onDefault()
{
    if (CMessageBox::question(this, tr("Prompt"), tr("Do you want to delete the skedra?"), tr("Yes"), tr("No")) != 0)
        return;
    startRestoreDefault();
}

void CRecordSettings::startRestoreDefault()
{
    startWorker(true);
}

void CRecordSettings::startWorker(bool restoreDefault)
{
    if (m_working)
        return;
    // The last run may still be returning from its routine.
    m_saveThread->wait();
    m_isDefault = restoreDefault;
    m_working = true;
    m_saveThread->start(QThread::InheritPriority);
    // A fast worker may be done before this line. Its signals wait in this thread's event queue,
    // so the page is disabled here first and enabled again afterwards, not the other way round.
    onEnableAllWindow(false);
    showFancyMessage(tr("Please Wait"));
}

int CRecordSettings::workerProc(void *page)
{
    auto *self = static_cast<CRecordSettings *>(page);
    if (self->m_isDefault)
        self->restoreDefaults();
    else
        self->applySettings();
    return 0;
}

// Works in two phases: it updates cached plans and checks the chosen disks, then writes plans and
// storage settings to the library. A refused disk returns between the two, before the library has
// been given anything.
void CRecordSettings::applySettings()
{
    const FormValues values = m_values;
    const bool all = m_currentWindow == kAllWindows;
    auto takeDays = [&values](Tesra_WndRecordSchedule &record) {
        record.bDaysWeek = values.everyDay ? 1 : 0;
        for (int day = 0; day < 7; ++day)
            *dayFlag(record, day) = values.days[day] ? 1 : 0;
    };
    Tesra_WndRecordSchedule &current = plan(m_currentWindow);
    current.Begin = values.begin;
    current.End = values.end;
    if (all) {
        for (int window = 0; window < kWindowCount; ++window) {
            Tesra_WndRecordSchedule &record = plan(window);
            record.Begin = values.begin;
            record.End = values.end;
            takeDays(record);
        }
    }

    Tesra_RecordSettingsInfo info;
    info.Cover = values.cover ? 1 : 0;
    info.ReservedSpace = values.leaveSpace;
    info.PackTime = values.packageTime;
    Tesra_RecordSettingsInfo inForce;
    Tesra_Client_GetRecordSettings(&inForce);
    for (const QString &disk : values.disks) {
        const int freeGiB = CVolumeList::freeGiB(disk);
        QString text;
        // A coarse test in whole GiB, with a division that rounds down. For a reserve of 5000 it
        // subtracts 4, so 4 GiB free is refused, while 5 GiB goes on to the finer test in MiB.
        if (freeGiB - values.leaveSpace / 1024 < 1) {
            text = tr("disk") + QStringLiteral(" %1 ").arg(disk)
                + tr("was not enough free space, the free space must be more than 5GB");
        } else if (const ShortRoom room = shortRoom(disk, values.leaveSpace); room.isShort) {
            // The library starts recordings only on a disk with more than the
            // margin beyond the reserve. Overwriting makes that room on a disk
            // it records to already, unless the library said it cannot; on
            // any other disk no recording would start.
            const bool recordedTo = std::find(inForce.Disks.begin(), inForce.Disks.end(), pathBytes(disk).toStdString())
                != inForce.Disks.end();
            if (!values.cover || !recordedTo || !CGlobalLogic::Instance()->recordDiskRoom())
                text = tr("disk %1 has only %2 MB free beyond the reserve of %3 MB: recordings start only with more "
                          "than %4 MB beyond it")
                           .arg(disk)
                           .arg(room.marginMiB)
                           .arg(values.leaveSpace)
                           .arg(room.floorMiB);
        }
        if (!text.isEmpty()) {
            // Cleared before the signals go out, because onSaveError ends in onCurrentWindow,
            // which does nothing while m_working is set. From here on this thread must not touch
            // the plans.
            m_working = false;
            Q_EMIT SaveError(text);
            Q_EMIT enableAllWindows(true);
            return;
        }
        info.Disks.push_back(pathBytes(disk).toStdString());
    }

    current.Enable = values.enable ? 1 : 0;
    takeDays(current);
    if (all) {
        for (int window = 0; window < kWindowCount; ++window)
            plan(window).Enable = values.enable ? 1 : 0;
    }

    // Only the plans this Apply set: the shown window's, or every window's
    // for "All". Writing back every plan the page once showed would undo
    // changes made meanwhile elsewhere (manual recording in the live view).
    if (all) {
        for (int window = 0; window < kWindowCount; ++window)
            Tesra_Client_SetSkedra(&plan(window));
    } else {
        // The record goes out under the shown window's number, whatever the earlier read left in
        // that field.
        current.Wnd = m_currentWindow;
        Tesra_Client_SetSkedra(&current);
    }
    const int saved = Tesra_Client_SetRecordSettings(&info);
    m_working = false;
    Q_EMIT enableAllWindows(true);
    if (saved == 1)
        Q_EMIT SaveSucess();
    else
        Q_EMIT SaveError(notSavedText(saved));
}

void CRecordSettings::restoreDefaults()
{
    // Every window, not only those the page has shown.
    for (int window = 0; window < kWindowCount; ++window) {
        Tesra_WndRecordSchedule &record = plan(window);
        // Reading first fills the fields this loop does not reset, so the write hands them back as
        // the library had them.
        Tesra_Client_GetSkedra(window, &record);
        record.Wnd = window;
        record.Enable = 0;
        record.DaysOfWeek = 0;
        record.Begin = 0;
        record.End = 0;
        Tesra_Client_SetSkedra(&record);
    }
    // The "All" entry follows window 0, as it does in onCurrentWindow. at(0) finds its plan
    // because the loop above created it.
    if (auto all = m_plans.find(kAllWindows); all != m_plans.end())
        all->second = m_plans.at(0);

    Tesra_RecordSettingsInfo info;
    info.ReservedSpace = 5000;
    info.PackTime = 60;
    info.Cover = 1;
    const int saved = Tesra_Client_SetRecordSettings(&info);
    m_defaultsError = saved == 1 ? QString() : notSavedText(saved);
    m_working = false;
    Q_EMIT defaultsRestored();
}

void CRecordSettings::onDefaultsRestored()
{
    // The reload has to come first, as it would overwrite the three fields set below. The stored
    // plan begins and ends at 0, a span onApply refuses; the page shows 00:00:00 to 23:59:59
    // instead, which it accepts.
    onCurrentWindow(comboBoxWindow->currentIndex());
    loadStorageSettings();
    m_ckbEnable->setChecked(false);
    m_teStart->setTime(QTime(0, 0, 0));
    m_teEnd->setTime(QTime(23, 59, 59));
    onEnableAllWindow(true);
    showFancyMessage(m_defaultsError.isEmpty() ? tr("Success!") : m_defaultsError);
}

CRecordSettings::ShortRoom CRecordSettings::shortRoom(const QString &disk, int reserveMiB)
{
    ShortRoom room;
    qint64 freeBytes = -1;
    qint64 totalBytes = -1;
    // When the space cannot be read, the disk counts as not short, and the test in whole GiB in
    // applySettings is the one that remains.
    if (!CVolumeList::space(disk, &freeBytes, &totalBytes))
        return room;
    // The library's rule: a new recording needs more than 1 GiB beyond the
    // reserve, or a tenth of a disk smaller than 10 GiB.
    room.floorMiB = totalBytes > 0 ? int(std::min<qint64>(1024, (totalBytes / 10) >> 20)) : 1024;
    // The shift turns bytes into MiB. The margin is negative when less than the reserve is free.
    // With 6024 MiB free and 5000 reserved it is 1024, equal to a large disk's floor and so still
    // short; 6025 would be enough.
    room.marginMiB = qint64(freeBytes >> 20) - reserveMiB;
    room.isShort = room.marginMiB <= room.floorMiB;
    return room;
}

QString CRecordSettings::notSavedText(int result)
{
    return tr("The record settings were not saved: %1").arg(CGlobalLogic::errorText(result));
}

void CRecordSettings::onSaveSucess()
{
    showFancyMessage(tr("Success!"));
}

void CRecordSettings::onSaveError(QString strError)
{
    showFancyMessage(strError);
    // What was refused is not in force: the page shows what is.
    loadStorageSettings();
    onCurrentWindow(comboBoxWindow->currentIndex());
}

void CRecordSettings::onEnableAllWindow(bool bEnable)
{
    setEnabled(bEnable);
}
