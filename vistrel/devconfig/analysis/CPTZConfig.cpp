/*
 * Shows and edits the PTZ line settings of one channel, the device's RS485 line and the power-on
 * action, all kept at fixed offsets in one raw record. onUpdateConfig picks the channel and fills
 * the controls from m_record; onSaveConfig writes the controls back into the same record and then
 * hands over to the base class. Choosing another channel only emits a signal, and the controls
 * change with the next accepted onUpdateConfig. The state list, the number list and the record
 * stay in step through kStates, which filling, editing and saving all index by the state list's
 * position.
 */
#include "CPTZConfig.h"

#include "CameraPtzLayout.h"
#include "core/RecordText.h"
#include "core/VistrelLog.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace ptz_layout;
using namespace RecordFields;

namespace {

// The baud rate lists are filled in this order, so a rate's position here is also its list index:
// 9600 is index 3.
const int kBaudRates[] = { 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 };

// Power-on states: 0 back to the power-off state, 1 a preset, 2 a tour.
struct PowerOnState
{
    int onByte; // the state's switch
    int numberOffset; // its number
    int first; // the first number
    int count; // how many numbers
};
// The order must match the items of m_state, whose index picks the row. The numbers offered are 21
// to 120 for the power-off state, 1 to 64 for presets and 1 to 4 for tours.
const PowerOnState kStates[] = {
    { kPowerOffStateOn, kPowerOffStateNumber, 21, 100 },
    { kPresetOn, kPresetNumber, 1, 64 },
    { kTourOn, kTourNumber, 1, 4 },
};

// An index the list has, or none.
void selectIndex(QComboBox *box, int index)
{
    // With -1 the box shows no selection, and saveLine then leaves that field of the record alone.
    // A stored 9 data bits gives index 4 in a list of four, so nothing is selected.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

} // namespace

CPTZConfig::CPTZConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CPTZConfig"));
    buildForm();
    // The slots connected below read m_record, so the form is built and its lists are filled
    // before the connections exist.
    setConfigBuffer(kConfigId, &m_record, kLength);

    connect(m_ok, &QToolButton::clicked, this, &CPTZConfig::onOK);
    connect(m_apply, &QToolButton::clicked, this, &CPTZConfig::onApply);
    connect(m_cancel, &QToolButton::clicked, this, &CPTZConfig::returnToMainPanel);
    connect(m_ptz.address, &QLineEdit::textChanged, this, &CPTZConfig::onAddressChanged);
    connect(m_rs485.address, &QLineEdit::textChanged, this, &CPTZConfig::onAddress485Changed);
    connect(m_state, &QComboBox::currentIndexChanged, this, &CPTZConfig::OnCbnSelchangeComboState);
    connect(m_stateId, &QComboBox::currentIndexChanged, this, &CPTZConfig::OnCbnSelchangeComboStateId);
    connect(m_powerboot, &QCheckBox::stateChanged, this, &CPTZConfig::onPowerbootEnabled);
    for (QToolButton *button : { m_apply, m_ok, m_cancel })
        button->setObjectName(QStringLiteral("CommonToolButton"));
    // The state list got its first selection before its slot was connected, so the number list is
    // still empty and has to be filled by hand.
    ChangeStateID();
}

