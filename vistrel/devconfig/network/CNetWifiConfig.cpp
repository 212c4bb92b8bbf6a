/*
 * Lays out the wireless form and moves its values between the widgets and a fixed-offset record. A
 * load fills the form from m_record and sets which fields can be edited; the state slots keep that
 * right while the user toggles the boxes. A search runs beside it: onbtnSearch hands out m_search,
 * ongetSeviceWifiDevices lists what came back, and onClickedRow copies one entry into m_chosen. A
 * save writes the form first, checks the gateway, then lays the chosen entry over the record
 * before the base class takes over. m_keyTypeShown links load and key-type slot, so that a key is
 * not kept under another type.
 */
#include "CNetWifiConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"
#include "ui/CMyIpAddrEdit.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cstring>

using namespace NetConfigFields;

namespace {

// The record.
constexpr int kDhcpOffered = 0;
// Written back only when the flag at offset 0 is set; otherwise a save leaves it as loaded.
constexpr int kDhcpOn = 67;
constexpr int kEnable = 168;
constexpr int kSsid = 169;
constexpr int kSsidWidth = 36;
// A full-width SSID's terminator falls into the padding byte behind it.
constexpr int kSsidWithTerminator = 37;
// Set to 0 by a save that applies a chosen entry; no other step here touches it.
constexpr int kApplied = 208;
// Carried over from the chosen entry as it stands and not shown in the form.
constexpr int kExtra = 212;
constexpr int kEncryption = 244;
constexpr int kAuthMode = 276;
constexpr int kTextWidth = 32;
constexpr int kKeyType = 308;
constexpr int kKey = 312;
// The field ends at 312 + 128 = 440, exactly where the address begins, so a key written past its
// width would spill into the address.
constexpr int kKeyWidth = 128;
constexpr int kAddress = 440;
constexpr int kMask = 444;
constexpr int kGateway = 448;

// An entry of the search answer.
constexpr int kEntrySsid = 0;
constexpr int kEntryLevel = 36;
constexpr int kEntryExtra = 44;
constexpr int kEntryEncryption = 76;
// The last field of an entry: 108 + 32 = 140, which is kEntryLength.
constexpr int kEntryAuthMode = 108;

// These values serve both as the stored key type and as the index in the key-type box, so the box
// must list Hex first and ASCII second.
constexpr int kHex = 0;
constexpr int kAscii = 1;

// Levels outside 1 to 5, 0 and negative ones included, fall to the default text. A free function
// has no tr() of its own, so the class's is used to keep the strings in its translation context.
QString levelText(int level)
{
    switch (level) {
    case 1:
        return CNetWifiConfig::tr("VeryLow");
    case 2:
        return CNetWifiConfig::tr("Low");
    case 3:
        return CNetWifiConfig::tr("Good");
    case 4:
        return CNetWifiConfig::tr("VeryGood");
    case 5:
        return CNetWifiConfig::tr("Excellent");
    default:
        return CNetWifiConfig::tr("NoSignal");
    }
}

// The match is exact and case-sensitive. An empty text is not WEP, so a record without an
// encryption name is handled like the ASCII-key networks.
bool isWep(const QString &encryption)
{
    return encryption == QLatin1String("WEP");
}

// A field copied from the chosen entry: a shorter text is padded with NULs,
// a full-width one fills the field.
void copyField(char *record, int offset, const QByteArray &entry, int from, int width)
{
    // The scan is bounded by the width because a text that fills its field has no NUL; without the
    // bound it would run into the entry's next field.
    const int length = int(strnlen(entry.constData() + from, size_t(width)));
    std::memset(record + offset, 0, size_t(width));
    std::memcpy(record + offset, entry.constData() + from, size_t(length));
}

// Puts the four stored bytes together with the first as the most significant, whatever the
// machine's own byte order: 10, 0, 0, 5 gives 0x0A000005. Reading them as unsigned keeps bytes of
// 128 and more from being sign-extended into the higher ones.
uint32_t addressValue(const char *record, int offset)
{
    const auto *b = reinterpret_cast<const uchar *>(record + offset);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// An address editor into the record; an incomplete address stores 0.0.0.0.
void storeAddress(const CMyIpAddrEdit *edit, char *record, int offset, const char *what)
{
    if (!storeIpv4(edit, record, offset))
        std::memset(record + offset, 0, 4);
    // Logged from the record and not from the editor, so the line shows what was really stored.
    qCDebug(lcVistrelDevConfig) << what << ipv4Text(record, offset);
}

} // namespace

CNetWifiConfig::CNetWifiConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetWifiConfig")
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewAPList"));
    m_table->setContextMenuPolicy(Qt::NoContextMenu);
    m_table->setFixedWidth(scaledPixels(500));
    grid->addWidget(m_table, 0, 0, 1, 3);

    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    m_searchButton = new QToolButton(this);
    m_searchButton->setText(tr("Search"));
    setScaledFixedSize(m_searchButton, 75, 25);
    buttons->addWidget(m_searchButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0, 1, 3);

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnableWifi"));
    setScaledFixedSize(m_enable, 150, 22);
    m_dhcp = new QCheckBox(tr("DHCP"), this);
    m_dhcp->setObjectName(QStringLiteral("checkBoxEnableNetDHCP"));
    setScaledFixedSize(m_dhcp, 150, 22);
    grid->addWidget(m_enable, 3, 0);
    grid->addWidget(m_dhcp, 3, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 4);

