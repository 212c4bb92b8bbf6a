/*
 * TesraLink: the client library's public C interface.
 *
 * Every function is a plain extern "C" export. Results are 32-bit integers:
 * 1 success, 0 a failure without a code (or nothing to do), negative values
 * are the TESRA_CLIENT_* codes below. Many functions only start an operation
 * and return at once; the outcome arrives later through the event callback.
 *
 * Records are fixed-size, little-endian and byte-exact: they are copied into
 * caller buffers, passed by value or carried by address inside an event. A
 * value that can hold a pointer or a handle is pointer-sized (callback user
 * values, window handles); records stored or copied in bulk keep 32-bit
 * handles instead, so their sizes never change.
 *
 * Texts are NUL-terminated UTF-8 inside their arrays; a text that fills its
 * array is cut to it (never inside a multi-byte sequence).
 */
#ifndef TESRALINK_H
#define TESRALINK_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
#include <list>
#include <string>
#endif

#if defined(TESRALINK_BUILD)
#define TESRA_API __attribute__((visibility("default")))
#else
#define TESRA_API
#endif

#ifdef __cplusplus
#define TESRA_STATIC_ASSERT static_assert
#else
#define TESRA_STATIC_ASSERT _Static_assert
#endif

/* ---------------------------------------------------------------- results */

#define TESRA_CLIENT_SUCCESS 1
#define TESRA_CLIENT_FAILED 0
#define TESRA_CLIENT_ERROR_INVALID_PARAM (-1)
#define TESRA_CLIENT_ERROR_DEVICE_NOTEXIST (-2)
#define TESRA_CLIENT_ERROR_DEVICE_OFFLINE (-3)
#define TESRA_CLIENT_ERROR_TIMEOUT (-4)
#define TESRA_CLIENT_ERROR_CONNECT_SERVER (-5)
#define TESRA_CLIENT_ERROR_GROUP_NOTEXIST (-6)
#define TESRA_CLIENT_ERROR_INVALID_PASSWORD (-7)
#define TESRA_CLIENT_ERROR_USER_NOTEXIST (-8)
#define TESRA_CLIENT_ERROR_CHANNEL_OFFLINE (-10)
#define TESRA_CLIENT_ERROR_SDK_11 (-11)
#define TESRA_CLIENT_ERROR_DEVICE_NAMEHASEXIST (-12)
#define TESRA_CLIENT_ERROR_DEVICE_IPHASEXIST (-13)
#define TESRA_CLIENT_ERROR_NO_RIGHT (-15)
#define TESRA_CLIENT_ERROR_SDK_17 (-17)
#define TESRA_CLIENT_ERROR_SDK_18 (-18)
#define TESRA_CLIENT_ERROR_SDK_21 (-21)
#define TESRA_CLIENT_ERROR_NOT_PLAYING (-23)
#define TESRA_CLIENT_ERROR_NOT_SUPPORT (-25)
#define TESRA_CLIENT_ERROR_USER_LOCKED (-27)
#define TESRA_CLIENT_ERROR_BLACKLIST (-28)
#define TESRA_CLIENT_ERROR_VIEWPROJECT_NAMEHASEXIST (-33)
#define TESRA_CLIENT_ERROR_NO_WINDOW (-37)
#define TESRA_CLIENT_ERROR_USER_NAMEHASEXIST (-38)
/* The logged-in user cannot be removed: his folder holds the open stores. */
#define TESRA_CLIENT_ERROR_USER_LOGGED_IN (-39)
#define TESRA_CLIENT_ERROR_SDK_40 (-40)
#define TESRA_CLIENT_ERROR_NOT_SUPPORT_EX (-41)
#define TESRA_CLIENT_ERROR_SDK_42 (-42)
#define TESRA_CLIENT_ERROR_SDK_AUTH (-43)
/* Tesra_Client_Init or Tesra_Client_UnInit called from inside an event or
 * draw callback: refused, nothing changed. */
#define TESRA_CLIENT_ERROR_IN_CALLBACK (-44)
/* From the add-device functions: the table is full (1000 devices). As a
 * device result: success that takes effect after the device reboots. */
