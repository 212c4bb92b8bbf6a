/*
 * Edits one remote source of a digital channel and can take its address from a network search.
 * setRemoteConfig copies the slot, or starts a zeroed one, and asks the device for its abilities;
 * onUpdateDeviceCofnig then fills the form by them, so the form is not ready before that answer.
 * Search results come in two layouts, a short list or a counted one, and m_countedFormat decides
 * which is requested and how a clicked row is read. OK writes the form into m_slot, where
 * remoteConfig fetches it. The buffers handed to the library belong to the dialog, as answers
 * arrive later.
 */
#include "CRemoteChannelDlg.h"

#include "CRemoteNetSetDlg.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "ui/CLoadingTableView.h"
#include "ui/CMyIpAddrEdit.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

// The shown text of four address bytes, first octet first.
QString addressText(const uint8_t octets[4])
{
    // The bytes are loaded in memory order and then swapped, because QHostAddress expects the
    // first octet in the highest byte: octets 1, 2, 3, 4 load as 0x04030201 on a little-endian
    // machine and become 0x01020304.
    uint32_t value;
    std::memcpy(&value, octets, 4);
    return QHostAddress(uint32_t(swapByteOrder32(int32_t(value)))).toString();
}

// The same four bytes as an integer, without a swap: good for telling addresses apart and spotting
// an all-zero one, not for sorting them as they read.
int32_t addressKey(const uint8_t octets[4])
{
    int32_t key;
    std::memcpy(&key, octets, 4);
    return key;
}

// A match anywhere in the text counts, so "R07" is also found in "XR07B".
bool contains(const char *field, size_t size, const char *what)
{
    return RecordText::bytes(field, size).contains(what);
}

// A counted entry as the 144-byte network entry.
SDK_CONFIG_NET_COMMON netEntryOf(const SDK_NetDevInfo &d)
{
    SDK_CONFIG_NET_COMMON e {};
    const QByteArray name = RecordText::bytes(d.Name, sizeof d.Name);
    std::memcpy(e.Name, name.constData(), size_t(std::min<qsizetype>(name.size(), sizeof e.Name - 1)));
    std::memcpy(e.HostIP, d.HostIP, 4);
    std::memcpy(e.Submask, d.Submask, 4);
    std::memcpy(e.Gateway, d.Gateway, 4);
    // One copy fills HttpPort and the fields behind it, so those must lie in the same order and
    // size as the integers of Ports. A field inserted among them in either record would shift the
    // rest.
    std::memcpy(&e.HttpPort, d.Ports, sizeof d.Ports);
    e.CountedFlag = d.CountedFlag;
    const QByteArray mac = RecordText::bytes(d.Mac, sizeof d.Mac);
    std::memcpy(e.Mac, mac.constData(), size_t(std::min<qsizetype>(mac.size(), sizeof e.Mac - 1)));
    return e;
}

// The protocol kind of a found device: the fifth integer of its port block.
int32_t kindOf(const SDK_NetDevInfo &d)
{
    return d.Ports[5];
}

} // namespace

