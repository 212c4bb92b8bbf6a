// The C interface of libdhplay (DhPlay.h) over the shared decoder core.
#include "DhPlay.h"

#include "CPlayPort.h"
#include "CPlayerLibrary.h"

#include <cstring>
#include <ctime>
#include <type_traits>

using namespace playcore;

// DHPLAY_CapturePicture hands nFormat to the player unchanged, so the public numbers have to equal
// the core's. A mismatch stops the build here instead of saving in the wrong format.
static_assert(
    DHPLAY_PIC_JPEG == CPlayPort::kPictureJpeg && DHPLAY_PIC_BMP == CPlayPort::kPictureBmp, "picture formats");
// The two file callback setters pass the pointer on without a cast, which needs both types to be
// one and the same.
static_assert(std::is_same<DHPLAY_FileCallBack, FileCallback>::value, "file callback");
// DHPLAY_GetStatistics lets the core write straight into the caller's record through a cast. Only
// the size is compared here, so the order and types of the fields must be kept in step by hand.
static_assert(sizeof(DHPLAY_STATISTICS) == sizeof(PlayStatistics), "statistics record");
static_assert(DHPLAY_ERR_MEMORY == ErrMemory && DHPLAY_ERR_PORT == ErrBadPort, "error numbers");

namespace {

// Each exported function reaches the core through this accessor, so the stream format is named in
// one place.
CPlayerLibrary &Library()
{
    return CPlayerLibrary::Instance(StreamFormat::AnnexB);
}

// Looks up the player and runs the call on it, turning the outcome into the 1 or 0 of the C
// interface. An unknown port gives 0 without running the call. The lambdas may capture arguments
// by reference because they run before this returns.
template <typename Call> int OnPort(int port, Call call)
{
    CPlayPort *player = Library().Port(port);
    return player && call(*player) ? 1 : 0;
}

} // namespace

int DHPLAY_OpenFile(int nPort, const char *sFileName)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.OpenFile(sFileName); });
}

int DHPLAY_CloseFile(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.CloseFile(); });
}

int DHPLAY_SetFileRefCallBack(int nPort, DHPLAY_FileCallBack pCallBack, void *pUser)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetFileIndexCallback(pCallBack, pUser); });
}

int DHPLAY_SetFileEndCallBack(int nPort, DHPLAY_FileCallBack pCallBack, void *pUser)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetFileEndCallback(pCallBack, pUser); });
}

int DHPLAY_SetStreamOpenMode(int nPort, int nMode)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetStreamOpenMode(nMode); });
}

int DHPLAY_OpenStream(int nPort, const unsigned char *pHeader, int nHeaderSize, int nBufferSize)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.OpenStream(pHeader, nHeaderSize, nBufferSize); });
}

int DHPLAY_InputData(int nPort, const unsigned char *pBuf, int nSize)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.InputData(pBuf, nSize); });
}

int DHPLAY_CloseStream(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.CloseStream(); });
}

// Bypasses OnPort because the result is an amount: OnPort would turn 300 into 1. An unknown port
// gives 0, the same as a remainder of zero.
int DHPLAY_GetSourceBufferRemain(int nPort)
{
    CPlayPort *player = Library().Port(nPort);
    return player ? player->SourceBufferRemain() : 0;
}

int DHPLAY_ResetBuffer(int nPort, int nBufType)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.ResetBuffer(nBufType); });
}

int DHPLAY_ResetDecoder(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.ResetDecoder(); });
}

int DHPLAY_Play(int nPort, uintptr_t hWnd)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.Play(hWnd); });
}

int DHPLAY_Stop(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.Stop(); });
}

// Any nonzero nPause counts as true, so 5 acts like 1.
int DHPLAY_Pause(int nPort, int nPause)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.Pause(nPause != 0); });
}

int DHPLAY_Fast(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.Fast(); });
}

int DHPLAY_Slow(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.Slow(); });
}

int DHPLAY_OneByOne(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.NextFrame(); });
}

int DHPLAY_OneByOneBack(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.PrevFrame(); });
}

int DHPLAY_SetPlayPos(int nPort, float fRelativePos)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetPlayPos(fRelativePos); });
}

// OnPort would turn a position of 0.5 into 1, so the player is asked directly. An unknown port
// reads as 0.0.
float DHPLAY_GetPlayPos(int nPort)
{
    CPlayPort *player = Library().Port(nPort);
    return player ? player->GetPlayPos() : 0.0f;
}

int DHPLAY_RefreshPlay(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.Refresh(); });
}

