/*
 * Runs a ping in two stages. setPingAddress() sends the target to the device, and only the
 * successful answer in onDeviceConfigSaved() leads to startPing(), which registers a token and
 * requests the results. onUploadData() counts each result under the mutex and emits a text line,
 * which updateTextLog() appends on the page's thread together with fresh statistics. stopPing()
 * gives the token back before it asks the device to stop.
 */
#include "CNetworkTools.h"

#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "core/CMainIni.h"
#include "platform/CIniFile.h"
#include "ui/FancyMessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextCursor>

#include <cstring>

namespace {

// Command 352 sets the address and 353 carries the results; onDeviceConfigSaved() tells their
// answers apart by these numbers.
constexpr int kSetPingAddress = 352;
constexpr int kPingUpload = 353;

// The UTF-8 bytes of text, at most `limit`, never ending inside a sequence.
QByteArray cutUtf8(const QString &text, int limit)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= limit)
        return bytes;
    // bytes[end] is the first byte to be dropped. While it is a continuation byte (binary
    // 10xxxxxx), the cut would split a character, so it moves back. With limit 4, "abcé" is 61 62
    // 63 C3 A9: A9 moves the cut to 3, C3 is a lead byte, and "abc" remains.
    int end = limit;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}

} // namespace

CNetworkTools::CNetworkTools(QWidget *parent)
    : CNetDetectBaseWidget(parent)
{
    setObjectName(QStringLiteral("CNetworkTools"));
    std::memset(m_addressBuffer, 0, sizeof(m_addressBuffer));
    resize(672, 504);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(60, 10, 60, 30);
    grid->setVerticalSpacing(10);
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("textEdit"));
    m_log->setReadOnly(true);
    grid->addWidget(m_log, 0, 0);

    auto *stats = new QGridLayout;
    stats->setHorizontalSpacing(15);
    stats->setVerticalSpacing(30);
    stats->setContentsMargins(60, 0, 60, 0);
    // Places a caption and its value label side by side and returns the value label. The object
    // names matter, as statLabel() finds the labels by them.
    auto addStat
        = [this, stats](int row, int column, const char *labelName, const QString &text, const char *valueName) {
              auto *label = new QLabel(text, this);
              label->setObjectName(QLatin1String(labelName));
              auto *value = new QLabel(QStringLiteral("TextLabel"), this);
              value->setObjectName(QLatin1String(valueName));
              stats->addWidget(label, row, column);
              stats->addWidget(value, row, column + 1);
              return value;
          };
    m_recv = addStat(0, 0, "label_3", tr("Packets Recv"), "labelPacketRecv");
    m_loss = addStat(1, 0, "label", tr("Packets Loss"), "labelPacketLoss");
    m_lossRate = addStat(2, 0, "label_5", tr("Packet loss rate"), "labelPacketLossRate");
    stats->addItem(new QSpacerItem(221, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    m_minResponse = addStat(0, 3, "label_7", tr("Minimum response time"), "labelMinResponse");
    m_avgResponse = addStat(1, 3, "label_9", tr("Average response time"), "labelAverageResponse");
    m_maxResponse = addStat(2, 3, "label_12", tr("Maximum response time"), "labelMaxResponse");
    grid->addLayout(stats, 1, 0);

    auto *pingRow = new QHBoxLayout;
    pingRow->setContentsMargins(40, 0, 40, 0);
    auto *pingLabel = new QLabel(QStringLiteral("Ping"), this);
    pingLabel->setObjectName(QStringLiteral("label_2"));
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("lineEdit"));
    m_btnStart = new QPushButton(tr("Start"), this);
    m_btnPingGateway = new QPushButton(tr("Ping Gateway"), this);
    for (QPushButton *button : { m_btnStart, m_btnPingGateway }) {
        button->setMinimumWidth(80);
        button->setObjectName(QStringLiteral("CommonToolButton"));
    }
    pingRow->addWidget(pingLabel);
    pingRow->addWidget(m_address);
    pingRow->addWidget(m_btnStart);
    pingRow->addWidget(m_btnPingGateway);
    grid->addLayout(pingRow, 2, 0);

    connect(m_btnStart, &QPushButton::clicked, this, &CNetworkTools::on_btnStart_clicked);
    connect(m_btnPingGateway, &QPushButton::clicked, this, &CNetworkTools::on_btnPingGateway_clicked);
    // Queued, so that updateTextLog() touches the widgets on the page's thread although the
    // results arrive on another.
    connect(this, &CNetworkTools::updateTextLogSignal, this, &CNetworkTools::updateTextLog, Qt::QueuedConnection);
    connect(CGlobalLogic::Instance(), &CGlobalLogic::deviceConfigSaved, this, &CNetworkTools::onDeviceConfigSaved);
    // Must come last: it writes to the address field, the log and all six value labels, replacing
    // their placeholder text.
    initPage();
}