CRemoteChannelDlg::CRemoteChannelDlg(QWidget *parent, int)
    : CBoxDialog(parent)
    , m_caps(std::make_unique<DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO>())
    , m_counted(std::make_unique<SDK_NetDevList>())
{
    std::memset(m_caps.get(), 0, sizeof(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO));
    std::memset(m_counted.get(), 0, sizeof(SDK_NetDevList));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("BoxDialog_CRemoteChannelDlg"));
    setWindowTitle(QStringLiteral("CRemoteChannelDlg"));

    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_5"));
    outer->setContentsMargins(scaledPixels(40), scaledPixels(60), scaledPixels(40), scaledPixels(40));
    auto *fields = new QGridLayout;
    fields->setObjectName(QStringLiteral("gridLayout_4"));
    fields->setHorizontalSpacing(scaledPixels(15));
    fields->setVerticalSpacing(scaledPixels(15));
    const QSize field(scaledPixels(120), scaledPixels(22));

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto lineEdit = [this, field](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setFixedSize(field);
        return e;
    };
    auto combo = [this, field](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setFixedSize(field);
        return c;
    };
    auto toolButton = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        return b;
    };

    m_labelCfgName = label("labelCfgName", tr("CfgName"));
    m_labelCfgName->setFixedSize(field);
    m_cfgName = lineEdit("lineEditCfgName");
    fields->addWidget(m_labelCfgName, 0, 0);
    fields->addWidget(m_cfgName, 0, 1);

    m_labelDevType = label("labelDevType", tr("DevType"));
    m_devType = combo("comboBoxDevType");
    m_labelProtocol = label("labelProtocol", tr("Protocol"));
    m_labelProtocol->setFixedSize(field);
    m_protocol = combo("comboBoxProtocol");
    fields->addWidget(m_labelDevType, 1, 0);
    fields->addWidget(m_devType, 1, 1);
    fields->addWidget(m_labelProtocol, 1, 2);
    fields->addWidget(m_protocol, 1, 3);

    m_labelRemoteChannel = label("labelRemoteChannel", tr("RemoteChannel"));
    m_remoteChannel = lineEdit("lineEditRemoteChannel");
    m_labelStream = label("labelStream", tr("Stream"));
    m_stream = combo("comboBoxStream");
    fields->addWidget(m_labelRemoteChannel, 2, 0);
    fields->addWidget(m_remoteChannel, 2, 1);
    fields->addWidget(m_labelStream, 2, 2);
    fields->addWidget(m_stream, 2, 3);

    m_labelAddress = label("labelIPAddress", tr("IPAddress"));
    auto *addressGrid = new QGridLayout;
    addressGrid->setObjectName(QStringLiteral("gridLayout"));
    addressGrid->setContentsMargins(0, 0, 0, 0);
    m_address = new CMyIpAddrEdit(this);
    m_address->setObjectName(QStringLiteral("lineEditIPAddress"));
    m_otherAddress = lineEdit("lineEditOtherAddress");
    // A serial number or MAC text has the room of the slot's address field.
    m_otherAddress->setMaxLength(int(sizeof(m_slot.IpAddress)) - 1);
    addressGrid->addWidget(m_address, 0, 0);
    addressGrid->addWidget(m_otherAddress, 0, 1);
    m_btnNetConfig = toolButton("toolButtonNetCommonConfig", tr("NetConfig"));
    m_btnNetConfig->setFixedSize(field);
    fields->addWidget(m_labelAddress, 3, 0);
    fields->addLayout(addressGrid, 3, 1);
    fields->addWidget(m_btnNetConfig, 3, 2);

    m_labelPort = label("labelPortNum", tr("PortNum"));
    m_port = lineEdit("lineEditPortNum");
    fields->addWidget(m_labelPort, 4, 0);
    fields->addWidget(m_port, 4, 1);

    m_labelUser = label("labelUserName", tr("UserName"));
    m_user = lineEdit("lineEditUserName");
    m_labelPassword = label("labelPassword", tr("Password"));
    m_password = lineEdit("lineEditPassword");
    m_password->setEchoMode(QLineEdit::Password);
    fields->addWidget(m_labelUser, 5, 0);
    fields->addWidget(m_user, 5, 1);
    fields->addWidget(m_labelPassword, 5, 2);
    fields->addWidget(m_password, 5, 3);
    outer->addLayout(fields, 0, 0);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line, 1, 0);

    auto *search = new QGridLayout;
    search->setObjectName(QStringLiteral("gridLayout_2"));
    m_labelSearchProtocol = label("labelProtocol1", tr("Protocol"));
    m_searchProtocol = combo("comboBoxProtocol1");
    m_btnSearch = toolButton("toolButtonSearch", tr("Search"));
    m_btnSearch->setFixedSize(field);
    search->addWidget(m_labelSearchProtocol, 0, 0);
    search->addWidget(m_searchProtocol, 0, 1);
    search->addWidget(m_btnSearch, 0, 2);
    search->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    outer->addLayout(search, 2, 0);

    m_table = new CLoadingTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewDevice"));
    m_table->setFixedSize(scaledPixels(500), scaledPixels(280));
    outer->addWidget(m_table, 3, 0);

    auto *buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout_3"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_btnOk = toolButton("toolButtonOk", tr("OK"));
    m_btnCancel = toolButton("toolButtonCancel", tr("Cancel"));
    for (QToolButton *b : { m_btnOk, m_btnCancel })
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
    buttons->addWidget(m_btnOk, 0, 1);
    buttons->addWidget(m_btnCancel, 0, 2);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    outer->addLayout(buttons, 4, 0);

    setWindowTitle(tr("Remote Channel Config"));
    resize(scaledPixels(600), scaledPixels(700));
    centreOnScreen();

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels(
        { tr("No."), tr("Device Name"), QStringLiteral("MAC"), tr("IP Address"), tr("PortNum"), QStringLiteral("SN") });
    m_table->setModel(m_model);
    const int widths[] = { 50, 100, 130, 100, 100, 130 };
    for (int column = 0; column < 6; ++column)
        m_table->setColumnWidth(column, scaledPixels(widths[column]));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(scaledPixels(30));
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    m_netSet = new CRemoteNetSetDlg(this);

    connect(m_protocol, qOverload<int>(&QComboBox::currentIndexChanged), this, &CRemoteChannelDlg::onProtocolChanged);
    connect(m_btnSearch, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnSearch);
    connect(m_table, &QAbstractItemView::clicked, this, &CRemoteChannelDlg::onClickedRow);
    connect(m_btnNetConfig, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnSetNetConfig);
    connect(m_btnOk, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnOK);
    connect(m_btnCancel, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnCancel);
    // This is how the table is locked during a search: onbtnSearch emits true,
    // onUpdateSearchDevice emits false.
    connect(this, &CRemoteChannelDlg::searchStateChanged, m_table, &QWidget::setDisabled);
    for (QToolButton *b : { m_btnNetConfig, m_btnSearch, m_btnOk, m_btnCancel })
        b->setObjectName(QStringLiteral("CommonToolButton"));
    m_labelStream->hide();
    m_stream->hide();
    m_otherAddress->hide();
}

