// The C interface of libfaskel (Faskel.h).
#include "CFaskelRenderer.h"
#include "Faskel.h"

namespace {

// Looks the handle up on every call, so a null, unknown or already released handle gives
// FASKEL_ERR_PARAM and `call` does not run. Otherwise the result of `call` goes back unchanged.
// The lambda has finished before this returns, which is why the functions below can capture their
// arguments by reference.
template <typename Call> int OnRenderer(FASKEL_HANDLE handle, Call call)
{
    CFaskelRenderer *renderer = CFaskelRenderer::FromHandle(handle);
    return renderer ? call(*renderer) : FASKEL_ERR_PARAM;
}

} // namespace

int Faskel_Create(FASKEL_HANDLE *phHandle)
{
    // Tested before Create, so that no renderer is made whose handle the caller could not receive
    // and later release.
    if (!phHandle)
        return FASKEL_ERR_PARAM;
    *phHandle = CFaskelRenderer::Create();
    return FASKEL_OK;
}

// Bypasses OnRenderer because the handle itself has to end along with the renderer, so the class
// gets the handle and not a looked-up object.
int Faskel_Release(FASKEL_HANDLE hHandle)
{
    return CFaskelRenderer::Release(hHandle);
}

// Only the handle is tested at this level; both strings reach the renderer as given, null
// included.
int Faskel_SetAttribute(FASKEL_HANDLE hHandle, const char *sName, const char *sValue)
{
    return OnRenderer(hHandle, [&](CFaskelRenderer &r) { return r.SetAttribute(sName, sValue); });
}

int Faskel_Prepare(FASKEL_HANDLE hHandle)
{
    return OnRenderer(hHandle, [](CFaskelRenderer &r) { return r.Prepare(); });
}

int Faskel_Init(FASKEL_HANDLE hHandle, int nWidth, int nHeight)
{
    return OnRenderer(hHandle, [&](CFaskelRenderer &r) { return r.Init(nWidth, nHeight); });
}

int Faskel_Drawself(FASKEL_HANDLE hHandle)
{
    return OnRenderer(hHandle, [](CFaskelRenderer &r) { return r.Draw(); });
}

// nSize counts bytes, not pixels: a 1920 x 1080 picture needs 1920 * 1080 * 3 / 2 = 3110400.
int Faskel_SetYUV420PTexture(FASKEL_HANDLE hHandle, const unsigned char *pYuv, int nSize, int nWidth, int nHeight)
{
    return OnRenderer(hHandle, [&](CFaskelRenderer &r) { return r.SetPicture(pYuv, nSize, nWidth, nHeight); });
}

// Value and error share the int: 0 is FASKEL_TYPE_FISHEYE, while a handle that is not found gives
// -1.
int Faskel_GetType(FASKEL_HANDLE hHandle)
{
    return OnRenderer(hHandle, [](CFaskelRenderer &r) { return r.Type(); });
}

int Faskel_SetType(FASKEL_HANDLE hHandle, int nType)
{
    return OnRenderer(hHandle, [&](CFaskelRenderer &r) { return r.SetType(nType); });
}

int Faskel_GetCameraMount(FASKEL_HANDLE hHandle)
{
    return OnRenderer(hHandle, [](CFaskelRenderer &r) { return r.Mount(); });
}

int Faskel_SetCameraMount(FASKEL_HANDLE hHandle, int nMount)
{
    return OnRenderer(hHandle, [&](CFaskelRenderer &r) { return r.SetMount(nMount); });
}

int Faskel_GetShape(FASKEL_HANDLE hHandle)
{
    return OnRenderer(hHandle, [](CFaskelRenderer &r) { return r.Shape(); });
}

int Faskel_SetShape(FASKEL_HANDLE hHandle, int nShape)
{
    return OnRenderer(hHandle, [&](CFaskelRenderer &r) { return r.SetShape(nShape); });
}

int Faskel_SetFecParams(FASKEL_HANDLE hHandle, int nCenterX, int nCenterY, int nRadiusX, int nRadiusY, int nRotation)
{
    return OnRenderer(
        hHandle, [&](CFaskelRenderer &r) { return r.SetLens(nCenterX, nCenterY, nRadiusX, nRadiusY, nRotation); });
}

// Takes two corners, not a corner and a size: 0, 4096, 8192, 8192 in an 8192 x 8192 space is the
// lower half of the picture.
int Faskel_DisplayRect(FASKEL_HANDLE hHandle, int nLeft, int nTop, int nRight, int nBottom, int nScaleX, int nScaleY)
{
    return OnRenderer(
        hHandle, [&](CFaskelRenderer &r) { return r.AddDisplayRect(nLeft, nTop, nRight, nBottom, nScaleX, nScaleY); });
}

int Faskel_OnTouchDown(FASKEL_HANDLE hHandle, float fX, float fY)
{
    return OnRenderer(hHandle, [&](CFaskelRenderer &r) { return r.TouchDown(fX, fY); });
}

int Faskel_OnTouchUp(FASKEL_HANDLE hHandle, float fX, float fY)
{
    return OnRenderer(hHandle, [&](CFaskelRenderer &r) { return r.TouchUp(fX, fY); });
}

int Faskel_OnTouchMove(FASKEL_HANDLE hHandle, float fX, float fY)
{
    return OnRenderer(hHandle, [&](CFaskelRenderer &r) { return r.TouchMove(fX, fY); });
}

int Faskel_OnTouchFling(FASKEL_HANDLE hHandle, float fSpeedX, float fSpeedY)
{
    return OnRenderer(hHandle, [&](CFaskelRenderer &r) { return r.Fling(fSpeedX, fSpeedY); });
}

int Faskel_OnTouchPinchScale(FASKEL_HANDLE hHandle, float fScale)
{
    return OnRenderer(hHandle, [&](CFaskelRenderer &r) { return r.Pinch(fScale); });
}

int Faskel_AutoAdjust(FASKEL_HANDLE hHandle)
{
    return OnRenderer(hHandle, [](CFaskelRenderer &r) { return r.AutoAdjust(); });
}
