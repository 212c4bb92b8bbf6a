/*
 * Answers lookups from a table built beforehand, so the caller does not wait for the source. Model
 * changes reach requestRefresh, which queues a single refresh on the object's thread; refresh asks
 * the source about the channels of valid project windows and swaps in the new table. A channel
 * missing from the table reads as 0 and requests a refresh.
 */
#include "CTourChannelCache.h"

#include "tesralink/TesraLink.h"

#include <QAbstractItemModel>
#include <QMetaObject>
#include <QMutexLocker>

CTourChannelCache::CTourChannelCache(Source source, Projects projects, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_projects(std::move(projects))
{ }

void CTourChannelCache::watch(QAbstractItemModel *model)
{
    if (!model)
        return;
    connect(model, &QAbstractItemModel::dataChanged, this, &CTourChannelCache::requestRefresh);
    connect(model, &QAbstractItemModel::rowsInserted, this, &CTourChannelCache::requestRefresh);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &CTourChannelCache::requestRefresh);
    connect(model, &QAbstractItemModel::modelReset, this, &CTourChannelCache::requestRefresh);
}

quint64 CTourChannelCache::key(long device, int channel)
{
    // The 32-bit casts keep a negative channel out of the device half; device 1, channel 2 gives
    // 0x100000002.
    return (static_cast<quint64>(static_cast<quint32>(device)) << 32) | static_cast<quint32>(channel);
}

int CTourChannelCache::lookup(long device, int channel)
{
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_answers.constFind(key(device, channel));
        if (it != m_answers.constEnd())
            return it.value();
    }
    requestRefresh();
    return 0;
}

void CTourChannelCache::requestRefresh()
{
    if (m_refreshQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(this, &CTourChannelCache::refresh, Qt::QueuedConnection);
}

void CTourChannelCache::refresh()
{
    // Cleared before the projects are read, so a change arriving meanwhile queues another refresh.
    m_refreshQueued = false;
    QHash<quint64, int> answers;
    const QList<Tesra_ProjectInfo> projects = m_projects ? m_projects() : QList<Tesra_ProjectInfo>();
    for (const Tesra_ProjectInfo &project : projects) {
        for (const Tesra_ProjectWndInfo &entry : project.Wnd) {
            if (!entry.Valid)
                continue;
            const quint64 k = key(entry.DeviceID, entry.Channel);
            if (!answers.contains(k))
                answers.insert(k, m_source ? m_source(entry.DeviceID, entry.Channel) : 0);
        }
    }
    // The lock covers only the swap, so lookups are not held up while the source is asked.
    QMutexLocker locker(&m_lock);
    m_answers.swap(answers);
}
