/*
 * Keeps each view project twice, as rows of two SQLite tables and as a shared record in memory,
 * and answers lookups from memory alone. Insert, update and delete go to the database first and
 * touch memory only after that has succeeded, so a failed write leaves the records in memory as
 * they were. The constructor opens the file and creates the tables but loads nothing;
 * readAllViewProjects fills the memory table. It has to run before inserts, because new project
 * numbers are worked out from the records in memory.
 */
#include "CViewProjectInfoManager.h"

#include "CProjectWindowRows.h"
#include "CRecordTable.h"
#include "CStoreConnection.h"
#include "CStoreHolder.h"
#include "CStoreSession.h"
#include "util/TextHelpers.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QVariant>

#include <cstring>

namespace {

using Holder = CStoreHolder<CViewProjectInfoManager>;
using Projects = CRecordTable<Tesra_ViewProjectInfo>;

// The column order counts: readAllViewProjects takes the values by position, with ID at 0,
// ProjectID at 1, Name at 2 and WindowMode at 3.
const char *const kCreateProjects
    = "CREATE TABLE Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER,Name VARCHAR(64) NOT "
      "NULL,WindowMode INTEGER NOT NULL,isValid INTEGER NOT NULL)";
// One row per window. The update statement finds a row by ProjectID and WndNo together; the table
// itself does not force that pair to be unique.
const char *const kCreateProjectVideo
    = "CREATE TABLE ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER NOT NULL,WndNo INTEGER NOT "
      "NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,Stream INTEGER NOT NULL,isValid INTEGER)";

} // namespace

std::shared_ptr<CViewProjectInfoManager> CViewProjectInfoManager::Instance()
{
    // The constructor is private; the lambda may call it because it stands inside a member
    // function.
    return Holder::Instance(
        [](std::shared_ptr<CStoreSession> session) { return new CViewProjectInfoManager(std::move(session)); });
}

void CViewProjectInfoManager::UnInstance()
{
    Holder::UnInstance();
}

std::shared_ptr<CViewProjectInfoManager> CViewProjectInfoManager::Peek()
{
    return Holder::Peek();
}

CViewProjectInfoManager::CViewProjectInfoManager(std::shared_ptr<CStoreSession> session)
    : m_session(std::move(session))
    , m_projects(std::make_unique<Projects>())
    , m_connection(CStoreConnection::InFolder(QStringLiteral("view"), m_session->UserFolder(), "view.db"))
{
    // A failed open does not stop construction: the object exists without usable tables and the
    // error text stays in m_openError.
    if (m_connection->Open(&m_openError))
        m_connection->ExecAll({ kCreateProjects, kCreateProjectVideo });
}

CViewProjectInfoManager::~CViewProjectInfoManager()
{
    // Ends the connection while the session and the records still exist. The destructor has to
    // stay in this file, since the header only forward-declares the types its unique_ptr members
    // delete.
    m_connection.reset();
}

QSqlDatabase CViewProjectInfoManager::db()
{
    return m_connection->Database();
}

bool CViewProjectInfoManager::writeProjectRows(int projectId, const Tesra_ViewProjectInfo &project, bool insert)
{
    const QString windowStatement = insert
        ? QStringLiteral("INSERT INTO ProjectVideo (ProjectID, WndNo, DeviceID, Channel, Stream, "
                         "isValid)VALUES(:id, :wnd, :dev, :ch, :stream, :valid)")
        : QStringLiteral("UPDATE ProjectVideo SET DeviceID=:dev, Channel=:ch,Stream=:stream,isValid=:valid "
                         "WHERE ProjectID=:id AND WndNo=:wnd");
    const QString projectStatement = insert
        ? QStringLiteral("INSERT INTO Projects (ProjectID, Name, WindowMode,isValid)VALUES(:id,:name,:mode, 1)")
        : QStringLiteral("UPDATE Projects SET Name=:name, WindowMode = :mode,isValid=1 WHERE ProjectID=:id");
    // Only :id is bound here for the window rows, so the other placeholder names must match what
    // CProjectWindowRows::Write binds.
    return CProjectWindowRows::Write(
        m_connection.get(), "CViewProjectInfoManager", project.Wnd, windowStatement,
        [&](QSqlQuery &q) { q.bindValue(QStringLiteral(":id"), projectId); }, projectStatement,
        [&](QSqlQuery &q) {
            q.bindValue(QStringLiteral(":id"), projectId);
            q.bindValue(QStringLiteral(":name"), fieldText(project.Name, sizeof(project.Name)));
            q.bindValue(QStringLiteral(":mode"), project.WindowMode);
        });
}

