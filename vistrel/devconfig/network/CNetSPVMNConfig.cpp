/*
 * Edits a record made of single registration fields and two arrays of entries, one for channels
 * and one for alarm inputs. Both arrays go through the same functions, each working on an Entries
 * struct that joins a list, a pair of edits and the array offsets. Loading fills the single fields
 * from m_record and rebuilds both lists; choosing another entry stores the edits into m_record
 * before the next one is read; saving writes the single fields and what the edits still hold.
 * Entries::current ties the edits to their entry, so it must change together with what they show.
 */
#include "CNetSPVMNConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpacerItem>

#include <algorithm>

using namespace NetConfigFields;

namespace {

// A port edit's number, kept within the field's 16 bits.
void storePort(char *record, int offset, const QString &text)
{
    // Without the cap the cast would wrap: a parsed 70000 would be stored as 4464 instead of
    // 65535.
    writeU16(record, offset, uint16_t(std::min<uint32_t>(textToUInt(text), 65535)));
}

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    setScaledFixedSize(edit, 200, 22);
    return edit;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    setScaledFixedHeight(l, 22);
    return l;
}

void spaceGrid(QGridLayout *grid)
{
    grid->setHorizontalSpacing(scaled(10));
    grid->setVerticalSpacing(scaled(10));
}

} // namespace

CNetSPVMNConfig::CNetSPVMNConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetSPVMNConfig")
{
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_3"));
    auto *upper = new QGridLayout();
    upper->setObjectName(QStringLiteral("gridLayout"));

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedSize(m_enable, 90, 22);
    upper->addWidget(m_enable, 0, 0);

    m_serverNumber = lineEdit(this, "lineEditSerSerialNo");
    m_serverDomain = lineEdit(this, "lineEditSerDNS");
    m_serverAddress = lineEdit(this, "lineEditSerIP");
    m_serverPort = lineEdit(this, "lineEditSerPort");
    m_deviceNumber = lineEdit(this, "lineEditDevNo");
    m_password = lineEdit(this, "lineEditRegPasswd");
    // A password is never shown in clear.
    m_password->setEchoMode(QLineEdit::Password);
    m_localPort = lineEdit(this, "lineEditLocalSer");
    m_validity = lineEdit(this, "lineEditEffect");
    m_heartBeat = lineEdit(this, "lineEditHeartBeat");
    m_sip = lineEdit(this, "lineEditSip");
    m_sip->setReadOnly(true);

    auto *serverDomainLabel = label(this, "labelSerDNS", tr("SerDomain"));
    // The upper and lower grids are separate layouts and do not share column widths. A widget 90
    // wide in each label column of both gives those columns the same least width, which helps the
    // edits line up.
    setScaledFixedSize(serverDomainLabel, 90, 22);
    m_sipLabel = label(this, "labelSip", tr("SipIP"));
    // The table copies the edit pointers, so the edits have to be created before it. Its order is
    // the order on screen, two label and edit pairs to a row.
    const struct
    {
        QLabel *left;
        QLineEdit *leftEdit;
        QLabel *right;
        QLineEdit *rightEdit;
    } rows[] = {
        { label(this, "labelSerSerialNo", tr("SerSerialNo")), m_serverNumber, serverDomainLabel, m_serverDomain },
        { label(this, "labelSerIP", tr("SerIP")), m_serverAddress, label(this, "labelSerPort", tr("SerPort")),
            m_serverPort },
        { label(this, "labelDevNo", tr("DevNo")), m_deviceNumber, label(this, "labelRegPasswd", tr("RegPasswd")),
            m_password },
        { label(this, "labelLocalSer", tr("LocalSer")), m_localPort, label(this, "labelRegEffect", tr("RegEffect")),
            m_validity },
        { label(this, "labelHeartBeat", tr("HeartBeat")), m_heartBeat, m_sipLabel, m_sip },
    };
    // Row 0 already holds the Enable box.
    int row = 1;
    for (const auto &r : rows) {
        upper->addWidget(r.left, row, 0);
        upper->addWidget(r.leftEdit, row, 1);
        upper->addWidget(r.right, row, 2);
        upper->addWidget(r.rightEdit, row, 3);
        ++row;
    }
    spaceGrid(upper);

    auto *dashes = new QLabel(QString(80, QLatin1Char('-')), this);
    dashes->setObjectName(QStringLiteral("label_16"));

    auto *lower = new QGridLayout();
    lower->setObjectName(QStringLiteral("gridLayout_2"));
    auto *channelLabel = label(this, "labelChannel", tr("Channel"));
    setScaledFixedSize(channelLabel, 90, 22);
    m_channels.list = new QComboBox(this);
    m_channels.list->setObjectName(QStringLiteral("comboBoxChannel"));
    setScaledFixedSize(m_channels.list, 200, 22);
    m_channels.id = lineEdit(this, "lineEditChanSerialNo");
    m_channels.level = lineEdit(this, "lineEditChannelAlarmLevel");
    auto *channelLevelLabel = label(this, "labelChannelAlarmLevel", tr("AlarmLevel"));
    setScaledFixedSize(channelLevelLabel, 90, 22);
    m_alarmLabel = label(this, "labelAlarm", tr("Alarm"));
    m_alarms.list = new QComboBox(this);
    m_alarms.list->setObjectName(QStringLiteral("comboBoxAlarm"));
    setScaledFixedSize(m_alarms.list, 200, 22);
    m_alarmIdLabel = label(this, "labelAlarmSerialNo", tr("AlarmSerialNo"));
    m_alarms.id = lineEdit(this, "lineEditAlarmSerialNo");
    m_alarmLevelLabel = label(this, "labelAlarmLevel", tr("AlarmLevel"));
    m_alarms.level = lineEdit(this, "lineEditAlarmLevel");
    lower->addWidget(channelLabel, 0, 0);
    lower->addWidget(m_channels.list, 0, 1);
    lower->addWidget(label(this, "labelChanSerialNo", tr("Channel No.")), 1, 0);
    lower->addWidget(m_channels.id, 1, 1);
    lower->addWidget(channelLevelLabel, 1, 2);
    lower->addWidget(m_channels.level, 1, 3);
    lower->addWidget(m_alarmLabel, 2, 0);
    lower->addWidget(m_alarms.list, 2, 1);
    lower->addWidget(m_alarmIdLabel, 3, 0);
    lower->addWidget(m_alarms.id, 3, 1);
    lower->addWidget(m_alarmLevelLabel, 3, 2);
    lower->addWidget(m_alarms.level, 3, 3);
    spaceGrid(lower);

    outer->addLayout(upper, 0, 0);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    outer->addWidget(dashes, 1, 0);
    outer->addLayout(lower, 2, 0);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    scalePageGrid(outer);

    setConfigBuffer(kConfigId, &m_record, kLength);
    // The arrays lie back to back: 64 identifiers of 64 bytes from 336 end at 4432, where the
    // channel levels start; 64 levels of 4 bytes end at 4688, where the alarm identifiers start,
    // and their levels follow at 8784. A change to an entry count or width would therefore move
    // every later offset.
    m_channels.idOffset = kChannelIds;
    m_channels.levelOffset = kChannelLevels;
    m_alarms.idOffset = kAlarmIds;
    m_alarms.levelOffset = kAlarmLevels;
    m_serverPort->setValidator(new QIntValidator(1, 65535, this));
    m_localPort->setValidator(new QIntValidator(1, 65535, this));
    connect(m_channels.list, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CNetSPVMNConfig::onChangeCurrentIndexChannel);
    connect(m_alarms.list, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CNetSPVMNConfig::onChangeCurrentIndexAlarm);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetSPVMNConfig::onCheckEnabledChanged);
}