CRemoteChannelDlg::~CRemoteChannelDlg() = default;

// Prepares the dialog for one slot. A given slot is copied, so later edits do not touch the
// caller's record; the one thing written to it here is the port below. A null slot starts a zeroed
// one, and index then serves for its default name.
void CRemoteChannelDlg::setRemoteConfig(DIGIT_REMOTE_CONFIG *slot, int index, int, long device, int channel)
{
    m_device = device;
    m_channel = channel;
    if (slot) {
        // The port box is hidden for protocol 3, so the port comes from the settings. It is
        // written before the copy and thus lands in the caller's slot as well.
        if (slot->Protocol == 3)
            slot->Port = CMainIni::getDefaultPort().toInt();
        m_slot = *slot;
        m_newIndex = -1;
    } else {
        std::memset(&m_slot, 0, sizeof m_slot);
        m_address->setIpText(QString());
        m_newIndex = index;
    }
    // The map and the two selected pointers refer to entries in the search buffers; they are
    // dropped together with the row numbers so that nothing from an earlier use is taken for a
    // pick.
    m_shortMap.clear();
    m_countedFormat = 0;
    m_selectedRow = m_previousRow = -1;
    m_selectedShort = nullptr;
    m_selectedCounted = nullptr;
    // A slot of the recorder's own kind (3) locked these for its use only.
    for (QWidget *w : std::initializer_list<QWidget *> { m_btnSearch, m_devType, m_remoteChannel })
        w->setEnabled(true);
    m_address->setIpEnabled(true);
    CGlobalLogic::Instance()->getDeviceConfig(m_device, -1, TESRA_CFG_REMOTE_CHANNEL_INFO, m_caps.get(),
        int(sizeof(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO)), -1);
}

DIGIT_REMOTE_CONFIG *CRemoteChannelDlg::remoteConfig(DIGIT_REMOTE_CONFIG *out) const
{
    if (out)
        *out = m_slot;
    return out;
}

