// The view project store: saved live-view layouts (a name, the number of
// windows and the channel of each of up to 64 windows) of the logged-in user,
// in "view.db" of the user's folder and in memory.
//
// Lookups return the stored record; copy it at once. A removed record stays
// allocated until the store is destroyed. The first/next cursor is shared by
// every caller.
#pragma once

#include "TesraLink.h"

#include <QByteArray>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class CStoreConnection;
template <typename T> class CRecordTable;
template <typename T> class CSingletonHolder;
template <typename T> class CStoreHolder;

class CViewProjectInfoManager : public QObject
{
    Q_OBJECT
    friend class CSingletonHolder<CViewProjectInfoManager>;
    friend class CStoreHolder<CViewProjectInfoManager>;

public:
    static CViewProjectInfoManager *Instance();
    static void UnInstance();
    static CViewProjectInfoManager *Peek();

    // The new ProjectID (highest + 1), also written into the record; -1 on failure.
    int insertViewProject(Tesra_ViewProjectInfo *project);
    bool updateViewProject(int projectId, const Tesra_ViewProjectInfo *project);
    // Raises (3, 22) with the removed record before it is dropped; true also
    // when the project was not in memory.
    bool deleteViewProject(int projectId);
    Tesra_ViewProjectInfo *getViewProject(int projectId);
    // The first project (ascending ProjectID) whose name equals the text byte
    // for byte; null for a null text.
    Tesra_ViewProjectInfo *getViewProjectByName(const char *name);
    Tesra_ViewProjectInfo *getFirstViewProject();
    Tesra_ViewProjectInfo *getNextViewProject();
    int getViewProjectCount();
    bool readAllViewProjects();

private:
    explicit CViewProjectInfoManager(const QString &folder);
    ~CViewProjectInfoManager() override;

    QSqlDatabase Db();
    bool WriteProjectRows(int projectId, const Tesra_ViewProjectInfo &project, bool insert);

    std::unique_ptr<CRecordTable<Tesra_ViewProjectInfo>> m_projects;
    QString m_openError;
    std::unique_ptr<CStoreConnection> m_connection;
};
