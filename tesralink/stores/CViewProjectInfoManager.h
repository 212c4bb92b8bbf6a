// The view project store: saved live-view layouts (a name, the number of
// windows and the channel of each of up to 64 windows) of the logged-in user,
// in "view.db" of the user's folder and in memory.
//
// Records are shared and never changed in place (CRecordTable.h): a lookup
// hands out the record as it is, and its holder reads it whole until it lets
// go. The first/next cursor is shared by every caller.
#pragma once

#include "TesraLink.h"

#include <QByteArray>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class CStoreConnection;
class CStoreSession;
template <typename T> class CRecordTable;
template <typename T> class CSingletonHolder;
template <typename T> class CStoreHolder;

using ViewProjectPtr = std::shared_ptr<const Tesra_ViewProjectInfo>;

class CViewProjectInfoManager : public QObject
{
    Q_OBJECT
    friend class CSingletonHolder<CViewProjectInfoManager>;
    friend class CStoreHolder<CViewProjectInfoManager>;

public:
    static std::shared_ptr<CViewProjectInfoManager> Instance();
    static void UnInstance();
    static std::shared_ptr<CViewProjectInfoManager> Peek();

    // The new ProjectID (highest + 1), also written into the record; -1 on failure.
    int insertViewProject(Tesra_ViewProjectInfo *project);
    bool updateViewProject(int projectId, const Tesra_ViewProjectInfo *project);
    // Raises (3, 22) with the removed record before it is dropped; true also
    // when the project was not in memory.
    bool deleteViewProject(int projectId);
    ViewProjectPtr getViewProject(int projectId);
    // The first project (ascending ProjectID) whose name equals the text byte
    // for byte; null for a null text.
    ViewProjectPtr getViewProjectByName(const char *name);
    ViewProjectPtr getFirstViewProject();
    ViewProjectPtr getNextViewProject();
    int getViewProjectCount();
    bool readAllViewProjects();

private:
    explicit CViewProjectInfoManager(std::shared_ptr<CStoreSession> session);
    ~CViewProjectInfoManager() override;

    QSqlDatabase db();
    bool writeProjectRows(int projectId, const Tesra_ViewProjectInfo &project, bool insert);

    std::shared_ptr<CStoreSession> m_session;
    std::unique_ptr<CRecordTable<Tesra_ViewProjectInfo>> m_projects;
    QString m_openError;
    std::unique_ptr<CStoreConnection> m_connection;
};