// None of the arguments is used: the answer is read from m_caps, the buffer named in the request.
// First the form gets the defaults of a new slot, then, if the slot has an address, its values go
// over them.
void CRemoteChannelDlg::onUpdateDeviceCofnig(long, int, int, char *, int)
{
    const DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO &caps = *m_caps;
    m_devType->clear();
    m_devType->addItems({ QStringLiteral("IPC"), QStringLiteral("DVR"), QStringLiteral("HVR") });

    {
        // Filling the box must not run the protocol change on a half list.
        QSignalBlocker block(m_protocol);
        m_protocol->clear();
        const char *const tcpOnly[] = { "R07", "R08", "R09", "R10" };
        const bool onlyTcp = std::any_of(std::begin(tcpOnly), std::end(tcpOnly),
            [&](const char *id) { return contains(caps.Identification, sizeof caps.Identification, id); });
        if (onlyTcp) {
            m_protocol->addItem(QStringLiteral("TCP"), QStringLiteral("TCP"));
            m_protocol->setEnabled(false);
        } else {
            // The data holds the slot's protocol number, because positions shift: with NAT but no
            // MAC on offer, NAT has index 2 and data 3.
            m_protocol->addItem(QStringLiteral("NETIP"), 0);
            m_protocol->addItem(QStringLiteral("ONVIF"), 1);
            if (caps.MacOffered)
                m_protocol->addItem(QStringLiteral("MAC"), 2);
            if (caps.NatOffered)
                m_protocol->addItem(QStringLiteral("NAT"), 3);
            m_protocol->setEnabled(caps.ProtocolChoice || caps.MacOffered || caps.NatOffered);
        }
        m_protocol->setCurrentIndex(0);
    }
    // Run by hand because the blocker swallowed the signal, so that the address box, port and
    // search row fit the first entry.
    onProtocolChanged(m_protocol->currentIndex());

    m_stream->clear();
    m_stream->addItems({ tr("MainStream"), tr("ExtStream") });

    m_remoteChannel->setText(QStringLiteral("1"));
    // Index 4 gives "chConfig5". For an existing slot m_newIndex is -1 and this is skipped.
    if (m_newIndex >= 0)
        m_cfgName->setText(QStringLiteral("chConfig%1").arg(m_newIndex + 1));
    m_user->setText(QStringLiteral("admin"));
    m_port->setText(CMainIni::getDefaultPort());
    // Zero means the short list, any other value the counted one. onbtnSearch, onClickedRow and
    // selectedNetEntry must all go by the same value, as each layout has its own buffer and
    // pointers.
    m_countedFormat = caps.CountedSearch;

    m_searchProtocol->clear();
    m_searchProtocol->addItem(QStringLiteral("NETIP"), int(SearchNetip));
    m_searchProtocol->addItem(QStringLiteral("ONVIF"), int(SearchOnvif));
    m_searchProtocol->setEnabled(caps.ProtocolChoice != 0);
    if (caps.MacOffered) {
        m_searchProtocol->addItem(QStringLiteral("MAC"), int(SearchMac));
        m_searchProtocol->setEnabled(true);
    }
    m_searchProtocol->addItem(tr("Remote.All"), int(SearchAll));
    m_searchProtocol->setCurrentIndex(0);

    m_btnNetConfig->setEnabled(false);
    m_btnNetConfig->setVisible(caps.NetSetOffered != 0);
    m_address->setIpText(QString());
    m_otherAddress->clear();
    m_password->setText(CMainIni::getDefaultPwd());

    // The address decides whether the slot is in use: with none, the defaults above stay.
    if (RecordText::bytes(m_slot.IpAddress, sizeof m_slot.IpAddress).isEmpty())
        return;
    // An existing slot.
    const QString address = RecordText::text(m_slot.IpAddress, sizeof m_slot.IpAddress);
    m_cfgName->setText(RecordText::text(m_slot.ConfigName, sizeof m_slot.ConfigName));
    m_user->setText(RecordText::text(m_slot.UserName, sizeof m_slot.UserName));
    m_password->setText(RecordText::text(m_slot.Password, sizeof m_slot.Password));
    m_port->setText(QString::number(m_slot.Port));
    // The slot counts channels from 0 and the form from 1: a stored 0 shows as 1, and onbtnOK
    // takes the 1 off again. The wider type keeps the addition from overflowing at the top of the
    // range.
    m_remoteChannel->setText(QString::number(qint64(m_slot.RemoteChannel) + 1));
    m_address->setIpText(address);
    // A type outside the list leaves no entry current, and onbtnOK then keeps the stored number.
    // Type 3, which the three entries do not cover, survives an edit this way.
    m_devType->setCurrentIndex(
        m_slot.DeviceType >= 0 && m_slot.DeviceType < m_devType->count() ? m_slot.DeviceType : -1);
    m_stream->setCurrentIndex(m_slot.StreamType >= 0 && m_slot.StreamType < m_stream->count() ? m_slot.StreamType : -1);
    const int at = m_protocol->findData(m_slot.Protocol);
    if (m_slot.Protocol == 3) {
        if (at >= 0)
            m_protocol->setCurrentIndex(at);
        m_labelPort->hide();
        m_port->hide();
        setSearchRowVisible(false);
    } else if (!(m_protocol->count() == 1 && m_slot.Protocol == 0)) {
        // "TCP" stands for protocol 0 and stays current.
        m_protocol->setCurrentIndex(at);
    }
    // onbtnOK reads this box for protocols 2 and 3. For a stored 2 that is not on offer the IP box
    // is the visible one, so the stored address has to be here too.
    if (m_slot.Protocol == 2 || m_slot.Protocol == 3)
        m_otherAddress->setText(address);
    m_btnNetConfig->setEnabled(false);
    if (m_slot.DeviceType == 3) {
        for (QWidget *w :
            std::initializer_list<QWidget *> { m_btnSearch, m_devType, m_remoteChannel, m_btnNetConfig, m_protocol })
            w->setEnabled(false);
        m_address->setIpEnabled(false);
    }
    const bool hideStream = caps.HideStreamOnEdit != 0;
    m_labelStream->setVisible(!hideStream);
    m_stream->setVisible(!hideStream);
}

