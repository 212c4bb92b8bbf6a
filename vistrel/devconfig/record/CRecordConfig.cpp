/*
 * Shows one channel's record settings, lets the operator change them and passes them back. A reply
 * meant for this page enters through onUpdateConfig, which rebuilds the channel list, fills the
 * controls from m_record and then calls the base. The mode buttons write their choice into
 * m_record at once; the other controls are read only in onSaveConfig, just before its base call.
 * Loading and saving share m_record, so a record has to be shown before one is saved. Picking
 * another channel changes no setting here, it only emits a request for that channel.
 */
#include "CRecordConfig.h"

#include "CTimePeriodWidget.h"
#include "PlanModeButtons.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QToolButton>

namespace {

// QIntValidator lets a number above its top be typed (as an intermediate
// state); the length fields refuse it at the key.
class CRangeValidator : public QIntValidator
{
public:
    CRangeValidator(int bottom, int top, QObject *parent)
        : QIntValidator(bottom, top, parent)
    { }
    // Takes the base class's answer and turns Intermediate into Invalid when the text is a whole
    // number above the top; a line edit refuses a key that makes its text Invalid. With a top of
    // 120, "12" is accepted, while "121" goes from Intermediate to Invalid. An empty text is no
    // number, so it stays Intermediate and the operator can clear the field before typing a new
    // value.
    State validate(QString &input, int &pos) const override
    {
        const State state = QIntValidator::validate(input, pos);
        bool number = false;
        const int value = input.toInt(&number);
        return state == Intermediate && number && value > top() ? Invalid : state;
    }
};

} // namespace

// The validators and connections need the widgets, so they come after buildForm. A login of -1
// keeps onChannelNoChanged silent until the first record has been shown.
CRecordConfig::CRecordConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CRecordConfig"));
    // m_record is handed over by address because it starts as null and nothing else in this class
    // sets it. Loading and saving use it without a null check.
    setConfigBuffer(kConfigId, &m_record, kLength);
    buildForm();
    m_pageLogin = -1;
    m_pageChannel = 0;

    // The bottom of 0 lets a zero be typed as record length; onOK turns it down later.
    m_recordLen->setValidator(new CRangeValidator(0, 120, this));
    m_preRecord->setValidator(new CRangeValidator(0, 30, this));
    // This replaces the separate names given in buildForm, so a search for "toolButtonOK" finds
    // nothing afterwards. All three buttons share one name, and a search for it meets Cancel first
    // because that was created first.
    for (QToolButton *button : { m_apply, m_ok, m_cancel })
        button->setObjectName(QStringLiteral("CommonToolButton"));

    // The clicked signal comes from the operator only, not from setChecked, so showing a loaded
    // mode does not count as a change.
    for (QRadioButton *radio : { m_auto, m_manual, m_closed })
        connect(radio, &QRadioButton::clicked, this, &CRecordConfig::onModeChanged);
    connect(m_ok, &QToolButton::clicked, this, &CRecordConfig::onOK);
    // Cancel is tied straight to the signal: the page is left without onSaveConfig being called.
    connect(m_cancel, &QToolButton::clicked, this, &CRecordConfig::returnToMainPanel);
    connect(m_apply, &QToolButton::clicked, this, &CRecordConfig::onApply);
}