// Converts a rectangle in picture pixels to fractions of the picture, which is the form the player
// takes.
int DHPLAY_SetDisplayRegion(int nPort, int nRegionNum, const DHPLAY_RECT *pSrcRect, uintptr_t hDestWnd, int bEnable)
{
    (void)hDestWnd;
    return OnPort(nPort, [&](CPlayPort &p) {
        // Region 0 is the sole region accepted; other numbers are reported as a bad argument.
        if (nRegionNum != 0)
            return p.Report(ErrBadArgument);
        // A null rectangle or a zero bEnable both switch the region off, and this needs no picture
        // size.
        if (!pSrcRect || !bEnable)
            return p.SetDisplayRegion(QRectF(), false);
        int width = 0;
        int height = 0;
        if (!p.GetPictureSize(&width, &height))
            return false; // pixels mean nothing before the first picture
        // In a 1920x1080 picture, left 480, top 270, right 1440, bottom 810 becomes x 0.25, y
        // 0.25, width 0.5, height 0.5. The casts to double keep the division from truncating to 0.
        const QRectF region(double(pSrcRect->left) / width, double(pSrcRect->top) / height,
            double(pSrcRect->right - pSrcRect->left) / width, double(pSrcRect->bottom - pSrcRect->top) / height);
        return p.SetDisplayRegion(region, true);
    });
}

int DHPLAY_SetColor(int nPort, int nRegionNum, int nBrightness, int nContrast, int nSaturation, int nHue)
{
    return OnPort(
        nPort, [&](CPlayPort &p) { return p.SetColorValues(nRegionNum, nBrightness, nContrast, nSaturation, nHue); });
}

int DHPLAY_GetColor(int nPort, int nRegionNum, int *pBrightness, int *pContrast, int *pSaturation, int *pHue)
{
    return OnPort(
        nPort, [&](CPlayPort &p) { return p.GetColorValues(nRegionNum, pBrightness, pContrast, pSaturation, pHue); });
}

int DHPLAY_GetPictureSize(int nPort, int *pWidth, int *pHeight)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.GetPictureSize(pWidth, pHeight); });
}

int DHPLAY_CapturePicture(int nPort, const char *sFileName, int nFormat)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.CapturePicture(sFileName, nFormat); });
}

int DHPLAY_GetStatistics(int nPort, DHPLAY_STATISTICS *pStat)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.GetStatistics(reinterpret_cast<PlayStatistics *>(pStat)); });
}

// Answers one query, the time of the current frame, as six 32-bit integers: year, month, day,
// hour, minute, second, 24 bytes in all.
int DHPLAY_QueryInfo(int nPort, int nCmdType, char *pBuf, int nBufLen, int *pRetLen)
{
    return OnPort(nPort, [&](CPlayPort &p) {
        if (nCmdType != DHPLAY_QUERY_FRAME_TIME || !pRetLen)
            return p.Report(ErrBadArgument);
        *pRetLen = 24;
        // The length is stored before this check, so a call with a null or short buffer fails but
        // still tells the caller how much room to provide.
        if (!pBuf || nBufLen < 24)
            return p.Report(ErrBadArgument);
        const std::time_t time = std::time_t(p.CurrentFrameTime());
        if (time <= 0)
            return p.Report(ErrNotSupported);
        // localtime_r fills this local record, whereas localtime would share one static record
        // between threads. The result is in the time zone of the process.
        std::tm local {};
        if (!localtime_r(&time, &local))
            return p.Report(ErrNotSupported);
        // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
        const int32_t fields[6]
            = { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec };
        // Writes each value lowest byte first, whatever the host's byte order or the alignment of
        // pBuf. The year 2024 is 0x7E8 and becomes E8 07 00 00.
        for (int i = 0; i < 6; ++i) {
            const uint32_t v = uint32_t(fields[i]);
            for (int b = 0; b < 4; ++b)
                pBuf[4 * i + b] = char(uint8_t(v >> (8 * b)));
        }
        return p.Report(ErrNone);
    });
}

int DHPLAY_PlaySound(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.SoundOn(); });
}

int DHPLAY_StopSound(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.SoundOff(); });
}

int DHPLAY_SetVolume(int nPort, unsigned short nVolume)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetVolume(nVolume); });
}

unsigned short DHPLAY_GetVolume(int nPort)
{
    CPlayPort *player = Library().Port(nPort);
    return player ? static_cast<unsigned short>(player->Volume()) : 0;
}

int DHPLAY_StartDataRecord(int nPort, const char *sFileName, int nReserved)
{
    (void)nReserved;
    return OnPort(nPort, [&](CPlayPort &p) { return p.StartDataRecord(sFileName); });
}

int DHPLAY_StopDataRecord(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.StopDataRecord(); });
}

// Passes the player's state number through as it is, where OnPort would reduce it to 0 or 1.
int DHPLAY_GetDataRecordState(int nPort)
{
    CPlayPort *player = Library().Port(nPort);
    return player ? player->DataRecordState() : 0;
}

// Asks the library and not the player, since a port number without a player has no object to ask.
int DHPLAY_GetLastError(int nPort)
{
    return Library().LastError(nPort);
}

int DHPLAY_SetDrawCallBack(int nPort, DHPLAY_DrawCallBack pCallBack, intptr_t nUser)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetDrawCallback(pCallBack, nUser); });
}