// -1 means that no entry is current. Callers have to allow for it: onbtnOK then keeps the stored
// protocol, and setAddressMode falls back to the plain IP box.
int CRemoteChannelDlg::currentProtocol() const
{
    if (m_protocol->currentIndex() < 0)
        return -1;
    // "TCP" carries its text as data, which reads as protocol 0.
    return m_protocol->currentData().toInt();
}

void CRemoteChannelDlg::setSearchRowVisible(bool visible)
{
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_labelSearchProtocol, m_searchProtocol, m_btnSearch, m_table })
        w->setVisible(visible);
}

void CRemoteChannelDlg::setAddressMode(int protocol)
{
    const bool other = protocol == 2 || protocol == 3;
    m_otherAddress->setVisible(other);
    m_address->setVisible(!other);
    m_labelAddress->setText(protocol == 3 ? tr("SeriesID") : protocol == 2 ? tr("MACAddress") : tr("IPAddress"));
}

// The argument is ignored in favour of currentProtocol, so a direct call and the signal act alike.
// A picked short list entry is carried over to the new protocol: its MAC for protocol 2, and its
// IP address for protocol 0 if the entry is of kind 2.
void CRemoteChannelDlg::onProtocolChanged(int)
{
    const int value = currentProtocol();
    setAddressMode(value);
    const bool nat = value == 3;
    m_labelPort->setVisible(!nat);
    m_port->setVisible(!nat);
    setSearchRowVisible(!nat);
    if (nat)
        return;
    // This is also null in the counted layout, whose answers do not fill m_shortMap; onClickedRow
    // sets the MAC itself there.
    SDK_CONFIG_NET_COMMON *entry = m_selectedRow >= 0 ? shortEntryAt(m_selectedRow) : nullptr;
    if (!entry)
        return;
    if (value == 0 && entry->ProtocolKind == 2)
        m_address->setIpText(CRemoteNetSetDlg::dottedText(entry->HostIP));
    else if (value == 2)
        m_otherAddress->setText(RecordText::text(entry->Mac, sizeof entry->Mac));
}

// Table row r belongs to the r-th entry in the map's order, since onUpdateSearchDevice walks the
// same map to append the rows. The match holds only as long as map and table are rebuilt together.
// The pointer leads into a short list buffer and is not owned by the caller.
SDK_CONFIG_NET_COMMON *CRemoteChannelDlg::shortEntryAt(int row) const
{
    if (row < 0 || row >= int(m_shortMap.size()))
        return nullptr;
    auto it = m_shortMap.begin();
    std::advance(it, row);
    return it->second;
}

// Drops the rows together with the map behind them, but not the buffers, which an open search may
// still write to.
void CRemoteChannelDlg::clearResults()
{
    m_shortMap.clear();
    m_model->removeRows(0, m_model->rowCount());
}

