// The facade's tours (groups, projects, the runner) and view projects.
#include "CGlobalLogic.h"

#include "ITourRunner.h"
#include "RecordText.h"

#include <QMutexLocker>

#include <cstring>

void CGlobalLogic::setTourRunner(std::shared_ptr<ITourRunner> runner)
{
    // The lock covers only the exchange of the pointer; startTour, stopTour and isTourRunning copy
    // it under the same lock. A null runner hands tours back to the library. The previous runner
    // is not stopped here, and if this was its last reference its destructor runs inside the lock.
    QMutexLocker locker(&m_hooksLock);
    m_tourRunner = std::move(runner);
}

int CGlobalLogic::getTourGroupCount()
{
    return Tesra_Client_GetTourGroupCount();
}

int CGlobalLogic::loadTourGroups()
{
    Tesra_TourGroupInfo group;
    std::memset(&group, 0, sizeof group);
    // The one record is refilled at each step and each group is sent out as it is read. With no
    // groups nothing is emitted, and the result is still 1.
    for (int r = Tesra_Client_GetFirstTourGroup(&group); r > 0; r = Tesra_Client_GetNextTourGroup(&group))
        Q_EMIT tourGroupAdd(group);
    return 1;
}

bool CGlobalLogic::getFirstTourGroup(Tesra_TourGroupInfo *group)
{
    return Tesra_Client_GetFirstTourGroup(group) > 0;
}

bool CGlobalLogic::getNextTourGroup(Tesra_TourGroupInfo *group)
{
    return Tesra_Client_GetNextTourGroup(group) > 0;
}

bool CGlobalLogic::tourGroupExists(const QString &name)
{
    Tesra_TourGroupInfo group;
    std::memset(&group, 0, sizeof group);
    for (int r = Tesra_Client_GetFirstTourGroup(&group); r > 0; r = Tesra_Client_GetNextTourGroup(&group)) {
        // The name is read with the size of its field as the limit, and the comparison is exact,
        // including case. The walk ends at the first match.
        if (RecordText::text(group.Name, sizeof group.Name) == name)
            return true;
    }
    return false;
}

int CGlobalLogic::appendTourGroup(Tesra_TourGroupInfo *group)
{
    if (!group)
        return -1;
    const int result = Tesra_Client_AppendTourGroup(group);
    // The record now carries the identifier the library gave the group.
    if (result > 0)
        Q_EMIT tourGroupAdd(*group);
    return result;
}

int CGlobalLogic::removeTourGroup(int group)
{
    const int result = Tesra_Client_RemoveTourGroup(group);
    // Receivers hear of the removal only after the library has confirmed it, so a refused removal
    // leaves their lists as they are.
    if (result > 0)
        Q_EMIT tourGroupRemoved(group);
    return result;
}

int CGlobalLogic::getTourGroup(int group, Tesra_TourGroupInfo *record)
{
    return Tesra_Client_GetTourGroup(group, record);
}

int CGlobalLogic::editTourGroup(int group, const Tesra_TourGroupInfo *record)
{
    return Tesra_Client_EditTourGroup(group, record);
}

int CGlobalLogic::getTourProjectsCount()
{
    return Tesra_Client_GetTourProjectsCount();
}

int CGlobalLogic::getTourProjectsCountByGroupID(int group)
{
    return Tesra_Client_GetTourProjectsCountByGroupID(group);
}

int CGlobalLogic::loadTourProjects(int group)
{
    // Collected first: a receiver may walk the projects itself.
    for (const Tesra_ProjectInfo &project : tourProjects()) {
        // tourProjects() has released m_tourCursorLock by now, so a receiver can call
        // getFirstTourProject or getNextTourProject from this signal without waiting on a lock its
        // own caller holds.
        if (project.GroupID == group)
            Q_EMIT projectAdded(project);
    }
    return 1;
}

bool CGlobalLogic::tourProjectExists(const QString &name, int group)
{
    for (const Tesra_ProjectInfo &project : tourProjects()) {
        // Names are compared within one group only: a project called "Night" in group 2 does not
        // count when group 3 is asked about.
        if (project.GroupID == group && RecordText::text(project.Name, sizeof project.Name) == name)
            return true;
    }
    return false;
}

int CGlobalLogic::getFirstTourProject(Tesra_ProjectInfo *project)
{
    // The lock spans this single step, not a whole walk. tourProjects and findTourProjectAfter
    // hold it from the first project to the last, so their walks are not disturbed by a step taken
    // here.
    QMutexLocker locker(&m_tourCursorLock);
    return Tesra_Client_GetFirstTourProject(project);
}

int CGlobalLogic::getNextTourProject(Tesra_ProjectInfo *project)
{
    QMutexLocker locker(&m_tourCursorLock);
    return Tesra_Client_GetNextTourProject(project);
}

int CGlobalLogic::appendTourProject(Tesra_ProjectInfo *project)
{
    if (!project)
        return -1;
    const int result = Tesra_Client_AppendTourProject(project);
    // The record now carries the TourIndex the library gave the project.
    if (result > 0)
        Q_EMIT projectAdded(*project);
    return result;
}