    const auto addRow = [&](int row, const QString &text, const char *labelName, QWidget *field) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(labelName));
        grid->addWidget(label, row, 0);
        // Rows up to 7 span two columns; the address rows from 8 on take one.
        grid->addWidget(field, row, 1, 1, row <= 7 ? 2 : 1);
        return label;
    };
    m_ssid = new QLineEdit(this);
    m_ssid->setObjectName(QStringLiteral("lineEditSSID"));
    m_ssid->setContextMenuPolicy(Qt::NoContextMenu);
    setScaledFixedSize(m_ssid, 150, 22);
    m_ssidLabel = addRow(4, tr("SSID"), "labelSSID", m_ssid);
    m_encryption = new QComboBox(this);
    m_encryption->setObjectName(QStringLiteral("comboBoxEncrypType"));
    setScaledFixedSize(m_encryption, 150, 22);
    m_encryptionLabel = addRow(5, tr("Encryp Type"), "labelEncrypType", m_encryption);
    m_keyType = new QComboBox(this);
    m_keyType->setObjectName(QStringLiteral("comboBoxKeyType"));
    setScaledFixedSize(m_keyType, 150, 22);
    m_keyTypeLabel = addRow(6, tr("Key Type"), "labelKeyType", m_keyType);
    m_key = new QLineEdit(this);
    m_key->setObjectName(QStringLiteral("lineEditPPPoEPassWord"));
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setContextMenuPolicy(Qt::NoContextMenu);
    setScaledFixedSize(m_key, 150, 22);
    addRow(7, tr("Password"), "labelPPPoEPassword", m_key);
    m_address = new CMyIpAddrEdit(this);
    m_address->setObjectName(QStringLiteral("lineEditIPAddress"));
    setScaledFixedSize(m_address, 150, 22);
    addRow(8, tr("IP"), "labelIPAddress", m_address);
    m_mask = new CMyIpAddrEdit(this);
    m_mask->setObjectName(QStringLiteral("lineEditNetMask"));
    setScaledFixedSize(m_mask, 150, 22);
    addRow(9, tr("SubMask"), "labelNetWask", m_mask);
    m_gateway = new CMyIpAddrEdit(this);
    m_gateway->setObjectName(QStringLiteral("lineEditDefaultGateWay"));
    setScaledFixedSize(m_gateway, 150, 22);
    addRow(10, tr("Default GateWay"), "labelDefaultGateWay", m_gateway);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 11, 1);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);
    // Zero-filled, so the count reads 0 until a first answer arrives. The page owns this buffer
    // for its whole life, and the same pointer goes out with each search.
    m_search = new char[kSearchLength]();

    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({ tr("SSID"), tr("AuthMode"), tr("Signal") });
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int column = 0; column < 3; ++column)
        m_table->setColumnWidth(column, scaledPixels(150));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    // Added before the signals are connected: the first item makes the empty box jump to index 0,
    // which would otherwise already run the key-type slot.
    m_keyType->addItem(QStringLiteral("Hex"));
    m_keyType->addItem(QStringLiteral("ASCII"));
    m_searchButton->setObjectName(QStringLiteral("CommonToolButton"));

    m_ssid->setEnabled(false);
    m_keyType->hide();
    // The encryption box and its label are not shown again in this class, though loads and clicks
    // go on filling the box.
    m_encryption->hide();
    m_encryptionLabel->hide();

    connect(m_enable, &QCheckBox::stateChanged, this, &CNetWifiConfig::onstateChangedWifi);
    connect(m_dhcp, &QCheckBox::stateChanged, this, &CNetWifiConfig::onstateChangedDHCP);
    connect(
        m_keyType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CNetWifiConfig::onIndexChangedKeyType);
    connect(m_searchButton, &QToolButton::clicked, this, &CNetWifiConfig::onbtnSearch);
    connect(m_table, &QTableView::clicked, this, &CNetWifiConfig::onClickedRow);
}

CNetWifiConfig::~CNetWifiConfig()
{
    delete[] m_search;
}

