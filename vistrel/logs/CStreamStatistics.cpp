/*
 * Polls one device every second for the bit rates of its channels and shows them as a table and a
 * curve. Choosing a device resets the figures, sends a first request and starts the timer. Each
 * request is a heap record that m_sent tracks until onGetConfig() receives the same pointer,
 * passes the JSON answer to DealWithJsonValue() and frees it. Hiding the dialog stops the polling;
 * an answer that arrives afterwards is freed without being shown.
 */
#include "CStreamStatistics.h"

#include "CStreamDataWidget.h"
#include "DropLogText.h"
#include "core/CGlobalLogic.h"
#include "logs/LogPageKit.h"
#include "tesralink/TesraLink.h"
#include "tesralink/TesraLinkDiagnostics.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutexLocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimerEvent>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kJsonConfig = 362;
constexpr int kReplySize = 65536;
constexpr int kWorkStateCode = 1020;
const char kWorkState[] = "WorkState";

// Decides which devices loadDevices() offers: a positive login handle and one of four vendor
// numbers are both required.
bool makerDevice(const Tesra_DeviceInfo &info)
{
    return info.LoginHandle > 0 && (info.Vendor == 0 || info.Vendor == 8 || info.Vendor == 9 || info.Vendor == 10);
}

} // namespace

CStreamStatistics::CStreamStatistics(QWidget *parent)
    : CDialogWidget(parent, tr("Stream Statistics"))
{
    setObjectName(QStringLiteral("CStreamStatistics"));
    // Two groups of three columns side by side: the first half of the channels goes to columns 0
    // to 2, the second half to 3 to 5.
    m_model = new QStandardItemModel(0, 6, this);
    m_model->setHorizontalHeaderLabels({ tr("Channel"), QStringLiteral("Kb/s"), QStringLiteral("MB/H"), tr("Channel"),
        QStringLiteral("Kb/s"), QStringLiteral("MB/H") });

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("BoxDialog"));
    box->setFixedSize(scaledPixels(650), scaledPixels(500));
    contentLayout()->addWidget(box);
    auto *grid = new QGridLayout(box);
    grid->setObjectName(QStringLiteral("mainGridLayout"));
    grid->setSpacing(6);
    const int margin = scaledPixels(10);
    grid->setContentsMargins(margin, margin, margin, margin);
    auto *label = new QLabel(tr("Device"), box);
    label->setObjectName(QStringLiteral("label"));
    grid->addWidget(label, 0, 0);
    m_comboDevice = new QComboBox(box);
    m_comboDevice->setObjectName(QStringLiteral("comboBoxDevice"));
    m_comboDevice->setFixedSize(scaledPixels(200), scaledPixels(25));
    grid->addWidget(m_comboDevice, 0, 1);
    grid->setColumnStretch(2, 1);

    m_tabs = new QTabWidget(box);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    auto *tabLayout = new QGridLayout(tab);
    m_table = new QTableView(tab);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setModel(m_model);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabLayout->addWidget(m_table, 0, 0);
    m_tabs->addTab(tab, tr("BitRate Statistics"));

    auto *tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("tab_2"));
    auto *tab2Layout = new QGridLayout(tab2);
    auto *channelLabel = new QLabel(tr("Channel"), tab2);
    channelLabel->setObjectName(QStringLiteral("label_2"));
    tab2Layout->addWidget(channelLabel, 0, 0);
    m_comboChannel = new QComboBox(tab2);
    m_comboChannel->setObjectName(QStringLiteral("comboBoxChannel"));
    m_comboChannel->setFixedSize(scaledPixels(100), scaledPixels(25));
    tab2Layout->addWidget(m_comboChannel, 0, 1);
    tab2Layout->setColumnStretch(2, 1);
    m_curve = new CStreamDataWidget(tab2);
    m_curve->setObjectName(QStringLiteral("dateWidget"));
    tab2Layout->addWidget(m_curve, 1, 0, 1, 3);
    tab2Layout->setRowStretch(1, 1);
    m_tabs->addTab(tab2, tr("Waveform graph"));
    m_tabs->setCurrentIndex(0);
    grid->addWidget(m_tabs, 1, 0, 1, 3);

    // Connected last, because the slots use the model, both boxes and the curve, which must exist
    // by then.
    connect(closeButton(), &QToolButton::clicked, this, &CStreamStatistics::resetStatistics);
    connect(m_comboDevice, qOverload<int>(&QComboBox::currentIndexChanged), this, &CStreamStatistics::onDeviceChanged);
    connect(m_comboChannel, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CStreamStatistics::onDeviceChannelChanged);
    // This signal also carries answers to requests of others, so onGetConfig() has to pick out its
    // own.
    connect(CGlobalLogic::Instance(), &CGlobalLogic::deviceConfigUpdated, this, &CStreamStatistics::onGetConfig);
}

