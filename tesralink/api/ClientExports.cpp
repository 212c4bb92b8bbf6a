// The library's start, shut-down, callback registration and the exports that
// only answer a fixed value.
#include "TesraLink.h"
#include "core/CAppThread.h"
#include "core/CConfigureHandle.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "media/CGuiThread.h"
#include "platform/CAppFolder.h"
#include "platform/CFileHold.h"
#include "platform/CPrivateFile.h"
#include "platform/CWholeFile.h"
#include "platform/LargeBlocks.h"
#include "stores/CRecordIndexRebuild.h"
#include "util/CCallbackScope.h"
#include "util/CFileWindow.h"
#include "util/CLibSettings.h"
#include "util/LogCategories.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstdlib>
#include <mutex>

#include <unistd.h>

namespace {

// A host that ends without Tesra_Client_UnInit still ends cleanly: the
// library shuts down with the host's application object, whose destructor
// runs its post routines while the program and the library's statics are
// whole, or else when the program ends through exit().
void ShutDownLeftRunning()
{
    if (CAppThread::Current() && !CCallbackScope::Active()) {
        qCInfo(lcCore) << "the host ended without shutting the library down; shutting down";
        Tesra_Client_UnInit();
    }
}

// exit() on the main thread runs that thread's thread_local destructors
// before any static's destructor or atexit handler. An atexit handler alone
// would run after the statics made since the library started (the players',
// the SDKs' singletons, made on first use) are gone, while the library's
// threads still call into them; their threads could be destroyed running.
struct MainThreadEnd
{
    ~MainThreadEnd() { ShutDownLeftRunning(); }
};

void ShutDownAtTheHostsEnd()
{
    if (QCoreApplication::instance()) {
        qRemovePostRoutine(&ShutDownLeftRunning);
        qAddPostRoutine(&ShutDownLeftRunning);
    }
    // Only the main thread: another thread that started the library may end
    // while the library is meant to run on.
    if (::gettid() == ::getpid()) {
        static thread_local MainThreadEnd end;
        (void)end;
    }
    // exit() called on another thread.
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(&ShutDownLeftRunning); });
}

} // namespace

int Tesra_Client_Init(intptr_t, Tesra_MessageCallback callback, intptr_t user, int clientType)
{
    // Inside a callback the library is running the very code a second start
    // or a shut-down would replace.
    if (CCallbackScope::Active())
        return TESRA_CLIENT_ERROR_IN_CALLBACK;
    CMessageCenter::Instance()->SetCallback(callback, user);
    if (!CAppThread::Current()) {
        qCDebug(lcCore) << "Tesra_Client_Init";
        // Records of megabytes pass through the module threads: freed, they
        // go back to the system, not into a thread's heap for the whole run.
        keepLargeBlocksReturnable();
        // Logs, stores, settings and the secret key go below it, whatever
        // the folder's mode was and whatever the host's umask is.
        CPrivateFile::TightenOwnFolder(CAppFolder::Path());
        // What saves of config.ini or the key left when their program was killed.
        CWholeFile::RemoveLeftovers(CAppFolder::Path(), CLibSettings::WholeFileNames());
        CAppThread::SetCurrent(new CAppThread);
    }
    CDataCenter::Instance()->SetClientType(clientType);
    ShutDownAtTheHostsEnd();
    return 0;
}

int Tesra_Client_UnInit(void)
{
    // The dispatcher would have to stop and delete the thread it runs on.
    if (CCallbackScope::Active())
        return TESRA_CLIENT_ERROR_IN_CALLBACK;
    // A LAN search still running holds up the shut-down for 10 s at most.
    if (const auto configure = CConfigureHandle::Peek())
        configure->WaitSearchIdle(10000);
    // A storage index being made anew from the disks ends before its store;
    // the lengths its recordings still wait for are not read (a long or
    // broken file would hold the end up), those files end at their last change.
    CFileWindow::StopScans(true);
    CRecordIndexRebuild::Wait();
    CFileWindow::StopScans(false);
    // Shut down from the GUI thread, no module thread may wait for it: a
    // window opening meanwhile would hold the shut-down up until its wait ran out.
    const bool onGuiThread = CGuiThread::IsCurrent();
    if (onGuiThread)
        CGuiThread::SetWaitsRefused(true);
    if (CAppThread *dispatcher = CAppThread::Current()) {
        dispatcher->Stop();
        CAppThread::SetCurrent(nullptr);
        delete dispatcher;
    }
    if (onGuiThread)
        CGuiThread::SetWaitsRefused(false);
    // Recordings still held (their ends never reached the index) are written
    // no more.
    CFileHold::ReleaseAll();
    // The message centre was released with the dispatcher: this makes a fresh,
    // empty one, so the library can be initialised again.
    CMessageCenter::Instance()->SetCallback(nullptr, 0);
    return 0;
}

int Tesra_Client_RegisterAllCallback(int type, int index, void *callback, intptr_t user)
{
    CDataCenter::Instance()->RegisterCallback(type, index, callback, user);
    return 1;
}

int Tesra_Client_GetVendorCap(void)
{
    return 0x01 | 0x02 | 0x04 | 0x08 | 0x80;
}

int Tesra_Client_GetPlatformCap(void)
{
    return 0x01 | 0x02;
}

int Tesra_Client_RemoveGroupByName(const char *)
{
    return 0;
}

int Tesra_Client_GetCloudDeviceList(void *, int *)
{
    return TESRA_CLIENT_ERROR_NOT_SUPPORT;
}

int Tesra_Client_StartAlarmLink(int)
{
    return 1;
}

int Tesra_Client_StopAlarmLink(void)
{
    return 1;
}

int Tesra_Client_UploadAlarm(int, int)
{
    return 1;
}

int Tesra_Client_SaveCaptureInfo(void *)
{
    return TESRA_CLIENT_ERROR_NOT_SUPPORT;
}

int Tesra_Client_QueryCaptureInfo(int, int, int, int, int, int)
{
    return TESRA_CLIENT_ERROR_NOT_SUPPORT;
}

int Tesra_Client_QureyLocalRecordByWnd(int, int64_t, int64_t, int, Tesra_RecordInfo *, int *)
{
    return 0;
}

int Tesra_Client_QureyDeviceRecordByWnd(int, int64_t, int64_t, int, Tesra_RecordInfo *, int *)
{
    return 0;
}

int Tesra_Client_QureyDeviceRecordByChannel(int, int, int64_t, int64_t, int, Tesra_RecordInfo *records, int *count)
{
    return (records && count) ? 0 : TESRA_CLIENT_ERROR_INVALID_PARAM;
}

int Tesra_Client_AddDeviceToUser(const char *, int)
{
    return TESRA_CLIENT_ERROR_NOT_SUPPORT;
}

int Tesra_Client_RemoveDeviceFromUser(const char *, int)
{
    return TESRA_CLIENT_ERROR_NOT_SUPPORT;
}

int Tesra_Client_GetAlarmArmConfig(int, int, int, int)
{
    return 0;
}

int Tesra_Client_SetAlarmArmConfig(int, int, int, int)
{
    return 0;
}

int Tesra_Client_TestIP(const char *)
{
    return 0;
}

int Tesra_Client_WriteLocalLogInfo(Tesra_LogInfo)
{
    return 0;
}
