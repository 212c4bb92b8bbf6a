/*
 * Shows the device's live network rates. startUpload() registers the page for a token and requests
 * the samples; onUploadData() parses each one, stores the two rates under the mutex and emits a
 * queued signal, on which onUpdateTableData() refreshes table, labels and curve. stopUpload()
 * reverses this, and m_running keeps start and stop paired whether the page is hidden, cleared or
 * destroyed.
 */
#include "CNetTrafficDetection.h"

#include "CNetTrafficDataWidget.h"
#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "logs/LogPageKit.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutexLocker>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>

#include <cstring>

namespace {

constexpr int kTrafficUpload = 354;

// Builds a one pixel wide coloured line to stand beside a rate label. The two calls use the
// colours of the curves, green for transmit and orange for receive, so the lines serve as the
// legend and must change together with paintEvent() of the curve widget.
QFrame *rateLine(QWidget *parent, const char *name, const char *style)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMinimumSize(1, 0);
    line->setMaximumSize(1, 16777215);
    line->setStyleSheet(QLatin1String(style));
    return line;
}

} // namespace

CNetTrafficDetection::CNetTrafficDetection(QWidget *parent)
    : CNetDetectBaseWidget(parent)
{
    setObjectName(QStringLiteral("CNetTrafficDetection"));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(40, 10, 40, 30);

    auto *dataWidget = new QWidget(this);
    dataWidget->setObjectName(QStringLiteral("dataWidget"));
    dataWidget->setMinimumSize(520, 300);
    dataWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *curveLayout = new QHBoxLayout(dataWidget);
    curveLayout->setContentsMargins(0, 0, 0, 0);
    m_curve = new CNetTrafficDataWidget(dataWidget);
    curveLayout->addWidget(m_curve);
    grid->addWidget(dataWidget, 0, 0);

    auto *rates = new QHBoxLayout;
    rates->setObjectName(QStringLiteral("horizontalLayout"));
    rates->setSpacing(6);
    rates->setContentsMargins(40, rates->contentsMargins().top(), 40, 20);
    auto *port = new QLabel(QStringLiteral("LAN1"), this);
    port->setObjectName(QStringLiteral("label"));
    rates->addWidget(port);
    rates->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *sendText = new QLabel(tr("Trans Rate:"), this);
    sendText->setObjectName(QStringLiteral("label_2"));
    rates->addWidget(sendText);
    m_sendRate = new QLabel(QStringLiteral("0"), this);
    m_sendRate->setObjectName(QStringLiteral("labelSendRate"));
    rates->addWidget(m_sendRate);
    rates->addWidget(rateLine(this, "lineSend", "color: rgb(0, 255, 0);\nbackground-color: rgb(0, 255, 0);"));
    rates->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *recvText = new QLabel(tr("Receive Rate:"), this);
    recvText->setObjectName(QStringLiteral("label_3"));
    rates->addWidget(recvText);
    m_recvRate = new QLabel(QStringLiteral("0"), this);
    m_recvRate->setObjectName(QStringLiteral("labelRecvRate"));
    rates->addWidget(m_recvRate);
    rates->addWidget(rateLine(this, "lineRecv", "background-color: rgb(255, 153, 0);"));
    grid->addLayout(rates, 1, 0);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_table->setFixedHeight(scaledPixels(80));
    grid->addWidget(m_table, 2, 0);
    m_model = new QStandardItemModel(1, 3, this);
    m_model->setHorizontalHeaderLabels({ tr("Network Port"), tr("Trans Rate"), tr("Receive Rate") });
    m_model->setItem(0, 0, LogPageKit::centred(QStringLiteral("LAN1")));
    m_table->setModel(m_model);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    // The signal is emitted while m_mutex is held, and its slot locks m_mutex again. The queued
    // connection lets the slot run later from the event loop, on the page's own thread, where
    // widgets may be touched.
    connect(this, &CNetTrafficDetection::updateTableData, this, &CNetTrafficDetection::onUpdateTableData,
        Qt::QueuedConnection);
    connect(
        CGlobalLogic::Instance(), &CGlobalLogic::deviceConfigSaved, this, &CNetTrafficDetection::onDeviceConfigSaved);
}

CNetTrafficDetection::~CNetTrafficDetection()
{
    // The token goes first so that no sample is delivered to a page being torn down. stopUpload()
    // then finds m_token at 0 and only sends the stop request.
    if (m_token) {
        CUploadTokenRegistry::remove(m_token);
        m_token = 0;
    }
    if (m_running)
        stopUpload();
}

void CNetTrafficDetection::showPage()
{
    // The curve restarts at each showing, even if the upload is already running; this also brings
    // its unit back to 800.
    m_curve->clearData();
    if (!m_running)
        startUpload();
}

void CNetTrafficDetection::initPage()
{
    {
        // The lock ends with this block because refreshRates() takes the same mutex.
        QMutexLocker locker(&m_mutex);
        m_transmitRate = 0;
        m_receiveRate = 0;
    }
    refreshRates();
}