CStreamStatistics::~CStreamStatistics()
{
    stopTimer();
    // Requests still under way stay allocated: the library may yet fill them.
}

void CStreamStatistics::release(Tesra_JsonConfigInfo *record)
{
    // Answer comes from new[] in requestWorkState() and must go before the record that holds its
    // only pointer.
    delete[] record->Answer;
    delete record;
}

void CStreamStatistics::loadDevices(long device)
{
    resetStatistics();
    m_comboDevice->clear();
    m_comboChannel->clear();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    for (int more = facade->getFirstDevice(&info, 0); more > 0; more = facade->getNextDevice(&info, 0)) {
        if (!makerDevice(info))
            continue;
        // The first item added to an empty box becomes current, so onDeviceChanged() already runs
        // inside this loop.
        m_comboDevice->addItem(DropLogText::field(info.Name, sizeof(info.Name)), qlonglong(info.DeviceID));
    }
    if (m_comboDevice->count() == 0)
        return;
    // A device that is not in the list falls back to the first entry.
    const int index = m_comboDevice->findData(qlonglong(device));
    m_comboDevice->setCurrentIndex(index >= 0 ? index : 0);
}

void CStreamStatistics::onDeviceChanged(int index)
{
    // Clearing the box reports index -1, which selects nothing.
    if (index < 0)
        return;
    // Must come before m_device is set, since it puts the device, channel count and timer back to
    // their idle values.
    resetStatistics();
    m_device = long(m_comboDevice->itemData(index).toLongLong());
    m_comboChannel->clear();
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    // If the call fails, the count stays 0 from the reset and no channel is listed. The clamp
    // bounds the index used for m_hourly.
    if (CGlobalLogic::Instance()->getDeviceInfo(m_device, &info) > 0)
        m_channelCount = std::clamp(info.AnalogChan + info.DigitalChan, 0, kMaxChannels);
    for (int i = 0; i < m_channelCount; ++i)
        m_comboChannel->addItem(QString::number(i + 1), i);
    m_comboChannel->setCurrentIndex(0);
    m_selectedChannel = 0;
    // Asks at once so that the table does not stay empty until the first tick.
    requestWorkState();
    if (m_timer == -1)
        m_timer = startTimer(1000);
}

void CStreamStatistics::onDeviceChannelChanged(int index)
{
    if (index < 0)
        return;
    // The old samples belong to another channel and would be joined to the new ones.
    m_curve->clearData();
    m_selectedChannel = m_comboChannel->itemData(index).toInt();
}

void CStreamStatistics::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer)
        requestWorkState();
    else
        CDialogWidget::timerEvent(event);
}

void CStreamStatistics::requestWorkState()
{
    auto *record = new Tesra_JsonConfigInfo;
    std::memset(record, 0, sizeof(*record));
    // The parentheses fill the buffer with zeros. The record owns it until release().
    record->Answer = new char[kReplySize]();
    record->AnswerSize = kReplySize;
    record->CommandId = kWorkStateCode;
    std::strcpy(record->Name, kWorkState);
    // Registered before the call, so an answer arriving while the call is still running is
    // recognised.
    m_sent.insert(record);
    if (CGlobalLogic::Instance()->getDeviceConfig(m_device, -1, kJsonConfig, record, int(sizeof(*record)), -1) <= 0) {
        // Not posted: no answer will bring it back.
        m_sent.remove(record);
        release(record);
    }
}

