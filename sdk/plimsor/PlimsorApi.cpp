// The C interface of libplimsor (Plimsor.h) over the shared decoder core.
#include "Plimsor.h"

#include "CAudioCapture.h"
#include "CFileConverter.h"
#include "CPlayPort.h"
#include "CPlayerLibrary.h"
#include "CSoundOut.h"

#include <type_traits>

using namespace playcore;

// Calls enter with a port number, are passed to that port's player in the core, and come back as 1
// or 0, with the reason kept as the port's last error. Getters that return a value skip that
// conversion and give a plain zero when the port has no player. File conversion, microphone
// capture and the release of the sound device work on process-wide objects instead; where
// conversion and capture report an error, it lands on port 0. Numbers, callbacks and the
// statistics record cross into the core untranslated, so the assertions here stop the build when
// the public header and the core drift apart.
static_assert(
    PLIMSOR_PIC_JPEG == CPlayPort::kPictureJpeg && PLIMSOR_PIC_BMP == CPlayPort::kPictureBmp, "picture formats");
// The caller's function pointers are handed to the core without a wrapper, so each public callback
// type must be exactly the core's own. A parameter changed on one side only fails here, under the
// name of the callback concerned.
static_assert(std::is_same<PLIMSOR_DrawCallBack, DrawCallback>::value, "draw callback");
static_assert(std::is_same<PLIMSOR_DecodeCallBack, DecodeCallback>::value, "decode callback");
static_assert(std::is_same<PLIMSOR_InfoFrameCallBack, InfoCallback>::value, "information callback");
static_assert(std::is_same<PLIMSOR_FileCallBack, FileCallback>::value, "file callback");
static_assert(std::is_same<PLIMSOR_ConvertCallBack, ConvertCallback>::value, "conversion callback");
static_assert(std::is_same<PLIMSOR_AudioCaptureCallBack, CaptureCallback>::value, "capture callback");
static_assert(std::is_same<PLIMSOR_AudioSourceCallBack, CaptureSourceCallback>::value, "capture source");
// PLIMSOR_GetStatistics lets the core fill the caller's record directly. This compares the sizes
// only: fields must also keep the same order and types in both structures.
static_assert(sizeof(PLIMSOR_STATISTICS) == sizeof(PlayStatistics), "statistics record");
// Errors leave as plain numbers, so a new one needs the same value in the header and in the core.
static_assert(PLIMSOR_ERR_BUSY == ErrBusy && PLIMSOR_ERR_PORT == ErrBadPort, "error numbers");

namespace {

CPlayerLibrary &Library()
{
    // Every lookup goes through here, so all calls name the same stream format, the maker's
    // private frames.
    return CPlayerLibrary::Instance(StreamFormat::Private);
}

template <typename Call> int OnPort(int port, Call call)
{
    // The player is tested first, so the call never runs on a null pointer; a port without a
    // player gives 0.
    CPlayPort *player = Library().Port(port);
    return player && call(*player) ? 1 : 0;
}

// Errors of calls that name no port.
int ReportOnPortZero(PlayError error)
{
    // Success is passed on to port 0 as well as failure. The result below depends on the error
    // alone, so it stays right even if port 0 has no player to keep it.
    if (CPlayPort *player = Library().Port(0))
        player->Report(error);
    return error == ErrNone ? 1 : 0;
}

} // namespace

int PLIMSOR_OpenFile(int nPort, const char *sFileName)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.OpenFile(sFileName); });
}

int PLIMSOR_CloseFile(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.CloseFile(); });
}

int PLIMSOR_SetFileRefCallBack(int nPort, PLIMSOR_FileCallBack pCallBack, void *pUser)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetFileIndexCallback(pCallBack, pUser); });
}

int PLIMSOR_SetFileEndCallBack(int nPort, PLIMSOR_FileCallBack pCallBack, void *pUser)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetFileEndCallback(pCallBack, pUser); });
}

int PLIMSOR_OpenStream(int nPort, const unsigned char *pHeader, int nHeaderSize, int nBufferSize)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.OpenStream(pHeader, nHeaderSize, nBufferSize); });
}

int PLIMSOR_SetStreamOpenMode(int nPort, int nMode)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetStreamOpenMode(nMode); });
}

int PLIMSOR_InputData(int nPort, const unsigned char *pBuf, int nSize)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.InputData(pBuf, nSize); });
}

int PLIMSOR_InputDataEx(int nPort, const unsigned char *pBuf, int nSize, int nType)
{
    // Type 0 takes the same path as PLIMSOR_InputData. With any other type, no byte reaches the
    // stream and the port gets ErrBadArgument.
    return OnPort(
        nPort, [&](CPlayPort &p) { return nType == 0 ? p.InputData(pBuf, nSize) : p.Report(ErrBadArgument); });
}

