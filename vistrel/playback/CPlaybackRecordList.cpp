/*
 * Fills a paged table with found records and runs the downloads started from it, one at a time.
 * onRecordSearched() collects records in m_records; showPage() and fillPage() turn one page of
 * them into rows whose first item carries the record in data roles, and recordFromItem() rebuilds
 * it from there for playing or downloading. m_downloading marks the list as busy, m_activeFile or
 * m_activeSpan holds the key of the running transfer and m_downloadQueue the rows that wait.
 * Progress and end reports find their row by key, and transferEnded() starts the next file.
 */
#include "CPlaybackRecordList.h"

#include "CDownloadByTimeDialog.h"
#include "CDownloadByTimeFinishedDialog.h"
#include "CFileLocator.h"
#include "CPlaybackListButton.h"
#include "core/VistrelLog.h"
#include "ui/CItemOperationWidget.h"
#include "ui/CItemProcessbarDelegate.h"
#include "ui/CLoadingTableView.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

#include <cstring>

namespace {

constexpr int kVendorHikvision = 2;
// Types 7 to 14 are pictures, which are downloaded and then shown; lower types are played.
// kLastType is also the last index of m_typeTexts.
constexpr int kFirstPictureType = 7;
constexpr int kLastType = 14;

QString deviceName(long device)
{
    // Zeroed, so a lookup that fills nothing gives an empty name. strnlen() stops at the field's
    // end, as a full field may have no NUL.
    Tesra_DeviceInfo info {};
    CGlobalLogic::Instance()->getDeviceInfo(device, &info);
    return QString::fromLocal8Bit(info.Name, static_cast<int>(strnlen(info.Name, sizeof info.Name)));
}

QString timeText(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd,hh:mm:ss"));
}

// Copies text into a fixed field with its NUL, never splitting a UTF-8 sequence.
void copyField(const QByteArray &text, char *field, size_t size)
{
    // size must be at least 1, since size - 1 would wrap. With a field of 4 and the bytes 61 62 C3
    // A9 ("abé"), length starts at 3; text[3] is a continuation byte, so it drops to 2, where the
    // lead byte C3 stops it, and "ab" is copied.
    size_t length = std::min(static_cast<size_t>(text.size()), size - 1);
    if (length < static_cast<size_t>(text.size())) {
        while (length > 0 && (static_cast<unsigned char>(text[static_cast<int>(length)]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, text.constData(), length);
    field[length] = '\0';
}

// A name that came from a device as one file name: separators, ":", the
// characters other systems refuse and control characters become "_".
QString safeFileName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const bool bad = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c);
        safe.append(bad ? QChar('_') : c);
    }
    // These would name no file or a folder, not an entry in it. Other names keep their length:
    // "a/b:c" becomes "a_b_c".
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return QStringLiteral("_");
    return safe;
}

} // namespace

CPlaybackRecordList::CPlaybackRecordList(int pageBase, QWidget *parent)
    : CPlaybackRecordBase(pageBase, parent)
{
    // Indexed by record type, so the order is fixed: entry 0 is the fallback for unknown types and
    // 7 to 14 are the picture types.
    m_typeTexts = QStringList { tr("All"), tr("IOAlarm"), tr("MotionAlarm"), tr("Regular"), tr("Manual"), tr("Key"),
        tr("Video Analyse"), tr("AllPic"), tr("IOAlarmPic"), tr("MotionAlarmPic"), tr("RegularPic"), tr("ManualPic"),
        tr("IdximgPic"), tr("CarNoPic"), tr("VideoAnalysePic") };

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildTable();
    buildPageBar();
    layout->addWidget(m_table, 0, 0);
    layout->addWidget(m_pageBar, 1, 0);

    m_fileButtons = new QButtonGroup(this);
    m_timeButtons = new QButtonGroup(this);

    // The flag means searching: true disables the table and the page bar until the search ends.
    connect(this, &CPlaybackRecordList::searchStateChanged, m_table, &QWidget::setDisabled);
    connect(this, &CPlaybackRecordList::searchStateChanged, m_pageBar, &QWidget::setDisabled);
    connect(m_table, &QAbstractItemView::doubleClicked, this, &CPlaybackRecordList::onDoubleClickedRow);
    connect(m_fileButtons, &QButtonGroup::idClicked, this, &CPlaybackRecordList::onOpenFile);
    connect(m_timeButtons, &QButtonGroup::idClicked, this, &CPlaybackRecordList::onTimeDownloadBtnClicked);

    CGlobalLogic *facade = CGlobalLogic::Instance();
    connect(facade, &CGlobalLogic::updateDownloadFilesPos, this, &CPlaybackRecordList::onUpdateDownloadFilesPos);
    connect(facade, &CGlobalLogic::downloadByTimePosChanged, this, &CPlaybackRecordList::onDownloadByTimePosChanged);
    connect(facade, &CGlobalLogic::updateDownloadFileState, this, &CPlaybackRecordList::onUpdateDownloadFileState);
    connect(facade, &CGlobalLogic::downloadByTimeState, this, &CPlaybackRecordList::onDownloadByTimeState);

    updatePageInfo();
}

CPlaybackRecordList::~CPlaybackRecordList()
{
    // The body runs before the base class deletes the child widgets, so the labels that
    // updatePageInfo() writes to still exist.
    clearRecords();
}

void CPlaybackRecordList::buildTable()
{
    m_table = new CLoadingTableView(this, 0, 0);
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({ tr("Device Name"), tr("Channel Name"), tr("Record Type"), tr("Begin Time"),
        tr("End Time"), tr("Record Length"), tr("Operation") });
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Starting widths; resizeEvent() replaces them with shares of the table's width.
    const int widths[ColumnCount] = { 120, 120, 120, 150, 150, 120, 25 };
    for (int column = 0; column < ColumnCount; ++column)
        m_table->setColumnWidth(column, widths[column]);
    m_table->setItemDelegateForColumn(LengthColumn, new CItemProcessbarDelegate(this));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(scaledPixels(20));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
}

