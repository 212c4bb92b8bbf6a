/*
 * Faskel: the maker's fisheye and panoramic renderer (our stand-in). Draws a
 * decoded YUV 4:2:0 picture of a fisheye lens corrected (dewarped) into the
 * framebuffer bound in the OpenGL context current on the calling thread, in
 * one of several shapes, steered by touch gestures.
 *
 * Use: Faskel_Create; Faskel_Prepare and Faskel_Init with the context
 * current; then for every picture Faskel_SetYUV420PTexture (any thread) and
 * Faskel_Drawself (context current); Faskel_Release with the same context
 * current, so its textures and shaders go with it.
 *
 * Conventions
 * - Results: FASKEL_OK (0) or a negative FASKEL_ERR_*; the getters return
 *   their value, or a negative error.
 * - Every call is thread-safe; the OpenGL work happens only in Prepare,
 *   Drawself and Release, on the thread whose context is current.
 * - Coordinates of gestures are pixels of the drawing area given to
 *   Faskel_Init, speeds pixels per second.
 * - Needs OpenGL 2.1, OpenGL ES 2.0 or a 3.2 core profile.
 */
#ifndef FASKEL_H
#define FASKEL_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(FASKEL_BUILD)
#define FASKEL_API __attribute__((visibility("default")))
#else
#define FASKEL_API
#endif

typedef void *FASKEL_HANDLE;

#define FASKEL_OK 0
#define FASKEL_ERR_PARAM (-1) /* null or unknown handle, value out of range */
#define FASKEL_ERR_STATE (-2) /* not prepared yet */
#define FASKEL_ERR_CONTEXT (-3) /* no OpenGL context current on this thread */
#define FASKEL_ERR_GL (-4) /* shaders would not build, or OpenGL reported an error */

/* Faskel_SetType */
#define FASKEL_TYPE_FISHEYE 0 /* one circular lens picture, corrected by shape */
#define FASKEL_TYPE_PANORAMIC 1 /* a stitched picture: shown as is, or its display rectangles stacked */

/* Faskel_SetCameraMount */
#define FASKEL_MOUNT_CEILING 0
#define FASKEL_MOUNT_WALL 1
#define FASKEL_MOUNT_DESKTOP 2

/* Faskel_SetShape (fisheye type) */
#define FASKEL_SHAPE_ORIGINAL 0 /* the lens picture as it is; pinch zooms, drag pans */
#define FASKEL_SHAPE_PANORAMA 1 /* 360 degrees unrolled (180 for a wall mount); drag turns */
#define FASKEL_SHAPE_DOUBLE_PANORAMA 2 /* two halves of 360 degrees above each other */
#define FASKEL_SHAPE_PTZ 3 /* one corrected view; drag pans and tilts, pinch zooms, fling spins */
#define FASKEL_SHAPE_QUAD 4 /* four corrected views a quarter turn apart */

FASKEL_API int Faskel_Create(FASKEL_HANDLE *phHandle);
FASKEL_API int Faskel_Release(FASKEL_HANDLE hHandle);
/* Named settings; "PLATFORM" names the host system. Kept, not otherwise used. */
FASKEL_API int Faskel_SetAttribute(FASKEL_HANDLE hHandle, const char *sName, const char *sValue);
FASKEL_API int Faskel_Prepare(FASKEL_HANDLE hHandle);
/* Size of the drawing area in pixels. */
FASKEL_API int Faskel_Init(FASKEL_HANDLE hHandle, int nWidth, int nHeight);
FASKEL_API int Faskel_Drawself(FASKEL_HANDLE hHandle);
/* A packed I420 picture (Y, then U, then V; nSize >= w * h * 3 / 2), copied in. */
FASKEL_API int Faskel_SetYUV420PTexture(
    FASKEL_HANDLE hHandle, const unsigned char *pYuv, int nSize, int nWidth, int nHeight);

FASKEL_API int Faskel_GetType(FASKEL_HANDLE hHandle);
FASKEL_API int Faskel_SetType(FASKEL_HANDLE hHandle, int nType);
FASKEL_API int Faskel_GetCameraMount(FASKEL_HANDLE hHandle);
FASKEL_API int Faskel_SetCameraMount(FASKEL_HANDLE hHandle, int nMount);
FASKEL_API int Faskel_GetShape(FASKEL_HANDLE hHandle);
FASKEL_API int Faskel_SetShape(FASKEL_HANDLE hHandle, int nShape);
/* The lens circle in pixels of the picture (centre, radii) and its rotation in
 * degrees. Until set, the circle fits the picture's middle. */
FASKEL_API int Faskel_SetFecParams(
    FASKEL_HANDLE hHandle, int nCenterX, int nCenterY, int nRadiusX, int nRadiusY, int nRotation);
/* A display rectangle of the picture in an nScaleX x nScaleY space (8192 x
 * 8192 from the streams). The rectangles given after one Faskel_Drawself form
 * the set for the next (at most 7); the panoramic type shows them stacked. */
FASKEL_API int Faskel_DisplayRect(
    FASKEL_HANDLE hHandle, int nLeft, int nTop, int nRight, int nBottom, int nScaleX, int nScaleY);

FASKEL_API int Faskel_OnTouchDown(FASKEL_HANDLE hHandle, float fX, float fY);
FASKEL_API int Faskel_OnTouchUp(FASKEL_HANDLE hHandle, float fX, float fY);
FASKEL_API int Faskel_OnTouchMove(FASKEL_HANDLE hHandle, float fX, float fY);
FASKEL_API int Faskel_OnTouchFling(FASKEL_HANDLE hHandle, float fSpeedX, float fSpeedY);
/* Above 1 zooms in, below 1 out. */
FASKEL_API int Faskel_OnTouchPinchScale(FASKEL_HANDLE hHandle, float fScale);
/* Brings the view back into its limits after a gesture. */
FASKEL_API int Faskel_AutoAdjust(FASKEL_HANDLE hHandle);

#ifdef __cplusplus
}
#endif

#endif /* FASKEL_H */
