// The facade's playback: record search, playback control, downloads and
// record conversion.
#include "CGlobalLogic.h"

#include "CGlobalLogicPrivate.h"
#include "RecordText.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace GlobalLogicPrivate;

namespace {

// Number of records one local search can return; it sizes the buffer and is also the count handed
// to the library.
const int kLocalSearchCapacity = 1024;
// Texts of TESRA_WINDOW_FILE_DOWNLOAD, each copied into a buffer of 256.
const size_t kDownloadTextMax = 255;

// Gives 0 for a null or invalid time. The cast wraps at 32 bits: 4294967297 seconds becomes 1.
qint64 toSeconds(const QDateTime &time)
{
    if (time.isNull() || !time.isValid())
        return 0;
    // The low word of the seconds, as the library always took them.
    return qint64(quint32(time.toSecsSinceEpoch()));
}

} // namespace

int CGlobalLogic::playbackSource() const
{
    return m_playbackSource.load();
}

// Values 1 and 2 make playerPositionCallback write a log row when playback ends, after which it
// sets the source back to 0.
void CGlobalLogic::setPlaybackSource(int source)
{
    m_playbackSource.store(source);
}

int CGlobalLogic::playbackDevice() const
{
    return m_playbackDevice.load();
}

int CGlobalLogic::playbackChannel() const
{
    return m_playbackChannel.load();
}

void CGlobalLogic::onRemoveConverFile(const QString &path)
{
    // Only the source of a conversion asked for here is removed: the path
    // comes from the library, and nothing else may be deleted on its word.
    const QString source = QDir::cleanPath(path);
    {
        QMutexLocker locker(&m_hooksLock);
        // The removal is test and claim in one step under the lock, so a second notice for the
        // same path finds nothing and schedules no second deletion.
        if (!m_conversionSources.remove(source))
            return;
    }
    // Give the converter time to let go of its source file; the GUI keeps running.
    QTimer::singleShot(2000, Qt::PreciseTimer, this, [source]() { QFile::remove(source); });
}

// Delivers the result through recordSearched, whose last argument tells the kind: 1 for a record,
// -2 for the end and -1 for a failed search. Three records thus give 1, 1, 1, -2. For the last two
// kinds buffer[0] merely fills the record argument.
int CGlobalLogic::queryLocalRecordByChannel(long device, int channel, qint64 from, qint64 to, int recordType)
{
    std::vector<Tesra_RecordInfo> buffer(kLocalSearchCapacity);
    std::memset(buffer.data(), 0, sizeof(Tesra_RecordInfo) * buffer.size());
    int count = kLocalSearchCapacity;
    const int result
        = Tesra_Client_QureyLocalRecordByChannel(int(device), channel, from, to, recordType, buffer.data(), &count);
    if (result <= 0) {
        Q_EMIT recordSearched(device, channel, buffer[0], -1);
        return result;
    }
    // The count comes back from the library, so it is held between 0 and the buffer's size before
    // it is used as an index limit.
    count = std::min(std::max(count, 0), kLocalSearchCapacity);
    for (int i = 0; i < count; ++i)
        Q_EMIT recordSearched(device, channel, buffer[size_t(i)], 1);
    Q_EMIT recordSearched(device, channel, buffer[0], -2);
    return result;
}

// Returns an empty string when the path can't be had. The first try uses 4096 bytes; a reported
// length of 5000 leads to a second try with 5001, one more for the terminator.
QString CGlobalLogic::localRecordPath(const Tesra_RecordInfo &record)
{
    std::vector<char> path(4096);
    int length = Tesra_Client_GetLocalRecordPath(&record, path.data(), int(path.size()));
    if (length >= int(path.size())) {
        path.resize(size_t(length) + 1);
        length = Tesra_Client_GetLocalRecordPath(&record, path.data(), int(path.size()));
    }
    // The second call is checked again, since its length may differ from the first and must stay
    // within the buffer that fromLocal8Bit reads.
    if (length <= 0 || length >= int(path.size()))
        return QString();
    return QString::fromLocal8Bit(path.data(), length);
}

