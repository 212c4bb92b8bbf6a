// The C interface of libdhnetsdk (DhNetSdk.h).
#include "CDhNetSdk.h"
#include "DhNetSdk.h"
#include "WireProtocol.h"

namespace {

// Every exported call goes through this one instance, so handles and settings are shared by all
// callers in the process.
CDhNetSdk &Sdk()
{
    return CDhNetSdk::Instance();
}

// 1 when there is no error, else 0; the error becomes the thread's last one.
int Done(uint32_t error)
{
    CDhNetSdk::SetLastError(error);
    return error == 0 ? 1 : 0;
}

// Counterpart of Done for calls that return a handle: the error is stored even when it is 0, so a
// success clears what an earlier failure on this thread left behind.
int Handle(int handle, uint32_t error)
{
    CDhNetSdk::SetLastError(error);
    return handle;
}

} // namespace

int CLIENT_Init(DHNET_DisconnectCallback cbDisConnect, void *dwUser)
{
    // Init gives only a yes or no, so a refusal, such as a second call while running, is reported
    // as DHNET_ERR_PARAM.
    return Done(Sdk().Init(cbDisConnect, dwUser) ? 0 : DHNET_ERR_PARAM);
}

int CLIENT_SetStreamLostCallBack(DHNET_StreamLostCallback cbLost, void *dwUser)
{
    return Done(Sdk().SetStreamLostCallback(cbLost, dwUser));
}

void CLIENT_Cleanup(void)
{
    Sdk().Cleanup();
    // There is no result to return, so the last error is cleared directly instead of through Done.
    CDhNetSdk::SetLastError(0);
}

void CLIENT_SetConnectTime(int nWaitTime, int nTryTimes)
{
    Sdk().SetConnectTime(nWaitTime, nTryTimes);
}

void CLIENT_SetNetworkParam(const DHNET_NET_PARAM *pNetParam)
{
    // A null pointer leaves the settings and the thread's last error as they were.
    if (pNetParam) {
        Sdk().SetNetworkParam(*pNetParam);
    }
}

uint32_t CLIENT_GetLastError(void)
{
    return CDhNetSdk::LastError();
}

int CLIENT_Login(const char *pchDVRIP, uint16_t wDVRPort, const char *pchUserName, const char *pchPassword,
    DHNET_DEVICE_INFO *lpDeviceInfo, int *error)
{
    uint32_t code = 0;
    const int handle = Sdk().Login(pchDVRIP, wDVRPort, pchUserName, pchPassword, lpDeviceInfo, code);
    // The caller gets the bare number without the 0x80000000 base: DHNET_ERR_PASSWORD, 0x80000064,
    // becomes 100. Success is handled apart because subtracting the base from 0 would wrap round
    // to 0x80000000 instead of giving 0.
    if (error) {
        *error = code == 0 ? 0 : int(code - DHNET_ERROR(0));
    }
    return Handle(handle, code);
}

int CLIENT_Logout(int lLoginID)
{
    return Done(Sdk().Logout(lLoginID));
}

int CLIENT_SetupDeviceTime(int lLoginID, const DHNET_TIME *pDeviceTime)
{
    return Done(pDeviceTime ? Sdk().SetTime(lLoginID, *pDeviceTime) : DHNET_ERR_PARAM);
}

int CLIENT_RealPlayEx(int lLoginID, int nChannelID, uintptr_t, int rType)
{
    uint32_t error = 0;
    const int handle = Sdk().RealPlay(lLoginID, nChannelID, rType, error);
    return Handle(handle, error);
}

int CLIENT_SetRealDataCallBack(int lRealHandle, DHNET_DataCallback cbRealData, void *dwUser)
{
    return Done(Sdk().SetRealDataCallback(lRealHandle, cbRealData, dwUser));
}

int CLIENT_StopRealPlayEx(int lRealHandle)
{
    return Done(Sdk().StopRealPlay(lRealHandle));
}

int CLIENT_MakeKeyFrame(int lLoginID, int nChannelID, int nStream)
{
    // Only 0 (main) and 1 (sub) are passed on; any other stream number fails here with
    // DHNET_ERR_PARAM.
    return Done(nStream == 0 || nStream == 1 ? Sdk().MakeKeyFrame(lLoginID, nChannelID, nStream) : DHNET_ERR_PARAM);
}

int CLIENT_GetDevConfig(int lLoginID, int dwCommand, int lChannel, void *lpOutBuffer, uint32_t dwOutBufferSize,
    uint32_t *lpBytesReturned, int waittime)
{
    return Done(
        Sdk().GetConfig(lLoginID, dwCommand, lChannel, lpOutBuffer, dwOutBufferSize, lpBytesReturned, waittime));
}

int CLIENT_PTZControl(
    int lLoginID, int nChannelID, int dwPTZCommand, uint8_t param1, uint8_t param2, uint8_t param3, int dwStop, void *)
{
    // The second argument tells the two command sets apart: 0 here for basic codes, 1 in
    // CLIENT_DHPTZControlEx for extended ones. Any nonzero dwStop is passed as 1.
    return Done(Sdk().Ptz(lLoginID, 0, nChannelID, dwPTZCommand, param1, param2, param3, dwStop ? 1 : 0));
}

