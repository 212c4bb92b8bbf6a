// Tours (projects in tour groups) and view projects of the logged-in user.
#include "ExportHelpers.h"
#include "TesraLink.h"
#include "core/CMessageCenter.h"
#include "stores/CTourInfoManager.h"
#include "stores/CViewProjectInfoManager.h"
#include "util/TextHelpers.h"

#include <cstring>

using namespace ExportHelpers;

namespace {

// Upper limit for count in Tesra_Client_CreateViewProject, where each window looked at has its own
// index in project.Wnd.
const int kMaxViewWindows = 64;

// First/Next: 1 and the record, -2 when there is none.
template <typename Record, typename Ptr> int CopyNext(const Ptr &record, Record *out)
{
    // The end of a walk leaves *out as it was, so the caller must look at the return value before
    // using the record.
    if (!record)
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    *out = *record;
    return 1;
}

// Lookups: 1 and the record, 0 when there is none.
template <typename Record, typename Ptr> int CopyFound(const Ptr &record, Record *out)
{
    if (!record)
        return 0;
    *out = *record;
    return 1;
}

} // namespace

// ---------------------------------------------------------------- tour groups

int Tesra_Client_GetFirstTourGroup(Tesra_TourGroupInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CopyNext(CTourInfoManager::Instance()->getFirstTourGroup(), out);
}

// No position is passed in, so the place in the walk is kept on the manager's side. A walk starts
// with Tesra_Client_GetFirstTourGroup and repeats this call until it stops answering 1.
int Tesra_Client_GetNextTourGroup(Tesra_TourGroupInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CopyNext(CTourInfoManager::Instance()->getNextTourGroup(), out);
}

int Tesra_Client_GetTourGroup(int groupId, Tesra_TourGroupInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CopyFound(CTourInfoManager::Instance()->getTourGroup(groupId), out);
}

// Changes the caller's own record: the last byte of Name is forced to zero, so a name that fills
// the whole field loses its final byte before it is stored.
int Tesra_Client_AppendTourGroup(Tesra_TourGroupInfo *group)
{
    if (!group)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    group->Name[sizeof(group->Name) - 1] = 0;
    return CTourInfoManager::Instance()->insertTourGroup(group) ? 1 : 0;
}

// The groupId argument decides which group is written: with groupId 5 and an ID of 9 in the
// record, the copy is stored under 5. Working on a copy leaves the caller's const record
// untouched.
int Tesra_Client_EditTourGroup(int groupId, const Tesra_TourGroupInfo *group)
{
    if (!group)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    Tesra_TourGroupInfo copy = *group;
    copy.ID = groupId;
    copy.Name[sizeof(copy.Name) - 1] = 0;
    return CTourInfoManager::Instance()->updateTourGroup(groupId, &copy) ? 1 : 0;
}

// The group goes first and its projects second, so a group that cannot be deleted keeps its
// projects. An answer of 0 can therefore mean that nothing was removed, or that the group is gone
// and deleting its projects failed.
int Tesra_Client_RemoveTourGroup(int groupId)
{
    const auto tours = CTourInfoManager::Instance();
    if (!tours->deleteTourGroup(groupId))
        return 0;
    return tours->deleteTourProjectsOfGroup(groupId) ? 1 : 0;
}

int Tesra_Client_GetTourGroupCount(void)
{
    return CTourInfoManager::Instance()->getTourGroupCount();
}

// ---------------------------------------------------------------- tour projects

int Tesra_Client_GetTourProjectsCount(void)
{
    return CTourInfoManager::Instance()->getTourProjectCount();
}

int Tesra_Client_GetTourProjectsCountByGroupID(int groupId)
{
    return CTourInfoManager::Instance()->getTourProjectCountOfGroup(groupId);
}

int Tesra_Client_GetFirstTourProject(Tesra_ProjectInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CopyNext(CTourInfoManager::Instance()->getFirstTourProject(), out);
}

int Tesra_Client_GetNextTourProject(Tesra_ProjectInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CopyNext(CTourInfoManager::Instance()->getNextTourProject(), out);
}

int Tesra_Client_GetTourProject(int tourIndex, Tesra_ProjectInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CopyFound(CTourInfoManager::Instance()->getTourProject(tourIndex), out);
}

