/*
 * Plays a device's recording into a numbered window or downloads it to a folder, one job per
 * session. A start looks the device up at the session host, picks the adapter for its type and
 * vendor, and hands it static callbacks with the session as user pointer. Stream data goes on to
 * the window's decode channel; byte progress becomes a position from 0 to 1000 for the listener. A
 * worker thread adds positions read from frame times, stalled downloads and failed record writes.
 * A non-zero m_handle marks a running job, m_lock guards the span and report times, and
 * StopPlayback ends in Reset, ready for another start.
 */
#include "CPlaybackSession.h"

#include "CDecodeChannel.h"
#include "CDecodeChannelManager.h"
#include "DisplayRegion.h"
#include "IPlaybackListener.h"
#include "ISessionHost.h"
#include "PlaybackFileSession.h"
#include "PlaybackTimeSession.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"
#include "platform/PathBytes.h"
#include "util/CMyThread.h"
#include "util/LogCategories.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <chrono>
#include <cmath>
#include <cstring>

namespace {

constexpr int64_t kReportSeconds = 1;
// Seconds without a progress callback after which a download is reported as stalled; the report
// repeats at this interval while nothing arrives.
constexpr int64_t kStallSeconds = 10;
// A playback position above 900 must stay unchanged for longer than this many seconds before the
// worker reports the end itself.
constexpr int64_t kEndSeconds = 30;
// Two passes a second, so the one-second limits below are met with at most about half a second of
// delay.
constexpr auto kWorkerPeriod = std::chrono::milliseconds(500);
// As the done count of a position callback this marks the end and is no byte count, so it is
// tested before any division by the total.
constexpr int64_t kPositionEnd = 0xFFFFFFFFLL;
constexpr int kFrameTimeKind = 1;
// Six 32-bit integers: year, month, day, hour, minute, second. PositionFromTime copies exactly
// this many bytes.
constexpr int kFrameTimeSize = 24;

// Vendor codes whose recordings take their file ending from the host's record format; StartRecord
// gives other vendors ".h264" whatever that format is.
bool IsMakerFamily(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10 || vendor == 1;
}

QString DeviceName(const Tesra_DeviceInfo &device)
{
    // The length is bounded by the array, so a name that fills the field without a terminating
    // zero is not read past its end.
    return QString::fromLocal8Bit(device.Name, int(strnlen(device.Name, sizeof(device.Name))));
}

// Where a playback of [begin, end) starts for a position in per mille.
int64_t StartOf(uint32_t begin, uint32_t end, int perMille)
{
    // Besides handling an empty span, this keeps the unsigned subtraction below from wrapping
    // around when end lies before begin.
    if (begin >= end)
        return begin;
    // With begin 1000, end 5000 and 250 per mille the span is 4000, a quarter of it is 1000, and
    // the playback starts at 2000.
    const float span = float(end - begin) * (float(perMille) / 1000.0f);
    return int64_t(begin) + int64_t(std::lround(span));
}

// A picture fetched only to be looked at: a name of its own in the folder
// ("Temp_" and six random characters), reserved by creating the file, so two
// fetches at once never write into one file. The plain "Temp.jpg" only when
// the folder takes no file (the fetch then fails as it would have).
QString TempPicturePath(const QString &folder)
{
    QTemporaryFile file(folder + QStringLiteral("/Temp_XXXXXX.jpg"));
    // Otherwise the file would be deleted when this object goes out of scope, and the reserved
    // name would be free again before the download writes to it.
    file.setAutoRemove(false);
    if (!file.open())
        return folder + QStringLiteral("/Temp.jpg");
    return file.fileName();
}

void Event(int subType, int deviceId, int channel, int wndNo, int value = 0)
{
    ISessionHost::Current()->NotifyUser(TESRA_EVENT_WINDOW, subType, deviceId, channel, wndNo, value, 0, 0);
}

} // namespace

// An empty clock means wall time in seconds, see Now. Reset comes before the worker exists, so its
// first pass finds a zero handle and does nothing.
CPlaybackSession::CPlaybackSession(IPlaybackListener *listener, Clock clock)
    : m_clock(std::move(clock))
    , m_listener(listener)
{
    Reset();
    m_worker = new CMyThread;
    m_worker->SetCallback(&CPlaybackSession::WorkerLoop, this);
    StartWorker();
}

CPlaybackSession::~CPlaybackSession()
{
    // The worker uses this object through a raw pointer, so it has to be finished before any
    // member goes away. StopPlayback then ends a job that is still open at the device.
    StopWorker();
    if (m_handle != 0)
        StopPlayback();
    delete m_worker;
    delete m_downloadFile;
}

int64_t CPlaybackSession::Now() const
{
    return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
}

// Runs on the calling thread, which may be the worker's or the one an adapter calls back on. The
// callers release m_lock first, so a listener may call back into the session without meeting a
// lock that is already held.
void CPlaybackSession::Notify(int kind, int value)
{
    if (m_listener)
        m_listener->OnPlaybackNotify(kind, this, value);
}