int CGlobalLogic::removeTourProject(int project)
{
    const int result = Tesra_Client_RemoveTourProject(project);
    if (result > 0)
        Q_EMIT projectRemoved(project);
    return result;
}

int CGlobalLogic::getTourProject(int project, Tesra_ProjectInfo *record)
{
    return Tesra_Client_GetTourProject(project, record);
}

int CGlobalLogic::editTourProject(int project, const Tesra_ProjectInfo *record)
{
    return Tesra_Client_EditTourProject(project, record);
}

int CGlobalLogic::startTour(int windowBase, int group)
{
    // The pointer is copied under the lock and used outside it. The copy keeps the runner alive if
    // setTourRunner replaces it meanwhile, and the runner may call back into the facade without
    // m_hooksLock being held.
    std::shared_ptr<ITourRunner> runner;
    {
        QMutexLocker locker(&m_hooksLock);
        runner = m_tourRunner;
    }
    if (runner)
        runner->start(windowBase, group);
    else
        Tesra_Client_StartTour(windowBase, group);
    // The result is 1 whichever branch ran; what the library or the runner made of the request is
    // not passed on.
    return 1;
}

int CGlobalLogic::stopTour()
{
    std::shared_ptr<ITourRunner> runner;
    {
        QMutexLocker locker(&m_hooksLock);
        runner = m_tourRunner;
    }
    if (runner)
        runner->stop(false);
    else
        Tesra_Client_StopTour();
    return 1;
}

bool CGlobalLogic::isTourRunning()
{
    std::shared_ptr<ITourRunner> runner;
    {
        QMutexLocker locker(&m_hooksLock);
        runner = m_tourRunner;
    }
    // While a runner is set it alone answers; the library's own touring state is asked only
    // without one.
    return runner ? runner->isRunning() : Tesra_Client_IsTouring() != 0;
}

int CGlobalLogic::loadViewProjects()
{
    // Sent before the first view, so that loading again refills the receivers' lists instead of
    // doubling them.
    Q_EMIT clearViewProjects();
    Tesra_ViewProjectInfo view;
    std::memset(&view, 0, sizeof view);
    for (int r = Tesra_Client_GetFirstViewProject(&view); r > 0; r = Tesra_Client_GetNextViewProject(&view))
        Q_EMIT viewProjectAdded(view.ProjectID, RecordText::text(view.Name, sizeof view.Name));
    return 1;
}

int CGlobalLogic::createViewProject(const QByteArray &name, int firstWindow, int windowCount)
{
    const int result = Tesra_Client_CreateViewProject(name.constData(), firstWindow, windowCount);
    // A positive result is also the new view's identifier, sent in the place where
    // loadViewProjects sends ProjectID.
    if (result > 0) {
        const QString text = QString::fromLocal8Bit(name);
        Q_EMIT viewProjectAdded(result, text);
        writeViewSavedLog(text);
    }
    return result;
}

int CGlobalLogic::getViewProject(int view, Tesra_ViewProjectInfo *record)
{
    if (!record)
        return -1;
    const int result = Tesra_Client_GetViewProject(view, record);
    // A successful read counts as calling up the view and is logged as such, so code that only
    // wants to look at a record also leaves a log entry.
    if (result > 0)
        writeViewCalledLog(RecordText::text(record->Name, sizeof record->Name));
    return result;
}

int CGlobalLogic::removeViewProject(int view)
{
    return Tesra_Client_RemoveViewProject(view);
}

QList<Tesra_ProjectInfo> CGlobalLogic::tourProjects()
{
    QList<Tesra_ProjectInfo> projects;
    Tesra_ProjectInfo project;
    std::memset(&project, 0, sizeof project);
    // Held for the whole walk, because the library keeps the position between the first and next
    // calls. No signal is emitted meanwhile, so no receiver can run under the lock.
    QMutexLocker locker(&m_tourCursorLock);
    for (int r = Tesra_Client_GetFirstTourProject(&project); r > 0; r = Tesra_Client_GetNextTourProject(&project))
        projects.append(project);
    return projects;
}

int CGlobalLogic::findTourProjectAfter(int after, int group, Tesra_ProjectInfo *project)
{
    if (!project)
        return -1;
    Tesra_ProjectInfo candidate;
    std::memset(&candidate, 0, sizeof candidate);
    QMutexLocker locker(&m_tourCursorLock);
    for (int r = Tesra_Client_GetFirstTourProject(&candidate); r > 0; r = Tesra_Client_GetNextTourProject(&candidate)) {
        // Takes the first match in the library's order; group -1 accepts every group. With indexes
        // 3 (group 2), 5 (group 1) and 7 (group 2), after 4 gives 7 for group 2 but 5 for group
        // -1. Without a match the result is 0 and *project is untouched.
        if (candidate.TourIndex > after && (group == -1 || candidate.GroupID == group)) {
            *project = candidate;
            return 1;
        }
    }
    return 0;
}
