#include "CTourInfoManager.h"

#include "CStoreConnection.h"
#include "api/CDataCenter.h"
#include "api/CMessageCenter.h"
#include "api/CWriteLogThread.h"
#include "api/TextHelpers.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <climits>
#include <cstring>

namespace {

QMutex g_instanceMutex;
CTourInfoManager *g_instance = nullptr;

const qint64 kCursorEnd = LLONG_MAX;

const char *const kCreateProjects
    = "CREATE TABLE Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,TourIndex INTEGER NOT NULL,Name VARCHAR(64) NOT "
      "NULL,StayTime INTEGER NOT NULL,WindowMode INTEGER NOT NULL,isValid INTEGER NOT NULL,GroupID INTEGER NOT NULL)";
const char *const kCreateProjectVideo
    = "CREATE TABLE ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectIndex INTEGER NOT NULL,WndNo INTEGER "
      "NOT NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,Stream INTEGER NOT NULL,isValid INTEGER,GroupID "
      "INTEGER NOT NULL)";
const char *const kCreateGroups
    = "CREATE TABLE Groups (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL)";

// The record after the cursor key, moving the cursor onto it.
template <typename T> T *StepCursor(std::map<int, std::unique_ptr<T>> &map, qint64 &cursor, bool first)
{
    if (first) {
        cursor = kCursorEnd;
        if (map.empty())
            return nullptr;
        cursor = map.begin()->first;
        return map.begin()->second.get();
    }
    if (cursor == kCursorEnd)
        return nullptr;
    auto it = map.upper_bound(static_cast<int>(cursor));
    if (it == map.end()) {
        cursor = kCursorEnd;
        return nullptr;
    }
    cursor = it->first;
    return it->second.get();
}

} // namespace

CTourInfoManager *CTourInfoManager::Instance()
{
    CTourInfoManager *store = nullptr;
    QByteArray openError;
    {
        QMutexLocker lock(&g_instanceMutex);
        if (!g_instance) {
            g_instance = new CTourInfoManager(CDataCenter::UserFolder());
            openError = g_instance->m_openError.toUtf8();
        }
        store = g_instance;
    }
    // Raised outside the lock: the host may call back into the library.
    if (!openError.isEmpty())
        CMessageCenter::Instance()->NotifyUser(7, 0, 0, 0, 0, 0, 0, reinterpret_cast<intptr_t>(openError.constData()));
    return store;
}

void CTourInfoManager::UnInstance()
{
    CTourInfoManager *old = nullptr;
    {
        QMutexLocker lock(&g_instanceMutex);
        old = g_instance;
        g_instance = nullptr;
    }
    delete old;
}

CTourInfoManager *CTourInfoManager::Peek()
{
    QMutexLocker lock(&g_instanceMutex);
    return g_instance;
}

CTourInfoManager::CTourInfoManager(const QString &folder)
    : m_projectCursor(kCursorEnd)
    , m_groupCursor(kCursorEnd)
{
    const QString path = folder.isEmpty() ? QString() : folder + QStringLiteral("/tour.db");
    m_connection = std::make_unique<CStoreConnection>(QStringLiteral("tour"), path);
    QString error;
    if (!m_connection->Open(&error)) {
        m_openError = error;
        return;
    }
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(Db());
    // Each fails on an existing file, whose tables are there already.
    q.exec(QString::fromLatin1(kCreateProjects));
    q.exec(QString::fromLatin1(kCreateProjectVideo));
    q.exec(QString::fromLatin1(kCreateGroups));
}

CTourInfoManager::~CTourInfoManager()
{
    {
        QMutexLocker lock(&m_projectMutex);
        m_projects.clear();
        m_oldProjects.clear();
    }
    {
        QMutexLocker lock(&m_groupMutex);
        m_groups.clear();
        m_oldGroups.clear();
    }
    m_connection.reset();
}

QSqlDatabase CTourInfoManager::Db()
{
    return m_connection->Database();
}

// ---------------------------------------------------------------- projects

