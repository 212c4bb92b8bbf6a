/*
 * Shows the devices found on the box's network and lets the user put them into the box's entry
 * slots, change them or clear them. Showing the page asks for SystemInfo, whose answer sizes the
 * lower table and requests each slot's entry, while a timer polls the connection states. Filter
 * fills the upper table, from which Add copies a row into an empty slot. Requests wait in
 * m_pending under their record's address until slotGetResult or slotSetResult claims them. The
 * tables double as the store of device data: later steps read cells and item roles back.
 */
#include "CAIBox.h"

#include "CAIBoxConfigDlg.h"

#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "core/NamedJsonRequest.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraDeviceRecords.h"
#include "ui/FancyMessageBox.h"
#include "ui/FitToText.h"
#include "ui/ScaledPixels.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

// Milliseconds between two polls of the connection states.
constexpr int kStatusInterval = 5000;
// Reply buffer sizes in bytes; the network search gets the larger one because a single answer
// lists the found devices.
constexpr int kSmallReply = 10240;
constexpr int kSearchReply = 131072;
// Ends at the opening bracket: a slot number and "]" complete it, so slot 3 is
// "NetWork.AIBoxDeviceConnInfo.[3]". The same prefix recognises the answers.
const char kEntryPrefix[] = "NetWork.AIBoxDeviceConnInfo.[";

// RoleProtocol and RoleMac share a number without clashing: the first is set on name cells of the
// source table, the second on address cells of the destination table. Keep each to its own table.
enum Role {
    RoleSerial = Qt::UserRole,
    RoleProtocol = Qt::UserRole + 1,
    RoleMac = Qt::UserRole + 1,
    RoleChannel = Qt::UserRole + 2,
    RoleUser = Qt::UserRole + 3,
    RolePassword = Qt::UserRole + 4,
};

// The value goes in under EditRole, which a table item shares with its display text, so a number
// stays a number and text() still returns it as digits. The caller hands the item to a table,
// which then owns it.
QTableWidgetItem *cell(const QVariant &value)
{
    auto *item = new QTableWidgetItem;
    item->setData(Qt::EditRole, value);
    return item;
}

// A missing member, or one that is not a string, gives a null QString. Looking up through a const
// value leaves the JSON unchanged instead of adding the key; `value` is to be an object or null.
QString jsonText(const Json::Value &value, const char *key)
{
    const Json::Value &member = value[key];
    return member.isString() ? QString::fromUtf8(member.asCString()) : QString();
}

// Booleans count as 1 and 0; a missing member or a text gives 0, even if the text holds digits.
int jsonInt(const Json::Value &value, const char *key)
{
    const Json::Value &member = value[key];
    return member.isNumeric() || member.isBool() ? member.asInt() : 0;
}

// A reply's JSON; a text that does not parse gives a null value.
Json::Value parse(const char *text, int length)
{
    // The buffer is usually longer than its text, so parsing ends at the first NUL, or at `length`
    // when there is none. A negative length counts as 0.
    const size_t size = text ? strnlen(text, size_t(std::max(length, 0))) : 0;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!text || !reader->parse(text, text + size, &root, &errors))
        return Json::Value();
    return root;
}

// The length is bounded by the field because a name that fills it completely has no NUL.
QString requestName(const NamedJsonRequest &request)
{
    return QString::fromUtf8(request.Name, int(strnlen(request.Name, sizeof request.Name)));
}

} // namespace