// Looks the channel up anew for each use, since the window may have changed or closed in between.
// The shared pointer keeps the channel alive while the caller works with it. Null means no window,
// no pool or no such channel.
std::shared_ptr<CDecodeChannel> CPlaybackSession::Channel() const
{
    // Copied once, so the check and the lookup use the same number even if Reset sets it to -1 on
    // another thread.
    const int wndNo = m_wndNo;
    if (wndNo < 0)
        return nullptr;
    const auto pool = CDecodeChannelManager::Peek();
    return pool ? pool->getChannel(wndNo) : nullptr;
}

// Returns the session to idle without telling the device or the channel anything, so both must be
// stopped beforehand. The current entry, file name and local path are left alone and can still be
// read after a job.
void CPlaybackSession::Reset()
{
    m_download = false;
    m_paused = false;
    m_vendor = 0;
    m_totalSize = 0;
    m_downloadedSize = 0;
    m_handle = 0;
    m_deviceId = 0;
    m_channel = 0;
    m_wndNo = -1;
    m_requestValue = 0;
    m_state = STATE_IDLE;
    m_byTime = false;
    m_fileDownload = true;
    m_record.running = false;
    m_record.startTime = 0;
    m_record.stopTime = 0;
    m_recordSlot = -1;
    // The mutex is not recursive: a caller that already holds m_lock would block here.
    std::lock_guard<std::mutex> lock(m_lock);
    m_lastReport = 0;
    m_spanBegin = 0;
    m_spanEnd = 0;
    m_lastProgress = 0;
    m_stallPosition = 0;
    m_stallTime = 0;
    m_endForced = false;
    m_endReported = false;
}

// ---------------------------------------------------------------- worker

void CPlaybackSession::StartWorker()
{
    {
        // The flag is cleared before the running check, because a thread started with the flag
        // still set would leave its loop at once.
        std::lock_guard<std::mutex> lock(m_workerLock);
        m_stopWorker = false;
    }
    if (!m_worker->isRunning())
        m_worker->start();
}

void CPlaybackSession::StopWorker()
{
    {
        // Setting the flag under the lock closes the gap between the worker's test of it and its
        // going to sleep; a wake sent in that gap would be lost and the stop would take a full
        // period.
        std::lock_guard<std::mutex> lock(m_workerLock);
        m_stopWorker = true;
    }
    m_workerWake.notify_all();
    // Blocks until a pass in progress has returned, listener call included.
    m_worker->wait();
}

void CPlaybackSession::WorkerLoop(void *user)
{
    auto *self = static_cast<CPlaybackSession *>(user);
    std::unique_lock<std::mutex> lock(self->m_workerLock);
    while (!self->m_stopWorker) {
        // True only when a stop was asked for; a timeout or a spurious wake with the flag clear
        // does not end the loop.
        if (self->m_workerWake.wait_for(lock, kWorkerPeriod, [self] { return self->m_stopWorker.load(); }))
            break;
        // The pass runs without the lock, so StopWorker can set the flag while a listener or
        // channel call is still going on.
        lock.unlock();
        self->WorkerPass();
        lock.lock();
    }
}

// One round of the checks no callback makes. Record writes are checked first, since the branches
// after it return early for downloads, pauses and recent reports. A download is then watched for
// stalls, a playback gets its position from the frame time.
void CPlaybackSession::WorkerPass()
{
    if (m_handle == 0 || !m_listener)
        return;
    const int64_t now = Now();
    if (CheckRecordWrite(now))
        Notify(NOTIFY_RECORD_WRITE_FAILED, 0);
    if (m_download) {
        bool stalled = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (now - m_lastReport < kReportSeconds)
                return;
            if (m_lastProgress != 0 && now - m_lastProgress >= kStallSeconds) {
                // Restarts the count, so the warning comes again only after another full interval:
                // with the last progress at 100, it is sent at about 110 and again at about 120. A
                // value of zero, set once the end was reported, switches the check off.
                m_lastProgress = now;
                stalled = true;
            }
        }
        if (stalled)
            Notify(IPlaybackListener::NOTIFY_DOWNLOAD_STALLED, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (now - m_lastReport < kReportSeconds)
            return;
        if (m_paused) {
            // Moves the stall time along during a pause, so a long pause near the end is not
            // counted as a stuck position.
            m_stallTime = now;
            return;
        }
    }
    int position = 0;
    // Fails for a playback by file, which has no span set; its positions reach the listener from
    // OnPlayPosition instead.
    if (!PositionFromTime(&position))
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A position that sticks near the end is taken for the end once.
        if (position == m_stallPosition && position > 900 && !m_endForced) {
            // A position stuck at 950 since time 100 is reported as 1000 on the first pass after
            // 130. m_endForced then keeps this from happening again until Reset.
            if (now - m_stallTime > kEndSeconds) {
                position = 1000;
                m_stallPosition = 0;
                m_stallTime = 0;
                m_endForced = true;
            }
        } else if (position != m_stallPosition || position <= 900 || m_endForced) {
            m_stallPosition = position;
            m_stallTime = now;
        }
        m_lastReport = now;
    }
    Notify(IPlaybackListener::NOTIFY_PLAY_POS, position);
}

