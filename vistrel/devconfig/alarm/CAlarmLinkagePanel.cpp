#include "CAlarmLinkagePanel.h"

#include "CAlarmPeriod.h"
#include "CSetSoundPlayType.h"
#include "core/CMainIni.h"
#include "devconfig/frame/CConfigPageBase.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/FancyMessageBox.h"

#include "tesralink/TesraAlarmRecords.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

int scaled(int pixels)
{
    return int(float(pixels) * CMainIni::getScale());
}

template <typename T> T *child(QWidget *page, const QString &name)
{
    return page->findChild<T *>(name);
}

QString ptzActionName(const char *context, int action)
{
    switch (action) {
    case 1:
        return QCoreApplication::translate(context, "Preset");
    case 2:
        return QCoreApplication::translate(context, "Cruise");
    case 3:
        return QCoreApplication::translate(context, "Pattern");
    default:
        return QCoreApplication::translate(context, "None");
    }
}

int packPtz(int action, int number)
{
    return int((uint32_t(action) << 16) | (uint32_t(number) & 0xFFFFu));
}

static_assert(sizeof(Tesra_TimeSection) * 7 * NET_N_TSECT == TESRA_ALARM_WEEK_PLAN, "the week plan is 1176 bytes");

// The block keeps its week plan as bytes; the period dialog takes sections.
const Tesra_TimeSection (*weekOf(const Tesra_AlarmLinkage &block))[NET_N_TSECT]
{
    return reinterpret_cast<const Tesra_TimeSection(*)[NET_N_TSECT]>(block.WeekPlan);
}

// Shows or hides widgets a form may lack (labels differ between forms).
void setShown(std::initializer_list<QWidget *> widgets, bool shown)
{
    for (QWidget *w : widgets) {
        if (w)
            w->setVisible(shown);
    }
}
void setShown(QWidget *widget, bool shown)
{
    setShown({ widget }, shown);
}

// One "OFF"/"ON" combo's flag byte: 1 for any index but 0.
uint8_t flagOf(const QComboBox *combo)
{
    return combo->currentIndex() != 0 ? 1 : 0;
}

} // namespace

CAlarmLinkagePanel::CAlarmLinkagePanel(
    CConfigPageBase *page, const AlarmLinkageNames &names, const AlarmLinkageRules &rules)
    : QObject(page)
    , m_page(page)
    , m_names(names)
    , m_rules(rules)
{
    m_period = new CAlarmPeriod(page);
    m_runDialog = [](QWidget *dialog) {
        if (auto *box = qobject_cast<QDialog *>(dialog))
            box->exec();
    };
}

CAlarmLinkagePanel::~CAlarmLinkagePanel()
{
    // Made without a parent; it lives as long as the page.
    delete m_soundDialog;
}

