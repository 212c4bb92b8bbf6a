/*
 * Searches the LAN for devices, upgrades a list of devices one after another, and exchanges
 * configuration requests with the modules. Requests leave through CAppThread::Post; answers come
 * back on the dispatcher thread to OnAnswer together with the kept request, while OnNotify turns
 * notifications into host events. A search runs on its caller's thread and is counted under
 * m_searchMutex. The batch list, file and value share m_batchMutex, and the batch moves on when
 * the dispatcher sees an upgrade notification of type 2 with state 0 or 1.
 */
#include "CConfigureHandle.h"

#include "CAppThread.h"
#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "LanSearchMerge.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"
#include "modules/LogicMsgViews.h"
#include "util/CSingletonHolder.h"
#include "util/LanDeviceText.h"
#include "util/LogCategories.h"
#include "util/TextHelpers.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace {
CSingletonHolder<CConfigureHandle> g_holder;

// The text the batch's end event points at.
const char kEmptyText[] = "";
} // namespace

std::shared_ptr<CConfigureHandle> CConfigureHandle::Instance()
{
    return g_holder.Get([] { return new CConfigureHandle; });
}

std::shared_ptr<CConfigureHandle> CConfigureHandle::Peek()
{
    return g_holder.Peek();
}

void CConfigureHandle::UnInstance()
{
    g_holder.Release();
}

// ---------------------------------------------------------------- LAN search

void CConfigureHandle::BeginSearch()
{
    // A counter rather than a flag, because searches from several threads may overlap; each
    // BeginSearch needs exactly one EndSearch.
    QMutexLocker lock(&m_searchMutex);
    ++m_searches;
}

void CConfigureHandle::EndSearch()
{
    QMutexLocker lock(&m_searchMutex);
    // Only the last search to end wakes the waiters; with two running, the first to finish takes
    // the count from 2 to 1 and wakes nobody.
    if (--m_searches == 0)
        m_searchEnded.wakeAll();
}

bool CConfigureHandle::IsSearchIdle() const
{
    QMutexLocker lock(&m_searchMutex);
    return m_searches == 0;
}

bool CConfigureHandle::WaitSearchIdle(int ms)
{
    // One deadline covers the whole loop, so a wake-up that finds a new search running does not
    // start the time again. The result is the state at the end, also after a timeout.
    const QDeadlineTimer deadline(ms);
    QMutexLocker lock(&m_searchMutex);
    while (m_searches > 0) {
        if (!m_searchEnded.wait(&m_searchMutex, deadline))
            break;
    }
    return m_searches == 0;
}

