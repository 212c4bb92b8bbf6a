/*
 * Keeps tour projects and groups both in SQLite tables and in record tables in memory; the get and
 * count methods answer from memory. Opening the store creates the SQL tables but loads nothing, so
 * readAllTourProjects and readAllTourGroups have to run before stored rows can be found. Project
 * changes go to the database first and reach memory only when that succeeded, whereas updating or
 * deleting a group starts in memory.
 */
#include "CTourInfoManager.h"

#include "CGroupTable.h"
#include "CProjectWindowRows.h"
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

using Holder = CStoreHolder<CTourInfoManager>;
using Groups = CGroupTable<Tesra_TourGroupInfo>;
using Projects = CRecordTable<Tesra_ProjectInfo>;

// readAllTourProjects reads these columns by position, so a column added or moved here shifts its
// numbers.
const char *const kCreateProjects
    = "CREATE TABLE Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,TourIndex INTEGER NOT NULL,Name VARCHAR(64) NOT "
      "NULL,StayTime INTEGER NOT NULL,WindowMode INTEGER NOT NULL,isValid INTEGER NOT NULL,GroupID INTEGER NOT NULL)";
// ProjectIndex holds the project's TourIndex, not the row ID of Projects. GroupID repeats the
// project's group, so the windows of a whole group can be deleted without a join.
const char *const kCreateProjectVideo
    = "CREATE TABLE ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectIndex INTEGER NOT NULL,WndNo INTEGER "
      "NOT NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,Stream INTEGER NOT NULL,isValid INTEGER,GroupID "
      "INTEGER NOT NULL)";
const char *const kCreateGroups
    = "CREATE TABLE Groups (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL)";

} // namespace

std::shared_ptr<CTourInfoManager> CTourInfoManager::Instance()
{
    return Holder::Instance(
        [](const std::shared_ptr<CStoreSession> &session) { return new CTourInfoManager(session->UserFolder()); });
}

void CTourInfoManager::UnInstance()
{
    Holder::UnInstance();
}

std::shared_ptr<CTourInfoManager> CTourInfoManager::Peek()
{
    return Holder::Peek();
}

CTourInfoManager::CTourInfoManager(const QString &folder)
    : m_projects(std::make_unique<Projects>())
    , m_groups(std::make_unique<Groups>())
    , m_connection(CStoreConnection::InFolder(QStringLiteral("tour"), folder, "tour.db"))
{
    // These are plain CREATE TABLE statements, which SQLite refuses when the table exists; nothing
    // here depends on how they end.
    if (m_connection->Open(&m_openError))
        m_connection->ExecAll({ kCreateProjects, kCreateProjectVideo, kCreateGroups });
}

CTourInfoManager::~CTourInfoManager()
{
    // Lets go of the connection while the other members still exist. It is declared last and would
    // go first anyway; this keeps the order if the members are rearranged.
    m_connection.reset();
}

QSqlDatabase CTourInfoManager::db()
{
    return m_connection->Database();
}

// ---------------------------------------------------------------- projects