CNetworkTools::~CNetworkTools()
{
    // Leave the registry first: once remove() returns no result reaches us.
    if (m_token) {
        CUploadTokenRegistry::remove(m_token);
        m_token = 0;
    }
    // stopPing() uses the buttons, which still exist here because Qt deletes child widgets only
    // after this body has run.
    if (m_running)
        stopPing();
}

QString CNetworkTools::defaultPingHost()
{
    return CIniFile(CMainIni::appConfigPath())
        .String(QStringLiteral("NetDetect/PingHost"), QStringLiteral("www.example.com"));
}

QLabel *CNetworkTools::statLabel(const QString &objectName) const
{
    // Searches nested children too and returns null for an unknown name.
    return findChild<QLabel *>(objectName);
}

void CNetworkTools::showPage() { }

void CNetworkTools::initPage()
{
    {
        // Released before refreshStatistics(), which locks the same mutex.
        QMutexLocker locker(&m_mutex);
        m_received = m_lost = m_maximum = m_minimum = m_total = 0;
    }
    // startPing() comes through here as well, so the field returns to the default host when a ping
    // begins.
    m_address->setText(defaultPingHost());
    m_log->clear();
    refreshStatistics();
}

void CNetworkTools::clearPage()
{
    if (m_running)
        stopPing();
}

void CNetworkTools::setPingTarget(const QString &address, const QString &gateway)
{
    m_pingAddress = address;
    m_address->setText(address);
    m_gateway = gateway;
}

void CNetworkTools::on_btnStart_clicked()
{
    // The button is a toggle: during a ping it stops, otherwise it sends the address from the
    // field. The ping itself starts later, when the device has confirmed the address.
    if (m_running) {
        stopPing();
        m_running = false;
        m_btnStart->setText(tr("Start"));
        return;
    }
    m_pingAddress = m_address->text();
    setPingAddress(m_pingAddress);
}

void CNetworkTools::on_btnPingGateway_clicked()
{
    setPingAddress(m_gateway);
}

void CNetworkTools::setPingAddress(const QString &address)
{
    std::memset(m_addressBuffer, 0, sizeof(m_addressBuffer));
    // One byte is left free, so at most 127 bytes are copied and the cleared buffer stays
    // zero-terminated.
    const QByteArray bytes = cutUtf8(address, int(sizeof(m_addressBuffer)) - 1);
    std::memcpy(m_addressBuffer, bytes.constData(), size_t(bytes.size()));
    const int size = int(sizeof(m_addressBuffer));
    // The library gets the copy held by the request book, not the member buffer, because it works
    // on it until the answer comes.
    char *copy = requests()->addWrite(m_lDeviceID, -1, kSetPingAddress, m_addressBuffer, size);
    // A call refused at once brings no answer, so the entry is taken out here, under the same
    // device, channel and command it was added with.
    if (CGlobalLogic::Instance()->setDeviceConfig(m_lDeviceID, -1, kSetPingAddress, copy, size) <= 0)
        requests()->takeWrite(m_lDeviceID, -1, kSetPingAddress);
}

void CNetworkTools::onDeviceConfigSaved(long lDeviceID, int nChannel, int nConfigType, int nResult)
{
    if (nConfigType != kSetPingAddress && nConfigType != kPingUpload)
        return;
    // Taken before the visibility test, so a hidden page also clears its entry; the unique_ptr
    // frees the copy on every way out.
    const std::unique_ptr<char[]> copy = requests()->takeWrite(lDeviceID, nChannel, nConfigType);
    if (!copy || !isVisible())
        return; // not this page's write, or nobody to show it to
    if (nConfigType == kSetPingAddress) {
        if (nResult > 0) {
            // The library writes the address it used back (the gateway for an
            // empty one).
            std::memcpy(m_addressBuffer, copy.get(), sizeof(m_addressBuffer));
            m_addressBuffer[sizeof(m_addressBuffer) - 1] = '\0';
            m_pingAddress = QString::fromUtf8(m_addressBuffer, int(strnlen(m_addressBuffer, sizeof(m_addressBuffer))));
            startPing();
        } else {
            showFancyMessage(tr("Set Ping Address Failed"));
        }
    } else if (nConfigType == kPingUpload && nResult < 0) {
        showFancyMessage(tr("Stop Ping Address Failed"));
    }
}