void CConfigureHandle::SearchDevice(
    Tesra_LanDeviceInfo *buffer, int *count, bool includeKnown, bool store, int timeoutMs, int mode)
{
    if (!buffer || !count)
        return;
    // On entry *count is the room in buffer, on return the number of records written; a negative
    // value counts as no room.
    const int capacity = std::max(0, *count);
    // Begun only after the null check, so the early return above leaves the counter balanced.
    BeginSearch();
    // The adapters fill this private array; the caller's buffer receives only merged and filtered
    // records.
    std::vector<Tesra_LanDeviceInfo> work(static_cast<size_t>(capacity));
    for (Tesra_LanDeviceInfo &record : work)
        Tesra_InitLanDeviceInfo(&record);
    // Mode 0 splits the time between the maker's search and three others that run one after
    // another. With 6000 ms the maker gets 3000 and each other search 6000 / 3 / 2 = 1000, which
    // adds up to 6000 again. In other modes the maker's search gets the full time.
    const int vendors = mode == 0 ? 3 : 1;
    const int makerWait = vendors > 1 ? timeoutMs / 2 : timeoutMs;
    const int otherWait = timeoutMs / vendors / 2;
    size_t used = 0;

    // Each search fills the array after the records so far, within its share.
    const auto collect = [&](int vendor, int share, bool maker) {
        // A missing adapter or an empty share counts as nothing found, so the remaining searches
        // still run.
        const std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(2, vendor);
        if (!adapter || share <= 0)
            return 0;
        int found = 0;
        const bool ok = maker ? adapter->SearchDevice_V2(work.data() + used, share, &found, makerWait, mode)
                              : adapter->SearchDevice(work.data() + used, share, &found, otherWait);
        if (!ok)
            return 0;
        // The reported count is held within the share, because used is the write offset of the
        // next search and must not pass the end of the array. After a failed search used stays
        // put, and the next one writes over whatever was left there.
        found = std::clamp(found, 0, share);
        used += static_cast<size_t>(found);
        return found;
    };
    // In mode 0 the shares are a half and three sixths: a capacity of 60 gives 30 + 10 + 10 + 10.
    // Integer division keeps the sum within the capacity, and below 6 the other searches get a
    // share of 0 and are skipped.
    const int makerFound = collect(0, mode == 1 ? capacity : capacity / 2, true);
    if (makerFound > 0)
        qCDebug(lcCore) << "SearchDevice_V2 succeed, device count = " << makerFound;
    if (mode == 0) {
        collect(3, capacity / 6, false);
        // The second vendor's devices answer a probe of their own.
        collect(2, capacity / 6, false);
        // Marks where the ONVIF records begin, so that the duplicate check can tell them from
        // those of the earlier searches.
        const size_t onvifBegin = used;
        const int onvifFound = collect(1, capacity / 6, false);
        if (onvifFound > 0) {
            qCDebug(lcCore) << "Onvif Device count = " << onvifFound;
            work.resize(used);
            dropOnvifDuplicates(work, onvifBegin);
        }
    }
    work.resize(used);

    const auto data = CDataCenter::Instance();
    int copied = 0;
    for (const Tesra_LanDeviceInfo &record : mergeLanRecords(work)) {
        const QString idText = lanDeviceIdText(record);
        qCDebug(lcCore).noquote() << "Search Device Mac " << idText << "  IP "
                                  << fieldText(record.IP, sizeof(record.IP)) << " VendorType " << record.Vendor;
        // A search answer alone never moves a stored device: anyone on the
        // network can answer one. The operator or a log-in there does.
        if (store)
            data->StoreLanDevice(idText, record);
        // Without includeKnown, a device that the data centre finds by its id text is left out of
        // the buffer. The lookup comes after the store step and sees what that step changed.
        if (includeKnown || !data->GetDeviceByID(idText))
            buffer[copied++] = record;
    }
    *count = copied;
    EndSearch();
}

int CConfigureHandle::ModifyIPWithoutLogin(void *record)
{
    // Returns 0 when there is no adapter to ask.
    const std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(2, 0);
    return adapter ? adapter->ModifyIPWithoutLogin(record) : 0;
}

// ---------------------------------------------------------------- batch upgrade

void CConfigureHandle::PostUpgrade(int deviceId, int value, const QByteArray &file)
{
    LogicMsg upgrade;
    upgrade.Id() = MSG_CFG_UPGRADE;
    upgrade.Kind() = LOGIC_MSG_REQUEST;
    upgrade.DeviceId() = deviceId;
    upgrade.At(LogicField::kArg16) = value;
    upgrade.At(LogicField::kArg20) = 2; // one device of a batch
    copyTextField(upgrade.Payload(), LogicMsg::kPayloadSize, file);
    CAppThread::Post(upgrade);
}

int CConfigureHandle::StartBatchUpgrade(const char *file, int value, const int *devices, int count)
{
    int first = 0;
    const QByteArray path(file);
    {
        QMutexLocker lock(&m_batchMutex);
        // A new batch replaces whatever was still waiting from the previous one. The list must
        // hold at least one device, because the first is taken without a check. With devices 4, 7
        // and 9, the upgrade of 4 is posted at once while 7 and 9 wait for NextBatchUpgrade.
        m_batchDevices.assign(devices, devices + count);
        first = m_batchDevices.front();
        m_batchDevices.pop_front();
        m_batchFile = path;
        m_batchValue = value;
    }
    // Posted after the lock is released, so m_batchMutex is not held while the message passes
    // through the pending table and the router.
    PostUpgrade(first, value, path);
    return 1;
}

int CConfigureHandle::NextBatchUpgrade()
{
    QMutexLocker lock(&m_batchMutex);
    if (m_batchDevices.empty()) {
        // The host may start another batch from inside this event, which takes the same mutex, so
        // it is released first.
        lock.unlock();
        const intptr_t empty = reinterpret_cast<intptr_t>(kEmptyText);
        // Device -1 marks the end of the batch instead of naming a device. A further call with an
        // empty list raises the event again.
        CMessageCenter::Instance()->NotifyUser(TESRA_EVENT_CONFIG, TESRA_CONFIG_UPGRADE, -1, 2, 0, empty, empty, -1);
        return 1;
    }
    const int next = m_batchDevices.front();
    m_batchDevices.pop_front();
    // File and value are copied under the lock, since StartBatchUpgrade may replace both as soon
    // as it is released.
    const QByteArray file = m_batchFile;
    const int value = m_batchValue;
    lock.unlock();
    PostUpgrade(next, value, file);
    return 1;
}

