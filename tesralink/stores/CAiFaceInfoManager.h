// The face record store: each queued face-detection result becomes one row of
// the table of its day ("aifce_<year>_<month>_<day>") in "aiface.db" of the
// user's folder. Results are queued by any thread and written by the store's
// own thread, which waits for them; the table of a day is created when the
// store opens and when the first result of a new day is written. The day of
// a queued result is the store clock's date when it is written.
#pragma once

#include "TesraLink.h"

#include <QDate>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <list>
#include <memory>

class CStoreConnection;
class CStoreSession;
template <typename T> class CSingletonHolder;
template <typename T> class CStoreHolder;

class CAiFaceInfoManager : public QThread
{
    Q_OBJECT
    friend class CSingletonHolder<CAiFaceInfoManager>;
    friend class CStoreHolder<CAiFaceInfoManager>;

public:
    static std::shared_ptr<CAiFaceInfoManager> Instance();
    static void UnInstance();

    static QString tableName(const QDate &day);
    // The clock that dates queued results; the local date by default.
    void setClock(std::function<QDate()> today);

    // Queues a copy; always true.
    bool enqueueAiFaceInfo(const Tesra_AIFaceInfo_CV_Face *face);
    // Writes one row into the table of the day; always true (a failure is
    // written to the debug output).
    bool insertAiFaceInfo(const Tesra_AIFaceInfo_CV_Face *face, const QDate &day);
    int queuedCount();
    void stopThread();

protected:
    void run() override;

private:
    explicit CAiFaceInfoManager(const QString &folder);
    ~CAiFaceInfoManager() override;

    // Creates the table of the day unless this store made it already; the
    // caller holds the statement lock.
    void createDayTable(const QDate &day);
    QDate today();

    bool m_stop = false; // guarded by m_queueMutex
    std::function<QDate()> m_today; // guarded by m_queueMutex
    std::list<std::unique_ptr<Tesra_AIFaceInfo_CV_Face>> m_queue;
    QMutex m_queueMutex;
    QWaitCondition m_queued;
    QString m_dayTable;
    QString m_openError;
    std::unique_ptr<CStoreConnection> m_connection;
};
