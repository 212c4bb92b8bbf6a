#include "CFaceDetectConfig.h"

#include "CAlarmComboLinkage.h"
#include "CFaceDetectSelectAreaConfig.h"
#include "SmartFormKit.h"
#include "core/VistrelLog.h"
#include "devconfig/alarm/CSetSoundPlayType.h"
#include "tesralink/TesraAlarmRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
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

static_assert(sizeof(FACE_CHECK_ALARM_CONFIG_INFO) == CFaceDetectConfig::kLength, "record 74 is 18208 bytes");
static_assert(sizeof(FACE_CHECK_ALARM_CONFIG_INFO::Area) == CFaceDetectSelectAreaConfig::kAreaSize, "area is 16 bytes");

using namespace SmartFormKit;

namespace {

CAlarmComboLinkage::Names faceNames()
{
    return { QStringLiteral("labelSecondsRecord"), QStringLiteral("labelSecondsAlarmOut"),
        QStringLiteral("toolButtonPeriodSetting") };
}

CAlarmComboLinkage::Rules faceRules()
{
    CAlarmComboLinkage::Rules rules;
    // No outputs: the output bytes go back as read.
    rules.hiddenOutputsWritten = false;
    return rules;
}

bool isCustomVoice(int id)
{
    return id == TESRA_CUSTOM_VOICE_ID || id == TESRA_CUSTOM_VOICE_ID_ALT;
}

} // namespace

CFaceDetectConfig::CFaceDetectConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CFaceDetectConfig"));
    m_runDialog = [](QWidget *dialog) {
        if (auto *box = qobject_cast<QDialog *>(dialog))
            box->exec();
    };
    buildForm();
    m_linkage = new CAlarmComboLinkage(this, faceNames(), faceRules());
    m_linkage->setDialogRunner([this](QWidget *dialog) { runDialog(dialog); });
    m_area = new CFaceDetectSelectAreaConfig(this);
    m_area->hide();
    setConfigBuffer(kConfigId, &m_record, kLength);
    m_linkage->bind(&m_record->Linkage);

    connect(m_ok, &QToolButton::clicked, this, &CFaceDetectConfig::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CFaceDetectConfig::returnToMainPanel);
    connect(m_apply, &QToolButton::clicked, this, &CFaceDetectConfig::onApply);
    connect(m_enable, &QCheckBox::stateChanged, this, &CFaceDetectConfig::onEnableCheckStatusChanged);
    connect(m_areaButton, &QToolButton::clicked, this, &CFaceDetectConfig::onBtnLprInfoSetting);
    connect(m_alarmSound, &QComboBox::currentIndexChanged, this, &CFaceDetectConfig::onAlarmSoundSelected);
    connect(m_soundPlayType, &QComboBox::currentIndexChanged, this, &CFaceDetectConfig::onSoundPlayTypeChanged);
    connect(m_soundPlayType, &QComboBox::activated, this, [this] { m_voiceIdShown = true; });
    connect(m_setSound, &QPushButton::clicked, this, &CFaceDetectConfig::on_btnSetSound_clicked);
    // The style sheet's look for common buttons.
    m_areaButton->setObjectName(QStringLiteral("CommonToolButton"));
    m_setSound->setObjectName(QStringLiteral("CommonToolButton"));
}

CFaceDetectConfig::~CFaceDetectConfig()
{
    // Made without a parent; it lives as long as the page.
    delete m_soundDialog;
}

void CFaceDetectConfig::setDialogRunner(std::function<void(QWidget *)> runner)
{
    m_runDialog = std::move(runner);
}

void CFaceDetectConfig::runDialog(QWidget *dialog)
{
    if (m_runDialog)
        m_runDialog(dialog);
}