bool CTourInfoManager::WriteProjectRows(int tourIndex, const Tesra_ProjectInfo &project, bool insert)
{
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlDatabase db = Db();
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    bool ok = true;
    for (int i = 0; i < 64 && ok; ++i) {
        const Tesra_ProjectWndInfo &w = project.Wnd[i];
        if (insert)
            q.prepare(QStringLiteral("INSERT INTO ProjectVideo (ProjectIndex, WndNo, DeviceID, Channel, Stream, "
                                     "isValid, GroupID)VALUES(:index, :wnd, :dev, :ch, :stream, :valid, :group)"));
        else
            q.prepare(QStringLiteral("UPDATE ProjectVideo SET DeviceID=:dev, Channel=:ch,Stream=:stream,isValid=:valid,"
                                     "GroupID=:group WHERE ProjectIndex=:index AND WndNo=:wnd"));
        q.bindValue(QStringLiteral(":index"), tourIndex);
        q.bindValue(QStringLiteral(":wnd"), i);
        q.bindValue(QStringLiteral(":dev"), w.DeviceID);
        q.bindValue(QStringLiteral(":ch"), w.Channel);
        q.bindValue(QStringLiteral(":stream"), w.Stream);
        q.bindValue(QStringLiteral(":valid"), static_cast<int>(w.Valid));
        q.bindValue(QStringLiteral(":group"), project.GroupID);
        ok = q.exec();
    }
    if (ok) {
        if (insert)
            q.prepare(QStringLiteral("INSERT INTO Projects (TourIndex, Name, StayTime, WindowMode,isValid,GroupID)"
                                     "VALUES(:index,:name,:stay, :mode, 1, :group)"));
        else
            q.prepare(QStringLiteral("UPDATE Projects SET Name=:name,StayTime = :stay, WindowMode=:mode,isValid=1,"
                                     "GroupID=:group WHERE TourIndex=:index"));
        q.bindValue(QStringLiteral(":index"), tourIndex);
        q.bindValue(QStringLiteral(":name"), fieldText(project.Name, sizeof(project.Name)));
        q.bindValue(QStringLiteral(":stay"), project.StayTime);
        q.bindValue(QStringLiteral(":mode"), project.WindowMode);
        q.bindValue(QStringLiteral(":group"), project.GroupID);
        ok = q.exec();
    }
    if (!ok) {
        // No half-written project: its rows would decide the windows of the
        // next project given the same index.
        qDebug() << "CTourInfoManager: project rows not written:" << q.lastError().text();
        db.rollback();
        return false;
    }
    return db.commit();
}

bool CTourInfoManager::insertTourProject(Tesra_ProjectInfo *project)
{
    if (!project)
        return false;
    QMutexLocker lock(&m_projectMutex);
    const int tourIndex = m_projects.empty() ? 1 : m_projects.rbegin()->first + 1;
    project->TourIndex = tourIndex;
    if (!WriteProjectRows(tourIndex, *project, true))
        return false;
    m_projects[tourIndex] = std::make_unique<Tesra_ProjectInfo>(*project);
    return true;
}

bool CTourInfoManager::updateTourProject(int tourIndex, const Tesra_ProjectInfo *project)
{
    if (!project || !WriteProjectRows(tourIndex, *project, false))
        return false;
    QMutexLocker lock(&m_projectMutex);
    auto it = m_projects.find(tourIndex);
    if (it == m_projects.end())
        return false;
    *it->second = *project;
    it->second->TourIndex = tourIndex;
    return true;
}

bool CTourInfoManager::deleteTourProject(int tourIndex)
{
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("DELETE From Projects WHERE TourIndex=?"));
        q.addBindValue(tourIndex);
        if (!q.exec())
            return false;
        q.prepare(QStringLiteral("DELETE From ProjectVideo WHERE ProjectIndex=?"));
        q.addBindValue(tourIndex);
        if (!q.exec())
            return false;
    }
    QMutexLocker lock(&m_projectMutex);
    auto it = m_projects.find(tourIndex);
    if (it != m_projects.end()) {
        m_oldProjects.push_back(std::move(it->second));
        m_projects.erase(it);
    }
    return true;
}