#define TESRA_CLIENT_ERROR_DEVICE_FULL_OR_REBOOT (-100)
#define TESRA_CLIENT_ERROR_ILLEGAL_CARD (-128)

/* ---------------------------------------------------------------- values */

#define TESRA_MAX_LIVE_WND 256     /* live windows 0..255, 64 per live page */
#define TESRA_WND_PER_PAGE 64
#define TESRA_FIRST_PLAYBACK_WND 256
#define TESRA_DEFAULT_PORT 34567

/* The key of a playing channel that events (2,0) and (3,0) let a host build. */
#define TESRA_CHANNEL_KEY(channel, device) ((((uint32_t)(channel)) << 24) | (uint32_t)(device))

/* ---------------------------------------------------------------- callbacks */

/* Event callback: type, sub-type, six values, user value of Tesra_Client_Init.
 * Values that carry an address point into library memory that is valid only
 * while the callback runs. Called on whichever thread raised the event: the
 * dispatcher thread (most events), the loader thread of a log-in (the load's
 * events), library worker threads, or the caller's own thread inside an
 * export (for example (7,0) when a store opens, (3,22) when a view project is
 * removed). Never called under a lock of the library, so the host may call
 * exports from inside it, except Tesra_Client_Init and Tesra_Client_UnInit,
 * which refuse there with TESRA_CLIENT_ERROR_IN_CALLBACK. */
typedef void (*Tesra_MessageCallback)(int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                      intptr_t v5, intptr_t v6, intptr_t user);

/* Draw callback of one group of 64 live windows, called on the player's display
 * thread for every drawn picture of windows 0..255. `dc` is a QPainter* over
 * the frame; `hwnd` is the host's QWidget address given at registration.
 * Tesra_Client_Init and Tesra_Client_UnInit refuse inside it as well. */
typedef void (*Tesra_DrawCallback)(int wnd, void *dc, uintptr_t hwnd, int width, int height, int frameRate,
                                   int bitRateKbps, intptr_t user);

/* ---------------------------------------------------------------- records */

#pragma pack(push, 4)

/* One device, 700 bytes. Fields from Status on are kept by the library at run
 * time; hosts pass them back unchanged. */
typedef struct Tesra_DeviceInfo {
    int32_t DeviceID;             /* 0: row id of the device table */
    int32_t GroupID;              /* 4 */
    char Name[64];                /* 8 */
    char Address[64];             /* 72: IP address or host name */
    char UserName[64];            /* 136: default "admin" */
    char Password[64];            /* 200: plain here, enciphered in the store */
    char MAC[32];                 /* 264 */
    char CloudID[64];             /* 296: serial number for cloud calls */
    int32_t LinkFlag;             /* 360: 0 after a cloud-serial log-in refused as unlinked, else 1 */
    int32_t Port;                 /* 364: default 34567 */
    int32_t AnalogChan;           /* 368 */
    int32_t DigitalChan;          /* 372 */
    int32_t AlarmInputChan;       /* 376 */
    int32_t AlarmChan;            /* 380: alarm outputs */
    int32_t Status;               /* 384: 1+ online, 0 offline, negative an error code */
    int32_t LoginType;            /* 388: 0 address, 2 serial, 4 UUID, 5 address:port */
    int32_t LoginHandle;          /* 392: above 0 while logged in */
    int32_t DeviceType;           /* 396: default 2 */
    int32_t Vendor;               /* 400: 0,8,9,10 maker; 1 ONVIF; 2 Hikvision; 3 Dahua */
    int32_t ConnectType;          /* 404 */
    int32_t CloudAccount;         /* 408: 1 for devices of a cloud account */
    int32_t LoginHandle2;         /* 412: stream log-ins of the schedule program */
    int32_t LoginHandle3;         /* 416 */
    int32_t UpgradeHandle;        /* 420: separate log-in of a firmware upgrade */
    int32_t SupportNetDetect;     /* 424 */
    int32_t SupportMultiLensJoin; /* 428 */
    int32_t StatusBlock;          /* 432: handle of the library's 232-byte block of this device */
    char DeviceInfoText[64];      /* 436 */
    uint8_t TwoLens[64];          /* 500: one flag per channel */
    uint8_t Flip[64];             /* 564 */
    uint8_t Mirror[64];           /* 628 */
    int32_t RefCount;             /* 692: references of the status block, 1 when created */
    uint8_t Released;             /* 696 */
    uint8_t Reserved697[3];
} Tesra_DeviceInfo;