int CAlarmLinkagePanel::buildForm(QWidget *page, QGridLayout *grid, int row, const AlarmLinkageNames &names)
{
    const char *context = page->metaObject()->className();
    auto tr = [context](const char *text) { return QCoreApplication::translate(context, text); };
    auto label = [&](const char *name, const QString &text) {
        auto *l = new QLabel(text, page);
        l->setObjectName(QString::fromLatin1(name));
        // At least 100 wide; a longer text (large scales, translations) widens the column.
        l->setMinimumWidth(scaled(100));
        l->setFixedHeight(scaled(22));
        return l;
    };
    auto label2 = [&](const QString &name, const QString &text) {
        auto *l = new QLabel(text, page);
        l->setObjectName(name);
        return l;
    };
    auto group = [&](const char *name) {
        auto *g = new CCheckGroupWidget(page);
        g->setObjectName(QString::fromLatin1(name));
        return g;
    };
    auto edit = [&](const char *name) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedSize(scaled(80), scaled(22));
        e->setContextMenuPolicy(Qt::NoContextMenu);
        return e;
    };
    auto combo = [&](const char *name, int width) {
        auto *c = new QComboBox(page);
        c->setObjectName(QString::fromLatin1(name));
        c->setFixedSize(scaled(width), scaled(22));
        return c;
    };
    // A delay row: the edit, "Seconds" and a stretch.
    auto delayRow = [&](QLabel *caption, QLineEdit *value, QLabel *unit) {
        auto *line = new QHBoxLayout();
        line->setSpacing(scaled(15));
        line->addWidget(value);
        line->addWidget(unit);
        line->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        grid->addWidget(caption, row, 0);
        grid->addLayout(line, row, 1, 1, 3);
        ++row;
    };

    grid->addWidget(label("labelRecord", tr("Record")), row, 0);
    grid->addWidget(group("recordFrame"), row++, 1, 1, 3);
    delayRow(label("labelDelayRecord", tr("Delay")), edit("lineEditRecordDelay"),
        label2(names.recordSeconds, tr("Seconds")));
    grid->addWidget(label("labelTour", tr("Tour")), row, 0);
    grid->addWidget(group("tourFrame"), row++, 1, 1, 3);
    grid->addWidget(label("labelSnapshot", tr("Snapshot")), row, 0);
    grid->addWidget(group("snapFrame"), row++, 1, 1, 3);
    grid->addWidget(label("labelAlarmOut", tr("AlarmOut")), row, 0);
    grid->addWidget(group("alarmOutFrame"), row++, 1, 1, 3);
    delayRow(label("labelDelayAlarmOut", tr("Delay")), edit("lineEditAlarmOutDelay"),
        label2(names.alarmOutSeconds, tr("Seconds")));

    auto *ptz = new QHBoxLayout();
    ptz->setSpacing(scaled(15));
    ptz->addWidget(combo("comboBoxPTZActivitionChannel", 200));
    ptz->addWidget(combo("comboBoxPTZActionOpr", 100));
    ptz->addWidget(edit("lineEditPTZActivitionParam"));
    ptz->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(label("labelPTZLink", tr("PTZ Activation")), row, 0);
    grid->addLayout(ptz, row++, 1, 1, 3);

    auto *period = new QToolButton(page);
    period->setObjectName(names.periodButton);
    period->setText(tr("Setting"));
    period->setFixedSize(scaled(75), scaled(25));
    grid->addWidget(label2(names.periodLabel, tr("Period")), row, 0);
    grid->addWidget(period, row++, 1, Qt::AlignLeft);

    // Two flag combos a row: left caption and combo, right caption and combo.
    struct Flag
    {
        const char *label;
        const char *text;
        const char *combo;
    };
    const Flag flags[] = {
        { "labelShowMessage", "Show Message", "comboBoxShowMessage" },
        { "labelSendEmail", "Send Email", "comboBoxSendEmail" },
        { "labelWriteLog", "Write Log", "comboBoxWriteLog" },
        { "labelFTP", "FTP", "comboBoxFTP" },
        { "labelPMS", "Phone Report", "comboBoxPhoneReport" },
        { "labelAlarmSound", "Alarm Sound", "comboBoxAlarmSound" },
    };
    for (int i = 0; i < 6; ++i) {
        const int column = (i % 2) * 2;
        grid->addWidget(label(flags[i].label, tr(flags[i].text)), row, column);
        grid->addWidget(combo(flags[i].combo, 130), row, column + 1, Qt::AlignLeft);
        if (i % 2 == 1)
            ++row;
    }

    auto *sound = new QHBoxLayout();
    sound->setSpacing(scaled(15));
    sound->addWidget(combo("comboBoxSoundPlayType", 130));
    QAbstractButton *setSound = nullptr;
    if (names.setSoundPushButton)
        setSound = new QPushButton(page);
    else
        setSound = new QToolButton(page);
    setSound->setObjectName(QStringLiteral("btnSetSound"));
    setSound->setText(tr("Setting"));
    setSound->setFixedSize(scaled(75), scaled(25));
    sound->addWidget(setSound);
    sound->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(label("labelSoundPlayType", tr("SoundPlayType")), row, 0);
    grid->addLayout(sound, row++, 1, 1, 3);
    return row;
}

