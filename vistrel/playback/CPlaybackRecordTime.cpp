/*
 * Turns search results into rows of the time bar, and turns clicks and transport commands on those
 * rows into play requests and window operations. onRecordSearched finds a channel's row by its
 * place in m_rowKeys, stores the record in that row's map and draws its span; playFrom and
 * onPlayRecord later read the same maps and emit playRecords. m_synPlay decides whether a command
 * goes to one row or to rows 0 to lastUsableRow(). Results only add to what the rows hold, so
 * onClearRecordList has to run before a new search if the old rows are to go.
 */
#include "CPlaybackRecordTime.h"

#include "CTimePanel.h"
#include "core/RecordText.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"

#include <QGridLayout>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kVendorRefusingTimeSearch = 2;

// Identifies a row by device and zero-based channel: device 3, channel 0 gives "3-0", while the
// label drawn for that row ends in "-1".
QString recordKey(int device, int channel)
{
    return QStringLiteral("%1-%2").arg(device).arg(channel);
}

// The fields run from year to second at fixed width, so the string order QMap sorts by is also
// time order: 08:07:09 on 5 March 2024 becomes "20240305080709". playFrom relies on this when it
// takes first() as the earliest record.
QString beginKey(const QDateTime &begin)
{
    return begin.toString(QStringLiteral("yyyyMMddhhmmss"));
}

Tesra_DeviceInfo deviceInfo(long device)
{
    Tesra_DeviceInfo info;
    // Zeroed because the result of getDeviceInfo is not checked: a field the call leaves alone
    // then reads as 0 instead of stack contents.
    std::memset(&info, 0, sizeof info);
    CGlobalLogic::Instance()->getDeviceInfo(device, &info);
    return info;
}

} // namespace

