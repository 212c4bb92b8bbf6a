/*
 * Edits a record made of several equal slots, one per DDNS type, through a single set of editors.
 * onUpdateConfig lists the used slots in the type combo and shows the first. Picking another type
 * stores the editors into the slot being left and then loads the new one, so edits gather in
 * m_record until onSaveConfig adds the slot on display and passes on to the base class. m_shown
 * remembers which combo position the editors belong to, and m_loaded holds back switching until a
 * record has come in.
 */
#include "CNetPemraConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"
#include "ui/CMyIpAddrEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpacerItem>

using namespace NetConfigFields;

namespace {

// A slot with this type name is left out of the type list.
const char kUnusedSlot[] = "None";
// Compared with the name in the record; the list shows IPServer in its place, and the stored name
// is not changed.
const char kIpServerName[] = "NanRui";

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    setScaledFixedSize(edit, 150, 22);
    return edit;
}

} // namespace

CNetPemraConfig::CNetPemraConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetPemraConfig")
{
    setWindowTitle(QStringLiteral("CNetPemraConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    auto *typeLabel = new QLabel(tr("DDNS Type"), this);
    typeLabel->setObjectName(QStringLiteral("labelDDNSType"));
    setScaledFixedSize(typeLabel, 120, 22);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("comboBoxDDNSType"));
    setScaledFixedSize(m_type, 150, 22);
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnableDDNS"));
    setScaledFixedHeight(m_enable, 22);
    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(m_type, 0, 1);
    grid->addWidget(m_enable, 0, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);

    m_address = new CMyIpAddrEdit(this);
    m_address->setObjectName(QStringLiteral("lineEditHostIP"));
    m_address->setMinimumHeight(20);
    setScaledFixedSize(m_address, 150, 22);
    m_port = lineEdit(this, "lineEditHostPort");
    m_interval = lineEdit(this, "lineEditUpdateInterval");
    m_user = lineEdit(this, "lineEditFtpUser");
    m_password = lineEdit(this, "lineEditPassWord");
    // A password is never shown in clear.
    m_password->setEchoMode(QLineEdit::Password);
    m_domain = lineEdit(this, "lineEditDomainName");

    // QT_TR_NOOP marks the texts for translation without translating them; the tr call in the loop
    // below does that at run time.
    const struct
    {
        const char *text;
        const char *name;
        QWidget *field;
    } rows[] = {
        { QT_TR_NOOP("Server Address"), "labelHostIP", m_address },
        { QT_TR_NOOP("Server Port"), "labelHostPort", m_port },
        { QT_TR_NOOP("Update Interval"), "labelUpdateInterval", m_interval },
        { QT_TR_NOOP("UserName"), "labelFtpUser", m_user },
        { QT_TR_NOOP("Password"), "labelPassWord", m_password },
        { QT_TR_NOOP("Domain"), "labelDomainName", m_domain },
    };
    // Six entries starting at 3 fill grid rows 3 to 8, which is why the tip label goes on row 9.
    // Adding an entry means moving the tip and the spacer down.
    int row = 3;
    for (const auto &r : rows) {
        auto *label = new QLabel(tr(r.text), this);
        label->setObjectName(QLatin1String(r.name));
        grid->addWidget(label, row, 0);
        grid->addWidget(r.field, row, 1);
        if (r.field == m_domain)
            m_domainLabel = label;
        ++row;
    }
    m_tipLabel = new QLabel(tr("Tip"), this);
    m_tipLabel->setObjectName(QStringLiteral("labelPemraTip"));
    grid->addWidget(m_tipLabel, 9, 0);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 10, 0);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);
    m_port->setValidator(new QIntValidator(1, 65535, this));
    m_interval->setValidator(new QIntValidator(0, 65536, this));
    m_domainLabel->hide();
    m_domain->hide();
    m_tipLabel->hide();
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetPemraConfig::onstateChanged);
    connect(m_type, qOverload<int>(&QComboBox::currentIndexChanged), this, &CNetPemraConfig::onchangedDDNSType);
}

// Maps a position in the combo to a slot in the record. The two differ once an unused slot is
// skipped: with slot 1 unused, positions 0 and 1 stand for slots 0 and 2. A position outside the
// list, as with an empty list, gives slot 0.
int CNetPemraConfig::slotAt(int position) const
{
    if (position < 0 || position >= m_type->count())
        return 0;
    const int slot = m_type->itemData(position).toInt();
    // Keeps the offset computed from the result within the kSlots slots.
    return slot >= 0 && slot < kSlots ? slot : 0;
}

