#include "CViewProjectInfoManager.h"

#include "CStoreConnection.h"
#include "api/CDataCenter.h"
#include "api/CMessageCenter.h"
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
CViewProjectInfoManager *g_instance = nullptr;

const qint64 kCursorEnd = LLONG_MAX;

const char *const kCreateProjects
    = "CREATE TABLE Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER,Name VARCHAR(64) NOT "
      "NULL,WindowMode INTEGER NOT NULL,isValid INTEGER NOT NULL)";
const char *const kCreateProjectVideo
    = "CREATE TABLE ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER NOT NULL,WndNo INTEGER NOT "
      "NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,Stream INTEGER NOT NULL,isValid INTEGER)";

} // namespace

CViewProjectInfoManager *CViewProjectInfoManager::Instance()
{
    CViewProjectInfoManager *store = nullptr;
    QByteArray openError;
    {
        QMutexLocker lock(&g_instanceMutex);
        if (!g_instance) {
            g_instance = new CViewProjectInfoManager(CDataCenter::UserFolder());
            openError = g_instance->m_openError.toUtf8();
        }
        store = g_instance;
    }
    // Raised outside the lock: the host may call back into the library.
    if (!openError.isEmpty())
        CMessageCenter::Instance()->NotifyUser(7, 0, 0, 0, 0, 0, 0, reinterpret_cast<intptr_t>(openError.constData()));
    return store;
}

void CViewProjectInfoManager::UnInstance()
{
    CViewProjectInfoManager *old = nullptr;
    {
        QMutexLocker lock(&g_instanceMutex);
        old = g_instance;
        g_instance = nullptr;
    }
    delete old;
}

CViewProjectInfoManager *CViewProjectInfoManager::Peek()
{
    QMutexLocker lock(&g_instanceMutex);
    return g_instance;
}

CViewProjectInfoManager::CViewProjectInfoManager(const QString &folder)
    : m_cursor(kCursorEnd)
{
    const QString path = folder.isEmpty() ? QString() : folder + QStringLiteral("/view.db");
    m_connection = std::make_unique<CStoreConnection>(QStringLiteral("view"), path);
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
}

CViewProjectInfoManager::~CViewProjectInfoManager()
{
    {
        QMutexLocker lock(&m_projectMutex);
        m_projects.clear();
        m_oldProjects.clear();
    }
    m_connection.reset();
}

QSqlDatabase CViewProjectInfoManager::Db()
{
    return m_connection->Database();
}

bool CViewProjectInfoManager::WriteProjectRows(int projectId, const Tesra_ViewProjectInfo &project, bool insert)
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
            q.prepare(QStringLiteral("INSERT INTO ProjectVideo (ProjectID, WndNo, DeviceID, Channel, Stream, "
                                     "isValid)VALUES(:id, :wnd, :dev, :ch, :stream, :valid)"));
        else
            q.prepare(QStringLiteral("UPDATE ProjectVideo SET DeviceID=:dev, Channel=:ch,Stream=:stream,isValid=:valid "
                                     "WHERE ProjectID=:id AND WndNo=:wnd"));
        q.bindValue(QStringLiteral(":id"), projectId);
        q.bindValue(QStringLiteral(":wnd"), i);
        q.bindValue(QStringLiteral(":dev"), w.DeviceID);
        q.bindValue(QStringLiteral(":ch"), w.Channel);
        q.bindValue(QStringLiteral(":stream"), w.Stream);
        q.bindValue(QStringLiteral(":valid"), static_cast<int>(w.Valid));
        ok = q.exec();
    }
    if (ok) {
        if (insert)
            q.prepare(
                QStringLiteral("INSERT INTO Projects (ProjectID, Name, WindowMode,isValid)VALUES(:id,:name,:mode, 1)"));
        else
            q.prepare(
                QStringLiteral("UPDATE Projects SET Name=:name, WindowMode = :mode,isValid=1 WHERE ProjectID=:id"));
        q.bindValue(QStringLiteral(":id"), projectId);
        q.bindValue(QStringLiteral(":name"), fieldText(project.Name, sizeof(project.Name)));
        q.bindValue(QStringLiteral(":mode"), project.WindowMode);
        ok = q.exec();
    }
    if (!ok) {
        // No half-written project: its rows would decide the windows of the
        // next project given the same id.
        qDebug() << "CViewProjectInfoManager: project rows not written:" << q.lastError().text();
        db.rollback();
        return false;
    }
    return db.commit();
}