void CPlaybackRecordList::buildPageBar()
{
    m_pageBar = new QFrame(this);
    auto *bar = new QHBoxLayout(m_pageBar);
    bar->setContentsMargins(0, 5, 0, 0);
    const QSize fixed(scaledPixels(60), scaledPixels(22));

    m_totalLabel = new QLabel(m_pageBar);
    m_pageSizeBox = new QComboBox(m_pageBar);
    for (int size : { 10, 20, 30, 50, 100 })
        m_pageSizeBox->addItem(QString::number(size), size);
    // Index 1 is 20 per page. It is set before the connect below, so onRecordListPageChanged()
    // does not run during construction.
    m_pageSizeBox->setCurrentIndex(1);
    m_pageSizeBox->setFixedSize(fixed);
    m_pageLabel = new QLabel(m_pageBar);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    auto makeButton = [this, fixed](const QString &text) {
        auto *button = new QToolButton(m_pageBar);
        button->setText(text);
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setFixedSize(fixed);
        return button;
    };
    m_previousButton = makeButton(tr("Previous"));
    m_nextButton = makeButton(tr("Next"));
    m_pageEdit = new QLineEdit(m_pageBar);
    m_pageEdit->setValidator(new QIntValidator(0, 65535, m_pageEdit));
    m_pageEdit->setFixedSize(fixed);
    m_goButton = makeButton(tr("Go"));

    bar->addStretch(1);
    bar->addWidget(m_totalLabel);
    bar->addWidget(new QLabel(tr("Per Page "), m_pageBar));
    bar->addWidget(m_pageSizeBox);
    bar->addWidget(new QLabel(tr("Records"), m_pageBar));
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_previousButton);
    bar->addWidget(m_nextButton);
    bar->addSpacing(20);
    bar->addWidget(m_pageEdit);
    bar->addWidget(new QLabel(tr("Page"), m_pageBar));
    bar->addWidget(m_goButton);

    connect(m_nextButton, &QToolButton::clicked, this, &CPlaybackRecordList::onBtnNextClicked);
    connect(m_previousButton, &QToolButton::clicked, this, &CPlaybackRecordList::onBtnPreviousClicked);
    connect(m_goButton, &QToolButton::clicked, this, &CPlaybackRecordList::onBtnGotoClicked);
    connect(m_pageSizeBox, &QComboBox::currentIndexChanged, this, &CPlaybackRecordList::onRecordListPageChanged);
}

QString CPlaybackRecordList::sizeText(qint64 bytes)
{
    // No size gives no text. The limits are strict and KB are whole: 1536 bytes read "1KB",
    // 1048576 bytes "1024KB", and 1572864 bytes, being 1536 KB, "1.5MB".
    if (bytes <= 0)
        return QString();
    if (bytes < 1024)
        return QStringLiteral("%1B").arg(bytes);
    const double kb = double(bytes) / 1024;
    if (kb > 1048576)
        return QString::asprintf("%0.1fGB", kb / 1048576);
    if (kb > 1024)
        return QString::asprintf("%0.1fMB", kb / 1024);
    return QStringLiteral("%1KB").arg(bytes / 1024);
}

QString CPlaybackRecordList::recordLengthText(const Tesra_RecordInfo &record)
{
    // A device's file carries its size in bytes, unsigned (the devices' unit,
    // which the library also hands back to seek in the file); a local file
    // carries KiB.
    const qint64 bytes = record.Stream != 0 ? qint64(quint32(record.FileSize)) : qint64(record.FileSize) * 1024;
    const QString sizeText = CPlaybackRecordList::sizeText(bytes);
    // A picture has no duration, so its size is the whole text.
    if (record.RecordType >= kFirstPictureType)
        return sizeText;

    // A record that ends before it begins has no length rather than a
    // wrapped-around one.
    const int64_t seconds = std::max<int64_t>(0, record.EndTime - record.BeginTime);
    QString duration;
    if (seconds < 60) {
        duration = QStringLiteral("%1%2").arg(seconds).arg(tr("Seconds"));
    } else if (seconds < 3600) {
        duration = QStringLiteral("%1%2").arg(seconds / 60).arg(tr("Minutes"));
    } else {
        // 3725 seconds give "1Hours2Minutes" before translation: 3725 / 3600 = 1, then 3725 / 60 =
        // 62 and 62 % 60 = 2; the 5 seconds are dropped. 7200 seconds give just "2Hours".
        duration = QStringLiteral("%1%2").arg(seconds / 3600).arg(tr("Hours"));
        const int64_t minutes = (seconds / 60) % 60;
        if (minutes != 0)
            duration += QStringLiteral("%1%2").arg(minutes).arg(tr("Minutes"));
    }
    return duration + QLatin1Char(' ') + sizeText;
}

QString CPlaybackRecordList::recordTypeText(int type) const
{
    // An unknown type reads as "All". Type 2 bypasses the list because its name depends on where
    // the records came from.
    if (type < 0 || type > kLastType)
        type = 0;
    if (type == 2)
        return m_deviceSource ? tr("MotionAlarm") : tr("Smart alert");
    return m_typeTexts.value(type);
}

void CPlaybackRecordList::onRecordSearched(long lDevID, long lChannel, Tesra_RecordInfo record, int nRes)
{
    // A code of 0 or more carries one record, a negative one the outcome of the search. Records
    // are kept whatever page is shown; rows are made at once only for the page on display.
    if (nRes >= 0) {
        m_records.push_back(std::make_unique<Tesra_RecordInfo>(record));
        ++m_totalCount;
        // Rounds up: with 20 per page, 40 records give 39 / 20 + 1 = 2 pages and 41 give 3.
        m_pageCount = (recordCount() - 1) / m_pageSize + 1;
        // A long search comes in pages: the page shown fills as they arrive
        // rather than after the last one.
        if (m_searching) {
            // Claims the empty table for the current page, so that the first record to arrive
            // already gets a row.
            if (m_shownPage < 0 && m_model->rowCount() == 0)
                m_shownPage = m_currentPage;
            if (m_shownPage == m_currentPage)
                fillPage();
            updatePageInfo();
        }
        return;
    }
    if (nRes == -2)
        return;

    Tesra_DeviceInfo info {};
    CGlobalLogic::Instance()->getDeviceInfo(lDevID, &info);
    QString text;
    switch (nRes) {
    case -25:
        text = tr("Function does not support");
        break;
    case -4:
        text = tr("The device does not support substream playback");
        break;
    case -3:
        text = tr("Hard disk sleep and wake up, please try again later");
        break;
    case -1:
        // Channels are numbered from 0 but shown from 1. The wording follows the type searched
        // for, where 7 and up are pictures.
        text = QString::fromLocal8Bit(info.Name, static_cast<int>(strnlen(info.Name, sizeof info.Name)))
            + tr("channel:") + QString::number(lChannel + 1)
            + (m_recordType > 6 ? tr("no record picture") : tr("no record file"));
        break;
    default:
        // Any other failure still says what went wrong.
        text = CGlobalLogic::errorText(nRes);
        break;
    }
    // Replaces the text chosen above for this one vendor, whatever the code was.
    if (info.Vendor == kVendorHikvision)
        text = tr("Function does not support");
    showFancyMessage(text);
}

