/*
 * Builds the form for one alarm type's linkage and moves values between its controls and one
 * entry, m_entry. loadFrom copies the type's entry out of the channel record and fills the
 * controls; edits stay there until onBtnApply checks the sound path, writes m_entry and emits
 * saveAlarmUnit, after which storeInto copies m_entry into a record. The type has to be set before
 * loadFrom and before the form is shown, because the array index and the rows hidden in showEvent
 * depend on it. Defaults change the controls only, so they count once Apply is pressed.
 */
#include "CAlarmLinkWidget.h"

#include "ui/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Expects 0 to 86399: 3661 becomes 01:01:01, while 86400 would ask for hour 24 and give an invalid
// QTime.
QTime timeOfSeconds(int t)
{
    return QTime(t / 3600, (t / 60) % 60, t % 60);
}

// Inverse of timeOfSeconds; 23:59:59 gives 82800 + 3540 + 59 = 86399, the largest result.
// Milliseconds are dropped.
int secondsOf(const QTime &t)
{
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

// The text's integer value, 0 when it is no number.
int numberOf(const QLineEdit *edit)
{
    return edit->text().toInt();
}

} // namespace

CAlarmLinkWidget::CAlarmLinkWidget(QWidget *parent)
    : QWidget(parent)
{
    // Zeroed here so that storeInto writes zeros, not leftover memory, if it runs before loadFrom.
    std::memset(&m_entry, 0, sizeof m_entry);
    setObjectName(QStringLiteral("CAlarmLinkWidget"));

    // These helpers make each control a named direct child of this widget. control() finds the
    // captions that way, and onAlarmEnableChanged walks the same children.
    const auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto check = [this](const char *name) {
        auto *c = new QCheckBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    const auto edit = [this](const char *name, int width) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (width > 0)
            e->setFixedWidth(width);
        return e;
    };
    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        return b;
    };

    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout_4"));
    grid->setHorizontalSpacing(15);
    grid->setVerticalSpacing(10);

    m_enable = check("checkBoxEnable");
    grid->addWidget(label("labelEnable", tr("Enable")), 0, 0);
    grid->addWidget(m_enable, 0, 1);

    m_sound = check("checkBoxAlamSound");
    grid->addWidget(label("labelAlamSound", tr("Alam Sound")), 1, 0);
    grid->addWidget(m_sound, 1, 1);

    m_soundPath = edit("lineEditSoundPath", 400);
    m_browse = button("toolButtonBrowse", tr("Browse"));
    grid->addWidget(label("labelSoundPath", tr("Sound Path")), 2, 0);
    grid->addWidget(m_soundPath, 2, 1, 1, 4);
    grid->addWidget(m_browse, 2, 5);

    m_maxWindow = check("checkBoxMaxWindow");
    grid->addWidget(label("labelMaxWindow", tr("Max Window")), 3, 0);
    grid->addWidget(m_maxWindow, 3, 1);

    m_windowTip = check("checkBoxWindowAlarmTip");
    grid->addWidget(label("labelWindowAlarmTip", tr("Window Alarm Tip")), 4, 0);
    grid->addWidget(m_windowTip, 4, 1);

    m_show = check("checkBoxShow");
    m_showTime = edit("lineEditShowTime", 30);
    grid->addWidget(label("labelShow", tr("Show Video")), 5, 0);
    grid->addWidget(m_show, 5, 1);
    grid->addWidget(m_showTime, 5, 2);
    grid->addWidget(label("labelShowTime", tr("s")), 5, 3);

    m_catchPic = check("checkBoxCatchPic");
    m_catchPicNum = edit("lineEditCatchPicNum", 30);
    grid->addWidget(label("labelCatchPic", tr("Catch Pic")), 7, 0);
    grid->addWidget(m_catchPic, 7, 1);
    grid->addWidget(m_catchPicNum, 7, 2);
    grid->addWidget(label("labelCatchPicNumTip", tr("Leaf")), 7, 3);

    m_record = check("checkBoxRecord");
    m_recordTime = edit("lineEditRecordTime", 30);
    grid->addWidget(label("labelRecord", tr("Record")), 8, 0);
    grid->addWidget(m_record, 8, 1);
    grid->addWidget(m_recordTime, 8, 2);
    grid->addWidget(label("labelRecordTime", tr("s")), 8, 3);

    m_ptz = new QComboBox(this);
    m_ptz->setObjectName(QStringLiteral("comboBoxPTZ"));
    m_ptz->setFixedWidth(80);
    m_ptzParam = edit("lineEditPTZ", 80);
    // The validator restrains typing only. setText bypasses it, so loadFrom can show any stored
    // number and onDefault can put 0 here.
    m_ptzParam->setValidator(new QIntValidator(1, 255, m_ptzParam));
    grid->addWidget(label("labelPTZLink", tr("PTZ Activation")), 9, 0);
    grid->addWidget(m_ptz, 9, 1, 1, 2);
    grid->addWidget(m_ptzParam, 9, 3, 1, 2);

    m_begin = new QTimeEdit(this);
    m_begin->setObjectName(QStringLiteral("timeEditAlarmTimeBegin"));
    m_begin->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_end = new QTimeEdit(this);
    m_end->setObjectName(QStringLiteral("timeEditAlarmTimeEnd"));
    m_end->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    QLabel *dash = label("labelAlarmTimeTip", QStringLiteral("-"));
    dash->setAlignment(Qt::AlignCenter);
    grid->addWidget(label("labelAlarmTime", tr("Alarm Time")), 10, 0);
    grid->addWidget(m_begin, 10, 1, 1, 2);
    grid->addWidget(dash, 10, 3);
    grid->addWidget(m_end, 10, 4, 1, 2);

    m_ignored = edit("lineEditIgnoredSecond", 0);
    grid->addWidget(label("labelIgnoredSecond", tr("Ignored Time")), 11, 0);
    grid->addWidget(m_ignored, 11, 1, 1, 2);
    grid->addWidget(label("labelIgnoredSecondTip", tr("s")), 11, 3);
    grid->setColumnStretch(6, 1);

    m_line = new QFrame(this);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setFrameShape(QFrame::HLine);

    m_default = button("toolButtonDefault", tr("Default"));
    m_apply = button("toolButtonApply", tr("Apply"));
    for (QToolButton *b : { m_default, m_apply })
        b->setMinimumSize(90, 30);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_default);
    buttons->addWidget(m_apply);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_line);
    layout->addStretch();
    layout->addLayout(buttons);

    // The three buttons lose their individual object names here and share one, so a lookup by name
    // can no longer tell them apart; use the members instead.
    for (QToolButton *b : { m_browse, m_apply, m_default })
        b->setObjectName(QStringLiteral("CommonToolButton"));

    connect(m_browse, &QToolButton::clicked, this, &CAlarmLinkWidget::onBtnBrowse);
    connect(m_apply, &QToolButton::clicked, this, &CAlarmLinkWidget::onBtnApply);
    connect(m_default, &QToolButton::clicked, this, &CAlarmLinkWidget::onDefault);
    connect(m_enable, &QCheckBox::stateChanged, this, &CAlarmLinkWidget::onAlarmEnableChanged);
    // The item order is the stored PTZType: 0 none, 1 preset, 2 cruise. Filling the box before
    // connecting keeps the first item's index change from reaching onPTZTypeChanged during
    // construction.
    m_ptz->addItems({ tr("None"), tr("Preset"), tr("Cruise") });
    connect(m_ptz, qOverload<int>(&QComboBox::currentIndexChanged), this, &CAlarmLinkWidget::onPTZTypeChanged);
}

