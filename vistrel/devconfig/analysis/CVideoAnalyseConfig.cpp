/*
 * Edits one channel's video analysis record, with the four rule dialogs and the alarm linkage
 * panel as helpers. onUpdateConfig() spreads a received record over the controls, and the setting
 * button reloads the dialog of the chosen kind from the record and runs it. When a dialog reports
 * OK, the matching onGetStr slot copies selected parts of its rule back into m_record. Nothing is
 * sent at that point: onSaveConfig() first adds the page's own controls and the linkage, then
 * hands over to the base class.
 */
#include "CVideoAnalyseConfig.h"

#include "AnalysisRuleLayout.h"
#include "CDomeCameraPresetPoint.h"
#include "CRegulationDomeCamera.h"
#include "CRegulationGoods.h"
#include "CRegulationPainting.h"
#include "CRegulationdiagnosis.h"
#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/FitToText.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cstring>

using namespace analysis_layout;

namespace {

// Fields of the video analysis record the page reads or writes.
constexpr int kPhoneReportOffered = 0;
constexpr int kSnapshotOffered = 1;
constexpr int kPtzOffered = 3;
constexpr int kWriteLogOffered = 4;
constexpr int kChannelsFirst = 8;
constexpr int kChannelsSecond = 12;
constexpr int kAlarmOutputs = 16;
// Each offered list has one byte per channel, indexed from its start: for channel 5 the goods byte
// is 152 + 5 = 157.
constexpr int kPeaOffered = 20;
constexpr int kGoodsOffered = 152;
constexpr int kGoodsLevel = 280;
constexpr int kDiagnosisOffered = 284;
constexpr int kEnable = 696;
constexpr int kKind = 700;
constexpr int kInterval = 1348;
constexpr int kDiagnosisRule = 5780;
constexpr int kDomeRule = 5860;
constexpr int kDomeTaken = 4; // bytes 4 to 323 of the dome record come back
constexpr int kDomeTakenSize = 320;
constexpr int kShelters = 6248;
constexpr int kShelterSize = 124;
constexpr int kOfferChannels = 64; // channels with a byte in each offered list

// Rule kinds as the record stores them.
constexpr int kKindPea = 0;
constexpr int kKindGoods = 1;
constexpr int kKindDiagnosis = 2;
// Stored kind 3 is treated as this kind too; onUpdateConfig() turns it into 4 before looking it up
// in the list.
constexpr int kKindDome = 4;

// Bytes of the bound device's ability record the page reads.
constexpr int kAbilityShowAllChecks = 29;
constexpr int kAbilityNoBuzzer = 105;
constexpr int kAbilityDome = 183;

// False as well when no device ability is bound, so the dome kind is then not offered while the
// buzzer row is.
bool ability(int index)
{
    return g_deviceAbility && g_deviceAbility->has(index);
}

// The two messages are only marked for translation here; whoever shows them has to translate them
// in the CVideoAnalyseConfig context.
AlarmLinkageRules analyseRules()
{
    AlarmLinkageRules rules = AlarmLinkageRules::forCompactForm();
    rules.alarmOutTooShort
        = QT_TRANSLATE_NOOP("CVideoAnalyseConfig", "The time of intelligentAnalyse delay must be more than the 10!");
    rules.alarmOutTooLong
        = QT_TRANSLATE_NOOP("CVideoAnalyseConfig", "The time of intelligentAnalyse delay must be less than the 3000!");
    // Without outputs the output mask still goes out, empty, with its on byte 0.
    rules.hiddenOutputsWritten = true;
    return rules;
}

} // namespace