// Builds both tables and their button columns, then wires the buttons to this page's slots and the
// facade's two result signals to slotGetResult and slotSetResult. No device request is sent here;
// the first goes out when the page is shown.
CAIBox::CAIBox(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("CAIBox"));
    resize(495, 450);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    m_source = new QTableWidget(0, 5, this);
    m_source->setObjectName(QStringLiteral("tableWidget_Source"));
    // The untitled first column of both tables holds the row number, counted from 1.
    m_source->setHorizontalHeaderLabels(
        { QString(), tr("DeviceName"), tr("IPAddress"), tr("Port"), tr("DeviceInfomation") });
    grid->addWidget(m_source, 0, 0);
    auto *side = new QVBoxLayout;
    side->setObjectName(QStringLiteral("verticalLayout"));
    side->setSpacing(6);
    m_comboProtocol = new QComboBox(this);
    m_comboProtocol->setObjectName(QStringLiteral("comboBox_Protocol"));
    side->addWidget(m_comboProtocol);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_btnFilter = button("pushButton_Filter", tr("Filter"));
    side->addWidget(m_btnFilter);
    m_btnAdd = button("pushButton_Add", tr("Add"));
    side->addWidget(m_btnAdd);
    side->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(side, 0, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_2"));
    bottom->setSpacing(6);
    m_dest = new QTableWidget(0, 6, this);
    m_dest->setObjectName(QStringLiteral("tableWidget_Dest"));
    m_dest->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_dest->setHorizontalHeaderLabels(
        { QString(), tr("IPAddress"), tr("Port"), tr("ChannelName"), tr("ConnectState"), tr("Protocol") });
    bottom->addWidget(m_dest);
    auto *destSide = new QVBoxLayout;
    destSide->setObjectName(QStringLiteral("verticalLayout_2"));
    destSide->setSpacing(6);
    m_btnEdit = button("pushButton_EditDevice", tr("EditDevice"));
    destSide->addWidget(m_btnEdit);
    m_btnDelete = button("pushButton_Delete", tr("Delete"));
    destSide->addWidget(m_btnDelete);
    destSide->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_btnCancel = button("pushButton_Cancel", tr("Cancel"));
    destSide->addWidget(m_btnCancel);
    bottom->addLayout(destSide);
    grid->addLayout(bottom, 1, 0, 1, 2);
    // Has to follow the layouts and all five buttons, since it reaches for each of them; it also
    // replaces the grid spacing set above.
    applyScale();

    // The actions work on a table's current row, and the cells mirror device data, so whole rows
    // are selected and cells cannot be typed into.
    for (QTableWidget *table : { m_source, m_dest }) {
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    m_comboProtocol->addItem(tr("All Networks"));
    m_comboProtocol->addItem(QStringLiteral("NETIP"));
    // Filter compares this text literally, so it must stay untranslated and match there.
    m_comboProtocol->addItem(QStringLiteral("ONVIF"));
    fitComboToItems(m_comboProtocol, scaledPixels(75), scaledPixels(25));

    CGlobalLogic *facade = CGlobalLogic::Instance();
    connect(m_btnCancel, &QPushButton::clicked, this, &CAIBox::returnToMainPanel);
    connect(m_btnFilter, &QPushButton::clicked, this, &CAIBox::Filter);
    connect(m_btnAdd, &QPushButton::clicked, this, &CAIBox::Add);
    connect(m_btnEdit, &QPushButton::clicked, this, &CAIBox::EditDevice);
    connect(m_btnDelete, &QPushButton::clicked, this, &CAIBox::Delete);
    connect(m_source, &QTableWidget::cellDoubleClicked, this, &CAIBox::SourceCellDoubleClick);
    m_book = new CLiveRequestBook(this);
    // These signals also carry answers to other senders' requests; the slots pick out the page's
    // own by record address.
    connect(facade, &CGlobalLogic::deviceConfigUpdated, this, &CAIBox::slotGetResult);
    connect(facade, &CGlobalLogic::deviceJsonConfigSaved, this, &CAIBox::slotSetResult);
}

// A request the library still holds keeps its buffers: the book goes on to
// free each when its answer arrives, or with the facade.
CAIBox::~CAIBox()
{
    // Moving a Pending leaves its heap record and byte buffers where they are, so the addresses
    // the library holds stay valid under the new owner.
    for (auto &entry : m_pending)
        m_book->adoptHeld(entry.first, std::make_shared<Pending>(std::move(entry.second)));
    m_pending.clear();
    // The book is a child of the page; without this the QWidget destructor would delete it
    // together with the buffers it has just taken over.
    m_book->setParent(nullptr);
    m_book->orphan();
    endSearchWait();
}

// The pointers are borrowed: each is good only while its request is unanswered. Writes always
// carry a record, so none of them is null.
std::vector<const NamedJsonRequest *> CAIBox::pendingWrites() const
{
    std::vector<const NamedJsonRequest *> writes;
    for (const auto &entry : m_pending) {
        if (entry.second.write)
            writes.push_back(entry.second.record.get());
    }
    return writes;
}

// Sets margins, spacing and button widths from scaled pixels. The cast relies on the constructor
// having installed a QGridLayout as the page's layout.
void CAIBox::applyScale()
{
    auto *grid = static_cast<QGridLayout *>(layout());
    const int margin = scaledPixels(40);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setVerticalSpacing(scaledPixels(15));
    grid->setHorizontalSpacing(scaledPixels(15));
    // One width for the column of buttons, the widest caption's.
    int width = scaledPixels(75);
    for (QPushButton *b : { m_btnFilter, m_btnAdd, m_btnEdit, m_btnDelete, m_btnCancel }) {
        // Replaces the individual object names from the constructor with one shared name, so the
        // buttons cannot be looked up by their earlier names afterwards.
        b->setObjectName(QStringLiteral("CommonToolButton"));
        fitButtonToCaption(b, width, scaledPixels(25));
        // Carries the widest result so far into the next fit; earlier buttons may still be
        // narrower, hence the second loop.
        width = std::max(width, b->width());
    }
    for (QPushButton *b : { m_btnFilter, m_btnAdd, m_btnEdit, m_btnDelete, m_btnCancel })
        b->setFixedWidth(width);
}

// Column 0 stays at 30 pixels and the others share the rest equally. A source table 432 wide gives
// (432 - 32) / 4 = 100 each; a destination table 545 wide gives (545 - 45) / 5 = 100 each.
void CAIBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_source->setColumnWidth(0, 30);
    for (int c = 1; c <= 4; ++c)
        m_source->setColumnWidth(c, (m_source->width() - 32) / 4);
    m_dest->setColumnWidth(0, 30);
    for (int c = 1; c <= 5; ++c)
        m_dest->setColumnWidth(c, (m_dest->width() - 45) / 5);
}