// Asks at most once per clock second although passes come twice as often, and answers true only
// once per recording.
bool CPlaybackSession::CheckRecordWrite(int64_t now)
{
    if (m_recordSlot < 0 || m_recordFailTold || now == m_lastRecordCheck)
        return false;
    m_lastRecordCheck = now;
    // The exchange tests and sets the flag in one step, so a failure is told once even if two
    // threads get this far.
    return RecordWriteFailed() && !m_recordFailTold.exchange(true);
}

// Turns the time of the channel's current frame into a per-mille position within the span. It
// fails, leaving the output untouched, without an open channel, a span or a usable frame time.
bool CPlaybackSession::PositionFromTime(int *position) const
{
    const auto channel = Channel();
    if (!channel || !channel->IsOpened())
        return false;
    int64_t begin = 0;
    int64_t end = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        begin = m_spanBegin;
        end = m_spanEnd;
    }
    if (begin >= end)
        return false;
    // Zeroed, so a query that fills in nothing is turned down by the date check below.
    char buffer[kFrameTimeSize] = {};
    int length = 0;
    if (!channel->QueryInfo(0, kFrameTimeKind, buffer, sizeof(buffer), &length))
        return false;
    int32_t f[6];
    // Copied out because a char buffer has no guaranteed alignment for integers and must not be
    // read through an integer pointer.
    memcpy(f, buffer, sizeof(f));
    if (f[0] <= 1970 || f[1] == 0 || f[2] == 0)
        return false;
    // The fields are read as local time of this computer, and the resulting seconds are compared
    // with the span's limits.
    const QDateTime local(QDate(f[0], f[1], f[2]), QTime(f[3], f[4], f[5]));
    if (!local.isValid())
        return false;
    const int64_t time = local.toSecsSinceEpoch();
    // The position is clamped at both ends, since a frame may lie slightly outside the span.
    // Within it, begin 1000, end 5000 and time 2000 give 1000 * 1000 / 4000 = 250.
    if (time <= begin)
        *position = 0;
    else if (time >= end)
        *position = 1000;
    else
        *position = int((time - begin) * 1000 / (end - begin));
    return true;
}

// ---------------------------------------------------------------- adapter callbacks

void CPlaybackSession::OnPlayPosition(int, int64_t total, int64_t done, void *user)
{
    auto *self = static_cast<CPlaybackSession *>(user);
    if (!self || !self->m_listener)
        return;
    // A zero total counts as the end, and leaving here also avoids dividing by it.
    if (total == 0) {
        self->Notify(IPlaybackListener::NOTIFY_PLAY_POS, 1000);
        return;
    }
    const int64_t now = self->Now();
    const bool download = self->m_download;
    int position = 0;
    bool report = true;
    {
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->m_lastProgress = now;
        self->m_totalSize = total;
        self->m_downloadedSize = done;
        if (done == kPositionEnd) {
            position = 1000;
            self->m_downloadedSize = total;
            self->m_lastProgress = 0;
        } else {
            // In 64 bits: byte counts of large files overflow 32 bits times 1000.
            position = int(std::min<uint64_t>(1000, uint64_t(done) * 1000 / uint64_t(total)));
        }
        if (download) {
            if (self->m_endReported)
                report = false;
            else if (position > 999)
                self->m_endReported = true;
        } else if (done != kPositionEnd
            && (self->m_spanBegin < self->m_spanEnd || now - self->m_lastReport < kReportSeconds)) {
            // The device counts from where it was asked to start, which for a
            // span started part-way is not the span: a span's positions come
            // from the frames' times. A file's reach the listener at most once
            // a second; the end always does.
            report = false;
        } else {
            self->m_lastReport = now;
        }
    }
    qCDebug(lcMedia) << "update dwDownLoadSize " << done << "  _dwTotalSize_" << total;
    if (!report)
        return;
    if (download) {
        if (position > 999)
            qCDebug(lcMedia) << "DealWithDownPosCallback pos = " << position;
        self->Notify(IPlaybackListener::NOTIFY_DOWNLOAD_POS, position);
    } else {
        self->Notify(IPlaybackListener::NOTIFY_PLAY_POS, position);
    }
}

// Hands one block of the stream to the window's decode channel. It returns 1 when the block was
// passed on and 0 when it was dropped because the session downloads or its channel is not open.
int CPlaybackSession::OnStreamData(int, int dataType, const unsigned char *buffer, int size, void *user)
{
    auto *self = static_cast<CPlaybackSession *>(user);
    if (!self || self->m_download)
        return 0;
    const auto channel = self->Channel();
    if (!channel || !channel->IsOpened())
        return 0;
    channel->InputData(0, buffer, size, dataType, 0, 0, 0);
    return 1;
}