int Tesra_Client_AppendTourProject(Tesra_ProjectInfo *project)
{
    if (!project)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    project->Name[sizeof(project->Name) - 1] = 0;
    return CTourInfoManager::Instance()->insertTourProject(project) ? 1 : 0;
}

// As with groups, the tourIndex argument overrides the TourIndex inside the record, and the name
// is terminated in the copy only.
int Tesra_Client_EditTourProject(int tourIndex, const Tesra_ProjectInfo *project)
{
    if (!project)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    Tesra_ProjectInfo copy = *project;
    copy.TourIndex = tourIndex;
    copy.Name[sizeof(copy.Name) - 1] = 0;
    return CTourInfoManager::Instance()->updateTourProject(tourIndex, &copy) ? 1 : 0;
}

int Tesra_Client_RemoveTourProject(int tourIndex)
{
    const auto tours = CTourInfoManager::Instance();
    // Deleting no row is no removal.
    if (!tours->getTourProject(tourIndex))
        return 0;
    return tours->deleteTourProject(tourIndex) ? 1 : 0;
}

// ---------------------------------------------------------------- view projects

int Tesra_Client_CreateViewProject(const char *name, int firstWnd, int count)
{
    // firstWnd + count must stay below 500: 435 with 64 windows passes, 436 with 64 is refused. A
    // count of 0 gets through here, but with a free name it ends as
    // TESRA_CLIENT_ERROR_NOT_PLAYING, since the loop then finds no window.
    if (!name || firstWnd < 0 || count < 0 || count > kMaxViewWindows || firstWnd + count >= 500)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    const auto views = CViewProjectInfoManager::Instance();
    if (views->getViewProjectByName(name))
        return TESRA_CLIENT_ERROR_VIEWPROJECT_NAMEHASEXIST;
    Tesra_ViewProjectInfo project;
    // Windows skipped in the loop are never written, so this zeroing is what leaves their Valid at
    // 0.
    std::memset(&project, 0, sizeof(project));
    copyTextField(project.Name, sizeof(project.Name), Bytes(name));
    project.WindowMode = count;
    int playing = 0;
    const auto center = CMessageCenter::Instance();
    // Entries are stored relative to firstWnd, and gaps are kept. With firstWnd 16, count 4 and
    // only windows 17 and 19 playing, Wnd[1] and Wnd[3] become valid, Wnd[0] and Wnd[2] stay
    // empty, and WindowMode is 4, the number of windows looked at rather than of those playing.
    for (int j = 0; j < count; ++j) {
        const CPlayWndInfo *slot = center->GetWndInfo(firstWnd + j);
        if (!slot || slot->GetPlayState() != CPlayWndInfo::STATE_PLAYING)
            continue;
        Tesra_ProjectWndInfo &entry = project.Wnd[j];
        entry.Valid = 1;
        entry.DeviceID = slot->GetDeviceID();
        entry.Channel = slot->GetChannel();
        entry.Stream = slot->GetStreamType();
        ++playing;
    }
    // Nothing has been stored up to this point, so a refusal leaves no empty project behind.
    if (playing == 0)
        return TESRA_CLIENT_ERROR_NOT_PLAYING;
    // The manager's result is returned as it is, not reduced to 1 or 0 as in the tour append
    // calls.
    return views->insertViewProject(&project);
}

int Tesra_Client_GetFirstViewProject(Tesra_ViewProjectInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CopyNext(CViewProjectInfoManager::Instance()->getFirstViewProject(), out);
}

int Tesra_Client_GetNextViewProject(Tesra_ViewProjectInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CopyNext(CViewProjectInfoManager::Instance()->getNextViewProject(), out);
}

int Tesra_Client_GetViewProject(int projectId, Tesra_ViewProjectInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CopyFound(CViewProjectInfoManager::Instance()->getViewProject(projectId), out);
}

// An answer of 0 covers both a project that does not exist and a deletion that failed.
int Tesra_Client_RemoveViewProject(int projectId)
{
    const auto views = CViewProjectInfoManager::Instance();
    // Deleting no row is no removal.
    if (!views->getViewProject(projectId))
        return 0;
    return views->deleteViewProject(projectId) ? 1 : 0;
}
