/*
 * Edits the weekly recording plan of one channel at a time and can write it to other channels too.
 * m_savedWeek holds the week as loaded or last saved and m_editWeek the one being changed;
 * comparing them tells whether leaving a channel needs a question. Bars and the period dialog feed
 * m_editWeek, and startSave hands it to a worker thread that writes it through m_facade. The
 * worker reports back through signals only, and the page is disabled while it runs. A channel
 * chosen during a save waits in m_pendingIndex until the save has ended.
 */
#include "CSkedraTimeSetWidget.h"

#include "CSkedraPeriodTextWidget.h"
#include "CSkedraPeriodWidget.h"
#include "core/CGlobalLogic.h"
#include "core/CVistrelThread.h"
#include "ui/CCheckCombox.h"
#include "ui/CMessageBox.h"
#include "ui/CSkinManager.h"
#include "ui/CTimePeriodWeekDayWidget.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStringList>
#include <QToolButton>

#include <cstring>

namespace {

// Reads at most size bytes, so a field filled to its last byte without a terminating zero is not
// read past its end.
QString fieldText(const char *field, int size)
{
    return QString::fromLocal8Bit(field, int(qstrnlen(field, size)));
}

// Checked and unchecked use the same image, so clicking a legend entry does not change its look.
// In the style text %1 is the image and %2 the side of the square swatch.
QCheckBox *legendBox(const QString &name, const QString &text, const QString &image, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setFixedHeight(scaledPixels(25));
    const QString url = QStringLiteral("url(%1/icons/%2)").arg(skinPath(), image);
    // The indicator is the legend's swatch alone, without the skin's box.
    box->setStyleSheet(QStringLiteral("QCheckBox{spacing: 5px;}"
                                      "QCheckBox::indicator{border:0px;background:transparent;width:%2px;height:%2px;}"
                                      "QCheckBox::indicator:unchecked{image:%1;}"
                                      "QCheckBox::indicator:checked{image:%1;}"
                                      "QCheckBox::indicator:checked:disabled{image:%1;}")
                           .arg(url)
                           .arg(scaledPixels(16)));
    return box;
}

} // namespace

// The weeks are zeroed before buildForm because it passes their days to the bars. The connections
// come after it, since it creates the widgets they name.
CSkedraTimeSetWidget::CSkedraTimeSetWidget(QWidget *parent)
    : QWidget(parent)
    , m_devices(new Tesra_SkedraDeviceInfo[MaxDevices])
{
    std::memset(m_devices, 0, sizeof(Tesra_SkedraDeviceInfo) * MaxDevices);
    std::memset(&m_savedWeek, 0, sizeof(m_savedWeek));
    std::memset(&m_editWeek, 0, sizeof(m_editWeek));
    buildForm();
    connect(this, &CSkedraTimeSetWidget::SaveSucess, this, &CSkedraTimeSetWidget::onSaveSucess);
    connect(this, &CSkedraTimeSetWidget::enableAllWindows, this, &CSkedraTimeSetWidget::onEnableAllWindow);
    connect(m_recordChannels, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CSkedraTimeSetWidget::onRecordChannelChanged);
    connect(m_save, &QToolButton::clicked, this, &CSkedraTimeSetWidget::onBtnSave);
    connect(m_default, &QToolButton::clicked, this, &CSkedraTimeSetWidget::onBtnDefault);
    m_saveThread = new CVistrelThread;
    m_saveThread->setCallback(&CSkedraTimeSetWidget::saveThreadProc, this);
    updateButtons();
}

// The worker holds a pointer to this page, so it must have ended before anything is freed.
CSkedraTimeSetWidget::~CSkedraTimeSetWidget()
{
    m_saveThread->wait();
    delete m_saveThread;
    delete[] m_devices;
}

