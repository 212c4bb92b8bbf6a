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
/* The last local user holding the client-configuration right cannot be
 * removed, nor lose that right: nobody could manage the users any more. */
#define TESRA_CLIENT_ERROR_LAST_ADMIN (-45)
/* A local recording ended because its file could not be written (the disk is
 * full), or is gone (its folder was removed), or could not be made at all (a
 * folder that cannot be written): the file keeps the frames written up to
 * then, where it is still there. */
#define TESRA_CLIENT_ERROR_RECORD_WRITE (-46)
/* A recording, picture or download refused: its folder is empty (none set or chosen yet). */
#define TESRA_CLIENT_ERROR_NO_FOLDER (-47)
/* A store the call needs (users.db, devices.db) is damaged: the file was kept
 * aside as "<file>.damaged-<time>" and is not made again on its own; the
 * error log names what was found. */
#define TESRA_CLIENT_ERROR_STORE_DAMAGED (-48)
/* A store the call needs (users.db, devices.db) was held locked by another
 * program for longer than the library waits when it was opened: the file is
 * left as it is, and the store opens it at the next start of the library (a
 * log-in tries users.db again). The error log names the file. Also the answer
 * of a call guarded by a right while users.db cannot be read (another program
 * holds it past that wait), which no right read earlier answers, and of a
 * change of users that cannot take users.db: nothing changes. */
#define TESRA_CLIENT_ERROR_STORE_BUSY (-49)
/* A setting that could not be saved: its file cannot be written (its disk is
 * full or refuses it); a warning line names the file and the reason. The
 * setting is in force for this run, but the next start has the one saved
 * before. */
#define TESRA_CLIENT_ERROR_NOT_SAVED (-50)
/* A user's password longer than TESRA_USER_PASSWORD_MAX bytes: the user
 * record cannot carry it whole, so it is refused rather than cut. */
#define TESRA_CLIENT_ERROR_PASSWORD_TOO_LONG (-51)
/* A user name that cannot be one: empty, longer than 63 bytes (never cut), or
 * no folder name the disk of the application folder takes: "/", "\\", "..",
 * a leading ".", a control character, or a character that disk refuses (exFAT
 * and FAT refuse : ? " < > | *). */
#define TESRA_CLIENT_ERROR_USER_NAME_INVALID (-52)
/* From the add-device functions: the table is full (1000 devices). As a
 * device result: success that takes effect after the device reboots. */
#define TESRA_CLIENT_ERROR_DEVICE_FULL_OR_REBOOT (-100)
#define TESRA_CLIENT_ERROR_ILLEGAL_CARD (-128)

/* ---------------------------------------------------------------- values */

#define TESRA_MAX_LIVE_WND 256 /* live windows 0..255, 64 per live page */
#define TESRA_WND_PER_PAGE 64
#define TESRA_FIRST_PLAYBACK_WND 256
#define TESRA_DEFAULT_PORT 34567
#define TESRA_MAX_DEVICES 1000 /* every add refuses with -100 from here on */
/* A path buffer of Tesra_Client_RecordPath and Tesra_Client_AlarmRecordPath
 * in get mode: the path is copied with at most TESRA_PATH_SIZE - 1 bytes. */
#define TESRA_PATH_SIZE 512
#define TESRA_MAX_SKEDRA_DEVICES 36
/* The update-check buffer of Tesra_Client_CheckRilmor. */
#define TESRA_UPDATE_INFO_SIZE 1184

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
typedef void (*Tesra_MessageCallback)(
    int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6, intptr_t user);

/* Event types (the callback's `type`). Each type's sub-types follow; the
 * values are listed in order from v1, a value not listed is 0. */
#define TESRA_EVENT_DEVICE 1 /* devices: state, records, control and log results */
#define TESRA_EVENT_STREAM 2 /* live streams of a device channel */
#define TESRA_EVENT_WINDOW 3 /* windows: video, pictures, recording, playback, tours */
#define TESRA_EVENT_CONFIG 4 /* device configuration results, upgrade progress */
#define TESRA_EVENT_TEXT 7 /* texts for the operator */
#define TESRA_EVENT_ALARM 8 /* device alarms; the sub-type is the alarm type */

/* TESRA_EVENT_DEVICE sub-types. */
#define TESRA_DEVICE_CHANGED 1 /* device, 0, 1: read the record again */
#define TESRA_DEVICE_LOGIN_STATE 3 /* device, 0, state (>= 1 online, 0 offline, < 0 error) */
#define TESRA_DEVICE_OFFLINE 4 /* device: went offline, its windows close */
#define TESRA_DEVICE_TALK_OPENED 5 /* device, channel, result */
#define TESRA_DEVICE_TALK_CLOSED 6 /* device, channel, result */
#define TESRA_DEVICE_REBOOTED 7 /* device, 0, result */
#define TESRA_DEVICE_CONTROL_RESULT 8 /* device, 0, result */
#define TESRA_DEVICE_CLOCK_SYNCED 9 /* device, 0, result */
#define TESRA_DEVICE_LOG_ENTRY 10 /* device, 0, page entries, Tesra_LogInfo */
#define TESRA_DEVICE_LOG_PAGING 11 /* device, previous page (1/0), next page (1/0) */
#define TESRA_DEVICE_RECORD_FOUND 12 /* device, channel, result, Tesra_RecordInfo or 0 */
#define TESRA_DEVICE_LOCAL_RECORD_STARTED 13 /* device, channel, window */
#define TESRA_DEVICE_LOCAL_RECORD_STOPPED 14 /* device, channel, -1 */
#define TESRA_DEVICE_ADDRESS_FOUND 15 /* device, 0, result */
#define TESRA_DEVICE_ADDRESS_CHANGED 16 /* device, 0, result */
#define TESRA_DEVICE_LOG_CLEARED 17 /* device, 0, result */
/* A logged-in device whose alarms cannot be had while it stays online: its
 * event service refuses the account, is not found or fails (for an ONVIF
 * camera, its alarm subscription stayed lost for some seconds), or keeps
 * failing and coming back (a loss soon after the last one, however short:
 * told at once, as unsteady, and back only once its alarms came a while
 * without a loss). status: the HTTP status the event service answered (401,
 * 404, ...), 0 for none; text: the cause, as the library's log line names
 * it. Told once per such loss or unsteady spell; a log-in of the device
 * again tells it again while it is still so. */
#define TESRA_DEVICE_ALARMS_LOST 18 /* device, 0, status, text */
/* The device's alarms come again after TESRA_DEVICE_ALARMS_LOST. */
#define TESRA_DEVICE_ALARMS_BACK 19 /* device */

/* TESRA_EVENT_STREAM sub-types. */
#define TESRA_STREAM_OPENED 0 /* device, channel, stream, 0, 0, result */
#define TESRA_STREAM_CLOSED 1 /* device, channel, window */
#define TESRA_STREAM_DEVICE_LOST 3 /* device, channel, window, 0, 0, stream */
/* The window's stream ended or brought nothing for a few seconds while its
 * device stays logged in: the window stays, the library opens the stream
 * again after growing pauses, and TESRA_STREAM_OPENED with
 * TESRA_WINDOW_LIVE_SHOWN follow once it plays. Once per loss. */
#define TESRA_STREAM_SUB_LOST 4 /* device, channel, window, 0, 0, stream */

/* TESRA_EVENT_WINDOW sub-types. */
#define TESRA_WINDOW_LIVE_SHOWN 0 /* device, channel, window, 0, 0, result */
#define TESRA_WINDOW_CLOSED 1 /* device, channel, window, 0, 0, result */
#define TESRA_WINDOW_CAPTURED 2 /* device, channel, window, path, 0, capture kind */
#define TESRA_WINDOW_RECORD_STARTED 3 /* device, channel, window, recording flag */
/* result: 1 stopped on request; from a recording the library ended on its
 * own, TESRA_CLIENT_ERROR_RECORD_WRITE or TESRA_CLIENT_ERROR_CHANNEL_OFFLINE
 * (its stream was lost), which the window's next StopManualRecord answers. */
