// The C interface of libhcravok (HCRavok.h).
#include "CHcRavokSdk.h"
#include "HCRavok.h"

namespace {

CHcRavokSdk &Sdk()
{
    return CHcRavokSdk::Instance();
}

// 1 when the error is none, else 0; the error becomes the thread's last one.
int Done(uint32_t error)
{
    // Success is stored too, as 0, so an older error does not outlive a call that went well.
    CHcRavokSdk::SetLastError(error);
    return error == HCRAVOK_ERR_NONE ? 1 : 0;
}

// Passes the handle through unchanged, unlike Done: here 0 is a valid first handle and -1 the
// failure, so callers must not test the result as true or false.
int Handle(int handle, uint32_t error)
{
    CHcRavokSdk::SetLastError(error);
    return handle;
}

} // namespace

int NET_DVR_Init(void)
{
    Sdk().Init();
    return Done(HCRAVOK_ERR_NONE);
}

int NET_DVR_Cleanup(void)
{
    // Cleanup reports false in one case, when the SDK was not initialised, which is why a single
    // error number is enough.
    return Done(Sdk().Cleanup() ? HCRAVOK_ERR_NONE : HCRAVOK_ERR_NOT_INIT);
}

uint32_t NET_DVR_GetLastError(void)
{
    return CHcRavokSdk::LastError();
}

int NET_DVR_SetExceptionCallBack(HCRAVOK_ExceptionCallback fExceptionCallBack, void *pUser)
{
    Sdk().SetExceptionCallback(fExceptionCallBack, pUser);
    return 1;
}

int NET_DVR_Login_V30(const char *sDVRIP, uint16_t wDVRPort, const char *sUserName, const char *sPassword,
    HCRAVOK_DEVICE_INFO *lpDeviceInfo)
{
    uint32_t error = HCRAVOK_ERR_NONE;
    // The return value is taken by the handle, so the error comes back through the last argument.
    const int handle = Sdk().Login(sDVRIP, wDVRPort, sUserName, sPassword, lpDeviceInfo, error);
    return Handle(handle, error);
}

int NET_DVR_Logout(int lUserID)
{
    return Done(Sdk().Logout(lUserID));
}

int NET_DVR_RealPlay_V30(
    int lUserID, const HCRAVOK_PREVIEW *lpPreviewInfo, HCRAVOK_RealDataCallback fRealDataCallBack, void *pUser, int)
{
    uint32_t error = HCRAVOK_ERR_NONE;
    const int handle = Sdk().RealPlay(lUserID, lpPreviewInfo, fRealDataCallBack, pUser, error);
    return Handle(handle, error);
}

int NET_DVR_StopRealPlay(int lRealHandle)
{
    return Done(Sdk().StopRealPlay(lRealHandle));
}

int NET_DVR_MakeKeyFrame(int lUserID, int lChannel)
{
    // Differs from the Sub variant just in the stream constant, which is also why MakeKeyFrame can
    // pass the stream number on without a range check.
    return Done(Sdk().MakeKeyFrame(lUserID, lChannel, HCRAVOK_STREAM_MAIN));
}

int NET_DVR_MakeKeyFrameSub(int lUserID, int lChannel)
{
    return Done(Sdk().MakeKeyFrame(lUserID, lChannel, HCRAVOK_STREAM_SUB));
}

int NET_DVR_RebootDVR(int lUserID)
{
    return Done(Sdk().Reboot(lUserID));
}