CVideoAnalyseConfig::CVideoAnalyseConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceCOnfigWidget_CVideoAnalyseConfig"));
    // This comes before the linkage panel is bound below, which takes an address inside m_record.
    setConfigBuffer(kConfigId, &m_record, kLength);
    // The default runner blocks in exec() and ignores a widget that is not a QDialog.
    // setDialogRunner() replaces it.
    m_runDialog = [](QWidget *dialog) {
        if (auto *box = qobject_cast<QDialog *>(dialog))
            box->exec();
    };

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(40), scaledPixels(40));
    grid->setSpacing(scaledPixels(15));
    auto label = [&](const char *name, const QString &text, int width = 0) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        if (width > 0) {
            l->setMinimumWidth(scaledPixels(width));
            l->setFixedHeight(scaledPixels(22));
        }
        return l;
    };
    auto check = [&](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setFixedHeight(scaledPixels(22));
        return c;
    };
    auto tool = [&](const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setText(text);
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        return b;
    };

    m_enable = check("checkBoxEnable", tr("Enable"));
    grid->addWidget(m_enable, 0, 0, 1, 2);

    m_kinds = new QComboBox(this);
    m_kinds->setObjectName(QStringLiteral("comboBoxArithmetic"));
    fitComboToItems(m_kinds, scaledPixels(130), scaledPixels(22));
    grid->addWidget(label("labelArithmetic", tr("Arithmetic"), 90), 1, 0);
    grid->addWidget(m_kinds, 1, 1);

    m_linkage = new CAlarmLinkagePanel(this, AlarmLinkageNames::forCompactForm(), analyseRules());
    // Rows 0 to 3 belong to the page, so the linkage form starts at row 4. The returned row takes
    // the stretch and the buttons go below it.
    const int next = CAlarmLinkagePanel::buildCompactForm(this, grid, 4, AlarmLinkageNames::forCompactForm());
    // The panel gets a pointer into the record, not a copy, so the block must stay at this address
    // while the panel is in use.
    m_linkage->bind(reinterpret_cast<Tesra_AlarmLinkage *>(m_record + kLinkageBase));

    m_ruleSetting = tool(tr("Setting"));
    m_ruleSetting->setEnabled(false);
    m_showTraces = check("checkBoxShowTraces", tr("Show traces"));
    m_displayRule = check("checkBoxDisplayRegulation", tr("DisplayRegulation"));
    grid->addWidget(label("labelPeriod", tr("Period")), 2, 0);
    grid->addWidget(m_linkage->periodButton(), 2, 1);
    auto *rule = new QHBoxLayout();
    rule->setSpacing(scaledPixels(15));
    rule->addWidget(label("labelRegulation", tr("Regulation")));
    rule->addWidget(m_ruleSetting);
    rule->addWidget(m_showTraces);
    rule->addWidget(m_displayRule);
    rule->addStretch(1);
    grid->addLayout(rule, 2, 2, 1, 4);

    m_interval = new QLineEdit(this);
    m_interval->setObjectName(QStringLiteral("lineEditInterval"));
    m_interval->setFixedSize(scaledPixels(130), scaledPixels(22));
    // The validator still lets the field be emptied while typing; onSaveConfig() then reads the
    // text as 0.
    m_interval->setValidator(new QIntValidator(0, 600, m_interval));
    grid->addWidget(label("labelInterval", tr("Interval")), 3, 0);
    grid->addWidget(m_interval, 3, 1);
    grid->addWidget(label("labelSecondsInterval", tr("Seconds")), 3, 2);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(scaledPixels(15));
    buttons->addStretch(1);
    m_apply = tool(tr("Apply"));
    m_ok = tool(tr("OK"));
    m_cancel = tool(tr("Cancel"));
    buttons->addWidget(m_apply);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->setRowStretch(next, 1);
    grid->addLayout(buttons, next + 1, 0, 1, 6);

    // The dialogs are direct children of the page too, so the loops that enable or disable
    // children have to leave them out with isWindow().
    m_pea = new CRegulationPainting(this);
    m_goods = new CRegulationGoods(this);
    m_diagnosis = new CRegulationdiagnosis(this);
    m_dome = new CRegulationDomeCamera(this);

    // A captured picture takes two steps: onRuleCapturepicType() sorts the path by picture kind
    // and raises the signal of one dialog, which is connected below.
    connect(this, &CVideoAnalyseConfig::updateRuleCapturePic, this, &CVideoAnalyseConfig::onRuleCapturepicType);
    connect(this, &CVideoAnalyseConfig::updateRulePEACapturepic, m_pea, &CRegulationPainting::updateCapturePic);
    connect(this, &CVideoAnalyseConfig::updateRuleOSACapturepic, m_goods, &CRegulationGoods::updateCapturePic);
    connect(this, &CVideoAnalyseConfig::updateRuleBCTCapturepic, m_dome, &CRegulationDomeCamera::updateCapturePic);
    connect(m_dome, &CRegulationDomeCamera::ptzControllOrder, this, &CVideoAnalyseConfig::ptzControllOrder);
    connect(m_ok, &QToolButton::clicked, this, &CVideoAnalyseConfig::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CVideoAnalyseConfig::returnToMainPanel);
    connect(m_apply, &QToolButton::clicked, this, &CVideoAnalyseConfig::onApply);
    connect(m_ruleSetting, &QToolButton::clicked, this, &CVideoAnalyseConfig::onFunctionChoice);
    connect(m_kinds, qOverload<int>(&QComboBox::currentIndexChanged), this, &CVideoAnalyseConfig::onArithmethisChoice);
    connect(m_enable, &QCheckBox::stateChanged, this, &CVideoAnalyseConfig::onEnableCheckStatusChanged);
    connect(m_pea, &CRegulationPainting::getStrRulePea, this, &CVideoAnalyseConfig::onGetStrRulePea);
    connect(m_goods, &CRegulationGoods::getStrPuleOSC, this, &CVideoAnalyseConfig::onGetStrRuleOSC);
    connect(m_diagnosis, &CRegulationdiagnosis::getStrRuleAVD, this, &CVideoAnalyseConfig::onGetStrRulwAVD);
    connect(m_dome, &CRegulationDomeCamera::getStrRuleBCT, this, &CVideoAnalyseConfig::onGetStrRulwBCT);
}