// Creates the widgets and nests the layouts; no values are set here, they arrive with the first
// record.
void CRecordConfig::buildForm()
{
    setWindowTitle(QStringLiteral("CRecordConfig"));
    resize(888, 675);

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

    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setHorizontalSpacing(15);
    outer->setVerticalSpacing(0);
    outer->setContentsMargins(scaledPixels(40), scaledPixels(20), scaledPixels(40), scaledPixels(20));

    // Made without a parent: it joins the page when it is added to the outer layout further down.
    auto *grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(scaledPixels(5));
    grid->setHorizontalSpacing(scaledPixels(15));

    auto *channelLabel = new QLabel(tr("Channel"), this);
    channelLabel->setObjectName(QStringLiteral("label"));
    channelLabel->setFixedWidth(scaledPixels(100));
    grid->addWidget(channelLabel, 1, 0);
    m_channelCombo = new QComboBox(this);
    m_channelCombo->setObjectName(QStringLiteral("comboBoxCho"));
    m_channelCombo->setFixedSize(scaledPixels(80), scaledPixels(22));
    grid->addWidget(m_channelCombo, 1, 1);

    auto *boxes = new QHBoxLayout();
    boxes->setObjectName(QStringLiteral("horizontalLayout"));
    // A little room after a box whose text outgrows its 100 pixels.
    boxes->setSpacing(scaledPixels(10));
    m_redundancy = new QCheckBox(tr("Redundancy"), this);
    m_redundancy->setObjectName(QStringLiteral("checkBoxEnableReduce"));
    m_sd = new QCheckBox(tr("SD"), this);
    m_sd->setObjectName(QStringLiteral("checkBoxEnableSD"));
    m_usb = new QCheckBox(QStringLiteral("USB"), this);
    m_usb->setObjectName(QStringLiteral("checkBoxEnableUSB"));
    // 100 pixels wide unless a text needs more: a box narrower than its
    // text would run it under the next box.
    for (QCheckBox *box : { m_redundancy, m_sd, m_usb }) {
        box->setFixedHeight(scaledPixels(22));
        box->setMinimumWidth(scaledPixels(100));
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        boxes->addWidget(box);
    }
    boxes->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The row spans all four columns, so its wide boxes do not stretch the narrow label column
    // used by the rows below.
    grid->addLayout(boxes, 2, 0, 1, 4);

    m_recordLenLabel = new QLabel(tr("RecordLen"), this);
    m_recordLenLabel->setObjectName(QStringLiteral("labelRecordLen"));
    m_recordLenLabel->setFixedSize(scaledPixels(100), scaledPixels(22));
    grid->addWidget(m_recordLenLabel, 3, 0);
    m_recordLen = new QLineEdit(this);
    m_recordLen->setObjectName(QStringLiteral("lineEditRecordLen"));
    m_recordLen->setFixedSize(scaledPixels(80), scaledPixels(22));
    m_recordLen->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(m_recordLen, 3, 1);
    m_minuteLabel = new QLabel(tr("Minute"), this);
    m_minuteLabel->setObjectName(QStringLiteral("labelMinter"));
    grid->addWidget(m_minuteLabel, 3, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 3);

    m_preRecordLabel = new QLabel(tr("PreRecord"), this);
    m_preRecordLabel->setObjectName(QStringLiteral("labelPreRecord"));
    grid->addWidget(m_preRecordLabel, 4, 0);
    m_preRecord = new QLineEdit(this);
    m_preRecord->setObjectName(QStringLiteral("lineEditPreRecord"));
    m_preRecord->setFixedSize(scaledPixels(80), scaledPixels(22));
    m_preRecord->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(m_preRecord, 4, 1);
    m_secondLabel = new QLabel(tr("Second"), this);
    m_secondLabel->setObjectName(QStringLiteral("labelSecond"));
    grid->addWidget(m_secondLabel, 4, 2);

    auto *modes = new QHBoxLayout();
    modes->setObjectName(QStringLiteral("horizontalLayout_3"));
    modes->setSpacing(15);
    m_modeLabel = new QLabel(tr("Mode"), this);
    m_modeLabel->setObjectName(QStringLiteral("labelMode"));
    modes->addWidget(m_modeLabel);
    m_auto = new QRadioButton(tr("Auto"), this);
    m_auto->setObjectName(QStringLiteral("radioButtonAuto"));
    m_manual = new QRadioButton(tr("Manual"), this);
    m_manual->setObjectName(QStringLiteral("radioButtonManual"));
    m_closed = new QRadioButton(tr("Close"), this);
    m_closed->setObjectName(QStringLiteral("radioButtonClosed"));
    for (QRadioButton *radio : { m_auto, m_manual, m_closed }) {
        radio->setFixedSize(scaledPixels(100), scaledPixels(22));
        modes->addWidget(radio);
    }
    modes->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(modes, 5, 0, 1, 4);

    m_timeWidget = new CTimePeriodWidget(this);
    m_timeWidget->setObjectName(QStringLiteral("timeWidget"));
    // The plan takes spare height but never shrinks below its minimum height, also scaled.
    m_timeWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_timeWidget->setMinimumHeight(scaledPixels(300));
    grid->addWidget(m_timeWidget, 6, 0, 1, 4);

    outer->addLayout(grid, 2, 0);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 0);

    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(15);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The order on screen is Apply, OK, Cancel, although Cancel was created first.
    for (QToolButton *button : { m_apply, m_ok, m_cancel }) {
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        buttons->addWidget(button);
    }
    outer->addLayout(buttons, 9, 0);
}