// ---------------------------------------------------------------- answers and notifications

void CConfigureHandle::PostRequest(LogicMsg &request)
{
    // The kind must be set before posting: Post keeps a copy only of requests, and without that
    // copy DispatchAnswer drops the answer before it reaches OnAnswer.
    request.Kind() = LOGIC_MSG_REQUEST;
    CAppThread::Post(request);
}

void CConfigureHandle::RequestBaseRecord(int deviceId)
{
    LogicMsg m;
    m.Id() = MSG_CFG_READ_DEVICE_CONFIG;
    m.DeviceId() = deviceId;
    PostRequest(m);
}

void CConfigureHandle::PostDigiChTour(int id, int deviceId, int channel, void *buffer)
{
    LogicMsg m;
    m.Id() = id;
    m.DeviceId() = deviceId;
    m.At(LogicField::kValue48) = channel;
    // The buffer travels as a bare address without a length, and Post does not wait for the
    // answer, so the caller has to keep it alive until the request is finished.
    m.SetAddress36(buffer);
    PostRequest(m);
}

void CConfigureHandle::RequestDigiChTour(int deviceId, int channel, void *buffer)
{
    PostDigiChTour(MSG_CFG_GET_DIGITAL_TOUR, deviceId, channel, buffer);
}

void CConfigureHandle::SaveDigiChTour(int deviceId, int channel, void *buffer)
{
    PostDigiChTour(MSG_CFG_SET_DIGITAL_TOUR, deviceId, channel, buffer);
}

void CConfigureHandle::RequestDecodeScreen(int value52, int value56, int deviceId, int value48)
{
    LogicMsg m;
    // OnAnswer treats the answer like that of RequestDecoderState: it sets the decoder state and
    // emits refreshDecodeScreenDiv.
    m.Id() = MSG_CFG_UNUSED_283;
    m.At(LogicField::kValue52) = value52;
    m.At(LogicField::kValue56) = value56;
    m.DeviceId() = deviceId;
    m.At(LogicField::kValue48) = value48;
    PostRequest(m);
}

void CConfigureHandle::RequestDecoderState(int deviceId)
{
    LogicMsg m;
    m.Id() = MSG_CFG_READ_DECODER_STATE;
    m.DeviceId() = deviceId;
    PostRequest(m);
    // Emitted as soon as the request is posted, without waiting for its answer; slots must not
    // expect the decoder state to be up to date yet.
    Q_EMIT sig_deviceLogined(deviceId);
}

void CConfigureHandle::Request285(int deviceId, int value16, int value20)
{
    LogicMsg m;
    m.Id() = MSG_CFG_UNUSED_285;
    m.DeviceId() = deviceId;
    m.At(LogicField::kArg16) = value16;
    m.At(LogicField::kArg20) = value20;
    PostRequest(m);
}

void CConfigureHandle::OnAnswer(const LogicMsg &answer, const LogicMsg &request)
{
    // Signals below are emitted on the dispatcher thread, so a directly connected slot runs there
    // and holds up further messages.
    switch (request.Id()) {
    case MSG_CFG_READ_DEVICE_CONFIG:
        // A failed read emits nothing, so listeners waiting for this signal need their own way to
        // give up.
        if (answer.Result() == 0)
            Q_EMIT sig_RefreshChannelName(request.DeviceId());
        break;
    // The module answers 1 when the device took the request and -1 when
    // not; only the first is a success.
    case MSG_CFG_GET_DIGITAL_TOUR:
        Q_EMIT updateDigiChTourCfg(answer.Result() > 0);
        break;
    case MSG_CFG_SET_DIGITAL_TOUR:
        Q_EMIT digiChTourSeted(answer.Result() > 0);
        break;
    case MSG_CFG_UNUSED_283:
    case MSG_CFG_READ_DECODER_STATE: {
        // The module puts the reply's second word at +20 before it answers.
        const int deviceId = answer.DeviceId();
        // Peek avoids creating a data centre just to record a state. A second word of 0 gives
        // state 1, any other value gives 4.
        if (const auto data = CDataCenter::Peek())
            data->SetDecoderState(deviceId, answer.At(LogicField::kArg20) != 0 ? 4 : 1);
        // Follows the state change so that listeners read the new value; it is emitted even when
        // there was no data centre to update.
        Q_EMIT refreshDecodeScreenDiv(static_cast<unsigned long>(deviceId));
        break;
    }
    default:
        break; // the unused requests change nothing
    }
}