bool CTourInfoManager::writeProjectRows(int tourIndex, const Tesra_ProjectInfo &project, bool insert)
{
    // Both forms use the same placeholder names, so the binders below serve insert and update
    // alike. The window's own values are not bound here but left to Write, which gets project.Wnd.
    // The update only changes rows that exist: it adds no missing window.
    const QString windowStatement = insert
        ? QStringLiteral("INSERT INTO ProjectVideo (ProjectIndex, WndNo, DeviceID, Channel, Stream, "
                         "isValid, GroupID)VALUES(:index, :wnd, :dev, :ch, :stream, :valid, :group)")
        : QStringLiteral("UPDATE ProjectVideo SET DeviceID=:dev, Channel=:ch,Stream=:stream,isValid=:valid,"
                         "GroupID=:group WHERE ProjectIndex=:index AND WndNo=:wnd");
    const QString projectStatement = insert
        ? QStringLiteral("INSERT INTO Projects (TourIndex, Name, StayTime, WindowMode,isValid,GroupID)"
                         "VALUES(:index,:name,:stay, :mode, 1, :group)")
        : QStringLiteral("UPDATE Projects SET Name=:name,StayTime = :stay, WindowMode=:mode,isValid=1,"
                         "GroupID=:group WHERE TourIndex=:index");
    return CProjectWindowRows::Write(
        m_connection.get(), "CTourInfoManager", project.Wnd, windowStatement,
        [&](QSqlQuery &q) {
            q.bindValue(QStringLiteral(":index"), tourIndex);
            q.bindValue(QStringLiteral(":group"), project.GroupID);
        },
        projectStatement,
        [&](QSqlQuery &q) {
            q.bindValue(QStringLiteral(":index"), tourIndex);
            q.bindValue(QStringLiteral(":name"), fieldText(project.Name, sizeof(project.Name)));
            q.bindValue(QStringLiteral(":stay"), project.StayTime);
            q.bindValue(QStringLiteral(":mode"), project.WindowMode);
            q.bindValue(QStringLiteral(":group"), project.GroupID);
        });
}

bool CTourInfoManager::insertTourProject(Tesra_ProjectInfo *project)
{
    if (!project)
        return false;
    // Held from choosing the index until the record is stored: with 7 as the highest index, two
    // inserts at once could otherwise both take 8. The index comes from the table in memory, so
    // load the stored projects before inserting.
    QMutexLocker lock(&m_projects->Lock());
    const int tourIndex = m_projects->NextKey();
    // The caller's record keeps this index even if the write below fails; only the return value
    // tells.
    project->TourIndex = tourIndex;
    if (!writeProjectRows(tourIndex, *project, true))
        return false;
    m_projects->Put(tourIndex, *project);
    return true;
}

bool CTourInfoManager::updateTourProject(int tourIndex, const Tesra_ProjectInfo *project)
{
    if (!project || !writeProjectRows(tourIndex, *project, false))
        return false;
    // The rows are already written when this answers false for a project not in memory. The stored
    // record takes the index asked for, whatever the caller's says: a record with TourIndex 3
    // passed for project 5 is kept as 5.
    return m_projects->Replace(tourIndex, *project, [&](Tesra_ProjectInfo &p) { p.TourIndex = tourIndex; });
}

bool CTourInfoManager::deleteTourProject(int tourIndex)
{
    if (!CProjectWindowRows::Delete(m_connection.get(), QStringLiteral("DELETE From Projects WHERE TourIndex=?"),
            QStringLiteral("DELETE From ProjectVideo WHERE ProjectIndex=?"), tourIndex))
        return false;
    // The result is not looked at: once the rows are deleted, an index unknown in memory still
    // gives true.
    m_projects->Remove(tourIndex);
    return true;
}

bool CTourInfoManager::deleteTourProjectsOfGroup(int groupId)
{
    // Window rows are found by their own copy of GroupID, which writeProjectRows keeps equal to
    // the project's. The group itself stays; deleteTourGroup removes it.
    if (!CProjectWindowRows::Delete(m_connection.get(), QStringLiteral("DELETE From Projects WHERE GroupID=?"),
            QStringLiteral("DELETE From ProjectVideo WHERE GroupID=?"), groupId))
        return false;
    m_projects->RemoveIf([&](const Tesra_ProjectInfo &p) { return p.GroupID == groupId; });
    return true;
}

TourProjectPtr CTourInfoManager::getTourProject(int tourIndex)
{
    return m_projects->Find(tourIndex);
}

TourProjectPtr CTourInfoManager::getFirstTourProject()
{
    return m_projects->First();
}

TourProjectPtr CTourInfoManager::getNextTourProject()
{
    return m_projects->Next();
}

TourProjectPtr CTourInfoManager::getTourProjectAfter(int tourIndex)
{
    // The index given need not exist. With projects 2, 5 and 9, -1 gives 2, 3 gives 5, and 9 gives
    // null.
    return m_projects->FindFirst([tourIndex](const Tesra_ProjectInfo &p) { return p.TourIndex > tourIndex; });
}