// Builds four rows: channel and legend, a line, the week plan, and the copy list with the buttons.
// m_dayWidgets and m_periodButtons are filled from Sunday on, so their index is the weekday used
// in SkedraWeekTime::Day.
void CSkedraTimeSetWidget::buildForm()
{
    setObjectName(QStringLiteral("CSkedraTimeSetWidget"));
    setWindowTitle(QStringLiteral("CSkedraTimeSetWidget"));
    resize(928, 544);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(10);
    grid->setContentsMargins(20, 20, 20, 20);

    auto *head = new QHBoxLayout;
    m_recordChannelLabel = new QLabel(tr("Record Channel"), this);
    m_recordChannelLabel->setObjectName(QStringLiteral("labelRecordChannel"));
    m_recordChannels = new QComboBox(this);
    m_recordChannels->setObjectName(QStringLiteral("comboBoxRecordChannel"));
    m_recordChannels->setFixedSize(scaledPixels(200), scaledPixels(25));
    m_normalLegend = legendBox(QStringLiteral("checkBoxNormal"), tr("Normal"), QStringLiteral("normal.png"), this);
    m_motionLegend = legendBox(QStringLiteral("checkBoxMotion"), tr("Smart alert"), QStringLiteral("motion.png"), this);
    m_alarmLegend = legendBox(QStringLiteral("checkBoxAlarm"), tr("Alarm"), QStringLiteral("alarm.png"), this);
    m_motionAlarmLegend = new QCheckBox(tr("MotionAlarm"), this);
    m_motionAlarmLegend->setObjectName(QStringLiteral("checkBoxMotionAlarm"));
    m_motionAlarmLegend->hide();
    head->addWidget(m_recordChannelLabel);
    head->addWidget(m_recordChannels);
    head->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    head->addWidget(m_normalLegend);
    head->addWidget(m_motionLegend);
    head->addWidget(m_alarmLegend);
    head->addWidget(m_motionAlarmLegend);
    grid->addLayout(head, 0, 0);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 1, 0);

    auto *period = new QWidget(this);
    period->setObjectName(QStringLiteral("widgetPeriod"));
    period->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *week = new QGridLayout(period);
    week->setContentsMargins(0, 0, 0, 0);
    // The ruler and Sunday share this inner grid, whose zero vertical spacing puts the hour
    // numbers directly above the first bar. It takes over the outer grid's horizontal spacing, and
    // the name and button widths are fixed, so Sunday's bar lines up with the other six.
    auto *first = new QGridLayout;
    first->setVerticalSpacing(0);
    first->setHorizontalSpacing(week->horizontalSpacing());
    auto *plan = new QLabel(tr("Week Plan"), period);
    plan->setFixedSize(scaledPixels(80), scaledPixels(20));
    m_ruler = new CSkedraPeriodTextWidget(period);
    m_ruler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_ruler->setFixedHeight(scaledPixels(20));
    first->addWidget(plan, 0, 0);
    first->addWidget(m_ruler, 0, 1);
    week->addLayout(first, 0, 0, 1, 3);

    const char *dayNames[] = { QT_TR_NOOP("Sunday"), QT_TR_NOOP("Monday"), QT_TR_NOOP("Tuesday"),
        QT_TR_NOOP("Wednesday"), QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"), QT_TR_NOOP("Saturday") };
    const int rowBits[3] = { 2, 1, 0 };
    const QString buttonStyle = QStringLiteral(
        "QToolButton{border:0px;border-image:url(%1/icons/periodset_normal.png)}"
        "QToolButton:hover{border:0px;border-image:url(%1/icons/periodset_over.png)}"
        "QToolButton:checked{border:0px;border-image:url(%1/icons/periodset_over.png);color:rgb(250,250,250)}")
                                    .arg(skinPath());
    for (int d = 0; d < 7; ++d) {
        auto *name = new QLabel(tr(dayNames[d]), period);
        name->setFixedSize(scaledPixels(80), scaledPixels(25));
        auto *bar = new CTimePeriodWeekDayWidget(d, this);
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        bar->setFixedHeight(scaledPixels(42));
        bar->initTimeConfig(3, 6, rowBits);
        bar->setTimeSections(&m_savedWeek.Day[d]);
        auto *button = new QToolButton(period);
        button->setFixedSize(scaledPixels(20), scaledPixels(20));
        button->setStyleSheet(buttonStyle);
        button->setToolTip(tr(dayNames[d]));
        if (d == 0) {
            first->addWidget(name, 1, 0);
            first->addWidget(bar, 1, 1);
            first->addWidget(button, 1, 2);
        } else {
            week->addWidget(name, d, 0);
            week->addWidget(bar, d, 1);
            week->addWidget(button, d, 2);
        }
        connect(bar, &CTimePeriodWeekDayWidget::mouseReleaseWeekDayWidget, this,
            &CSkedraTimeSetWidget::onMouseReleaseWeekDayWidget);
        // The day is captured by value, so each button keeps its own number after the loop has
        // moved on.
        connect(button, &QToolButton::clicked, this, [this, d]() { onPeriodSetSignalMapper(d); });
        m_dayWidgets.append(bar);
        m_periodButtons.append(button);
    }
    grid->addWidget(period, 2, 0);

    auto *foot = new QHBoxLayout;
    auto *copy = new QLabel(tr("Copy"), this);
    copy->setObjectName(QStringLiteral("labelCopyChannel"));
    m_hiddenCopyList = new QComboBox(this);
    m_hiddenCopyList->setObjectName(QStringLiteral("comboBoxCopyChannel"));
    m_hiddenCopyList->hide();
    m_copyChannels = new CCheckCombox(this);
    m_copyChannels->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_copyChannels->setFixedSize(scaledPixels(200), scaledPixels(30));
    m_default = new QToolButton(this);
    m_default->setText(tr("Default"));
    m_default->setFixedSize(scaledPixels(80), scaledPixels(25));
    m_default->setObjectName(QStringLiteral("CommonToolButton"));
    m_save = new QToolButton(this);
    m_save->setText(tr("Save"));
    m_save->setFixedSize(scaledPixels(80), scaledPixels(25));
    m_save->setObjectName(QStringLiteral("CommonToolButton"));
    foot->addWidget(copy);
    foot->addWidget(m_copyChannels);
    foot->addItem(new QSpacerItem(288, 18, QSizePolicy::Expanding, QSizePolicy::Minimum));
    foot->addWidget(m_default);
    foot->addWidget(m_save);
    grid->addLayout(foot, 3, 0);
}

void CSkedraTimeSetWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A save still writing owns the weeks until it ends.
    m_saveThread->wait();
    reloadChannels();
}

// Fetches the devices again and selects the first channel. While m_listLoaded is false, index
// changes only clear the page; this matters because QComboBox selects the first item by itself
// when it is added to an empty list.
void CSkedraTimeSetWidget::reloadChannels()
{
    std::memset(m_devices, 0, sizeof(Tesra_SkedraDeviceInfo) * MaxDevices);
    // The count bounds the later loops over m_devices: a negative result becomes 0 and one above
    // MaxDevices becomes MaxDevices.
    m_deviceCount = std::clamp(CGlobalLogic::Instance()->getAllSkedraDevices(m_devices, 0), 0, int(MaxDevices));
    m_pendingIndex = -1;
    m_listLoaded = false;
    m_recordChannels->clear();
    m_recordChannels->setCurrentIndex(-1);
    for (int i = 0; i < m_deviceCount; ++i) {
        const Tesra_SkedraDeviceInfo &device = m_devices[i];
        // The text is for the user, and the item data carries the key: device 12 with channel 3 is
        // stored as "12:3", which loadChannel splits again.
        m_recordChannels->addItem(QStringLiteral("%1:%2").arg(fieldText(device.Name, sizeof(device.Name)),
                                      fieldText(device.ChannelName, sizeof(device.ChannelName))),
            QStringLiteral("%1:%2").arg(device.DeviceID).arg(device.RecordChannel));
    }
    m_listLoaded = true;
    m_currentIndex = -1;
    // Going through -1 makes the step to 0 a real change, so the signal fires and loads the
    // channel. With m_currentIndex at -1 no question about unsaved edits is asked. An empty list
    // stays at -1 with the page cleared.
    m_recordChannels->setCurrentIndex(-1);
    m_recordChannels->setCurrentIndex(0);
}

// Zeroes both weeks together, so weekChanged finds no difference, and an index of -1 keeps Save
// and Default disabled.
void CSkedraTimeSetWidget::clearChannel()
{
    m_currentIndex = -1;
    m_copyChannels->clear();
    std::memset(&m_editWeek, 0, sizeof(m_editWeek));
    std::memset(&m_savedWeek, 0, sizeof(m_savedWeek));
    showWeek();
    updateButtons();
}

// At this point the combo box already shows the new channel, while m_currentIndex and both weeks
// still belong to the old one. Any answer but 0 drops the edits, as loadChannel overwrites both
// weeks.
void CSkedraTimeSetWidget::onRecordChannelChanged(int index)
{
    if (index < 0 || !m_listLoaded) {
        clearChannel();
        return;
    }
    if (index == m_currentIndex)
        return;
    if (m_currentIndex != -1 && weekChanged()) {
        const int answer = CMessageBox::question(
            this, tr("Prompt"), tr("Time config has changed!") + tr("Whether to save?"), tr("Yes"), tr("No"));
        if (answer == 0) {
            // The shown channel's week is saved first; the chosen channel is
            // shown once that save has ended (onEnableAllWindow).
            m_pendingIndex = index;
            onBtnSave();
            return;
        }
    }
    loadChannel(index);
}