int PLIMSOR_CloseStream(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.CloseStream(); });
}

int PLIMSOR_GetSourceBufferRemain(int nPort)
{
    CPlayPort *player = Library().Port(nPort);
    // 0 stands for an empty buffer as well as for a port without a player; a feeder that waits for
    // 0 has to ask for the last error to tell them apart.
    return player ? player->SourceBufferRemain() : 0;
}

int PLIMSOR_ResetBuffer(int nPort, int nBufType)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.ResetBuffer(nBufType); });
}

int PLIMSOR_ResetDecoder(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.ResetDecoder(); });
}

int PLIMSOR_Play(int nPort, uintptr_t hWnd)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.Play(hWnd); });
}

int PLIMSOR_Stop(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.Stop(); });
}

int PLIMSOR_Pause(int nPort, int nPause)
{
    // Any non-zero value pauses, -1 as well as 1; only 0 resumes.
    return OnPort(nPort, [&](CPlayPort &p) { return p.Pause(nPause != 0); });
}

int PLIMSOR_Fast(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.Fast(); });
}

int PLIMSOR_Slow(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.Slow(); });
}

int PLIMSOR_OneByOne(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.NextFrame(); });
}

int PLIMSOR_OneByOneBack(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.PrevFrame(); });
}

int PLIMSOR_SetPlayPos(int nPort, float fRelativePos)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetPlayPos(fRelativePos); });
}

float PLIMSOR_GetPlayPos(int nPort)
{
    CPlayPort *player = Library().Port(nPort);
    return player ? player->GetPlayPos() : 0.0f;
}

int64_t PLIMSOR_GetPlayedTimeEx(int nPort)
{
    CPlayPort *player = Library().Port(nPort);
    // 0 is also the answer for an unknown time, so callers need no separate case for a bad port.
    return player ? player->CurrentFrameTime() : 0;
}

int PLIMSOR_RefreshPlay(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.Refresh(); });
}

int PLIMSOR_SetDisplayBuf(int nPort, int nFrames)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetDisplayBuf(nFrames); });
}

int PLIMSOR_SetDecodeMode(int nPort, int nMode)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetDecodeMode(nMode); });
}

int PLIMSOR_SetFluency(int nPort, int nLevel)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetFluency(nLevel); });
}

int PLIMSOR_SetPicQuality(int nPort, int bHighQuality)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetPicQuality(bHighQuality != 0); });
}

int PLIMSOR_SetPlayerParam(int nPort, int nParam, const int *pValue)
{
    // The value is read here, before the core sees the parameter number, so a null pointer is
    // refused for every parameter, known or not.
    return OnPort(nPort, [&](CPlayPort &p) { return pValue ? p.SetParam(nParam, *pValue) : p.Report(ErrBadArgument); });
}

int PLIMSOR_SetDisplayRegion(int nPort, int nRegionNum, const PLIMSOR_RECT *pSrcRect, uintptr_t hDestWnd, int bEnable)
{
    (void)hDestWnd;
    return OnPort(nPort, [&](CPlayPort &p) {
        // Checked before the rectangle, so a wrong region number is refused even when the call
        // only wants to switch the region off.
        if (nRegionNum != 0)
            return p.Report(ErrBadArgument);
        // Either condition alone returns to the whole picture; the empty rectangle is just a
        // filler beside the false.
        if (!pSrcRect || !bEnable)
            return p.SetDisplayRegion(QRectF(), false);
        // A double on purpose: dividing by the integer 8192 would turn every coordinate below 8192
        // into 0.
        const double scale = PLIMSOR_REGION_SCALE;
        // QRectF takes a width and a height, not a right and a bottom edge. Left 2048 and right
        // 6144 give x 0.25 and width 0.5, the middle half of the picture.
        const QRectF region(pSrcRect->left / scale, pSrcRect->top / scale, (pSrcRect->right - pSrcRect->left) / scale,
            (pSrcRect->bottom - pSrcRect->top) / scale);
        return p.SetDisplayRegion(region, true);
    });
}

int PLIMSOR_SetColor(int nPort, int nRegionNum, int nBrightness, int nContrast, int nSaturation, int nHue)
{
    // Unlike in PLIMSOR_SetDisplayRegion, the region number is not checked here but passed on with
    // the values.
    return OnPort(
        nPort, [&](CPlayPort &p) { return p.SetColorValues(nRegionNum, nBrightness, nContrast, nSaturation, nHue); });
}