// The type combo and the enable box are not touched, so another type can be picked, or this one
// switched on, while the fields are locked.
void CNetPemraConfig::setSlotFieldsEnabled(bool enabled)
{
    m_address->setEnabled(enabled);
    m_port->setEnabled(enabled);
    m_interval->setEnabled(enabled);
    m_user->setEnabled(enabled);
    m_password->setEnabled(enabled);
}

void CNetPemraConfig::showSlot(int slot)
{
    // The field offsets count from the start of a slot, so the same constants serve each slot.
    const char *s = m_record + slot * kSlotLength;
    m_enable->setChecked(readFlag(s, kEnable));
    // Needed besides the signal: when two slots have the same enable state, setChecked emits
    // nothing.
    setSlotFieldsEnabled(m_enable->isChecked());
    m_address->setIpText(readText(s, kAddress, kAddressWidth));
    m_port->setText(numberText(readI32(s, kPort)));
    m_interval->setText(numberText(readI32(s, kInterval)));
    m_user->setText(readText(s, kUser, kTextWidth));
    m_password->setText(readText(s, kPassword, kTextWidth));
}

// Copies the editors into the slot, replacing what it held. This only changes m_record; sending is
// left to onSaveConfig.
void CNetPemraConfig::storeSlot(int slot)
{
    char *s = m_record + slot * kSlotLength;
    writeFlag(s, kEnable, m_enable->isChecked());
    // The editor shows only a dotted address: a server the device names
    // otherwise stays as it was until the operator types an address.
    uint8_t octets[4];
    // Text that does not parse as an address leaves the stored server alone, while the other
    // fields are still written.
    if (parseIpv4(m_address->ipText(), octets)) {
        const QString address
            = QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
        writeTextTerminated(s, kAddress, kAddressWidth, address);
    }
    writeI32(s, kPort, textToInt(m_port->text()));
    writeI32(s, kInterval, textToInt(m_interval->text()));
    writeTextTerminated(s, kUser, kTextWidth, m_user->text());
    writeTextTerminated(s, kPassword, kTextWidth, m_password->text());
}

void CNetPemraConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "updatePemraConfig";
    setChildWidgetsEnabled(ok != 0);
    {
        // The rebuilt list stores nothing: the edits of the last showing are
        // replaced by the device's values.
        const QSignalBlocker blocker(m_type);
        m_type->clear();
        for (int slot = 0; slot < kSlots; ++slot) {
            const QString name = readText(m_record + slot * kSlotLength, kTypeName, kTypeNameWidth);
            if (name == QLatin1String(kUnusedSlot))
                continue;
            // The slot number goes in as item data, where slotAt finds it again.
            m_type->addItem(name == QLatin1String(kIpServerName) ? QStringLiteral("IPServer") : name, slot);
        }
        m_type->setCurrentIndex(m_type->count() > 0 ? 0 : -1);
    }
    showSlot(slotAt(0));
    // Must match the slot just shown; a stale position would make the next switch store these
    // editors into the wrong slot.
    m_shown = 0;
    m_loaded = true;
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetPemraConfig::onchangedDDNSType(int position)
{
    // A combo reports -1 when it has no current item, and then there is no slot to show.
    if (!m_loaded || position < 0)
        return;
    // Storing has to come before showSlot, which overwrites the editors. Going from position 0 to
    // 1 saves the editors to the slot of 0, then loads the slot of 1.
    if (position != m_shown)
        storeSlot(slotAt(m_shown));
    showSlot(slotAt(position));
    m_shown = position;
}

void CNetPemraConfig::onstateChanged(int state)
{
    if (state == Qt::Checked)
        setSlotFieldsEnabled(true);
    else if (state == Qt::Unchecked)
        setSlotFieldsEnabled(false);
}

void CNetPemraConfig::onSaveConfig()
{
    if (!canSave())
        return;
    // Slots left earlier were stored by onchangedDDNSType, so just the one on display is still
    // missing from m_record.
    storeSlot(slotAt(m_type->currentIndex()));
    CNetPageBase::onSaveConfig();
}