int CViewProjectInfoManager::insertViewProject(Tesra_ViewProjectInfo *project)
{
    if (!project)
        return -1;
    QMutexLocker lock(&m_projectMutex);
    const int projectId = m_projects.empty() ? 1 : m_projects.rbegin()->first + 1;
    project->ProjectID = projectId;
    if (!WriteProjectRows(projectId, *project, true))
        return -1;
    m_projects[projectId] = std::make_unique<Tesra_ViewProjectInfo>(*project);
    return projectId;
}

bool CViewProjectInfoManager::updateViewProject(int projectId, const Tesra_ViewProjectInfo *project)
{
    if (!project || !WriteProjectRows(projectId, *project, false))
        return false;
    QMutexLocker lock(&m_projectMutex);
    auto it = m_projects.find(projectId);
    if (it == m_projects.end())
        return false;
    *it->second = *project;
    it->second->ProjectID = projectId;
    return true;
}

bool CViewProjectInfoManager::deleteViewProject(int projectId)
{
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("DELETE From Projects WHERE ProjectID=?"));
        q.addBindValue(projectId);
        if (!q.exec())
            return false;
        q.prepare(QStringLiteral("DELETE From ProjectVideo WHERE ProjectID=?"));
        q.addBindValue(projectId);
        if (!q.exec())
            return false;
    }
    Tesra_ViewProjectInfo *removed = nullptr;
    {
        QMutexLocker lock(&m_projectMutex);
        auto it = m_projects.find(projectId);
        if (it == m_projects.end())
            return true;
        removed = it->second.get();
        m_oldProjects.push_back(std::move(it->second));
        m_projects.erase(it);
    }
    // Out of the map but still allocated: the host reads it during the call,
    // with no lock of this store held.
    CMessageCenter::Instance()->NotifyUser(3, 22, -1, -1, -1, reinterpret_cast<intptr_t>(removed), 0, 0);
    return true;
}

Tesra_ViewProjectInfo *CViewProjectInfoManager::getViewProject(int projectId)
{
    QMutexLocker lock(&m_projectMutex);
    auto it = m_projects.find(projectId);
    return it == m_projects.end() ? nullptr : it->second.get();
}

Tesra_ViewProjectInfo *CViewProjectInfoManager::getViewProjectByName(const char *name)
{
    if (!name)
        return nullptr;
    const QByteArray wanted(name);
    QMutexLocker lock(&m_projectMutex);
    for (auto &entry : m_projects) {
        if (fieldBytes(entry.second->Name, sizeof(entry.second->Name)) == wanted)
            return entry.second.get();
    }
    return nullptr;
}

Tesra_ViewProjectInfo *CViewProjectInfoManager::getFirstViewProject()
{
    QMutexLocker lock(&m_projectMutex);
    if (m_projects.empty()) {
        m_cursor = kCursorEnd;
        return nullptr;
    }
    m_cursor = m_projects.begin()->first;
    return m_projects.begin()->second.get();
}

Tesra_ViewProjectInfo *CViewProjectInfoManager::getNextViewProject()
{
    QMutexLocker lock(&m_projectMutex);
    if (m_cursor == kCursorEnd)
        return nullptr;
    auto it = m_projects.upper_bound(static_cast<int>(m_cursor));
    if (it == m_projects.end()) {
        m_cursor = kCursorEnd;
        return nullptr;
    }
    m_cursor = it->first;
    return it->second.get();
}

int CViewProjectInfoManager::getViewProjectCount()
{
    QMutexLocker lock(&m_projectMutex);
    return static_cast<int>(m_projects.size());
}

bool CViewProjectInfoManager::readAllViewProjects()
{
    std::vector<std::unique_ptr<Tesra_ViewProjectInfo>> rows;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(Db());
        if (!q.exec(QStringLiteral("SELECT * FROM Projects")))
            return false;
        QSqlQuery video(Db());
        while (q.next()) {
            auto project = std::make_unique<Tesra_ViewProjectInfo>();
            std::memset(project.get(), 0, sizeof(Tesra_ViewProjectInfo));
            copyTextField(project->Name, sizeof(project->Name), q.value(2).toString());
            project->WindowMode = q.value(3).toInt();
            project->ProjectID = q.value(1).toInt();
            video.prepare(QStringLiteral("SELECT * FROM ProjectVideo WHERE ProjectID = ?"));
            video.addBindValue(project->ProjectID);
            if (video.exec()) {
                while (video.next()) {
                    const int wnd = video.value(2).toInt();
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
        auto &slot = m_projects[project->ProjectID];
        if (!slot)
            slot = std::move(project);
    }
    return true;
}
