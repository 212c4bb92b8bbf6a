/*
 * Stores face-detection results in the table of their day, away from the threads that produce
 * them. enqueueAiFaceInfo copies a result into a list and wakes the store's thread, whose run loop
 * takes the results out in order and hands each to insertAiFaceInfo. Two locks divide the work:
 * m_queueMutex guards the list, the stop flag and the clock, and the connection's statement lock
 * guards the SQL. The loop lets go of the first before it takes the second, so a slow write does
 * not hold up a producer. The thread has to end before the connection is released.
 */
#include "CAiFaceInfoManager.h"

#include "CStoreConnection.h"
#include "CStoreHolder.h"
#include "CStoreSession.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cstring>

namespace {

using Holder = CStoreHolder<CAiFaceInfoManager>;

// Has to equal the number of 32-bit words in the record: insertAiFaceInfo copies kFaceWords * 4 =
// 668 bytes out of it and binds one value per word.
const int kFaceWords = 167;

// The 167 value column names in record order.
QStringList ValueColumns()
{
    QStringList names { "CV_Rect_left", "CV_Rect_top", "CV_Rect_right", "CV_Rect_bottom", "CV_Rect_score",
        "points_count", "yaw", "pitch", "roll", "eye_dist", "FaceID", "CV_Attribute_glasses", "CV_Attribute_male",
        "CV_Attribute_smiling", "CV_Attribute_hat", "CV_Attribute_age", "CV_Attribute_glasses_count",
        "CV_Attribute_male_count" };
    // X and Y alternate because the record's arrays do. The count comes to 18 names above, 12
    // here, 136 below and the closing score, 167 in all; a name added or moved shifts every later
    // value into the wrong column.
    for (int n = 1; n <= 6; ++n) {
        names << QStringLiteral("CV_Pointf_points_array_X_%1").arg(n);
        names << QStringLiteral("CV_Pointf_points_array_Y_%1").arg(n);
    }
    for (int n = 1; n <= 68; ++n) {
        names << QStringLiteral("CV_Pointf_points_wholearray_X_%1").arg(n);
        names << QStringLiteral("CV_Pointf_points_wholearray_Y_%1").arg(n);
    }
    names << QStringLiteral("score");
    return names;
}

// Words 4 and 18 to 166 are floats, the others integers.
bool IsFloatWord(int word)
{
    return word == 4 || word >= 18;
}

QString CreateStatement(const QString &table)
{
    const QStringList names = ValueColumns();
    QString columns;
    for (int i = 0; i < names.size(); ++i) {
        columns
            += names.at(i) + (IsFloatWord(i) ? QLatin1String(" FLOAT NOT NULL") : QLatin1String(" INTEGER NOT NULL"));
        if (i + 1 < names.size())
            columns += QLatin1Char(',');
    }
    return QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT,%2)").arg(table, columns);
}

} // namespace

std::shared_ptr<CAiFaceInfoManager> CAiFaceInfoManager::Instance()
{
    return Holder::Instance([](const std::shared_ptr<CStoreSession> &session) {
        auto *store = new CAiFaceInfoManager(session->UserFolder());
        // Started only after the constructor has returned, so run() finds the connection and the
        // clock already set up.
        store->start(QThread::InheritPriority);
        return store;
    });
}

void CAiFaceInfoManager::UnInstance()
{
    Holder::UnInstance();
}

QString CAiFaceInfoManager::tableName(const QDate &day)
{
    // Month and day are not padded: 5 March 2024 gives "aifce_2024_3_5".
    return QStringLiteral("aifce_%1_%2_%3").arg(day.year()).arg(day.month()).arg(day.day());
}

CAiFaceInfoManager::CAiFaceInfoManager(const QString &folder)
    : m_today([] { return QDate::currentDate(); })
    , m_connection(CStoreConnection::InFolder(QStringLiteral("aiface"), folder, "aiface.db"))
{
    // After a failed open the object still lives and takes results; insertAiFaceInfo then skips
    // the table and logs the failed statement.
    if (!m_connection->Open(&m_openError))
        return;
    QMutexLocker sql(&m_connection->StatementLock());
    // today() takes m_queueMutex under the statement lock. That order is free of deadlock because
    // run() never holds the queue mutex while it asks for the statement lock.
    createDayTable(today());
}