void CSkedraTimeSetWidget::loadChannel(int index)
{
    const QStringList ids = m_recordChannels->itemData(index).toString().split(QLatin1Char(':'));
    const long device = ids.value(0).toLong();
    const int channel = ids.value(1).toInt();
    // A channel without a stored week starts from an empty one, but it needs its ids, because
    // saveWeek writes m_editWeek under the device and channel it carries.
    if (!CGlobalLogic::Instance()->getSkedraTimeByIDandChannel(&m_savedWeek, device, channel)) {
        std::memset(&m_savedWeek, 0, sizeof(m_savedWeek));
        m_savedWeek.DeviceID = int(device);
        m_savedWeek.Channel = channel;
    }
    // Both weeks start equal, so weekChanged is false until something is edited.
    m_editWeek = m_savedWeek;
    m_currentIndex = index;
    showWeek();

    m_copyChannels->clear();
    if (m_deviceCount > 0)
        m_copyChannels->addCheckItem(tr("All"), false, -100, -100);
    int shown = -1;
    for (int i = 0; i < m_deviceCount; ++i) {
        const Tesra_SkedraDeviceInfo &entry = m_devices[i];
        // The count before the add is the row the entry will take: with "All" in row 0, the third
        // device goes to row 3. The row is removed after the loop, so the shown channel is not
        // offered as a target of its own copy.
        if (shown < 0 && entry.DeviceID == device && entry.RecordChannel == channel)
            shown = m_copyChannels->count();
        m_copyChannels->addCheckItem(QStringLiteral("%1:%2").arg(fieldText(entry.Name, sizeof(entry.Name)),
                                         fieldText(entry.ChannelName, sizeof(entry.ChannelName))),
            false, entry.DeviceID, entry.RecordChannel);
    }
    // Matched by device and channel, not by text: two channels may share a name.
    if (shown >= 0)
        m_copyChannels->removeItem(shown);
    updateButtons();
}

void CSkedraTimeSetWidget::showWeek()
{
    for (int d = 0; d < m_dayWidgets.size(); ++d)
        m_dayWidgets.at(d)->setTimeSections(&m_editWeek.Day[d]);
}

// Compares the ids and then type, begin and end of all 7 x 6 = 42 periods, stopping at the first
// difference.
bool CSkedraTimeSetWidget::weekChanged() const
{
    if (m_editWeek.DeviceID != m_savedWeek.DeviceID || m_editWeek.Channel != m_savedWeek.Channel)
        return true;
    for (int d = 0; d < 7; ++d) {
        for (int p = 0; p < 6; ++p) {
            const Tesra_SkedraPeriod &a = m_editWeek.Day[d].Period[p];
            const Tesra_SkedraPeriod &b = m_savedWeek.Day[d].Period[p];
            if (a.RecordType != b.RecordType || a.StartTime != b.StartTime || a.EndTime != b.EndTime)
                return true;
        }
    }
    return false;
}

// Takes over a bar's sections after each mouse release, so that weekChanged and the period dialog
// work with what was just drawn.
void CSkedraTimeSetWidget::onMouseReleaseWeekDayWidget(int nWeek)
{
    if (nWeek < 0 || nWeek >= m_dayWidgets.size())
        return;
    m_dayWidgets.at(nWeek)->getTimeSections(&m_editWeek.Day[nWeek]);
}

void CSkedraTimeSetWidget::onPeriodSetSignalMapper(int day)
{
    if (day < 0 || day > 6)
        return;
    CSkedraPeriodWidget dialog(&m_editWeek, day, nullptr);
    // 1 is QDialog::Accepted. The dialog may have copied its day to others, so all bars are
    // refreshed, not just the one for this day.
    if (dialog.exec() == 1) {
        dialog.getWeekTime(&m_editWeek);
        showWeek();
    }
}

void CSkedraTimeSetWidget::onBtnSave()
{
    if (m_currentIndex < 0)
        return;
    m_isDefault = false;
    // Reads all bars once more, so the week written is the one on the screen.
    for (int d = 0; d < m_dayWidgets.size(); ++d)
        m_dayWidgets.at(d)->getTimeSections(&m_editWeek.Day[d]);
    startSave(false);
}

void CSkedraTimeSetWidget::onBtnDefault()
{
    if (m_currentIndex < 0)
        return;
    m_isDefault = true;
    startSave(true);
}