// Each showing reloads the slots from the device, through the SystemInfo answer, and restarts the
// status poll.
void CAIBox::showEvent(QShowEvent *event)
{
    requestJsonConfig(QStringLiteral("SystemInfo"), 1020, kSmallReply);
    // A second show event without a hide between them would otherwise leave the old timer running
    // with its id lost.
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = startTimer(kStatusInterval);
    QWidget::showEvent(event);
}

void CAIBox::hideEvent(QHideEvent *event)
{
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
    // A search still out would leave the program under the wait cursor.
    endSearchWait();
    QWidget::hideEvent(event);
}

// Polls the states of all slots in one request; the answer fills column 4 of the destination
// table.
void CAIBox::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId && m_timerId != -1)
        requestJsonConfig(QStringLiteral("NetWork.AIBoxDeviceStatus"), 1042, kSmallReply);
}

// Sends a named read. The record and a zeroed reply buffer of `replyLength` bytes are kept in
// m_pending, and the library gets raw pointers into them, so neither may be freed or resized
// before the answer.
void CAIBox::requestJsonConfig(const QString &name, int messageCode, int replyLength)
{
    Pending pending;
    pending.record = std::make_unique<NamedJsonRequest>();
    std::memset(pending.record.get(), 0, sizeof(NamedJsonRequest));
    pending.reply = QByteArray(replyLength, '\0');
    NamedJsonRequest *r = pending.record.get();
    const QByteArray name8 = name.toUtf8();
    // The record was zeroed, so a shorter name ends in a NUL; a longer one is cut to the field's
    // size.
    std::memcpy(r->Name, name8.constData(), size_t(std::min<qsizetype>(name8.size(), sizeof r->Name)));
    r->CommandId = messageCode;
    r->Answer = pending.reply.data();
    r->AnswerSize = replyLength;
    // Registered before the call, so that an answer is recognised however soon it comes. The move
    // does not shift the record or the reply buffer, and `r` stays valid.
    m_pending.emplace(r, std::move(pending));
    CGlobalLogic::Instance()->getDeviceConfig(g_configLogin, -1, kJsonCommand, r, int(sizeof *r), -1);
}