#define TESRA_WINDOW_RECORD_STOPPED 4 /* device, channel, window, result */
#define TESRA_WINDOW_RESOLUTION 7 /* window, width, height */
#define TESRA_WINDOW_PLAYBACK_OPENED 8 /* device, channel, window */
#define TESRA_WINDOW_PLAYBACK_CLOSED 9 /* device, channel, window */
#define TESRA_WINDOW_FILE_DOWNLOAD 10 /* state of a record-file download */
#define TESRA_WINDOW_TIME_DOWNLOAD 11 /* state of a download by time */
#define TESRA_WINDOW_FILE_DOWNLOAD_ENDED 12 /* device, channel, -1 refused / -2 stopped, entry */
#define TESRA_WINDOW_TIME_DOWNLOAD_ENDED 13 /* device, channel, -1 refused / -2 stopped, text */
#define TESRA_WINDOW_LOCAL_PAUSED 14 /* device, channel, paused */
#define TESRA_WINDOW_PLAYBACK_STATE 15 /* device, channel, stopped, 0, window, source */
#define TESRA_WINDOW_PLAYBACK_SPEED 16 /* device, channel, speed, 0, 0, source */
#define TESRA_WINDOW_LAYOUT 17 /* 0, 0, window mode */
#define TESRA_WINDOW_PTZ_RESULT 18 /* device, channel, command, success */
#define TESRA_WINDOW_SOUND 19 /* device, channel, state, -1 */
#define TESRA_WINDOW_COLOR_SET 20 /* device, channel, -1 */
#define TESRA_WINDOW_USER_DATA_LOADED 21 /* -1, -1, -1 */
#define TESRA_WINDOW_VIEW_REMOVED 22 /* -1, -1, -1, Tesra_ViewProjectInfo */
#define TESRA_WINDOW_CONVERTED 26 /* 0, 0, 0, path of the converted file, 0, 0 converted / -1 failed */
#define TESRA_WINDOW_PROPORTION 27 /* device, flag, window */
#define TESRA_WINDOW_CHANNEL_LIMIT 28 /* device, channel, window */
#define TESRA_WINDOW_LIVE_FAILED 29 /* device, channel, result */
#define TESRA_WINDOW_PLAYBACK_RECORD_STARTED 30 /* device, channel, window, recording flag */
#define TESRA_WINDOW_VIDEO_PICTURE 23 /* device, channel: a picture of the channel with its length */
#define TESRA_WINDOW_PLATE_PICTURE 24 /* device, channel: a plate picture for the windows showing it */
#define TESRA_WINDOW_PLAYBACK_RECORD_STOPPED 31 /* device, channel, window, result */
/* Room for local recording by schedule and plan: state 1 when no recording
 * disk takes a new recording: none has room beyond the reserve, so every such
 * recording stopped and none starts; or each has some, but none the margin
 * beyond it that a new recording needs (1 GiB, a tenth of a smaller disk),
 * and overwriting cannot give one that margin, so none starts (those running
 * go on; the log says why for each disk). State 0 when a disk takes
 * recordings again and recording resumes. Each change is told once. With
 * state 1, v4 is 1 in the second case (only the margin lacks), else 0. */
#define TESRA_WINDOW_RECORD_DISK_ROOM 32 /* 0, 0, state, margin only */

/* TESRA_EVENT_CONFIG sub-types. */
#define TESRA_CONFIG_READ 0 /* device, channel, command, record, length, result */
#define TESRA_CONFIG_SAVED 1 /* device, channel, command, result (, name, length) */
#define TESRA_CONFIG_STREAM_RATE 2 /* device, channel, command, record, 0, stream */
#define TESRA_CONFIG_ENCODE_RATE 3 /* device, channel, stream, record, 0, result */
#define TESRA_CONFIG_CHANNEL_NAMES 4 /* device, 0, count, record */
#define TESRA_CONFIG_DECODER_STATUS 5 /* device, 0, count, record */
#define TESRA_CONFIG_FISHEYE 6 /* device, value, value, 0, 0, enabled */
#define TESRA_CONFIG_OEM_STATUS 7 /* device, -1, result */
#define TESRA_CONFIG_READ_BY_FUNCTION 8 /* device, channel, function, 0, 0, result */
#define TESRA_CONFIG_SAVED_BY_FUNCTION 9 /* device, channel, function, 0, 0, result */
#define TESRA_CONFIG_UPGRADE 10 /* upgrade progress */

/* TESRA_EVENT_TEXT sub-types. */
#define TESRA_TEXT_DATABASE_ERROR 0 /* 0, 0, 0, the database's error message */
#define TESRA_TEXT_FOR_OPERATOR 1 /* 0, 0, 0, a text for the operator */
/* The recording index (storage.db) refuses rows (its disk is full, or another
 * program holds it): rows are kept in memory from now on, until it takes
 * writes again. Raised once per such loss. */
#define TESRA_TEXT_RECORDS_HELD 2 /* 0, 0, 0, the database's error message */
/* The index takes writes again: every kept row is filed. */
#define TESRA_TEXT_RECORDS_FILED 3 /* 0, 0, rows filed */
/* A recording disk has no room beyond the reserve, and overwriting cannot
 * give it any: deleting every recording of this account that the overwrite
 * may take would not, as other files fill it. v3 counts the recordings in
 * its record folders that this account does not own, as the index and the
 * recordings' tags agree (other accounts', machines', installations' or
 * systems', or without a tag and not in the index), which it never deletes;
 * v5 says what fills the disk (whose those recordings are as far as their
 * tags tell: account, machine, installation, days and size; or that the
 * recordings being made need more than the disk holds beyond its reserve);
 * v6 counts those another owner tagged, which
 * Tesra_Client_TakeOthersRecordings can take or delete. Nothing is deleted
 * there; told once per disk until no disk is short of room. */
#define TESRA_TEXT_RECORD_DISK_UNFREED 4 /* 0, 0, recordings not this account's, the disk folder, text, tagged */
/* Recordings found on disk are being filed into the index: when it opens
 * (those of this account without a row; all of them when it was made
 * anew from the disks) and when a record path is set. State 1 when the
 * filing begins: until it ends a local search may list only some of them;
 * state 0 when it has ended, with the number of recordings it filed. Each
 * beginning is followed by one end. */
#define TESRA_TEXT_RECORDS_FILING 5 /* 0, 0, state, recordings filed */

/* TESRA_EVENT_ALARM sub-types: the alarm type. Values: device, channel,
 * time (seconds since 1970), state. */
#define TESRA_ALARM_VIDEO_LOSS 0
#define TESRA_ALARM_EXTERNAL_INPUT 1
#define TESRA_ALARM_MOTION 2
#define TESRA_ALARM_VIDEO_ANALYSIS 3
#define TESRA_ALARM_BLIND 4
#define TESRA_ALARM_DISK_FULL 5
#define TESRA_ALARM_DISK_ERROR 6
#define TESRA_ALARM_BLUR 7
#define TESRA_ALARM_HUMAN 8
#define TESRA_ALARM_FACE 9

/* Draw callback of one group of 64 live windows, called on the player's display
 * thread for every drawn picture of windows 0..255. `dc` is a QPainter* over
 * the frame; `hwnd` is the host's QWidget address given at registration.
 * Tesra_Client_Init and Tesra_Client_UnInit refuse inside it as well. */
typedef void (*Tesra_DrawCallback)(
    int wnd, void *dc, uintptr_t hwnd, int width, int height, int frameRate, int bitRateKbps, intptr_t user);

/* Play position of a playback or download: window, position in thousandths
 * (-1 when the file ended or the window stopped), play time, user value. */
typedef void (*Tesra_PlayPosCallback)(int wnd, int position, int64_t playTime, intptr_t user);

/* One buffer of local microphone capture (Tesra_CLient_OpenAudioRecord). */
typedef void (*Tesra_AudioCaptureCallback)(const char *data, int length, intptr_t user);

/* One entry of a device log export, or the end of the export. */
struct Tesra_LogInfo;
typedef void (*Tesra_LogExportCallback)(const struct Tesra_LogInfo *entry, int countOrMarker, intptr_t user);

/* ---------------------------------------------------------------- records */

#pragma pack(push, 4)

/* One device, 700 bytes. Fields from Status on are kept by the library at run
 * time; hosts pass them back unchanged. */