int CLIENT_DHPTZControlEx(
    int lLoginID, int nChannelID, int dwPTZCommand, int lParam1, int lParam2, int lParam3, int dwStop)
{
    return Done(Sdk().Ptz(lLoginID, 1, nChannelID, dwPTZCommand, lParam1, lParam2, lParam3, dwStop ? 1 : 0));
}

int CLIENT_QueryRecordFile(int lLoginID, int nChannelId, int nRecordFileType, const DHNET_TIME *tmStart,
    const DHNET_TIME *tmEnd, const char *, DHNET_RECORD_FILE *nriFileinfo, int maxlen, int *filecount, int waittime,
    int)
{
    if (!tmStart || !tmEnd || !filecount) {
        return Done(DHNET_ERR_PARAM);
    }
    // maxlen counts bytes, not records. With 196 bytes a record, 1000 gives room for 5 and leaves
    // 20 bytes unused; zero or a negative length gives room for none.
    const int capacity = maxlen > 0 ? maxlen / int(sizeof(DHNET_RECORD_FILE)) : 0;
    int count = 0;
    // count starts at 0 and is copied out whatever the result, so *filecount is set on a failed
    // query too. Only the null checks above return without touching it.
    const uint32_t error = Sdk().QueryRecords(
        lLoginID, nChannelId, nRecordFileType, *tmStart, *tmEnd, nriFileinfo, capacity, count, waittime);
    *filecount = count;
    return Done(error);
}

int CLIENT_PlayBackByTimeEx(int lLoginID, int nChannelID, const DHNET_TIME *lpStartTime, const DHNET_TIME *lpStopTime,
    uintptr_t, DHNET_PosCallback cbDownLoadPos, void *dwPosUser, DHNET_DataCallback fDownLoadDataCallBack,
    void *dwDataUser)
{
    if (!lpStartTime || !lpStopTime) {
        // Handle rather than Done, as the result is a playback handle and 0 is its failure value.
        return Handle(0, DHNET_ERR_PARAM);
    }
    uint32_t error = 0;
    const int handle = Sdk().PlayBackByTime(lLoginID, nChannelID, *lpStartTime, *lpStopTime, cbDownLoadPos, dwPosUser,
        fDownLoadDataCallBack, dwDataUser, error);
    return Handle(handle, error);
}

int CLIENT_DownloadByRecordFile(int lLoginID, const DHNET_RECORD_FILE *lpRecordFile, const char *sSavedFileName,
    DHNET_PosCallback cbDownLoadPos, void *dwUserData)
{
    if (!lpRecordFile) {
        return Handle(0, DHNET_ERR_PARAM);
    }
    uint32_t error = 0;
    const int handle = Sdk().Download(lLoginID, *lpRecordFile, sSavedFileName, cbDownLoadPos, dwUserData, error);
    return Handle(handle, error);
}

int CLIENT_PausePlayBack(int lPlayHandle, int bPause)
{
    // Pause and resume share one control call; any nonzero bPause pauses, and the trailing
    // argument is 0 for both.
    return Done(Sdk().PlayControl(lPlayHandle, bPause ? wire::PlayPause : wire::PlayResume, 0));
}

int CLIENT_SeekPlayBack(int lPlayHandle, uint32_t offsettime, uint32_t offsetbyte)
{
    return Done(Sdk().Seek(lPlayHandle, offsettime, offsetbyte));
}

int CLIENT_StopPlayBack(int lPlayHandle)
{
    // Playbacks and downloads are stopped by the same method; the flag says which kind the caller
    // means, false here and true in CLIENT_StopDownload.
    return Done(Sdk().StopPlayback(lPlayHandle, false));
}

int CLIENT_StopDownload(int lFileHandle)
{
    return Done(Sdk().StopPlayback(lFileHandle, true));
}

int CLIENT_SetDiscoveryAddresses(const char *list)
{
    // Null is turned into an empty list before the call, so both take the same path.
    Sdk().SetDiscoveryList(list ? list : "");
    return Done(0);
}

int CLIENT_SearchDevices(char *pBuf, int bufLen, int *pRetLen, int waittime)
{
    if (!pBuf || !pRetLen) {
        return Done(DHNET_ERR_PARAM);
    }
    int count = 0;
    // The byte length becomes a number of whole 156-byte entries: 500 bytes hold 3. The count
    // found is turned back into bytes below, so 3 devices give 468, and a search that fills in
    // none gives 0.
    const uint32_t error = Sdk().Search(reinterpret_cast<DHNET_LAN_DEVICE *>(pBuf),
        bufLen > 0 ? bufLen / int(sizeof(DHNET_LAN_DEVICE)) : 0, count, waittime);
    *pRetLen = count * int(sizeof(DHNET_LAN_DEVICE));
    return Done(error);
}

int CLIENT_AlarmListen(int lLoginID, int bOpen, DHNET_AlarmCallback cbAlarm, void *dwUser)
{
    return Done(Sdk().AlarmListen(lLoginID, bOpen != 0, cbAlarm, dwUser));
}

int CLIENT_RebootDev(int lLoginID)
{
    return Done(Sdk().Reboot(lLoginID));
}