// Sends the search request; the rows are added when onUpdateSearchDevice gets the answer. The old
// rows are removed here already, as that method only appends.
void CRemoteChannelDlg::onbtnSearch()
{
    Q_EMIT searchStateChanged(true);
    if (m_countedFormat) {
        m_model->removeRows(0, m_model->rowCount());
        if (m_searchProtocol->currentIndex() < 0)
            return;
        const int data = m_searchProtocol->currentData().toInt();
        // The NETIP entry is sent under another number than the one stored in the box; the other
        // three are sent as they are. The kind goes out as the last argument, which is -1 for the
        // short list.
        int type;
        switch (data) {
        case SearchNetip:
            type = SearchNetipSent;
            break;
        case SearchOnvif:
        case SearchMac:
        case SearchAll:
            type = data;
            break;
        default:
            return;
        }
        CGlobalLogic::Instance()->getDeviceConfig(
            m_device, -1, TESRA_CFG_NET_SEARCH, m_counted.get(), int(sizeof(SDK_NetDevList)), type);
        return;
    }
    // The previous short list may still be filled by a search that is out.
    if (m_shortList)
        m_retiredShortLists.push_back(std::move(m_shortList));
    m_model->removeRows(0, m_model->rowCount());
    // The trailing () zeroes the new buffer, and the reader depends on it: entries the answer does
    // not reach must look empty. Moving the old buffer aside, not freeing it, also keeps the
    // pointers in m_shortMap and m_selectedShort from dangling.
    m_shortList.reset(new char[kShortListSize]());
    // Asked for the whole device: the device searches without a channel, and
    // the configuration window passes on a search answer only for the bound
    // channel or for -1 (the page's channel index is neither).
    CGlobalLogic::Instance()->getDeviceConfig(
        m_device, -1, TESRA_CFG_NET_SEARCH, m_shortList.get(), kShortListSize, -1);
}

// An nLength of -1 marks the short list, the same value onbtnSearch sends for it; anything else is
// read as the counted list. The rows come from the buffers given to the search, not from the
// arguments.
void CRemoteChannelDlg::onUpdateSearchDevice(long, int, int, char *, int, int nLength)
{
    if (!isVisible())
        return;
    Q_EMIT searchStateChanged(false);
    if (nLength == -1) {
        m_shortMap.clear();
        if (!m_shortList)
            return;
        auto *entries = reinterpret_cast<SDK_CONFIG_NET_COMMON *>(m_shortList.get());
        for (int i = 0; i < kShortEntries; ++i) {
            SDK_CONFIG_NET_COMMON &e = entries[i];
            // A zeroed entry is no device (the recorder leaves the rest of
            // the list empty).
            if (addressKey(e.HostIP) == 0 && e.Name[0] == '\0')
                continue;
            // Entries with the same address share one key, so the later one replaces the earlier
            // and the table shows a single row for both.
            m_shortMap[addressKey(e.HostIP)] = &e;
        }
        int row = 0;
        for (const auto &[key, e] : m_shortMap) {
            Q_UNUSED(key)
            m_model->appendRow({ cell(QString::number(row + 1)), cell(RecordText::text(e->Name, sizeof e->Name)),
                cell(RecordText::text(e->Mac, sizeof e->Mac)), cell(addressText(e->HostIP)),
                cell(QString::number(e->TcpPort)) });
            ++row;
        }
        return;
    }
    // Count is limited to the size of Devices before it bounds the loop: a negative count lists
    // nothing, and one past the end stops at the last entry.
    const int count = std::clamp(int(m_counted->Count), 0, int(TESRA_NET_DEV_LIST));
    for (int i = 0; i < count; ++i) {
        // No entry is skipped, so table row r stands for Devices[r], which onClickedRow counts on.
        const SDK_NetDevInfo &d = m_counted->Devices[i];
        m_model->appendRow(
            { cell(QString::number(m_model->rowCount() + 1)), cell(RecordText::text(d.Name, sizeof d.Name)),
                cell(RecordText::text(d.Mac, sizeof d.Mac)), cell(addressText(d.HostIP)),
                cell(QString::number(d.Ports[1])), cell(RecordText::text(d.SerialNo, sizeof d.SerialNo)) });
    }
}