void CAlarmLinkagePanel::bind(Tesra_AlarmLinkage *block)
{
    QWidget *page = m_page;
    m_block = block;
    m_channelCombo = child<QComboBox>(page, QStringLiteral("comboBoxCho"));
    m_enable = child<QCheckBox>(page, QStringLiteral("checkBoxEnable"));
    m_recordFrame = child<CCheckGroupWidget>(page, QStringLiteral("recordFrame"));
    m_recordLabel = child<QLabel>(page, QStringLiteral("labelRecord"));
    m_recordDelay = child<QLineEdit>(page, QStringLiteral("lineEditRecordDelay"));
    m_recordDelayLabel = child<QLabel>(page, QStringLiteral("labelDelayRecord"));
    m_recordSeconds = child<QLabel>(page, m_names.recordSeconds);
    m_tourFrame = child<CCheckGroupWidget>(page, QStringLiteral("tourFrame"));
    m_tourLabel = child<QLabel>(page, QStringLiteral("labelTour"));
    m_snapFrame = child<CCheckGroupWidget>(page, QStringLiteral("snapFrame"));
    m_snapLabel = child<QLabel>(page, QStringLiteral("labelSnapshot"));
    m_outFrame = child<CCheckGroupWidget>(page, QStringLiteral("alarmOutFrame"));
    m_outLabel = child<QLabel>(page, QStringLiteral("labelAlarmOut"));
    m_outDelay = child<QLineEdit>(page, QStringLiteral("lineEditAlarmOutDelay"));
    m_outDelayLabel = child<QLabel>(page, QStringLiteral("labelDelayAlarmOut"));
    m_outSeconds = child<QLabel>(page, m_names.alarmOutSeconds);
    m_ptzChannel = child<QComboBox>(page, QStringLiteral("comboBoxPTZActivitionChannel"));
    m_ptzLabel = child<QLabel>(page, QStringLiteral("labelPTZLink"));
    m_ptzAction = child<QComboBox>(page, QStringLiteral("comboBoxPTZActionOpr"));
    m_ptzParam = child<QLineEdit>(page, QStringLiteral("lineEditPTZActivitionParam"));
    m_periodButton = child<QAbstractButton>(page, m_names.periodButton);
    m_showMessage = child<QComboBox>(page, QStringLiteral("comboBoxShowMessage"));
    m_showMessageLabel = child<QLabel>(page, QStringLiteral("labelShowMessage"));
    m_sendEmail = child<QComboBox>(page, QStringLiteral("comboBoxSendEmail"));
    m_writeLog = child<QComboBox>(page, QStringLiteral("comboBoxWriteLog"));
    m_writeLogLabel = child<QLabel>(page, QStringLiteral("labelWriteLog"));
    m_ftp = child<QComboBox>(page, QStringLiteral("comboBoxFTP"));
    m_ftpLabel = child<QLabel>(page, QStringLiteral("labelFTP"));
    m_phoneReport = child<QComboBox>(page, QStringLiteral("comboBoxPhoneReport"));
    m_phoneReportLabel = child<QLabel>(page, QStringLiteral("labelPMS"));
    m_alarmSound = child<QComboBox>(page, QStringLiteral("comboBoxAlarmSound"));
    m_alarmSoundLabel = child<QLabel>(page, QStringLiteral("labelAlarmSound"));
    m_soundPlayType = child<QComboBox>(page, QStringLiteral("comboBoxSoundPlayType"));
    m_soundPlayTypeLabel = child<QLabel>(page, QStringLiteral("labelSoundPlayType"));
    m_setSound = child<QAbstractButton>(page, QStringLiteral("btnSetSound"));
    Q_ASSERT((m_channelCombo || !m_rules.hasChannelCombo) && m_enable && m_recordFrame && m_tourFrame && m_snapFrame
        && m_outFrame);
    Q_ASSERT(m_ptzChannel && m_ptzAction && m_ptzParam && m_periodButton);
    Q_ASSERT(!m_rules.hasSoundRow || (m_alarmSound && m_setSound && m_soundPlayType));

    const char *context = page->metaObject()->className();
    for (QComboBox *flag : { m_showMessage, m_sendEmail, m_ftp, m_writeLog, m_phoneReport }) {
        flag->clear();
        flag->addItems({ QCoreApplication::translate(context, "OFF"), QCoreApplication::translate(context, "ON") });
    }
    if (m_alarmSound) {
        m_alarmSound->addItems({ QCoreApplication::translate(context, "OFF"),
            QCoreApplication::translate(context, "Beep"), QCoreApplication::translate(context, "Voice") });
    }
    m_recordDelay->setValidator(new QIntValidator(0, 300, m_recordDelay));
    m_outDelay->setValidator(
        new QIntValidator(m_rules.alarmOutDelayEditorMin, m_rules.alarmOutDelayEditorMax, m_outDelay));
    m_ptzParam->setValidator(new QIntValidator(0, 255, m_ptzParam));
    m_periodButton->setObjectName(QStringLiteral("CommonToolButton"));
    if (m_alarmSound && m_soundPlayType && m_setSound) {
        m_setSound->setObjectName(QStringLiteral("CommonToolButton"));
        connect(m_alarmSound, &QComboBox::currentIndexChanged, this, &CAlarmLinkagePanel::onAlarmSoundSelected);
        connect(m_soundPlayType, &QComboBox::currentIndexChanged, this, &CAlarmLinkagePanel::onSoundPlayTypeChanged);
        connect(m_soundPlayType, &QComboBox::activated, this, [this] { m_voiceIdShown = true; });
        connect(m_setSound, &QAbstractButton::clicked, this, &CAlarmLinkagePanel::onBtnSetSoundClicked);
    }
    connect(m_ptzAction, &QComboBox::currentIndexChanged, this, &CAlarmLinkagePanel::onPTZActiveOprSelected);
    connect(m_ptzChannel, &QComboBox::currentIndexChanged, this, &CAlarmLinkagePanel::onPTZActivitionChannelSelected);
    connect(m_ptzParam, &QLineEdit::textEdited, this, &CAlarmLinkagePanel::onPTZActivitionParamEdit);
    connect(m_periodButton, &QAbstractButton::clicked, this, &CAlarmLinkagePanel::onBtnPeriodSetting);
    connect(m_enable, &QCheckBox::stateChanged, this, &CAlarmLinkagePanel::onEnableCheckStatusChanged);
    connect(m_period, &CAlarmPeriod::getAlarmPeriod, this, &CAlarmLinkagePanel::onGetAlarmPeriod);
    exemptFromEnable(m_period);
}