// The Enable box is left out so that the user can switch the page on again. Direct children are
// enough: the nested grids are layouts, not parents, so the page itself owns the labels, edits and
// lists, and the inner parts of a list follow its own state.
void CNetSPVMNConfig::onCheckEnabledChanged(int state)
{
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != m_enable)
            child->setEnabled(state == Qt::Checked);
    }
}

// Entries count from 0. For channel entry 2 the identifier is read at 336 + 2 * 64 = 464 and the
// level at 4432 + 2 * 4 = 4440. It replaces the edits without storing them, so a caller that wants
// to keep them calls storeEntry first.
void CNetSPVMNConfig::showEntry(Entries &e, int entry)
{
    e.id->setText(readText(m_record, e.idOffset + entry * kTextWidth, kTextWidth));
    e.level->setText(numberText(readI32(m_record, e.levelOffset + entry * kLevelWidth)));
}

// Writes the edits to the given entry, which need not be the one they were read from: saveEntries
// relies on this to copy one pair into many entries. Only m_record changes here.
void CNetSPVMNConfig::storeEntry(Entries &e, int entry)
{
    writeTextPadded(m_record, e.idOffset + entry * kTextWidth, kTextWidth, e.id->text());
    writeI32(m_record, e.levelOffset + entry * kLevelWidth, textToInt(e.level->text()));
}

// Ignores a list without a selection, the entry already shown, and any change before the first
// load, when current is still -1 and the edits belong to no entry. With three channels and entry 0
// shown, choosing index 2 stores the edits into entry 0 and then shows entry 2. Choosing index 3,
// "All", stores them into entry 0 too but leaves current at 0, so a later choice of index 1 stores
// the edits into entry 0 once more before showing entry 1.
void CNetSPVMNConfig::changeEntry(Entries &e, int index)
{
    if (index < 0 || index == e.current || e.current < 0)
        return;
    storeEntry(e, e.current);
    // "All" keeps the edits: they still belong to the entry shown before it.
    if (index >= e.count)
        return;
    e.current = index;
    showEntry(e, index);
}

void CNetSPVMNConfig::onChangeCurrentIndexChannel(int index)
{
    changeEntry(m_channels, index);
}

void CNetSPVMNConfig::onChangeCurrentIndexAlarm(int index)
{
    changeEntry(m_alarms, index);
}

