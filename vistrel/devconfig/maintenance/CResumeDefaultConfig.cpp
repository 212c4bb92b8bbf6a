/*
 * Lets the user restore a device's settings to their defaults, either by ticking groups of
 * settings or, on devices with a certain ability, with one of two buttons. Both ways end in the
 * same record: they set its group bytes and its Factory flag, and onSaveConfig then passes it to
 * the base class. An answer from the device picks the mode, hides the groups the device does not
 * offer and clears the ticks. The array of boxes, the array of slots and the record's bytes share
 * one order, which must stay the same in all three.
 */
#include "CResumeDefaultConfig.h"

#include "tesralink/TesraMaintenanceRecords.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>

namespace {

// The group at index i of m_categories lives at byte 3 + i, so index 0 is byte 3 and index 9 is
// byte 12.
constexpr int kFirstCategoryByte = 3;
constexpr int kTwoButtonAbility = 228;

// Bytes 3 to 12, one per group, in the record's order.
uint8_t *categoryBytes(RESUME_DEFAULT_INFO *r)
{
    // The assertion pins only the first group. The callers index on from there, so the groups must
    // remain ten adjacent single bytes in the record.
    static_assert(offsetof(RESUME_DEFAULT_INFO, General) == kFirstCategoryByte, "groups start at byte 3");
    return reinterpret_cast<uint8_t *>(r) + kFirstCategoryByte;
}

} // namespace