// Sends a named write of a JSON text. The entry is marked as a write, which is how the two result
// slots keep reads and writes apart.
void CAIBox::saveJsonConfig(const QByteArray &text, int messageCode, const QString &name)
{
    Pending pending;
    pending.write = true;
    pending.record = std::make_unique<NamedJsonRequest>();
    std::memset(pending.record.get(), 0, sizeof(NamedJsonRequest));
    pending.text = text;
    // Appending detaches this copy from the caller's array, so the pointer stored in the record
    // refers to bytes the page owns.
    pending.text.append('\0');
    NamedJsonRequest *r = pending.record.get();
    const QByteArray name8 = name.toUtf8();
    std::memcpy(r->Name, name8.constData(), size_t(std::min<qsizetype>(name8.size(), sizeof r->Name)));
    r->CommandId = messageCode;
    r->Request = pending.text.constData();
    // Counts the closing NUL: a text of 100 bytes is sent as 101.
    r->RequestLength = int32_t(text.size() + 1);
    m_pending.emplace(r, std::move(pending));
    CGlobalLogic::Instance()->setDeviceConfig(g_configLogin, -1, kJsonCommand, r, int(sizeof *r));
}

void CAIBox::requestAIBoxSupport()
{
    requestJsonConfig(QStringLiteral("SystemFunction"), 1360, kSmallReply);
}

// Starts a search and holds the button and the wait cursor until endSearchWait. ONVIF uses the
// binary search command; the two other choices both use the JSON search "NetLocalSearch".
void CAIBox::Filter()
{
    m_btnFilter->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_waitLevels;
    if (m_comboProtocol->currentText() == QLatin1String("ONVIF")) {
        Pending pending;
        pending.reply = QByteArray(kOnvifSearchSize, '\0');
        char *record = pending.reply.data();
        // This search has no NamedJsonRequest: the reply buffer is itself the record, and its
        // address is the key.
        m_pending.emplace(record, std::move(pending));
        CGlobalLogic::Instance()->getDeviceConfig(
            g_configLogin, -1, kSearchCommand, record, kOnvifSearchSize, kOnvifSearchFlag);
    } else {
        requestJsonConfig(QStringLiteral("NetLocalSearch"), 1042, kSearchReply);
    }
}

// Safe to call with no search running: the button is simply enabled and the cursor stack is left
// alone.
void CAIBox::endSearchWait()
{
    m_btnFilter->setEnabled(true);
    // Only the levels this page pushed: another window's wait stays.
    if (m_waitLevels > 0) {
        --m_waitLevels;
        QApplication::restoreOverrideCursor();
    }
}

// A status not listed here gives an empty text, so the state cell stays blank.
QString CAIBox::statusText(const QString &status)
{
    if (status == QLatin1String("NoLogin"))
        return tr("Not log in");
    if (status == QLatin1String("NoConnect"))
        return tr("Ununited");
    if (status == QLatin1String("Connected"))
        return tr("connected");
    if (status == QLatin1String("LoginFailed"))
        return tr("Incorrect user name or password");
    if (status == QLatin1String("Offline"))
        return tr("Offline");
    return QString();
}

// Reads the four hex pairs after "0x" from last to first, as the lowest byte is the first octet.
// "0x0A01A8C0" gives C0, A8, 01, 0A, that is 192.168.1.10. A pair that is missing or not hex
// counts as 0, so an empty text gives 0.0.0.0.
QString CAIBox::hostIpText(const QString &hostIp)
{
    auto pair = [&hostIp](int at) { return QString::number(hostIp.mid(at, 2).toInt(nullptr, 16)); };
    return QStringLiteral("%1.%2.%3.%4").arg(pair(8), pair(6), pair(4), pair(2));
}

// Moves an answered request to m_answered and returns it there. The reference holds until the
// event loop next runs the clearing timer.
CAIBox::Pending &CAIBox::retire(Pending &&pending)
{
    // One timer clears the whole queue, so it is armed only by the first request to enter an empty
    // queue.
    if (m_answered.empty())
        QTimer::singleShot(0, this, [this] { m_answered.clear(); });
    // A deque keeps references to its elements valid when more are pushed at the end, so an
    // earlier returned Pending is not disturbed.
    m_answered.push_back(std::move(pending));
    return m_answered.back();
}