CVideoAnalyseConfig::~CVideoAnalyseConfig() = default;

// The runner must be callable, since runDialog() does not test it. The move is last because it
// empties the parameter the other two copy from.
void CVideoAnalyseConfig::setDialogRunner(std::function<void(QWidget *)> runner)
{
    m_runDialog = runner;
    m_dome->setDialogRunner(runner);
    m_linkage->setDialogRunner(std::move(runner));
}

void CVideoAnalyseConfig::runDialog(QWidget *dialog)
{
    m_runDialog(dialog);
}

int CVideoAnalyseConfig::storedKind() const
{
    return readI32(m_record, kKind);
}

// Null for a channel outside 0 to 63, so callers must test before writing. Channel 2 starts at
// 6248 + 2 x 124 = 6496.
char *CVideoAnalyseConfig::shelterEntry() const
{
    if (m_channel < 0 || m_channel >= kOfferChannels)
        return nullptr;
    return m_record + kShelters + kShelterSize * m_channel;
}

// The kind comes from the item data, not the row: only offered kinds are listed, so row 0 may be
// kind 2. Without a selection the result is -1, as 0 is a valid kind.
int CVideoAnalyseConfig::chosenKind() const
{
    const int index = m_kinds->currentIndex();
    return index < 0 ? -1 : m_kinds->itemData(index).toInt();
}

void CVideoAnalyseConfig::setRuleChecksVisible(bool visible)
{
    m_showTraces->setVisible(visible);
    m_displayRule->setVisible(visible);
}

