/* The public header is C as well: this file includes it as a C99 host would
 * and is compiled with the library (C99, -pedantic, warnings as errors). It
 * is not linked into anything. */
#include "tesralink/TesraLink.h"

/* The empty body casts each parameter to void, since the build treats warnings as errors and an
   unused parameter could otherwise stop it. Its signature is written out by hand on purpose: it is
   compared with the header's typedef where event is set below. */
static void OnEvent(
    int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6, intptr_t user)
{
    (void)type, (void)subType, (void)v1, (void)v2, (void)v3, (void)v4, (void)v5, (void)v6, (void)user;
}

static void OnDraw(
    int wnd, void *dc, uintptr_t hwnd, int width, int height, int frameRate, int bitRateKbps, intptr_t user)
{
    (void)wnd, (void)dc, (void)hwnd, (void)width, (void)height, (void)frameRate, (void)bitRateKbps, (void)user;
}

/* The prototypes as a C caller binds them. */
int TesraLinkHeaderCheck(void);
int TesraLinkHeaderCheck(void)
{
    /* These pointer types repeat the header's prototypes by hand. Changing a parameter or a return
       type in the header alone makes the initialisation incompatible, and the build stops here. */
    int (*init)(intptr_t, Tesra_MessageCallback, intptr_t, int) = Tesra_Client_Init;
    int (*uninit)(void) = Tesra_Client_UnInit;
    /* This file includes nothing but the public header, so bool compiles in C only if that header
       provides it. */
    bool (*playing)(int) = Tesra_Client_IsWindowPlaying;
    int (*query)(int, int, int64_t, int64_t, int, Tesra_RecordInfo *, int *) = Tesra_Client_QureyDeviceRecordByChannel;
    int (*log)(Tesra_LogInfo) = Tesra_Client_WriteLocalLogInfo;
    bool (*slot)(Tesra_SkedraDeviceInfo) = Tesra_Client_AddSkedraDevice;
    /* Spelling the type with its struct tag requires the header to declare that tag as well as any
       typedef name. */
    int (*settings)(const struct Tesra_RecordSettingsInfo *) = Tesra_Client_SetRecordSettings;
    int (*login)(const char *, const char *, int, const char *) = Tesra_Client_UserLogin;
    int (*byIp)(const char *, int, const char *, const char *, int, const char *, int, int, int, int)
        = Tesra_Client_AddDeviceByIP;
    int (*playback)(int, const Tesra_RecordInfo *, int, int64_t, Tesra_PlayPosCallback, intptr_t)
        = Tesra_Client_PlaybackByFile;
    int (*logExport)(const char *, int, int, int64_t, int64_t, Tesra_LogExportCallback, intptr_t)
        = Tesra_Client_ExportDeviceLogInfo;
    Tesra_MessageCallback event = OnEvent;
    Tesra_DrawCallback draw = OnDraw;
    Tesra_DeviceInfo device;
    Tesra_LanDeviceInfo lan;
    Tesra_AlarmSettingsInfo alarms;
    Tesra_WndRecordSchedule plan;
    Tesra_SkedraTimeInfo week;
    Tesra_ProjectInfo tour;
    Tesra_ViewProjectInfo view;
    Tesra_InitDeviceInfo(&device);
    Tesra_InitLanDeviceInfo(&lan);
    alarms.Setting[TESRA_ALARM_TYPE_COUNT - 1].Type = TESRA_CLIENT_ERROR_IN_CALLBACK;
    plan.Wnd = TESRA_FIRST_PLAYBACK_WND;
    /* 86399 is the last second of a day: 24 * 3600 - 1. */
    week.Period[5].EndTime = 86399;
    tour.Wnd[TESRA_WND_PER_PAGE - 1].DeviceID = device.DeviceID;
    view.WindowMode = (int32_t)TESRA_CHANNEL_KEY(1, 2);
    /* The sum has no meaning of its own. It reads each local once, so none of them counts as
       unused. */
    return device.Port + lan.TcpPort + alarms.Setting[10].Type + plan.Wnd + week.Period[5].EndTime
        + tour.Wnd[63].DeviceID + view.WindowMode + (init != 0) + (uninit != 0) + (playing != 0) + (query != 0)
        + (log != 0) + (event != 0) + (draw != 0) + (slot != 0) + (settings != 0) + (login != 0) + (byIp != 0)
        + (playback != 0) + (logExport != 0);
}