// Claims the answer to one of the page's reads, then passes it to fillOnvifSearch or
// handleJsonAnswer. Another command, an unknown address or a write leaves m_pending untouched.
void CAIBox::slotGetResult(long, int, int nConfigType, const char *config, int size, int result)
{
    if ((nConfigType != kJsonCommand && nConfigType != kSearchCommand) || !config)
        return;
    const auto found = m_pending.find(config);
    if (found == m_pending.end() || found->second.write)
        return;
    // Only the ONVIF search is stored without a record, so this tells the two kinds apart; the
    // kind must also agree with the answer's command.
    const bool isOnvif = !found->second.record;
    if (isOnvif != (nConfigType == kSearchCommand))
        return;
    // Retire first, erase after: the data is moved out of the map entry that the next line
    // destroys.
    Pending &pending = retire(std::move(found->second));
    m_pending.erase(found);

    const bool isSearch = isOnvif || requestName(*pending.record) == QLatin1String("NetLocalSearch");
    if (!isVisible()) {
        // Hidden: the search's own wait ends all the same.
        if (isSearch)
            endSearchWait();
        // The request is finished even though nothing is displayed; the next showing reads the
        // slots afresh.
        return;
    }
    endSearchWait();
    if (isOnvif) {
        // For this search the answer's size repeats the flag the request was sent with; another
        // value leaves the table as it was.
        if (size == kOnvifSearchFlag)
            fillOnvifSearch(pending.reply.constData());
        return;
    }
    handleJsonAnswer(*pending.record, result);
}

// Replaces the source table with the devices of a binary search reply. Texts are read up to their
// field size, as a full field may lack a NUL.
void CAIBox::fillOnvifSearch(const char *record)
{
    const auto *list = reinterpret_cast<const SDK_NetDevList *>(record);
    // The count comes from the reply, so it is held to the length of the Devices array before it
    // is used as an index limit.
    const int count = qBound(0, int(list->Count), int(TESRA_NET_DEV_LIST));
    m_source->clearContents();
    m_source->setRowCount(0);
    for (int i = 0; i < count; ++i) {
        const SDK_NetDevInfo &d = list->Devices[i];
        // The address is stored first octet first.
        const QString address = QStringLiteral("%1.%2.%3.%4")
                                    .arg(int(d.HostIP[0]))
                                    .arg(int(d.HostIP[1]))
                                    .arg(int(d.HostIP[2]))
                                    .arg(int(d.HostIP[3]));
        m_source->insertRow(i);
        m_source->setItem(i, 0, cell(i + 1));
        QTableWidgetItem *name = cell(QString::fromUtf8(d.Name, int(strnlen(d.Name, sizeof d.Name))));
        // Serial number and protocol have no column of their own; addFromSourceRow reads them back
        // from this name cell.
        name->setData(RoleSerial, QString::fromUtf8(d.SerialNo, int(strnlen(d.SerialNo, sizeof d.SerialNo))));
        name->setData(RoleProtocol, QStringLiteral("ONVIF"));
        m_source->setItem(i, 1, name);
        m_source->setItem(i, 2, cell(address));
        m_source->setItem(i, 3, cell(int(d.Ports[1]))); // the TCP port at 212
        m_source->setItem(i, 4, cell(QString::fromUtf8(d.Mac, int(strnlen(d.Mac, sizeof d.Mac)))));
    }
}

