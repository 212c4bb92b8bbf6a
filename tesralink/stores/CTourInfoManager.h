// The tour store: tour projects (a layout of up to 64 live windows shown for a
// stay time) and tour groups of the logged-in user, in "tour.db" of the user's
// folder and in memory.
//
// Lookups return the stored record; copy it at once. A record taken out of a
// map stays allocated until the store is destroyed, so a pointer handed out
// earlier never dangles. Each map has one first/next cursor shared by every
// caller; a walk that meets a removed or added record goes on with the next
// higher key.
#pragma once

#include "TesraLink.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class CStoreConnection;
template <typename T> class CGroupTable;
template <typename T> class CRecordTable;
template <typename T> class CSingletonHolder;
template <typename T> class CStoreHolder;

class CTourInfoManager : public QObject
{
    Q_OBJECT
    friend class CSingletonHolder<CTourInfoManager>;
    friend class CStoreHolder<CTourInfoManager>;

public:
    static CTourInfoManager *Instance();
    static void UnInstance();
    static CTourInfoManager *Peek();

    // Projects. The new TourIndex (highest + 1) is written into the record.
    bool insertTourProject(Tesra_ProjectInfo *project);
    // False when a row failed (nothing is changed then) or the project is not in memory.
    bool updateTourProject(int tourIndex, const Tesra_ProjectInfo *project);
    bool deleteTourProject(int tourIndex);
    bool deleteTourProjectsOfGroup(int groupId);
    Tesra_ProjectInfo *getTourProject(int tourIndex);
    Tesra_ProjectInfo *getFirstTourProject();
    Tesra_ProjectInfo *getNextTourProject();
    int getTourProjectCount();
    int getTourProjectCountOfGroup(int groupId);
    bool readAllTourProjects();

    // Groups. The new group's row id is written into the record.
    bool insertTourGroup(Tesra_TourGroupInfo *group);
    bool updateTourGroup(int groupId, const Tesra_TourGroupInfo *group);
    bool deleteTourGroup(int groupId);
    Tesra_TourGroupInfo *getTourGroup(int groupId);
    Tesra_TourGroupInfo *getFirstTourGroup();
    Tesra_TourGroupInfo *getNextTourGroup();
    int getTourGroupCount();
    bool readAllTourGroups();
    // The last group in id order with this name, or null.
    Tesra_TourGroupInfo *getTourGroupByName(const QString &name);
    // -1 for a null record, else 1 (the record is filled when the row exists).
    int readTourGroup(int groupId, Tesra_TourGroupInfo *group);

private:
    explicit CTourInfoManager(const QString &folder);
    ~CTourInfoManager() override;

    QSqlDatabase Db();
    // Writes the 64 window rows and the project row in one transaction.
    bool WriteProjectRows(int tourIndex, const Tesra_ProjectInfo &project, bool insert);

    std::unique_ptr<CRecordTable<Tesra_ProjectInfo>> m_projects;
    std::unique_ptr<CGroupTable<Tesra_TourGroupInfo>> m_groups;
    QString m_openError;
    std::unique_ptr<CStoreConnection> m_connection;
};