void CPlaybackRecordList::removeRows()
{
    // The view deletes the old rows' buttons later; out of their groups now,
    // so that the new rows' buttons are the ones found by id.
    for (QButtonGroup *group : { m_fileButtons, m_timeButtons }) {
        // buttons() returns a copy, so taking buttons out does not disturb the loop.
        for (QAbstractButton *button : group->buttons())
            group->removeButton(button);
    }
    m_model->removeRows(0, m_model->rowCount());
    m_shownPage = -1;
}

void CPlaybackRecordList::onClearRecordList()
{
    // The queue holds row numbers, which mean nothing once the rows are gone. A running transfer
    // is left alone: an end report that names it still matches m_activeFile or m_activeSpan and
    // frees the list without a row.
    m_downloadQueue.clear();
    removeRows();
    clearRecords();
}

void CPlaybackRecordList::clearRecords()
{
    m_records.clear();
    m_currentPage = 0;
    m_pageCount = 0;
    m_totalCount = 0;
    if (m_totalLabel)
        updatePageInfo();
}

void CPlaybackRecordList::onIsDownloading(bool &downloading)
{
    // Queued files carry state 1 as well and count as downloading. Only the rows of the page on
    // display are looked at.
    for (int row = m_model->rowCount() - 1; row >= 0; --row) {
        const QStandardItem *item = m_model->item(row, DeviceNameColumn);
        if (item->data(FileDownloadStateRole).toInt() == 1 || item->data(TimeDownloadStateRole).toInt() == 1) {
            downloading = true;
            return;
        }
    }
    downloading = false;
}

void CPlaybackRecordList::onDoubleClickedRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    Tesra_RecordInfo record;
    recordFromItem(m_model->item(index.row(), DeviceNameColumn), &record);
    qCDebug(lcVistrelPlayback) << "begin:" << record.BeginTime << "end:" << record.EndTime;
    // Type 2 and the other playable types go out by signal. A picture must be fetched first:
    // m_pictureDownload makes its end report emit playPicture(), and the row's file state is left
    // as it is, so no progress is drawn for it. While another transfer runs, the double click on a
    // picture does nothing.
    if (record.RecordType == 2) {
        Q_EMIT playAlarmRecord(record);
    } else if (record.RecordType < kFirstPictureType) {
        Q_EMIT playRecords({ record });
    } else if (!m_downloading) {
        record.Ext16 = 0;
        const int result = CGlobalLogic::Instance()->startDownloadRecordFile(&record);
        m_pictureDownload = true;
        if (result >= 1) {
            m_downloading = true;
            m_activeFile = downloadKey(record.DeviceID, record.Channel,
                QString::fromLocal8Bit(
                    record.FileName, static_cast<int>(strnlen(record.FileName, sizeof record.FileName))));
        }
    }
}

void CPlaybackRecordList::onRecordTypeSearch(int type)
{
    // The type searched for, not that of a row. It decides the "no record" wording and whether
    // play and next frame act on pictures.
    m_recordType = type;
}

void CPlaybackRecordList::onGetRecordSource(int tabIndex)
{
    // Tab 0 is the device tab. The flag is stored in each new row, and recordFromItem() turns it
    // into Stream 1 or 0.
    if (tabIndex >= 0)
        m_deviceSource = tabIndex == 0;
}

// ---------------------------------------------------------------- downloads

QString CPlaybackRecordList::downloadKey(long device, int channel, const QString &fileName)
{
    // Identifies a record across rebuilt rows, where an item pointer or a row number would go
    // stale. Device 5, channel 2 and "a.h264" give "5|2|a.h264". The file name is inserted last,
    // so a "%1" in it is not taken for a placeholder.
    return QStringLiteral("%1|%2|%3").arg(device).arg(channel).arg(fileName);
}

QString CPlaybackRecordList::downloadKey(const QStandardItem *item)
{
    return downloadKey(
        item->data(DeviceRole).toLongLong(), item->data(ChannelRole).toInt(), item->data(FileNameRole).toString());
}

QStandardItem *CPlaybackRecordList::itemForKey(const QString &key) const
{
    // Searches the page on display only; null means that the record has no row at the moment.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *item = m_model->item(row, DeviceNameColumn);
        if (downloadKey(item) == key)
            return item;
    }
    return nullptr;
}

QStandardItem *CPlaybackRecordList::itemForButton(QButtonGroup *group, int id) const
{
    // The clicked button's own record key decides which row is meant; the id serves as a row
    // number only where no button with such a key is found.
    if (auto *button = qobject_cast<CPlaybackListButton *>(group->button(id))) {
        QStandardItem *item = nullptr;
        findRecordItem(button->deviceId(), button->channel(), button->fileName(), &item);
        return item;
    }
    return m_model->item(id, DeviceNameColumn);
}

void CPlaybackRecordList::setButtonLook(QAbstractButton *button, const QString &iconFile, const QString &tip)
{
    // Some rows have no such button, and QButtonGroup::button() then returns null.
    if (!button)
        return;
    // Icons are loaded once per file name and then shared by the rows.
    auto icon = m_icons.find(iconFile);
    if (icon == m_icons.end())
        icon = m_icons.insert(iconFile, QIcon(skinPath() + iconFile));
    button->setIcon(*icon);
    // Names the picture shown, for the screens' checks.
    button->setProperty("iconFile", iconFile);
    if (!tip.isEmpty())
        button->setToolTip(tip);
}

void CPlaybackRecordList::setFileButtonLook(int row, int state)
{
    QAbstractButton *button = m_fileButtons->button(row);
    // File states: 1 is running or queued, 0 is finished and -1 is not downloaded.
    if (state == 1)
        setButtonLook(button, QStringLiteral("/icons/delete.png"), tr("Cancel Download"));
    else if (state == 0)
        setButtonLook(button, QStringLiteral("/icons/flag.png"), tr("Go to File"));
    else
        setButtonLook(button, QStringLiteral("/icons/download.png"), tr("Download"));
}