int CViewProjectInfoManager::insertViewProject(Tesra_ViewProjectInfo *project)
{
    if (!project)
        return -1;
    // Held from choosing the number to storing the record, so that two inserts at once cannot get
    // the same ProjectID. The database write happens under it too.
    QMutexLocker lock(&m_projects->Lock());
    const int projectId = m_projects->NextKey();
    // Set before the write so that the stored copy carries it; after a failed write the caller's
    // record keeps the number although -1 is returned.
    project->ProjectID = projectId;
    if (!writeProjectRows(projectId, *project, true))
        return -1;
    m_projects->Put(projectId, *project);
    return projectId;
}

bool CViewProjectInfoManager::updateViewProject(int projectId, const Tesra_ViewProjectInfo *project)
{
    if (!project || !writeProjectRows(projectId, *project, false))
        return false;
    // The stored copy gets the number it is filed under, whatever ProjectID the caller's record
    // holds.
    return m_projects->Replace(projectId, *project, [&](Tesra_ViewProjectInfo &p) { p.ProjectID = projectId; });
}

bool CViewProjectInfoManager::deleteViewProject(int projectId)
{
    if (!CProjectWindowRows::Delete(m_connection.get(), QStringLiteral("DELETE From Projects WHERE ProjectID=?"),
            QStringLiteral("DELETE From ProjectVideo WHERE ProjectID=?"), projectId))
        return false;
    const ViewProjectPtr removed = m_projects->Remove(projectId);
    if (!removed)
        return true;
    // Out of the map but held here: the host reads it during the call, with
    // no lock of this store held.
    m_session->Notify(
        TESRA_EVENT_WINDOW, TESRA_WINDOW_VIEW_REMOVED, -1, -1, -1, reinterpret_cast<intptr_t>(removed.get()), 0, 0);
    return true;
}

ViewProjectPtr CViewProjectInfoManager::getViewProject(int projectId)
{
    return m_projects->Find(projectId);
}

ViewProjectPtr CViewProjectInfoManager::getViewProjectByName(const char *name)
{
    if (!name)
        return ViewProjectPtr();
    const QByteArray wanted(name);
    return m_projects->FindFirst(
        [&](const Tesra_ViewProjectInfo &p) { return fieldBytes(p.Name, sizeof(p.Name)) == wanted; });
}

ViewProjectPtr CViewProjectInfoManager::getFirstViewProject()
{
    return m_projects->First();
}

ViewProjectPtr CViewProjectInfoManager::getNextViewProject()
{
    return m_projects->Next();
}

int CViewProjectInfoManager::getViewProjectCount()
{
    return m_projects->Count();
}

bool CViewProjectInfoManager::readAllViewProjects()
{
    // Rows are gathered here first and replace the memory table only after a complete read.
    Projects::Rows rows;
    const bool ok = CProjectWindowRows::ReadProjects(m_connection.get(),
        QStringLiteral("SELECT * FROM ProjectVideo WHERE ProjectID = ?"), [&](const QSqlQuery &q, int *key) {
            auto project = std::make_unique<Tesra_ViewProjectInfo>();
            // Windows without a row in ProjectVideo stay all zero.
            std::memset(project.get(), 0, sizeof(Tesra_ViewProjectInfo));
            copyTextField(project->Name, sizeof(project->Name), q.value(2).toString());
            project->WindowMode = q.value(3).toInt();
            project->ProjectID = q.value(1).toInt();
            *key = project->ProjectID;
            rows.push_back(std::move(project));
            // project is empty after the move, so the window array is reached through the list.
            return rows.back()->Wnd;
        });
    if (!ok)
        return false;
    m_projects->ReplaceAll(rows, &Tesra_ViewProjectInfo::ProjectID);
    return true;
}