// Loads the page from m_record once the reply is known to be for this page. The steps depend on
// their order: the kind list comes before the linkage, and the enabled states are settled near the
// end, after everything that changes them.
void CVideoAnalyseConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    m_channel = channel;
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Cancel is left out so that a failed read does not lock the operator in the page.
        if (w != m_cancel && w != overlay() && !w->isWindow())
            w->setEnabled(ok != 0);
    }

    // The channel indexes the offered lists, so one outside them counts as offering nothing.
    const bool channelKnown = channel >= 0 && channel < kOfferChannels;
    auto offered = [&](int at) { return channelKnown && m_record[at + channel] != 0; };

    int kind = storedKind();
    if (kind == 3)
        kind = kKindDome;
    {
        // Clearing and refilling would raise currentIndexChanged for passing states. The handler
        // is called once by hand afterwards, which also covers the case where the row number did
        // not change.
        const QSignalBlocker block(m_kinds);
        m_kinds->clear();
        if (offered(kPeaOffered))
            m_kinds->addItem(tr("Surrounding the alert"), kKindPea);
        if (offered(kGoodsOffered))
            m_kinds->addItem(tr("Items care"), kKindGoods);
        if (offered(kDiagnosisOffered))
            m_kinds->addItem(tr("Video diagnostic"), kKindDiagnosis);
        if (ability(kAbilityDome))
            m_kinds->addItem(tr("Dome Camera"), kKindDome);
        // A kind the list cannot show leaves no selection; a save keeps it.
        m_kinds->setCurrentIndex(m_kinds->findData(kind));
        fitComboToItems(m_kinds, scaledPixels(130), scaledPixels(22));
    }
    onArithmethisChoice(m_kinds->currentIndex());

    // Blocked because the handler runs by hand at the end, when the linkage and rule controls are
    // filled.
    m_enable->blockSignals(true);
    m_enable->setChecked(m_record[kEnable] != 0);
    m_enable->blockSignals(false);
    m_interval->setText(QString::number(readI32(m_record, kInterval)));

    AlarmLinkageInputs inputs;
    inputs.phoneReport = m_record[kPhoneReportOffered] != 0;
    // The record has no byte for the record and FTP rows: both always show.
    inputs.record = true;
    inputs.snapshot = m_record[kSnapshotOffered] != 0;
    inputs.ftp = true;
    inputs.ptz = m_record[kPtzOffered] != 0;
    inputs.log = m_record[kWriteLogOffered] != 0;
    inputs.buzzer = !ability(kAbilityNoBuzzer);
    // The channel total is the sum of two record fields.
    inputs.channels = readI32(m_record, kChannelsFirst) + readI32(m_record, kChannelsSecond);
    inputs.outputs = readI32(m_record, kAlarmOutputs);
    m_linkage->fill(inputs);

    // This goes by the stored kind, because the list may have no row for it. With kind 2 stored
    // but not offered, onArithmethisChoice() saw -1 and left the rule checks visible; here they
    // are hidden.
    setRuleChecksVisible(kind != kKindDiagnosis);
    if (kind == kKindDome)
        setLinkageEnabled(false);

    // Only the dialog of the stored kind is loaded here. onFunctionChoice() loads the chosen one
    // again before running it, so a kind picked later is covered too.
    switch (kind) {
    case kKindPea:
        m_showTraces->setChecked(readI32(m_record, kPeaInRecord) != 0);
        m_displayRule->setChecked(readI32(m_record, kPeaInRecord + 4) != 0);
        m_pea->setRuleData(m_record + kPeaInRecord);
        break;
    case kKindGoods:
        m_showTraces->setChecked(readI32(m_record, kGoodsInRecord) != 0);
        m_displayRule->setChecked(readI32(m_record, kGoodsInRecord + 4) != 0);
        m_goods->setGoodsRule(m_record + kGoodsInRecord, 0);
        break;
    case kKindDiagnosis:
        m_diagnosis->setRule(m_record + kDiagnosisRule, ability(kAbilityShowAllChecks));
        break;
    case kKindDome:
        m_showTraces->setChecked(readI32(m_record, kDomeRule) != 0);
        m_dome->setDomeRule(m_record + kDomeRule, m_channel, shelterEntry());
        break;
    default:
        break;
    }

    // This decides the enabled state of most controls over the loop at the top. Enable, Apply and
    // OK are skipped by it and keep the state that loop gave them.
    onEnableCheckStatusChanged(m_record[kEnable] != 0 ? Qt::Checked : Qt::Unchecked);
    CConfigPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