void CRemoteChannelDlg::onClickedRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The first click on row 2 gives -1 and 2, a second click on it gives 2 and 2.
    // onbtnSetNetConfig tells the two cases apart by whether the numbers are equal.
    m_previousRow = m_selectedRow;
    m_selectedRow = index.row();
    if (!m_countedFormat) {
        m_selectedShort = shortEntryAt(m_selectedRow);
        if (!m_selectedShort)
            return;
        m_address->setIpText(CRemoteNetSetDlg::dottedText(m_selectedShort->HostIP));
        m_port->setText(QString::number(m_selectedShort->TcpPort));
        const int kind = m_selectedShort->ProtocolKind;
        if (kind == 1)
            m_btnNetConfig->setEnabled(false);
        else if (kind == 0 || kind == 2)
            m_btnNetConfig->setEnabled(true);
        return;
    }
    const int count = std::clamp(int(m_counted->Count), 0, int(TESRA_NET_DEV_LIST));
    if (m_selectedRow >= count)
        return;
    m_selectedCounted = &m_counted->Devices[m_selectedRow];
    const SDK_NetDevInfo &d = *m_selectedCounted;
    m_address->setIpText(CRemoteNetSetDlg::dottedText(d.HostIP));
    m_port->setText(QString::number(d.Ports[1]));
    const bool nat = m_caps->NatOffered != 0;
    // -1 stands for a kind the switch does not know: the protocol and the NetConfig button then
    // stay as they are. With NAT on offer every known kind selects protocol 3; without it kind 0
    // gives 0, kinds 1 and 128 give 1, and kind 2 gives 2.
    int protocol = -1;
    bool netSet = false;
    switch (kindOf(d)) {
    case 1:
    case 128:
        protocol = nat ? 3 : 1;
        netSet = false;
        break;
    case 0:
        protocol = nat ? 3 : 0;
        netSet = true;
        break;
    case 2:
        protocol = nat ? 3 : 2;
        netSet = true;
        break;
    default:
        break;
    }
    if (protocol >= 0) {
        // Setting the index runs onProtocolChanged, which swaps the address boxes before the MAC
        // is filled in below. A protocol that is not in the list leaves the box as it is.
        const int at = m_protocol->findData(protocol);
        if (at >= 0 && at != m_protocol->currentIndex())
            m_protocol->setCurrentIndex(at);
        m_btnNetConfig->setEnabled(netSet);
    }
    if (currentProtocol() == 2) {
        m_otherAddress->setText(RecordText::text(d.Mac, sizeof d.Mac));
        m_labelAddress->setText(tr("MACAddress"));
    }
}

// Brings both layouts into the one entry form the network dialog takes. Without a picked device it
// returns false and leaves out unwritten.
bool CRemoteChannelDlg::selectedNetEntry(SDK_CONFIG_NET_COMMON *out) const
{
    if (m_countedFormat) {
        if (!m_selectedCounted)
            return false;
        *out = netEntryOf(*m_selectedCounted);
        return true;
    }
    if (!m_selectedShort)
        return false;
    *out = *m_selectedShort;
    return true;
}

// Opens the network dialog and sends its result to the device. The device to change is the one at
// the slot's address as long as the address box still shows it, else the picked row; a new slot
// needs a picked row.
void CRemoteChannelDlg::onbtnSetNetConfig()
{
    // The library reads the record after the call: not rewritten until its answer.
    if (m_changeOut)
        return;
    const QString typed = m_address->ipText();
    const QString slotAddress = RecordText::text(m_slot.IpAddress, sizeof m_slot.IpAddress);
    SDK_CONFIG_NET_COMMON entry {};
    if (!slotAddress.isEmpty()) {
        m_netSet->setTargetAddress(slotAddress);
        m_netSet->setTargetMask(m_caps->Submask);
        m_netSet->setTargetGateway(m_caps->Gateway);
        m_netSet->setFoundDevice(false);
        m_netSet->setDeviceType(3);
        if (typed != slotAddress) {
            if (m_previousRow == m_selectedRow && m_selectedRow >= 0) {
                m_netSet->setNetEntry(m_keptNet);
                m_netSet->setDeviceType(std::max(0, m_devType->currentIndex()));
                m_netSet->setFoundDevice(true);
            } else if (selectedNetEntry(&entry)) {
                m_netSet->setNetEntry(entry);
                m_netSet->setDeviceType(std::max(0, m_devType->currentIndex()));
                m_netSet->setFoundDevice(true);
            }
        }
    } else {
        // Without a picked device there is nothing to change.
        if (!selectedNetEntry(&entry))
            return;
        m_netSet->setNetEntry(entry);
        m_netSet->setFoundDevice(true);
        m_netSet->setDeviceType(std::max(0, m_devType->currentIndex()));
    }
    m_netSet->setRecorderNetwork(m_caps->HostIP, m_caps->Submask, m_caps->Gateway);
    m_netSet->setChannel(m_channel);
    if (m_netSet->exec() != 1)
        return;
    m_modify = m_netSet->record();
    // Set before the request goes out, so that an answer delivered during the call can still clear
    // it; set afterwards, it would stay on and block the button.
    m_changeOut = true;
    CGlobalLogic::Instance()->setDeviceConfig(
        m_device, m_channel, TESRA_CFG_DEVICE_NETWORK, &m_modify, int(sizeof m_modify));
}