// Fills the page from m_record after a reply, and leaves everything untouched when the reply is
// for another page, device or channel.
void CRecordConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    const int channels = g_configAnalogChannels + g_configDigitalChannels;

    // Clearing and refilling the list changes its current index. Without this disconnect each load
    // would emit a new channel request from onChannelNoChanged; the connection is restored once
    // the selection stands.
    disconnect(m_channelCombo, &QComboBox::currentIndexChanged, this, &CRecordConfig::onChannelNoChanged);
    m_pageLogin = lDeviceID;
    m_channelCombo->clear();
    // The text counts from 1 and the data from 0: the entry "1" carries channel 0.
    for (int i = 0; i < channels; ++i)
        m_channelCombo->addItem(QStringLiteral("%1").arg(i + 1), i);
    if (channels > 1)
        m_channelCombo->addItem(tr("ALL"), -1);
    m_pageChannel = g_configChannel;
    setComboCurrentByData(m_pageChannel, m_channelCombo);
    connect(m_channelCombo, &QComboBox::currentIndexChanged, this, &CRecordConfig::onChannelNoChanged);

    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // After a failed reply (nResult 0) the page is greyed out, but the channel list and Cancel
        // stay usable, so the operator can try another channel or leave. The overlay is left alone
        // too.
        if (child != m_channelCombo && child != m_cancel && child != overlay())
            child->setEnabled(nResult != 0);
    }

    m_sd->setVisible(m_record->SDAvailable != 0);
    m_usb->setVisible(m_record->USBAvailable != 0);

    // Digital channels record ahead only where the device says so; "ALL"
    // (channel -1) counts as analog.
    const bool preRecord
        = nChannel < g_configAnalogChannels || (g_deviceAbility && g_deviceAbility->has(kDigitalPreRecordAbility));
    // With 4 analog channels, channels 0 to 3 show the pre-record row; channel 4 is digital and
    // shows it only when the device has the ability.
    for (QWidget *widget : std::initializer_list<QWidget *> { m_preRecordLabel, m_preRecord, m_secondLabel })
        widget->setVisible(preRecord);

    // These boxes are filled even when hidden. A hidden box therefore still holds the device's
    // flag, and saving writes that flag back instead of clearing it.
    m_redundancy->setChecked(m_record->Redundancy != 0);
    m_sd->setChecked(m_record->SDRecord != 0);
    m_usb->setChecked(m_record->USBRecord != 0);
    m_recordLen->setText(QStringLiteral("%1").arg(m_record->PacketLength));
    m_preRecord->setText(QStringLiteral("%1").arg(m_record->PreRecord));

    m_timeWidget->initData(m_record->TimeSection, m_record->TypeMask);
    setModeFromRecord();

    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

void CRecordConfig::setModeFromRecord()
{
    // A mode this page does not know keeps what the buttons show; it goes
    // back to the device unchanged unless a button is clicked.
    showPlanMode(m_record->RecordMode, m_auto, m_manual, m_closed, m_timeWidget);
}

// Stores the clicked mode in the record at once. onSaveConfig does not write the mode, which is
// how an unknown one survives a save without a click.
void CRecordConfig::onModeChanged()
{
    const int mode = planModeOf(sender(), m_auto, m_manual, m_closed);
    // A negative answer means the sender was none of the three buttons; the record is then left as
    // it is.
    if (mode < 0)
        return;
    showPlanMode(mode, m_auto, m_manual, m_closed, m_timeWidget);
    m_record->RecordMode = mode;
}

// Copies the controls into m_record and then calls the base. The base call has to stay last, or it
// would work with the old values.
void CRecordConfig::onSaveConfig()
{
    m_record->Redundancy = m_redundancy->isChecked() ? 1 : 0;
    m_record->SDRecord = m_sd->isChecked() ? 1 : 0;
    m_record->USBRecord = m_usb->isChecked() ? 1 : 0;
    m_record->PacketLength = m_recordLen->text().toInt();
    // An empty field reads as 0, because toInt gives 0 for text that is not a number.
    m_record->PreRecord = m_preRecord->text().toInt();
    m_timeWidget->getData(m_record->TimeSection, m_record->TypeMask);
    CConfigPageBase::onSaveConfig();
}

// Checks the record length before saving. On a bad value the page stays open with the operator's
// input, and nothing is written to the record.
void CRecordConfig::onOK()
{
    const QString text = m_recordLen->text();
    // Tested before the zero check, since an empty text also converts to 0 and would get the wrong
    // message.
    if (text.isEmpty()) {
        showFancyMessage(tr("record length can't empty"));
        return;
    }
    // The number is compared, not the text, so "00" is refused as well.
    if (text.toInt() == 0) {
        showFancyMessage(tr("record length can't equal zero"));
        return;
    }
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

// Saves and stays on the page; the return signal is not emitted.
void CRecordConfig::onApply()
{
    onSaveConfig();
}

// Asks for the settings of the chosen channel. Nothing is sent when the list has no current entry
// (-1), before a login is known, or while the page is hidden.
void CRecordConfig::onChannelNoChanged(int nIndex)
{
    if (nIndex < 0 || m_pageLogin <= 0 || !isVisible())
        return;
    // The entry's data is sent, not its position: "ALL" gives -1, while its index equals the
    // number of channels.
    Q_EMIT updateConfigByChannelChanged(m_pageLogin, m_channelCombo->itemData(nIndex).toInt());
}