typedef struct Tesra_DeviceInfo
{
    int32_t DeviceID; /* 0: row id of the device table */
    int32_t GroupID; /* 4 */
    char Name[64]; /* 8 */
    char Address[64]; /* 72: IP address or host name */
    char UserName[64]; /* 136: default "admin" */
    char Password[64]; /* 200: plain here, enciphered in the store */
    char MAC[32]; /* 264 */
    char CloudID[64]; /* 296: serial number for cloud calls */
    int32_t LinkFlag; /* 360: 0 after a cloud-serial log-in refused as unlinked, else 1 */
    int32_t Port; /* 364: default 34567 */
    int32_t AnalogChan; /* 368 */
    int32_t DigitalChan; /* 372 */
    int32_t AlarmInputChan; /* 376 */
    int32_t AlarmChan; /* 380: alarm outputs */
    int32_t Status; /* 384: 1+ online, 0 offline, negative an error code */
    int32_t LoginType; /* 388: 0 address, 2 serial, 4 UUID, 5 address:port */
    int32_t LoginHandle; /* 392: above 0 while logged in */
    int32_t DeviceType; /* 396: default 2 */
    int32_t Vendor; /* 400: 0,8,9,10 maker; 1 ONVIF; 2 Hikvision; 3 Dahua */
    int32_t ConnectType; /* 404 */
    int32_t CloudAccount; /* 408: 1 for devices of a cloud account */
    int32_t LoginHandle2; /* 412: stream log-ins of the schedule program */
    int32_t LoginHandle3; /* 416 */
    int32_t UpgradeHandle; /* 420: separate log-in of a firmware upgrade */
    int32_t SupportNetDetect; /* 424 */
    int32_t SupportMultiLensJoin; /* 428 */
    int32_t StatusBlock; /* 432: handle of the library's 232-byte block of this device */
    char DeviceInfoText[64]; /* 436 */
    uint8_t TwoLens[64]; /* 500: one flag per channel */
    uint8_t Flip[64]; /* 564 */
    uint8_t Mirror[64]; /* 628 */
    int32_t RefCount; /* 692: references of the status block, 1 when created */
    uint8_t Released; /* 696 */
    uint8_t Reserved697[3];
} Tesra_DeviceInfo;

/* One device found by a LAN search, 556 bytes. */
typedef struct Tesra_LanDeviceInfo
{
    char HostName[64]; /* 0: the name the device gave, its bytes as sent; NUL-padded, or the first 64 bytes of a
                          name of 64 bytes or more, without a terminator */
    char IP[16]; /* 64 */
    char Submask[16]; /* 80 */
    char Gateway[16]; /* 96 */
    char SerialNo[64]; /* 112 */
    char MAC[32]; /* 176 */
    int32_t TcpPort; /* 208: default 34567 */
    int32_t Ext212[7]; /* 212..239: further values of the search answer */
    uint8_t Ext240[4]; /* 240 */
    int32_t Vendor; /* 244: as Tesra_DeviceInfo::Vendor */
    int32_t DeviceKind; /* 248 */
    int32_t Ext252; /* 252 */
    char Text256[32]; /* 256 */
    char Text288[32]; /* 288 */
    char Ext320[8]; /* 320 */
    char Text328[8]; /* 328 */
    char Text336[10]; /* 336 */
    char Ext346[40]; /* 346 */
    char Text386[8]; /* 386 */
    char Text394[128]; /* 394 */
    char Ext522[2]; /* 522 */
    char Text524[32]; /* 524 */
} Tesra_LanDeviceInfo;

/* A network change without log-in, 720 bytes: the device as the LAN search
 * found it, carrying the new IP, mask and gateway texts (and TCP port). */
typedef struct Tesra_ModifyIPInfo
{
    Tesra_LanDeviceInfo lanDevInfo; /* 0 */
    char userName[64]; /* 556: the device's user */
    char password[64]; /* 620 */
    char localMac[32]; /* 684: MAC of the local interface */
    int32_t flag; /* 716: always 1 */
} Tesra_ModifyIPInfo;

/* The host's copy of a device's 232-byte status block (the library keeps the
 * block itself; Tesra_DeviceInfo::StatusBlock is only its handle). Filled for
 * the maker's devices by Tesra_Client_GetOemDeviceStatusInfo. */
typedef struct Tesra_DeviceStatusDisk
{
    uint8_t Present; /* 0: non-zero when the disk is there */
    uint8_t Reserved1[3];
    int32_t TotalMB; /* 4 */
    int32_t FreeMB; /* 8 */
} Tesra_DeviceStatusDisk;

typedef struct Tesra_DeviceStatusInfo
{
    int32_t ConnectCount; /* 0 */
    int32_t Reserved4; /* 4 */
    Tesra_DeviceStatusDisk Disks[8]; /* 8 */
    uint8_t RecordState[64]; /* 104: one per channel, 1+ while recording */
    char Version[64]; /* 168: empty until a status arrived */
} Tesra_DeviceStatusInfo;

typedef struct Tesra_DeviceGroupInfo
{
    int32_t ID;
    char Name[64];
} Tesra_DeviceGroupInfo;

typedef struct Tesra_TourGroupInfo
{
    int32_t ID;
    char Name[64];
} Tesra_TourGroupInfo;