/* One device found by a LAN search, 556 bytes. */
typedef struct Tesra_LanDeviceInfo {
    char HostName[64];   /* 0 */
    char IP[16];         /* 64 */
    char Submask[16];    /* 80 */
    char Gateway[16];    /* 96 */
    char SerialNo[64];   /* 112 */
    char MAC[32];        /* 176 */
    int32_t TcpPort;     /* 208: default 34567 */
    int32_t Ext212[7];   /* 212..239: further values of the search answer */
    uint8_t Ext240[4];   /* 240 */
    int32_t Vendor;      /* 244: as Tesra_DeviceInfo::Vendor */
    int32_t DeviceKind;  /* 248 */
    int32_t Ext252;      /* 252 */
    char Text256[32];    /* 256 */
    char Text288[32];    /* 288 */
    char Ext320[8];      /* 320 */
    char Text328[8];     /* 328 */
    char Text336[10];    /* 336 */
    char Ext346[40];     /* 346 */
    char Text386[8];     /* 386 */
    char Text394[128];   /* 394 */
    char Ext522[2];      /* 522 */
    char Text524[32];    /* 524 */
} Tesra_LanDeviceInfo;

/* A network change without log-in, 720 bytes: the device as the LAN search
 * found it, carrying the new IP, mask and gateway texts (and TCP port). */
typedef struct Tesra_ModifyIPInfo {
    Tesra_LanDeviceInfo lanDevInfo; /* 0 */
    char userName[64];              /* 556: the device's user */
    char password[64];              /* 620 */
    char localMac[32];              /* 684: MAC of the local interface */
    int32_t flag;                   /* 716: always 1 */
} Tesra_ModifyIPInfo;

typedef struct Tesra_DeviceGroupInfo {
    int32_t ID;
    char Name[64];
} Tesra_DeviceGroupInfo;

typedef struct Tesra_TourGroupInfo {
    int32_t ID;
    char Name[64];
} Tesra_TourGroupInfo;

/* A client user, 144 bytes. */
typedef struct Tesra_UserInfo {
    int32_t ID;         /* 0 */
    char Name[64];      /* 4 */
    char Password[64];  /* 68 */
    int32_t AccountType; /* 132: 0 local, 1 cloud (not stored) */
    int32_t Type;       /* 136: 0 the built-in administrator, 1 added users */
    int32_t Right;      /* 140: right bits, see TESRA_RIGHT_* */
} Tesra_UserInfo;

#define TESRA_RIGHT_MONITOR (1 << 0)
#define TESRA_RIGHT_PLAYBACK (1 << 1)
#define TESRA_RIGHT_PTZ (1 << 2)
#define TESRA_RIGHT_DEVICE_CONFIG (1 << 3)
#define TESRA_RIGHT_DEVICE_MANAGE (1 << 4)
#define TESRA_RIGHT_CLIENT_LOG (1 << 5)
#define TESRA_RIGHT_ALARM_CONFIG (1 << 6)
#define TESRA_RIGHT_EMAP (1 << 7)
#define TESRA_RIGHT_CLIENT_CONFIG (1 << 8)
#define TESRA_RIGHT_RECORD (1 << 9)

/* One operation or alarm log entry, 376 bytes. */
typedef struct Tesra_LogInfo {
    int32_t LogType;     /* 0: 0 operation, 1 alarm */
    int32_t SubType;     /* 4 */
    int32_t Year;        /* 8 */
    int32_t Month;       /* 12 */
    int32_t Day;         /* 16 */
    int32_t DateExt;     /* 20 */
    int32_t Hour;        /* 24 */
    int32_t Minute;      /* 28 */
    int32_t Second;      /* 32 */
    int32_t TimeExt;     /* 36 */
    int32_t DeviceID;    /* 40 */
    int32_t Channel;     /* 44 */
    char DeviceName[64]; /* 48 */
    int32_t State;       /* 112: -1 for a new alarm */
    char Text[256];      /* 116 */
    int32_t Extra;       /* 372: for alarms the alarm state */
} Tesra_LogInfo;