CPlaybackRecordTime::CPlaybackRecordTime(int pageBase, QWidget *parent)
    : CPlaybackRecordBase(pageBase, parent)
{
    m_timePanel = new CTimePanel(this);
    m_timePanel->setObjectName(QStringLiteral("TimePanel"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_timePanel);
    connect(m_timePanel, &CTimePanel::currentTimeChanged, this, &CPlaybackRecordTime::onSeekTime);
    connect(m_timePanel, &CTimePanel::currentRowChanged, this, &CPlaybackRecordTime::currentItemChanged);
}

QList<Tesra_RecordInfo> CPlaybackRecordTime::rowRecords(int row) const
{
    // Any row number may be passed in; one outside 0 to 15 gives an empty list instead of indexing
    // past the array.
    if (row < 0 || row >= kMaxRows)
        return {};
    return m_records[size_t(row)].values();
}

QColor CPlaybackRecordTime::recordColor(int recordType)
{
    // Types without a case of their own, such as 0 or 4, take the manual colour.
    switch (recordType) {
    case 1:
        return skinColor(SkinRecordIOAlarm);
    case 2:
        return skinColor(SkinRecordMotion);
    case 3:
        return skinColor(SkinRecordRegular);
    case 5:
        return skinColor(SkinRecordKey);
    case 6:
        return skinColor(SkinRecordCustom);
    default:
        return skinColor(SkinRecordMannal);
    }
}

int CPlaybackRecordTime::lastUsableRow() const
{
    // m_lastRow goes on counting past the rows the panel keeps: with 18 channels found it is 17
    // and this returns 15. With nothing found it is -1, so loops up to this value do not run and
    // no index passes the range checks.
    return std::min(m_lastRow, kMaxRows - 1);
}

void CPlaybackRecordTime::showRowLabel(int row, int device, int channel)
{
    const Tesra_DeviceInfo info = deviceInfo(device);
    m_timePanel->setRowText(
        row, QStringLiteral("%1-%2").arg(RecordText::text(info.Name, sizeof info.Name)).arg(channel + 1));
}

// ---- Search results ----

void CPlaybackRecordTime::onClearRecordList()
{
    // Records, keys and m_lastRow are reset together, because a row number is a position in
    // m_rowKeys and also the index into m_records. The invalid m_date lets the next record found
    // choose the day of the bar. m_synPlay stays as it is.
    for (auto &records : m_records)
        records.clear();
    m_timePanel->clear(-1);
    m_rowKeys.clear();
    m_earliestBegin = QDateTime();
    m_date = QDate();
    m_lastRow = -1;
}

void CPlaybackRecordTime::onRecordSearched(long lDevID, long lChannel, Tesra_RecordInfo record, int nRes)
{
    // Only the drawn end is cut. A record from 23:50 to 00:10 is drawn to 23:59:59 but stored with
    // its real EndTime, which playFrom compares against.
    const QDateTime b = QDateTime::fromSecsSinceEpoch(record.BeginTime);
    QDateTime e = QDateTime::fromSecsSinceEpoch(record.EndTime);
    // A record past midnight is drawn to the end of its first day.
    if (e.date() != b.date())
        e = QDateTime(b.date(), QTime(23, 59, 59));

    // A negative result carries no record to show: it ends in a toast, or silently for -2, and
    // leaves rows and keys untouched.
    if (nRes < 0) {
        if (nRes == -2)
            return;
        const Tesra_DeviceInfo info = deviceInfo(lDevID);
        QString text;
        switch (nRes) {
        case -1:
            text = RecordText::text(info.Name, sizeof info.Name) + tr("channel:") + QString::number(lChannel + 1)
                + tr("no record file");
            break;
        case -3:
            text = tr("Hard disk sleep and wake up, please try again later");
            break;
        case -4:
            text = tr("The device does not support substream playback");
            break;
        case -25:
            text = tr("Function does not support");
            break;
        default:
            // Say what went wrong rather than show an empty toast.
            text = CGlobalLogic::errorText(nRes);
            break;
        }
        // Checked after the switch, so for this vendor the text replaces whatever message the code
        // had selected.
        if (info.Vendor == kVendorRefusingTimeSearch)
            text = tr("Function does not support");
        showFancyMessage(text);
        return;
    }

    // The row follows the ids inside the record; lDevID and lChannel serve only the failure
    // message above.
    const QString key = recordKey(record.DeviceID, record.Channel);
    // A channel seen for the first time takes the next row, in order of arrival. Its key is added
    // even past the 16th, so a 17th channel gets row 16 and its records are dropped by the check
    // below instead of landing in another row.
    if (!m_rowKeys.contains(key)) {
        ++m_lastRow;
        m_rowKeys.append(key);
    }
    const int row = int(m_rowKeys.indexOf(key));
    // The bar has 16 rows: channels past the 16th are not shown, while the
    // first 16 keep their records.
    if (row >= kMaxRows)
        return;
    m_records[size_t(row)].insert(beginKey(b), record);
    // The first record after a clear fixes the day of the bar; later records do not move it.
    if (!m_date.isValid()) {
        m_timePanel->setDate(b.date());
        m_date = b.date();
    }
    // Rows are added blank until this one exists, then showRowLabel fills in the text.
    while (m_timePanel->rowCount() <= row)
        m_timePanel->addRow(QString());
    showRowLabel(row, record.DeviceID, record.Channel);
    m_timePanel->addTime(row, b, e, recordColor(record.RecordType));
    // The earliest begin is taken over the records of every row, not just this one, so a row whose
    // first record starts at 09:00 gets 08:00 as its current time if another row began then.
    if (!m_earliestBegin.isValid() || m_earliestBegin > b)
        m_earliestBegin = b;
    m_timePanel->setCurrentTime(row, m_earliestBegin);
}

void CPlaybackRecordTime::onPlayRecordsDirect(int index, QList<Tesra_RecordInfo> records)
{
    if (records.isEmpty() || index < 0 || index >= kMaxRows)
        return;
    // The stored records and the drawn spans of the row are emptied together, so a later click
    // cannot play a record the bar no longer shows.
    m_records[size_t(index)].clear();
    m_timePanel->clear(index);
    m_earliestBegin = QDateTime();
    m_date = QDate();

    const Tesra_RecordInfo &record = records.first();
    const QString key = recordKey(record.DeviceID, record.Channel);
    m_rowKeys.removeAll(key);
    m_rowKeys.append(key);
    const QDateTime b = QDateTime::fromSecsSinceEpoch(record.BeginTime);
    const QDateTime e = QDateTime::fromSecsSinceEpoch(record.EndTime);
    m_records[size_t(index)].insert(beginKey(b), record);
    m_timePanel->setDate(b.date());
    m_date = b.date();
    while (m_timePanel->rowCount() <= index)
        m_timePanel->addRow(QString());
    showRowLabel(index, record.DeviceID, record.Channel);
    m_timePanel->addTime(index, b, e, recordColor(record.RecordType));
    m_earliestBegin = b;
    m_timePanel->setCurrentTime(index, b);
}

// ---- Playing ----

void CPlaybackRecordTime::playFrom(int row, const QDateTime &time)
{
    // The row indexes the array unchecked; onSeekTime passes only rows from 0 to lastUsableRow().
    const QMap<QString, Tesra_RecordInfo> &records = m_records[size_t(row)];
    if (records.isEmpty())
        return;
    const qint64 at = time.toSecsSinceEpoch();
    if (at < records.first().BeginTime)
        return;
    // A click in a gap starts with the next record.
    QList<Tesra_RecordInfo> list;
    // Keeps each record that ends after the clicked time, in begin order. With records 08:00-09:00
    // and 10:00-11:00, a click at 08:30 lists both, 09:30 lists the second, and 12:00 lists none,
    // so nothing is emitted.
    for (const Tesra_RecordInfo &record : records) {
        if (record.EndTime > at)
            list.append(record);
    }
    if (!list.isEmpty())
        Q_EMIT playRecords(row, list, time);
}

void CPlaybackRecordTime::onSeekTime(int row, QDateTime time)
{
    if (time.isNull() || !time.isValid())
        return;
    // Without synchronous play only the clicked row starts. With it the row number is ignored and
    // each row in use is tried at the same time of day; playFrom skips those with nothing to play.
    if (!m_synPlay) {
        if (row >= 0 && row <= lastUsableRow())
            playFrom(row, time);
        return;
    }
    for (int r = 0; r <= lastUsableRow(); ++r)
        playFrom(r, time);
}

void CPlaybackRecordTime::onPlayRecord(int index)
{
    // The null QDateTime asks for play from the start of the records. An empty row is reported
    // when it was asked for alone, but passed over quietly in synchronous play, where other rows
    // may still have records.
    if (!m_synPlay) {
        if (index < 0 || index > lastUsableRow())
            return;
        if (m_records[size_t(index)].isEmpty()) {
            showFancyMessage(tr("This channel has not record!"));
            return;
        }
        Q_EMIT playRecords(index, m_records[size_t(index)].values(), QDateTime());
        return;
    }
    for (int r = 0; r <= lastUsableRow(); ++r) {
        if (!m_records[size_t(r)].isEmpty())
            Q_EMIT playRecords(r, m_records[size_t(r)].values(), QDateTime());
    }
}

void CPlaybackRecordTime::onChangeCurrentItem(int row)
{
    m_timePanel->setCurrentRow(row);
}

void CPlaybackRecordTime::setItemCurrentTime(int row, QDateTime time)
{
    m_timePanel->setCurrentTime(row, time);
}

void CPlaybackRecordTime::onSynPlayStateChanged(int state)
{
    m_synPlay = state;
}

void CPlaybackRecordTime::onRecordTypeSearch(int) { }

// ---- Transport ----

void CPlaybackRecordTime::forEachRowWindow(int (CGlobalLogic::*operation)(int))
{
    // Row r belongs to window wndBase() + r: with base 16 and three rows the operation runs on
    // windows 16, 17 and 18. The results of the calls are dropped, so one failing window does not
    // stop the rest.
    CGlobalLogic *facade = CGlobalLogic::Instance();
    for (int r = 0; r <= lastUsableRow(); ++r)
        (facade->*operation)(wndBase() + r);
}

void CPlaybackRecordTime::onPlayOrPause(int nIndex)
{
    if (m_synPlay)
        forEachRowWindow(&CGlobalLogic::pausePlayback);
    else
        CGlobalLogic::Instance()->pausePlayback(wndBase() + nIndex);
}

void CPlaybackRecordTime::StopPlayback(int nIndex)
{
    if (m_synPlay)
        forEachRowWindow(&CGlobalLogic::stopPlayback);
    else
        CGlobalLogic::Instance()->stopPlayback(nIndex);
}

void CPlaybackRecordTime::onPreFrame(int nIndex)
{
    if (m_synPlay)
        forEachRowWindow(&CGlobalLogic::playbackPreFrame);
    else
        CGlobalLogic::Instance()->playbackPreFrame(nIndex);
}

void CPlaybackRecordTime::onNextFrame(int nIndex)
{
    if (m_synPlay)
        forEachRowWindow(&CGlobalLogic::playbackNextFrame);
    else
        CGlobalLogic::Instance()->playbackNextFrame(nIndex);
}

void CPlaybackRecordTime::onPlaybackFasted(int nIndex)
{
    // In synchronous play nIndex is not looked at; otherwise an index outside the rows in use is
    // ignored, and with no rows that is any index.
    if (m_synPlay)
        forEachRowWindow(&CGlobalLogic::fastPlayback);
    else if (nIndex >= 0 && nIndex <= lastUsableRow())
        CGlobalLogic::Instance()->fastPlayback(wndBase() + nIndex);
}

void CPlaybackRecordTime::onPlaybackSlowed(int nIndex)
{
    if (m_synPlay)
        forEachRowWindow(&CGlobalLogic::slowPlayback);
    else if (nIndex >= 0 && nIndex <= lastUsableRow())
        CGlobalLogic::Instance()->slowPlayback(wndBase() + nIndex);
}