void CPTZConfig::buildForm()
{
    setWindowTitle(QStringLiteral("CPTZConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    const int margin = scaledPixels(40);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(15));
    const QSize fieldSize(scaledPixels(150), scaledPixels(22));

    auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto combo = [this, fieldSize](const QString &name, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems(items);
        c->setFixedSize(fieldSize);
        return c;
    };
    auto edit = [this, fieldSize](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // Four characters leave room for numbers above 255, which the textChanged slots then pull
        // back into range.
        e->setMaxLength(4);
        e->setFixedSize(fieldSize);
        return e;
    };

    grid->addWidget(label(tr("PTZ"), "labelPtz"), 0, 1);
    grid->addWidget(label(QStringLiteral("RS485"), "labelRs485"), 0, 2);
    grid->addWidget(label(tr("Channel"), "labelChannel"), 1, 0);
    m_channelList = combo(QStringLiteral("comboBoxChannel"), {});
    grid->addWidget(m_channelList, 1, 1);
    m_controlModeLabel = label(tr("PTZControlMode"), "labelControlMode");
    // The list position is the value stored in the record, so the order of these items must not
    // change.
    m_controlMode = combo(QStringLiteral("comboBoxControlMode"),
        { QStringLiteral("PTZ_CTRL_COAX"), QStringLiteral("PTZ_CTRL_RS485"), QStringLiteral("PTZ_CTRL_BOTH") });
    grid->addWidget(m_controlModeLabel, 2, 0);
    grid->addWidget(m_controlMode, 2, 1);

    QStringList rates;
    for (int rate : kBaudRates)
        rates << QString::number(rate);
    // Saving derives the values from list positions: data bits are index + 5, stop bits index + 1
    // and parity the bare index. Reordering or inserting items would change what is stored.
    const QStringList dataBits { QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8") };
    const QStringList stopBits { QStringLiteral("1"), QStringLiteral("2") };
    const QStringList parity { tr("None"), tr("Odd"), tr("Even"), tr("Mark"), tr("Space") };
    grid->addWidget(label(tr("Protocol"), "labelProtocol"), 3, 0);
    grid->addWidget(label(tr("Address"), "labelAddress"), 4, 0);
    grid->addWidget(label(tr("Baud Rate"), "labelBaudRate"), 5, 0);
    grid->addWidget(label(tr("Data Bits"), "labelDataBits"), 6, 0);
    grid->addWidget(label(tr("Stop Bits"), "labelStopBits"), 7, 0);
    grid->addWidget(label(tr("Parity"), "labelParity"), 8, 0);
    for (int column : { 1, 2 }) {
        // Both columns run through the same code; the reference decides whether the controls land
        // in m_ptz or m_rs485, which fillLine and saveLine later take as a set.
        LineControls &line = column == 1 ? m_ptz : m_rs485;
        const QString suffix = column == 1 ? QString() : QStringLiteral("485");
        line.protocol = combo(QStringLiteral("comboBoxProtocol") + suffix, {});
        line.address = edit(column == 1 ? "lineEditAddress" : "lineEditAddress485");
        line.baudRate = combo(QStringLiteral("comboBoxBaudRate") + suffix, rates);
        line.dataBits = combo(QStringLiteral("comboBoxDataBits") + suffix, dataBits);
        line.stopBits = combo(QStringLiteral("comboBoxStopBits") + suffix, stopBits);
        line.parity = combo(QStringLiteral("comboBoxParity") + suffix, parity);
        grid->addWidget(line.protocol, 3, column);
        grid->addWidget(line.address, 4, column);
        grid->addWidget(line.baudRate, 5, column);
        grid->addWidget(line.dataBits, 6, column);
        grid->addWidget(line.stopBits, 7, column);
        grid->addWidget(line.parity, 8, column);
    }

    m_powerboot = new QCheckBox(tr("Powerboot"), this);
    m_powerboot->setObjectName(QStringLiteral("checkBoxPowerboot"));
    m_powerboot->setFixedSize(fieldSize);
    grid->addWidget(m_powerboot, 9, 1);
    m_state = combo(QStringLiteral("comboBoxState"), { tr("PoweroffState"), tr("PresetState"), tr("TourState") });
    m_stateId = combo(QStringLiteral("comboBoxStateId"), {});
    grid->addWidget(m_state, 10, 1);
    grid->addWidget(m_stateId, 10, 2);

    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 11, 0);
    m_apply = new QToolButton(this);
    m_apply->setObjectName(QStringLiteral("toolButtonApply"));
    m_apply->setText(tr("Apply"));
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("toolButtonOK"));
    m_ok->setText(tr("OK"));
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_cancel->setText(tr("Cancel"));
    int column = 4;
    for (QToolButton *button : { m_apply, m_ok, m_cancel }) {
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        grid->addWidget(button, 12, column++);
    }
}

void CPTZConfig::setChildWidgetsEnabled(bool enabled)
{
    // Cancel stays usable so that the operator can leave a page whose data failed to load, and the
    // base class's overlay keeps its own state. Only direct children are switched; widgets nested
    // in them follow their parent.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == m_cancel || child == overlay())
            continue;
        child->setEnabled(enabled);
    }
}