/* One recording file, 160 bytes. */
typedef struct Tesra_RecordInfo {
    int32_t DeviceID;    /* 0 */
    int32_t Channel;     /* 4 */
    int32_t Ext8;        /* 8 */
    int32_t Stream;      /* 12: 0 main */
    int32_t Ext16;       /* 16 */
    int32_t RecordType;  /* 20: 0 all, 1 I/O alarm, 2 motion, 3 regular, 4 manual, 5 key, 6 analysis, 7..14 pictures */
    int32_t Ext24;       /* 24 */
    int32_t FileSize;    /* 28 */
    int32_t Ext32;       /* 32 */
    char FileName[108];  /* 36 */
    int64_t BeginTime;   /* 144: seconds since 1970 */
    int64_t EndTime;     /* 152 */
} Tesra_RecordInfo;

/* A time range for playback and download by time, 144 bytes. */
typedef struct Tesra_TimeRecordInfo {
    int32_t DeviceID;  /* 0 */
    int32_t Channel;   /* 4 */
    int32_t Ext8[2];   /* 8 */
    int64_t BeginTime; /* 16 */
    int64_t EndTime;   /* 24 */
    char Text[112];    /* 32 */
} Tesra_TimeRecordInfo;

/* One window of a tour or view project, 16 bytes. */
typedef struct Tesra_ProjectWndInfo {
    uint8_t Valid;
    uint8_t Reserved[3];
    int32_t DeviceID;
    int32_t Channel;
    int32_t Stream;
} Tesra_ProjectWndInfo;

/* A tour project, 1104 bytes. */
typedef struct Tesra_ProjectInfo {
    int32_t TourIndex;             /* 0 */
    int32_t GroupID;               /* 4 */
    char Name[64];                 /* 8 */
    int32_t StayTime;              /* 72: seconds per step */
    Tesra_ProjectWndInfo Wnd[64];  /* 76 */
    int32_t WindowMode;            /* 1100 */
} Tesra_ProjectInfo;

/* A view project, 1100 bytes. */
typedef struct Tesra_ViewProjectInfo {
    int32_t ProjectID;             /* 0 */
    char Name[64];                 /* 4 */
    int32_t Reserved68;            /* 68: left 0 */
    int32_t WindowMode;            /* 72: number of windows given at creation */
    Tesra_ProjectWndInfo Wnd[64];  /* 76 */
} Tesra_ViewProjectInfo;

/* A device of the recording schedule, 456 bytes (passed by value). */
typedef struct Tesra_SkedraDeviceInfo {
    int32_t ID;             /* 0 */
    int32_t DeviceID;       /* 4 */
    char Name[64];          /* 8 */
    char Address[64];       /* 72 */
    int32_t Port;           /* 136 */
    char CloudID[64];       /* 140 */
    char MAC[32];           /* 204 */
    char UserName[64];      /* 236 */
    char Password[64];      /* 300 */
    int32_t RecordChannel;  /* 364 */
    char ChannelName[64];   /* 368 */
    int32_t StreamType;     /* 432 */
    int32_t DeviceType;     /* 436 */
    int32_t LoginType;      /* 440 */
    int32_t VendorType;     /* 444 */
    int32_t RecordLen;      /* 448 */
    int32_t AlarmRecordLen; /* 452 */
} Tesra_SkedraDeviceInfo;

/* One recording period of a schedule day: record type, start and end as
 * seconds of the day. */
typedef struct Tesra_SkedraPeriod {
    int32_t RecordType;
    int32_t StartTime;
    int32_t EndTime;
} Tesra_SkedraPeriod;

/* The schedule of one device channel and week day, 88 bytes. */
typedef struct Tesra_SkedraTimeInfo {
    int32_t DeviceID;
    int32_t Channel;
    int32_t WeekDay; /* 0 Sunday */
    int32_t PeriodNum;
    Tesra_SkedraPeriod Period[6];
} Tesra_SkedraTimeInfo;