void CFaceDetectConfig::buildForm()
{
    setWindowTitle(QStringLiteral("CFaceDetectConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(scaled(40), scaled(20), scaled(40), scaled(20));
    grid->setHorizontalSpacing(scaled(15));
    grid->setVerticalSpacing(scaled(8));
    int row = 0;

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_enable->setFixedHeight(scaled(22));
    grid->addWidget(m_enable, row++, 0, 1, 2);

    // The record holds no sensitivity: the row stays hidden.
    QLabel *sensitivityLabel = caption(this, "label", tr("Sensitivity"));
    QComboBox *sensitivity = combo(this, "comboBoxSensitivity", 130);
    sensitivity->addItems({ tr("Lowest"), tr("Lower"), tr("Middle"), tr("Higher"), tr("Very High"), tr("Highest") });
    grid->addWidget(sensitivityLabel, row, 0);
    grid->addWidget(sensitivity, row++, 1, Qt::AlignLeft);
    sensitivityLabel->hide();
    sensitivity->hide();

    grid->addWidget(caption(this, "labelDetectArea", tr("Detect Area")), row, 0);
    m_areaButton = toolButton(this, "toolButtonDetectAreaSetting", tr("Setting"));
    grid->addWidget(m_areaButton, row++, 1, Qt::AlignLeft);
    grid->addWidget(caption(this, "label_2", tr("Period")), row, 0);
    grid->addWidget(toolButton(this, "toolButtonPeriodSetting", tr("Setting")), row++, 1, Qt::AlignLeft);

    m_interval = new QLineEdit(this);
    m_interval->setObjectName(QStringLiteral("lineEditInterval"));
    m_interval->setFixedSize(scaled(80), scaled(22));
    m_interval->setContextMenuPolicy(Qt::NoContextMenu);
    m_interval->setValidator(new QIntValidator(0, 600, m_interval));
    auto *seconds = new QLabel(tr("Seconds"), this);
    seconds->setObjectName(QStringLiteral("label_5"));
    auto *line = new QHBoxLayout();
    line->setSpacing(scaled(15));
    line->addWidget(m_interval);
    line->addWidget(seconds);
    line->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(caption(this, "label_4", tr("Interval")), row, 0);
    grid->addLayout(line, row++, 1, 1, 5);

    row = CAlarmComboLinkage::buildForm(this, grid, row, faceNames(), 6);
    static const char *const switches[6][3] = {
        { "labelFTP", "FTP", "comboBoxFTP" },
        { "labelPMS", "Phone Report", "comboBoxPhoneReport" },
        { "labelShowMessage", "Show Message", "comboBoxShowMessage" },
        { "labelSendEmail", "Send Email", "comboBoxSendEmail" },
        { "labelWriteLog", "Write Log", "comboBoxWriteLog" },
        { "labelAlarmSound", "Alarm Sound", "comboBoxAlarmSound" },
    };
    row = addSwitches(this, grid, row, switches, 6);
    m_alarmSound = findChild<QComboBox *>(QStringLiteral("comboBoxAlarmSound"));

    m_soundPlayTypeLabel = caption(this, "labelSoundPlayType", tr("SoundPlayType"));
    m_soundPlayType = combo(this, "comboBoxSoundPlayType", 130);
    m_setSound = new QPushButton(tr("Setting"), this);
    m_setSound->setObjectName(QStringLiteral("btnSetSound"));
    m_setSound->setFixedSize(scaled(75), scaled(25));
    auto *sound = new QHBoxLayout();
    sound->setSpacing(scaled(15));
    sound->addWidget(m_soundPlayType);
    sound->addWidget(m_setSound);
    sound->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(m_soundPlayTypeLabel, row, 0);
    grid->addLayout(sound, row++, 1, 1, 5);

    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row++, 0);
    addHiddenButtons(this, grid, row, 6);
    grid->setColumnStretch(5, 1);
    m_apply = findChild<QToolButton *>(QStringLiteral("toolButtonApply"));
    m_ok = findChild<QToolButton *>(QStringLiteral("toolButtonOK"));
    m_cancel = findChild<QToolButton *>(QStringLiteral("toolButtonCancel"));
}

void CFaceDetectConfig::setChildrenEnabled(bool enabled)
{
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != overlay())
            w->setEnabled(enabled);
    }
}

void CFaceDetectConfig::onEnableCheckStatusChanged(int state)
{
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_enable && w != m_area && w != overlay())
            w->setEnabled(state == Qt::Checked);
    }
}

bool CFaceDetectConfig::beepOffered() const
{
    return !(g_deviceAbility && g_deviceAbility->has(105));
}

bool CFaceDetectConfig::isVoiceIndex(int index) const
{
    if (!m_record->VoiceSupported)
        return false;
    return beepOffered() ? index == 2 : index == 1;
}