void CPlaybackRecordList::setProgress(int row, int progress)
{
    // Progress runs to 1000 for a complete file. The name item's copy steers onOpenFile(), the
    // length item's copies feed the progress bar.
    m_model->item(row, DeviceNameColumn)->setData(progress, ProgressRole);
    if (QStandardItem *lengthItem = m_model->item(row, LengthColumn)) {
        lengthItem->setData(progress, ProgressRole);
        // The bar's painter reads the toolkit's first user role, which is not 32 here.
        lengthItem->setData(progress, Qt::UserRole);
    }
    m_table->viewport()->update();
}

void CPlaybackRecordList::setTimeButtonIcon(int row, const QString &iconFile, const QString &tip)
{
    setButtonLook(m_timeButtons->button(row), iconFile, tip);
}

QString CPlaybackRecordList::timeDownloadIcon(long progress) const
{
    if (progress >= 1000)
        return QStringLiteral("/icons/flag.png");
    int step = 16;
    // A record without length has no part to spread the steps over.
    if (m_recordSpan > 0) {
        // q is the span's share of the whole record in thousandths, cut into 16 steps. 600 s of a
        // 3600 s record give q = 166; progress 50 lies between 166 * 4 / 16 = 41 and 5 * 166 / 16
        // = 51, so i is 4 and TimeDownload5.png is shown. Progress beyond q keeps step 16.
        const qint64 q = m_timeSpan * 1000 / m_recordSpan;
        for (int i = 0; i < 16; ++i) {
            if (q * i / 16 <= progress && progress <= (i + 1) * q / 16) {
                step = i + 1;
                break;
            }
        }
    }
    return QStringLiteral("/icons/TimeDownload%1.png").arg(step);
}

bool CPlaybackRecordList::askCancelDownload()
{
    return CMessageBox::question(this, tr("Prompt"), tr("Sure to cancel download?"), tr("Yes"), tr("No")) == 0;
}

void CPlaybackRecordList::startOrQueueFile(QStandardItem *item)
{
    const int row = item->row();
    // One transfer runs at a time. A waiting row looks like a running one and is remembered by row
    // number, which holds only as long as the page's rows do; showPage() and onClearRecordList()
    // therefore empty the queue.
    if (m_downloading) {
        item->setData(1, FileDownloadStateRole);
        setFileButtonLook(row, 1);
        if (!m_downloadQueue.contains(row))
            m_downloadQueue.append(row);
        return;
    }
    Tesra_RecordInfo record;
    recordFromItem(item, &record);
    // Cleared first, or the end report would be handled as a picture's and emit playPicture().
    m_pictureDownload = false;
    // A refused start leaves the row as it was.
    if (CGlobalLogic::Instance()->startDownloadRecordFile(&record) <= 0)
        return;
    item->setData(1, FileDownloadStateRole);
    setFileButtonLook(row, 1);
    m_downloading = true;
    m_activeFile = downloadKey(item);
}

void CPlaybackRecordList::transferEnded()
{
    m_activeFile.clear();
    m_activeSpan.clear();
    // Refused rows are passed over until one starts: with rows 3 and 5 queued and 3 refused, 3
    // returns to state -1 and 5 becomes the active file. m_downloading stays true meanwhile and
    // drops only when the queue is used up.
    while (!m_downloadQueue.isEmpty()) {
        const int row = m_downloadQueue.takeFirst();
        QStandardItem *item = m_model->item(row, DeviceNameColumn);
        if (!item || item->data(FileDownloadStateRole).toInt() != 1)
            continue;
        Tesra_RecordInfo record;
        recordFromItem(item, &record);
        if (CGlobalLogic::Instance()->startDownloadRecordFile(&record) > 0) {
            m_pictureDownload = false;
            m_downloading = true;
            m_activeFile = downloadKey(item);
            return;
        }
        // Left queued, it would keep the list busy for good.
        item->setData(-1, FileDownloadStateRole);
        setFileButtonLook(row, -1);
        showFancyMessage(tr("Download Failed"));
    }
    m_downloading = false;
}

void CPlaybackRecordList::onOpenFile(int id)
{
    // What a click does follows from the row: a local or complete file is shown, a running one may
    // be cancelled, one in state -1 starts or queues. What remains is a file in state 1 without
    // progress.
    QStandardItem *item = itemForButton(m_fileButtons, id);
    if (!item)
        return;
    Tesra_RecordInfo record;
    recordFromItem(item, &record);
    if (record.Stream == 0) {
        // The list may hold only the end of a long path: the library knows the
        // whole one (a name it no longer knows would be read from the working folder).
        const QString path = CGlobalLogic::Instance()->localRecordPath(record);
        if (!path.isEmpty())
            CFileLocator::showFile(path);
        return;
    }
    const int progress = item->data(ProgressRole).toInt();
    if (progress >= 1000) {
        CFileLocator::showFile(item->data(LocalPathRole).toString());
        return;
    }
    const QString key = downloadKey(item);
    if (progress >= 1) {
        // Read before the question, whose event loop may replace the rows and with them the item.
        const int handle = item->data(DownloadHandleRole).toInt();
        // The row changes when the library reports the end.
        if (askCancelDownload())
            CGlobalLogic::Instance()->stopDownloadRecordFile(handle);
        return;
    }
    if (item->data(FileDownloadStateRole).toInt() == -1) {
        startOrQueueFile(item);
        return;
    }
    // Queued, or started without a report yet.
    if (!askCancelDownload())
        return;
    item = itemForKey(key); // the question ran an event loop
    if (!item || item->data(FileDownloadStateRole).toInt() != 1)
        return;
    const int row = item->row();
    item->setData(-1, FileDownloadStateRole);
    setFileButtonLook(row, -1);
    if (!m_downloadQueue.contains(row) && key == m_activeFile) {
        // The running transfer: the library stops it as soon as a report
        // names its handle, and its end then reads as no failure.
        const QVariant handle = item->data(DownloadHandleRole);
        if (handle.isValid())
            CGlobalLogic::Instance()->stopDownloadRecordFile(handle.toInt());
        // The value tells whether the stop was already sent; with false, the first progress report
        // sends it. The entry stays until the end report, which then gives no failure message.
        m_cancelledFiles.insert(key, handle.isValid());
    }
    // With files waiting the list stays busy: a queued row just leaves the queue, and after a
    // running one its end report starts the next. With none waiting the list is free at once.
    if (!m_downloadQueue.isEmpty()) {
        m_downloadQueue.removeAll(row);
    } else {
        m_downloading = false;
        m_activeFile.clear();
    }
}