// ---------------------------------------------------------------- starts

namespace {

// An adapter answers a start it refuses with 0 or a negative result code
// (-25: the family plays no time spans): neither is a stream.
int StreamHandleOf(int result)
{
    return result > 0 ? result : 0;
}

} // namespace

// Builds the full path for a downloaded file from device name, channel counted from one, and time.
// A device "Gate" on channel 0 at the time below gives "Gate_1_202435937" plus the ending.
QString CPlaybackSession::DownloadPath(
    const Tesra_DeviceInfo &device, const QString &folder, const QString &ending) const
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(Now());
    const QDate d = now.date();
    const QTime t = now.time();
    // No field is padded: 2024-03-05 09:03:07 gives 202435937.
    const QString stamp = QStringLiteral("%1%2%3%4%5%6")
                              .arg(d.year())
                              .arg(d.month())
                              .arg(d.day())
                              .arg(t.hour())
                              .arg(t.minute())
                              .arg(t.second());
    const QString name
        = QStringLiteral("%1_%2_%3%4").arg(safeFileName(DeviceName(device))).arg(m_channel + 1).arg(stamp, ending);
    // The stamp alone is not unique: without padding, 11 January and 1 November both begin with
    // 2024111.
    return uniqueFilePath(folder + QLatin1Char('/') + name);
}

std::shared_ptr<ISocketInterFace> CPlaybackSession::Adapter(int deviceId)
{
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(deviceId, &device))
        return nullptr;
    return getSocketInterface(device.DeviceType, device.Vendor);
}

// Prepares the window's channel to take data: window first, then the stream, then the preview.
// Null means nothing is left open by this call; otherwise the caller must pass the channel to
// StopChannel if the start fails later.
std::shared_ptr<CDecodeChannel> CPlaybackSession::OpenWindow(int wndNo, uintptr_t hwnd, int vendor)
{
    const auto pool = CDecodeChannelManager::Peek();
    const auto channel = pool ? pool->getChannel(wndNo) : nullptr;
    if (!channel)
        return nullptr;
    channel->SetWindow(hwnd);
    if (!channel->open(0, vendor, 0))
        return nullptr;
    if (!channel->StartPreview(0)) {
        // The stream was opened just above, so it is closed again before the failure is returned.
        channel->CloseStream(0);
        return nullptr;
    }
    return channel;
}

void CPlaybackSession::StopChannel(const std::shared_ptr<CDecodeChannel> &channel)
{
    if (!channel)
        return;
    channel->Stop(0, 0);
    channel->CloseStream(0);
}