// Unlike the search by channel, this one sends kind 0 for each record and signals neither an end
// nor a failure; the caller learns of those from the result. Device and channel are taken from the
// records, as only the window is known here.
int CGlobalLogic::queryLocalRecordByWnd(int window, qint64 from, qint64 to, int recordType)
{
    std::vector<Tesra_RecordInfo> buffer(kLocalSearchCapacity);
    std::memset(buffer.data(), 0, sizeof(Tesra_RecordInfo) * buffer.size());
    int count = kLocalSearchCapacity;
    const int result = Tesra_Client_QureyLocalRecordByWnd(window, from, to, recordType, buffer.data(), &count);
    if (result > 0) {
        count = std::min(std::max(count, 0), kLocalSearchCapacity);
        for (int i = 0; i < count; ++i) {
            const Tesra_RecordInfo &record = buffer[size_t(i)];
            Q_EMIT recordSearched(record.DeviceID, record.Channel, record, 0);
        }
    }
    return result;
}

int CGlobalLogic::queryDeviceRecord(
    long device, int channel, qint64 from, qint64 to, int recordType, int value, int extra)
{
    return Tesra_Client_QueryDeviceRecord(int(device), channel, from, to, recordType, value, extra);
}

// The list is copied into a vector to give the library one contiguous array, with null for an
// empty list. The facade's own address goes along as user data and comes back in
// playerPositionCallback.
int CGlobalLogic::playbackByFile(int window, const QList<Tesra_RecordInfo> &records, const QDateTime &start)
{
    const std::vector<Tesra_RecordInfo> array(records.begin(), records.end());
    return Tesra_Client_PlaybackByFile(window, array.empty() ? nullptr : array.data(), int(array.size()),
        toSeconds(start), &CGlobalLogic::playerPositionCallback, reinterpret_cast<intptr_t>(this));
}

int CGlobalLogic::playbackByTime(int window, const QList<Tesra_TimeRecordInfo> &ranges, const QDateTime &start)
{
    const std::vector<Tesra_TimeRecordInfo> array(ranges.begin(), ranges.end());
    return Tesra_Client_PlaybackByTime(window, array.empty() ? nullptr : array.data(), int(array.size()),
        toSeconds(start), &CGlobalLogic::playerPositionCallback, reinterpret_cast<intptr_t>(this));
}

int CGlobalLogic::stopPlayback(int window)
{
    return Tesra_Client_StopPlayback(window);
}

int CGlobalLogic::stopAllPlayback()
{
    return Tesra_Client_StopAllPlayback();
}

// A success asks for the status afterwards, so the paused signal reports the state after the
// toggle: true if the status call returns 1. A failure is shown as stopped.
int CGlobalLogic::pausePlayback(int window)
{
    const int result = Tesra_Client_PasuePlayback(window);
    if (result > 0) {
        int status = 0;
        Q_EMIT emitChangedPausedStyle(Tesra_Client_GetPlaybackStatus(window, &status) == 1);
    } else {
        Q_EMIT emitChangedStopedStyle(true);
    }
    return result;
}

int CGlobalLogic::fastPlayback(int window)
{
    return Tesra_Client_FastPlayback(window);
}

int CGlobalLogic::slowPlayback(int window)
{
    return Tesra_Client_SlowPlayback(window);
}

int CGlobalLogic::seekPlayback(int window, int position)
{
    return Tesra_Client_SeekPlayback(window, position);
}

int CGlobalLogic::getPlaybackStatus(int window, int *status)
{
    return Tesra_Client_GetPlaybackStatus(window, status);
}

int CGlobalLogic::playbackNextFrame(int window)
{
    return Tesra_Client_PlaybackNextFrame(window);
}

int CGlobalLogic::playbackPreFrame(int window)
{
    return Tesra_Client_PlaybackPreFrame(window);
}

int CGlobalLogic::getPlayStatus(int window, int *status)
{
    return Tesra_Client_GetPlayStatus(window, status);
}

int CGlobalLogic::getPlaySpeed(int window)
{
    return Tesra_Client_GetPlaySpeed(window);
}

void CGlobalLogic::emitPlaybackTimePos(long window, long position, long value)
{
    Q_EMIT playbackTimePos(window, position, value);
}