void CAlarmLinkagePanel::exemptFromEnable(QWidget *widget)
{
    m_exempt.append(widget);
}

bool CAlarmLinkagePanel::beepOffered() const
{
    return !(g_deviceAbility && g_deviceAbility->has(105));
}

bool CAlarmLinkagePanel::voiceFlag() const
{
    return g_configDeviceType == 2 ? m_inputs.voiceType2 : m_inputs.voiceOther;
}

const Tesra_AlarmVoiceList *CAlarmLinkagePanel::voiceList() const
{
    return g_configDeviceType == 2 ? m_inputs.voicesType2 : m_inputs.voicesOther;
}

bool CAlarmLinkagePanel::isVoiceIndex(int index) const
{
    if (!voiceFlag())
        return false;
    return beepOffered() ? index == 2 : index == 1;
}

void CAlarmLinkagePanel::setVoiceWidgetsVisible(bool visible)
{
    setShown(m_soundPlayType, visible);
    setShown(m_soundPlayTypeLabel, visible);
    setShown(m_setSound, visible);
}

void CAlarmLinkagePanel::setVoiceWidgetsEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *> { m_soundPlayType, m_soundPlayTypeLabel, m_setSound }) {
        if (w)
            w->setEnabled(enabled);
    }
}

void CAlarmLinkagePanel::setChildrenEnabled(bool enabled)
{
    for (QWidget *w : m_page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_channelCombo && w != m_page->overlay() && !w->isWindow())
            w->setEnabled(enabled);
    }
}

void CAlarmLinkagePanel::fillChannels(long device, int channels)
{
    channels = std::clamp(channels, 0, kMaxChannels);
    disconnect(m_channelCombo, &QComboBox::currentIndexChanged, this, &CAlarmLinkagePanel::onChannelNoChanged);
    m_device = device;
    m_channelCombo->clear();
    for (int i = 0; i < channels; ++i)
        m_channelCombo->addItem(QString::number(i + 1), i);
    if (channels > 1)
        m_channelCombo->addItem(QCoreApplication::translate(m_page->metaObject()->className(), "ALL"), -1);
    m_channel = g_configChannel;
    CConfigPageBase::setComboCurrentByData(m_channel, m_channelCombo);
    if (m_channel == -1 && m_rules.allIndexesFirstChannel)
        m_channel = 0;
    connect(m_channelCombo, &QComboBox::currentIndexChanged, this, &CAlarmLinkagePanel::onChannelNoChanged);
}

QString CAlarmLinkagePanel::ptzText(int channel, int action, const QString &number) const
{
    const char *context = m_page->metaObject()->className();
    const QString name = QCoreApplication::translate(context, "Channel");
    if (action == 0)
        return QStringLiteral("%1%2-%3").arg(name).arg(channel).arg(ptzActionName(context, 0));
    return QStringLiteral("%1%2-%3-%4").arg(name).arg(channel).arg(ptzActionName(context, action), number);
}