// Plays or downloads the entry at the request's current index, either as a file or as its time
// span. It returns the stream handle, 0 for a refusal and -1 for an unknown device, so callers
// test for greater than zero.
int CPlaybackSession::StartByFile(
    bool download, const PlaybackFileSession &request, bool byTime, int perMille, const QString &downloadFolder)
{
    // A download without a folder would land at the file-system root.
    const QString folder = download ? storagePath(downloadFolder) : downloadFolder;
    if (download && folder.isEmpty())
        return 0;
    m_download = download;
    m_state = STATE_IDLE;
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(request.deviceId, &device))
        return -1;
    m_byTime = byTime;
    m_deviceId = request.deviceId;
    m_channel = request.channel;
    m_requestValue = request.playbackHandle;
    const int index = request.currentIndex;
    // Without a valid index a download is refused further down, while a playback goes on with the
    // entry the session already holds.
    const bool hasEntry = index >= 0 && index < request.files.size();
    if (hasEntry)
        m_fileName = fieldText(request.files.at(index).fileName, sizeof(RecordFileEntry::fileName));
    m_localPath = folder;
    const auto adapter = getSocketInterface(device.DeviceType, device.Vendor);
    if (!adapter)
        return 0;

    if (!download) {
        const auto channel = OpenWindow(request.wndNo, request.hwnd, device.Vendor);
        if (!channel)
            return 0;
        if (hasEntry)
            m_entry = request.files.at(index);
        // Data may come before the start returns: the window is known first.
        m_wndNo = request.wndNo;
        int handle = 0;
        if (!byTime) {
            if (m_handle != 0)
                adapter->StopPlayback(m_handle, 0, 0);
            handle = StreamHandleOf(adapter->PlaybackByRecordFile(device.LoginHandle, m_channel, &m_entry,
                &CPlaybackSession::OnPlayPosition, &CPlaybackSession::OnStreamData, this, int(request.hwnd)));
            if (handle != 0) {
                bool seeked = true;
                const int64_t start = request.startTime;
                // Only the first file of a list is entered part-way, and only when the wanted
                // start lies strictly inside it; later files play from their beginning.
                if (index == 0 && start > 0 && start > int64_t(m_entry.beginTime) && start < int64_t(m_entry.endTime)) {
                    // The time offset comes from the requested start, the byte offset from the per
                    // mille. A file from 1000 to 4600 with start 1600 gives 600 seconds; 250 per
                    // mille of 8000000 bytes gives 2000000.
                    const int byteOffset = int(std::lround(double(m_entry.fileSize) * (perMille / 1000.0)));
                    seeked = adapter->SeekPlayback(handle, int(start - m_entry.beginTime), byteOffset, 0, 0);
                }
                if (seeked) {
                    m_handle = handle;
                    m_state = STATE_BY_FILE;
                    Event(TESRA_WINDOW_PLAYBACK_OPENED, m_deviceId, m_channel, m_wndNo);
                    StartWorker();
                    return handle;
                }
                // The new playback and its window go too: nothing plays that was not asked for.
                adapter->StopPlayback(handle, 0, 0);
                handle = 0;
            }
        } else {
            // Here the per mille moves the start itself, so no seek follows.
            const int64_t start = StartOf(m_entry.beginTime, m_entry.endTime, perMille);
            handle = StreamHandleOf(adapter->PlaybackByTime(device.LoginHandle, m_channel, start, m_entry.endTime,
                &CPlaybackSession::OnPlayPosition, &CPlaybackSession::OnStreamData, this, m_entry.playbackValue,
                int(request.hwnd)));
            if (handle != 0) {
                StartWorker();
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    // The span is the whole entry and not the shifted start, so a playback begun
                    // at 250 per mille also reports from about 250.
                    m_spanBegin = m_entry.beginTime;
                    m_spanEnd = m_entry.endTime;
                }
                m_handle = handle;
                m_state = STATE_BY_FILE;
                return handle;
            }
        }
        // Reached when the device refused the start or the first seek. Reset also takes back the
        // window number that was set ahead of the start.
        m_handle = 0;
        StopChannel(channel);
        Reset();
        return 0;
    }

    // Creates the last folder level only; its parent has to exist.
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkdir(folder);
    // A download does not replace a running job: that one must be stopped first.
    if (m_handle != 0 || !hasEntry)
        return 0;
    m_state = STATE_BY_FILE;
    m_entry = request.files.at(index);
    int handle = 0;
    m_fileDownload = true;
    if (!byTime) {
        QString path;
        // Pictures end in ".jpg", and one marked temporary gets a reserved name instead of one
        // with device and time. Other entries end in ".h265x".
        if (m_entry.pictureFlag != 0)
            path = m_entry.tempPicture != 0 ? TempPicturePath(folder)
                                            : DownloadPath(device, folder, QStringLiteral(".jpg"));
        else
            path = DownloadPath(device, folder, QStringLiteral(".h265x"));
        qCDebug(lcMedia) << "pInterFace->DownLoadByRecordFile" << device.LoginHandle << path;
        m_localPath = path;
        // The converted path is a temporary that lives until this call returns, so the pointer is
        // valid for the call only.
        handle = StreamHandleOf(adapter->DownLoadByRecordFile(device.LoginHandle, m_channel, &m_entry,
            path.toLocal8Bit().constData(), &CPlaybackSession::OnPlayPosition, this));
        qCDebug(lcMedia) << "pInterFace->DownLoadByRecordFile Result" << handle;
    } else {
        // The span of the file into the folder, under the device's name for it.
        char name[256] = {};
        handle = StreamHandleOf(adapter->DownloadByTime(device.LoginHandle, m_channel, m_entry.beginTime,
            m_entry.endTime, name, folder.toLocal8Bit().constData(), &CPlaybackSession::OnPlayPosition, 0, this));
        if (handle != 0)
            m_localPath = folder + QLatin1Char('/') + QString::fromLocal8Bit(name);
    }
    if (handle != 0) {
        m_handle = handle;
        StartWorker();
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Starts the stall count now, so a device that accepts the download but never reports
        // progress is noticed too. At zero the worker would skip the check.
        m_lastProgress = Now();
    }
    return handle;
}