void CPlaybackRecordList::onDownloadBySelect()
{
    bool selected = false;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *item = m_model->item(row, DeviceNameColumn);
        if (item->checkState() != Qt::Checked)
            continue;
        // Set before the skips below, so the message at the end appears only when no row is ticked
        // at all.
        selected = true;
        // A local file has nothing to download.
        if (!item->data(DeviceSourceRole).toBool() || item->data(ProgressRole).toInt() >= 1
            || item->data(FileDownloadStateRole).toInt() != -1 || m_downloadQueue.contains(row))
            continue;
        // The first start makes the list busy, so the others queue: of idle rows 0, 4 and 7, row 0
        // runs while 4 and 7 wait.
        startOrQueueFile(item);
    }
    if (!selected)
        showFancyMessage(tr("Please select a record file!"));
}

void CPlaybackRecordList::onSelectAllChanged(int state)
{
    // Any state but 0 ticks the rows, partly checked included.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->item(row, DeviceNameColumn)->setCheckState(state != 0 ? Qt::Checked : Qt::Unchecked);
}

void CPlaybackRecordList::onUpdateDownloadFilesPos(
    long device, int channel, int handle, QString fileName, QString localPath, long progress)
{
    const QString key = downloadKey(device, channel, fileName);
    // A cancelled file's reports are dropped. If no handle was known at the time of the cancel,
    // the first report supplies it and the stop is sent once.
    auto cancelled = m_cancelledFiles.find(key);
    if (cancelled != m_cancelledFiles.end()) {
        if (!cancelled.value()) {
            cancelled.value() = true;
            CGlobalLogic::Instance()->stopDownloadRecordFile(handle);
        }
        return;
    }
    QStandardItem *item = nullptr;
    const int row = findRecordItem(device, channel, fileName, &item);
    if (row < 0)
        return;
    const int state = item->data(FileDownloadStateRole).toInt();
    // After the end (state 0) the path is frozen: it may already name the converted .avi, which a
    // late report would overwrite.
    if (state != 0 || m_pictureDownload)
        item->setData(localPath, LocalPathRole);
    item->setData(handle, DownloadHandleRole);
    QStandardItem *lengthItem = m_model->item(row, LengthColumn);
    // Only a row in state 1 shows progress, so late reports cannot revive a finished or failed
    // one.
    if (!lengthItem || state != 1)
        return;
    setProgress(row, int(progress));
    if (progress < 1000 || m_pictureDownload)
        return;
    // State 0 is set here, at 1000, and not by the end report, which uses it to tell success from
    // failure.
    item->setData(0, FileDownloadStateRole);
    if (CMainIni::getPlaybackDownFormat() != 0 && localPath.endsWith(QLatin1String(".h265x"))) {
        // ".h265x" has 6 characters: /d/a.h265x becomes /d/a.avi, and the row then points to the
        // .avi.
        const QString avi = localPath.chopped(6) + QStringLiteral(".avi");
        CGlobalLogic::Instance()->changedRecordFormatFromH264ToAVI(localPath, avi, 1);
        item->setData(avi, LocalPathRole);
    }
    setFileButtonLook(item->data(RowRole).toInt(), 0);
}

void CPlaybackRecordList::onUpdateDownloadFileState(long device, int channel, QString fileName, int state)
{
    qCDebug(lcVistrelPlayback) << "CPlaybackRecordList::onUpdateDownloadFileState" << device << channel << fileName
                               << state;
    // -1 means the channel is busy, -2 that the transfer is over, whether well or badly; other
    // codes change nothing.
    if (state != -1 && state != -2)
        return;
    QString key = downloadKey(device, channel, fileName);
    QStandardItem *item = itemForKey(key);
    // The end may not name the file: then it is the running transfer of that channel.
    const QString channelPrefix = downloadKey(device, channel, QString());
    // The prefix ends in a bar, so "5|2|" matches channel 2 but not channel 21.
    if (!item && !m_cancelledFiles.contains(key) && key != m_activeFile && m_activeFile.startsWith(channelPrefix)) {
        key = m_activeFile;
        item = itemForKey(key);
    }
    // Taken now, as transferEnded() clears or replaces m_activeFile.
    const bool active = !m_activeFile.isEmpty() && key == m_activeFile;
    // The cancel already reset the row; what is left is to forget the entry and go on with the
    // queue.
    if (m_cancelledFiles.remove(key) > 0) {
        if (active)
            transferEnded();
        return;
    }
    if (state == -1) {
        if (item) {
            item->setData(-1, FileDownloadStateRole);
            setFileButtonLook(item->row(), -1);
        }
        showFancyMessage(tr("The current channel is being downloaded, please waiting!"));
        if (active)
            transferEnded();
        return;
    }
    if (m_pictureDownload && active) {
        const QByteArray path = item ? item->data(LocalPathRole).toString().toLocal8Bit() : QByteArray();
        transferEnded();
        if (item) {
            // playPicture() gets a pointer into this local buffer, which is gone after the emit: a
            // receiver must use or copy the path at once.
            QByteArray text = path;
            Q_EMIT playPicture(text.data());
        }
        return;
    }
    // Read before transferEnded(), which may start other files and empty the queue.
    const int before = item ? item->data(FileDownloadStateRole).toInt() : -1;
    // Queued rows that fail to start say so themselves.
    const bool queued = !m_downloadQueue.isEmpty();
    if (active)
        transferEnded();
    if (!item)
        return;
    if (before == 0) {
        // Only the last file of a batch is announced. Of two files, the first ends with the second
        // still queued and says nothing; the second ends with an empty queue and shows the
        // message.
        if (!m_downloading && !queued)
            showFancyMessage(tr("Download Finished"));
        qCDebug(lcVistrelPlayback) << "DownloadByFile_State_Finished" << item->row();
        return;
    }
    showFancyMessage(tr("Download Failed"));
    item->setData(-1, FileDownloadStateRole);
    // Progress goes back to 0, or the next click would be taken for a cancel instead of a new
    // start.
    setProgress(item->row(), 0);
    setFileButtonLook(item->row(), -1);
}