void CNetTrafficDetection::clearPage()
{
    if (m_running)
        stopUpload();
}

void CNetTrafficDetection::hideEvent(QHideEvent *event)
{
    CNetDetectBaseWidget::hideEvent(event);
    // clearPage() may have stopped the upload already; the flag keeps a second stop request from
    // going out.
    if (m_running)
        stopUpload();
}

void CNetTrafficDetection::startUpload()
{
    // Set before the request, since onUpdateTableData() ignores samples while the flag is false.
    m_running = true;
    initPage();
    if (!m_token)
        m_token = CUploadTokenRegistry::add(this);
    requestUploadStart(kTrafficUpload, "netflow", m_token);
}

void CNetTrafficDetection::stopUpload()
{
    // Updates already queued when the upload stops still arrive; with the flag down they are
    // dropped.
    m_running = false;
    if (m_token) {
        CUploadTokenRegistry::remove(m_token);
        m_token = 0;
    }
    requestUploadStop(kTrafficUpload, "netflow");
}

void CNetTrafficDetection::onDeviceConfigSaved(long lDeviceID, int nChannel, int nConfigType, int nResult)
{
    // The type is compared first, so takeWrite() never removes an entry that belongs to another
    // command.
    if (nConfigType != kTrafficUpload || !requests()->takeWrite(lDeviceID, nChannel, nConfigType))
        return; // not this page's stop
    if (nResult < 1)
        showFancyMessage(tr("Stop Net Traffic Data Failed"));
}

void CNetTrafficDetection::onUploadData(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject object = document.object();
    // toInt() yields 0 for a missing or non-numeric "Ret", so such a sample is dropped like a
    // failed one.
    if (object.value(QStringLiteral("Ret")).toInt() <= 0)
        return;
    // Going through QVariant accepts a rate sent as a number or as a numeric string; a missing one
    // becomes 0.
    const qint64 receive = object.value(QStringLiteral("RecvRate")).toVariant().toLongLong();
    const qint64 transmit = object.value(QStringLiteral("TransRate")).toVariant().toLongLong();
    QMutexLocker locker(&m_mutex);
    if (m_bClose)
        return;
    // The low 32 bits of the product, as the device's tools read it.
    m_receiveRate = static_cast<int>(static_cast<quint32>(static_cast<quint64>(receive) * 8u));
    m_transmitRate = static_cast<int>(static_cast<quint32>(static_cast<quint64>(transmit) * 8u));
    Q_EMIT updateTableData(0);
}

void CNetTrafficDetection::onUpdateTableData(int nIndex)
{
    if (!m_running)
        return;
    int transmit = 0;
    int receive = 0;
    {
        // The signal carries no rates: the slot copies the latest pair and releases the mutex
        // before the slower widget work. If two samples arrive before it runs, both calls show the
        // newer one.
        QMutexLocker locker(&m_mutex);
        transmit = m_transmitRate;
        receive = m_receiveRate;
    }
    m_model->setItem(nIndex, 1, LogPageKit::centred(formatRate(transmit)));
    m_model->setItem(nIndex, 2, LogPageKit::centred(formatRate(receive)));
    m_curve->addData(receive, transmit);
    m_sendRate->setText(formatRate(transmit));
    m_recvRate->setText(formatRate(receive));
}

// Shows the stored rates like onUpdateTableData(), but adds no point to the curve and works while
// the upload is stopped, as initPage() needs for its reset to zero.
void CNetTrafficDetection::refreshRates()
{
    int transmit = 0;
    int receive = 0;
    {
        QMutexLocker locker(&m_mutex);
        transmit = m_transmitRate;
        receive = m_receiveRate;
    }
    m_sendRate->setText(formatRate(transmit));
    m_recvRate->setText(formatRate(receive));
    m_model->setItem(0, 1, LogPageKit::centred(formatRate(transmit)));
    m_model->setItem(0, 2, LogPageKit::centred(formatRate(receive)));
}

QString CNetTrafficDetection::formatRate(int v)
{
    // Both limits are exclusive: 1572864 gives "1.50 Mb/s", 1048576 still gives "1024 Kbits/s" and
    // 1024 gives "1024 bit/s". Kbits are cut to whole numbers, so 8000 shows as 7.
    if (v > 1048576)
        return QStringLiteral("%1 Mb/s").arg(double(v) / 1048576.0, 0, 'f', 2);
    if (v > 1024)
        return QStringLiteral("%1 Kbits/s").arg(v / 1024);
    return QStringLiteral("%1 bit/s").arg(v);
}

void CNetTrafficDetection::resizeEvent(QResizeEvent *event)
{
    CNetDetectBaseWidget::resizeEvent(event);
    const int a = m_table->width() / 3;
    // The columns together stay at least 2 pixels narrower than the table: at width 600 they take
    // 198 + 200 + 200.
    m_table->setColumnWidth(0, a - 2);
    m_table->setColumnWidth(1, a);
    m_table->setColumnWidth(2, a);
}