void CNetworkTools::startPing()
{
    m_btnStart->setText(tr("Stop"));
    m_btnPingGateway->setEnabled(false);
    m_running = true;
    // Zeroes the counters, so the statistics cover this run alone.
    initPage();
    m_log->clear();
    if (!m_pingAddress.isEmpty())
        m_log->appendPlainText(QStringLiteral("ping [%1] 56 bytes data in ICMP packets.").arg(m_pingAddress));
    // The address was needed only for the heading line above; the next run sets it anew from the
    // device's answer.
    m_pingAddress.clear();

    if (!m_token)
        m_token = CUploadTokenRegistry::add(this);
    requestUploadStart(kPingUpload, "ping", m_token);
}

void CNetworkTools::stopPing()
{
    m_running = false;
    m_btnStart->setText(tr("Start"));
    m_btnPingGateway->setEnabled(true);
    // Results still on their way are dropped from here on.
    if (m_token) {
        CUploadTokenRegistry::remove(m_token);
        m_token = 0;
    }
    requestUploadStop(kPingUpload, "ping");
}

void CNetworkTools::onUploadData(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject object = document.object();
    const int ret = object.value(QStringLiteral("Ret")).toInt();
    const int time = object.value(QStringLiteral("time")).toInt();
    const QString realIp = object.value(QStringLiteral("realIP")).toString();
    int received = 0;
    {
        QMutexLocker locker(&m_mutex);
        if (m_bClose)
            return;
        // A missing "Ret" reads as 0 and counts as a lost packet.
        if (ret <= 0)
            ++m_lost;
        // Counts every result, timeouts included. It therefore serves as the sequence number and
        // as the divisor for the loss rate and the average.
        received = ++m_received;
        m_total += time;
        // A minimum of 0 means none has been recorded yet; without this test no positive time
        // could ever replace it.
        if (m_minimum == 0)
            m_minimum = time;
        if (time < m_minimum)
            m_minimum = time;
        if (time > m_maximum)
            m_maximum = time;
    }
    // The size and ttl are fixed text; only address, count and time come from the results. Count 7
    // with time 12 gives "seq= 7 ttl=63 time=12.000 ms", the count being padded to two places.
    const QString line = ret > 0
        ? QStringLiteral("64 bytes from %1:seq=%2 ttl=63 time=%3.000 ms").arg(realIp).arg(received, 2).arg(time)
        : tr("Response Time Out");
    // Emitted after the mutex is released, with the count captured under it, so the line keeps its
    // own number if another result follows.
    Q_EMIT updateTextLogSignal(line);
}

void CNetworkTools::updateTextLog(const QString &line)
{
    refreshStatistics();
    m_log->appendPlainText(line);
    // Moving the cursor to the end scrolls the log to the newest line.
    m_log->moveCursor(QTextCursor::End);
}

void CNetworkTools::refreshStatistics()
{
    int received, lost, maximum, minimum, total;
    {
        QMutexLocker locker(&m_mutex);
        received = m_received;
        lost = m_lost;
        maximum = m_maximum;
        minimum = m_minimum;
        total = m_total;
    }
    m_recv->setText(QStringLiteral("%1").arg(received));
    m_loss->setText(QStringLiteral("%1").arg(lost));
    // Guards the divisions before the first result. Both round down: 1 lost of 3 shows 33 %, and a
    // total of 50 ms over 3 results shows 16 ms.
    if (received != 0) {
        m_lossRate->setText(QStringLiteral("%1 %").arg(lost * 100 / received));
        m_avgResponse->setText(QStringLiteral("%1 ms").arg(total / received));
    } else {
        m_lossRate->setText(QStringLiteral("0"));
        m_avgResponse->setText(QStringLiteral("0"));
    }
    m_maxResponse->setText(QStringLiteral("%1 ms").arg(maximum));
    m_minResponse->setText(QStringLiteral("%1 ms").arg(minimum));
}
