/*
 * Shows the drop records of one channel at a time from a private copy of the log, with a combo box
 * to switch channels. setData copies the log and refills the combo box, whose index signal runs
 * onCurrentIndexChanged; that fills the label and the table and calls showState. The drop figures
 * stay as they were when copied, while the connection state is asked anew on each switch. Export
 * and network tools work from the same copy, and the export also asks the device for its name.
 */
#include "CNetLostConetLogDetail.h"

#include "CNetworkToolsDlg.h"
#include "DropLogText.h"
#include "core/CGlobalLogic.h"
#include "logs/LogPageKit.h"
#include "platform/CWholeFile.h"
#include "tesralink/TesraLink.h"
#include "tesralink/TesraLinkDiagnostics.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cstring>

CNetLostConetLogDetail::CNetLostConetLogDetail(QWidget *parent)
    : CDialogWidget(parent, tr("Lost Info Detail"))
    , m_log(std::make_unique<Tesra_LostConetLogInfo>())
{
    setObjectName(QStringLiteral("CNetLostConetLogDetail"));
    // Zeroed, so that a slot that runs before setData reads defined contents.
    std::memset(m_log.get(), 0, sizeof(Tesra_LostConetLogInfo));
    m_model = new QStandardItemModel(0, 2, this);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("MainFrame"));
    contentLayout()->addWidget(frame);
    auto *grid = new QGridLayout(frame);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    auto *channelRow = new QHBoxLayout;
    channelRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *label = new QLabel(tr("Channel"), frame);
    label->setObjectName(QStringLiteral("label"));
    channelRow->addWidget(label);
    channelRow->addItem(new QSpacerItem(80, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_combo = new QComboBox(frame);
    m_combo->setObjectName(QStringLiteral("comboBox"));
    m_combo->setFixedSize(scaledPixels(80), scaledPixels(25));
    channelRow->addWidget(m_combo);
    channelRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(channelRow, 0, 0, 1, 4);

    auto *group = new QGroupBox(tr("Device dropped in the past week"), frame);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setMinimumHeight(200);
    auto *groupLayout = new QVBoxLayout(group);
    m_labelDetail = new QLabel(group);
    m_labelDetail->setObjectName(QStringLiteral("labelDetail"));
    m_labelDetail->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_labelDetail->setTextFormat(Qt::PlainText);
    m_labelDetail->setAutoFillBackground(true);
    groupLayout->addWidget(m_labelDetail);
    m_table = new QTableView(group);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setModel(m_model);
    m_model->setHorizontalHeaderLabels({ tr("No"), tr("LostTime") });
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_table->setFixedSize(scaledPixels(420), scaledPixels(150));
    // The dialog starts with the summary label; onDetail swaps it with the table, which shares its
    // place in the group.
    m_table->hide();
    groupLayout->addWidget(m_table);
    grid->addWidget(group, 1, 0, 1, 4);

    auto *buttonRow = new QHBoxLayout;
    m_btnDetail = new QPushButton(tr("Detail"), frame);
    m_btnExport = new QPushButton(tr("Export"), frame);
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonRow->addWidget(m_btnDetail);
    buttonRow->addWidget(m_btnExport);
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(buttonRow, 2, 0, 1, 4);

    auto *stateGroup = new QGroupBox(tr("Real-time diagnosis"), frame);
    stateGroup->setObjectName(QStringLiteral("groupBox_2"));
    stateGroup->setMinimumHeight(100);
    auto *stateLayout = new QVBoxLayout(stateGroup);
    m_labelState = new QLabel(stateGroup);
    m_labelState->setObjectName(QStringLiteral("labelState"));
    m_labelState->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_labelState->setAutoFillBackground(true);
    stateLayout->addWidget(m_labelState);
    grid->addWidget(stateGroup, 3, 0, 1, 4);

    m_btnNetworkTools = new QPushButton(tr("Network tools"), frame);
    m_btnDiagnosis = new QPushButton(tr("Diagnosis"), frame);
    // Buttons keep their height and widen for a longer text or a larger font.
    for (QPushButton *button : { m_btnNetworkTools, m_btnDiagnosis }) {
        button->setMinimumWidth(scaledPixels(90));
        button->setFixedHeight(scaledPixels(25));
    }
    m_btnDiagnosis->hide();
    grid->addWidget(m_btnNetworkTools, 4, 1);
    grid->addWidget(m_btnDiagnosis, 4, 2);
    for (QPushButton *button : { m_btnDetail, m_btnExport }) {
        button->setMinimumWidth(scaledPixels(80));
        button->setFixedHeight(scaledPixels(25));
    }
    for (QPushButton *button : { m_btnDetail, m_btnExport, m_btnNetworkTools, m_btnDiagnosis })
        button->setObjectName(QStringLiteral("CommonToolButton"));

    setFixedSize(scaledPixels(500), scaledPixels(500));
    // Connected when the labels and the tools button exist, since the slot writes to them.
    connect(
        m_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &CNetLostConetLogDetail::onCurrentIndexChanged);
    connect(m_btnExport, &QPushButton::clicked, this, &CNetLostConetLogDetail::onExport);
    connect(m_btnDetail, &QPushButton::clicked, this, &CNetLostConetLogDetail::onDetail);
    connect(m_btnDiagnosis, &QPushButton::clicked, this, &CNetLostConetLogDetail::onDiagnosis);
    connect(m_btnNetworkTools, &QPushButton::clicked, this, &CNetLostConetLogDetail::onNetworkTools);
}

CNetLostConetLogDetail::~CNetLostConetLogDetail()
{
    // The tools dialog is created without a parent, so Qt does not delete it along with this one.
    // The pointer is still null when the tools were never opened, which delete accepts.
    delete m_networkTools;
}

// Loads a log and selects channel nIndex, counted from 0. A null log returns false and leaves the
// dialog as it was.
bool CNetLostConetLogDetail::setData(const Tesra_LostConetLogInfo *log, int nIndex, long lDeviceID)
{
    if (!log)
        return false;
    m_lDeviceID = lDeviceID;
    // The copy has to come before the combo box changes, because its index signals make
    // onCurrentIndexChanged read m_log.
    std::memcpy(m_log.get(), log, sizeof(Tesra_LostConetLogInfo));
    // Clearing a filled box signals index -1, which the slot ignores, and the first item added
    // signals index 0. With nIndex 0 the setCurrentIndex call below therefore changes nothing, as
    // the channel is already shown; with nIndex 2 the slot runs for 0 and then for 2.
    m_combo->clear();
    const int count = DropLogText::channelCount(*m_log);
    for (int i = 0; i < count; ++i)
        m_combo->addItem(QString::number(i + 1));
    m_combo->setCurrentIndex(nIndex);
    return true;
}

void CNetLostConetLogDetail::onCurrentIndexChanged(int nIndex)
{
    // Catches the -1 of an emptied combo box and keeps the index within the channels the log
    // reports, as it goes straight into the Channels array.
    if (nIndex < 0 || m_combo->count() == 0 || nIndex >= DropLogText::channelCount(*m_log))
        return;
    const Tesra_LostConetChannelInfo &entry = m_log->Channels[nIndex];
    m_model->removeRows(0, m_model->rowCount());
    // A channel without an address is shown as not connected: its table stays empty and the tools
    // button is off, as there is no address to ping.
    if (!DropLogText::ipAddress(entry).isEmpty()) {
        m_labelDetail->setText(QStringLiteral("%1 %2").arg(entry.LostCount).arg(tr("Times")));
        // The drop count takes the place of the "No" heading over the first column.
        m_model->setHorizontalHeaderItem(0, new QStandardItem(QString::number(entry.LostCount)));
        int first = 0;
        int count = 0;
        // recordSpan yields the index of the first record and the number of records. With first 3
        // and count 2, the rows numbered 1 and 2 show records 3 and 4.
        DropLogText::recordSpan(entry, &first, &count);
        for (int j = 0; j < count; ++j) {
            m_model->setItem(j, 0, LogPageKit::centred(QString::number(j + 1)));
            m_model->setItem(j, 1, LogPageKit::centred(DropLogText::recordTime(*m_log, first + j)));
        }
        m_btnNetworkTools->setEnabled(true);
    } else {
        m_labelDetail->setText(tr("Device not connected"));
        m_btnNetworkTools->setEnabled(false);
    }
    showState(nIndex);
}

// Asks the model manager for the state at this moment instead of reading the copied log, so a
// channel with many drops can still show as connected. The state label is green when available and
// otherwise takes the same orange as the drop label.
void CNetLostConetLogDetail::showState(int nIndex)
{
    const bool available = CModelManager::Instance()->isChannelAvailable(m_lDeviceID, nIndex) != 0;
    QPalette detail = m_labelDetail->palette();
    detail.setColor(QPalette::Window, Qt::black);
    detail.setColor(QPalette::WindowText, QColor(255, 153, 0));
    m_labelDetail->setPalette(detail);
    QPalette state = m_labelState->palette();
    state.setColor(QPalette::Window, Qt::black);
    state.setColor(QPalette::WindowText, available ? QColor(0, 255, 0) : QColor(255, 153, 0));
    m_labelState->setPalette(state);
    m_labelState->setText(available ? tr("Device connected") : tr("Device not connected"));
}

void CNetLostConetLogDetail::onDetail()
{
    // isVisible is true only while the dialog itself is on screen, so the swap works for clicks;
    // on a hidden dialog this would pick the label each time.
    if (m_labelDetail->isVisible()) {
        m_labelDetail->hide();
        m_table->show();
    } else {
        m_labelDetail->show();
        m_table->hide();
    }
}

void CNetLostConetLogDetail::onDiagnosis()
{
    showState(m_combo->currentIndex());
}

void CNetLostConetLogDetail::onNetworkTools()
{
    const int index = m_combo->currentIndex();
    if (index < 0 || index >= DropLogText::channelCount(*m_log))
        return;
    // Created on first use and kept, so later calls open the same dialog again.
    if (!m_networkTools)
        m_networkTools = new CNetworkToolsDlg(nullptr);
    const Tesra_LostConetChannelInfo &entry = m_log->Channels[index];
    // Set before each opening, since the combo box may have moved to another channel since the
    // last one.
    m_networkTools->setPingTarget(m_lDeviceID, DropLogText::ipAddress(entry), DropLogText::gatewayAddress(entry));
    m_networkTools->exec();
    // exec returns when the tools dialog closes, but the object lives on, so a ping still running
    // has to be stopped here.
    m_networkTools->stopPing();
}

bool CNetLostConetLogDetail::exportTo(const QString &folder)
{
    Tesra_DeviceInfo device;
    Tesra_InitDeviceInfo(&device);
    if (CGlobalLogic::Instance()->getDeviceInfo(m_lDeviceID, &device) <= 0)
        return false;
    const QString name = DropLogText::field(device.Name, sizeof(device.Name));
    const QString target = folder + QLatin1Char('/') + DropLogText::safeFolderName(name);
    // mkpath also succeeds when the folder already exists, so a second export to the same place
    // can go ahead.
    if (!QDir().mkpath(target))
        return false;
    const int count = DropLogText::channelCount(*m_log);
    for (int i = 0; i < count; ++i) {
        // Skipped channels leave a gap in the numbering: with addresses on the first and third
        // channel only, the files are DropInfo_1.txt and DropInfo_3.txt. Files written before a
        // failure stay on disk.
        if (DropLogText::ipAddress(m_log->Channels[i]).isEmpty())
            continue;
        if (!CWholeFile::Save(
                QStringLiteral("%1/DropInfo_%2.txt").arg(target).arg(i + 1), DropLogText::exportText(*m_log, i)))
            return false;
        // Lets waiting events run between two files, so the window keeps repainting during a long
        // export. Slots of this dialog can therefore run in the middle of the loop.
        QCoreApplication::processEvents();
    }
    return true;
}

void CNetLostConetLogDetail::onExport()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Export Log File"), QStringLiteral("/"), QFileDialog::ShowDirsOnly);
    // The path is empty when the operator cancels, which ends the export without a message.
    if (folder.isEmpty())
        return;
    showFancyMessage(exportTo(folder) ? tr("Export Success") : tr("Export Failed"));
}

void CNetLostConetLogDetail::resizeEvent(QResizeEvent *event)
{
    // The second column takes what the first leaves, less a small margin. Where scaledPixels
    // returns its argument unchanged, a table 420 wide gets columns of 40 and 378, with 2 left
    // over.
    m_table->setColumnWidth(0, scaledPixels(40));
    m_table->setColumnWidth(1, m_table->width() - scaledPixels(42));
    CDialogWidget::resizeEvent(event);
}