// Dispatches on the request's name, which is also the key of the payload in the reply. A negative
// `result` is reported before the JSON is looked at; otherwise each branch judges the reply's
// "Ret", where 100 is success, except the status branch, which looks only at the payload.
void CAIBox::handleJsonAnswer(const NamedJsonRequest &request, int result)
{
    const QString name = requestName(request);
    if (result < 0) {
        showFancyMessage(name + QLatin1Char(' ') + CGlobalLogic::errorText(result));
        return;
    }
    const Json::Value root = parse(request.Answer, request.AnswerSize);
    const int ret = root.isObject() ? jsonInt(root, "Ret") : 0;
    const QByteArray key = name.toUtf8();
    const Json::Value member = root.isObject() ? root[key.constData()] : Json::Value();

    if (name == QLatin1String("NetLocalSearch")) {
        // Cleared before the result is checked, so a failed search leaves an empty table and not
        // the previous findings.
        m_source->clearContents();
        m_source->setRowCount(0);
        if (ret != 100) {
            showFancyMessage(tr("Search Device Failed,Fail number:") + QString::number(ret));
            return;
        }
        if (!member.isArray())
            return;
        for (Json::ArrayIndex i = 0; i < member.size(); ++i) {
            const Json::Value &d = member[i];
            const QString mode = jsonText(d, "MonMode");
            // The mode is mapped to the protocol names the dialog knows: TCP becomes NETIP, UDP
            // becomes ONVIF, and anything else is kept as it came.
            const QString protocol = mode == QLatin1String("TCP") ? QStringLiteral("NETIP")
                : mode == QLatin1String("UDP")                    ? QStringLiteral("ONVIF")
                                                                  : mode;
            const int row = int(i);
            m_source->insertRow(row);
            m_source->setItem(row, 0, cell(row + 1));
            QTableWidgetItem *host = cell(jsonText(d, "HostName"));
            host->setData(RoleSerial, jsonText(d, "SN"));
            host->setData(RoleProtocol, protocol);
            m_source->setItem(row, 1, host);
            m_source->setItem(row, 2, cell(hostIpText(jsonText(d, "HostIP"))));
            m_source->setItem(row, 3, cell(jsonInt(d, "TCPPort")));
            m_source->setItem(row, 4, cell(jsonText(d, "MAC")));
        }
    } else if (name == QLatin1String("SystemInfo")) {
        if (ret != 100) {
            showFancyMessage(tr("Get Digital Channel Number Failed,Fail number:") + QString::number(ret));
            return;
        }
        // The box's slots; a count the device cannot mean is not taken.
        const int count = qBound(0, member.isObject() ? jsonInt(member, "DigChannel") : 0, 4096);
        // All cells go, so a slot that has since been emptied does not keep old data. Each slot is
        // then asked for on its own: a count of 16 sends requests for [0] to [15].
        m_dest->clearContents();
        m_dest->setRowCount(count);
        for (int j = 0; j < count; ++j)
            requestJsonConfig(QLatin1String(kEntryPrefix) + QString::number(j) + QLatin1Char(']'), 1042, kSmallReply);
    } else if (name.startsWith(QLatin1String(kEntryPrefix))) {
        if (ret != 100) {
            showFancyMessage(tr("Get Digital Channel Number Failed,Fail number:") + QString::number(ret));
            return;
        }
        // The slot number is taken from between the brackets: "NetWork.AIBoxDeviceConnInfo.[12]"
        // has them at 28 and 31, so mid(29, 2) gives 12.
        const int open = int(name.indexOf(QLatin1Char('[')));
        const int close = int(name.indexOf(QLatin1Char(']')));
        bool ok = false;
        const int n = name.mid(open + 1, close - open - 1).toInt(&ok);
        // The table may have been resized since this entry was requested, so the number is checked
        // against the present rows.
        if (!ok || n < 0 || n >= m_dest->rowCount())
            return;
        const Json::Value info = member.isObject() ? member["DevInfo"] : Json::Value();
        // A missing "Enable" is null, which converts to false, so the slot counts as empty.
        const bool enable
            = info.isObject() && info["Enable"].isConvertibleTo(Json::booleanValue) && info["Enable"].asBool();
        // An entry that is not enabled gets its number only. An absent or empty address cell is
        // what marks a slot as free for Add, EditDevice, Delete and the status poll.
        m_dest->setItem(n, 0, cell(n + 1));
        if (enable) {
            QTableWidgetItem *ip = cell(jsonText(info, "IPAddress"));
            // Values without a column travel on the address cell, where EditDevice finds them
            // again.
            ip->setData(RoleSerial, jsonText(info, "SerialNo"));
            ip->setData(RoleMac, jsonText(info, "MacAddr"));
            ip->setData(RoleChannel, jsonInt(info, "Channel"));
            ip->setData(RoleUser, jsonText(info, "UserName"));
            ip->setData(RolePassword, jsonText(info, "PassWord"));
            m_dest->setItem(n, 1, ip);
            m_dest->setItem(n, 2, cell(jsonInt(info, "Port")));
            m_dest->setItem(n, 3, cell(jsonText(info, "ConfName")));
            m_dest->setItem(n, 5, cell(jsonText(info, "Protocol")));
        }
    } else if (name == QLatin1String("NetWork.AIBoxDeviceStatus")) {
        if (!member.isArray())
            return;
        // Element k of the array belongs to slot k; a longer array or a longer table is cut to the
        // shorter of the two.
        const int rows = std::min(int(member.size()), m_dest->rowCount());
        for (int k = 0; k < rows; ++k) {
            const QTableWidgetItem *ip = m_dest->item(k, 1);
            // A free slot shows no state. If an entry arrives after the poll, its state appears
            // with the next one.
            const bool free = !ip || ip->text().isEmpty();
            m_dest->setItem(k, 4, cell(free ? QString() : statusText(jsonText(member[Json::ArrayIndex(k)], "Status"))));
        }
    } else if (name == QLatin1String("SystemFunction")) {
        if (ret == 100) {
            const Json::Value other = member.isObject() ? member["OtherFunction"] : Json::Value();
            // A missing member becomes null and reads as false, so a box that does not report the
            // function counts as not supporting it.
            const Json::Value support = other.isObject() ? other["SupportAIBox"] : Json::Value();
            Q_EMIT sigIsAIBoxEnable(support.isConvertibleTo(Json::booleanValue) && support.asBool());
        } else {
            showFancyMessage(tr("Get AIBox Enable Failed,Fail number:") + QString::number(ret));
            Q_EMIT sigIsAIBoxEnable(false);
        }
    }
}