// The counterpart of StartByFile for a free time span, with the same return values. The per mille
// shifts the start of a playback; a download fetches the whole span.
int CPlaybackSession::StartByTime(
    bool download, const PlaybackTimeSession &request, int perMille, const QString &downloadFolder, const QString &name)
{
    // A download without a folder would land at the file-system root.
    const QString folder = download ? storagePath(downloadFolder) : downloadFolder;
    if (download && folder.isEmpty())
        return 0;
    m_download = download;
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(request.deviceId, &device))
        return -1;
    m_state = STATE_BY_TIME;
    m_deviceId = request.deviceId;
    m_channel = request.channel;
    m_requestValue = request.playbackHandle;
    m_fileName = name;
    const auto adapter = getSocketInterface(device.DeviceType, device.Vendor);
    if (!adapter)
        return 0;

    if (!download) {
        const auto channel = OpenWindow(request.wndNo, request.hwnd, device.Vendor);
        if (!channel)
            return 0;
        const int64_t start = StartOf(request.beginTime, request.endTime, perMille);
        // Set before the start, as OnStreamData finds its channel through this number and may be
        // called before the adapter returns.
        m_wndNo = request.wndNo;
        const int handle = StreamHandleOf(adapter->PlaybackByTime(device.LoginHandle, m_channel, start, request.endTime,
            &CPlaybackSession::OnPlayPosition, &CPlaybackSession::OnStreamData, this, request.playbackValue,
            int(request.hwnd)));
        if (handle == 0) {
            m_handle = 0;
            StopChannel(channel);
            Reset();
            return 0;
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The requested span, not the shifted start, is what the worker measures frame times
            // against.
            m_spanBegin = request.beginTime;
            m_spanEnd = request.endTime;
        }
        m_handle = handle;
        Event(TESRA_WINDOW_PLAYBACK_OPENED, m_deviceId, m_channel, m_wndNo);
        StartWorker();
        return handle;
    }

    m_state = STATE_DOWNLOAD_BY_TIME;
    m_localPath.clear();
    char path[256] = {};
    const int handle = StreamHandleOf(adapter->DownloadByTime(device.LoginHandle, m_channel, request.beginTime,
        request.endTime, path, folder.toLocal8Bit().constData(), &CPlaybackSession::OnPlayPosition, 0, this));
    qCDebug(lcMedia) << "pInterFace->DownloadByTime path " << path << " " << folder << " Result " << handle;
    if (handle != 0) {
        // The adapter supplied only the file name, so the folder is put in front. After a refusal
        // the local path stays empty.
        m_localPath = folder + QLatin1Char('/') + QString::fromLocal8Bit(path);
        m_handle = handle;
        StartWorker();
    }
    return handle;
}

// ---------------------------------------------------------------- controls

bool CPlaybackSession::SeekPlayback(int perMille, const PlaybackFileSession &request, bool restart)
{
    if (m_handle == 0)
        return false;
    if (restart) {
        // Read before the stop, because StopPlayback ends in Reset, which clears it.
        const bool byTime = m_byTime;
        StopPlayback();
        return StartByFile(false, request, byTime, perMille, QString()) > 0;
    }
    m_state = STATE_IDLE;
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(request.deviceId, &device))
        return false;
    m_deviceId = request.deviceId;
    m_channel = request.channel;
    m_requestValue = request.playbackHandle;
    const auto adapter = getSocketInterface(device.DeviceType, device.Vendor);
    if (!adapter)
        return false;
    const auto pool = CDecodeChannelManager::Peek();
    if (const auto channel = pool ? pool->getChannel(request.wndNo) : nullptr) {
        channel->ResetBuffers(0);
        channel->PlayerPassThrough3(0);
    }
    if (request.files.isEmpty())
        return false;
    // Offsets count within the file that plays now, which is not the list's
    // first once the playback has moved on.
    const RecordFileEntry &entry = m_entry;
    // Widened before subtracting, so unsigned times cannot wrap. An entry from 1000 to 4600 at 250
    // per mille gives 900 seconds, and a size of 8000000 gives byte 2000000.
    const long double span = (long double)(int64_t(entry.endTime) - int64_t(entry.beginTime));
    const int timeOffset = int(span * perMille / 1000);
    const int byteOffset = int(perMille / 1000.0 * entry.fileSize);
    // The device's answer: a refused seek is no success.
    return adapter->SeekPlayback(m_handle, timeOffset, byteOffset, 0, 0);
}

// Moves a playback by time through a fresh start at the wanted position. Without restart nothing
// is touched and the answer is false.
bool CPlaybackSession::RestartByTime(int perMille, const PlaybackTimeSession &request, bool restart)
{
    if (m_handle == 0 || !restart)
        return false;
    StopPlayback();
    return StartByTime(false, request, perMille, QString(), QString()) > 0;
}

// Switches between paused and playing; the call itself does not say which. The device is asked
// first, and m_paused changes only when it agrees, so a refusal leaves the state as it was.
bool CPlaybackSession::PausePlayback(int)
{
    if (m_deviceId == 0 || m_handle == 0)
        return false;
    const auto adapter = Adapter(m_deviceId);
    if (!adapter)
        return false;
    const bool pause = !m_paused;
    const bool result = adapter->PausePlayback(m_handle, 0, 0, pause);
    if (!result)
        return false;
    m_paused = pause;
    // A download has no window, so the device's answer is the whole result.
    if (m_download)
        return result;
    const auto channel = Channel();
    if (!channel)
        return result;
    const bool paused = channel->Pause(0, pause);
    if (paused) {
        // Pausing and resuming both drop the speed steps, so the next speed change counts from
        // normal.
        m_speedDirection = 0;
        m_speedLevel = 0;
    }
    return paused;
}

// Takes back one speed step. At level zero the direction is cleared as well, so the next step may
// go either way.
void CPlaybackSession::StepDown()
{
    if (--m_speedLevel <= 0) {
        m_speedLevel = 0;
        m_speedDirection = 0;
    }
}