int PLIMSOR_GetColor(int nPort, int nRegionNum, int *pBrightness, int *pContrast, int *pSaturation, int *pHue)
{
    return OnPort(
        nPort, [&](CPlayPort &p) { return p.GetColorValues(nRegionNum, pBrightness, pContrast, pSaturation, pHue); });
}

int PLIMSOR_SetDrawCallBack(int nPort, PLIMSOR_DrawCallBack pCallBack, intptr_t nUser)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetDrawCallback(pCallBack, nUser); });
}

int PLIMSOR_SetDecodeCallBack(int nPort, PLIMSOR_DecodeCallBack pCallBack, intptr_t nUser)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetDecodeCallback(pCallBack, nUser); });
}

int PLIMSOR_SetInfoFrameCallBack_V2(int nPort, PLIMSOR_InfoFrameCallBack pCallBack, intptr_t nUser)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetInfoCallback(pCallBack, nUser); });
}

int PLIMSOR_GetPictureSize(int nPort, int *pWidth, int *pHeight)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.GetPictureSize(pWidth, pHeight); });
}

int PLIMSOR_CapturePicture(int nPort, const char *sFileName, int nFormat)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.CapturePicture(sFileName, nFormat); });
}

int PLIMSOR_GetStatistics(int nPort, PLIMSOR_STATISTICS *pStat)
{
    // The core writes straight into the caller's record, with no copy in between, which relies on
    // both structures having the same layout.
    return OnPort(nPort, [&](CPlayPort &p) { return p.GetStatistics(reinterpret_cast<PlayStatistics *>(pStat)); });
}

int PLIMSOR_PlaySound(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.SoundOn(); });
}

int PLIMSOR_StopSound(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.SoundOff(); });
}

int PLIMSOR_SetVolume(int nPort, unsigned short nVolume)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetVolume(nVolume); });
}

unsigned short PLIMSOR_GetVolume(int nPort)
{
    CPlayPort *player = Library().Port(nPort);
    // The cast keeps the low 16 bits, which is enough for the whole volume range of 0 to 0xFFFF.
    return player ? static_cast<unsigned short>(player->Volume()) : 0;
}

int PLIMSOR_ReleaseSoundDevice(void)
{
    // Concerns no single port and sets no error, so the result is 1 whether or not a device was
    // let go.
    CSoundOut::Instance().ReleaseIdle();
    return 1;
}

int PLIMSOR_StartDataRecord(int nPort, const char *sFileName, int nReserved)
{
    (void)nReserved;
    return OnPort(nPort, [&](CPlayPort &p) { return p.StartDataRecord(sFileName); });
}

int PLIMSOR_StopDataRecord(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.StopDataRecord(); });
}

int PLIMSOR_GetDataRecordState(int nPort)
{
    CPlayPort *player = Library().Port(nPort);
    // Passed through without the usual 1 or 0 conversion, because -1 has its own meaning here: a
    // failed write.
    return player ? player->DataRecordState() : 0;
}

int PLIMSOR_ConvertToAvi(
    const char *sSource, const char *sTarget, int nMode, PLIMSOR_ConvertCallBack pCallBack, void *pUser)
{
    // Refused before the converter is touched, so the callback is not called for these arguments.
    if (nMode != 2 || !sSource || !sTarget)
        return ReportOnPortZero(ErrBadArgument);
    // Start gives an error number, not a yes or no: ErrNone becomes 1, anything else 0. A 1 only
    // means that the conversion has begun; its end comes through the callback.
    return ReportOnPortZero(CFileConverter::Instance().Start(sSource, sTarget, pCallBack, pUser));
}

int PLIMSOR_StartAudioCapture(
    PLIMSOR_AudioCaptureCallBack pCallBack, int nBitsPerSample, int nSamplesPerSec, int nLength, intptr_t nUser)
{
    // Has to come before Start: ReportOnPortZero also asks for the library, but only after Start
    // has returned.
    Library(); // the capture ends with the library
    return ReportOnPortZero(CAudioCapture::Instance().Start(pCallBack, nBitsPerSample, nSamplesPerSec, nLength, nUser));
}

int PLIMSOR_StopAudioCapture(void)
{
    // A refused stop is reported as a call out of order; a successful one leaves port 0's last
    // error as it was.
    return CAudioCapture::Instance().Stop() ? 1 : ReportOnPortZero(ErrOrder);
}

int PLIMSOR_SetAudioCaptureSource(PLIMSOR_AudioSourceCallBack pSource, intptr_t nUser)
{
    CAudioCapture::Instance().SetFakeSource(pSource, nUser);
    return 1;
}

int PLIMSOR_GetLastError(int nPort)
{
    // Passes the port number itself to the library, so the question can be asked for an
    // out-of-range port too.
    return Library().LastError(nPort);
}