// Gathers all the worker needs while still on the GUI thread, since widgets such as the copy list
// must not be touched from another thread.
void CSkedraTimeSetWidget::startSave(bool isDefault)
{
    m_isDefault = isDefault;
    m_targets.clear();
    for (int i = 0; i < m_copyChannels->count(); ++i) {
        const QStringList fields = m_copyChannels->itemData(i).toString().split(QLatin1Char(':'));
        // The item data reads device, channel and tick: "12:3:1" adds the target (12, 3), and
        // "12:3:0" is left out.
        if (fields.value(2) == QLatin1String("1"))
            m_targets.append(qMakePair(fields.value(0).toInt(), fields.value(1).toInt()));
    }
    m_facade = CGlobalLogic::Instance();
    // The last run has sent its signals; let it end so start() runs anew.
    m_saveThread->wait();
    // Sent from the page's own thread, this runs onEnableAllWindow at once, so the page takes no
    // more input by the time the worker starts on m_editWeek.
    Q_EMIT enableAllWindows(false);
    m_saveThread->start(QThread::InheritPriority);
    showFancyMessage(tr("Please Wait"));
}

// Runs on the worker thread with the page as its argument. Code reached from here must not touch
// widgets; its signals are queued to the GUI thread, where the slots do that work.
int CSkedraTimeSetWidget::saveThreadProc(void *page)
{
    auto *self = static_cast<CSkedraTimeSetWidget *>(page);
    if (self->m_isDefault)
        self->saveDefaultWeek();
    else
        self->saveWeek();
    return 0;
}

// Replaces every day of m_editWeek with normal recording (4) from 00:00:00 to 23:59:59 (86399) and
// five periods without a type, then saves as usual. The bars are not updated here; onSaveSucess
// does that on the GUI thread.
void CSkedraTimeSetWidget::saveDefaultWeek()
{
    for (SkedraDayTime &day : m_editWeek.Day) {
        day.Period[0] = Tesra_SkedraPeriod { 4, 0, 86399 };
        for (int p = 1; p < 6; ++p)
            day.Period[p] = Tesra_SkedraPeriod { 0, 0, 86399 };
    }
    saveWeek();
}

void CSkedraTimeSetWidget::saveWeek()
{
    // Success only when every week was written: a failed write of the shown
    // channel must not read as saved because a later copy succeeded.
    bool stored = m_facade->addSkedraTime(&m_editWeek) != 0;
    for (const QPair<int, int> &target : m_targets) {
        // The "All" entry carries -100 for both ids and is no channel, so it gets no week.
        if (target.first == -100 && target.second == -100)
            continue;
        // Each target gets the same periods under its own ids; m_editWeek keeps those of the shown
        // channel. A failed write does not stop the remaining ones.
        SkedraWeekTime copy = m_editWeek;
        copy.DeviceID = target.first;
        copy.Channel = target.second;
        if (!m_facade->addSkedraTime(&copy))
            stored = false;
    }
    // Set before the signals go out, because onEnableAllWindow reads it to decide whether the
    // pending channel may be loaded.
    m_lastSaveOk = stored;
    if (stored) {
        // Moves the comparison base only after full success; otherwise weekChanged goes on
        // measuring against the earlier week.
        m_savedWeek = m_editWeek;
        Q_EMIT SaveSucess();
    }
    // Sent after SaveSucess, and queued slots run in that order: the result is shown first, and
    // only then may a pending channel replace the week.
    Q_EMIT enableAllWindows(true);
}

// After a default save the bars still show the old plan, as the worker changed only m_editWeek.
// After a normal save they already show what was written.
void CSkedraTimeSetWidget::onSaveSucess()
{
    if (m_isDefault) {
        showFancyMessage(tr("Default Success"));
        showWeek();
    } else {
        showFancyMessage(tr("Save Success"));
    }
}

// Runs with false when a save starts and with true when it ends. Only the second call, with a
// channel waiting, goes past the return. The pending index is cleared before it is used, so it is
// acted on once.
void CSkedraTimeSetWidget::onEnableAllWindow(bool bEnable)
{
    setEnabled(bEnable);
    if (!bEnable || m_pendingIndex < 0)
        return;
    const int index = m_pendingIndex;
    m_pendingIndex = -1;
    if (m_lastSaveOk && index == m_recordChannels->currentIndex()) {
        loadChannel(index);
        return;
    }
    // Not saved: the edits stay, and so does their channel in the list.
    const QSignalBlocker blocker(m_recordChannels);
    m_recordChannels->setCurrentIndex(m_currentIndex);
}

// Both buttons need a loaded channel, the same condition onBtnSave and onBtnDefault check.
void CSkedraTimeSetWidget::updateButtons()
{
    const bool shown = m_currentIndex >= 0;
    m_save->setEnabled(shown);
    m_default->setEnabled(shown);
}
