/*
 * Shows one channel's snapshot settings, lets the operator change them and passes them back.
 * onUpdateConfig fills the controls from m_record, and onSaveConfig copies the picture count and
 * the week plan into it again before calling the base. The mode goes into m_record as soon as a
 * button is clicked. The count is corrected while it is typed, by a handler that also runs when a
 * record is loaded, so saving needs no check of its own.
 */
#include "CSnapConfig.h"

#include "CTimePeriodWidget.h"
#include "PlanModeButtons.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QToolButton>

// buildForm comes first because the validator and the connections need its widgets. m_record is
// set through the address given to the base, and the handlers below use it without a null check.
CSnapConfig::CSnapConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CSnapConfig"));
    buildForm();
    setConfigBuffer(kConfigId, &m_record, kLength);
    m_pageLogin = -1;
    m_pageChannel = 0;
    // The validator only keeps out letters, signs and numbers that are too long. The real limit of
    // 1 to 3 is applied by onPrePictureChanged.
    m_preSnap->setValidator(new QIntValidator(0, 30, this));
    for (QToolButton *button : { m_apply, m_ok, m_cancel })
        button->setObjectName(QStringLiteral("CommonToolButton"));

    for (QRadioButton *radio : { m_auto, m_manual, m_closed })
        connect(radio, &QRadioButton::clicked, this, &CSnapConfig::onModeChanged);
    connect(m_ok, &QToolButton::clicked, this, &CSnapConfig::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CSnapConfig::returnToMainPanel);
    connect(m_apply, &QToolButton::clicked, this, &CSnapConfig::onApply);
    // textChanged also fires for setText, unlike textEdited, so a count loaded from the device is
    // corrected in the same way as a typed one.
    connect(m_preSnap, &QLineEdit::textChanged, this, &CSnapConfig::onPrePictureChanged);
}

// Creates the widgets and lays them out in one grid; the mode row and the button row are nested in
// it as their own layouts.
void CSnapConfig::buildForm()
{
    // Cancel is made first: it is the page's first common button, the one a
    // caller looking for "the way back" finds.
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_cancel->setText(tr("Cancel"));
    m_apply = new QToolButton(this);
    m_apply->setObjectName(QStringLiteral("toolButtonApply"));
    m_apply->setText(tr("Apply"));
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("toolButtonOK"));
    m_ok->setText(tr("OK"));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(scaledPixels(6));
    grid->setContentsMargins(scaledPixels(11), scaledPixels(11), scaledPixels(11), scaledPixels(11));

    auto *channelLabel = new QLabel(tr("Channel"), this);
    channelLabel->setObjectName(QStringLiteral("labelChannel"));
    channelLabel->setMinimumWidth(scaledPixels(120));
    grid->addWidget(channelLabel, 0, 0);
    m_channelCombo = new QComboBox(this);
    m_channelCombo->setObjectName(QStringLiteral("comboBoxCho"));
    grid->addWidget(m_channelCombo, 0, 1);

    auto *preLabel = new QLabel(tr("Pre Snap"), this);
    preLabel->setObjectName(QStringLiteral("labelPreRecord"));
    preLabel->setFixedSize(scaledPixels(120), scaledPixels(20));
    grid->addWidget(preLabel, 1, 0);
    m_preSnap = new QLineEdit(this);
    m_preSnap->setObjectName(QStringLiteral("lineEditPreRecord"));
    m_preSnap->setMaximumWidth(scaledPixels(80));
    // No context menu opens on the count field.
    m_preSnap->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(m_preSnap, 1, 1);
    auto *pictures = new QLabel(tr("Pictures"), this);
    pictures->setObjectName(QStringLiteral("labelSeconds"));
    pictures->setFixedSize(scaledPixels(120), scaledPixels(20));
    grid->addWidget(pictures, 1, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 4);

    auto *modes = new QHBoxLayout();
    modes->setObjectName(QStringLiteral("horizontalLayout_3"));
    modes->setSpacing(15);
    auto *modeLabel = new QLabel(tr("Mode"), this);
    modeLabel->setObjectName(QStringLiteral("labelMode"));
    modes->addWidget(modeLabel);
    m_auto = new QRadioButton(tr("Auto"), this);
    m_auto->setObjectName(QStringLiteral("radioButtonAuto"));
    m_manual = new QRadioButton(tr("Manual"), this);
    m_manual->setObjectName(QStringLiteral("radioButtonManual"));
    m_closed = new QRadioButton(tr("Close"), this);
    m_closed->setObjectName(QStringLiteral("radioButtonClosed"));
    for (QRadioButton *radio : { m_auto, m_manual, m_closed }) {
        radio->setFixedSize(scaledPixels(100), scaledPixels(20));
        modes->addWidget(radio);
    }
    modes->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The mode row spans several columns so that its buttons do not widen the column of the count
    // field.
    grid->addLayout(modes, 2, 0, 1, 4);

    m_timeWidget = new CTimePeriodWidget(this);
    m_timeWidget->setObjectName(QStringLiteral("timeWidget"));
    m_timeWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_timeWidget->setMinimumHeight(scaledPixels(300));
    grid->addWidget(m_timeWidget, 3, 0, 1, 5);

    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);

    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(15);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QToolButton *button : { m_apply, m_ok, m_cancel }) {
        button->setMinimumSize(scaledPixels(75), scaledPixels(25));
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 5, 0, 1, 5);
}