void CAlarmLinkagePanel::fill(const AlarmLinkageInputs &inputs)
{
    m_inputs = inputs;
    const int channels = std::clamp(inputs.channels, 0, kMaxChannels);
    const int outputs = std::clamp(inputs.outputs, 0, kMaxChannels);
    const char *context = m_page->metaObject()->className();
    Tesra_AlarmLinkage &b = *m_block;

    m_outputsShown = outputs > 0;
    setShown({ m_outFrame, m_outDelay, m_outLabel, m_outDelayLabel, m_outSeconds }, m_outputsShown);
    m_outFrame->setButtonCount(outputs, b.AlarmOutputs);
    m_outDelay->setText(QString::number(b.AlarmOutDelay));

    m_recordShown = inputs.record;
    setShown({ m_recordFrame, m_recordDelay, m_recordLabel, m_recordDelayLabel, m_recordSeconds }, m_recordShown);
    m_recordFrame->setButtonCount(channels, b.RecordChannels);
    m_recordDelay->setText(QString::number(b.RecordDelay));

    setShown(m_snapFrame, inputs.snapshot);
    setShown(m_snapLabel, inputs.snapshot);
    m_snapFrame->setButtonCount(channels, b.SnapChannels);

    setShown(m_tourFrame, channels > 1);
    setShown(m_tourLabel, channels > 1);
    m_tourFrame->setButtonCount(channels, b.TourChannels);

    setShown({ m_ptzChannel, m_ptzLabel, m_ptzAction, m_ptzParam }, inputs.ptz);
    m_ptzAction->clear();
    m_ptzAction->addItems(
        { ptzActionName(context, 0), ptzActionName(context, 1), ptzActionName(context, 2), ptzActionName(context, 3) });
    setShown(m_ptzParam, false);
    m_ptzChannel->clear();
    for (int i = 0; i < std::min(channels, kMaxPtzItems); ++i) {
        const int action = b.Ptz[i].Action;
        const int number = b.Ptz[i].Number;
        const int named = action >= 0 && action <= 3 ? action : 0;
        m_ptzChannel->addItem(ptzText(i + 1, named, QString::number(number)), packPtz(action, number));
    }
    if (m_ptzChannel->count() > 0) {
        m_ptzChannel->setCurrentIndex(0);
        onPTZActivitionChannelSelected(0);
    }

    setShown(m_writeLog, inputs.log);
    setShown(m_writeLogLabel, inputs.log);
    setShown(m_phoneReport, inputs.phoneReport);
    setShown(m_phoneReportLabel, inputs.phoneReport);
    setShown(m_ftp, inputs.ftp);
    setShown(m_ftpLabel, inputs.ftp);

    if (m_rules.alarmLightsOnType2) {
        bool shown = true;
        if (g_configDeviceType == 2) {
            shown = g_deviceAbility && g_deviceAbility->has(189);
            if (m_showMessageLabel)
                m_showMessageLabel->setText(QCoreApplication::translate(context, "Alarm Lights"));
        } else {
            if (m_showMessageLabel)
                m_showMessageLabel->setText(QCoreApplication::translate(context, "Show Message"));
        }
        setShown(m_showMessage, shown);
        setShown(m_showMessageLabel, shown);
    } else {
        setShown(m_showMessage, g_configDeviceType != 2);
        setShown(m_showMessageLabel, g_configDeviceType != 2);
    }

    m_showMessage->setCurrentIndex(b.ShowMessage);
    m_sendEmail->setCurrentIndex(b.SendEmail);
    m_writeLog->setCurrentIndex(b.WriteLog);
    m_phoneReport->setCurrentIndex(b.PhoneReport);
    m_ftp->setCurrentIndex(b.FtpUpload);

    m_period->setAlarmPeriod(weekOf(b), 0);

    if (!inputs.fillSound || !m_alarmSound)
        return;
    // Sound.
    setShown(m_setSound, false);
    if (m_rules.fillEnablesVoiceByCheck)
        setVoiceWidgetsEnabled(m_enable->isChecked());
    m_alarmSound->clear();
    m_alarmSound->addItem(QCoreApplication::translate(context, "OFF"));
    bool beepOn = false;
    if (beepOffered()) {
        m_alarmSound->addItem(QCoreApplication::translate(context, "Beep"));
        beepOn = b.Beep != 0;
    }
    const Tesra_AlarmVoiceList *list = voiceList();
    const int entries = list ? std::clamp(int(list->Count), 0, kMaxVoices) : 0;
    const bool voiceOffered = inputs.offerVoice && voiceFlag() && (entries > 0 || !m_rules.voiceNeedsEntries);
    bool voiceOn = false;
    m_voiceIdShown = true;
    if (voiceOffered) {
        m_alarmSound->addItem(QCoreApplication::translate(context, "Voice"));
        voiceOn = b.Voice != 0;
        m_soundPlayType->clear();
        int chosen = -1;
        for (int i = 0; i < entries; ++i) {
            const auto &entry = list->Entries[i];
            const QString name = QString::fromLocal8Bit(entry.Name, int(strnlen(entry.Name, kVoiceNameBytes)));
            m_soundPlayType->addItem(name, int(entry.Id));
            if (entry.Id == b.VoiceId)
                chosen = i;
        }
        m_voiceIdShown = chosen >= 0 || entries == 0;
        m_soundPlayType->setCurrentIndex(chosen >= 0 ? chosen : (entries > 0 ? 0 : -1));
    } else {
        setVoiceWidgetsVisible(false);
    }
    if (beepOn) {
        m_alarmSound->setCurrentIndex(1);
    } else if (voiceOn) {
        m_alarmSound->setCurrentIndex(m_alarmSound->count() - 1);
    } else {
        m_alarmSound->setCurrentIndex(0);
        setVoiceWidgetsVisible(false);
    }
    m_soundShown = beepOffered() || (inputs.offerVoice && voiceFlag());
    setShown(m_alarmSound, m_soundShown);
    setShown(m_alarmSoundLabel, m_soundShown);
}