void CStreamStatistics::onGetConfig(long device, int, int command, const char *recordText, int, int result)
{
    if (command != kJsonConfig || !recordText)
        return;
    // Only records this dialog sent are read and freed here; other pages'
    // answers belong to them.
    auto *record = reinterpret_cast<Tesra_JsonConfigInfo *>(const_cast<char *>(recordText));
    // Compares the address only; a record that was not sent from here is not read through this
    // pointer.
    if (!m_sent.contains(record))
        return;
    // Taken out before it is used, so a second signal with the same pointer cannot free it twice.
    m_sent.remove(record);
    const QString name = DropLogText::field(record->Name, sizeof(record->Name));
    // A device chosen earlier may still answer. Such a record fails the comparison with m_device
    // and is just freed, as happens while the dialog is hidden.
    if (isVisible()) {
        if (result < 0) {
            showFancyMessage(CGlobalLogic::errorText(result));
            stopTimer();
        } else if (name == QLatin1String(kWorkState) && device == m_device) {
            // The buffer size bounds the search for the end, so an answer that fills it without a
            // terminator is still read within it; a negative size counts as 0.
            const int size = int(strnlen(record->Answer, size_t(std::max(record->AnswerSize, 0))));
            DealWithJsonValue(QString::fromUtf8(record->Answer, size));
        }
    }
    release(record);
}

int CStreamStatistics::DealWithJsonValue(const QString &text)
{
    QMutexLocker locker(&m_tableLock);
    // Cleared before parsing: an unusable answer leaves an empty table rather than old figures.
    m_model->removeRows(0, m_model->rowCount());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return 0;
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("Ret")).toInt() != 100)
        return 0;
    const QJsonArray states
        = root.value(QLatin1String(kWorkState)).toObject().value(QStringLiteral("ChannelState")).toArray();
    const int n = int(states.size());
    // Five channels give h = 2: channels 1 and 2 go left, 3 to 5 go right in rows 0 to 2. A single
    // channel gives h = 0 and is sent to the left by the extra test below.
    const int h = m_channelCount / 2;
    for (int i = 0; i < n && i < m_channelCount; ++i) {
        const int bitrate = states.at(i).toObject().value(QStringLiteral("Bitrate")).toInt();
        // Turns Kb/s into MB per hour and averages it with the previous figure. A steady 4096
        // means 1800 MB/H and shows 900, 1350, 1575 and so on towards it. The product is 64-bit
        // because rates above about 596000 would overflow an int.
        m_hourly[i] = int(((qint64(bitrate) * 3600) / 1024) / 8) / 2 + m_hourly[i] / 2;
        const QString values[] = { QString::number(i + 1), QString::number(bitrate), QString::number(m_hourly[i]) };
        if (i < h || m_channelCount == 1) {
            m_model->insertRow(i);
            for (int c = 0; c < 3; ++c)
                m_model->setItem(i, c, LogPageKit::centred(values[c]));
        } else {
            const int row = i - h;
            // With an odd count the right half has one row more than the left.
            while (m_model->rowCount() <= row)
                m_model->insertRow(m_model->rowCount());
            for (int c = 0; c < 3; ++c)
                m_model->setItem(row, c + 3, LogPageKit::centred(values[c]));
        }
        if (i == m_selectedChannel)
            m_curve->addData(bitrate);
    }
    return 1;
}

void CStreamStatistics::resetStatistics()
{
    // No channel index equals -1, so nothing feeds the curve until a channel is selected again.
    m_selectedChannel = -1;
    m_device = -1;
    m_channelCount = 0;
    std::fill(std::begin(m_hourly), std::end(m_hourly), 0);
    m_curve->clearData();
    {
        QMutexLocker locker(&m_tableLock);
        m_model->removeRows(0, m_model->rowCount());
    }
    stopTimer();
}

void CStreamStatistics::stopTimer()
{
    // -1 marks that no timer runs, which makes repeated calls harmless.
    if (m_timer != -1) {
        killTimer(m_timer);
        m_timer = -1;
    }
}

void CStreamStatistics::showEvent(QShowEvent *event)
{
    // Dividing by six and taking two pixels off the first column keeps the sum below the table's
    // width: 600 gives 98 and five times 100, 598 in all.
    const int w = m_table->width();
    m_table->setColumnWidth(0, w / 6 - 2);
    for (int c = 1; c < 6; ++c)
        m_table->setColumnWidth(c, w / 6);
    CDialogWidget::showEvent(event);
}

void CStreamStatistics::hideEvent(QHideEvent *event)
{
    // Closed by any means (close button, Escape): nothing polls while hidden.
    stopTimer();
    CDialogWidget::hideEvent(event);
}