// Takes the answer to onbtnSetNetConfig, where 1 or more is a success. The new address comes from
// m_modify, the record that was sent, and goes into the table, the address box and the search
// entry, so the next click on the row shows it too.
void CRemoteChannelDlg::onUpdateModifyDeviceIP(long, int, int, int nResult)
{
    m_changeOut = false;
    if (nResult >= 1) {
        showFancyMessage(tr("Modify Device IP Success!"));
        const QString address = CRemoteNetSetDlg::dottedText(m_modify.Net.HostIP);
        m_netSet->setTargetAddress(address);
        m_changedAddress = address;
        if (m_selectedRow >= 0 && m_selectedRow < m_model->rowCount())
            m_model->setItem(m_selectedRow, 3, cell(address));
        m_address->setIpText(address);
        if (m_selectedRow >= 0) {
            // The entry is changed in place while its key in m_shortMap stays the old address, so
            // rows and entries keep matching.
            if (m_countedFormat && m_selectedCounted)
                std::memcpy(m_selectedCounted->HostIP, m_modify.Net.HostIP, 4);
            else if (!m_countedFormat && m_selectedShort)
                std::memcpy(m_selectedShort->HostIP, m_modify.Net.HostIP, 4);
        }
    } else {
        showFancyMessage(tr("Modify Device IP failed!"));
    }
    // This has to come after the branch above, which still needs the address that was sent. It
    // runs after a failure too.
    m_modify.Net = m_netSet->netEntry();
    m_keptNet = m_netSet->netEntry();
}

// Writes the form over m_slot, so fields without a box keep what setRemoteConfig put there. The
// caller's record is not touched; the caller takes the result with remoteConfig.
void CRemoteChannelDlg::onbtnOK()
{
    RecordText::copy(m_slot.ConfigName, sizeof m_slot.ConfigName, m_cfgName->text());
    bool ok = false;
    const int remote = m_remoteChannel->text().toInt(&ok);
    // "3" is stored as 2; a text that is not a number is stored as -1.
    m_slot.RemoteChannel = ok ? remote - 1 : -1;
    // A value the boxes cannot show (none current) goes back as read.
    if (m_stream->currentIndex() >= 0)
        m_slot.StreamType = m_stream->currentIndex();
    const int protocol = currentProtocol();
    if (protocol >= 0)
        m_slot.Protocol = protocol;
    // Goes by m_slot.Protocol and not by the box, so a stored protocol that the box cannot show
    // still picks the matching address field.
    const bool other = m_slot.Protocol == 2 || m_slot.Protocol == 3;
    RecordText::copy(m_slot.IpAddress, sizeof m_slot.IpAddress, other ? m_otherAddress->text() : m_address->ipText());
    const int port = m_port->text().toInt(&ok);
    m_slot.Port = ok ? port : 0;
    RecordText::copy(m_slot.UserName, sizeof m_slot.UserName, m_user->text());
    RecordText::copy(m_slot.Password, sizeof m_slot.Password, m_password->text());
    if (m_devType->currentIndex() >= 0)
        m_slot.DeviceType = m_devType->currentIndex();
    clearResults();
    accept();
}

// m_slot still holds the values from setRemoteConfig, as edits in the form reach it only through
// onbtnOK.
void CRemoteChannelDlg::onbtnCancel()
{
    clearResults();
    reject();
}