void CPlaybackRecordList::onTimeDownloadBtnClicked(int id)
{
    QStandardItem *item = itemForButton(m_timeButtons, id);
    if (!item)
        return;
    // Span states: 0 or unset is idle, 1 is running, 2 is finished. They are kept apart from the
    // file states, where 0 means finished.
    const int state = item->data(TimeDownloadStateRole).toInt();
    if (state == 1) {
        showFancyMessage(tr("the record is downloading, please wait a moment"));
        return;
    }
    const QString key = downloadKey(item);
    if (state == 2) {
        const QString fileName = item->data(TimeFileNameRole).toString();
        // While the dialog is open the rows may be rebuilt, so only the key and the file name are
        // carried past it.
        CDownloadByTimeFinishedDialog dialog;
        dialog.exec();
        if (dialog.choice() == CDownloadByTimeFinishedDialog::OpenFilePath)
            CFileLocator::showFile(CGlobalLogic::Instance()->getDownloadPath() + QLatin1Char('/') + fileName);
        else if (dialog.choice() == CDownloadByTimeFinishedDialog::ContinueDownload)
            startTimeDownload(key);
        return;
    }
    startTimeDownload(key);
}

void CPlaybackRecordList::startTimeDownload(const QString &key)
{
    if (m_downloading) {
        showFancyMessage(tr("the record is downloading, please wait a moment"));
        return;
    }
    QStandardItem *item = itemForKey(key);
    if (!item)
        return;
    Tesra_RecordInfo record;
    recordFromItem(item, &record);
    // Kept with m_timeSpan for timeDownloadIcon(), which compares the two lengths.
    m_recordSpan = record.EndTime - record.BeginTime;
    CDownloadByTimeDialog dialog(&record);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog ran an event loop: the rows or the list's state may have changed.
    item = itemForKey(key);
    if (!item)
        return;
    if (m_downloading) {
        showFancyMessage(tr("the record is downloading, please wait a moment"));
        return;
    }
    Tesra_TimeRecordInfo span;
    std::memset(&span, 0, sizeof span);
    span.DeviceID = record.DeviceID;
    span.Channel = record.Channel;
    span.Ext8[0] = record.RecordType;
    span.BeginTime = dialog.beginTime().toSecsSinceEpoch();
    span.EndTime = dialog.endTime().toSecsSinceEpoch();
    copyField(item->data(FileNameRole).toString().toLocal8Bit(), span.Text, sizeof record.FileName);
    // Marked as running before the call and put back to 0 if the start is refused.
    item->setData(1, TimeDownloadStateRole);
    m_timeSpan = span.EndTime - span.BeginTime;
    if (CGlobalLogic::Instance()->downloadByTime(&span) > 0) {
        m_downloading = true;
        m_activeSpan = key;
        return;
    }
    // Left running, the row would refuse every later click.
    item->setData(0, TimeDownloadStateRole);
    showFancyMessage(tr("Download Failed"));
}

void CPlaybackRecordList::onDownloadByTimePosChanged(
    long device, int channel, int, QString localFile, QString recordFile, long progress)
{
    if (progress <= 0)
        return;
    QStandardItem *item = nullptr;
    const int row = findRecordItem(device, channel, recordFile, &item);
    if (row < 0)
        return;
    if (progress < 1000) {
        item->setData(1, TimeDownloadStateRole);
    } else if (item->data(TimeDownloadStateRole).toInt() != 2) {
        // Runs once per download: state 2 keeps repeated reports of 1000 from ending the transfer
        // or renaming the file twice. Files queued while the span ran are started by
        // transferEnded().
        const QString key = downloadKey(item);
        item->setData(2, TimeDownloadStateRole);
        if (key == m_activeSpan)
            transferEnded();
        // The library names the file in the download folder; only its name
        // is used, reduced to a safe one.
        const QString fileName = safeFileName(QFileInfo(localFile).fileName());
        // The device closes the file shortly after the last report.
        QTimer::singleShot(100, this, [this, key, fileName] { finishTimeDownloadFile(key, fileName); });
    }
    setTimeButtonIcon(item->data(RowRole).toInt(), timeDownloadIcon(progress));
}

void CPlaybackRecordList::finishTimeDownloadFile(const QString &key, const QString &fileName)
{
    const QString folder = CGlobalLogic::Instance()->getDownloadPath();
    QString name = fileName;
    // Only the extension changes: a ".h264" elsewhere in the name or in the
    // folder stays.
    if (name.endsWith(QLatin1String(".h264"))) {
        // "cam.h264" loses 5 characters and becomes "cam.h265x"; if the rename fails, the old name
        // is kept and, lacking the new extension, is not converted either.
        const QString renamed = name.chopped(5) + QStringLiteral(".h265x");
        if (QFile::rename(folder + QLatin1Char('/') + name, folder + QLatin1Char('/') + renamed))
            name = renamed;
    }
    if (CMainIni::getPlaybackDownFormat() != 0 && name.endsWith(QLatin1String(".h265x"))) {
        const QString avi = name.chopped(6) + QStringLiteral(".avi");
        CGlobalLogic::Instance()->changedRecordFormatFromH264ToAVI(
            folder + QLatin1Char('/') + name, folder + QLatin1Char('/') + avi, 1);
        name = avi;
    }
    // The row may be gone by now; the file has been handled all the same. Only the name is stored,
    // and the folder is added when it is opened.
    if (QStandardItem *item = itemForKey(key))
        item->setData(name, TimeFileNameRole);
}

void CPlaybackRecordList::onDownloadByTimeState(long device, int channel, QString fileName, int state)
{
    const QString key = downloadKey(device, channel, fileName);
    QStandardItem *item = itemForKey(key);
    // Progress 1000 already ended this transfer and may have started the next, so a late end
    // report must change nothing.
    if (item && item->data(TimeDownloadStateRole).toInt() == 2)
        return;
    if (state != -1 && state != -2)
        return;
    if (item)
        item->setData(0, TimeDownloadStateRole);
    if (state == -1) {
        if (item)
            setTimeButtonIcon(item->row(), QStringLiteral("/icons/TimeDownload.png"), tr("Download"));
        showFancyMessage(tr("The current channel is being downloaded, please waiting!"));
    }
    if (key == m_activeSpan)
        transferEnded();
}

bool CPlaybackRecordList::pagingRefused()
{
    // Reports reach a row only while its page is shown, and the queue holds row numbers; turning
    // the page during a transfer would break both.
    if (!m_downloading)
        return false;
    showFancyMessage(tr("the record is downloading, please wait a moment"));
    return true;
}

void CPlaybackRecordList::onBtnNextClicked()
{
    if (pagingRefused() || m_currentPage + 1 >= m_pageCount)
        return;
    ++m_currentPage;
    showPage(m_currentPage);
}

