/*
 * Edits a black list and a white list of IPv4 addresses, of which the table shows one at a time. A
 * load copies m_record into m_work, and the lists are read and changed in that copy. Adding and
 * deleting rewrite the shown list, redraw it and commit the copy back to m_record, but nothing is
 * sent until onSaveConfig reaches the base class. An address is a 32-bit value whose bytes lie in
 * memory in dotted order, and 0 marks an empty slot.
 */
#include "CNetIPFiliter.h"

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
#include <QNetworkInterface>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

using namespace NetConfigFields;

namespace {

uint32_t hostOrder(uint32_t stored)
{
    const auto *b = reinterpret_cast<const uchar *>(&stored);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

QString dotted(uint32_t stored)
{
    return ipv4Text(reinterpret_cast<const char *>(&stored), 0);
}

} // namespace

CNetIPFiliter::CNetIPFiliter(QWidget *parent)
    : CNetPageBase(parent, "CNetIPFiliter")
    , m_work(kLength, '\0')
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnableIPFiliter"));
    setScaledFixedHeight(m_enable, 22);
    grid->addWidget(m_enable, 0, 0);

    auto *typeRow = new QHBoxLayout();
    typeRow->setObjectName(QStringLiteral("horizontalLayout"));
    auto *typeLabel = new QLabel(tr("Restrict Type"), this);
    typeLabel->setObjectName(QStringLiteral("label_2"));
    setScaledFixedSize(typeLabel, 120, 22);
    m_restrictType = new QComboBox(this);
    m_restrictType->setObjectName(QStringLiteral("comboBoxRestrictType"));
    setScaledFixedSize(m_restrictType, 150, 22);
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(m_restrictType);
    typeRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(typeRow, 1, 0);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);

    auto *editRow = new QHBoxLayout();
    editRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_address = new CMyIpAddrEdit(this);
    m_address->setObjectName(QStringLiteral("lineEditIPAddress"));
    setScaledFixedSize(m_address, 150, 22);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("toolButtonAddIPAddress"));
    m_add->setText(tr("Add"));
    setScaledFixedSize(m_add, 70, 22);
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("toolButtonDeleteIPaddress"));
    m_delete->setText(tr("Delete"));
    setScaledFixedSize(m_delete, 70, 22);
    editRow->addWidget(m_address);
    editRow->addWidget(m_add);
    editRow->addWidget(m_delete);
    editRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(editRow, 2, 0);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewIPAddressList"));
    m_table->setFixedWidth(scaledPixels(300));
    grid->addWidget(m_table, 4, 0, 1, 3);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);

    // The item order matters: the index is compared directly with BlackList and WhiteList and
    // picks the list to edit.
    m_restrictType->addItem(tr("Black list"));
    m_restrictType->addItem(tr("White list"));

    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({ tr("No."), tr("Disable IP") });
    m_table->setModel(m_model);
    // Blocks typing into the cells; the check boxes in the first column still react to clicks.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setColumnWidth(0, scaledPixels(60));
    m_table->setColumnWidth(1, scaledPixels(180));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(20);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_add->setObjectName(QStringLiteral("CommonToolButton"));
    m_delete->setObjectName(QStringLiteral("CommonToolButton"));

    connect(m_add, &QToolButton::clicked, this, &CNetIPFiliter::onAddIPAddress);
    connect(m_delete, &QToolButton::clicked, this, &CNetIPFiliter::onDeleteIPAddress);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetIPFiliter::onstateChanged);
}

CNetIPFiliter::~CNetIPFiliter() = default;

// An empty source makes isHostAddress ask the network interfaces of this computer.
void CNetIPFiliter::setHostAddressSource(HostAddresses source)
{
    m_hostAddresses = std::move(source);
}

// Leaves out empty slots, so a list holding A, 0, B comes back as A, B. Positions in the result
// are therefore table rows and not slot numbers.
std::vector<uint32_t> CNetIPFiliter::addresses(int list) const
{
    std::vector<uint32_t> values;
    for (int slot = 0; slot < kSlots; ++slot) {
        const uint32_t value = readU32(m_work.constData(), listOffset(list) + 4 * slot);
        if (value != 0)
            values.push_back(value);
    }
    return values;
}

// Writes every slot: the values move to the front and the rest become 0, which also wipes
// addresses that were deleted. Values beyond kSlots would be dropped, so onAddIPAddress checks the
// room first.
void CNetIPFiliter::writeList(int list, const std::vector<uint32_t> &values)
{
    for (int slot = 0; slot < kSlots; ++slot)
        writeU32(m_work.data(), listOffset(list) + 4 * slot, slot < int(values.size()) ? values[size_t(slot)] : 0);
}

// Removing the rows instead of clearing the model keeps the columns and their widths. An index
// that is neither list, such as -1 for no selection, leaves the table empty.
void CNetIPFiliter::showList(int list)
{
    m_model->removeRows(0, m_model->rowCount());
    if (list != BlackList && list != WhiteList)
        return;
    m_model->setHorizontalHeaderLabels({ tr("No."), list == BlackList ? tr("Disable IP") : tr("Licensed IP") });
    int row = 0;
    for (uint32_t value : addresses(list)) {
        auto *number = new QStandardItem(QString::number(++row));
        number->setTextAlignment(Qt::AlignCenter);
        // The tick in this column marks a row for deletion; onDeleteIPAddress reads it and not the
        // table's selection.
        number->setCheckable(true);
        number->setCheckState(Qt::Unchecked);
        auto *address = new QStandardItem(dotted(value));
        address->setTextAlignment(Qt::AlignCenter);
        m_model->appendRow({ number, address });
    }
}

