// The C interface of libplayctrl (PlayCtrl.h) over the shared decoder core.
#include "PlayCtrl.h"

#include "CPlayPort.h"
#include "CPlayerLibrary.h"

#include <climits>

using namespace playcore;

// Each exported function is a thin adapter: it looks up the player behind a port number, hands the
// call to it, and turns the outcome into the 1 or 0 of the C interface. Arguments that are
// unsigned here and int in the core are range-checked or clamped on the way in. Error numbers go
// out untranslated, so the header's values and the core's must agree; the build checks this at the
// first error, 1, and the last, 11.
static_assert(PLAYM4_ERR_MEMORY == ErrMemory && PLAYM4_ERR_PORT == ErrBadPort, "error numbers");

namespace {

CPlayerLibrary &Library()
{
    return CPlayerLibrary::Instance(StreamFormat::AnnexB);
}

template <typename Call> int OnPort(int port, Call call)
{
    // With no player for the port, the call is not run and the result is 0.
    CPlayPort *player = Library().Port(port);
    return player && call(*player) ? 1 : 0;
}

} // namespace

int PlayM4_OpenStream(int nPort, const unsigned char *pFileHeadBuf, unsigned int nSize, unsigned int nBufPoolSize)
{
    return OnPort(nPort, [&](CPlayPort &p) {
        // Larger sizes would turn negative as int: 3000000000 would become -1294967296.
        if (nSize > INT_MAX || nBufPoolSize > INT_MAX)
            return p.Report(ErrBadArgument);
        return p.OpenStream(pFileHeadBuf, int(nSize), int(nBufPoolSize));
    });
}

int PlayM4_SetStreamOpenMode(int nPort, unsigned int nMode)
{
    // The two defined modes pass unchanged; 2 and 4000000000 both reach the core as -1, which is
    // neither of them.
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetStreamOpenMode(nMode > 1 ? -1 : int(nMode)); });
}

int PlayM4_InputData(int nPort, const unsigned char *pBuf, unsigned int nSize)
{
    return OnPort(nPort, [&](CPlayPort &p) {
        if (nSize > INT_MAX)
            return p.Report(ErrBadArgument);
        return p.InputData(pBuf, int(nSize));
    });
}

int PlayM4_CloseStream(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.CloseStream(); });
}

int PlayM4_OpenFile(int nPort, const char *sFileName)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.OpenFile(sFileName); });
}

int PlayM4_CloseFile(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.CloseFile(); });
}

int PlayM4_Play(int nPort, uintptr_t hWnd)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.Play(hWnd); });
}

int PlayM4_Stop(int nPort)
{
    return OnPort(nPort, [](CPlayPort &p) { return p.Stop(); });
}

int PlayM4_SetPlayPos(int nPort, float fRelativePos)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetPlayPos(fRelativePos); });
}

float PlayM4_GetPlayPos(int nPort)
{
    CPlayPort *player = Library().Port(nPort);
    // 0.0 is also a valid position, so only the last error tells the two apart.
    return player ? player->GetPlayPos() : 0.0f;
}

unsigned int PlayM4_GetPlayedTimeEx(int nPort)
{
    CPlayPort *player = Library().Port(nPort);
    return player ? player->PlayedTimeMs() : 0;
}

int PlayM4_GetBMP(int nPort, unsigned char *pBitmap, unsigned int nBufSize, unsigned int *pBmpSize)
{
    return OnPort(nPort, [&](CPlayPort &p) {
        if (!pBmpSize)
            return p.Report(ErrBadArgument);
        // Starts at 0 so that *pBmpSize gets a defined value even if the core sets no length.
        int length = 0;
        // Clamping only understates the buffer, so the core is never told of more room than there
        // is. The length is stored before the result is looked at, because a caller with too small
        // a buffer needs it for its next try.
        const bool ok = p.GetBmp(pBitmap, nBufSize > INT_MAX ? INT_MAX : int(nBufSize), &length);
        *pBmpSize = unsigned(length);
        return ok;
    });
}

unsigned int PlayM4_GetLastError(int nPort)
{
    // Asks the library by number, not a player, so it also serves ports for which no player was
    // found.
    return unsigned(Library().LastError(nPort));
}

int PlayM4_SetDrawCallBack(int nPort, PLAYM4_DrawCallBack pCallBack, intptr_t nUser)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.SetDrawCallback(pCallBack, nUser); });
}

int PlayM4_GetPictureSize(int nPort, int *pWidth, int *pHeight)
{
    return OnPort(nPort, [&](CPlayPort &p) { return p.GetPictureSize(pWidth, pHeight); });
}