void CPlaybackRecordList::onBtnPreviousClicked()
{
    if (pagingRefused() || m_currentPage <= 0)
        return;
    --m_currentPage;
    showPage(m_currentPage);
}

void CPlaybackRecordList::onBtnGotoClicked()
{
    if (pagingRefused())
        return;
    bool ok = false;
    const int page = m_pageEdit->text().toInt(&ok);
    // With 5 pages, 3 gives index 2 and 9 is held to index 4; an empty field, 0 or a non-number
    // gives the first page. std::max covers a list without pages.
    if (ok && page > 0)
        m_currentPage = page >= m_pageCount ? std::max(0, m_pageCount - 1) : page - 1;
    else
        m_currentPage = 0;
    showPage(m_currentPage);
    m_pageEdit->clear();
}

void CPlaybackRecordList::onSearchStateChanged(bool disabled)
{
    // true starts a search and false ends it. At the end a page already filling is only topped up,
    // which keeps its ticks and downloads; in other cases the current page is drawn anew.
    m_searching = disabled;
    Q_EMIT searchStateChanged(disabled);
    if (disabled)
        return;
    // Rows already shown during the search stay as they are.
    if (m_shownPage == m_currentPage && m_shownPage < m_pageCount) {
        fillPage();
        updatePageInfo();
    } else {
        showPage(m_currentPage);
    }
}

void CPlaybackRecordList::onRecordListPageChanged(int index)
{
    if (index < 0)
        return;
    if (pagingRefused()) {
        // Without the blocker, putting the old size back would call this slot again and show the
        // message a second time.
        const QSignalBlocker blocker(m_pageSizeBox);
        m_pageSizeBox->setCurrentIndex(m_pageSizeBox->findData(m_pageSize));
        return;
    }
    m_pageSize = m_pageSizeBox->itemData(index).toInt();
    // No results make no page (not one empty page).
    m_pageCount = m_records.empty() ? 0 : (recordCount() - 1) / m_pageSize + 1;
    m_currentPage = 0;
    showPage(0);
}

void CPlaybackRecordList::updatePageInfo()
{
    m_totalLabel->setText(QStringLiteral("%1%2%3").arg(tr("Total ")).arg(m_totalCount).arg(tr("Records")));
    // Pages count from 0 inside and from 1 on the label; without records it reads "0/0".
    m_pageLabel->setText(QStringLiteral("%1/%2").arg(m_pageCount == 0 ? 0 : m_currentPage + 1).arg(m_pageCount));
    if (m_pageCount > 1) {
        m_nextButton->setEnabled(m_currentPage < m_pageCount - 1);
        m_previousButton->setEnabled(m_currentPage > 0);
    } else {
        m_nextButton->setEnabled(false);
        m_previousButton->setEnabled(false);
    }
}

void CPlaybackRecordList::showPage(int page)
{
    // Callers set m_currentPage first, since the labels are drawn from it. A page out of range
    // updates the labels and leaves the rows.
    updatePageInfo();
    if (page < 0 || page >= m_pageCount)
        return;
    m_downloadQueue.clear();
    removeRows();
    // Page 2 with 20 per page starts at record 40.
    const size_t first = static_cast<size_t>(page) * static_cast<size_t>(m_pageSize);
    PageNames names;
    for (int i = 0; i < m_pageSize && first + static_cast<size_t>(i) < m_records.size(); ++i)
        appendRow(*m_records[first + static_cast<size_t>(i)], i, names);
    m_shownPage = page;
}

void CPlaybackRecordList::fillPage()
{
    // m_shownPage must not be -1 here, as the cast would make it huge; both callers compare it
    // with m_currentPage first. Starting at rowCount() adds only the missing rows: with 7 rows
    // shown and 12 records on the page, 7 to 11 are appended.
    const size_t first = static_cast<size_t>(m_shownPage) * static_cast<size_t>(m_pageSize);
    PageNames names;
    for (int i = m_model->rowCount(); i < m_pageSize && first + static_cast<size_t>(i) < m_records.size(); ++i)
        appendRow(*m_records[first + static_cast<size_t>(i)], i, names);
}

void CPlaybackRecordList::appendRow(const Tesra_RecordInfo &record, int row, PageNames &names)
{
    QElapsedTimer timer;
    timer.start();
    const Qt::Alignment centred = Qt::AlignCenter;
    const QString fileName
        = QString::fromLocal8Bit(record.FileName, static_cast<int>(strnlen(record.FileName, sizeof record.FileName)));

    // A device's name is looked up once per call of showPage() or fillPage(), which own the cache.
    auto device = names.devices.find(record.DeviceID);
    if (device == names.devices.end())
        device = names.devices.insert(record.DeviceID, deviceName(record.DeviceID));
    const qint64 channelKey = (qint64(record.DeviceID) << 32) | quint32(record.Channel);
    auto channel = names.channels.find(channelKey);
    if (channel == names.channels.end())
        channel = names.channels.insert(
            channelKey, CModelManager::Instance()->channelName(record.DeviceID, record.Channel));

    // Later clicks and reports read the record from this item. A field they need must be stored
    // here and read back in recordFromItem().
    auto *nameItem = new QStandardItem(*device);
    nameItem->setCheckable(true);
    nameItem->setTextAlignment(centred);
    nameItem->setData(row, RowRole);
    nameItem->setData(record.Ext8, Value8Role);
    nameItem->setData(record.DeviceID, DeviceRole);
    nameItem->setData(record.Channel, ChannelRole);
    nameItem->setData(record.RecordType, TypeRole);
    nameItem->setData(static_cast<qlonglong>(record.BeginTime), BeginRole);
    nameItem->setData(static_cast<qlonglong>(record.EndTime), EndRole);
    nameItem->setData(record.FileSize, SizeRole);
    nameItem->setData(m_deviceSource, DeviceSourceRole);
    nameItem->setData(record.Ext24, Value24Role);
    nameItem->setData(fileName, FileNameRole);
    // Must be set: missing data reads as 0, the state of a finished file.
    nameItem->setData(-1, FileDownloadStateRole);
    nameItem->setData(record.Ext32, Value32Role);

    auto centredItem = [centred](const QString &text) {
        auto *item = new QStandardItem(text);
        item->setTextAlignment(centred);
        return item;
    };
    auto *lengthItem = new QStandardItem(recordLengthText(record));
    lengthItem->setTextAlignment(Qt::AlignHCenter);
    lengthItem->setEditable(false);
    m_model->appendRow({ nameItem, centredItem(CModelManager::Instance()->channelName(record.DeviceID, record.Channel)),
        centredItem(recordTypeText(record.RecordType)), centredItem(timeText(record.BeginTime)),
        centredItem(timeText(record.EndTime)), lengthItem });
    const int modelRow = m_model->rowCount() - 1;
    m_table->setRowHeight(modelRow, scaledPixels(20));

    auto *operation = new CItemOperationWidget(this);
    const int side = scaledPixels(18);
    auto addButton = [&](QButtonGroup *group, const QString &tip, const QString &icon) {
        auto *button = new CPlaybackListButton(operation);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFixedSize(side, side);
        button->setIconSize(QSize(side, side));
        button->setObjectName(QStringLiteral("EditDeviceButton"));
        setButtonLook(button, icon, tip);
        button->setRecordKey(record.DeviceID, record.Channel, fileName);
        operation->addButton(button, -1);
        // The button's id is the row, as setFileButtonLook() and setTimeButtonIcon() expect.
        group->addButton(button, row);
    };
    // Device records can be downloaded, and by time only if they are no pictures and have a size.
    // Local files are already there and can be shown, except type 2, which gets no button.
    if (record.Stream != 0) {
        addButton(m_fileButtons, tr("Download"), QStringLiteral("/icons/download.png"));
        if (record.FileSize != 0 && record.RecordType < kFirstPictureType)
            addButton(m_timeButtons, tr("Time Download"), QStringLiteral("/icons/TimeDownload.png"));
    } else if (record.RecordType != 2) {
        addButton(m_fileButtons, tr("Go to File"), QStringLiteral("/icons/flag.png"));
    }
    // The operation column gets no item, only this widget, and the row must be in the model before
    // a widget can be attached to it.
    m_table->setIndexWidget(m_model->index(modelRow, OperationColumn), operation);
    qCDebug(lcVistrelPlayback) << "On Record Searched index " << row << " time use " << timer.elapsed();
}