void CFaceDetectConfig::setVoiceWidgetsVisible(bool visible)
{
    m_soundPlayType->setVisible(visible);
    m_soundPlayTypeLabel->setVisible(visible);
    m_setSound->setVisible(visible);
}

void CFaceDetectConfig::onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid)
{
    if (cmd != kConfigId || device != g_configLogin || channel != g_configChannel)
        return;
    qCDebug(lcVistrelDevConfig) << "update FaceDetect";
    const FACE_CHECK_ALARM_CONFIG_INFO &r = *m_record;
    setChildrenEnabled(valid != 0);
    onEnableCheckStatusChanged(r.Enable ? Qt::Checked : Qt::Unchecked);
    m_enable->setChecked(r.Enable != 0);
    m_interval->setText(QString::number(r.Linkage.Interval));

    CAlarmComboLinkage::Inputs inputs;
    inputs.phoneReport = r.PhoneReportSupported != 0;
    inputs.record = r.RecordSupported != 0;
    inputs.snapshot = r.SnapSupported != 0;
    inputs.ftp = r.FtpSupported != 0;
    inputs.ptz = r.PtzSupported != 0;
    inputs.log = r.LogSupported != 0;
    inputs.showMessage = g_configDeviceType != 2;
    inputs.channels = r.ChannelCount + r.ChannelCount2;
    inputs.outputs = r.AlarmOutCount;
    m_linkage->fill(inputs);

    m_area->setArea(reinterpret_cast<const char *>(r.Area), QString());
    m_setSound->hide();
    fillSound();

    CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
}

void CFaceDetectConfig::fillSound()
{
    const FACE_CHECK_ALARM_CONFIG_INFO &r = *m_record;
    const bool voice = r.VoiceSupported != 0;
    m_alarmSound->clear();
    m_alarmSound->addItem(tr("OFF"));
    if (beepOffered())
        m_alarmSound->addItem(tr("Beep"));
    m_voiceIdShown = true;
    if (voice) {
        m_alarmSound->addItem(tr("Voice"));
        m_soundPlayType->clear();
        const int entries = std::clamp(int(r.Voices.Count), 0, int(TESRA_ALARM_VOICE_COUNT));
        int chosen = -1;
        for (int i = 0; i < entries; ++i) {
            const Tesra_AlarmVoice &entry = r.Voices.Entries[i];
            const QString name = QString::fromLocal8Bit(entry.Name, int(strnlen(entry.Name, TESRA_ALARM_VOICE_NAME)));
            m_soundPlayType->addItem(name, int(entry.Id));
            if (entry.Id == r.Linkage.VoiceId)
                chosen = i;
        }
        m_voiceIdShown = chosen >= 0 || entries == 0;
        m_soundPlayType->setCurrentIndex(chosen >= 0 ? chosen : (entries > 0 ? 0 : -1));
    } else {
        setVoiceWidgetsVisible(false);
    }
    if (beepOffered() && r.Linkage.Beep) {
        m_alarmSound->setCurrentIndex(1);
    } else if (voice && r.Linkage.Voice) {
        m_alarmSound->setCurrentIndex(m_alarmSound->count() - 1);
    } else {
        m_alarmSound->setCurrentIndex(0);
        setVoiceWidgetsVisible(false);
    }
    // With neither a beep nor voices offered the sound bytes go back as read.
    m_soundShown = beepOffered() || voice;
}

void CFaceDetectConfig::readSound()
{
    if (!m_soundShown)
        return;
    Tesra_AlarmLinkage &b = m_record->Linkage;
    const int k = m_alarmSound->currentIndex();
    const int id = m_soundPlayType->currentIndex() >= 0 ? m_soundPlayType->currentData().toInt() : 0;
    const int32_t voiceId = m_voiceIdShown ? id : b.VoiceId;
    if (isVoiceIndex(k)) {
        b.Beep = 0;
        b.Voice = 1;
        b.VoiceId = voiceId;
    } else {
        b.Beep = beepOffered() && k == 1 ? 1 : 0;
        if (m_record->VoiceSupported) {
            b.Voice = 0;
            b.VoiceId = voiceId;
        }
    }
}