/* The local recording plan of one window, 28 bytes (the plan is its first 24). */
typedef struct Tesra_WndRecordSchedule {
    int32_t Wnd;          /* 0 */
    uint8_t Enable;       /* 4 */
    uint8_t Reserved5;
    uint16_t DaysOfWeek;  /* 6 */
    int32_t Begin;        /* 8: second of the day */
    int32_t End;          /* 12 */
    uint8_t bDaysWeek;    /* 16 */
    uint8_t bMon;         /* 17 */
    uint8_t bTue;         /* 18 */
    uint8_t bWedn;        /* 19 */
    uint8_t bThur;        /* 20 */
    uint8_t bFri;         /* 21 */
    uint8_t bSat;         /* 22 */
    uint8_t bSun;         /* 23 */
    int32_t Unused;       /* 24 */
} Tesra_WndRecordSchedule;

/* The linkage settings of one alarm type, 304 bytes. */
typedef struct Tesra_AlarmTypeSetting {
    int32_t Type;           /* 0 */
    uint8_t Enable;         /* 4 */
    uint8_t Sound;          /* 5: default 1 */
    uint8_t MaxWnd;         /* 6 */
    uint8_t WndAlarmTip;    /* 7 */
    uint8_t CatchPicEnable; /* 8 */
    uint8_t RecordEnable;   /* 9 */
    uint8_t ShowVideo;      /* 10 */
    uint8_t Unused11;       /* 11 */
    int32_t ShowTime;       /* 12: default 20 */
    int32_t RecordTime;     /* 16: default 20 */
    int32_t CatchPicNum;    /* 20 */
    int32_t IgnoredSecond;  /* 24: default 5 */
    int32_t _nBeginTime;    /* 28: second of the day */
    int32_t _nEndTime;      /* 32: default 86399 */
    int32_t Ext36;          /* 36: copied, not stored */
    int32_t PTZType;        /* 40 */
    int32_t PTZParam;       /* 44 */
    char SoundFile[256];    /* 48 */
} Tesra_AlarmTypeSetting;

#define TESRA_ALARM_TYPE_COUNT 11

/* The alarm settings of one channel, 3356 bytes. */
typedef struct Tesra_AlarmSettingsInfo {
    int32_t DevID;
    int32_t Channel;
    Tesra_AlarmTypeSetting Setting[TESRA_ALARM_TYPE_COUNT];
    int32_t Unused; /* 3352 */
} Tesra_AlarmSettingsInfo;

#pragma pack(pop)

#ifdef __cplusplus
/* Record settings of Tesra_Client_SetRecordSettings. The disk list is a
 * standard container, so hosts and library must share one compiler and
 * standard library. */
struct Tesra_RecordSettingsInfo {
    int32_t ReservedSpace = 0;
    int32_t PackTime = 0;
    uint8_t Cover = 0;
    uint8_t Reserved[3] = {0, 0, 0};
    std::list<std::string> Disks;
};
#endif