void CPlaybackRecordList::recordFromItem(const QStandardItem *item, Tesra_RecordInfo *record) const
{
    // A missing item gives an all-zero record, and fields without a role stay 0 too. Stream comes
    // back only as 1 or 0.
    std::memset(record, 0, sizeof *record);
    if (!item)
        return;
    record->DeviceID = item->data(DeviceRole).toInt();
    record->Channel = item->data(ChannelRole).toInt();
    record->RecordType = item->data(TypeRole).toInt();
    record->BeginTime = item->data(BeginRole).toLongLong();
    record->EndTime = item->data(EndRole).toLongLong();
    record->FileSize = item->data(SizeRole).toInt();
    record->Stream = item->data(DeviceSourceRole).toBool() ? 1 : 0;
    record->Ext24 = item->data(Value24Role).toInt();
    record->Ext8 = item->data(Value8Role).toInt();
    record->Ext32 = item->data(Value32Role).toInt();
    copyField(item->data(FileNameRole).toString().toLocal8Bit(), record->FileName, sizeof record->FileName);
}

int CPlaybackRecordList::findRecordItem(long device, int channel, const QString &fileName, QStandardItem **item) const
{
    // Returns the row or -1; *item is written only on a match, so callers preset it to null.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *candidate = m_model->item(row, DeviceNameColumn);
        if (candidate->data(DeviceRole).toLongLong() == device && candidate->data(ChannelRole).toInt() == channel
            && candidate->data(FileNameRole).toString() == fileName) {
            if (item)
                *item = candidate;
            return row;
        }
    }
    return -1;
}

void CPlaybackRecordList::onPlayOrPause(int position)
{
    CGlobalLogic::Instance()->pausePlayback(wndBase() + position);
}

void CPlaybackRecordList::StopPlayback(int window)
{
    CGlobalLogic::Instance()->stopPlayback(window);
}

void CPlaybackRecordList::onPreFrame(int window)
{
    CGlobalLogic::Instance()->playbackPreFrame(window);
}

int CPlaybackRecordList::selectedRow() const
{
    // Whole rows are selected, one at a time, so the indexes share a row; -1 stands for none.
    const QModelIndexList selected = m_table->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.last().row();
}

void CPlaybackRecordList::onNextFrame(int window)
{
    // For pictures the next frame is the next row, opened like a double click. The last row of the
    // page is the end; no page is turned.
    if (m_recordType < kFirstPictureType) {
        CGlobalLogic::Instance()->playbackNextFrame(window);
        return;
    }
    const int row = selectedRow();
    if (row < 0)
        return;
    const QModelIndex next = m_model->index(row + 1, DeviceNameColumn);
    if (!next.isValid())
        return;
    // The selection moves on even if a running transfer makes the double click do nothing.
    m_table->setCurrentIndex(next);
    onDoubleClickedRow(next);
}

void CPlaybackRecordList::onPlayRecord(int)
{
    const int row = selectedRow();
    if (m_recordType > 6) {
        // One row is selected at most; its cells name the same record.
        if (row >= 0)
            onDoubleClickedRow(m_model->index(row, DeviceNameColumn));
        return;
    }
    if (row < 0) {
        showFancyMessage(tr("Please select a record file!"));
        Q_EMIT playbackStoped(true);
        Q_EMIT playbackPaused(true);
        return;
    }
    Tesra_RecordInfo record;
    recordFromItem(m_model->item(row, DeviceNameColumn), &record);
    Q_EMIT playRecords({ record });
}

void CPlaybackRecordList::onPlaybackFasted(int position)
{
    CGlobalLogic::Instance()->fastPlayback(wndBase() + position);
}

void CPlaybackRecordList::onPlaybackSlowed(int position)
{
    CGlobalLogic::Instance()->slowPlayback(wndBase() + position);
}

void CPlaybackRecordList::resizeEvent(QResizeEvent *event)
{
    CPlaybackRecordBase::resizeEvent(event);
    const int w = m_table->width();
    // The shares add up to 29 of 30; the header's stretched last section takes the rest. At 900
    // wide the first column gets 900 * 4 / 30 = 120.
    const int widths[ColumnCount]
        = { w * 4 / 30, w * 4 / 30, w * 4 / 30, w * 5 / 30, w * 5 / 30, w * 4 / 30, w * 3 / 30 };
    for (int column = 0; column < ColumnCount; ++column)
        m_table->setColumnWidth(column, widths[column]);
}
