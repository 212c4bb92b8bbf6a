/*
 * Saves, deletes and loads a project's window rows together with its row in Projects, using SQL
 * and key bindings that the caller supplies. Saving, deleting and loading all projects each hold
 * the connection's statement lock for the whole operation. Read takes no lock itself: ReadProjects
 * calls it once per project under its own lock, and any other caller has to hold the lock around
 * its query.
 */
#include "CProjectWindowRows.h"

#include "CStoreConnection.h"
#include "util/LogCategories.h"

#include <QByteArray>
#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool CProjectWindowRows::Write(CStoreConnection *connection, const char *store, const Tesra_ProjectWndInfo *windows,
    const QString &windowStatement, const Bind &bindWindowKey, const QString &projectStatement, const Bind &bindProject)
{
    QMutexLocker sql(&connection->StatementLock());
    QSqlDatabase db = connection->Database();
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    bool ok = true;
    for (int i = 0; i < kWindows && ok; ++i) {
        const Tesra_ProjectWndInfo &w = windows[i];
        // Prepared anew for each window, which drops the earlier bindings, so the key is bound
        // again on every pass.
        q.prepare(windowStatement);
        bindWindowKey(q);
        q.bindValue(QStringLiteral(":wnd"), i);
        q.bindValue(QStringLiteral(":dev"), w.DeviceID);
        q.bindValue(QStringLiteral(":ch"), w.Channel);
        q.bindValue(QStringLiteral(":stream"), w.Stream);
        q.bindValue(QStringLiteral(":valid"), static_cast<int>(w.Valid));
        ok = q.exec();
    }
    // The first failed window ends the loop and skips this step, so control goes straight to the
    // rollback.
    if (ok) {
        q.prepare(projectStatement);
        bindProject(q);
        ok = q.exec();
    }
    if (!ok) {
        qCDebug(lcStores) << QByteArray(store).append(": project rows not written:").constData()
                          << q.lastError().text();
        db.rollback();
        return false;
    }
    return db.commit();
}

bool CProjectWindowRows::Delete(
    CStoreConnection *connection, const QString &projectStatement, const QString &windowStatement, int key)
{
    QMutexLocker sql(&connection->StatementLock());
    QSqlQuery q(connection->Database());
    for (const QString &statement : { projectStatement, windowStatement }) {
        q.prepare(statement);
        // Bound by position: each of the two statements needs a single placeholder, for the key.
        q.addBindValue(key);
        if (!q.exec())
            return false;
    }
    return true;
}

void CProjectWindowRows::Read(QSqlQuery &query, const QString &statement, int key, Tesra_ProjectWndInfo *windows)
{
    query.prepare(statement);
    query.addBindValue(key);
    if (!query.exec())
        return;
    while (query.next()) {
        const int wnd = query.value(2).toInt();
        // Guards the array index below: 63 is the last valid element, 64 would write past it.
        // Windows without a row keep the values the caller gave them.
        if (wnd < 0 || wnd >= kWindows)
            continue;
        Tesra_ProjectWndInfo &w = windows[wnd];
        w.DeviceID = query.value(3).toInt();
        w.Channel = query.value(4).toInt();
        w.Stream = query.value(5).toInt();
        w.Valid = query.value(6).toInt() != 0;
    }
}

bool CProjectWindowRows::ReadProjects(
    CStoreConnection *connection, const QString &windowStatement, const TakeProject &take)
{
    QMutexLocker sql(&connection->StatementLock());
    QSqlQuery q(connection->Database());
    if (!q.exec(QStringLiteral("SELECT * FROM Projects")))
        return false;
    // A second query, because q is still stepping through Projects while the windows are read.
    QSqlQuery windows(connection->Database());
    while (q.next()) {
        int key = 0;
        Tesra_ProjectWndInfo *wnd = take(q, &key);
        Read(windows, windowStatement, key, wnd);
    }
    return true;
}