CResumeDefaultConfig::CResumeDefaultConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CResumeDefaultConfig"));
    setWindowTitle(QStringLiteral("CResumeDefaultConfig"));
    resize(852, 614);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(scaledPixels(40), scaledPixels(50), scaledPixels(40), scaledPixels(40));
    outer->setSpacing(scaledPixels(25));

    // Category mode: one box per group of settings.
    m_frameV1 = new QFrame(this);
    m_frameV1->setObjectName(QStringLiteral("resetFrameV1"));
    m_frameV1->setFrameShape(QFrame::StyledPanel);
    m_frameV1->setFrameShadow(QFrame::Raised);
    auto *grid = new QGridLayout(m_frameV1);
    grid->setHorizontalSpacing(scaledPixels(30));
    grid->setVerticalSpacing(scaledPixels(30));
    m_label = new QLabel(tr("Please select the items you want to restore default!"), m_frameV1);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setMinimumHeight(25);
    grid->addWidget(m_label, 0, 0, 1, 2);
    // With two states only, categoryChanged receives either Unchecked or Checked, never a partial
    // state.
    auto box = [this](const char *name, const QString &text) {
        auto *b = new QCheckBox(text, m_frameV1);
        b->setObjectName(QLatin1String(name));
        b->setTristate(false);
        return b;
    };
    m_checkBoxAllDefault = box("checkBoxAllDefault", tr("All Default"));
    m_checkBoxGeneralConfig = box("checkBoxGeneralConfig", tr("General Config"));
    m_checkBoxEncodeConfig = box("checkBoxEncodeConfig", tr("Encode Config"));
    m_checkBoxRecordConfig = box("checkBoxRecordConfig", tr("Record Config"));
    m_checkBoxAlarmConfig = box("checkBoxAlarmConfig", tr("Alarm Config"));
    m_checkBoxNetCommonConfig = box("checkBoxNetCommonConfig", tr("Network Config"));
    m_checkBoxNetService = box("checkBoxNetService", tr("Network Service"));
    m_checkBoxDisplayConfig = box("checkBoxDisplayConfig", tr("Display Config"));
    m_checkBoxUserManager = box("checkBoxUserManager", tr("User Manager"));
    m_checkBoxCommConfig = box("checkBoxCommConfig", tr("Common Config"));
    m_checkBoxCameraPara = box("checkBoxCameraPara", tr("Camera Parameter"));
    auto *boxes = new QGridLayout;
    boxes->setHorizontalSpacing(scaledPixels(30));
    boxes->setVerticalSpacing(scaledPixels(30));
    boxes->addWidget(m_checkBoxAllDefault, 0, 0);
    boxes->addWidget(m_checkBoxGeneralConfig, 1, 0);
    boxes->addWidget(m_checkBoxEncodeConfig, 1, 1);
    boxes->addWidget(m_checkBoxRecordConfig, 2, 0);
    boxes->addWidget(m_checkBoxAlarmConfig, 2, 1);
    boxes->addWidget(m_checkBoxNetCommonConfig, 3, 0);
    boxes->addWidget(m_checkBoxNetService, 3, 1);
    boxes->addWidget(m_checkBoxDisplayConfig, 4, 0);
    boxes->addWidget(m_checkBoxUserManager, 4, 1);
    boxes->addWidget(m_checkBoxCommConfig, 5, 0);
    boxes->addWidget(m_checkBoxCameraPara, 5, 1);
    grid->addLayout(boxes, 1, 0, 1, 2);
    // The empty third row takes the spare height and keeps the boxes at the top of the frame.
    grid->setRowStretch(2, 1);
    outer->addWidget(m_frameV1, 1);

    // In the order of the record's bytes 3 to 12.
    QCheckBox *const order[kCategoryCount] = { m_checkBoxGeneralConfig, m_checkBoxEncodeConfig, m_checkBoxRecordConfig,
        m_checkBoxNetService, m_checkBoxNetCommonConfig, m_checkBoxAlarmConfig, m_checkBoxCommConfig,
        m_checkBoxUserManager, m_checkBoxDisplayConfig, m_checkBoxCameraPara };
    // This order differs from the order on screen: Network Service sits at index 3 and Network
    // Config at index 4, though the form shows them the other way round. Saving goes by this
    // array, so moving a box in the grid is harmless while moving it here changes which byte it
    // sets.
    std::copy(std::begin(order), std::end(order), m_categories);

    // Two-button mode.
    m_frameV2 = new QFrame(this);
    m_frameV2->setObjectName(QStringLiteral("resetFrameV2"));
    m_frameV2->setFrameShape(QFrame::StyledPanel);
    m_frameV2->setFrameShadow(QFrame::Raised);
    auto *column = new QVBoxLayout(m_frameV2);
    auto resetButton = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(m_frameV2);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setFixedSize(scaledPixels(160), scaledPixels(25));
        return b;
    };
    m_btnResetDefault = resetButton("btnResetDefault", tr("Restore default settings"));
    auto *label2 = new QLabel(tr("Restore common configuration (except IP address and user information)"), m_frameV2);
    label2->setObjectName(QStringLiteral("label_2"));
    m_btnResetFactory = resetButton("btnResetFactory", tr("Restore factory settings"));
    auto *label3 = new QLabel(tr("Restore all configurations to factory state"), m_frameV2);
    label3->setObjectName(QStringLiteral("label_3"));
    column->addWidget(m_btnResetDefault);
    column->addWidget(label2);
    column->addSpacing(scaledPixels(25));
    column->addWidget(m_btnResetFactory);
    column->addWidget(label3);
    column->addStretch(1);
    outer->addWidget(m_frameV2, 1);
    // Category mode is what shows until the first answer arrives and onUpdateConfig picks the
    // mode.
    m_frameV2->hide();

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto commandButton = [this, row](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        row->addWidget(b);
        return b;
    };
    m_btnApply = commandButton("toolButtonApply", tr("Apply"));
    m_btnOK = commandButton("toolButtonOK", tr("OK"));
    m_btnCancel = commandButton("toolButtonCancel", tr("Cancel"));
    outer->addLayout(row);

    // This replaces the separate object names given above, so these five buttons can no longer be
    // told apart by name, only by their member pointers.
    for (QToolButton *b : { m_btnResetDefault, m_btnResetFactory, m_btnApply, m_btnOK, m_btnCancel })
        b->setObjectName(QStringLiteral("CommonToolButton"));

    // The other methods dereference m_record, so the buffer has to be registered before any answer
    // or save is handled.
    setConfigBuffer(kConfigId, &m_record, kLength);

    // The signal is clicked and not stateChanged because categoryChanged also sets this box from
    // code. setChecked does not emit clicked, so clearing All Default after one group is unticked
    // leaves the other nine ticked.
    connect(m_checkBoxAllDefault, &QCheckBox::clicked, this, &CResumeDefaultConfig::onStateChangedAllDefault);
    using Slot = void (CResumeDefaultConfig::*)(int);
    // Entry i must be the slot for the box at m_categories[i], since the loop below pairs them by
    // index.
    const Slot slots[kCategoryCount]
        = { &CResumeDefaultConfig::onStateChangedGeneralConfig, &CResumeDefaultConfig::onStateChangedEncodeConfig,
              &CResumeDefaultConfig::onStateChangedRecordConfig, &CResumeDefaultConfig::onStateChangedNetService,
              &CResumeDefaultConfig::onStateChangedNetCommonConfig, &CResumeDefaultConfig::onStateChangedAlarmConfig,
              &CResumeDefaultConfig::onStateChangedCommConfig, &CResumeDefaultConfig::onStateChangedUserManager,
              &CResumeDefaultConfig::onStateChangedDisplayConfig, &CResumeDefaultConfig::onStateChangedCameraPara };
    for (int i = 0; i < kCategoryCount; ++i)
        connect(m_categories[i], &QCheckBox::stateChanged, this, slots[i]);
    connect(m_btnResetDefault, &QToolButton::clicked, this, &CResumeDefaultConfig::on_btnResetDefault_clicked);
    connect(m_btnResetFactory, &QToolButton::clicked, this, &CResumeDefaultConfig::on_btnResetFactory_clicked);
    connect(m_btnApply, &QToolButton::clicked, this, &CResumeDefaultConfig::onApply);
    connect(m_btnOK, &QToolButton::clicked, this, &CResumeDefaultConfig::onOK);
    connect(m_btnCancel, &QToolButton::clicked, this, &CResumeDefaultConfig::returnToMainPanel);
}

