/*
 * Lists for each channel how often and when its device was lost, and lets the operator change the
 * log's Enabled flag and reset ticked channels. showPage requests the log; the answer reaches
 * onGetDevConfig, which copies it into m_log and rebuilds the rows. Results of writes come to
 * onDeviceConfigSaved, which may then request the log again. The signals of CGlobalLogic are
 * shared, so both handlers use the request book to tell this page's answers from others. Row
 * number, channel index and detail button id are the same number throughout.
 */
#include "CNetLostConetLogInfo.h"

#include "CNetLostConetLogDetail.h"
#include "DropLogText.h"
#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "logs/LogPageKit.h"
#include "tesralink/TesraLinkDiagnostics.h"
#include "ui/CItemOperationWidget.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"
#include "ui/TextColumnWidth.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

// Used to read the log and also to write it back with a changed Enabled flag, so both handlers
// check for it.
constexpr int kDropLog = 350;
// Written once for each ticked channel, with that channel's entry as data.
constexpr int kResetLog = 351;
const QString kNone = QStringLiteral("--------");

} // namespace

CNetLostConetLogInfo::CNetLostConetLogInfo(QWidget *parent)
    : CNetDetectBaseWidget(parent)
    , m_log(std::make_unique<Tesra_LostConetLogInfo>())
{
    setObjectName(QStringLiteral("CNetLostConetLogInfo"));
    std::memset(m_log.get(), 0, sizeof(Tesra_LostConetLogInfo));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(20, 20, 20, 40);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    grid->addWidget(m_table, 0, 0, 1, 3);
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBox"));
    grid->addWidget(m_enable, 1, 0);
    grid->addItem(new QSpacerItem(474, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);
    m_btnReset = new QPushButton(tr("Reset Log"), this);
    m_btnReset->setMinimumSize(80, 25);
    grid->addWidget(m_btnReset, 1, 2);
    // clicked, unlike stateChanged, is not sent by setChecked, so onGetDevConfig can show the
    // device's setting without writing it back.
    connect(m_enable, &QCheckBox::clicked, this, &CNetLostConetLogInfo::onEnableClicked);
    connect(m_btnReset, &QPushButton::clicked, this, &CNetLostConetLogInfo::on_btnReset_clicked);
    m_btnReset->setObjectName(QStringLiteral("CommonToolButton"));

    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels({ QString(), tr("Channel"), tr("IP Address"), tr("LostTime"),
        tr("Last Lost Time"), tr("Status"), tr("Detail") });
    m_table->setModel(m_model);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_table->setColumnWidth(0, scaledPixels(25));

    // Lays the select-all box over the top left corner of the table, above column 0, whose heading
    // is left empty for it.
    auto *holder = new CItemOperationWidget(m_table);
    holder->setFixedSize(scaledPixels(25), scaledPixels(25));
    holder->move(scaledPixels(2), scaledPixels(2));
    holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    holder->setContentsMargins(scaledPixels(3), scaledPixels(5), scaledPixels(5), scaledPixels(5));
    m_selectAll = new QCheckBox(holder);
    m_selectAll->setToolTip(tr("Select All"));
    m_selectAll->setFixedSize(scaledPixels(20), scaledPixels(20));
    holder->addButton(m_selectAll);
    // stateChanged also reports changes made by code, so when onGetDevConfig unticks this box the
    // rows lose their ticks as well.
    connect(m_selectAll, &QCheckBox::stateChanged, this, &CNetLostConetLogInfo::onSelectAllChannel);

    m_detailButtons = new QButtonGroup(this);
    connect(m_detailButtons, &QButtonGroup::idClicked, this, &CNetLostConetLogInfo::onDetailfo);
    connect(
        CGlobalLogic::Instance(), &CGlobalLogic::deviceConfigSaved, this, &CNetLostConetLogInfo::onDeviceConfigSaved);
    connect(CGlobalLogic::Instance(), &CGlobalLogic::deviceConfigUpdated, this, &CNetLostConetLogInfo::onGetDevConfig);
}

CNetLostConetLogInfo::~CNetLostConetLogInfo() { }

void CNetLostConetLogInfo::showPage()
{
    clearPage();
    // clearPage returns before its own zeroing when there are no detail buttons, so the log is
    // zeroed here in either case.
    std::memset(m_log.get(), 0, sizeof(Tesra_LostConetLogInfo));
    // The library fills the buffer on its own thread until the answer, so it
    // is the book's, not the page's record.
    char *buffer = requests()->addBuffer(int(sizeof(Tesra_LostConetLogInfo)));
    // A result of zero or less counts as a read that was not started, so the buffer is taken back
    // now. The owner that takeBuffer returns is dropped at once, which frees it.
    if (CGlobalLogic::Instance()->getDeviceConfig(
            m_lDeviceID, -1, kDropLog, buffer, int(sizeof(Tesra_LostConetLogInfo)), -1)
        <= 0)
        requests()->takeBuffer(buffer);
}

void CNetLostConetLogInfo::initPage()
{
    clearPage();
}

void CNetLostConetLogInfo::clearPage()
{
    // This is a copy of the group's list, so taking buttons out of the group does not disturb the
    // loop.
    const QList<QAbstractButton *> buttons = m_detailButtons->buttons();
    if (buttons.isEmpty())
        return;
    for (QAbstractButton *button : buttons) {
        m_detailButtons->removeButton(button);
        delete button;
    }
    m_model->removeRows(0, m_model->rowCount());
    std::memset(m_log.get(), 0, sizeof(Tesra_LostConetLogInfo));
}

void CNetLostConetLogInfo::onGetDevConfig(long, int, int nConfigType, const char *data, int, int result)
{
    m_selectAll->setChecked(false);
    if (nConfigType != kDropLog)
        return;
    // Ownership is taken before the result is looked at, so the buffer is freed on return after a
    // failed read too.
    const std::unique_ptr<char[]> buffer = requests()->takeBuffer(data);
    if (!buffer)
        return; // another page's read
    // Only a good answer replaces m_log; a failed one leaves it as it was.
    if (result >= 1)
        std::memcpy(m_log.get(), buffer.get(), sizeof(Tesra_LostConetLogInfo));
    if (result < 1) {
        showFancyMessage(tr("Get Lost Connect Info ") + CGlobalLogic::errorText(result));
        return;
    }
    m_enable->setChecked(m_log->Enabled != 0);
    // The operation widgets of the old rows go with their buttons.
    for (QAbstractButton *button : m_detailButtons->buttons()) {
        m_detailButtons->removeButton(button);
        delete button;
    }
    m_model->removeRows(0, m_model->rowCount());
    const int count = DropLogText::channelCount(*m_log);
    CModelManager *models = CModelManager::Instance();
    for (int i = 0; i < count; ++i) {
        const Tesra_LostConetChannelInfo &entry = m_log->Channels[i];
        // The model was emptied above, so row i is added at the end and its number equals the
        // channel index. The operator sees i + 1.
        m_model->insertRow(i);
        auto *check = new QStandardItem;
        check->setCheckable(true);
        m_model->setItem(i, 0, check);
        m_model->setItem(i, 1, LogPageKit::centred(QString::number(i + 1)));
        const QString ip = DropLogText::ipAddress(entry);
        // Only a channel with an address gets a drop count, a live state and a detail button; the
        // others show dashes there. The last lost time in column 4 is filled in for both.
        if (!ip.isEmpty()) {
            m_model->setItem(i, 2, LogPageKit::centred(ip));
            m_model->setItem(i, 3, LogPageKit::centred(QString::number(entry.LostCount)));
            m_model->setItem(
                i, 5, LogPageKit::centred(models->isChannelAvailable(m_lDeviceID, i) ? tr("On Line") : tr("Off Line")));
            auto *holder = new CItemOperationWidget(this);
            auto *button = new QToolButton(holder);
            button->setObjectName(QStringLiteral("DetailButton"));
            button->setFixedSize(18, 18);
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            button->setToolTip(tr("Detail Info"));
            holder->addButton(button, i);
            // The id is the channel index, which idClicked hands to onDetailfo unchanged.
            m_detailButtons->addButton(button, i);
            m_table->setIndexWidget(m_model->index(i, 6), holder);
            // The holder goes with its button.
            connect(button, &QObject::destroyed, holder, &QObject::deleteLater);
        } else {
            for (int column : { 2, 3, 5, 6 })
                m_model->setItem(i, column, LogPageKit::centred(kNone));
        }
        m_model->setItem(i, 4, LogPageKit::centred(DropLogText::lastLostTime(*m_log, i)));
    }
    fitColumns();
}

void CNetLostConetLogInfo::onDeviceConfigSaved(long device, int channel, int nConfigType, int nResult)
{
    if (nConfigType != kDropLog && nConfigType != kResetLog)
        return;
    // Looked up by device, channel and command, the same key it was added under, so that resets of
    // several channels are told apart.
    if (!requests()->takeWrite(device, channel, nConfigType))
        return; // not one of ours
    if (nConfigType == kDropLog) {
        if (nResult < 1) {
            showFancyMessage(tr("Set Local Network Detection ") + CGlobalLogic::errorText(nResult));
            return;
        }
        showFancyMessage(tr("Set Local Network Detection Success"));
        // onEnableClicked set the flag in m_log before it wrote, so it tells which way the switch
        // went: on requests the log, off calls clearPage.
        if (m_log->Enabled != 0)
            showPage();
        else
            clearPage();
    } else if (nConfigType == kResetLog) {
        if (m_pendingResets > 0)
            --m_pendingResets;
        if (nResult < 1)
            showFancyMessage(tr("Reset Data ") + CGlobalLogic::errorText(nResult));
        // The log is requested again once, after the last awaited answer, whether the resets
        // worked or not. With three resets sent, the count goes 2, 1, 0 and only the third answer
        // calls showPage.
        if (m_pendingResets == 0) {
            showPage();
        }
    }
}

void CNetLostConetLogInfo::onEnableClicked()
{
    if (m_enable->isChecked()) {
        m_log->Enabled = 1;
    } else {
        const int answer = CMessageBox::question(QApplication::activeWindow(), tr("Reset Data"),
            tr("Turning off this function will clear the data, whether to continue?"), tr("Yes"), tr("No"));
        if (answer != 0)
            return;
        m_log->Enabled = 0;
    }
    const int size = int(sizeof(Tesra_LostConetLogInfo));
    // The whole log is sent for the device, channel -1, with only Enabled changed. The library
    // gets the book's copy, because showPage may zero m_log while the write is under way.
    char *copy = requests()->addWrite(m_lDeviceID, -1, kDropLog, m_log.get(), size);
    if (CGlobalLogic::Instance()->setDeviceConfig(m_lDeviceID, -1, kDropLog, copy, size) <= 0)
        requests()->takeWrite(m_lDeviceID, -1, kDropLog);
}

void CNetLostConetLogInfo::on_btnReset_clicked()
{
    m_pendingResets = 0;
    // Rows and log are filled and emptied in separate steps; the smaller count keeps both the item
    // lookup and the Channels index in range.
    const int count = std::min(m_model->rowCount(), DropLogText::channelCount(*m_log));
    for (int i = 0; i < count; ++i) {
        QStandardItem *check = m_model->item(i, 0);
        if (!check || check->checkState() != Qt::Checked)
            continue;
        // A ticked channel without a MAC address is passed over and not counted.
        if (DropLogText::macAddress(m_log->Channels[i]).isEmpty())
            continue;
        // The library reads the entry on its own thread: it gets a copy that
        // stays until its answer, also when the page goes first.
        const int size = int(sizeof(Tesra_LostConetChannelInfo));
        char *copy = requests()->addWrite(m_lDeviceID, i, kResetLog, &m_log->Channels[i], size);
        if (CGlobalLogic::Instance()->setDeviceConfig(m_lDeviceID, i, kResetLog, copy, size) <= 0) {
            requests()->takeWrite(m_lDeviceID, i, kResetLog);
            continue;
        }
        // Counts only accepted writes, since onDeviceConfigSaved counts down on their answers.
        // When none is accepted the count stays 0 and the page is not reloaded.
        ++m_pendingResets;
    }
}

void CNetLostConetLogInfo::onSelectAllChannel(int state)
{
    for (int i = 0; i < m_model->rowCount(); ++i) {
        // The signal's number is a Qt::CheckState value, 0 for unticked and 2 for ticked, so it
        // fits the row items as it is.
        if (QStandardItem *check = m_model->item(i, 0))
            check->setCheckState(Qt::CheckState(state));
    }
}

void CNetLostConetLogInfo::onDetailfo(int nIndex)
{
    // exec runs its own event loop, so an answer may rewrite m_log while the dialog is open; the
    // copy made by setData keeps the dialog apart from that.
    CNetLostConetLogDetail detail(nullptr);
    detail.setData(m_log.get(), nIndex, m_lDeviceID);
    detail.exec();
}

void CNetLostConetLogInfo::resizeEvent(QResizeEvent *event)
{
    CNetDetectBaseWidget::resizeEvent(event);
    fitColumns();
}

void CNetLostConetLogInfo::fitColumns()
{
    const int c = m_table->width() - scaledPixels(25);
    // Shares in thirtieths for columns 1 to 6. With 600 pixels left beside column 0 they give 60,
    // 120, 80, 180, 60 and 100.
    const int parts[] = { 3, 6, 4, 9, 3, 5 };
    // A column never cuts its header or, but for the detail buttons, its
    // cells; what does not fit scrolls sideways.
    for (int i = 0; i < 6; ++i) {
        const int column = i + 1;
        // Multiplying before dividing keeps the rounding loss below one pixel per column; c / 30
        // first would lose up to 29 thirtieths for each share.
        int width = std::max(c * parts[i] / 30, headerTextWidth(m_table->horizontalHeader(), column));
        // sizeHintForColumn is protected in QTableView but public in QAbstractItemView, hence the
        // cast. The call is virtual, so the table's own version still runs.
        if (column != 6)
            width = std::max(width, static_cast<const QAbstractItemView *>(m_table)->sizeHintForColumn(column));
        m_table->setColumnWidth(column, width);
    }
}
