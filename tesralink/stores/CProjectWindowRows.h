// The 64 window rows (table ProjectVideo) that tour and view projects keep
// beside their project row. The stores name the project key differently, so
// each passes its own statements and binds its own values; the window values
// are bound here as :wnd, :dev, :ch, :stream and :valid.
#pragma once

#include "TesraLink.h"

#include <QString>

#include <functional>

class CStoreConnection;
class QSqlQuery;

class CProjectWindowRows
{
public:
    static constexpr int kWindows = 64;
    using Bind = std::function<void(QSqlQuery &)>;

    // Writes the window rows, then the project row, in one transaction: no
    // half-written project, whose rows would decide the windows of the next
    // project given the same key. On failure rolls back and writes why to the
    // debug output under the store's name.
    static bool Write(CStoreConnection *connection, const char *store, const Tesra_ProjectWndInfo *windows,
        const QString &windowStatement, const Bind &bindWindowKey, const QString &projectStatement,
        const Bind &bindProject);
    // Deletes the project rows, then the window rows, of one key; false when
    // either statement fails.
    static bool Delete(
        CStoreConnection *connection, const QString &projectStatement, const QString &windowStatement, int key);
    // Fills the windows from the rows the statement selects for the key; a
    // window number outside 0..63, which the stores never write, is skipped.
    static void Read(QSqlQuery &query, const QString &statement, int key, Tesra_ProjectWndInfo *windows);

    // Takes one row of Projects into a new record of the store: sets *key to
    // the project's key and returns the record's 64 windows.
    using TakeProject = std::function<Tesra_ProjectWndInfo *(const QSqlQuery &row, int *key)>;
    // Reads every row of Projects, each with the windows `windowStatement`
    // selects for its key; false when Projects could not be read.
    static bool ReadProjects(CStoreConnection *connection, const QString &windowStatement, const TakeProject &take);
};