void CFaceDetectConfig::onSaveConfig()
{
    if (isWaiting())
        return;
    FACE_CHECK_ALARM_CONFIG_INFO &r = *m_record;
    r.Enable = m_enable->isChecked() ? 1 : 0;
    r.Linkage.Interval = m_interval->text().toInt();
    if (!m_linkage->readBack())
        return;
    m_area->getArea(reinterpret_cast<char *>(r.Area));
    readSound();
    CConfigPageBase::onSaveConfig();
}

void CFaceDetectConfig::onOK()
{
    onApply();
    Q_EMIT returnToMainPanel();
}

void CFaceDetectConfig::onApply()
{
    onSaveConfig();
}

void CFaceDetectConfig::onBtnLprInfoSetting()
{
    Q_EMIT catchPicture();
}

void CFaceDetectConfig::onUpdateCapturePic(QString path)
{
    if (!isVisible() || m_area->isVisible())
        return;
    m_area->setArea(reinterpret_cast<const char *>(m_record->Area), path);
    runDialog(m_area);
}

void CFaceDetectConfig::onAlarmSoundSelected(int index)
{
    if (!isVoiceIndex(index)) {
        setVoiceWidgetsVisible(false);
        return;
    }
    m_soundPlayType->setEnabled(true);
    m_soundPlayTypeLabel->setEnabled(true);
    m_setSound->setEnabled(true);
    m_soundPlayType->show();
    m_soundPlayTypeLabel->show();
    m_setSound->setVisible(
        m_soundPlayType->currentIndex() >= 0 && isCustomVoice(m_soundPlayType->currentData().toInt()));
}

void CFaceDetectConfig::onSoundPlayTypeChanged(int index)
{
    m_setSound->setVisible(index >= 0 && isCustomVoice(m_soundPlayType->itemData(index).toInt()));
}

void CFaceDetectConfig::on_btnSetSound_clicked()
{
    if (!m_soundDialog)
        m_soundDialog = new CSetSoundPlayType(nullptr);
    // The page names no channel of its own to the voice dialog.
    m_soundDialog->setDeviceChannel(g_configLogin, -1, g_configDeviceType == 2);
    runDialog(m_soundDialog);
}

void CFaceDetectConfig::onRecordChannelSelected(int index)
{
    m_linkage->onChannelSelected(CAlarmComboLinkage::Record, index);
}

void CFaceDetectConfig::onAlarmOutChannelSelected(int index)
{
    m_linkage->onChannelSelected(CAlarmComboLinkage::AlarmOut, index);
}

void CFaceDetectConfig::onSnapshotChannelSelected(int index)
{
    m_linkage->onChannelSelected(CAlarmComboLinkage::Snapshot, index);
}

void CFaceDetectConfig::onTourChannelSelected(int index)
{
    m_linkage->onChannelSelected(CAlarmComboLinkage::Tour, index);
}

void CFaceDetectConfig::onRecordEnableStatusChanged(int state)
{
    m_linkage->onEnableStatusChanged(CAlarmComboLinkage::Record, state);
}

void CFaceDetectConfig::onAlarmOutEnableStatusChanged(int state)
{
    m_linkage->onEnableStatusChanged(CAlarmComboLinkage::AlarmOut, state);
}

void CFaceDetectConfig::onSnapshotEnableStatusChanged(int state)
{
    m_linkage->onEnableStatusChanged(CAlarmComboLinkage::Snapshot, state);
}

void CFaceDetectConfig::onTourEnableStatusChanged(int state)
{
    m_linkage->onEnableStatusChanged(CAlarmComboLinkage::Tour, state);
}

void CFaceDetectConfig::onPTZActivitionChannelSelected(int index)
{
    m_linkage->onPTZActivitionChannelSelected(index);
}

void CFaceDetectConfig::onPTZActiveOprSelected(int index)
{
    m_linkage->onPTZActiveOprSelected(index);
}

void CFaceDetectConfig::onPTZActivitionParamEdit(const QString &text)
{
    m_linkage->onPTZActivitionParamEdit(text);
}

void CFaceDetectConfig::onBtnPeriodSetting()
{
    m_linkage->onBtnPeriodSetting();
}

void CFaceDetectConfig::onGetAlarmPeriod()
{
    m_linkage->onGetAlarmPeriod();
}