bool CAlarmLinkagePanel::readBack()
{
    Tesra_AlarmLinkage &b = *m_block;
    const char *context = m_page->metaObject()->className();

    if (m_outputsShown) {
        b.AlarmOutOn = m_outFrame->getCheckedMask(b.AlarmOutputs) ? 1 : 0;
        b.AlarmOutDelay = m_outDelay->text().toInt();
        if (b.AlarmOutDelay < 10) {
            showFancyMessage(
                QCoreApplication::translate(context, "The time of alarmout delay must be more than the 10!"));
            return false;
        }
        if (b.AlarmOutDelay > 3000) {
            showFancyMessage(
                QCoreApplication::translate(context, "The time of alarmout delay must be less than the 3000!"));
            return false;
        }
    }
    if (m_recordShown) {
        b.RecordOn = m_recordFrame->getCheckedMask(b.RecordChannels) ? 1 : 0;
        b.RecordDelay = m_recordDelay->text().toInt();
        if (b.RecordDelay < 10) {
            showFancyMessage(
                QCoreApplication::translate(context, "The time of record delay must be more than the 10!"));
            return false;
        }
        if (b.RecordDelay > 300) {
            showFancyMessage(
                QCoreApplication::translate(context, "The time of record delay must be less than the 300!"));
            return false;
        }
    }
    b.SnapOn = m_snapFrame->getCheckedMask(b.SnapChannels) ? 1 : 0;
    b.TourOn = m_tourFrame->getCheckedMask(b.TourChannels) ? 1 : 0;
    for (int i = 0; i < std::min(m_ptzChannel->count(), kMaxPtzItems); ++i) {
        const int data = m_ptzChannel->itemData(i).toInt();
        b.Ptz[i].Action = data >> 16;
        b.Ptz[i].Number = data & 0xFFFF;
    }
    b.PtzOn = 1;
    b.ShowMessage = flagOf(m_showMessage);
    b.SendEmail = flagOf(m_sendEmail);
    b.WriteLog = flagOf(m_writeLog);
    b.PhoneReport = flagOf(m_phoneReport);
    b.FtpUpload = flagOf(m_ftp);

    if (m_alarmSound && (m_soundShown || m_rules.hiddenSoundSavedOff)) {
        const int k = m_soundShown ? m_alarmSound->currentIndex() : 0;
        const bool voice = voiceFlag();
        // The shown voice, or the stored id when the list could not show it.
        const int id = m_soundPlayType->currentIndex() >= 0 ? m_soundPlayType->currentData().toInt() : 0;
        const int32_t voiceId = m_voiceIdShown ? id : b.VoiceId;
        if (k == 2 || (k == 1 && !beepOffered())) {
            b.Beep = 0;
            b.Voice = 1;
            b.VoiceId = voiceId;
        } else {
            b.Beep = k == 1 ? 1 : 0;
            if (voice) {
                b.Voice = 0;
                b.VoiceId = voiceId;
            }
        }
    }
    return true;
}