// The count is the first four bytes of the search buffer, read anew at each call. A negative count
// reads as 0.
int CNetWifiConfig::searchCount() const
{
    // The answer has room for 32 entries; a larger count reads as 32.
    return std::clamp(readI32(m_search, 0), 0, kMaxEntries);
}

void CNetWifiConfig::setAddressesEnabled(bool enabled)
{
    m_address->setIpEnabled(enabled);
    m_mask->setIpEnabled(enabled);
    m_gateway->setIpEnabled(enabled);
}

void CNetWifiConfig::showKeyType(bool shown)
{
    m_keyType->setVisible(shown);
    m_keyTypeLabel->setVisible(shown);
}

void CNetWifiConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "updateWIFIConfig";
    // This switches the child widgets as a whole, so the finer states (SSID locked, addresses by
    // switch and DHCP) have to be set after it.
    setChildWidgetsEnabled(ok != 0);
    // An access point chosen before belongs to the record shown then.
    m_chosen.clear();

    // Cleared first so that the Wifi slot below sees DHCP off and opens the addresses when the
    // interface is on. If the record then has DHCP on, checking the box at the end fires its slot,
    // which locks them again; if not, nothing fires and they stay as set here.
    m_dhcp->setChecked(false);
    m_ssid->setEnabled(false);
    const bool on = readFlag(m_record, kEnable);
    m_enable->setChecked(on);
    // Called directly because setChecked sends no signal when the box already has that value,
    // while the enabled states were just reset.
    onstateChangedWifi(on ? 2 : 0);
    m_ssid->setText(readText(m_record, kSsid, kSsidWidth));
    loadIpv4(m_address, m_record, kAddress);
    loadIpv4(m_mask, m_record, kMask);
    loadIpv4(m_gateway, m_record, kGateway);
    const QString key = readText(m_record, kKey, kKeyWidth);
    m_key->setText(key);
    m_model->removeRows(0, m_model->rowCount());

    const QString encryption = readText(m_record, kEncryption, kTextWidth);
    m_encryption->clear();
    if (!encryption.isEmpty())
        m_encryption->addItem(encryption);
    if (!isWep(encryption)) {
        m_keyType->setCurrentIndex(kAscii);
        m_keyTypeShown = kAscii;
        showKeyType(false);
    } else {
        const int32_t stored = readI32(m_record, kKeyType);
        // A stored type outside the list selects nothing, yet m_keyTypeShown keeps the raw number.
        // With a stored 5, choosing either Hex or ASCII therefore counts as a change and clears
        // the key.
        m_keyType->setCurrentIndex(stored >= 0 && stored < m_keyType->count() ? stored : -1);
        m_keyTypeShown = stored;
        showKeyType(true);
    }
    m_encryption->setCurrentIndex(0);
    // Set a second time on purpose: moving the key-type box above may have run
    // onIndexChangedKeyType, which empties the field.
    m_key->setText(key);

    const bool offered = readFlag(m_record, kDhcpOffered);
    m_dhcp->setVisible(offered);
    m_dhcp->setChecked(readFlag(m_record, kDhcpOn));
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetWifiConfig::onSaveConfig()
{
    if (!canSave())
        return;
    const bool on = m_enable->isChecked();
    writeFlag(m_record, kEnable, on);
    writeTextTerminated(m_record, kSsid, kSsidWithTerminator, m_ssid->text());
    // Judged by the encryption still in the record, before a chosen entry replaces it; when there
    // is one, the key type is written again further down from that entry's encryption.
    const bool wepHex = isWep(readText(m_record, kEncryption, kTextWidth)) && m_keyType->currentIndex() == kHex && on;
    writeI32(m_record, kKeyType, wepHex ? kHex : kAscii);
    // Cut at 127 bytes on a character boundary: the field keeps its NUL.
    writeTextTerminated(m_record, kKey, kKeyWidth, m_key->text());
    storeAddress(m_address, m_record, kAddress, "Wifi IP:");
    storeAddress(m_mask, m_record, kMask, "Wifi Submask:");
    storeAddress(m_gateway, m_record, kGateway, "Wifi Gateway:");
    // Address and gateway must agree in the bits the mask sets. With mask 0xFFFFFF00, address
    // 0x0A000005 and gateway 0x0A000001 both reduce to 0x0A000000 and pass; gateway 0x0A000101
    // gives 0x0A000100 and the save stops. The test reads the record, so the three addresses must
    // be stored first, and it runs whether DHCP is on or not.
    const uint32_t mask = addressValue(m_record, kMask);
    if ((addressValue(m_record, kAddress) & mask) != (addressValue(m_record, kGateway) & mask)) {
        refuse(tr("SetGatewayFailed!"));
        return;
    }
    // The size tells a real choice from the empty array. This comes after the gateway test, so a
    // refused save does not apply the entry, and after the SSID text was written, which the
    // entry's raw bytes then replace. The choice is kept, so a further save applies it again.
    if (m_chosen.size() == kEntryLength) {
        const char *entry = m_chosen.constData();
        const bool wep = isWep(readText(entry, kEntryEncryption, kTextWidth));
        writeI32(m_record, kKeyType, wep ? m_keyType->currentIndex() : kAscii);
        std::memset(m_record + kEncryption, 0, kTextWidth);
        writeI32(m_record, kApplied, 0);
        copyField(m_record, kAuthMode, m_chosen, kEntryAuthMode, kTextWidth);
        copyField(m_record, kEncryption, m_chosen, kEntryEncryption, kTextWidth);
        copyField(m_record, kSsid, m_chosen, kEntrySsid, kSsidWidth);
        copyField(m_record, kExtra, m_chosen, kEntryExtra, kTextWidth);
    }
    if (readFlag(m_record, kDhcpOffered))
        writeFlag(m_record, kDhcpOn, m_dhcp->isChecked());
    CNetPageBase::onSaveConfig();
}