void CAiFaceInfoManager::setClock(std::function<QDate()> today)
{
    QMutexLocker lock(&m_queueMutex);
    m_today = std::move(today);
}

QDate CAiFaceInfoManager::today()
{
    QMutexLocker lock(&m_queueMutex);
    return m_today();
}

CAiFaceInfoManager::~CAiFaceInfoManager()
{
    // Comes first because the thread uses the queue and the connection, and a QThread must not be
    // destroyed while it runs.
    stopThread();
    {
        QMutexLocker lock(&m_queueMutex);
        m_queue.clear(); // results still queued are dropped
    }
    m_connection.reset();
}

void CAiFaceInfoManager::stopThread()
{
    {
        // The mutex is released before wait(): the sleeping thread has to take it again to see
        // m_stop and leave its loop.
        QMutexLocker lock(&m_queueMutex);
        m_stop = true;
        m_queued.wakeAll();
    }
    // A row being written finishes within the database's busy time-out.
    wait();
}

void CAiFaceInfoManager::createDayTable(const QDate &day)
{
    const QString table = tableName(day);
    if (table == m_dayTable)
        return;
    QSqlQuery q(m_connection->Database());
    // Fails when the table exists from earlier the same day; it is kept.
    q.exec(CreateStatement(table));
    m_dayTable = table;
}

bool CAiFaceInfoManager::enqueueAiFaceInfo(const Tesra_AIFaceInfo_CV_Face *face)
{
    if (!face)
        return true;
    QMutexLocker lock(&m_queueMutex);
    m_queue.push_back(std::make_unique<Tesra_AIFaceInfo_CV_Face>(*face));
    m_queued.wakeAll();
    return true;
}

int CAiFaceInfoManager::queuedCount()
{
    QMutexLocker lock(&m_queueMutex);
    return static_cast<int>(m_queue.size());
}

bool CAiFaceInfoManager::insertAiFaceInfo(const Tesra_AIFaceInfo_CV_Face *face, const QDate &day)
{
    if (!face)
        return true;
    // The record is viewed as plain words so that one loop can bind it; memcpy moves the bits
    // without reading a float through an integer pointer.
    uint32_t words[kFaceWords];
    std::memcpy(words, face, sizeof(words));
    const QStringList names = ValueColumns();
    QString placeholders;
    for (int i = 0; i < kFaceWords; ++i)
        placeholders += i ? QLatin1String(",?") : QLatin1String("?");

    QMutexLocker sql(&m_connection->StatementLock());
    if (m_connection->IsOpen())
        createDayTable(day);
    QSqlQuery q(m_connection->Database());
    q.prepare(QStringLiteral("INSERT INTO %1 (%2)VALUES(%3)")
                  .arg(tableName(day), names.join(QLatin1Char(',')), placeholders));
    for (int i = 0; i < kFaceWords; ++i) {
        if (IsFloatWord(i)) {
            float value = 0;
            std::memcpy(&value, &words[i], sizeof(value));
            q.addBindValue(static_cast<double>(value));
        } else {
            q.addBindValue(static_cast<int32_t>(words[i]));
        }
    }
    if (!q.exec())
        qCDebug(lcStores) << "CAiFaceInfoManager::insertAiFaceInfo" << q.lastError().text();
    return true;
}

void CAiFaceInfoManager::run()
{
    QMutexLocker lock(&m_queueMutex);
    while (!m_stop) {
        if (m_queue.empty()) {
            // The wait gives up the mutex while it sleeps. Going back to the loop's head tests
            // m_stop and the queue again, which also covers a wake-up without a result.
            m_queued.wait(&m_queueMutex);
            continue;
        }
        std::unique_ptr<Tesra_AIFaceInfo_CV_Face> face = std::move(m_queue.front());
        m_queue.pop_front();
        // Calls the clock directly, since today() would lock the mutex this thread already holds.
        // For the same reason a clock given to setClock must not call back into the queue methods.
        const QDate day = m_today();
        lock.unlock();
        insertAiFaceInfo(face.get(), day);
        lock.relock();
    }
}