// Kind 0 returns to normal, 2 goes one step faster, 1 one step slower. Direction 2 stands for fast
// and 1 for slow, with the level counting steps from normal. A step against the current direction
// first undoes one: two calls with 2 reach fast level 2, and a call with 1 then asks for fast
// level 1.
bool CPlaybackSession::SetPlaySpeed(int kind)
{
    if (m_deviceId == 0 || m_handle == 0)
        return false;
    const auto adapter = Adapter(m_deviceId);
    if (!adapter)
        return false;
    const int handle = m_handle;
    switch (kind) {
    case 0:
        m_speedDirection = 0;
        m_speedLevel = 0;
        return adapter->FastPlayback(handle, m_channel, 0);
    case 2:
        if (m_speedDirection == 1) {
            StepDown();
            // Still the slow call, now with the lower level; level 0 here means the slow steps are
            // used up.
            return adapter->SlowPlayback(handle, m_channel, m_speedLevel);
        }
        m_speedDirection = 2;
        if (++m_speedLevel > 3)
            return false;
        return adapter->FastPlayback(handle, m_channel, m_speedLevel);
    case 1:
        if (m_speedDirection == 2) {
            StepDown();
            return adapter->FastPlayback(handle, m_channel, m_speedLevel);
        }
        m_speedDirection = 1;
        if (++m_speedLevel > (m_vendor == 7 ? 2 : 3))
            return false;
        return adapter->SlowPlayback(handle, m_channel, m_speedLevel);
    default:
        return false;
    }
}

// Steps within the decode channel alone; the device is not asked.
bool CPlaybackSession::StepFrame(bool forward)
{
    const auto channel = Channel();
    if (!channel || !channel->IsOpened())
        return false;
    // Marks the session as paused, so the next PausePlayback resumes, and the worker sends no
    // positions meanwhile.
    m_paused = true;
    m_speedDirection = 0;
    m_speedLevel = 0;
    return forward ? channel->NextFrame(0) : channel->PrevFrame(0);
}

bool CPlaybackSession::NextFrame()
{
    return StepFrame(true);
}

bool CPlaybackSession::PrevFrame()
{
    return StepFrame(false);
}

// Ends the job at the device, closes the window's channel and resets the session. The reset
// happens even when the device is unknown or refuses, so the result tells only of the adapter's
// answer. With nothing to stop it is true.
bool CPlaybackSession::StopPlayback()
{
    bool result = true;
    Tesra_DeviceInfo device {};
    const bool known = ISessionHost::Current()->GetDevice(m_deviceId, &device);
    const auto adapter = known ? getSocketInterface(device.DeviceType, device.Vendor) : nullptr;
    const int handle = m_handle;
    if (known && handle != 0 && adapter) {
        if (m_download) {
            result = m_fileDownload ? adapter->StopDownload(handle, 0, 0) : adapter->StopPlayback(handle, 0, 0);
            if (m_downloadFile)
                m_downloadFile->close();
        } else {
            result = adapter->StopPlayback(handle, 0, 0);
            if (const auto channel = Channel()) {
                // The worker reads frame times from this channel, so it is finished before the
                // channel closes. Each successful start brings it back through StartWorker.
                StopWorker();
                DisplayRegion cleared;
                cleared.streamHandle = handle;
                channel->SetDisplayRegion(cleared);
                StopChannel(channel);
            }
            // Sent before Reset, which clears the device, channel and window numbers the event
            // carries.
            if (result)
                Event(TESRA_WINDOW_PLAYBACK_CLOSED, m_deviceId, m_channel, m_wndNo);
        }
    }
    Reset();
    return result;
}

// Ends only the transfer: unlike StopPlayback it keeps the paths and other state. Having nothing
// to stop counts as success, and a refusal keeps the handle so that the call can be repeated.
bool CPlaybackSession::StopDownload()
{
    const int handle = m_handle;
    if (m_deviceId == 0 || handle == 0)
        return true;
    const auto adapter = Adapter(m_deviceId);
    if (!adapter)
        return true;
    const bool result = adapter->StopDownload(handle, m_deviceId, m_channel);
    if (result)
        m_handle = 0;
    qCDebug(lcMedia) << "_____________StopDownload-- " << handle;
    return result;
}

// ---------------------------------------------------------------- window, sound, recording

bool CPlaybackSession::SetDisplayRegion(uintptr_t hwnd, int x1, int y1, int x2, int y2, int a, int b, bool enable)
{
    const auto channel = Channel();
    if (!channel || !channel->IsOpened())
        return false;
    return channel->SetDisplayRegion(DisplayRegion::Of(hwnd, x1, y1, x2, y2, a, b, enable, m_handle));
}

bool CPlaybackSession::OpenSound()
{
    const auto channel = Channel();
    return channel && channel->IsOpened() && channel->OpenSound(0);
}

bool CPlaybackSession::CloseSound()
{
    const auto channel = Channel();
    return channel && channel->IsOpened() && channel->CloseSound(0);
}