// Ignores replies for another page, device or channel; otherwise it rebuilds the channel list and
// shows the record.
void CSnapConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    const int channels = g_configAnalogChannels + g_configDigitalChannels;

    // Refilling the list moves its current index, which would make onChannelNoChanged request a
    // channel in the middle of a load. The slot is connected again after the selection is made.
    disconnect(m_channelCombo, &QComboBox::currentIndexChanged, this, &CSnapConfig::onChannelNoChanged);
    m_pageLogin = lDeviceID;
    m_channelCombo->clear();
    for (int i = 0; i < channels; ++i)
        m_channelCombo->addItem(QStringLiteral("%1").arg(i + 1), i);
    // "ALL" carries -1 and is offered only when there is more than one channel to choose from.
    if (channels > 1)
        m_channelCombo->addItem(tr("ALL"), -1);
    m_pageChannel = g_configChannel;
    setComboCurrentByData(m_pageChannel, m_channelCombo);
    connect(m_channelCombo, &QComboBox::currentIndexChanged, this, &CSnapConfig::onChannelNoChanged);
    // This follows the selection, so the list is set with -1 for "ALL" while the member goes on
    // with 0.
    if (m_pageChannel == -1)
        m_pageChannel = 0;

    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // When the request failed, only the channel list, Cancel and the overlay keep their state;
        // everything else is disabled until a reply succeeds.
        if (child != m_channelCombo && child != m_cancel && child != overlay())
            child->setEnabled(nResult != 0);
    }

    m_timeWidget->initData(m_record->TimeSection, m_record->TypeMask);
    // The change handler brings the count into 1 to 3.
    m_preSnap->setText(QStringLiteral("%1").arg(m_record->PreSnap));
    setModeFromRecord();

    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

void CSnapConfig::setModeFromRecord()
{
    // A mode this page does not know keeps what the buttons show; it goes
    // back to the device unchanged unless a button is clicked.
    showPlanMode(m_record->SnapMode, m_auto, m_manual, m_closed, m_timeWidget);
}

// Shows the clicked mode and writes it to the record straight away, since onSaveConfig leaves the
// mode alone. A sender that is not one of the three buttons changes nothing.
void CSnapConfig::onModeChanged()
{
    const int mode = planModeOf(sender(), m_auto, m_manual, m_closed);
    if (mode < 0)
        return;
    showPlanMode(mode, m_auto, m_manual, m_closed, m_timeWidget);
    m_record->SnapMode = mode;
}

// Keeps the count within 1 to 3 on each change of the text. Typing "7" becomes "3" at once.
// Clearing the field gives "1", because an empty text converts to 0, and a 0 from the device is
// shown as "1" too.
void CSnapConfig::onPrePictureChanged(QString text)
{
    // Setting the text comes back here once more and then stays.
    const int count = text.toInt();
    if (count > 3)
        m_preSnap->setText(QStringLiteral("3"));
    else if (count < 1)
        m_preSnap->setText(QStringLiteral("1"));
}

// The count is within range here once a record has been shown, as the change handler corrected it.
// The base is called last so that it finds the new values in m_record.
void CSnapConfig::onSaveConfig()
{
    m_record->PreSnap = m_preSnap->text().toInt();
    m_timeWidget->getData(m_record->TimeSection, m_record->TypeMask);
    CConfigPageBase::onSaveConfig();
}

// Saves first, then asks to leave the page; Apply does the same without leaving.
void CSnapConfig::onOK()
{
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

void CSnapConfig::onApply()
{
    onSaveConfig();
}

// A cleared list (-1), a login not yet known and a hidden page are all passed over, so only a
// choice on the open page makes a request.
void CSnapConfig::onChannelNoChanged(int nIndex)
{
    if (nIndex < 0 || m_pageLogin <= 0 || !isVisible())
        return;
    Q_EMIT updateConfigByChannelChanged(m_pageLogin, m_channelCombo->itemData(nIndex).toInt());
}