// While no ability data is present the answer is false, which means category mode.
bool CResumeDefaultConfig::twoButtonMode() const
{
    return g_deviceAbility && g_deviceAbility->has(kTwoButtonAbility);
}

// Direct children are enough, because disabling a frame also disables everything inside it. Cancel
// is left out so that the user can still leave the page after a failed request.
void CResumeDefaultConfig::setChildWidgetsEnabled(bool enabled)
{
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_btnCancel)
            child->setEnabled(enabled);
    }
}

void CResumeDefaultConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    // A result of 0 means failure: the form is disabled, but the steps below still run and read
    // the record.
    setChildWidgetsEnabled(nResult != 0);
    const bool two = twoButtonMode();
    m_frameV1->setVisible(!two);
    // Apply and OK belong to category mode only, as the two reset buttons save at once when
    // clicked.
    m_btnApply->setVisible(!two);
    m_btnOK->setVisible(!two);
    m_frameV2->setVisible(two);
    m_checkBoxEncodeConfig->setVisible(m_record->EncodeOffered != 0);
    m_checkBoxCameraPara->setVisible(m_record->CameraOffered != 0);
    m_checkBoxCommConfig->setVisible(m_record->CommonOffered != 0);
    // The ticks are a request and not a stored setting, so the record's group bytes are not shown
    // and each answer starts with an empty choice. Clearing a ticked box also clears All Default
    // through categoryChanged.
    for (QCheckBox *b : m_categories)
        b->setChecked(false);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

void CResumeDefaultConfig::onSaveConfig()
{
    // In two-button mode the click handlers have already filled the record, and copying the boxes
    // here would overwrite their choice.
    if (!twoButtonMode()) {
        uint8_t *bytes = categoryBytes(m_record);
        for (int i = 0; i < kCategoryCount; ++i)
            bytes[i] = m_categories[i]->isChecked() ? 1 : 0;
        // A selection by groups is never a factory reset, so a flag left in the record is cleared.
        m_record->Factory = 0;
    }
    CConfigPageBase::onSaveConfig();
}

// Boxes hidden for this device are switched as well, so their bytes are saved too. Each change
// calls categoryChanged: when ticking from empty, the first nine calls find a box still unticked
// and return, and the tenth sets All Default, which is already ticked.
void CResumeDefaultConfig::onStateChangedAllDefault(bool checked)
{
    for (QCheckBox *b : m_categories)
        b->setChecked(checked);
}

// Keeps All Default equal to "all ten groups are ticked". One unticked group settles the matter at
// once, while a ticked one needs a look at the others.
void CResumeDefaultConfig::categoryChanged(int state)
{
    if (state != Qt::Checked) {
        m_checkBoxAllDefault->setChecked(false);
        return;
    }
    for (QCheckBox *b : m_categories) {
        if (!b->isChecked())
            return;
    }
    m_checkBoxAllDefault->setChecked(true);
}

// This slot and the nine after it differ only in the box they are connected to. categoryChanged
// reads all the boxes itself, so it needs just the new state.
void CResumeDefaultConfig::onStateChangedGeneralConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedEncodeConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedRecordConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedAlarmConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedNetCommonConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedNetService(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedDisplayConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedUserManager(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedCommConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedCameraPara(int state)
{
    categoryChanged(state);
}

void CResumeDefaultConfig::on_btnResetDefault_clicked()
{
    // All ten groups are set first and the two exceptions cleared afterwards, which leaves eight
    // at 1. The order matters, since the fill would set the exceptions again.
    std::fill_n(categoryBytes(m_record), kCategoryCount, uint8_t(1));
    m_record->NetCommon = 0;
    m_record->UserManager = 0;
    // The record outlives a click, so a 1 left by an earlier factory reset has to be cleared here.
    m_record->Factory = 0;
    onSaveConfig();
}

void CResumeDefaultConfig::on_btnResetFactory_clicked()
{
    std::fill_n(categoryBytes(m_record), kCategoryCount, uint8_t(1));
    // The group bytes alone do not make a factory reset; this flag, together with the two groups
    // kept at 1, sets it apart from the default reset.
    m_record->Factory = 1;
    onSaveConfig();
}

void CResumeDefaultConfig::onOK()
{
    onSaveConfig();
    // The page is left right after the save call, without looking at a result.
    Q_EMIT returnToMainPanel();
}

void CResumeDefaultConfig::onApply()
{
    onSaveConfig();
}