void CConfigureHandle::OnNotify(const LogicMsg &m)
{
    const auto center = CMessageCenter::Instance();
    const intptr_t device = m.DeviceId();
    const intptr_t record = reinterpret_cast<intptr_t>(m.Address36());
    // Records that travel inside the notification live while the event runs.
    const intptr_t payload = reinterpret_cast<intptr_t>(m.Payload());
    // Both views are read up front, and each case uses the one that fits its message; the meaning
    // of value24 and value28 changes with the id.
    const ConfigNote note = ConfigNote::From(m);
    const ConfigListNote list = ConfigListNote::From(m);
    switch (m.Id()) {
    case MSG_NOTE_CONFIG_READ: // value24: length, value28: result
        center->NotifyUser(
            TESRA_EVENT_CONFIG, TESRA_CONFIG_READ, device, note.channel, note.code, record, note.value24, note.value28);
        break;
    case MSG_NOTE_CONFIG_SAVED:
    case MSG_NOTE_CONFIG_SAVED_NAMED: // value24: result, value28: length of the named record
        // Only code 362 hands the host a record and its length; for other codes both arguments are
        // 0, even if the message carries an address.
        if (note.code == 362)
            center->NotifyUser(TESRA_EVENT_CONFIG, TESRA_CONFIG_SAVED, device, note.channel, note.code, note.value24,
                record, note.value28);
        else
            center->NotifyUser(
                TESRA_EVENT_CONFIG, TESRA_CONFIG_SAVED, device, note.channel, note.code, note.value24, 0, 0);
        break;
    case MSG_NOTE_STREAM_RATE: // value24: the stream
        center->NotifyUser(
            TESRA_EVENT_CONFIG, TESRA_CONFIG_STREAM_RATE, device, note.channel, note.code, payload, 0, note.value24);
        break;
    case MSG_NOTE_CHANNEL_NAMES:
        center->NotifyUser(TESRA_EVENT_CONFIG, TESRA_CONFIG_CHANNEL_NAMES, device, 0, list.count, record, 0, 0);
        // A record the module made for this event goes once the host has
        // seen it; hosts copy it during the callback.
        delete[] m.OwnedRecord();
        break;
    case MSG_NOTE_DECODER_STATUS:
        center->NotifyUser(TESRA_EVENT_CONFIG, TESRA_CONFIG_DECODER_STATUS, device, 0, list.count, record, 0, 0);
        break;
    case MSG_NOTE_FISHEYE: {
        // The arguments do not follow the field numbers: value24 goes before value16.
        const FishEyeNote fishEye = FishEyeNote::From(m);
        center->NotifyUser(
            TESRA_EVENT_CONFIG, TESRA_CONFIG_FISHEYE, device, fishEye.value24, fishEye.value16, 0, 0, fishEye.enabled);
        break;
    }
    case MSG_NOTE_OEM_STATUS:
        // Here -1 stands in the place where other configuration events carry the channel.
        center->NotifyUser(TESRA_EVENT_CONFIG, TESRA_CONFIG_OEM_STATUS, device, -1, list.count, 0, 0, 0);
        break;
    case MSG_NOTE_READ_BY_FUNCTION: // value24: result
        center->NotifyUser(
            TESRA_EVENT_CONFIG, TESRA_CONFIG_READ_BY_FUNCTION, device, note.channel, note.code, 0, 0, note.value24);
        break;
    case MSG_NOTE_SAVED_BY_FUNCTION: // value24: result
        center->NotifyUser(
            TESRA_EVENT_CONFIG, TESRA_CONFIG_SAVED_BY_FUNCTION, device, note.channel, note.code, 0, 0, note.value24);
        break;
    case MSG_NOTE_ENCODE_RATE: // value24: result
        center->NotifyUser(
            TESRA_EVENT_CONFIG, TESRA_CONFIG_ENCODE_RATE, device, note.channel, note.code, payload, 0, note.value24);
        break;
    default:
        break;
    }
}

void CConfigureHandle::OnDeviceNotify(int deviceId)
{
    LogicMsg drop;
    // The dispatcher calls this after a device has logged out. An answer to this request only
    // removes the kept copy, as DispatchAnswer has no case for its id.
    drop.Id() = MSG_CFG_DROP_SESSION;
    drop.Kind() = LOGIC_MSG_REQUEST;
    drop.DeviceId() = deviceId;
    CAppThread::Post(drop);
}