// Only records the type. showEvent hides rows and never brings one back, so a change after showing
// leaves the old type's rows hidden.
void CAlarmLinkWidget::setAlarmType(int type)
{
    m_alarmType = type;
}

void CAlarmLinkWidget::loadFrom(const Tesra_AlarmSettingsInfo &settings)
{
    // Cleared before the range check, so an unknown type leaves a zeroed entry; the controls then
    // keep what they showed.
    std::memset(&m_entry, 0, sizeof m_entry);
    if (m_alarmType < 0 || m_alarmType >= TESRA_ALARM_TYPE_COUNT)
        return;
    m_entry = settings.Setting[m_alarmType];
    m_enable->setChecked(m_entry.Enable);
    m_sound->setChecked(m_entry.Sound);
    m_record->setChecked(m_entry.RecordEnable);
    m_show->setChecked(m_entry.ShowVideo);
    m_catchPic->setChecked(m_entry.CatchPicEnable);
    m_maxWindow->setChecked(m_entry.MaxWnd);
    m_windowTip->setChecked(m_entry.WndAlarmTip);
    m_showTime->setText(QString::number(m_entry.ShowTime));
    m_recordTime->setText(QString::number(m_entry.RecordTime));
    m_catchPicNum->setText(QString::number(m_entry.CatchPicNum));
    m_ignored->setText(QString::number(m_entry.IgnoredSecond));
    m_soundPath->setText(
        QString::fromLocal8Bit(m_entry.SoundFile, qsizetype(strnlen(m_entry.SoundFile, sizeof m_entry.SoundFile))));
    m_begin->setTime(timeOfSeconds(m_entry._nBeginTime));
    m_end->setTime(timeOfSeconds(m_entry._nEndTime));
    // The signal sets "1" for None; the stored number wins afterwards.
    m_ptz->setCurrentIndex(m_entry.PTZType);
    // Set outright because the index signal fires only on a change: loading type 2 over type 2
    // would not reach onPTZTypeChanged.
    m_ptzParam->setVisible(m_entry.PTZType != 0);
    m_ptzParam->setText(QString::number(m_entry.PTZParam));
}