// Claims the answer to one of the page's writes. The tables are not changed by the write itself: a
// successful one triggers a reload, a failed one only shows the error.
void CAIBox::slotSetResult(long, int, int nConfigType, const char *config, int, int result)
{
    if (nConfigType != kJsonCommand || !config)
        return;
    const auto found = m_pending.find(config);
    if (found == m_pending.end() || !found->second.write)
        return;
    Pending &pending = retire(std::move(found->second));
    m_pending.erase(found);
    if (!isVisible())
        return;
    if (result < 0) {
        showFancyMessage(CGlobalLogic::errorText(result));
        return;
    }
    // SystemInfo starts the full reload, which brings in the slot just written along with the
    // others.
    if (requestName(*pending.record).startsWith(QLatin1String(kEntryPrefix)))
        requestJsonConfig(QStringLiteral("SystemInfo"), 1020, kSmallReply);
}

// Builds the JSON text of one slot's entry under "DevInfo". With `enable` false the numbers become
// 0 and the type texts empty, whatever was passed, but address, names and password are written as
// given, so a clearing caller passes them empty.
QByteArray CAIBox::entryText(bool enable, const QString &ip, int port, int channel, const QString &protocol,
    const QString &userName, const QString &password, const QString &name, const QString &mac,
    const QString &serial) const
{
    Json::Value info(Json::objectValue);
    auto text = [](const QString &s) { return Json::Value(s.toUtf8().toStdString()); };
    info["Channel"] = enable ? channel : 0;
    info["IPAddress"] = text(ip);
    info["ConfName"] = text(name);
    info["Enable"] = enable;
    info["PassWord"] = text(password);
    info["Protocol"] = text(protocol);
    info["StreamType"] = enable ? "MAIN" : "";
    info["MacAddr"] = text(mac);
    info["DevType"] = enable ? "IPC" : "";
    info["UserName"] = text(userName);
    info["MainRtspUrl"] = "";
    info["SerialNo"] = text(serial);
    info["Port"] = enable ? port : 0;
    info["SubRtspUrl"] = "";
    info["Interval"] = enable ? 10 : 0;
    Json::Value root(Json::objectValue);
    root["DevInfo"] = info;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    return QByteArray::fromStdString(Json::writeString(builder, root));
}

void CAIBox::Add()
{
    if (m_source->currentRow() < 0) {
        showFancyMessage(tr("Please Choose data First"));
        return;
    }
    addFromSourceRow(m_source->currentRow());
}

void CAIBox::SourceCellDoubleClick(int row, int)
{
    addFromSourceRow(row);
}