bool CPTZConfig::pageChannelValid() const
{
    // The channel goes into the offset calculations of channelLine and channelControlMode, so this
    // must hold before either is used for reading or writing.
    return m_channel >= 0 && m_channel < kChannels;
}

void CPTZConfig::fillLine(const LineControls &controls, int lineOffset, int countOffset, int namesOffset)
{
    // The record stores the protocol by name, not by number, so the name has to be looked up in
    // the device's own table to find the list index.
    const QString name = RecordText::text(m_record + lineOffset + kProtocol, kNameSize);
    controls.protocol->clear();
    // The device's count may claim more names than the table holds.
    const int count = std::clamp(readI32(m_record, countOffset), 0, kMaxProtocols);
    // A name missing from the table leaves entry 0 selected, and if a name occurs twice the last
    // one wins. An empty table selects nothing.
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const QString entry = RecordText::text(m_record + protocolName(namesOffset, i), kNameSize);
        controls.protocol->addItem(entry);
        if (entry == name)
            found = i;
    }
    selectIndex(controls.protocol, count > 0 ? found : -1);

    // Setting the text runs the address slot as well, so a stored 300 is shown as 255.
    controls.address->setText(QString::number(readI32(m_record, lineOffset + kAddress)));
    const int baud = readI32(m_record, lineOffset + kBaudRate);
    // A rate outside kBaudRates, such as 14400, selects nothing and therefore survives a save
    // unchanged.
    const auto rate = std::find(std::begin(kBaudRates), std::end(kBaudRates), baud);
    selectIndex(controls.baudRate, rate == std::end(kBaudRates) ? -1 : int(rate - std::begin(kBaudRates)));
    selectIndex(controls.dataBits, readI32(m_record, lineOffset + kDataBits) - 5);
    selectIndex(controls.stopBits, readI32(m_record, lineOffset + kStopBits) - 1);
    selectIndex(controls.parity, readI32(m_record, lineOffset + kParity));
}

void CPTZConfig::onUpdateConfig(int cmd, long device, int channel, char *buffer, int result)
{
    if (!isForThisPage(cmd, device, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "Update PTZ Config";
    setChildWidgetsEnabled(result != 0);

    // Clearing and refilling the list changes its current index. With the slot connected, each
    // refill would request a channel again and so answer an update with another request.
    disconnect(m_channelList, &QComboBox::currentIndexChanged, this, &CPTZConfig::onChannelNoChanged);
    m_device = device;
    m_channelList->clear();
    const int analog = std::max(g_configAnalogChannels, 0);
    // The item shows the number counted from 1 while its data holds the channel counted from 0:
    // "3" carries 2. "ALL" carries -1 and is offered only when there is more than one channel.
    for (int i = 0; i < analog; ++i)
        m_channelList->addItem(QString::number(i + 1), i);
    if (analog > 1)
        m_channelList->addItem(tr("ALL"), -1);
    m_channel = g_configChannel;
    setComboCurrentByData(m_channel, m_channelList);
    connect(m_channelList, &QComboBox::currentIndexChanged, this, &CPTZConfig::onChannelNoChanged);
    // "ALL" shows and edits the first channel's entry.
    if (m_channel == -1)
        m_channel = 0;

    if (!pageChannelValid()) {
        // No entry for this channel: only another channel or Cancel.
        setChildWidgetsEnabled(false);
        // Reverses the switch-off for this one list, but only after a successful result.
        m_channelList->setEnabled(result != 0);
        CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, result);
        return;
    }

    const bool controlMode = readFlag(m_record, kControlModeSupported);
    m_controlModeLabel->setVisible(controlMode);
    m_controlMode->setVisible(controlMode);
    // Without support the list is hidden and keeps a stale index, which is why onSaveConfig checks
    // the same flag before writing.
    if (controlMode)
        selectIndex(m_controlMode, readI32(m_record, channelControlMode(m_channel)));

    fillLine(m_ptz, channelLine(m_channel), kProtocolCount, kProtocols);
    fillLine(m_rs485, kRs485Lines, kRs485ProtocolCount, kRs485Protocols);

    const bool powerOn = readFlag(m_record, kPowerOnSupported);
    for (QWidget *w : std::initializer_list<QWidget *> { m_powerboot, m_state, m_stateId })
        w->setVisible(powerOn);
    if (powerOn) {
        const bool any
            = readFlag(m_record, kPowerOffStateOn) || readFlag(m_record, kPresetOn) || readFlag(m_record, kTourOn);
        if (any) {
            m_powerboot->setChecked(true);
            // The loop does not stop at the first hit, so if the record has several states on, the
            // last one in kStates order is shown.
            for (int s = 0; s < 3; ++s) {
                const PowerOnState &state = kStates[s];
                if (!readFlag(m_record, state.onByte))
                    continue;
                m_state->setCurrentIndex(s);
                // setCurrentIndex emits nothing when the state is already selected, so the number
                // list is rebuilt here in either case.
                ChangeStateID();
                // Turns the stored number into a list position: 25 in the power-off state is 25 -
                // 21 = 4. A number below the range becomes 0, and the next line caps one above it,
                // so preset 70 shows as 64.
                const int index = std::max(readI32(m_record, state.numberOffset) - state.first, 0);
                m_stateId->setCurrentIndex(std::min(index, m_stateId->count() - 1));
                m_state->setEnabled(true);
                m_stateId->setEnabled(true);
            }
        } else {
            m_powerboot->setChecked(false);
            m_state->setCurrentIndex(0);
            ChangeStateID();
            m_stateId->setCurrentIndex(0);
            // The box may have been unchecked already, in which case its slot does not run, and
            // setChildWidgetsEnabled above may just have enabled both lists.
            m_state->setEnabled(false);
            m_stateId->setEnabled(false);
        }
    }

    // Repeated because the power-on branch above can enable the two state lists again after a
    // failed result.
    if (result == 0)
        setChildWidgetsEnabled(false);
    CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, result);
}