// Hands over the entry as last loaded or applied, not what the controls show now, and leaves the
// record's other alarm types untouched. A type out of range writes nothing.
void CAlarmLinkWidget::storeInto(Tesra_AlarmSettingsInfo &settings) const
{
    if (m_alarmType < 0 || m_alarmType >= TESRA_ALARM_TYPE_COUNT)
        return;
    settings.Setting[m_alarmType] = m_entry;
}

void CAlarmLinkWidget::onBtnApply()
{
    // The limit counts encoded bytes, not characters: 200 characters of two bytes each make 400
    // and are refused. A length equal to the array is refused too, which keeps the last byte for
    // the closing zero.
    const QByteArray sound = m_soundPath->text().toLocal8Bit();
    if (sound.size() >= int(sizeof m_entry.SoundFile)) {
        // The entry holds 255 bytes; a cut path would name another file.
        showFancyMessage(tr("The sound file path is too long!"));
        return;
    }
    m_entry.Enable = m_enable->isChecked();
    m_entry.Sound = m_sound->isChecked();
    m_entry.RecordEnable = m_record->isChecked();
    m_entry.ShowVideo = m_show->isChecked();
    m_entry.CatchPicEnable = m_catchPic->isChecked();
    m_entry.MaxWnd = m_maxWindow->isChecked();
    m_entry.WndAlarmTip = m_windowTip->isChecked();
    m_entry.ShowTime = numberOf(m_showTime);
    m_entry.RecordTime = numberOf(m_recordTime);
    m_entry.CatchPicNum = numberOf(m_catchPicNum);
    m_entry.IgnoredSecond = numberOf(m_ignored);
    m_entry.PTZParam = numberOf(m_ptzParam);
    m_entry._nBeginTime = secondsOf(m_begin->time());
    m_entry._nEndTime = secondsOf(m_end->time());
    // Clearing the whole array first removes the tail of a longer old path and supplies the
    // closing zero, which memcpy does not add.
    std::memset(m_entry.SoundFile, 0, sizeof m_entry.SoundFile);
    std::memcpy(m_entry.SoundFile, sound.constData(), size_t(sound.size()));
    m_entry.PTZType = m_ptz->currentIndex();
    // Emitted last, so a slot that calls storeInto at once copies the finished entry.
    Q_EMIT saveAlarmUnit(m_alarmType);
}