void CNetIPFiliter::setListWidgetsEnabled(bool enabled)
{
    m_restrictType->setEnabled(enabled);
    m_address->setIpEnabled(enabled);
    m_add->setEnabled(enabled);
    m_delete->setEnabled(enabled);
    m_table->setEnabled(enabled);
}

// Copies the whole record, so bytes the page doesn't show go back as they were loaded. After an
// add or delete the enable flag is still the one last loaded or saved, as the check box enters
// m_work only in onSaveConfig.
void CNetIPFiliter::commit()
{
    std::memcpy(m_record, m_work.constData(), size_t(kLength));
}

// The flag has to be checked as well as the number: an address with no IPv4 form converts to 0 and
// would otherwise match 0.0.0.0.
bool CNetIPFiliter::isHostAddress(uint32_t stored) const
{
    const QList<QHostAddress> own = m_hostAddresses ? m_hostAddresses() : QNetworkInterface::allAddresses();
    for (const QHostAddress &address : own) {
        bool ipv4 = false;
        const quint32 value = address.toIPv4Address(&ipv4);
        if (ipv4 && value == hostOrder(stored))
            return true;
    }
    return false;
}

// Reacts to the two plain states; a partly checked box changes nothing.
void CNetIPFiliter::onstateChanged(int state)
{
    if (state == Qt::Unchecked)
        setListWidgetsEnabled(false);
    else if (state == Qt::Checked)
        setListWidgetsEnabled(true);
}

void CNetIPFiliter::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update IPFiliterConfig";
    setChildWidgetsEnabled(ok != 0);
    // Discards what the working copy held, so all later edits start from the record just loaded.
    std::memcpy(m_work.data(), m_record, size_t(kLength));
    m_address->setIpText(QString());
    m_enable->setChecked(readFlag(m_work.constData(), kEnable));
    setListWidgetsEnabled(m_enable->isChecked());
    {
        // From the second load on, the list's signal is connected, and changing the index would
        // draw the table an extra time. Blocking it and calling showList below draws the table
        // once, also when the black list was already selected.
        const QSignalBlocker quiet(m_restrictType);
        m_restrictType->setCurrentIndex(BlackList);
    }
    showList(BlackList);
    // Connected here, so the first load is done before a change of type can redraw the table.
    // UniqueConnection keeps repeated loads from adding a second connection.
    connect(m_restrictType, &QComboBox::currentIndexChanged, this, &CNetIPFiliter::onCurrentChangedIndexRestrictType,
        Qt::UniqueConnection);
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetIPFiliter::onCurrentChangedIndexRestrictType(int index)
{
    showList(index);
}

void CNetIPFiliter::onAddIPAddress()
{
    const int list = m_restrictType->currentIndex();
    if (list != BlackList && list != WhiteList)
        return;
    uint8_t octets[4];
    if (!parseIpv4(m_address->ipText(), octets)) {
        refuse(tr("Please input IpAddress"));
        return;
    }
    // Copying the octets as they are gives the same byte order as the values in the record, so the
    // two can be compared directly.
    uint32_t value = 0;
    std::memcpy(&value, octets, 4);
    // This computer's own address is refused for the black list only; the white list accepts it.
    if (list == BlackList && isHostAddress(value)) {
        refuse(tr("IP is HostIP!"));
        return;
    }
    // Both lists, slot by slot; an empty slot holds 0, so 0.0.0.0 never goes
    // in as an address.
    for (int slot = 0; slot < kSlots; ++slot) {
        if (readU32(m_work.constData(), kBlackList + 4 * slot) == value) {
            refuse(tr("IP is existed in BannedList !"));
            return;
        }
        if (readU32(m_work.constData(), kWhiteList + 4 * slot) == value) {
            refuse(tr("IP is existed in TrustList !"));
            return;
        }
    }
    // The room is checked after the duplicates, so an address that is already in a full list gets
    // the more exact message.
    std::vector<uint32_t> values = addresses(list);
    if (int(values.size()) >= kSlots) {
        refuse(tr("The list is full!"));
        return;
    }
    values.push_back(value);
    writeList(list, values);
    showList(list);
    commit();
}

// Removes all ticked rows at once. With A, B, C shown and B ticked, A and C are kept, move to the
// first two slots and are numbered 1 and 2. Without a tick the lists and the record stay as they
// are.
void CNetIPFiliter::onDeleteIPAddress()
{
    const int list = m_restrictType->currentIndex();
    if (list != BlackList && list != WhiteList)
        return;
    // Row n shows the n-th address of the list, also of a list that arrived
    // with empty slots between addresses.
    const std::vector<uint32_t> values = addresses(list);
    std::vector<uint32_t> kept;
    bool marked = false;
    for (int row = 0; row < int(values.size()); ++row) {
        const QStandardItem *number = m_model->item(row, 0);
        if (number && number->checkState() == Qt::Checked)
            marked = true;
        else
            kept.push_back(values[size_t(row)]);
    }
    if (!marked) {
        refuse(tr("Please select one item!"));
        return;
    }
    writeList(list, kept);
    showList(list);
    commit();
}

// The lists are already in m_work, so just the switch is added. The commit must come before the
// base class call, or the new flag would miss the record.
void CNetIPFiliter::onSaveConfig()
{
    if (!canSave())
        return;
    writeFlag(m_work.data(), kEnable, m_enable->isChecked());
    commit();
    CNetPageBase::onSaveConfig();
}