void CPTZConfig::saveLine(const LineControls &controls, int lineOffset)
{
    // A list without a selection leaves the record's value as read.
    if (controls.protocol->currentIndex() >= 0) {
        // The cut keeps the name within the field that memcpy fills. Zeroing the field first
        // leaves no tail of a longer earlier name.
        const QByteArray name = RecordText::cutUtf8(controls.protocol->currentText().toUtf8(), kNameSize);
        // A name of all 32 bytes goes without a terminator.
        std::memset(m_record + lineOffset + kProtocol, 0, kNameSize);
        std::memcpy(m_record + lineOffset + kProtocol, name.constData(), size_t(name.size()));
    }
    bool ok = false;
    const int address = controls.address->text().toInt(&ok);
    // An empty field or text that is no number is stored as 0.
    writeI32(m_record, lineOffset + kAddress, ok ? address : 0);
    if (controls.baudRate->currentIndex() >= 0)
        writeI32(m_record, lineOffset + kBaudRate, controls.baudRate->currentText().toInt());
    if (controls.dataBits->currentIndex() >= 0)
        writeI32(m_record, lineOffset + kDataBits, controls.dataBits->currentIndex() + 5);
    if (controls.stopBits->currentIndex() >= 0)
        writeI32(m_record, lineOffset + kStopBits, controls.stopBits->currentIndex() + 1);
    if (controls.parity->currentIndex() >= 0)
        writeI32(m_record, lineOffset + kParity, controls.parity->currentIndex());
}