// Switches the page's controls with the Enable box, except that box itself and the closing and
// saving buttons, which must stay usable to save a disabled rule.
void CVideoAnalyseConfig::onEnableCheckStatusChanged(int state)
{
    const bool on = state == Qt::Checked;
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == m_enable || w == m_apply || w == m_ok || w == m_cancel || w == overlay() || w->isWindow())
            continue;
        w->setEnabled(on);
    }
    // The loop above has just enabled the interval too, so the dome kind has to switch its linkage
    // off again. Without a list selection the raw stored kind is used, which can still be 3.
    const int kind = m_kinds->currentIndex() >= 0 ? chosenKind() : storedKind();
    if (kind == 3 || kind == kKindDome)
        setLinkageEnabled(false);
}

// The order matters, as setLinkageEnabled() also shows or hides the traces box. For kind 2 the
// first call hides both checks, the second shows traces again and the last line hides it. For kind
// 4 only the display check stays visible.
void CVideoAnalyseConfig::onArithmethisChoice(int index)
{
    const int kind = index < 0 ? -1 : m_kinds->itemData(index).toInt();
    setRuleChecksVisible(kind != kKindDiagnosis);
    setLinkageEnabled(kind != kKindDome);
    // Video diagnosis has no traces to show, whatever the linkage says.
    if (kind == kKindDiagnosis)
        m_showTraces->hide();
}

// Besides the linkage and the interval this sets the visibility of the traces box, so a caller
// that wants it otherwise has to change it afterwards.
void CVideoAnalyseConfig::setLinkageEnabled(bool enabled)
{
    m_linkage->setLinkageEnabled(enabled);
    m_interval->setEnabled(enabled);
    m_showTraces->setVisible(enabled);
}

// Each run starts from the record again, so edits dropped by Cancel do not reappear. With no kind
// chosen nothing happens.
void CVideoAnalyseConfig::onFunctionChoice()
{
    switch (chosenKind()) {
    case kKindPea:
        // The number is a picture kind as sorted by onRuleCapturepicType(), not a rule kind: this
        // rule is kind 0 in the record but picture 1.
        Q_EMIT catchRulePicture(1);
        m_pea->setRuleData(m_record + kPeaInRecord);
        runDialog(m_pea);
        break;
    case kKindGoods:
        Q_EMIT catchRulePicture(2);
        // The goods level is passed only here; the load in onUpdateConfig() gives 0 in its place.
        m_goods->setGoodsRule(m_record + kGoodsInRecord, readI32(m_record, kGoodsLevel));
        runDialog(m_goods);
        break;
    case kKindDiagnosis:
        // Only its sensitivity and scene change: no picture needed.
        m_diagnosis->setRule(m_record + kDiagnosisRule, false);
        runDialog(m_diagnosis);
        break;
    case kKindDome:
        // The dome dialog asks for its own picture at the keep-watch preset.
        m_dome->setDomeRule(m_record + kDomeRule, m_channel, shelterEntry());
        runDialog(m_dome);
        break;
    default:
        break;
    }
}

// Picture kinds other than 1, 2 and 4 are dropped without a signal.
void CVideoAnalyseConfig::onRuleCapturepicType(const QString &path, int kind)
{
    switch (kind) {
    case 1:
        Q_EMIT updateRulePEACapturepic(path);
        break;
    case 2:
        Q_EMIT updateRuleOSACapturepic(path);
        break;
    case 4:
        Q_EMIT updateRuleBCTCapturepic(path);
        break;
    default:
        break;
    }
}