bool CTourInfoManager::deleteTourProjectsOfGroup(int groupId)
{
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("DELETE From Projects WHERE GroupID=?"));
        q.addBindValue(groupId);
        if (!q.exec())
            return false;
        q.prepare(QStringLiteral("DELETE From ProjectVideo WHERE GroupID=?"));
        q.addBindValue(groupId);
        if (!q.exec())
            return false;
    }
    QMutexLocker lock(&m_projectMutex);
    for (auto it = m_projects.begin(); it != m_projects.end();) {
        if (it->second->GroupID == groupId) {
            m_oldProjects.push_back(std::move(it->second));
            it = m_projects.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

Tesra_ProjectInfo *CTourInfoManager::getTourProject(int tourIndex)
{
    QMutexLocker lock(&m_projectMutex);
    auto it = m_projects.find(tourIndex);
    return it == m_projects.end() ? nullptr : it->second.get();
}

Tesra_ProjectInfo *CTourInfoManager::getFirstTourProject()
{
    QMutexLocker lock(&m_projectMutex);
    return StepCursor(m_projects, m_projectCursor, true);
}

Tesra_ProjectInfo *CTourInfoManager::getNextTourProject()
{
    QMutexLocker lock(&m_projectMutex);
    return StepCursor(m_projects, m_projectCursor, false);
}

int CTourInfoManager::getTourProjectCount()
{
    QMutexLocker lock(&m_projectMutex);
    return static_cast<int>(m_projects.size());
}

int CTourInfoManager::getTourProjectCountOfGroup(int groupId)
{
    QMutexLocker lock(&m_projectMutex);
    int count = 0;
    for (const auto &entry : m_projects) {
        if (entry.second->GroupID == groupId)
            ++count;
    }
    return count;
}

bool CTourInfoManager::readAllTourProjects()
{
    std::vector<std::unique_ptr<Tesra_ProjectInfo>> rows;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(Db());
        if (!q.exec(QStringLiteral("SELECT * FROM Projects")))
            return false;
        QSqlQuery video(Db());
        while (q.next()) {
            auto project = std::make_unique<Tesra_ProjectInfo>();
            std::memset(project.get(), 0, sizeof(Tesra_ProjectInfo));
            copyTextField(project->Name, sizeof(project->Name), q.value(2).toString());
            project->StayTime = q.value(3).toInt();
            project->WindowMode = q.value(4).toInt();
            project->GroupID = q.value(6).toInt();
            project->TourIndex = q.value(1).toInt();
            video.prepare(QStringLiteral("SELECT * FROM ProjectVideo WHERE ProjectIndex = ?"));
            video.addBindValue(project->TourIndex);
            if (video.exec()) {
                while (video.next()) {
                    const int wnd = video.value(2).toInt();
                    // The store never writes another window number.
                    if (wnd < 0 || wnd >= 64)
                        continue;
                    Tesra_ProjectWndInfo &w = project->Wnd[wnd];
                    w.DeviceID = video.value(3).toInt();
                    w.Channel = video.value(4).toInt();
                    w.Stream = video.value(5).toInt();
                    w.Valid = video.value(6).toInt() != 0;
                }
            }
            rows.push_back(std::move(project));
        }
    }
    QMutexLocker lock(&m_projectMutex);
    for (auto &entry : m_projects)
        m_oldProjects.push_back(std::move(entry.second));
    m_projects.clear();
    for (auto &project : rows) {
        auto &slot = m_projects[project->TourIndex];
        if (!slot)
            slot = std::move(project);
    }
    return true;
}

// ---------------------------------------------------------------- groups

bool CTourInfoManager::insertTourGroup(Tesra_TourGroupInfo *group)
{
    if (!group)
        return false;
    int id = 0;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("INSERT INTO Groups (Name)VALUES(?)"));
        q.addBindValue(fieldText(group->Name, sizeof(group->Name)));
        if (!q.exec())
            return false;
        // The new row's own id, also when another group has the same name.
        bool ok = false;
        id = q.lastInsertId().toInt(&ok);
        if (!ok || id <= 0)
            return false;
    }
    group->ID = id;
    QMutexLocker lock(&m_groupMutex);
    auto &slot = m_groups[id];
    if (slot)
        m_oldGroups.push_back(std::move(slot));
    slot = std::make_unique<Tesra_TourGroupInfo>(*group);
    return true;
}

