// Whether the channels of the tour projects can be played, as the device
// models say, for the tour runner's thread: the models live on the GUI
// thread, so the GUI thread fills this cache and the runner only reads it.
//
// refresh() (GUI thread) asks the source for every valid entry of every
// project. The cache refreshes itself, queued on its own thread, after a
// change of a watched model or of the project list, and after a lookup of a
// channel it has not seen (that lookup answers 0, so the window stays
// closed for one turn).
#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>

class QAbstractItemModel;
struct Tesra_ProjectInfo;

class CTourChannelCache : public QObject
{
    Q_OBJECT

public:
    using Source = std::function<int(long device, int channel)>;
    using Projects = std::function<QList<Tesra_ProjectInfo>()>;

    CTourChannelCache(Source source, Projects projects, QObject *parent = nullptr);

    // Any change of the model (data, rows, reset) asks for a refresh.
    void watch(QAbstractItemModel *model);
    // Any thread; 0 for a channel not asked yet.
    int lookup(long device, int channel);

public Q_SLOTS:
    // The cache's thread only.
    void refresh();
    // Any thread: one refresh soon, however often it is asked.
    void requestRefresh();

private:
    static quint64 key(long device, int channel);

    Source m_source;
    Projects m_projects;
    QMutex m_lock;
    QHash<quint64, int> m_answers;
    std::atomic<bool> m_refreshQueued { false };
};