// Starts again from the record: the edits are overwritten with entry 0 and not stored, since they
// belong to the state before the load. With a count of 3 the list reads 1, 2, 3, "All", so an
// index below the count is an entry and the index equal to it is "All".
void CNetSPVMNConfig::reloadEntries(Entries &e, int count)
{
    // The record has room for 64 entries of each kind.
    e.count = std::clamp(count, 0, kEntries);
    // With a count of 0 this still reads within the record, which has its 64 entries whatever the
    // device reports.
    showEntry(e, 0);
    e.current = 0;
    // Clearing and refilling the list changes its current index several times; blocked, these
    // passing values do not reach changeEntry.
    const QSignalBlocker blocker(e.list);
    e.list->clear();
    for (int i = 1; i <= e.count; ++i)
        e.list->addItem(QString::number(i));
    e.list->addItem(tr("All"));
    e.list->setCurrentIndex(0);
}

// Entries visited earlier were stored by changeEntry when the user left them, so only the edits on
// screen are still to be written. An empty list, as before the first load, stores nothing.
void CNetSPVMNConfig::saveEntries(Entries &e)
{
    const int index = e.list->currentIndex();
    if (index < 0)
        return;
    if (index >= e.count) {
        // With a count of 0 the list holds only "All" at index 0, and this loop then writes no
        // entry.
        for (int entry = 0; entry < e.count; ++entry)
            storeEntry(e, entry);
    } else {
        storeEntry(e, index);
    }
}

void CNetSPVMNConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    setChildWidgetsEnabled(ok != 0);
    const bool on = readFlag(m_record, kEnable);
    // Called directly, with the box's own signal blocked below, so the children are switched
    // exactly once whether or not the box changes state.
    onCheckEnabledChanged(on ? Qt::Checked : Qt::Unchecked);
    {
        const QSignalBlocker blocker(m_enable);
        m_enable->setChecked(on);
    }

    // A negative number of inputs counts as 0 and more than 64 as 64. The same value decides
    // whether the alarm row is visible and how long its list is, so the two agree.
    const int inputs = std::clamp(g_configAlarmInputs, 0, kEntries);
    // The ability object may be null, and the SIP row is then hidden.
    const bool sip = g_deviceAbility && g_deviceAbility->has(kSipAbility);
    m_sipLabel->setVisible(sip);
    m_sip->setVisible(sip);
    for (QWidget *w : { static_cast<QWidget *>(m_alarmLabel), static_cast<QWidget *>(m_alarms.list),
             static_cast<QWidget *>(m_alarmIdLabel), static_cast<QWidget *>(m_alarms.id),
             static_cast<QWidget *>(m_alarmLevelLabel), static_cast<QWidget *>(m_alarms.level) })
        w->setVisible(inputs != 0);

    m_serverNumber->setText(readText(m_record, kServerNumber, kTextWidth));
    m_serverDomain->setText(readText(m_record, kServerDomain, kTextWidth));
    m_serverAddress->setText(readText(m_record, kServerAddress, kTextWidth));
    m_serverPort->setText(numberText(readU16(m_record, kServerPort)));
    m_deviceNumber->setText(readText(m_record, kDeviceNumber, kTextWidth));
    m_password->setText(readText(m_record, kPassword, kTextWidth));
    m_localPort->setText(numberText(readU16(m_record, kLocalPort)));
    m_validity->setText(numberText(readI32(m_record, kValidity)));
    m_heartBeat->setText(numberText(readI32(m_record, kHeartBeat)));

    // Each kind of channel is held at 0 or above before adding, so a negative count cannot reduce
    // the other: 4 and -1 give 4. A sum above 64, such as 48 + 32, is cut by reloadEntries.
    reloadEntries(m_channels, std::max(g_configAnalogChannels, 0) + std::max(g_configDigitalChannels, 0));
    reloadEntries(m_alarms, inputs);
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetSPVMNConfig::onSaveConfig()
{
    if (!canSave())
        return;
    writeFlag(m_record, kEnable, m_enable->isChecked());
    writeTextPadded(m_record, kServerAddress, kTextWidth, m_serverAddress->text());
    writeTextPadded(m_record, kServerNumber, kTextWidth, m_serverNumber->text());
    writeTextPadded(m_record, kServerDomain, kTextWidth, m_serverDomain->text());
    writeTextPadded(m_record, kDeviceNumber, kTextWidth, m_deviceNumber->text());
    writeTextPadded(m_record, kPassword, kTextWidth, m_password->text());
    storePort(m_record, kServerPort, m_serverPort->text());
    storePort(m_record, kLocalPort, m_localPort->text());
    writeI32(m_record, kHeartBeat, textToInt(m_heartBeat->text()));
    writeI32(m_record, kValidity, textToInt(m_validity->text()));
    // Both kinds have to be in m_record before the base class save, as the entries on screen may
    // hold edits that no list change has stored yet.
    saveEntries(m_channels);
    saveEntries(m_alarms);
    CNetPageBase::onSaveConfig();
}