bool CTourInfoManager::updateTourGroup(int groupId, const Tesra_TourGroupInfo *group)
{
    if (!group)
        return false;
    {
        QMutexLocker lock(&m_groupMutex);
        auto it = m_groups.find(groupId);
        if (it == m_groups.end())
            return false;
        *it->second = *group;
    }
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("UPDATE Groups SET Name=? WHERE ID=?"));
    q.addBindValue(fieldText(group->Name, sizeof(group->Name)));
    q.addBindValue(groupId);
    return q.exec();
}

bool CTourInfoManager::deleteTourGroup(int groupId)
{
    {
        QMutexLocker lock(&m_groupMutex);
        auto it = m_groups.find(groupId);
        if (it == m_groups.end())
            return false;
        m_oldGroups.push_back(std::move(it->second));
        m_groups.erase(it);
    }
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("DELETE From Groups WHERE ID=?"));
    q.addBindValue(groupId);
    q.exec();
    return true;
}

Tesra_TourGroupInfo *CTourInfoManager::getTourGroup(int groupId)
{
    QMutexLocker lock(&m_groupMutex);
    auto it = m_groups.find(groupId);
    return it == m_groups.end() ? nullptr : it->second.get();
}

Tesra_TourGroupInfo *CTourInfoManager::getFirstTourGroup()
{
    QMutexLocker lock(&m_groupMutex);
    return StepCursor(m_groups, m_groupCursor, true);
}

Tesra_TourGroupInfo *CTourInfoManager::getNextTourGroup()
{
    QMutexLocker lock(&m_groupMutex);
    return StepCursor(m_groups, m_groupCursor, false);
}

int CTourInfoManager::getTourGroupCount()
{
    QMutexLocker lock(&m_groupMutex);
    return static_cast<int>(m_groups.size());
}

bool CTourInfoManager::readAllTourGroups()
{
    std::vector<std::unique_ptr<Tesra_TourGroupInfo>> rows;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(Db());
        if (!q.exec(QStringLiteral("SELECT * FROM Groups"))) {
            CWriteLogThread::Instance()->WriteLog(
                QStringLiteral("read all groups from db failed, select* from groups err"));
            return false;
        }
        while (q.next()) {
            auto group = std::make_unique<Tesra_TourGroupInfo>();
            std::memset(group.get(), 0, sizeof(Tesra_TourGroupInfo));
            group->ID = q.value(0).toInt();
            copyTextField(group->Name, sizeof(group->Name), q.value(1).toString());
            rows.push_back(std::move(group));
        }
    }
    QMutexLocker lock(&m_groupMutex);
    for (auto &group : rows) {
        auto &slot = m_groups[group->ID];
        if (!slot)
            slot = std::move(group);
    }
    return true;
}

Tesra_TourGroupInfo *CTourInfoManager::getTourGroupByName(const QString &name)
{
    QMutexLocker lock(&m_groupMutex);
    Tesra_TourGroupInfo *found = nullptr;
    for (auto &entry : m_groups) {
        if (fieldText(entry.second->Name, sizeof(entry.second->Name)) == name)
            found = entry.second.get();
    }
    return found;
}

int CTourInfoManager::readTourGroup(int groupId, Tesra_TourGroupInfo *group)
{
    if (!group)
        return -1;
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("SELECT * FROM Groups WHERE ID=?"));
    q.addBindValue(groupId);
    if (q.exec() && q.next()) {
        group->ID = groupId;
        copyTextField(group->Name, sizeof(group->Name), q.value(1).toString());
    }
    return 1;
}