void CAlarmLinkagePanel::onChannelNoChanged(int index)
{
    if (index < 0 || m_device <= 0 || !m_page->isVisible())
        return;
    Q_EMIT updateConfigByChannelChanged(m_device, m_channelCombo->itemData(index).toInt());
}

void CAlarmLinkagePanel::onEnableCheckStatusChanged(int state)
{
    const bool on = state == Qt::Checked;
    for (QWidget *w : m_page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == m_channelCombo || w == m_enable || w == m_page->overlay() || w->isWindow())
            continue;
        if (std::any_of(m_exempt.begin(), m_exempt.end(), [w](const QPointer<QWidget> &e) { return e == w; }))
            continue;
        w->setEnabled(on);
    }
    if (m_alarmSound)
        setVoiceWidgetsEnabled(on && isVoiceIndex(m_alarmSound->currentIndex()));
}

void CAlarmLinkagePanel::onPTZActivitionChannelSelected(int index)
{
    if (index < 0)
        return;
    const int data = m_ptzChannel->itemData(index).toInt();
    m_ptzParam->setText(QString::number(data & 0xFFFF));
    m_ptzAction->setCurrentIndex(data >> 16);
    // The same action as before changes no index: show the number's row
    // as the action says all the same.
    if (m_ptzAction->currentIndex() == (data >> 16))
        onPTZActiveOprSelected(data >> 16);
}

void CAlarmLinkagePanel::onPTZActiveOprSelected(int action)
{
    const int index = m_ptzChannel->currentIndex();
    if (action < 0 || index < 0)
        return;
    setShown(m_ptzParam, action != 0 && !m_ptzChannel->isHidden());
    const int number = m_ptzChannel->itemData(index).toInt() & 0xFFFF;
    m_ptzParam->setText(QString::number(number));
    m_ptzChannel->setItemText(index, ptzText(index + 1, action, QString::number(number)));
    m_ptzChannel->setItemData(index, packPtz(action, number));
}

void CAlarmLinkagePanel::onPTZActivitionParamEdit(const QString &text)
{
    const int index = m_ptzChannel->currentIndex();
    const int action = m_ptzAction->currentIndex();
    if (index < 0 || action < 0)
        return;
    const char *context = m_page->metaObject()->className();
    // Always the four-part form, the number as typed.
    m_ptzChannel->setItemText(index,
        QStringLiteral("%1%2-%3-%4")
            .arg(QCoreApplication::translate(context, "Channel"))
            .arg(index + 1)
            .arg(ptzActionName(context, action), text));
    m_ptzChannel->setItemData(index, packPtz(action, text.toInt()));
}

void CAlarmLinkagePanel::onBtnPeriodSetting()
{
    m_period->setAlarmPeriod(weekOf(*m_block), 0);
    runDialog(m_period);
}

void CAlarmLinkagePanel::onGetAlarmPeriod()
{
    std::memcpy(m_block->WeekPlan, m_period->m_period, sizeof m_block->WeekPlan);
}

void CAlarmLinkagePanel::onAlarmSoundSelected(int index)
{
    if (!isVoiceIndex(index)) {
        setVoiceWidgetsVisible(false);
        return;
    }
    setVoiceWidgetsEnabled(m_rules.voiceChoiceFollowsCheck ? m_enable->isChecked() : true);
    setShown(m_soundPlayType, true);
    setShown(m_soundPlayTypeLabel, true);
    setShown(m_setSound, m_soundPlayType->currentIndex() >= 0 && isCustomVoice(m_soundPlayType->currentData().toInt()));
}

void CAlarmLinkagePanel::onSoundPlayTypeChanged(int index)
{
    setShown(m_setSound, index >= 0 && isCustomVoice(m_soundPlayType->itemData(index).toInt()));
}

void CAlarmLinkagePanel::onBtnSetSoundClicked()
{
    if (!m_soundDialog)
        m_soundDialog = new CSetSoundPlayType(nullptr);
    m_soundDialog->setDeviceChannel(g_configLogin, m_channel, g_configDeviceType == 2);
    runDialog(m_soundDialog);
}

void CAlarmLinkagePanel::runDialog(QWidget *dialog)
{
    if (m_runDialog)
        m_runDialog(dialog);
}