// A plain function pointer can't carry an object, so the facade is recovered from user. Each call
// is passed on as a signal; position -1 marks the end and also writes the log.
void CGlobalLogic::playerPositionCallback(int window, int position, int64_t value, intptr_t user)
{
    auto *facade = reinterpret_cast<CGlobalLogic *>(user);
    if (!facade)
        return;
    facade->emitPlaybackTimePos(window, position, long(value));
    if (position != -1)
        return;
    const int source = facade->m_playbackSource.load();
    if (source == 2)
        facade->writePlaybackLog(facade->m_playbackDevice.load(), facade->m_playbackChannel.load(), 1, 0);
    else if (source == 1)
        facade->writePlaybackLog(facade->m_playbackDevice.load(), facade->m_playbackChannel.load(), 1, 1);
    // Clearing the source after the row is written keeps another -1 from logging the same playback
    // twice.
    if (source == 1 || source == 2)
        facade->m_playbackSource.store(0);
}

// Returns -1 for a null record. The log row is written only for a download that the library
// accepted with a result above 0.
int CGlobalLogic::startDownloadRecordFile(const Tesra_RecordInfo *record)
{
    if (!record)
        return -1;
    const int result = Tesra_Client_StartDownloadRecordFile(
        record, &CGlobalLogic::playerPositionCallback, reinterpret_cast<intptr_t>(this));
    if (result > 0)
        writeDownloadLog(record->DeviceID, record->Channel, record->BeginTime, record->EndTime);
    return result;
}

int CGlobalLogic::downloadByTime(const Tesra_TimeRecordInfo *range)
{
    if (!range)
        return -1;
    const int result
        = Tesra_Client_DownloadByTime(range, &CGlobalLogic::playerPositionCallback, reinterpret_cast<intptr_t>(this));
    if (result > 0)
        writeDownloadLog(range->DeviceID, range->Channel, range->BeginTime, range->EndTime);
    return result;
}

int CGlobalLogic::stopDownloadRecordFile(int handle)
{
    return Tesra_Client_StopDownloadRecordFile(handle);
}

int CGlobalLogic::stopDownloadRecordByTime(int handle)
{
    return Tesra_Client_StopDownloadRecordByTime(handle);
}

// Both texts are limited to 255 bytes, unlike those of emitDownloadByTimePos, which are converted
// whole as UTF-8 with null giving an empty string.
void CGlobalLogic::emitDownloadFilesPos(
    long device, int channel, int value, const char *text1, const char *text2, long extra)
{
    Q_EMIT updateDownloadFilesPos(device, channel, value, RecordText::copyText(text1, kDownloadTextMax),
        RecordText::copyText(text2, kDownloadTextMax), extra);
}

void CGlobalLogic::emitDownloadByTimePos(
    long device, int channel, int value, const char *textA, const char *textB, long extra)
{
    Q_EMIT downloadByTimePosChanged(device, channel, value, textA ? QString::fromUtf8(textA) : QString(),
        textB ? QString::fromUtf8(textB) : QString(), extra);
}

int CGlobalLogic::setDownloadPath(const QString &folder)
{
    return Tesra_Client_SetDownloadPath(local8(folder).constData());
}

QString CGlobalLogic::getDownloadPath()
{
    char buffer[kFolderBufferSize] = {};
    Tesra_Client_GetDownloadPath(buffer, kFolderBufferSize);
    return folderText(buffer);
}

// Registers the source so that onRemoveConverFile may delete it once the conversion is reported.
// The set holds cleaned paths on both sides, so "/a//b/../c" and "/a/c" match, while the library
// gets the path as given.
int CGlobalLogic::changedRecordFormatFromH264ToAVI(const QString &source, const QString &target, int flag)
{
    const QString cleaned = QDir::cleanPath(source);
    bool added = false;
    {
        QMutexLocker locker(&m_hooksLock);
        // Remembers whether this call added the entry. If an earlier conversion of the same source
        // is still waiting, a failure here must not take that one's entry away.
        added = !m_conversionSources.contains(cleaned);
        m_conversionSources.insert(cleaned);
    }
    // The source is registered before this call because the end may be reported before it returns.
    // The lock is released by then, so onRemoveConverFile can take it meanwhile.
    const int result
        = Tesra_Client_ChangedRecordFormatFromH264ToAVI(local8(source).constData(), local8(target).constData(), flag);
    if (result < 1 && added) {
        // No end will be reported for a conversion that did not start.
        QMutexLocker locker(&m_hooksLock);
        m_conversionSources.remove(cleaned);
    }
    return result;
}