void CAlarmLinkWidget::onDefault()
{
    m_enable->setChecked(true);
    m_sound->setChecked(true);
    m_windowTip->setChecked(true);
    m_record->setChecked(false);
    m_show->setChecked(false);
    m_catchPic->setChecked(false);
    m_maxWindow->setChecked(false);
    m_showTime->setText(QStringLiteral("20"));
    m_recordTime->setText(QStringLiteral("20"));
    m_catchPicNum->setText(QStringLiteral("0"));
    m_ignored->setText(QStringLiteral("0"));
    m_soundPath->setText(
        QString::fromLocal8Bit(m_entry.SoundFile, qsizetype(strnlen(m_entry.SoundFile, sizeof m_entry.SoundFile))));
    // Spans the whole day: Apply turns these into 0 and 86399 seconds.
    m_begin->setTime(QTime(0, 0, 0));
    m_end->setTime(QTime(23, 59, 59));
    // Going from preset or cruise to none runs onPTZTypeChanged, which writes 1, so the 0 has to
    // be set after this line. If the index is already 0 there is no signal, hence the explicit
    // hide.
    m_ptz->setCurrentIndex(0);
    m_ptzParam->hide();
    m_ptzParam->setText(QStringLiteral("0"));
}

void CAlarmLinkWidget::onBtnBrowse()
{
    const QString file = QFileDialog::getOpenFileName(
        this, tr("Select Sound File"), QString(), tr("Sound File") + QStringLiteral("(*.wav)"));
    // A cancelled dialog returns an empty string, and the present path stays. The length of a
    // chosen one is checked on Apply.
    if (!file.isEmpty())
        m_soundPath->setText(file);
}

// Greys the other direct children while the alarm is off. The enable box stays usable so the alarm
// can be turned on again, and Apply so that the off state can be saved.
void CAlarmLinkWidget::onAlarmEnableChanged(int state)
{
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget == m_enable || widget == m_apply || widget == m_default)
            continue;
        widget->setEnabled(state > 0);
    }
}

void CAlarmLinkWidget::onPTZTypeChanged(int nIndex)
{
    if (nIndex == 0) {
        m_ptzParam->setText(QStringLiteral("1"));
        m_ptzParam->hide();
    } else {
        m_ptzParam->show();
    }
}

// The names must match those given in the constructor; an unknown one gives null, which hideRow
// skips.
QWidget *CAlarmLinkWidget::control(const char *name) const
{
    return findChild<QWidget *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

void CAlarmLinkWidget::hideRow(const QList<QWidget *> &row)
{
    for (QWidget *w : row) {
        if (w)
            w->hide();
    }
}

// Trims the form to the rows kept for the alarm type. Hidden controls keep their values, and Apply
// still stores them.
void CAlarmLinkWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QList<QWidget *> ignoredRow { control("labelIgnoredSecond"), m_ignored, control("labelIgnoredSecondTip") };
    const QList<QWidget *> maxRow { control("labelMaxWindow"), m_maxWindow };
    const QList<QWidget *> tipRow { control("labelWindowAlarmTip"), m_windowTip };
    const QList<QWidget *> recordRow { control("labelRecord"), m_record, m_recordTime, control("labelRecordTime") };
    const QList<QWidget *> showRow { control("labelShow"), m_show, m_showTime, control("labelShowTime") };
    const QList<QWidget *> ptzRow { control("labelPTZLink"), m_ptz, m_ptzParam };
    const QList<QWidget *> catchRow { control("labelCatchPic"), m_catchPic, m_catchPicNum,
        control("labelCatchPicNumTip") };
    switch (m_alarmType) {
    case 0:
    case 4:
    case 5:
    case 6:
        // By the texts in CAlarmPreviewFrame::showAlarmInfo these types are video loss, video
        // blind, disk full and disk error. They keep the enable, sound, sound path and alarm time
        // rows; all but video loss keep the picture row too.
        for (const auto &row : { ignoredRow, maxRow, tipRow, recordRow, showRow, ptzRow })
            hideRow(row);
        m_line->hide();
        if (m_alarmType == 0)
            hideRow(catchRow);
        break;
    case 1:
    case 2:
    case 3:
    case 7:
    case 8:
    case 9:
        hideRow(maxRow);
        m_line->hide();
        break;
    default:
        break;
    }
}