TESRA_STATIC_ASSERT(sizeof(Tesra_DeviceInfo) == 700, "Tesra_DeviceInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_DeviceInfo, Port) == 364, "Tesra_DeviceInfo::Port");
TESRA_STATIC_ASSERT(offsetof(Tesra_DeviceInfo, LoginHandle) == 392, "Tesra_DeviceInfo::LoginHandle");
TESRA_STATIC_ASSERT(offsetof(Tesra_DeviceInfo, StatusBlock) == 432, "Tesra_DeviceInfo::StatusBlock");
TESRA_STATIC_ASSERT(offsetof(Tesra_DeviceInfo, RefCount) == 692, "Tesra_DeviceInfo::RefCount");
TESRA_STATIC_ASSERT(sizeof(Tesra_LanDeviceInfo) == 556, "Tesra_LanDeviceInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_LanDeviceInfo, TcpPort) == 208, "Tesra_LanDeviceInfo::TcpPort");
TESRA_STATIC_ASSERT(offsetof(Tesra_LanDeviceInfo, Vendor) == 244, "Tesra_LanDeviceInfo::Vendor");
TESRA_STATIC_ASSERT(offsetof(Tesra_LanDeviceInfo, Text386) == 386, "Tesra_LanDeviceInfo::Text386");
TESRA_STATIC_ASSERT(offsetof(Tesra_LanDeviceInfo, Text524) == 524, "Tesra_LanDeviceInfo::Text524");
TESRA_STATIC_ASSERT(sizeof(Tesra_ModifyIPInfo) == 720, "Tesra_ModifyIPInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_ModifyIPInfo, localMac) == 684, "Tesra_ModifyIPInfo::localMac");
TESRA_STATIC_ASSERT(sizeof(Tesra_DeviceGroupInfo) == 68, "Tesra_DeviceGroupInfo size");
TESRA_STATIC_ASSERT(sizeof(Tesra_TourGroupInfo) == 68, "Tesra_TourGroupInfo size");
TESRA_STATIC_ASSERT(sizeof(Tesra_UserInfo) == 144, "Tesra_UserInfo size");
TESRA_STATIC_ASSERT(sizeof(Tesra_LogInfo) == 376, "Tesra_LogInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_LogInfo, Text) == 116, "Tesra_LogInfo::Text");
TESRA_STATIC_ASSERT(sizeof(Tesra_RecordInfo) == 160, "Tesra_RecordInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_RecordInfo, BeginTime) == 144, "Tesra_RecordInfo::BeginTime");
TESRA_STATIC_ASSERT(sizeof(Tesra_TimeRecordInfo) == 144, "Tesra_TimeRecordInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_TimeRecordInfo, BeginTime) == 16, "Tesra_TimeRecordInfo::BeginTime");
TESRA_STATIC_ASSERT(sizeof(Tesra_ProjectWndInfo) == 16, "Tesra_ProjectWndInfo size");
TESRA_STATIC_ASSERT(sizeof(Tesra_ProjectInfo) == 1104, "Tesra_ProjectInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_ProjectInfo, WindowMode) == 1100, "Tesra_ProjectInfo::WindowMode");
TESRA_STATIC_ASSERT(sizeof(Tesra_ViewProjectInfo) == 1100, "Tesra_ViewProjectInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_ViewProjectInfo, Wnd) == 76, "Tesra_ViewProjectInfo::Wnd");
TESRA_STATIC_ASSERT(sizeof(Tesra_SkedraDeviceInfo) == 456, "Tesra_SkedraDeviceInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_SkedraDeviceInfo, RecordChannel) == 364, "Tesra_SkedraDeviceInfo::RecordChannel");
TESRA_STATIC_ASSERT(sizeof(Tesra_SkedraTimeInfo) == 88, "Tesra_SkedraTimeInfo size");
TESRA_STATIC_ASSERT(sizeof(Tesra_WndRecordSchedule) == 28, "Tesra_WndRecordSchedule size");
TESRA_STATIC_ASSERT(offsetof(Tesra_WndRecordSchedule, DaysOfWeek) == 6, "Tesra_WndRecordSchedule::DaysOfWeek");
TESRA_STATIC_ASSERT(offsetof(Tesra_WndRecordSchedule, bSun) == 23, "Tesra_WndRecordSchedule::bSun");
TESRA_STATIC_ASSERT(sizeof(Tesra_AlarmTypeSetting) == 304, "Tesra_AlarmTypeSetting size");
TESRA_STATIC_ASSERT(offsetof(Tesra_AlarmTypeSetting, SoundFile) == 48, "Tesra_AlarmTypeSetting::SoundFile");
TESRA_STATIC_ASSERT(sizeof(Tesra_AlarmSettingsInfo) == 3356, "Tesra_AlarmSettingsInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_AlarmSettingsInfo, Unused) == 3352, "Tesra_AlarmSettingsInfo::Unused");

/* ---------------------------------------------------------------- defaults */

/* Clears a device record and gives it the defaults hosts and library share:
 * user "admin", port 34567, device type 2, vendor 0, reference count 1. */
static inline void Tesra_InitDeviceInfo(Tesra_DeviceInfo *info)
{
    unsigned char *p = (unsigned char *)info;
    for (size_t i = 0; i < sizeof(*info); ++i)
        p[i] = 0;
    info->UserName[0] = 'a';
    info->UserName[1] = 'd';
    info->UserName[2] = 'm';
    info->UserName[3] = 'i';
    info->UserName[4] = 'n';
    info->Port = TESRA_DEFAULT_PORT;
    info->DeviceType = 2;
    info->Vendor = 0;
    info->RefCount = 1;
}

/* Clears a LAN search entry; its port defaults to 34567. */
static inline void Tesra_InitLanDeviceInfo(Tesra_LanDeviceInfo *info)
{
    unsigned char *p = (unsigned char *)info;
    for (size_t i = 0; i < sizeof(*info); ++i)
        p[i] = 0;
    info->TcpPort = TESRA_DEFAULT_PORT;
}

/* ---------------------------------------------------------------- functions */

#ifdef __cplusplus
extern "C" {
#endif

/* Initialisation. Both return 0, or TESRA_CLIENT_ERROR_IN_CALLBACK when called
 * from inside an event or draw callback (nothing is done then; call them from
 * the host's own code). clientType: 0 Vistrel, 1 Skedra. */
TESRA_API int Tesra_Client_Init(intptr_t reserved, Tesra_MessageCallback callback, intptr_t user, int clientType);
TESRA_API int Tesra_Client_UnInit(void);

/* type 0: draw callback of window group `index` (0..3); types 1 and 2 are
 * kept but never called; any other type stores nothing. Returns 1. */
TESRA_API int Tesra_Client_RegisterAllCallback(int type, int index, void *callback, intptr_t user);

/* Fixed answers kept for the interface's completeness. */
TESRA_API int Tesra_Client_GetVendorCap(void);
TESRA_API int Tesra_Client_GetPlatformCap(void);
TESRA_API int Tesra_Client_RemoveGroupByName(const char *groupName);
TESRA_API int Tesra_Client_GetCloudDeviceList(void *buffer, int *count);
TESRA_API int Tesra_Client_StartAlarmLink(int value);
TESRA_API int Tesra_Client_StopAlarmLink(void);
TESRA_API int Tesra_Client_UploadAlarm(int value1, int value2);
TESRA_API int Tesra_Client_SaveCaptureInfo(void *info);
TESRA_API int Tesra_Client_QueryCaptureInfo(int v1, int v2, int v3, int v4, int v5, int v6);
TESRA_API int Tesra_Client_QureyLocalRecordByWnd(int wnd, int64_t beginTime, int64_t endTime, int recordType,
                                                 Tesra_RecordInfo *records, int *count);
TESRA_API int Tesra_Client_QureyDeviceRecordByWnd(int wnd, int64_t beginTime, int64_t endTime, int recordType,
                                                  Tesra_RecordInfo *records, int *count);
TESRA_API int Tesra_Client_QureyDeviceRecordByChannel(int deviceId, int channel, int64_t beginTime, int64_t endTime,
                                                      int recordType, Tesra_RecordInfo *records, int *count);
TESRA_API int Tesra_Client_AddDeviceToUser(const char *userName, int deviceId);
TESRA_API int Tesra_Client_RemoveDeviceFromUser(const char *userName, int deviceId);
TESRA_API int Tesra_Client_GetAlarmArmConfig(int v1, int v2, int v3, int v4);
TESRA_API int Tesra_Client_SetAlarmArmConfig(int v1, int v2, int v3, int v4);
TESRA_API int Tesra_Client_TestIP(const char *address);
TESRA_API int Tesra_Client_WriteLocalLogInfo(Tesra_LogInfo info);

/* Play windows. `hwnd` is the address of the host's QWidget. kind: 0 live, 1 playback. */
TESRA_API int Tesra_Client_CreatePlayWindow(int wnd, uintptr_t hwnd, int kind);
TESRA_API bool Tesra_Client_IsWindowPlaying(int wnd);
TESRA_API int Tesra_Client_GetWndChannelInfo(int wnd, int *deviceId, int *channel);
TESRA_API int Tesra_Client_GetPlayStatus(int wnd, int *playKind);
TESRA_API int Tesra_Client_GetPlaySpeed(int wnd);

#ifdef __cplusplus
}
#endif

#endif /* TESRALINK_H */