// Records what the window plays into a new file below the root, in a folder for the device and
// channel. It returns true as well when a recording already runs, which then keeps its own file.
bool CPlaybackSession::StartRecord(int, const QString &rootPath)
{
    // Without a root the recording would land at the file-system root.
    const QString root = storagePath(rootPath);
    if (root.isEmpty())
        return false;
    const auto host = ISessionHost::Current();
    Tesra_DeviceInfo device {};
    const bool known = host->GetDevice(m_deviceId, &device);
    m_record.rootPath = root;
    const QString folder = recordChannelFolder(root, QString(), m_channel, known ? DeviceName(device) : QString());
    // Never through a link in place of a folder below the root: the
    // recording would land outside it.
    if (!makeFolderBelow(root, folder))
        return false;
    qCDebug(lcMedia) << "CPlaybackSession::StartRecord  Path" << folder;
    // Padded and down to milliseconds, unlike a download's stamp: 2024-03-05 09:03:07.045 gives
    // 20240305090307045.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    const bool stream = !IsMakerFamily(device.Vendor);
    const QString name
        = stamp + ((stream || host->GetRecordFormat() != 0) ? QStringLiteral(".h264") : QStringLiteral(".avi"));
    const QString path = folder + QLatin1Char('/') + name;
    bool result = false;
    if (const auto channel = Channel()) {
        // Kept apart from the result: when the channel was already recording, the name and start
        // time of that recording must not be overwritten.
        bool started = false;
        if (device.Vendor == 7)
            result = started = channel->StartDataRecord(m_handle, pathBytes(path).constData(), 0);
        else if (channel->IsRecording())
            result = true;
        else
            result = started = channel->StartRecord(0, pathBytes(path).constData());
        if (started) {
            m_record.fileName = name;
            m_record.Started(Now());
            // Cleared before the slot is set, since a slot of zero or more is what makes the
            // worker look; the other way round it could still find the previous recording's flag.
            m_recordFailTold = false;
            m_recordSlot = device.Vendor == 7 ? int(CDecodeChannel::kDataRecord) : int(CDecodeChannel::kManualRecord);
        }
    }
    // The event goes out only on a change, so a second start during a recording stays silent.
    if (result != m_record.running) {
        Event(TESRA_WINDOW_PLAYBACK_RECORD_STARTED, m_deviceId, m_channel, m_wndNo, result ? 1 : 0);
        m_record.running = result;
    }
    qCDebug(lcMedia) << "CPlaybackSession::StartRecord " << path << result;
    return result;
}

bool CPlaybackSession::StopRecord()
{
    return StopRecordWith(1);
}

// Asks the channel about the slot this session's recording uses. Without a recording the slot is
// negative and the answer false.
bool CPlaybackSession::RecordWriteFailed() const
{
    const int slot = m_recordSlot;
    const auto channel = slot >= 0 ? Channel() : nullptr;
    return channel && channel->RecordWriteFailed(slot);
}

// The worker only notifies of a failed write and leaves the recording open; this call ends it,
// with an error code in the stop event instead of 1.
bool CPlaybackSession::EndFailedRecord()
{
    // The channel's stop keeps the file up to its last whole frame.
    return StopRecordWith(TESRA_CLIENT_ERROR_RECORD_WRITE);
}

// The shared end of a recording. The given code travels in the stop event, which is sent only when
// the channel confirms the stop. Without a channel nothing changes and the answer is false.
bool CPlaybackSession::StopRecordWith(int stopResult)
{
    qCDebug(lcMedia) << "CPlaybackSession::StopRecord";
    const auto channel = Channel();
    if (!channel)
        return false;
    // Done first, so the worker no longer asks about a recording that is being closed.
    m_recordSlot = -1;
    Tesra_DeviceInfo device {};
    ISessionHost::Current()->GetDevice(m_deviceId, &device);
    m_record.running = false;
    m_record.stopTime = m_record.EndAt(Now());
    bool result = false;
    if (device.Vendor == 7) {
        result = channel->StopDataRecord(m_handle);
    } else {
        int isH265 = 0;
        result = channel->StopRecord(0, &isH265);
        // The channel moved the recording into an ".h265" file; keep its name.
        const int dot = m_record.fileName.lastIndexOf(QLatin1Char('.'));
        // A name such as "20240305090307045.avi" becomes "20240305090307045.h265"; the part before
        // the last dot stays.
        if (result && isH265 == 1 && dot >= 0)
            m_record.fileName = m_record.fileName.left(dot) + QStringLiteral(".h265");
    }
    if (result)
        Event(TESRA_WINDOW_PLAYBACK_RECORD_STOPPED, m_deviceId, m_channel, m_wndNo, stopResult);
    return result;
}

// Asks the channel itself instead of m_record.running, which holds only what this session last
// noted.
bool CPlaybackSession::isRecording()
{
    const auto channel = Channel();
    return channel && channel->IsRecording();
}
