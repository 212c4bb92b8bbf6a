/*
 * Turns the adapter's search reports into queue messages for the dispatcher. The static callback
 * recovers the sink from the search's user value, holds back an empty page that only repeats the
 * end and, under the shared lock and while the sink is open, hands the report to OnResult. That
 * one caches a page and then sends a message for each entry, or a single message without a record
 * for an end. Close takes the same lock exclusively, so a report either finishes before it or is
 * dropped.
 */
#include "CRecordSearchSink.h"

#include "CProcessBase.h"
#include "CSessionCache.h"
#include "LogicMsgViews.h"
#include "TesraLink.h"
#include "adapters/RecordQueryItem.h"
#include "stores/CDeviceInfoManager.h"
#include "util/LogCategories.h"

#include <QDateTime>
#include <QDebug>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// A pause after each page keeps a large result from flooding the
// dispatcher; a day's pages still reach the host within a few seconds.
constexpr auto kPerCallbackPause = std::chrono::milliseconds(100);

// A date or time that does not exist, such as month 13 or all fields zero, gives 0 and not an
// error.
int64_t LocalSeconds(const RecordQueryItem::Time &t)
{
    const QDateTime local(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::LocalTime);
    return local.isValid() ? local.toSecsSinceEpoch() : 0;
}

// Ids start at 1. While there is no device store yet or any more, no device counts as known and
// its reports are dropped.
bool DeviceKnown(int deviceId)
{
    if (deviceId < 1)
        return false;
    const auto store = CDeviceInfoManager::Peek();
    return store && store->getDeviceById(deviceId);
}

} // namespace

CRecordSearchSink::CRecordSearchSink(CProcessBase *parent)
    : m_parent(parent)
{ }

void CRecordSearchSink::Close()
{
    // The exclusive lock waits for callbacks that hold it shared, their pause included. A call
    // from inside a report would wait for itself.
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_open = false;
}

void CRecordSearchSink::RecordQueryCallback(int deviceId, const void *entries, int count, void *user)
{
    auto *value = static_cast<User *>(user);
    const auto *items = static_cast<const RecordQueryItem *>(entries);
    qCDebug(lcModules) << "RecordQueryCallback----------------->Channel=" << (items ? items->channel : 0);
    if (!value)
        return;
    // A search whose files fill whole pages ends with an empty page and then
    // its status: the host gets one end.
    const bool emptyPage = count == 0 && !items && value->delivered;
    // With a page of 50, then 0 without entries, then -1, the host gets 50 records and one end. A
    // 0 as the very first report passes and OnResult makes it the end.
    value->delivered = value->delivered || count > 0;
    if (value->sink && !emptyPage) {
        std::shared_lock<std::shared_mutex> lock(value->sink->m_lock);
        if (value->sink->m_open)
            value->sink->OnResult(deviceId, items, count);
    }
    // Runs after the lock is released, since the value may hold the last reference to the sink and
    // its mutex. It also runs for a closed sink, or the value would leak.
    if (value->freedByCallback && count < 0)
        delete value;
}

void CRecordSearchSink::ToRecordInfo(int deviceId, const RecordQueryItem &entry, Tesra_RecordInfo *record)
{
    std::memset(record, 0, sizeof(*record));
    record->DeviceID = deviceId;
    record->Channel = entry.channel;
    record->Stream = 1; // on the device
    record->RecordType = entry.recordType;
    record->Ext24 = entry.stream;
    record->FileSize = entry.fileSize;
    record->Ext32 = entry.reserved;
    // Copies the full size of the target, so the entry's name field must be at least as long; the
    // next line cuts a name that fills it.
    std::memcpy(record->FileName, entry.fileName, sizeof(record->FileName));
    record->FileName[sizeof(record->FileName) - 1] = '\0';
    record->BeginTime = LocalSeconds(entry.beginTime);
    record->EndTime = LocalSeconds(entry.endTime);
}

void CRecordSearchSink::OnResult(int deviceId, const RecordQueryItem *entries, int count)
{
    if (count > 0) {
        if (!DeviceKnown(deviceId) || !entries) {
            std::this_thread::sleep_for(kPerCallbackPause);
            return;
        }
        CSessionCache::QueryPage page;
        page.deviceId = deviceId;
        page.entries.assign(entries, entries + count);
        CSessionCache::Instance().AddQueryResult(std::move(page));
        // The page's records go on at once: a pause per record held a day of
        // a thousand files back for over ten seconds.
        for (int i = 0; i < count; ++i) {
            Tesra_RecordInfo record;
            ToRecordInfo(deviceId, entries[i], &record);
            Send(deviceId, entries[i].channel, 1, &record);
        }
        std::this_thread::sleep_for(kPerCallbackPause);
        return;
    }
    if (!DeviceKnown(deviceId))
        return;
    // An end without a status of its own is sent as -1, while a count of -5 goes out as -5.
    Send(deviceId, entries ? entries->channel : 0, count < 0 ? count : -1, nullptr);
    std::this_thread::sleep_for(kPerCallbackPause);
}

void CRecordSearchSink::Send(int deviceId, int channel, int result, const Tesra_RecordInfo *record)
{
    LogicQueueMsg note;
    note.msg.Id() = MSG_PB_RECORD_SEARCH;
    note.msg.Kind() = LOGIC_MSG_NOTIFY;
    RecordSearchResult { deviceId, channel, result }.To(note.msg);
    if (record) {
        static_assert(sizeof(Tesra_RecordInfo) <= LogicMsg::kPayloadSize, "a record fits the payload");
        std::memcpy(note.msg.Payload(), record, sizeof(*record));
    }
    note.source = MODULE_ROUTER;
    note.dest = MODULE_DISPATCHER;
    CProcessBase::PushMessage(m_parent, note);
}