// Shared by the Add button and a double click. The destination row is the slot number on the
// device, so the user must have picked a free row there first.
void CAIBox::addFromSourceRow(int row)
{
    const int slot = m_dest->currentRow();
    if (slot < 0) {
        showFancyMessage(tr("Please Choose the Place of adding"));
        return;
    }
    const QTableWidgetItem *used = m_dest->item(slot, 1);
    if (used && !used->text().isEmpty()) {
        showFancyMessage(tr("Please Choose Empty Item"));
        return;
    }
    auto text = [this, row](int column) {
        const QTableWidgetItem *item = m_source->item(row, column);
        return item ? item->text() : QString();
    };
    // Everything needed later is copied before the dialog opens: while exec runs its event loop,
    // an answer may refill a table and delete its items, so no item pointer is used afterwards.
    const QTableWidgetItem *nameItem = m_source->item(row, 1);
    const QString name = text(1);
    const QString serial = nameItem ? nameItem->data(RoleSerial).toString() : QString();
    const QString protocol = nameItem ? nameItem->data(RoleProtocol).toString() : QString();
    const QString address = text(2);
    const int port = text(3).toInt();
    const QString mac = text(4);

    CAIBoxConfigDlg dialog;
    dialog.setWindowTitle(tr("Add Device"));
    dialog.setDeviceInfo(address, protocol, port);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Checked after the dialog, since the user may have changed the address or port in it.
    if (!isAddressFree(dialog.ip(), dialog.port())) {
        showFancyMessage(tr("Device had been existed"));
        return;
    }
    saveJsonConfig(entryText(true, dialog.ip(), dialog.port(), dialog.channel(), dialog.protocol(), dialog.userName(),
                       dialog.password(), name, mac, serial),
        1040, QLatin1String(kEntryPrefix) + QString::number(slot) + QLatin1Char(']'));
}

// Rewrites an occupied slot with the dialog's values, keeping its name, serial number and MAC
// address, which the dialog does not offer.
void CAIBox::EditDevice()
{
    const int row = m_dest->currentRow();
    if (row < 0) {
        showFancyMessage(tr("Please Choose Edit Item First"));
        return;
    }
    const QTableWidgetItem *ip = m_dest->item(row, 1);
    if (!ip || ip->text().isEmpty()) {
        showFancyMessage(tr("Please Choose Not Empty Item"));
        return;
    }
    auto text = [this, row](int column) {
        const QTableWidgetItem *item = m_dest->item(row, column);
        return item ? item->text() : QString();
    };
    CAIBoxConfigDlg dialog;
    dialog.setWindowTitle(tr("Edit Device"));
    dialog.setDeviceInfo(ip->text(), text(5), text(2).toInt(), ip->data(RoleChannel).toInt(),
        ip->data(RoleUser).toString(), ip->data(RolePassword).toString());
    // Read before exec for the same reason as in addFromSourceRow: `ip` may be deleted while the
    // dialog is open.
    const QString serial = ip->data(RoleSerial).toString();
    const QString mac = ip->data(RoleMac).toString();
    const QString name = text(3);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The row being edited is skipped, or saving it with its address unchanged would count as a
    // duplicate of itself.
    if (!isAddressFree(dialog.ip(), dialog.port(), row)) {
        showFancyMessage(tr("Device had been existed"));
        return;
    }
    saveJsonConfig(entryText(true, dialog.ip(), dialog.port(), dialog.channel(), dialog.protocol(), dialog.userName(),
                       dialog.password(), name, mac, serial),
        1040, QLatin1String(kEntryPrefix) + QString::number(row) + QLatin1Char(']'));
}

// Clears a slot by writing a disabled, empty entry over it; the slot itself remains. The row
// empties once the write is answered and the reload has run.
void CAIBox::Delete()
{
    const int row = m_dest->currentRow();
    if (row < 0) {
        showFancyMessage(tr("Please Choose Delete Item First"));
        return;
    }
    const QTableWidgetItem *ip = m_dest->item(row, 1);
    if (!ip || ip->text().isEmpty()) {
        showFancyMessage(tr("This Item Is Empty,don't need to delete"));
        return;
    }
    saveJsonConfig(entryText(false, QString(), 0, 0, QString(), QString(), QString(), QString(), QString(), QString()),
        1040, QLatin1String(kEntryPrefix) + QString::number(row) + QLatin1Char(']'));
}

bool CAIBox::isAddressFree(const QString &address, int port, int skipRow) const
{
    for (int row = 0; row < m_dest->rowCount(); ++row) {
        if (row == skipRow)
            continue;
        const QTableWidgetItem *ip = m_dest->item(row, 1);
        const QTableWidgetItem *p = m_dest->item(row, 2);
        if (ip && !ip->text().isEmpty() && ip->text() == address && p && p->text().toInt() == port)
            return false;
    }
    return true;
}