// Takes both mode switches but only one shape, so the record keeps its earlier values for the
// other. If both switches are set, the line is the one copied.
void CVideoAnalyseConfig::onGetStrRulePea()
{
    const char *rule = m_pea->rule();
    char *pea = m_record + kPeaInRecord;
    writeI32(pea, kPeaAreaChosen, readI32(rule, kPeaAreaChosen));
    writeI32(pea, kPeaLineChosen, readI32(rule, kPeaLineChosen));
    if (readI32(rule, kPeaLineChosen) != 0)
        std::memcpy(pea + kPeaLine, rule + kPeaLine, kLineSize);
    else
        std::memcpy(pea + kPeaArea, rule + kPeaArea, kAreaSize);
}

// All switches are taken, but only one area: that of the first rule switched on. With rules 0 and
// 1 both on, area 0 is copied and the record's area 1 stays. If none before the last is on, the
// last rule's area is taken.
void CVideoAnalyseConfig::onGetStrRuleOSC()
{
    const char *rule = m_goods->rule();
    char *goods = m_record + kGoodsInRecord;
    for (int i = 0; i < kGoodsRules; ++i)
        writeI32(goods, goodsSwitch(i), readI32(rule, goodsSwitch(i)));
    int chosen = kGoodsRules - 1;
    for (int i = 0; i < kGoodsRules - 1; ++i) {
        if (readI32(rule, goodsSwitch(i)) != 0) {
            chosen = i;
            break;
        }
    }
    std::memcpy(goods + goodsArea(chosen), rule + goodsArea(chosen), kGoodsAreaSize);
}

// Only the int32 values at bytes 0 and 28 of the dialog's copy reach the record; the other fields
// there keep what the device sent.
void CVideoAnalyseConfig::onGetStrRulwAVD()
{
    const char *rule = m_diagnosis->rule();
    writeI32(m_record, kDiagnosisRule, readI32(rule, 0));
    writeI32(m_record, kDiagnosisRule + 28, readI32(rule, 28));
}

void CVideoAnalyseConfig::onGetStrRulwBCT()
{
    // The first four bytes stay as they are in the record; onUpdateConfig() reads the traces state
    // from them.
    std::memcpy(m_record + kDomeRule + kDomeTaken, m_dome->domeRule() + kDomeTaken, kDomeTakenSize);
    // Without a valid channel there is no shelter entry to write, and only the dome rule is taken.
    if (char *shelter = shelterEntry())
        std::memcpy(shelter, m_dome->shelterEntry(), kShelterSize);
}

void CVideoAnalyseConfig::onOK()
{
    onApply();
    Q_EMIT returnToMainPanel();
}

void CVideoAnalyseConfig::onApply()
{
    onSaveConfig();
}

// Collects the page's controls into m_record and then saves through the base class. Shapes and
// other rule details are already there, put in by the onGetStr slots.
void CVideoAnalyseConfig::onSaveConfig()
{
    m_record[kEnable] = m_enable->isChecked() ? 1 : 0;
    int kind = chosenKind();
    if (kind >= 0)
        writeI32(m_record, kKind, kind);
    else
        kind = storedKind();
    // Only these two kinds store the traces and display checks, in the first two int32 fields of
    // their rule. For diagnosis and dome the checks are not written.
    if (kind == kKindPea || kind == kKindGoods) {
        const int at = kind == kKindPea ? kPeaInRecord : kGoodsInRecord;
        writeI32(m_record, at, m_showTraces->isChecked() ? 1 : 0);
        writeI32(m_record, at + 4, m_displayRule->isChecked() ? 1 : 0);
    }
    writeI32(m_record, kInterval, m_interval->text().toInt());

    // A refusal by the linkage panel ends the save before the base class is called; the fields
    // written above stay changed in m_record.
    if (!m_linkage->readBack())
        return;
    CConfigPageBase::onSaveConfig();
}