/* A client user, 144 bytes. */
typedef struct Tesra_UserInfo
{
    int32_t ID; /* 0 */
    char Name[64]; /* 4 */
    char Password[64]; /* 68 */
    int32_t AccountType; /* 132: 0 local, 1 cloud (not stored) */
    int32_t Type; /* 136: 0 the built-in administrator, 1 added users */
    int32_t Right; /* 140: right bits, see TESRA_RIGHT_* */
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
typedef struct Tesra_LogInfo
{
    int32_t LogType; /* 0: 0 operation, 1 alarm */
    int32_t SubType; /* 4 */
    int32_t Year; /* 8 */
    int32_t Month; /* 12 */
    int32_t Day; /* 16 */
    int32_t DateExt; /* 20 */
    int32_t Hour; /* 24 */
    int32_t Minute; /* 28 */
    int32_t Second; /* 32 */
    int32_t TimeExt; /* 36 */
    int32_t DeviceID; /* 40 */
    int32_t Channel; /* 44 */
    char DeviceName[64]; /* 48 */
    int32_t State; /* 112: -1 for a new alarm */
    char Text[256]; /* 116 */
    int32_t Extra; /* 372: for alarms the alarm state */
} Tesra_LogInfo;

/* One recording file, 160 bytes. */
typedef struct Tesra_RecordInfo
{
    int32_t DeviceID; /* 0 */
    int32_t Channel; /* 4 */
    int32_t Ext8; /* 8 */
    int32_t Stream; /* 12: 0 main */
    int32_t Ext16; /* 16 */
    int32_t RecordType; /* 20: 0 all, 1 I/O alarm, 2 motion, 3 regular, 4 manual, 5 key, 6 analysis, 7..14 pictures */
    int32_t Ext24; /* 24 */
    int32_t FileSize; /* 28 */
    int32_t Ext32; /* 32 */
    char FileName[108]; /* 36 */
    int64_t BeginTime; /* 144: seconds since 1970 */
    int64_t EndTime; /* 152 */
} Tesra_RecordInfo;

/* A time range for playback and download by time, 144 bytes. */
typedef struct Tesra_TimeRecordInfo
{
    int32_t DeviceID; /* 0 */
    int32_t Channel; /* 4 */
    int32_t Ext8[2]; /* 8 */
    int64_t BeginTime; /* 16 */
    int64_t EndTime; /* 24 */
    char Text[112]; /* 32 */
} Tesra_TimeRecordInfo;

/* One window of a tour or view project, 16 bytes. */
typedef struct Tesra_ProjectWndInfo
{
    uint8_t Valid;
    uint8_t Reserved[3];
    int32_t DeviceID;
    int32_t Channel;
    int32_t Stream;
} Tesra_ProjectWndInfo;

/* A tour project, 1104 bytes. */
typedef struct Tesra_ProjectInfo
{
    int32_t TourIndex; /* 0 */
    int32_t GroupID; /* 4 */
    char Name[64]; /* 8 */
    int32_t StayTime; /* 72: seconds per step */
    Tesra_ProjectWndInfo Wnd[64]; /* 76 */
    int32_t WindowMode; /* 1100 */
} Tesra_ProjectInfo;

/* A view project, 1100 bytes. */
typedef struct Tesra_ViewProjectInfo
{
    int32_t ProjectID; /* 0 */
    char Name[64]; /* 4 */
    int32_t Reserved68; /* 68: left 0 */
    int32_t WindowMode; /* 72: number of windows given at creation */
    Tesra_ProjectWndInfo Wnd[64]; /* 76 */
} Tesra_ViewProjectInfo;

/* A device of the recording schedule, 456 bytes (passed by value). */
typedef struct Tesra_SkedraDeviceInfo
{
    int32_t ID; /* 0 */
    int32_t DeviceID; /* 4 */
    char Name[64]; /* 8 */
    char Address[64]; /* 72 */
    int32_t Port; /* 136 */
    char CloudID[64]; /* 140 */
    char MAC[32]; /* 204 */
    char UserName[64]; /* 236 */
    char Password[64]; /* 300 */
    int32_t RecordChannel; /* 364 */
    char ChannelName[64]; /* 368 */
    int32_t StreamType; /* 432 */
    int32_t DeviceType; /* 436 */
    int32_t LoginType; /* 440 */
    int32_t VendorType; /* 444 */
    int32_t RecordLen; /* 448 */
    int32_t AlarmRecordLen; /* 452 */
} Tesra_SkedraDeviceInfo;

/* One recording period of a schedule day: record type, start and end as
 * seconds of the day. */
typedef struct Tesra_SkedraPeriod
{
    int32_t RecordType;
    int32_t StartTime;
    int32_t EndTime;
} Tesra_SkedraPeriod;

/* The schedule of one device channel and week day, 88 bytes. */
typedef struct Tesra_SkedraTimeInfo
{
    int32_t DeviceID;
    int32_t Channel;
    int32_t WeekDay; /* 0 Sunday */
    int32_t PeriodNum;
    Tesra_SkedraPeriod Period[6];
} Tesra_SkedraTimeInfo;

/* The local recording plan of one window, 28 bytes (the plan is its first 24). */
typedef struct Tesra_WndRecordSchedule
{
    int32_t Wnd; /* 0 */
    uint8_t Enable; /* 4 */
    uint8_t Reserved5;
    uint16_t DaysOfWeek; /* 6 */
    int32_t Begin; /* 8: second of the day */
    int32_t End; /* 12 */
    uint8_t bDaysWeek; /* 16 */
    uint8_t bMon; /* 17 */
    uint8_t bTue; /* 18 */
    uint8_t bWedn; /* 19 */
    uint8_t bThur; /* 20 */
    uint8_t bFri; /* 21 */
    uint8_t bSat; /* 22 */
    uint8_t bSun; /* 23 */
    int32_t Unused; /* 24 */
} Tesra_WndRecordSchedule;

/* The linkage settings of one alarm type, 304 bytes. */
typedef struct Tesra_AlarmTypeSetting
{
    int32_t Type; /* 0 */
    uint8_t Enable; /* 4 */
    uint8_t Sound; /* 5: default 1 */
    uint8_t MaxWnd; /* 6 */
    uint8_t WndAlarmTip; /* 7 */
    uint8_t CatchPicEnable; /* 8 */
    uint8_t RecordEnable; /* 9 */
    uint8_t ShowVideo; /* 10 */
    uint8_t Unused11; /* 11 */
    int32_t ShowTime; /* 12: default 20 */
    int32_t RecordTime; /* 16: default 20 */
    int32_t CatchPicNum; /* 20 */
    int32_t IgnoredSecond; /* 24: default 5 */
    int32_t _nBeginTime; /* 28: second of the day */
    int32_t _nEndTime; /* 32: default 86399 */
    int32_t Ext36; /* 36: copied, not stored */
    int32_t PTZType; /* 40 */
    int32_t PTZParam; /* 44 */
    char SoundFile[256]; /* 48 */
} Tesra_AlarmTypeSetting;

#define TESRA_ALARM_TYPE_COUNT 11

/* The alarm settings of one channel, 3356 bytes. */
typedef struct Tesra_AlarmSettingsInfo
{
    int32_t DevID;
    int32_t Channel;
    Tesra_AlarmTypeSetting Setting[TESRA_ALARM_TYPE_COUNT];
    int32_t Unused; /* 3352 */
} Tesra_AlarmSettingsInfo;

/* A caller's frame of AddPrivateHead and AddPrivateHead1, 52 bytes (the data
 * pointer at 4 is 8 bytes wide here, so every later field keeps its offset). */
typedef struct PrivateFrameInfo
{
    int32_t Reserved0; /* 0 */
    const unsigned char *Data; /* 4 */
    int32_t Year; /* 12 */
    int32_t Month; /* 16 */
    int32_t Day; /* 20 */
    int32_t Hour; /* 24 */
    int32_t Minute; /* 28 */
    int32_t Second; /* 32 */
    int32_t Reserved36;
    int32_t Reserved40;
    int32_t FrameRate; /* 44 */
    uint16_t Width; /* 48 */
    uint16_t Height; /* 50 */
} PrivateFrameInfo;

#pragma pack(pop)

/* One face of a face-recognition alarm: its rectangle, pose, attributes,
 * the 6 key points and the 68 outline points (X then Y of each), 668 bytes. */
typedef struct Tesra_AIFaceInfo_CV_Face
{
    int32_t rectLeft; /* word 0 */
    int32_t rectTop;
    int32_t rectRight;
    int32_t rectBottom;
    float rectScore; /* 4 */
    int32_t pointsCount; /* 5 */
    int32_t yaw;
    int32_t pitch;
    int32_t roll;
    int32_t eyeDist;
    int32_t faceId; /* 10 */
    int32_t glasses;
    int32_t male;
    int32_t smiling;
    int32_t hat;
    int32_t age; /* 15 */
    int32_t glassesCount;
    int32_t maleCount; /* 17 */
    float points[12]; /* 18 */
    float wholePoints[136]; /* 30 */
    float score; /* 166 */
} Tesra_AIFaceInfo_CV_Face;
TESRA_STATIC_ASSERT(sizeof(Tesra_AIFaceInfo_CV_Face) == 167 * 4, "Tesra_AIFaceInfo_CV_Face size");

#ifdef __cplusplus
/* Record settings of Tesra_Client_SetRecordSettings. The disk list is a
 * standard container, so hosts and library must share one compiler and
 * standard library. */
struct Tesra_RecordSettingsInfo
{
    int32_t ReservedSpace = 0;
    int32_t PackTime = 0;
    uint8_t Cover = 0;
    uint8_t Reserved[3] = { 0, 0, 0 };
    std::list<std::string> Disks;
};
#endif

TESRA_STATIC_ASSERT(sizeof(Tesra_DeviceInfo) == 700, "Tesra_DeviceInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_DeviceInfo, Port) == 364, "Tesra_DeviceInfo::Port");
TESRA_STATIC_ASSERT(offsetof(Tesra_DeviceInfo, LoginHandle) == 392, "Tesra_DeviceInfo::LoginHandle");
TESRA_STATIC_ASSERT(offsetof(Tesra_DeviceInfo, StatusBlock) == 432, "Tesra_DeviceInfo::StatusBlock");
TESRA_STATIC_ASSERT(sizeof(void *) != 8 || sizeof(PrivateFrameInfo) == 52, "PrivateFrameInfo is 52 bytes");
TESRA_STATIC_ASSERT(sizeof(void *) != 8 || offsetof(PrivateFrameInfo, Year) == 12, "PrivateFrameInfo::Year");
TESRA_STATIC_ASSERT(offsetof(PrivateFrameInfo, FrameRate) == 44 || sizeof(void *) != 8, "PrivateFrameInfo::FrameRate");
TESRA_STATIC_ASSERT(offsetof(PrivateFrameInfo, Width) == 48 || sizeof(void *) != 8, "PrivateFrameInfo::Width");
TESRA_STATIC_ASSERT(offsetof(Tesra_DeviceInfo, RefCount) == 692, "Tesra_DeviceInfo::RefCount");
TESRA_STATIC_ASSERT(sizeof(Tesra_LanDeviceInfo) == 556, "Tesra_LanDeviceInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_LanDeviceInfo, TcpPort) == 208, "Tesra_LanDeviceInfo::TcpPort");
TESRA_STATIC_ASSERT(offsetof(Tesra_LanDeviceInfo, Vendor) == 244, "Tesra_LanDeviceInfo::Vendor");
TESRA_STATIC_ASSERT(offsetof(Tesra_LanDeviceInfo, Text386) == 386, "Tesra_LanDeviceInfo::Text386");
TESRA_STATIC_ASSERT(offsetof(Tesra_LanDeviceInfo, Text524) == 524, "Tesra_LanDeviceInfo::Text524");
TESRA_STATIC_ASSERT(sizeof(Tesra_ModifyIPInfo) == 720, "Tesra_ModifyIPInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_ModifyIPInfo, localMac) == 684, "Tesra_ModifyIPInfo::localMac");
TESRA_STATIC_ASSERT(sizeof(Tesra_DeviceGroupInfo) == 68, "Tesra_DeviceGroupInfo size");
TESRA_STATIC_ASSERT(sizeof(Tesra_DeviceStatusInfo) == 232, "Tesra_DeviceStatusInfo size");
TESRA_STATIC_ASSERT(offsetof(Tesra_DeviceStatusInfo, RecordState) == 104, "Tesra_DeviceStatusInfo::RecordState");
TESRA_STATIC_ASSERT(offsetof(Tesra_DeviceStatusInfo, Version) == 168, "Tesra_DeviceStatusInfo::Version");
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

/* The request of configuration commands 357 (read a named item) and 358
 * (write one), which reach a device by IP and port without a log-in. The
 * library reads the record and the JsonText buffer on its own thread after
 * the call returned: both stay untouched until the answer event. 80 bytes on
 * a 32-bit build, 88 here (JsonText is pointer-sized); pass sizeof. */
typedef struct Tesra_ConfigWithoutLoginInfo
{
    uint8_t ParseAnswer; /* 0: non-zero reads "Ret" (writes) or fills the answer (reads) */
    char IP[35]; /* 1 */
    int32_t Port; /* 36: low 16 bits used */
    char ConfigName[32]; /* 40 */
    char *JsonText; /* 72: the JSON text of a write, the answer buffer of a read */
    int32_t JsonLength; /* 72 + pointer: that buffer's size (not read by the library) */
} Tesra_ConfigWithoutLoginInfo;
TESRA_STATIC_ASSERT(offsetof(Tesra_ConfigWithoutLoginInfo, Port) == 36, "Tesra_ConfigWithoutLoginInfo::Port");
TESRA_STATIC_ASSERT(
    offsetof(Tesra_ConfigWithoutLoginInfo, ConfigName) == 40, "Tesra_ConfigWithoutLoginInfo::ConfigName");
TESRA_STATIC_ASSERT(offsetof(Tesra_ConfigWithoutLoginInfo, JsonText) == 72, "Tesra_ConfigWithoutLoginInfo::JsonText");
TESRA_STATIC_ASSERT(
    sizeof(Tesra_ConfigWithoutLoginInfo) == (sizeof(void *) == 8 ? 88 : 80), "Tesra_ConfigWithoutLoginInfo size");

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
TESRA_API int Tesra_Client_QureyLocalRecordByWnd(
    int wnd, int64_t beginTime, int64_t endTime, int recordType, Tesra_RecordInfo *records, int *count);
TESRA_API int Tesra_Client_QureyDeviceRecordByWnd(
    int wnd, int64_t beginTime, int64_t endTime, int recordType, Tesra_RecordInfo *records, int *count);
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

/* ---- devices and groups. Texts are UTF-8. The functions that change them
 * need the device-management right (TESRA_RIGHT_DEVICE_MANAGE) of the
 * logged-in user, else TESRA_CLIENT_ERROR_NO_RIGHT (TESRA_CLIENT_ERROR_STORE_BUSY
 * while users.db cannot be read). With a cloud account the
 * add, edit and remove functions change the cloud's record first. */

/* Writes or reads "devices.backup" in the folder: the store's result (0 done,
 * -1 the file could not be opened). */
TESRA_API int Tesra_Client_ExportDevicesDB(const char *folder);
TESRA_API int Tesra_Client_ImportDevicesDB(const char *folder);
/* -1 for a null buffer or a count of 0 or below; else the number of groups
 * copied in id order (also written to *count). Waits for a running load. */
TESRA_API int Tesra_Client_GetGroupList(Tesra_DeviceGroupInfo *groups, int *count);
/* The new group's id; -1 for a null name or a name in use; 0 when the store failed. */
TESRA_API int Tesra_Client_AddGroup(const char *name);
/* 1 renamed; 0 unknown group; -1 null name. */
TESRA_API int Tesra_Client_EditGroup(int groupId, const char *name);
/* 1 when the group existed and was removed, else 0; its devices keep its id. */
TESRA_API int Tesra_Client_RemoveGroup(int groupId);
/* 1 and the record, or 0 (-1 for a null output). By name: the last group in
 * id order with that name. */
TESRA_API int Tesra_Client_GetGroupInfo(int groupId, Tesra_DeviceGroupInfo *out);
TESRA_API int Tesra_Client_GetGroupInfoByName(const char *name, Tesra_DeviceGroupInfo *out);

/* The devices of a group in id order, at most *count; the number copied (also
 * written to *count), or -1 for a null buffer or count or a count below 1. */
TESRA_API int Tesra_Client_GetLocalDeviceList(int groupId, Tesra_DeviceInfo *devices, int *count);
/* 1 and the record; -2 for an unknown id (-1 for a null output). */
TESRA_API int Tesra_Client_GetDeviceInfo(int deviceId, Tesra_DeviceInfo *out);
/* A copy of the device's status block: 1; -2 for an unknown device, -1 for a
 * null output. A device without a block reads as a zeroed one. */
TESRA_API int Tesra_Client_GetDeviceStatusInfo(int deviceId, Tesra_DeviceStatusInfo *out);
/* Zeroes the device's status block: 1; -2 for an unknown device. */
TESRA_API int Tesra_Client_ClearDeviceStatusInfo(int deviceId);
/* 1 and the device found, else 0 (-1 for a null output). The ID text is
 * "<serial>_<MAC>". */
TESRA_API int Tesra_Client_GetDeviceByID(const char *idText, Tesra_DeviceInfo *out);
TESRA_API int Tesra_Client_GetDeviceByIP(const char *address, Tesra_DeviceInfo *out);
TESRA_API int Tesra_Client_GetDeviceByCloudID(const char *cloudId, Tesra_DeviceInfo *out);
/* Iteration in id order through one cursor shared by every caller: 1 and the
 * device, 0 at the end. */
TESRA_API int Tesra_Client_GetFirstDevice(Tesra_DeviceInfo *out, int reserved);
TESRA_API int Tesra_Client_GetNextDevice(Tesra_DeviceInfo *out, int reserved);
/* The add functions return the new device id, or: -100 at 1000 devices, -12
 * a device has the name, -13 a device has the address and port, -6 no such
 * group, -1 bad arguments, 0 the store failed. addMode: 0 no duplicate
 * checks, 1 duplicate checks, 2 checks and always queued for log-in. */
TESRA_API int Tesra_Client_AddDeviceByIP(const char *address, int port, const char *userName, const char *password,
    int vendor, const char *name, int groupId, int channelCount, int deviceType, int addMode);
TESRA_API int Tesra_Client_AddDeviceByID(
    const char *idText, const char *userName, const char *password, int vendor, const char *name, int groupId);
TESRA_API int Tesra_Client_AddDeviceByUUID(
    const char *uuid, const char *userName, const char *password, int reserved, const char *name, int groupId);
/* 0 on success; -1 another device has the name (or a null record), -2 unknown
 * device, -3 the store failed, -13 another device has the new address and
 * port. The library's run-time fields stay; event (1, 1) follows a change. */
TESRA_API int Tesra_Client_EditDevice(int deviceId, const Tesra_DeviceInfo *record);
/* Changes user name, password and name of the device of an ID text: 1 done,
 * 0 no such device (or a null text), else the edit's code as above. */
TESRA_API int Tesra_Client_EditDeviceByID(
    const char *idText, const char *userName, const char *password, const char *name, int reserved);
/* 0 (or the log-out result) when removed; -2 unknown device; -4 a logged-in
 * device whose log-out did not answer in time (it stays). */
TESRA_API int Tesra_Client_RemoveDevice(int deviceId);
/* 1 when removed, 0 otherwise. */
TESRA_API int Tesra_Client_RemoveDeviceByID(const char *idText);
TESRA_API int Tesra_Client_RemoveAllDevice(void);
/* The LAN search result of an ID text: 1 and the record, else 0. */
TESRA_API int Tesra_Client_GetLanDeviceInfo(const char *idText, Tesra_LanDeviceInfo *out);

/* ---- users and log-in. Adding, editing and removing users needs the
 * client-configuration right (TESRA_RIGHT_CLIENT_CONFIG) of the logged-in
 * user, else TESRA_CLIENT_ERROR_NO_RIGHT. A cloud account's session has every
 * right but that one, unless the local administrator grants it
 * (Cloud/AdministerLocalUsers in the application's config.ini).
 *
 * Every log-in reads the users as users.db has them now, and every call that
 * tests a right (GetUserPower and GetLoginedUser among them) first holds the
 * session to its account as it is now, whatever process of the installation
 * changed it: the rights follow; an account removed, renamed or given another
 * password elsewhere leaves the session without rights until it logs in
 * again; a session opened without a password never holds the
 * client-configuration right. Each such change is told by the event (7, 1)
 * with a text. While users.db cannot be read (another program holds it past
 * the library's wait) a call guarded by a right answers
 * TESRA_CLIENT_ERROR_STORE_BUSY and changes nothing. */

/* accountKind 0: a local user (-8 unknown, -7 wrong password, also an empty
 * one of an account holding the client-configuration right, which logs in
 * with a password only: the event (7, 1) tells why, and where no such account
 * has a password the built-in administrator gets every right and the built-in
 * password again, as in the first run; -38 his folder
 * is another user's: two users whose names the application folder's disk
 * takes for one, as one blind to letter case does, which an earlier version
 * let in; renaming one of them ends it); 1: a cloud account on `server`
 * ("host" or "host:port", loopback only; -1 when null), whose devices become
 * the device list; 2: -25; other kinds 0. 1 on success; the user's data then
 * loads on a thread of its own, event (3, 21) at its end. */
TESRA_API int Tesra_Client_UserLogin(const char *name, const char *password, int accountKind, const char *server);
/* -1 for a null output, else 1 and the logged-in user (all zero before a log-in). */
TESRA_API int Tesra_Client_GetLoginedUser(Tesra_UserInfo *out);
/* Bit `bit` of the logged-in user's rights, 1 or 0. */
TESRA_API int Tesra_Client_GetUserPower(int bit);
/* Iteration over the client users in id order: 1 and the user, 0 at the end
 * or for a null output. */
TESRA_API int Tesra_Client_GetFirstUser(Tesra_UserInfo *out);
TESRA_API int Tesra_Client_GetNextUser(Tesra_UserInfo *out);
/* The longest password of a client user, in bytes (UTF-8). */
#define TESRA_USER_PASSWORD_MAX 63
/* The new user's id; -1 a null text, -38 the name is in use (also where the
 * application folder's disk takes it for another user's name, as a disk blind
 * to letter case takes "OPDEV" for "opdev": their folders would be one), -51
 * a password longer than TESRA_USER_PASSWORD_MAX bytes, -52 a name that
 * cannot be a user's (longer than 63 bytes, or no folder name on that disk),
 * -15 or -49 as the right is checked (also inside the write, against the
 * accounts as users.db has them then), 0 the store refused it. An account
 * added with an empty password and the client-configuration right cannot log
 * in until it is given a password. */
TESRA_API int Tesra_Client_AddUser(const char *name, const char *password, int right);
/* 1 changed; -1 a null text or a failed write, -8 unknown user, -38 the new
 * name belongs to another user (also as AddUser reads it), -45 the last
 * administrator would lose the client-configuration right (checked with the
 * write, against what every program of the installation wrote), -51 a
 * password longer than TESRA_USER_PASSWORD_MAX bytes, -52 a new name that
 * cannot be a user's, -15 or -49 as AddUser has them, -39 a new name for the
 * user logged in here (his folder holds the open stores). A renamed user
 * keeps his folder, his devices, settings and recordings; a user added later
 * under his former name gets none of them. */
TESRA_API int Tesra_Client_EditUser(const char *name, const char *newName, const char *newPassword, int right);
/* 1 removed (with his folder); -1 null name, -8 unknown user, -39 the
 * logged-in user, -45 the last administrator, -15 or -49 as AddUser has
 * them, 0 the store failed. */
TESRA_API int Tesra_Client_RemoveUser(const char *name);
TESRA_API bool Tesra_Client_CheckUserExist(const char *name);

/* ---- tours and view projects of the logged-in user. First/Next: -1 for a
 * null output, -2 at the end, 1 and the record. Lookups: -1 null output, 0
 * unknown, 1 found. Changes: 1 done, 0 failed. */
TESRA_API int Tesra_Client_GetFirstTourGroup(Tesra_TourGroupInfo *out);
TESRA_API int Tesra_Client_GetNextTourGroup(Tesra_TourGroupInfo *out);
TESRA_API int Tesra_Client_GetTourGroup(int groupId, Tesra_TourGroupInfo *out);
/* The new group's id is written into the record. */
TESRA_API int Tesra_Client_AppendTourGroup(Tesra_TourGroupInfo *group);
TESRA_API int Tesra_Client_EditTourGroup(int groupId, const Tesra_TourGroupInfo *group);
/* Removes the group and then every project of it. */
TESRA_API int Tesra_Client_RemoveTourGroup(int groupId);
TESRA_API int Tesra_Client_GetTourGroupCount(void);
TESRA_API int Tesra_Client_GetTourProjectsCount(void);
TESRA_API int Tesra_Client_GetTourProjectsCountByGroupID(int groupId);
TESRA_API int Tesra_Client_GetFirstTourProject(Tesra_ProjectInfo *out);
TESRA_API int Tesra_Client_GetNextTourProject(Tesra_ProjectInfo *out);
TESRA_API int Tesra_Client_GetTourProject(int tourIndex, Tesra_ProjectInfo *out);
/* The new TourIndex is written into the record. */
TESRA_API int Tesra_Client_AppendTourProject(Tesra_ProjectInfo *project);
TESRA_API int Tesra_Client_EditTourProject(int tourIndex, const Tesra_ProjectInfo *project);
TESRA_API int Tesra_Client_RemoveTourProject(int tourIndex);
/* Saves the channels that play live in windows firstWnd .. firstWnd + count - 1
 * (at most 64): the new ProjectID; -1 bad arguments (first window + count of
 * 500 or more, a count above 64), -33 the name is in use, -23 no window of
 * the range plays. */
TESRA_API int Tesra_Client_CreateViewProject(const char *name, int firstWnd, int count);
TESRA_API int Tesra_Client_GetFirstViewProject(Tesra_ViewProjectInfo *out);
TESRA_API int Tesra_Client_GetNextViewProject(Tesra_ViewProjectInfo *out);
TESRA_API int Tesra_Client_GetViewProject(int projectId, Tesra_ViewProjectInfo *out);
/* Event (3, 22) carries the removed record before this returns. */
TESRA_API int Tesra_Client_RemoveViewProject(int projectId);

/* ---- paths of the logged-in user. Setting one saves it in the user's
 * config.ini at once: TESRA_CLIENT_ERROR_NOT_SAVED when that fails. */
TESRA_API int Tesra_Client_SetCapturePath(const char *path);
/* Copies at most `length` bytes (no terminator when the path fills them). */
TESRA_API int Tesra_Client_GetCapturePath(char *buffer, int length);
TESRA_API int Tesra_Client_SetDownloadPath(const char *path);
TESRA_API int Tesra_Client_GetDownloadPath(char *buffer, int length);
/* set != 0: the path becomes the buffer's text (0 for an empty text); else the
 * path is copied into the buffer, which holds TESRA_PATH_SIZE bytes. The
 * path's bytes are kept as they are, also those of a name that is no UTF-8. */
TESRA_API int Tesra_Client_RecordPath(char *buffer, int set);
TESRA_API int Tesra_Client_AlarmRecordPath(char *buffer, int set);

/* ---- recording schedule of the schedule program */
/* Stores a schedule slot by its ID (see the schedule store). */
TESRA_API bool Tesra_Client_AddSkedraDevice(Tesra_SkedraDeviceInfo slot);
/* Copies the slots in use, at most 36 (and at most count when it is above 0);
 * the number copied. */
TESRA_API int Tesra_Client_GetAllSkedraDevices(Tesra_SkedraDeviceInfo *slots, int count);
/* Stores the day row of (DeviceID, Channel, WeekDay 0..6). */
TESRA_API bool Tesra_Client_AddSkedraTime(const Tesra_SkedraTimeInfo *day);
/* Removes every day row of the device channel. */
TESRA_API bool Tesra_Client_RemoveSkedraTime(int deviceId, int channel);
/* The day rows of key's DeviceID and Channel: days[d] gets the row of week day
 * d for d below *count (7 for a whole week); a day without a row keeps what
 * the caller put there. *count becomes the number of days found. 1 when a row
 * was found, 0 otherwise, -1 for a null argument. */
TESRA_API int Tesra_Client_GetSkedraTimeByIDandChannel(
    const Tesra_SkedraTimeInfo *key, Tesra_SkedraTimeInfo *days, int *count);

/* ---- alarm reaction settings of a channel */
/* 1 and the whole record (the defaults for a channel never set); -2 for a
 * null output. */
TESRA_API int Tesra_Client_GetDeviceAlarmSettingConfig(int deviceId, int channel, Tesra_AlarmSettingsInfo *out);
/* 1 stored, 0 the store refused (-1 for a null record). */
TESRA_API int Tesra_Client_SetDeviceAlarmSettingConfig(
    int deviceId, int channel, const Tesra_AlarmSettingsInfo *settings);
/* The same for the channel a live window shows: the window's device and
 * channel are written into the record's head. Set: 1, -1 no window slot.
 * Get: 1, -2 null record or no slot, -1 the channel has no settings. */
TESRA_API int Tesra_Client_SetAlarmSettings(int wnd, Tesra_AlarmSettingsInfo *settings);
TESRA_API int Tesra_Client_GetAlarmSettings(int wnd, Tesra_AlarmSettingsInfo *settings);

/* ---- record settings and window recording plans */
struct Tesra_RecordSettingsInfo;
/* 1, or TESRA_CLIENT_ERROR_NOT_SAVED when the user's config.ini cannot take
 * the settings. */
TESRA_API int Tesra_Client_SetRecordSettings(const struct Tesra_RecordSettingsInfo *settings);
TESRA_API int Tesra_Client_GetRecordSettings(struct Tesra_RecordSettingsInfo *settings);
/* The recordings in the record folders of a recording disk ("<disk>/Records/
 * Local Records", "<disk>/Records/Skedra") that another owner tagged (another
 * account, one deleted included; another machine id, as after a reinstall of
 * the system or on a new computer; another application folder or system):
 * action 0 takes them as the logged-in account's own (their tags then name
 * it, this machine and installation; a filing follows, event (7, 5), after
 * which they are searched and overwritten as the account's); action 1
 * deletes them with their tags. Recordings without a tag are left, and so
 * are those being recorded (by any installation, machine or account: the
 * program writing a recording holds it, and a file written within the last
 * minute counts as being recorded, whoever holds it, for mounts that pass no
 * locks) and, for action 0, those whose names
 * carry no start time, which could not be filed; the operator hears of them
 * by event (7, 1). Needs the client-configuration right
 * (TESRA_RIGHT_CLIENT_CONFIG; a cloud session holds it only when granted).
 * The number taken or deleted; -1 for a null or empty disk or another action,
 * -8 when no user is logged in, -15 without the right (nothing changes),
 * -50 (TESRA_CLIENT_ERROR_NOT_SAVED) when recordings could not be taken as
 * their new tags could not be written (the disk is full): they stay as they
 * are, and event (7, 1) says which and why. */
TESRA_API int Tesra_Client_TakeOthersRecordings(const char *disk, int action);
TESRA_API int Tesra_Client_SetSkedra(const Tesra_WndRecordSchedule *plan);
/* 1 and the plan; -1 the window has no plan, -2 null output. */
TESRA_API int Tesra_Client_GetSkedra(int wnd, Tesra_WndRecordSchedule *plan);

/* ---- update check: buffer of TESRA_UPDATE_INFO_SIZE bytes, in: the host's
 * version (32 bytes); out: version, a text (128 at 32), a longer text (1024
 * at 160). -1 for a null buffer or a failed query, else the service's status.
 * The service is Cloud/Url of the application's config.ini. */
TESRA_API int Tesra_Client_CheckRilmor(char *buffer);

/* ---- live view, tours, PTZ, sound, pictures and local recording. Requests
 * on a device that is not logged in answer TESRA_CLIENT_ERROR_DEVICE_OFFLINE
 * (-2 for an unknown device); those on a window without video answer
 * TESRA_CLIENT_ERROR_NOT_PLAYING (-37 without a window slot). */
TESRA_API int Tesra_Client_StartPreview(int deviceId, int wnd, int channel, int stream, int keep);
TESRA_API int Tesra_Client_StopPreviewByWnd(int wnd, int userSource);
TESRA_API int Tesra_Client_StopPreview(int deviceId, int channel);
TESRA_API int Tesra_Client_StartPreviewAll(int stream);
TESRA_API int Tesra_Client_DisplayRegion(int wnd, int x1, int y1, int x2, int y2, int a, int b, int flag);
TESRA_API int Tesra_Client_GetVideoSize(int wnd, int *width, int *height);
TESRA_API int Tesra_Client_StartTour(int windowBase, int groupId);
TESRA_API int Tesra_Client_StopTour(void);
TESRA_API int Tesra_Client_IsTouring(void);
TESRA_API int Tesra_Client_IsAlarmLinking(void);
TESRA_API int Tesra_Client_AlarmDraw(int index);
TESRA_API int Tesra_Client_SendPTZCommand(int wnd, int command, int value, int extra);
TESRA_API int Tesra_Client_SetPlayRenderStatus(int firstWnd, int endWnd, int flag);
/* Buffering level of live video, 1 to 7. */
TESRA_API int Tesra_Client_SetFluencylevel(int level);
TESRA_API int Tesra_Client_IsSupportOpenGL(void);
TESRA_API bool Tesra_CLient_OpenAudioRecord(Tesra_AudioCaptureCallback callback, int bitsPerSample, int samplesPerSec,
    int length, int reserved, intptr_t user, int vendorType);
TESRA_API bool Tesra_CLient_CloseAudioRecord(int vendorType);
TESRA_API int Tesra_CLient_InputAudioData(const unsigned char *data, int length, intptr_t user);
TESRA_API bool Tesra_Client_OpenTalk(int deviceId, bool open);
/* Pictures and local recordings. A relative picture path or record folder is
 * taken below the application folder (the program's folder, or TESRA_HOME),
 * never the working directory. An empty path stands for the capture folder
 * (pictures) or the record folder of Tesra_Client_RecordPath (live windows);
 * a playback window (256 and up) always records into the folder the record
 * settings' disks give, which is chosen a moment after they are set. When
 * that folder is empty too, nothing is written: the captures return false,
 * StartManualRecord TESRA_CLIENT_ERROR_NO_FOLDER. */
TESRA_API bool Tesra_Client_CaptureByWnd(int wnd, int reserved, const char *path);
TESRA_API bool Tesra_Client_CaptureByChannel(int deviceId, int channel, int reserved, const char *path, int mode);
/* StartManualRecord answers 1 once a live window's recording is asked for;
 * a file that cannot be made is told afterwards by TESRA_WINDOW_RECORD_STOPPED
 * with TESRA_CLIENT_ERROR_RECORD_WRITE. A live window's StopManualRecord
 * answers 1, or, once after the library ended the recording on its own (or
 * could not start it), the error that event carried. */
TESRA_API int Tesra_Client_StartManualRecord(int wnd, int reserved, const char *path);
TESRA_API int Tesra_Client_StopManualRecord(int wnd);
TESRA_API int Tesra_Client_isRecording(int wnd);
TESRA_API int Tesra_Client_StartDevAlarmRecord(
    int deviceId, int channel, int alarmType, int64_t beginTime, int64_t endTime, int wnd);
TESRA_API int Tesra_Client_StopDevAlarmRecord(int deviceId, int channel, int alarmType, int wnd);
TESRA_API int Tesra_Client_StartAlarmRecord(
    int deviceId, int channel, int alarmType, int64_t beginTime, int64_t endTime);
TESRA_API int Tesra_Client_StopAlarmRecord(
    int deviceId, int channel, int alarmType, int64_t beginTime, int64_t endTime);
TESRA_API int Tesra_Client_OpenSound(int wnd);
TESRA_API int Tesra_Client_CloseSound(int wnd);
TESRA_API bool Tesra_Client_isSounding(int wnd);
/* Four colour values (brightness, contrast, saturation, hue). */
TESRA_API int Tesra_Client_GetColorInfo(int wnd, int *values);
TESRA_API int Tesra_Client_SetColorInfo(int wnd, const int *values);
/* Stops every plan, schedule, motion and alarm recording, and for good: the
 * schedule and plan checks end first, so none starts again until the next
 * log-in. Manual and device-alarm recordings go on. Returns 1. */
TESRA_API int Tesra_Client_StopAllRecord(void);

/* ---- device search, configuration, logs and upgrade */
/* LAN search into buffer (capacity *count, the number found on return);
 * devices in the list are left out unless includeKnown. Returns 0. */
TESRA_API int Tesra_Client_SearchDevice(
    Tesra_LanDeviceInfo *buffer, int *count, bool includeKnown, int timeoutMs, int mode);
/* Synchronous configuration of the device at a position of the device table. */
TESRA_API int Tesra_Client_DevGetConfig(int position, int command, void *buffer, int length);
TESRA_API int Tesra_Client_DevSetConfig(int position, int command, void *buffer, int length);
TESRA_API int Tesra_Client_QueryDeviceLogInfo(
    const char *deviceName, int value, int logType, int64_t beginTime, int64_t endTime, int subType);
TESRA_API int Tesra_Client_ExportDeviceLogInfo(const char *deviceName, int value, int logType, int64_t beginTime,
    int64_t endTime, Tesra_LogExportCallback callback, intptr_t user);
/* Configuration by command code, answered by events of type 4: (4, 0) for a
 * get, (4, 1) for a set; code 41 answers (4, 2) once per stream with a
 * 128-byte bit-rate record that lives while the event runs. The buffer is
 * read or filled on the library's thread: it must stay valid until the
 * request's event has been raised. A get copies at most length bytes (and
 * at most the code's record); a set whose length is shorter than the code's
 * record is refused with -1. Both return 1 once posted. */
TESRA_API int Tesra_Client_GetDeviceConfig(int deviceId, int channel, int command, void *buffer, int length, int flag);
TESRA_API int Tesra_Client_SetDeviceConfig(int deviceId, int channel, int command, void *buffer, int length);
TESRA_API int Tesra_Client_GetDeviceConfig_V2(
    int deviceId, int channel, int command, void *info, int value1, int value2);
TESRA_API int Tesra_Client_SetDeviceConfig_V2(int deviceId, int channel, int command, void *info, int value);
/* The bit-rate values of a stream of the encode record (channel value1,
 * stream value2), answered by event (4, 3) with a 128-byte record that lives
 * while the event runs. value3 is the address of a second 128-byte record
 * (or 0). */
TESRA_API int Tesra_Client_GetDeviceEncodeConfigBitRateValue(
    int deviceId, int reserved, void *record, int value1, int value2, intptr_t value3);
/* The same after a change of the video format: value2 is the address of the
 * 28-byte format, value3 the stream. */
TESRA_API int Tesra_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(
    int deviceId, int reserved, void *record, int value1, intptr_t value2, int value3, int unused);
TESRA_API int Tesra_Client_SearchWifiDevices(int deviceId, int channel, void *buffer);
/* Channel names into the caller's 4096-byte record, answered by event (4, 4);
 * the record must stay valid until then. A record a decoder device's event
 * (4, 4) carries lives while the event runs: copy it there. */
TESRA_API int Tesra_Client_GetChannelName(int deviceId, void *record);
TESRA_API int Tesra_Client_StartDeviceUpgrade(int deviceId, const char *file, int value1, int value2);
TESRA_API int Tesra_Client_StartDeviceBatchUpgrade(const char *file, int value, const int *devices, int count);
TESRA_API int Tesra_Client_SetFishEyeMode(int deviceId, int value, int mode);
TESRA_API int Tesra_Client_GetDecoderStatus(int deviceId, void *buffer);
/* A free address in the local network, written into the caller's
 * Tesra_LanDeviceInfo (value): event (1, 15) with deviceId, 0 and 1 found, 0
 * none free, -1 no local interface. The record must stay alive until then. */
TESRA_API int Tesra_Client_GetAutoGetAddress(int deviceId, void *value);
/* Sends the caller's Tesra_ModifyIPInfo (value) to the device's LAN address
 * and moves the device: event (1, 16) with deviceId, 0 and the result (1
 * done). The record must stay alive until then. */
TESRA_API int Tesra_Client_ModifyDeviceIP(int deviceId, void *value);
TESRA_API int Tesra_Client_GetOemDeviceStatusInfo(int deviceId);
TESRA_API int Tesra_Client_GetDeviceConfigByFunction(
    int deviceId, int channel, int function, void *buffer, int length, int flag, const char *configName);
TESRA_API int Tesra_Client_SetDeviceConfigByFunction(
    int deviceId, int channel, int function, void *buffer, int length, int flag, const char *configName);
TESRA_API int Tesra_Client_DeviceLoginOrLogout(int deviceId, bool login);
/* Automatic address correction of unreachable devices (login module); 1, or
 * 0 before Tesra_Client_Init. */
TESRA_API int Tesra_Client_EnableAutoModDeviceIP(int flag);
TESRA_API int Tesra_Client_SetAutoModifyIP(int flag);
/* Network settings of a LAN search result without log-in: the device's
 * answer (above 0 success), 0 when the ID text is not among the results. */
TESRA_API int Tesra_Client_ModifyIPWithoutLogin(const char *idText, const char *address, int port, const char *mask,
    const char *gateway, const char *userName, const char *password);

/* ---- device control */
/* Each posts its request and returns 1; the outcome comes as an event: talk
 * (1, 5) and (1, 6), reboot (1, 7), clock (1, 9), log (1, 17), each with the
 * device, 0 (the channel for talk) and the result. PTZ: command 19 goes to
 * preset `value`, 28 and 29 start and stop tour `value`; any other command
 * goes with `value` as its speed and `stop` as its stop flag (a move with
 * stop 0 is answered by (3, 18)). */
TESRA_API int Tesra_Client_StartTalk(int deviceId, int channel);
TESRA_API int Tesra_Client_StopTalk(int deviceId, int channel);
TESRA_API int Tesra_Client_SendPTZCtrl(int deviceId, int channel, int command, int value, int stop);
TESRA_API int Tesra_Client_RebootDevice(int deviceId);
/* 0 when no device has the name (nothing is posted). */
TESRA_API int Tesra_Client_ClearDevLog(const char *deviceName);
TESRA_API int Tesra_Client_SycDeviceTime(int deviceId);

/* ---- record search, playback and downloads */
TESRA_API int Tesra_Client_QueryDeviceRecord(
    int deviceId, int channel, int64_t beginTime, int64_t endTime, int recordType, int value1, int value2);
/* -1 null files, -37 no playback window slot. */
TESRA_API int Tesra_Client_PlaybackByFile(int wnd, const Tesra_RecordInfo *files, int count, int64_t startTime,
    Tesra_PlayPosCallback callback, intptr_t user);
TESRA_API int Tesra_Client_PlaybackByTime(int wnd, const Tesra_TimeRecordInfo *span, int count, int64_t startTime,
    Tesra_PlayPosCallback callback, intptr_t user);
TESRA_API int Tesra_Client_StopPlayback(int wnd);
TESRA_API int Tesra_Client_StopAllPlayback(void);
TESRA_API int Tesra_Client_PasuePlayback(int wnd);
TESRA_API int Tesra_Client_FastPlayback(int wnd);
TESRA_API int Tesra_Client_SlowPlayback(int wnd);
TESRA_API int Tesra_Client_SeekPlayback(int wnd, int position);
/* 0 without a window slot; else the run state, with the play kind in *status. */
TESRA_API int Tesra_Client_GetPlaybackStatus(int wnd, int *status);
TESRA_API int Tesra_Client_PlaybackNextFrame(int wnd);
TESRA_API int Tesra_Client_PlaybackPreFrame(int wnd);
/* The local recordings of a channel overlapping [begin, end] (type 0: any):
 * the number found (which may exceed the *count copied); -1 for a null
 * argument. FileName holds the whole path when it is shorter than 108 bytes;
 * a longer path is given by its end instead: from the first of its folders
 * that leaves it short enough, without a leading '/' (a path whose file name
 * alone does not fit is not listed). Tesra_Client_PlaybackByFile plays such
 * a record as it is; Tesra_Client_GetLocalRecordPath gives its whole path. */
TESRA_API int Tesra_Client_QureyLocalRecordByChannel(int deviceId, int channel, int64_t beginTime, int64_t endTime,
    int recordType, Tesra_RecordInfo *records, int *count);
/* The whole path of a local recording as the query above listed it (its
 * device, channel, begin time and FileName are read): the length of the path
 * in bytes, copied with its terminator into `path` when `size` exceeds that
 * length (otherwise nothing is copied: call again with more room); an
 * absolute FileName comes back as it is; 0 when no indexed recording has that
 * name; -1 for a null argument or a size of 0 or less. */
TESRA_API int Tesra_Client_GetLocalRecordPath(const Tesra_RecordInfo *record, char *path, int size);
/* Downloads go to the download path; a relative one is taken below the
 * application folder. With an empty download path nothing is started and
 * both return TESRA_CLIENT_ERROR_NO_FOLDER. */
TESRA_API int Tesra_Client_StartDownloadRecordFile(
    const Tesra_RecordInfo *record, Tesra_PlayPosCallback callback, intptr_t user);
TESRA_API int Tesra_Client_DownloadByTime(
    const Tesra_TimeRecordInfo *span, Tesra_PlayPosCallback callback, intptr_t user);
TESRA_API int Tesra_Client_StopDownloadRecordFile(int handle);
TESRA_API int Tesra_Client_StopDownloadRecordByTime(int handle);
/* Converts a recorded stream file to AVI: 1 when the conversion started, 0
 * when it could not (the source cannot be read or the target not created;
 * no event follows), -1 for a null path. Event (3, 26) at its end, its last
 * value 0 when the file was converted, -1 when the conversion failed (no AVI
 * file is left). */
TESRA_API int Tesra_Client_ChangedRecordFormatFromH264ToAVI(const char *source, const char *target, int flag);

/* The maker's private frame heads. kind 0 key frame (16-byte head), 1 other
 * video frame, 2 audio frame (8 bytes each); any other kind writes no head.
 * The head, then `length` bytes at frame->Data. Widths and heights up to 8191
 * keep their high bits where the AVI writer reads them.
 * AddPrivateHead: into the C stream (a FILE *); -2 when it is null, else 1.
 * AddPrivateHead1: into `buffer`, which must hold 16 + length bytes; -2 when
 * it is null, else 1. */
TESRA_API int AddPrivateHead(const PrivateFrameInfo *frame, int kind, int length, void *stream);
TESRA_API int AddPrivateHead1(const PrivateFrameInfo *frame, unsigned char *buffer, int kind, int length);

#ifdef __cplusplus
}
#endif

#endif /* TESRALINK_H */
