// A store's groups: records of an id and a 64-byte name (device groups and
// tour groups share the layout), kept in memory by id (CRecordTable) and in
// the table Groups of the store's database. The row functions take the
// connection's statement lock and leave the in-memory table alone.
#pragma once

#include "CRecordTable.h"
#include "CStoreConnection.h"
#include "util/CWriteLogThread.h"
#include "util/TextHelpers.h"

#include <QMutexLocker>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <cstring>
#include <memory>

template <typename T> class CGroupTable : public CRecordTable<T>
{
public:
    using typename CRecordTable<T>::Ptr;
    using typename CRecordTable<T>::Rows;

    // The last group in id order with this name, or null.
    Ptr FindByName(const QString &name)
    {
        return this->FindLast([&](const T &group) { return fieldText(group.Name, sizeof(group.Name)) == name; });
    }
    // Adds the rows whose id is not in the table yet.
    void AddNew(Rows &rows) { CRecordTable<T>::AddNew(rows, &T::ID); }

    // The new row's own id (also when another group has the same name) in *id.
    static bool InsertRow(CStoreConnection *connection, const T &group, int *id)
    {
        QMutexLocker sql(&connection->StatementLock());
        QSqlQuery q(connection->Database());
        q.prepare(QStringLiteral("INSERT INTO Groups (Name)VALUES(?)"));
        q.addBindValue(fieldText(group.Name, sizeof(group.Name)));
        if (!q.exec())
            return false;
        bool ok = false;
        *id = q.lastInsertId().toInt(&ok);
        return ok && *id > 0;
    }
    static bool UpdateRow(CStoreConnection *connection, int id, const T &group)
    {
        QMutexLocker sql(&connection->StatementLock());
        QSqlQuery q(connection->Database());
        q.prepare(QStringLiteral("UPDATE Groups SET Name=? WHERE ID=?"));
        q.addBindValue(fieldText(group.Name, sizeof(group.Name)));
        q.addBindValue(id);
        return q.exec();
    }
    static void DeleteRow(CStoreConnection *connection, int id)
    {
        QMutexLocker sql(&connection->StatementLock());
        QSqlQuery q(connection->Database());
        q.prepare(QStringLiteral("DELETE From Groups WHERE ID=?"));
        q.addBindValue(id);
        q.exec();
    }
    // Fills the record when the row exists.
    static void ReadRow(CStoreConnection *connection, int id, T *group)
    {
        QMutexLocker sql(&connection->StatementLock());
        QSqlQuery q(connection->Database());
        q.prepare(QStringLiteral("SELECT * FROM Groups WHERE ID=?"));
        q.addBindValue(id);
        if (q.exec() && q.next()) {
            group->ID = id;
            copyTextField(group->Name, sizeof(group->Name), q.value(1).toString());
        }
    }
    // All rows; false (and a log line) when the table could not be read.
    static bool ReadRows(CStoreConnection *connection, Rows *rows)
    {
        bool ok = false;
        if (connection) {
            QMutexLocker sql(&connection->StatementLock());
            QSqlQuery q(connection->Database());
            ok = q.exec(QStringLiteral("SELECT * FROM Groups"));
            while (ok && q.next()) {
                auto group = std::make_unique<T>();
                std::memset(group.get(), 0, sizeof(T));
                group->ID = q.value(0).toInt();
                copyTextField(group->Name, sizeof(group->Name), q.value(1).toString());
                rows->push_back(std::move(group));
            }
        }
        if (!ok)
            CWriteLogThread::Instance()->WriteLog(
                QStringLiteral("read all groups from db failed, select* from groups err"));
        return ok;
    }
};