void CPTZConfig::onSaveConfig()
{
    // Nothing is written for a channel without an entry, nor while the page is waiting.
    if (!pageChannelValid() || isWaiting())
        return;
    if (readFlag(m_record, kControlModeSupported) && m_controlMode->currentIndex() >= 0)
        writeI32(m_record, channelControlMode(m_channel), m_controlMode->currentIndex());
    saveLine(m_ptz, channelLine(m_channel));
    saveLine(m_rs485, kRs485Lines);

    if (readFlag(m_record, kPowerOnSupported)) {
        const int s = m_state->currentIndex();
        if (!m_powerboot->isChecked()) {
            for (const PowerOnState &state : kStates) {
                // With the box unchecked every state is switched off and its number returns to the
                // start of its range: 21, 1 and 1.
                writeFlag(m_record, state.onByte, false);
                writeI32(m_record, state.numberOffset, state.first);
            }
            writeFlag(m_record, kPowerOnEnable, false);
        } else if (s >= 0 && s < 3) {
            // One action at most: the others are switched off and their
            // numbers go back to their first values.
            for (int other = 0; other < 3; ++other) {
                // A state that is already off keeps its stored number; only one that was on is
                // reset.
                if (other == s || !readFlag(m_record, kStates[other].onByte))
                    continue;
                writeFlag(m_record, kStates[other].onByte, false);
                writeI32(m_record, kStates[other].numberOffset, kStates[other].first);
            }
            writeFlag(m_record, kStates[s].onByte, true);
            writeFlag(m_record, kPowerOnEnable, true);
            // The reverse of the fill: index 4 becomes preset 5, or number 25 in the power-off
            // state.
            if (m_stateId->currentIndex() >= 0)
                writeI32(m_record, kStates[s].numberOffset, m_stateId->currentIndex() + kStates[s].first);
        }
    }
    // Comes last so that the base class finds the record with all edits in it.
    CConfigPageBase::onSaveConfig();
}

void CPTZConfig::onApply()
{
    onSaveConfig();
}

void CPTZConfig::onOK()
{
    // The page is left afterwards even if the save returned early.
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

void CPTZConfig::onChannelNoChanged(int index)
{
    // Index -1 comes from an emptied list, and m_device is set only by an accepted update. A
    // hidden page requests nothing.
    if (index < 0 || m_device <= 0 || !isVisible())
        return;
    Q_EMIT updateConfigByChannelChanged(m_device, m_channelList->itemData(index).toInt());
}

namespace {

// PTZ addresses run from 1 to 255; text that is no number counts as 0.
void keepAddressInRange(QLineEdit *edit, const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    const int number = ok ? value : 0;
    // Zero passes, so an empty field or a lone minus sign stays as typed. setText triggers the
    // slot once more, but 255 and 1 are in range, so it ends there. For example, 1234 becomes 255
    // and -5 becomes 1.
    if (number >= 256)
        edit->setText(QStringLiteral("255"));
    else if (number < 0)
        edit->setText(QStringLiteral("1"));
}

} // namespace

void CPTZConfig::onAddressChanged(const QString &text)
{
    keepAddressInRange(m_ptz.address, text);
}

void CPTZConfig::onAddress485Changed(const QString &text)
{
    keepAddressInRange(m_rs485.address, text);
}

void CPTZConfig::onPowerbootEnabled(int state)
{
    m_state->setEnabled(state != 0);
    m_stateId->setEnabled(state != 0);
}

void CPTZConfig::ChangeStateID()
{
    // Clearing reports index -1, which the number slot ignores. Filling the list then selects its
    // first entry, so callers set the wanted number after this call, not before.
    m_stateId->clear();
    const int s = m_state->currentIndex();
    if (s < 0 || s >= 3)
        return;
    QStringList numbers;
    for (int i = 0; i < kStates[s].count; ++i)
        numbers << QString::number(kStates[s].first + i);
    m_stateId->addItems(numbers);
}

void CPTZConfig::OnCbnSelchangeComboState(int index)
{
    if (index < 0)
        return;
    ChangeStateID();
    if (index >= 3)
        return;
    const PowerOnState &state = kStates[index];
    // The number comes from the record, so switching to another state and back drops a choice not
    // yet saved. A state that is off starts at its first number; a stored tour 9 gives 8 and is
    // clamped to 3, shown as 4.
    const int number = readFlag(m_record, state.onByte) ? readI32(m_record, state.numberOffset) - state.first : 0;
    m_stateId->setCurrentIndex(std::clamp(number, 0, m_stateId->count() - 1));
}

void CPTZConfig::OnCbnSelchangeComboStateId(int index)
{
    const int s = m_state->currentIndex();
    if (index < 0 || s < 0 || s >= 3)
        return;
    if (index > kStates[s].count - 1)
        m_stateId->setCurrentIndex(kStates[s].count - 1);
}