int CTourInfoManager::getTourProjectCount()
{
    return m_projects->Count();
}

int CTourInfoManager::getTourProjectCountOfGroup(int groupId)
{
    return m_projects->CountIf([&](const Tesra_ProjectInfo &p) { return p.GroupID == groupId; });
}

bool CTourInfoManager::readAllTourProjects()
{
    // Filled apart from the table in memory, so a failed read leaves the projects there as they
    // were.
    Projects::Rows rows;
    const bool ok = CProjectWindowRows::ReadProjects(m_connection.get(),
        QStringLiteral("SELECT * FROM ProjectVideo WHERE ProjectIndex = ?"), [&](const QSqlQuery &q, int *key) {
            auto project = std::make_unique<Tesra_ProjectInfo>();
            // Fields that no column fills stay zero. The positions below follow kCreateProjects; 0
            // (the row ID) and 5 (isValid) are not read.
            std::memset(project.get(), 0, sizeof(Tesra_ProjectInfo));
            copyTextField(project->Name, sizeof(project->Name), q.value(2).toString());
            project->StayTime = q.value(3).toInt();
            project->WindowMode = q.value(4).toInt();
            project->GroupID = q.value(6).toInt();
            project->TourIndex = q.value(1).toInt();
            *key = project->TourIndex;
            // The record lives on the heap, so the window array returned here stays valid while
            // rows grows.
            rows.push_back(std::move(project));
            return rows.back()->Wnd;
        });
    if (!ok)
        return false;
    m_projects->ReplaceAll(rows, &Tesra_ProjectInfo::TourIndex);
    return true;
}

// ---------------------------------------------------------------- groups

bool CTourInfoManager::insertTourGroup(Tesra_TourGroupInfo *group)
{
    int id = 0;
    // The row is written first because its new ID is the key in memory; on failure neither the
    // caller's record nor memory changes.
    if (!group || !Groups::InsertRow(m_connection.get(), *group, &id))
        return false;
    group->ID = id;
    m_groups->Put(id, *group);
    return true;
}

bool CTourInfoManager::updateTourGroup(int groupId, const Tesra_TourGroupInfo *group)
{
    // A group that is not in memory is refused before the file is touched.
    if (!group || !m_groups->Replace(groupId, *group))
        return false;
    return Groups::UpdateRow(m_connection.get(), groupId, *group);
}

bool CTourInfoManager::deleteTourGroup(int groupId)
{
    // False means the group was not in memory, and then the file is left alone. The group's
    // projects are not touched; deleteTourProjectsOfGroup takes those.
    if (!m_groups->Remove(groupId))
        return false;
    Groups::DeleteRow(m_connection.get(), groupId);
    return true;
}

TourGroupPtr CTourInfoManager::getTourGroup(int groupId)
{
    return m_groups->Find(groupId);
}

TourGroupPtr CTourInfoManager::getFirstTourGroup()
{
    return m_groups->First();
}

TourGroupPtr CTourInfoManager::getNextTourGroup()
{
    return m_groups->Next();
}

int CTourInfoManager::getTourGroupCount()
{
    return m_groups->Count();
}

bool CTourInfoManager::readAllTourGroups()
{
    // As with the projects, a failed read leaves the groups in memory unchanged.
    Groups::Rows rows;
    if (!Groups::ReadRows(m_connection.get(), &rows))
        return false;
    m_groups->AddNew(rows);
    return true;
}

TourGroupPtr CTourInfoManager::getTourGroupByName(const QString &name)
{
    return m_groups->FindByName(name);
}

int CTourInfoManager::readTourGroup(int groupId, Tesra_TourGroupInfo *group)
{
    if (!group)
        return -1;
    // Reads the file, not memory, so it also reaches a group that was not loaded. The outcome is
    // not passed on: 1 does not prove that the row exists.
    Groups::ReadRow(m_connection.get(), groupId, group);
    return 1;
}