void CNetWifiConfig::onbtnSearch()
{
    m_model->removeRows(0, m_model->rowCount());
    // A disabled table takes no clicks, so no row can be chosen while the answer is pending;
    // ongetSeviceWifiDevices enables it again.
    m_table->setEnabled(false);
    // The buffer is the library's until the answer: no entry is taken from it meanwhile.
    m_chosen.clear();
    Q_EMIT emitSearchWifiDevices(m_search);
}

// The argument is ignored: the answer is read from m_search, the buffer that onbtnSearch gave out.
void CNetWifiConfig::ongetSeviceWifiDevices(char *)
{
    m_table->setEnabled(true);
    m_model->removeRows(0, m_model->rowCount());
    const int count = searchCount();
    for (int i = 0; i < count; ++i) {
        // Entries follow the four-byte count. The last possible one, i = 31, starts at 4 + 140 *
        // 31 = 4344 and ends at 4484, the buffer's full length.
        const char *entry = m_search + 4 + kEntryLength * i;
        m_model->insertRow(i);
        m_table->setRowHeight(i, 20);
        const QString texts[] = { readText(entry, kEntrySsid, kSsidWidth), readText(entry, kEntryAuthMode, kTextWidth),
            levelText(readI32(entry, kEntryLevel)) };
        for (int column = 0; column < 3; ++column) {
            auto *item = new QStandardItem(texts[column]);
            item->setTextAlignment(Qt::AlignCenter);
            m_model->setItem(i, column, item);
        }
    }
}

void CNetWifiConfig::onClickedRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    // The row is checked against the count in the buffer, since that is what the copy below reads
    // from; a row beyond it drops the earlier choice.
    if (row < 0 || row >= searchCount()) {
        m_chosen.clear();
        return;
    }
    m_chosen = QByteArray(m_search + 4 + kEntryLength * row, kEntryLength);
    const QString encryption = readText(m_chosen.constData(), kEntryEncryption, kTextWidth);
    m_encryption->clear();
    m_encryption->addItem(encryption);
    m_encryption->setCurrentIndex(0);
    if (isWep(encryption)) {
        showKeyType(true);
        // If the key shown belongs to another type, this runs the key-type slot and clears it; a
        // key already shown as Hex stays.
        m_keyType->setCurrentIndex(kHex);
    } else {
        showKeyType(false);
    }
    m_ssid->setText(readText(m_chosen.constData(), kEntrySsid, kSsidWidth));
}

void CNetWifiConfig::onstateChangedWifi(int state)
{
    if (state == 0) {
        setAddressesEnabled(false);
        m_key->setEnabled(false);
        m_encryption->setEnabled(false);
        m_keyType->setEnabled(false);
    } else {
        // DHCP has the last word: the addresses open only when the interface is on and DHCP is
        // off. onstateChangedDHCP applies the same rule from the other box.
        setAddressesEnabled(!m_dhcp->isChecked());
        m_key->setEnabled(true);
        m_encryption->setEnabled(true);
        m_keyType->setEnabled(true);
    }
}

void CNetWifiConfig::onstateChangedDHCP(int state)
{
    setAddressesEnabled(m_enable->isChecked() && state <= 0);
}

// Empties the key when the user moves to another type, because its text was meant for the former
// one: from Hex (0) to ASCII (1) clears it and records 1, and going back clears it again. Index
// -1, set by a load with an unknown type, and a repeat of the current type change nothing.
void CNetWifiConfig::onIndexChangedKeyType(int index)
{
    if (index == -1 || index == m_keyTypeShown)
        return;
    m_key->clear();
    m_keyTypeShown = index;
}
