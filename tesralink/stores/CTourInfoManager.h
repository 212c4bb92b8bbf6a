// The tour store: tour projects (a layout of up to 64 live windows shown for a
// stay time) and tour groups of the logged-in user, in "tour.db" of the user's
// folder and in memory.
//
// Records are shared and never changed in place (CRecordTable.h): a lookup
// hands out the record as it is, and its holder reads it whole until it lets
// go. Each map has one first/next cursor shared by every caller; a walk that
// meets a removed or added record goes on with the next higher key.
#pragma once

#include "TesraLink.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class CStoreConnection;
class CStoreSession;
template <typename T> class CGroupTable;
template <typename T> class CRecordTable;
template <typename T> class CSingletonHolder;
template <typename T> class CStoreHolder;

using TourProjectPtr = std::shared_ptr<const Tesra_ProjectInfo>;
using TourGroupPtr = std::shared_ptr<const Tesra_TourGroupInfo>;

class CTourInfoManager : public QObject
{
    Q_OBJECT
    friend class CSingletonHolder<CTourInfoManager>;
    friend class CStoreHolder<CTourInfoManager>;

public:
    static std::shared_ptr<CTourInfoManager> Instance();
    static void UnInstance();
    static std::shared_ptr<CTourInfoManager> Peek();

    // Projects. The new TourIndex (highest + 1) is written into the record.
    bool insertTourProject(Tesra_ProjectInfo *project);
    // False when a row failed (nothing is changed then) or the project is not in memory.
    bool updateTourProject(int tourIndex, const Tesra_ProjectInfo *project);
    bool deleteTourProject(int tourIndex);
    bool deleteTourProjectsOfGroup(int groupId);
    TourProjectPtr getTourProject(int tourIndex);
    TourProjectPtr getFirstTourProject();
    TourProjectPtr getNextTourProject();
    // The project with the lowest index above `tourIndex` (-1: the first), or
    // null: a walk with a cursor of the caller's own.
    TourProjectPtr getTourProjectAfter(int tourIndex);
    int getTourProjectCount();
    int getTourProjectCountOfGroup(int groupId);
    bool readAllTourProjects();

    // Groups. The new group's row id is written into the record.
    bool insertTourGroup(Tesra_TourGroupInfo *group);
    bool updateTourGroup(int groupId, const Tesra_TourGroupInfo *group);
    bool deleteTourGroup(int groupId);
    TourGroupPtr getTourGroup(int groupId);
    TourGroupPtr getFirstTourGroup();
    TourGroupPtr getNextTourGroup();
    int getTourGroupCount();
    bool readAllTourGroups();
    // The last group in id order with this name, or null.
    TourGroupPtr getTourGroupByName(const QString &name);
    // -1 for a null record, else 1 (the record is filled when the row exists).
    int readTourGroup(int groupId, Tesra_TourGroupInfo *group);

private:
    explicit CTourInfoManager(const QString &folder);
    ~CTourInfoManager() override;

    QSqlDatabase db();
    // Writes the 64 window rows and the project row in one transaction.
    bool writeProjectRows(int tourIndex, const Tesra_ProjectInfo &project, bool insert);

    std::unique_ptr<CRecordTable<Tesra_ProjectInfo>> m_projects;
    std::unique_ptr<CGroupTable<Tesra_TourGroupInfo>> m_groups;
    QString m_openError;
    std::unique_ptr<CStoreConnection> m_connection;
};
