/*
 * The records of the configuration library: every record's name and size,
 * the device command each one travels as, and the few bytes the client reads
 * inside them. Layouts beyond these bytes belong to the configuration pages,
 * except the camera and PTZ records, laid out whole at the end.
 *
 * Each record travels whole as the binary device record of its command (per
 * channel where the function takes one), except:
 *   - GENERAL_CONFIG_INFO: the general, location and time parts, each as its
 *     JSON-kept command (66541 to 66543);
 *   - the ability record: by-name index 22;
 *   - the car-shape record of 196092 bytes: only its first 2570 bytes (one
 *     CarShapeAlarmRecord) travel, by-name index 23 to read, command 65540 to
 *     save;
 *   - network services: command SETVANE_CMD_NET_SERVICE_BASE + service number;
 *   - the alarm-input record: its 16-bit input kind goes first as the 2-byte
 *     record of SETVANE_CMD_ALARM_IN_KIND for the same channel.
 */
#ifndef SETVANE_RECORDS_H
#define SETVANE_RECORDS_H

/* Record sizes. */
#define SETVANE_SYSTEM_FUNCTION_SIZE 230 /* SDK_SYSTEM_FUNCTION_EX */
#define SETVANE_SYSTEM_VERSION_SIZE 1076 /* SYSTEM_VIRSION_INFO */
#define SETVANE_NET_COMMON_SIZE 3024 /* NET_CONFIG_INFO */
#define SETVANE_WIFI_DEVICES_SIZE 4484 /* SDK_NetWifiDeviceAll */
#define SETVANE_DISK_INFO_SIZE 5608 /* STORAGEDEVICEINFO_CONFIG */
#define SETVANE_RECORD_CONFIG_SIZE 1372 /* RECORDSETTING_CONFIG */
#define SETVANE_SNAPSHOT_CONFIG_SIZE 1356 /* SDK_SnapshotConfig */
#define SETVANE_GENERAL_CONFIG_SIZE 8812 /* GENERAL_CONFIG_INFO */
#define SETVANE_RESUME_DEFAULT_SIZE 14 /* RESUME_DEFAULT_INFO */
#define SETVANE_ENCODE_CONFIG_SIZE 3917164 /* ENCODE_CONFIG_INFO */
#define SETVANE_STREAM_TABLE_SIZE 128 /* the integer table of the stream values */
#define SETVANE_VIDEO_FORMAT_SIZE 28 /* SDK_VIDEO_FORMAT */
#define SETVANE_DISPLAY_CONFIG_SIZE 1404712 /* OUTPUT_MODE_CONFIG_INFO */
/* Record 42 as the host reads it: the display record, the general record
 * (which carries the device clock) at 1404712, then 4 zero bytes. */
#define SETVANE_DISPLAY_COMPOSITE_SIZE 1413528
#define SETVANE_PTZ_CONFIG_SIZE 17428 /* PTZ_CONFIG_INFO */
#define SETVANE_CAMERA_PARAM_SIZE 90872 /* CAMERA_PARAM_INFO */
#define SETVANE_ABNORMAL_ALARM_SIZE 12888 /* ABNORMAL_ALARM_CONFIG_INFO */
#define SETVANE_MOTION_ALARM_SIZE 122140 /* MOTION_ALARM_CONFIG_INFO */
#define SETVANE_SHELTER_ALARM_SIZE 33800 /* SHELTER_ALARM_CONFIG_INFO */
#define SETVANE_VIDEO_LOSS_ALARM_SIZE 33796 /* VIDEO_LOSS_ALARM_CONFIG_INFO */
#define SETVANE_ALARM_IN_SIZE 198420 /* ALARM_IN_CONFIG_INFO */
#define SETVANE_ALARM_OUT_SIZE 528 /* ALARM_OUT_CONFIG_INFO */
#define SETVANE_USER_MANAGE_SIZE 727732 /* _USER_MANAGE_INFO */
#define SETVANE_USER_INFO_SIZE 6632 /* _USER_INFO */
#define SETVANE_USER_GROUP_SIZE 6468 /* _USER_GROUP_INFO */
#define SETVANE_MODIFY_USER_SIZE 6664 /* _CONF_MODIFYUSER */
#define SETVANE_MODIFY_GROUP_SIZE 6500 /* _CONF_MODIFYGROUP */
#define SETVANE_MODIFY_PASSWORD_SIZE 288 /* _CONF_MODIFY_PSW */
#define SETVANE_SAFE_QUESTION_SIZE 4016 /* SAFE_QUESTION_INFO */
#define SETVANE_DIG_CHANNEL_SIZE 1239336 /* DIGIT_CHANNEL_CONFIG_INFO, no channel */
#define SETVANE_DIG_REMOTE_CHANNEL_SIZE 216 /* DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO */
#define SETVANE_NET_COMMON_SEARCH_SIZE 72000 /* 500 SDK_CONFIG_NET_COMMON of 144 bytes */
#define SETVANE_NET_DEV_LIST_SIZE 137220 /* SDK_NetDevList: a count and 256 entries of 536 bytes */
#define SETVANE_IP_SET_SIZE 220 /* SDK_IPSetCfg */
#define SETVANE_AUTO_MAINTAIN_SIZE 96 /* AUTOMAINTAIN_CONFIG */
/* UPGRADE_CONFIG, kept at byte 96 of the maintenance page's record, up to its end */
#define SETVANE_UPGRADE_SIZE 2988
#define SETVANE_IMPORT_EXPORT_SIZE 65604 /* DEVICEIMPORTANDEXPORT_CONFIG: length, name, 65536 bytes of data */
#define SETVANE_DECODER_STATE_SIZE 13696 /* SDK_NetDecorderChnStatusAll: 64 states of 214 bytes */
#define SETVANE_CHANNEL_MODE_SIZE 4696 /* CHANNEL_MODE_CONFIG */
#define SETVANE_PLATE_CHECK_SIZE 2744 /* PLATE_CHECK_ALARM_CONFIG_INFO, per channel */
#define SETVANE_BLUR_CHECK_SIZE 2596 /* BLUR_CHECK_ALARM_CONFIG_INFO */
#define SETVANE_FACE_CHECK_SIZE 18208 /* FACE_CHECK_ALARM_CONFIG_INFO */
#define SETVANE_FACE_MOTION_CHECK_SIZE 33844 /* FACEMOTION_CHECK_ALARM_CONFIG_INFO, per channel */
#define SETVANE_VIDEO_ANALYSE_SIZE 14184 /* VIDEO_ANALYSE_ALARM_CONFIG_INFO */
#define SETVANE_SNAP_SCHEDULE_SIZE 591112 /* SNAPSCHDULE_CONFIG */
#define SETVANE_HUMAN_MOTION_SIZE 196092 /* HUMAN_MOTION_DETECT_CONFIG */
#define SETVANE_CARSHAPE_CONFIG_SIZE 196092 /* HUMAN_MOTION_DETECT_CONFIG of id 361 */
#define SETVANE_CHANNEL_NAME_SIZE 4096 /* SDK_ChannelNameConfigAll */
#define SETVANE_UART_CONFIG_SIZE 3308 /* UART_CONFIG_INFO */

/* GENERAL_CONFIG_INFO holds the general record (92 bytes) at 0, the location
 * record (112 bytes) at 96 and the time record (28 bytes) at 208. */
#define SETVANE_GENERAL_OFFSET 0
#define SETVANE_GENERAL_PART_SIZE 92
#define SETVANE_LOCATION_OFFSET 96
#define SETVANE_LOCATION_PART_SIZE 112
#define SETVANE_TIME_OFFSET 208
#define SETVANE_TIME_PART_SIZE 28
/* Where the host's pages read the device clock and its formats inside
 * GENERAL_CONFIG_INFO: year, month, day, a spare int32, hour, minute and
 * second from 8620; date order, date separator and time format (0 24-hour,
 * 1 12-hour) at 8744, 8748 and 8752. */
#define SETVANE_GENERAL_CLOCK_OFFSET 8620
#define SETVANE_GENERAL_DATE_ORDER_OFFSET 8744
#define SETVANE_GENERAL_DATE_SEPARATOR_OFFSET 8748
#define SETVANE_GENERAL_TIME_FORMAT_OFFSET 8752
/* The car-shape record holds one channel's detection record (2570 bytes) at 0. */
#define SETVANE_CARSHAPE_PART_SIZE 2570

/* FACEMOTION_CHECK_ALARM_CONFIG_INFO: the alarm linkage block at 72, the
 * chosen voice id at 2624, then two voice lists (a count and 100 entries of
 * 156 bytes each): list A at 2636 for devices of device type 2, list B at
 * 18240 for the others. */
#define SETVANE_FACE_MOTION_LINKAGE_OFFSET 72
#define SETVANE_FACE_MOTION_VOICE_ID_OFFSET 2624
#define SETVANE_FACE_MOTION_VOICES_A_OFFSET 2636
#define SETVANE_FACE_MOTION_VOICES_B_OFFSET 18240

/* Bytes of the ability record: a flag, 0 means absent. */
#define SETVANE_ABILITY_ALARM_CONFIG 16 /* "AlarmConfig" */
#define SETVANE_ABILITY_HUMAN_DETECTION 34 /* "HumanDection" */
#define SETVANE_ABILITY_PEA_IN_HUMAN_PED 39 /* "PEAInHumanPed" */
#define SETVANE_ABILITY_DEVICE_INFO_NEW 182 /* "SupportDeviceInfoNew" */
#define SETVANE_ABILITY_SET_VOLUME 205 /* "SupportSetVolume" */

/* ALARM_OUT_CONFIG_INFO: 64 entries of two int32 (mode, a second value) from
 * byte 16. The switch request carries the output number as an int32 at 12. */
#define SETVANE_ALARM_OUT_NUMBER_OFFSET 12
#define SETVANE_ALARM_OUT_ENTRY_OFFSET 16
#define SETVANE_ALARM_OUT_ENTRY_SIZE 8
#define SETVANE_ALARM_OUT_COUNT 64

/* User and group names inside their records; a delete sends the name only. */
#define SETVANE_USER_NAME_OFFSET 6468
#define SETVANE_GROUP_NAME_OFFSET 36
#define SETVANE_NAME_SIZE 32
/* _CONF_MODIFY_PSW: the user name at 0 (32 bytes), the old password at 32
 * and the new one at 160 (128 bytes each). */
#define SETVANE_PSW_USER_OFFSET 0
#define SETVANE_PSW_OLD_OFFSET 32
#define SETVANE_PSW_NEW_OFFSET 160
#define SETVANE_PASSWORD_SIZE 128

/* _USER_MANAGE_INFO (54, 62): the authority count and 200 names of 32 bytes
 * from byte 4, the group count at 6404 and 50 groups from 6408, the user count
 * at 329808 and 60 users from 329812. */
#define SETVANE_UM_AUTHORITY_COUNT_OFFSET 0
#define SETVANE_UM_AUTHORITIES_OFFSET 4
#define SETVANE_UM_GROUP_COUNT_OFFSET 6404
#define SETVANE_UM_GROUPS_OFFSET 6408
#define SETVANE_UM_USER_COUNT_OFFSET 329808
#define SETVANE_UM_USERS_OFFSET 329812
#define SETVANE_UM_AUTHORITY_MAX 200
#define SETVANE_UM_GROUP_MAX 50
#define SETVANE_UM_USER_MAX 60
/* _USER_GROUP_INFO (56, 61): authority count at 0, memo at 4, name at 36,
 * authorities from 68. */
#define SETVANE_GROUP_MEMO_OFFSET 4
#define SETVANE_GROUP_AUTHORITIES_OFFSET 68
/* _USER_INFO (55, 60): authority count at 0, authorities from 4, group name
 * at 6404, memo at 6436, name at 6468, password at 6500 (128 bytes), the
 * reserved byte at 6628 and the sharable byte at 6629. */
#define SETVANE_USER_AUTHORITIES_OFFSET 4
#define SETVANE_USER_GROUP_OFFSET 6404
#define SETVANE_USER_MEMO_OFFSET 6436
#define SETVANE_USER_PASSWORD_OFFSET 6500
#define SETVANE_USER_RESERVED_OFFSET 6628
#define SETVANE_USER_SHARABLE_OFFSET 6629
/* _CONF_MODIFYUSER (57) and _CONF_MODIFYGROUP (58): the old name (32 bytes)
 * then the new user or group record. */
#define SETVANE_MODIFY_OLD_NAME_OFFSET 0
#define SETVANE_MODIFY_RECORD_OFFSET 32
/* SAFE_QUESTION_INFO (75): the question count at 0 and 7 questions of 256
 * bytes from 4; the verify type at 1800; question 1 at 1804 with its answer
 * digest at 1808 (256 bytes); question 2 at 2320 with its answer at 2324; the
 * e-mail address at 3868 and the phone number at 3932 (64 bytes each). */
#define SETVANE_SQ_QUESTION_COUNT_OFFSET 0
#define SETVANE_SQ_QUESTIONS_OFFSET 4
#define SETVANE_SQ_QUESTION_MAX 7
#define SETVANE_SQ_TEXT_SIZE 256
#define SETVANE_SQ_VERIFY_TYPE_OFFSET 1800
#define SETVANE_SQ_QUESTION1_OFFSET 1804
#define SETVANE_SQ_ANSWER1_OFFSET 1808
#define SETVANE_SQ_QUESTION2_OFFSET 2320
#define SETVANE_SQ_ANSWER2_OFFSET 2324
#define SETVANE_SQ_EMAIL_OFFSET 3868
#define SETVANE_SQ_PHONE_OFFSET 3932

/* JSON-kept commands. */
#define SETVANE_CMD_GENERAL 66541
#define SETVANE_CMD_LOCATION 66542
#define SETVANE_CMD_TIME 66543
/* Set only: the car-shape detection record, sent as JSON. */
#define SETVANE_CMD_CARSHAPE 65540

/* By-name indexes. */
#define SETVANE_NAME_SYSTEM_FUNCTION 22
#define SETVANE_NAME_CARSHAPE 23

/* Binary device commands of the records. */
#define SETVANE_CMD_UART 33
#define SETVANE_CMD_SYSTEM_VERSION 1001
#define SETVANE_CMD_NET_COMMON 1002
#define SETVANE_CMD_WIFI_DEVICES 1003
#define SETVANE_CMD_DISK_INFO 1004
#define SETVANE_CMD_RECORD_CONFIG 1005
#define SETVANE_CMD_SNAPSHOT_CONFIG 1006
#define SETVANE_CMD_RESUME_DEFAULT 1007
#define SETVANE_CMD_ENCODE_CONFIG 1008
#define SETVANE_CMD_STREAM_MAIN 1009 /* stream value table of the main stream */
#define SETVANE_CMD_STREAM_EXTRA 1010 /* and of the extra stream */
#define SETVANE_CMD_VIDEO_FORMAT 1011
#define SETVANE_CMD_DISPLAY_CONFIG 1012
#define SETVANE_CMD_PTZ_CONFIG 1013
#define SETVANE_CMD_CAMERA_PARAM 1014
#define SETVANE_CMD_ABNORMAL_ALARM 1015
#define SETVANE_CMD_MOTION_ALARM 1016
#define SETVANE_CMD_SHELTER_ALARM 1017
#define SETVANE_CMD_VIDEO_LOSS_ALARM 1018
#define SETVANE_CMD_ALARM_IN_KIND 1019
#define SETVANE_CMD_ALARM_IN 1020
#define SETVANE_CMD_ALARM_OUT 1021
#define SETVANE_CMD_USER_MANAGE 1022
#define SETVANE_CMD_ADD_USER 1023
#define SETVANE_CMD_ADD_GROUP 1024
#define SETVANE_CMD_MODIFY_USER 1025
#define SETVANE_CMD_MODIFY_GROUP 1026
#define SETVANE_CMD_MODIFY_PASSWORD 1027
#define SETVANE_CMD_DELETE_USER 1028
#define SETVANE_CMD_DELETE_GROUP 1029
#define SETVANE_CMD_SAFE_QUESTION 1030
#define SETVANE_CMD_DIG_CHANNEL 1031
#define SETVANE_CMD_DIG_REMOTE_CHANNEL 1032
#define SETVANE_CMD_LOCAL_SEARCH 1033
#define SETVANE_CMD_DEVICE_SEARCH 1034
#define SETVANE_CMD_IP_SET 1035
#define SETVANE_CMD_AUTO_MAINTAIN 1036
#define SETVANE_CMD_UPGRADE 1037
#define SETVANE_CMD_IMPORT_EXPORT 1038
#define SETVANE_CMD_DECODER_STATE 1039
#define SETVANE_CMD_CHANNEL_MODE 1040
#define SETVANE_CMD_PLATE_CHECK 1041
#define SETVANE_CMD_BLUR_CHECK 1042
#define SETVANE_CMD_FACE_CHECK 1043
#define SETVANE_CMD_FACE_MOTION_CHECK 1044
#define SETVANE_CMD_VIDEO_ANALYSE 1045
#define SETVANE_CMD_SNAP_SCHEDULE 1046
#define SETVANE_CMD_HUMAN_MOTION 1047
#define SETVANE_CMD_CHANNEL_NAME 1048
/* Network service n travels as command SETVANE_CMD_NET_SERVICE_BASE + n. */
#define SETVANE_CMD_NET_SERVICE_BASE 20000

#ifdef __cplusplus
#include <climits>
#include <cstddef>

namespace setvane {

struct RecordSize
{
    int command;
    int size;
};

// Every binary record a device keeps for the library, by command.
constexpr RecordSize kDeviceRecords[] = {
    { SETVANE_CMD_UART, SETVANE_UART_CONFIG_SIZE },
    { SETVANE_CMD_SYSTEM_VERSION, SETVANE_SYSTEM_VERSION_SIZE },
    { SETVANE_CMD_NET_COMMON, SETVANE_NET_COMMON_SIZE },
    { SETVANE_CMD_WIFI_DEVICES, SETVANE_WIFI_DEVICES_SIZE },
    { SETVANE_CMD_DISK_INFO, SETVANE_DISK_INFO_SIZE },
    { SETVANE_CMD_RECORD_CONFIG, SETVANE_RECORD_CONFIG_SIZE },
    { SETVANE_CMD_SNAPSHOT_CONFIG, SETVANE_SNAPSHOT_CONFIG_SIZE },
    { SETVANE_CMD_RESUME_DEFAULT, SETVANE_RESUME_DEFAULT_SIZE },
    { SETVANE_CMD_ENCODE_CONFIG, SETVANE_ENCODE_CONFIG_SIZE },
    { SETVANE_CMD_STREAM_MAIN, SETVANE_STREAM_TABLE_SIZE },
    { SETVANE_CMD_STREAM_EXTRA, SETVANE_STREAM_TABLE_SIZE },
    { SETVANE_CMD_VIDEO_FORMAT, SETVANE_VIDEO_FORMAT_SIZE },
    { SETVANE_CMD_DISPLAY_CONFIG, SETVANE_DISPLAY_CONFIG_SIZE },
    { SETVANE_CMD_PTZ_CONFIG, SETVANE_PTZ_CONFIG_SIZE },
    { SETVANE_CMD_CAMERA_PARAM, SETVANE_CAMERA_PARAM_SIZE },
    { SETVANE_CMD_ABNORMAL_ALARM, SETVANE_ABNORMAL_ALARM_SIZE },
    { SETVANE_CMD_MOTION_ALARM, SETVANE_MOTION_ALARM_SIZE },
    { SETVANE_CMD_SHELTER_ALARM, SETVANE_SHELTER_ALARM_SIZE },
    { SETVANE_CMD_VIDEO_LOSS_ALARM, SETVANE_VIDEO_LOSS_ALARM_SIZE },
    { SETVANE_CMD_ALARM_IN_KIND, 2 },
    { SETVANE_CMD_ALARM_IN, SETVANE_ALARM_IN_SIZE },
    { SETVANE_CMD_ALARM_OUT, SETVANE_ALARM_OUT_SIZE },
    { SETVANE_CMD_USER_MANAGE, SETVANE_USER_MANAGE_SIZE },
    { SETVANE_CMD_SAFE_QUESTION, SETVANE_SAFE_QUESTION_SIZE },
    { SETVANE_CMD_DIG_CHANNEL, SETVANE_DIG_CHANNEL_SIZE },
    { SETVANE_CMD_DIG_REMOTE_CHANNEL, SETVANE_DIG_REMOTE_CHANNEL_SIZE },
    { SETVANE_CMD_LOCAL_SEARCH, SETVANE_NET_COMMON_SEARCH_SIZE },
    { SETVANE_CMD_DEVICE_SEARCH, SETVANE_NET_DEV_LIST_SIZE },
    { SETVANE_CMD_IP_SET, SETVANE_IP_SET_SIZE },
    { SETVANE_CMD_AUTO_MAINTAIN, SETVANE_AUTO_MAINTAIN_SIZE },
    { SETVANE_CMD_UPGRADE, SETVANE_UPGRADE_SIZE },
    { SETVANE_CMD_IMPORT_EXPORT, SETVANE_IMPORT_EXPORT_SIZE },
    { SETVANE_CMD_DECODER_STATE, SETVANE_DECODER_STATE_SIZE },
    { SETVANE_CMD_CHANNEL_MODE, SETVANE_CHANNEL_MODE_SIZE },
    { SETVANE_CMD_PLATE_CHECK, SETVANE_PLATE_CHECK_SIZE },
    { SETVANE_CMD_BLUR_CHECK, SETVANE_BLUR_CHECK_SIZE },
    { SETVANE_CMD_FACE_CHECK, SETVANE_FACE_CHECK_SIZE },
    { SETVANE_CMD_FACE_MOTION_CHECK, SETVANE_FACE_MOTION_CHECK_SIZE },
    { SETVANE_CMD_VIDEO_ANALYSE, SETVANE_VIDEO_ANALYSE_SIZE },
    { SETVANE_CMD_SNAP_SCHEDULE, SETVANE_SNAP_SCHEDULE_SIZE },
    { SETVANE_CMD_HUMAN_MOTION, SETVANE_HUMAN_MOTION_SIZE },
    { SETVANE_CMD_CHANNEL_NAME, SETVANE_CHANNEL_NAME_SIZE },
};

// The network services and their record sizes.
constexpr RecordSize kNetServices[] = {
    { 0, 516 },
    { 2, 1680 },
    { 3, 716 },
    { 5, 216 },
    { 6, 212 },
    { 8, 1720 },
    { 9, 472 },
    { 10, 208 },
    { 11, 16 },
    { 12, 472 },
    { 13, 452 },
    { 14, 1380 },
    { 19, 412 },
    { 20, 56 },
    { 21, 140 },
    { 22, 264 },
    { 23, 144 },
    { 24, 140 },
    { 25, 84 },
    { 26, 212 },
    { 28, 9068 },
    { 29, 232 },
    { 32, 228 },
    { 35, 392 },
    { 45, 168 },
    { -1004, 2104 },
    { 1001, 324 },
    { 1005, 4 },
    { 1006, 716 },
    { 1007, 472 },
};

// The record size of a network service; 0 for a number the library does not know.
constexpr int NetServiceSize(int service)
{
    for (const RecordSize &entry : kNetServices) {
        if (entry.command == service)
            return entry.size;
    }
    return 0;
}

// The size of the record a device keeps for a binary command; 0 when none.
constexpr int DeviceRecordSize(int command)
{
    for (const RecordSize &entry : kDeviceRecords) {
        if (entry.command == command)
            return entry.size;
    }
    // Any command value may come off the wire: the lowest ones name no
    // service, and taking the base off them would overflow.
    if (command < INT_MIN + SETVANE_CMD_NET_SERVICE_BASE)
        return 0;
    return NetServiceSize(command - SETVANE_CMD_NET_SERVICE_BASE);
}

// The user records fit their sizes field by field.
static_assert(
    SETVANE_UM_GROUPS_OFFSET == SETVANE_UM_AUTHORITIES_OFFSET + SETVANE_UM_AUTHORITY_MAX * SETVANE_NAME_SIZE + 4,
    "groups follow the authorities and their count");
static_assert(SETVANE_UM_USER_COUNT_OFFSET == SETVANE_UM_GROUPS_OFFSET + SETVANE_UM_GROUP_MAX * SETVANE_USER_GROUP_SIZE,
    "the user count follows the groups");
static_assert(SETVANE_UM_USERS_OFFSET + SETVANE_UM_USER_MAX * SETVANE_USER_INFO_SIZE == SETVANE_USER_MANAGE_SIZE,
    "_USER_MANAGE_INFO ends after its 60th user");
static_assert(
    SETVANE_GROUP_AUTHORITIES_OFFSET + SETVANE_UM_AUTHORITY_MAX * SETVANE_NAME_SIZE == SETVANE_USER_GROUP_SIZE,
    "_USER_GROUP_INFO is 6468 bytes");
static_assert(SETVANE_USER_SHARABLE_OFFSET + 3 == SETVANE_USER_INFO_SIZE, "_USER_INFO is 6632 bytes");
static_assert(SETVANE_USER_PASSWORD_OFFSET + SETVANE_PASSWORD_SIZE == SETVANE_USER_RESERVED_OFFSET,
    "the reserved byte follows the password");
static_assert(SETVANE_MODIFY_RECORD_OFFSET + SETVANE_USER_INFO_SIZE == SETVANE_MODIFY_USER_SIZE, "_CONF_MODIFYUSER");
static_assert(SETVANE_MODIFY_RECORD_OFFSET + SETVANE_USER_GROUP_SIZE == SETVANE_MODIFY_GROUP_SIZE, "_CONF_MODIFYGROUP");
static_assert(SETVANE_PSW_NEW_OFFSET + SETVANE_PASSWORD_SIZE == SETVANE_MODIFY_PASSWORD_SIZE, "_CONF_MODIFY_PSW");
static_assert(
    SETVANE_SQ_QUESTIONS_OFFSET + SETVANE_SQ_QUESTION_MAX * SETVANE_SQ_TEXT_SIZE + 4 == SETVANE_SQ_VERIFY_TYPE_OFFSET,
    "the verify type follows the questions");
static_assert(SETVANE_SQ_PHONE_OFFSET + 64 + 20 == SETVANE_SAFE_QUESTION_SIZE, "SAFE_QUESTION_INFO is 4016 bytes");

} // namespace setvane

/* The network pages' records (little-endian, packed; flags one byte, non-zero
 * on; IPv4 values in network order, the first octet at the lowest offset).
 * Bytes named Reserved* belong to the device and go back as read. */
#include <cstdint>

#define SETVANE_NET_RTSP_SERVICE 19 /* the RTSP block travels as this service */
#define SETVANE_NET_RTSP_OFFSET 2608 /* ... and sits here in NET_CONFIG_INFO */
#define SETVANE_NET_RTSP_SIZE 412
#define SETVANE_NET_UPNP_SERVICE 11
#define SETVANE_NET_MOBILE_SERVICE 10
#define SETVANE_NET_CLOUD_SERVICE 25
#define SETVANE_NET_PHONE_MSG_SERVICE 20
#define SETVANE_NET_PHONE_MMS_SERVICE 21
#define SETVANE_NET_DAS_SERVICE 22
#define SETVANE_NET_LOCAL_SDK_SERVICE 23
#define SETVANE_NET_GOD_EYE_SERVICE 24
#define SETVANE_NET_DOMAIN_SERVER_SERVICE 32
#define SETVANE_NET_TUTK_SERVICE 35
#define SETVANE_CMD_SERIAL_TRANS 188 /* a direct device command, not a service */
#define SETVANE_NET_IPFILTER_SERVICE 0
#define SETVANE_NET_NTP_SERVICE 5
#define SETVANE_NET_PPPOE_SERVICE 6
#define SETVANE_NET_VPN_SERVICE 26
#define SETVANE_NET_IPV6_SERVICE 45

#pragma pack(push, 1)

/* The RTSP service settings. */
struct NET_RTSP_CONFIG
{
    uint8_t Enable;
    uint8_t Reserved1[71];
    int32_t Port; /* 72 */
    uint8_t Reserved76[336];
};

/* The network-common record (config ids 2 and 12). */
struct NET_CONFIG_INFO
{
    uint8_t DhcpAvailable; /* 0 */
    uint8_t AdapAvailable; /* 1 */
    uint8_t Reserved2;
    uint8_t OnvifPortAvailable; /* 3 */
    uint8_t Reserved4;
    uint8_t OnvifProtectAvailable; /* 5 */
    uint8_t Reserved6[66];
    uint8_t HostIp[4]; /* 72 */
    uint8_t Submask[4]; /* 76 */
    uint8_t Gateway[4]; /* 80 */
    int32_t HttpPort; /* 84 */
    int32_t TcpPort; /* 88 */
    uint8_t Reserved92[20];
    int32_t TransferPolicy; /* 112: 0 adaptive, 1 quality, 2 fluency, 3 transmission */
    uint8_t HighSpeedDownload; /* 116 */
    char Mac[35]; /* 117: NUL-terminated text */
    uint8_t DhcpOn; /* 152 */
    uint8_t Reserved153[164];
    uint8_t AdapOn; /* 317 */
    uint8_t Reserved318[2];
    uint8_t PrimaryDns[4]; /* 320 */
    uint8_t SecondaryDns[4]; /* 324 */
    uint8_t Reserved328[224];
    int32_t OnvifPort; /* 552 */
    uint8_t Reserved556[2052];
    NET_RTSP_CONFIG Rtsp; /* 2608 */
    uint8_t OnvifProtectOn; /* 3020 */
    uint8_t Reserved3021[3];
};

/* The cloud connection (config id 4). */
struct NET_CLOUD_CONFIG
{
    uint8_t Enable;
    uint8_t Reserved1[3];
    uint32_t Mtu; /* 4, bytes */
    uint8_t Reserved8[76];
};

/* Mobile monitoring (config id 19). */
struct NET_MOBILE_CONFIG
{
    uint8_t Enable;
    uint8_t Reserved1[71];
    int32_t Port; /* 72 */
    uint8_t Reserved76[132];
};

/* UPnP port mapping (config id 20): the ports are the device's report. */
struct NET_UPNP_CONFIG
{
    uint8_t Enable;
    uint8_t State; /* 1: the mapping is up */
    uint8_t Reserved2[2];
    int32_t HttpPort; /* 4 */
    int32_t TcpPort; /* 8 */
    int32_t MobilePort; /* 12 */
};

/* The DAS service (config id 3); texts NUL-padded, a full field has no NUL. */
struct NET_DAS_CONFIG
{
    uint8_t Enable;
    char ServerAddr[64]; /* 1 */
    uint8_t Reserved65[3];
    int32_t Port; /* 68 */
    char UserName[64]; /* 72 */
    char Password[64]; /* 136 */
    char SerialNo[64]; /* 200 */
};

/* Short messages to phones (config id 26). */
struct NET_PHONE_MSG_CONFIG
{
    uint8_t Enable;
    char Phone[3][16]; /* 1, 17, 33 */
    uint8_t Reserved49[3];
    int32_t SendTimes; /* 52 */
};

/* Multimedia messages to phones (config id 27). */
struct NET_PHONE_MMS_CONFIG
{
    uint8_t Enable;
    char Phone[3][16]; /* 1, 17, 33 */
    char GatewayDomain[43]; /* 49 */
    int32_t GatewayPort; /* 92 */
    char MmscDomain[40]; /* 96 */
    int32_t MmscPort; /* 136 */
};

/* The domain server (config id 28). */
struct NET_DOMAIN_SERVER_CONFIG
{
    uint8_t Enable;
    uint8_t Reserved1[7];
    char ServerName[64]; /* 8 */
    int32_t Port; /* 72 */
    char UserName[64]; /* 76 */
    char Password[64]; /* 140 */
    uint8_t Reserved204[24];
};

/* The God Eye platform (config id 29). */
struct NET_GOD_EYE_CONFIG
{
    uint8_t Enable;
    char MainAddress[64]; /* 1 */
    uint8_t Reserved65[3];
    int32_t MainPort; /* 68 */
    char ExtraAddress[64]; /* 72 */
    int32_t ExtraPort; /* 136 */
};

/* The local SDK platform (config id 31). */
struct NET_LOCAL_SDK_PLATFORM_CONFIG
{
    int32_t Enable;
    int32_t Isp; /* 4: 0 auto to 5 user */
    char NetService[32]; /* 8 */
    char Id[32]; /* 40 */
    char UserName[32]; /* 72 */
    char Password[32]; /* 104 */
    uint8_t ServerIp[4]; /* 136 */
    int32_t Port; /* 140 */
};

/* The peer-to-peer identity (config id 35). */
struct NET_TUTK_CONFIG
{
    int32_t Enable;
    uint8_t Reserved4[68];
    char Uid[320]; /* 72: to the record's end */
};

/* Serial transparent transfer (config id 188). */
struct SERIAL_TRANS_CONFIG
{
    uint8_t Enable;
    uint8_t Reserved1[3];
    int32_t SerialPort; /* 4: 0 RS485, 1 RS232 */
    int32_t Protocol; /* 8: 0 TCP, 1 UDP */
    char ServerName[64]; /* 12 */
    int32_t Port; /* 76 */
    uint8_t Reserved80[4];
};

/* Static IPv6 settings (config id 34): the addresses as texts. */
struct NET_IPV6_CONFIG
{
    char LinkAddress[33]; /* 0: the device's own, not edited */
    char Address[64]; /* 33: NUL-terminated text */
    char Gateway[64]; /* 97 */
    uint8_t Reserved161[3];
    int32_t Prefix; /* 164: prefix length in bits */
};

/* PPPoE dial-up (config id 11); the address is the device's report. */
struct NET_PPPOE_CONFIG
{
    uint8_t Enable;
    uint8_t Reserved1[75];
    char UserName[64]; /* 76: NUL-padded, full without NUL */
    char Password[64]; /* 140 */
    uint8_t Reserved204[4];
    uint8_t Address[4]; /* 208 */
};

/* IP address filter (config id 13): packed lists, 0 an empty slot. */
struct NET_IPFILTER_CONFIG
{
    uint8_t Enable;
    uint8_t Reserved1[3];
    uint8_t BlackList[64][4]; /* 4 */
    uint8_t WhiteList[64][4]; /* 260 */
};

/* Time server (config id 16); Zone 13 is a chosen server, 14 one the device picks. */
struct NET_NTP_CONFIG
{
    uint8_t Enable;
    uint8_t Reserved1[3];
    char Server[64]; /* 4: NUL-terminated text */
    uint8_t Reserved68[4];
    int32_t Port; /* 72 */
    uint8_t Reserved76[132];
    int32_t UpdateMinutes; /* 208 */
    int32_t Zone; /* 212 */
};

/* VPN client (config id 33): a server by name and port when ByName is set,
 * else by address. */
struct NET_VPN_CONFIG
{
    uint8_t ByName;
    uint8_t Reserved1[3];
    uint8_t Enable; /* 4 */
    uint8_t Reserved5[3];
    uint8_t ServerIp[4]; /* 8 */
    char UserName[64]; /* 12: NUL-terminated text, full without NUL */
    char Password[64]; /* 76 */
    uint8_t Address[4]; /* 140: the address the device was given */
    char ServerName[64]; /* 144 */
    int32_t Port; /* 208 */
};

#pragma pack(pop)

static_assert(sizeof(NET_RTSP_CONFIG) == SETVANE_NET_RTSP_SIZE, "the RTSP block is 412 bytes");
static_assert(offsetof(NET_RTSP_CONFIG, Port) == 72, "RTSP port");
static_assert(sizeof(NET_CONFIG_INFO) == SETVANE_NET_COMMON_SIZE, "NET_CONFIG_INFO is 3024 bytes");
static_assert(offsetof(NET_CONFIG_INFO, OnvifPortAvailable) == 3, "ONVIF port flag");
static_assert(offsetof(NET_CONFIG_INFO, OnvifProtectAvailable) == 5, "ONVIF protection flag");
static_assert(offsetof(NET_CONFIG_INFO, HostIp) == 72, "address");
static_assert(offsetof(NET_CONFIG_INFO, Submask) == 76, "mask");
static_assert(offsetof(NET_CONFIG_INFO, Gateway) == 80, "gateway");
static_assert(offsetof(NET_CONFIG_INFO, HttpPort) == 84, "HTTP port");
static_assert(offsetof(NET_CONFIG_INFO, TcpPort) == 88, "TCP port");
static_assert(offsetof(NET_CONFIG_INFO, TransferPolicy) == 112, "policy");
static_assert(offsetof(NET_CONFIG_INFO, HighSpeedDownload) == 116, "high-speed download");
static_assert(offsetof(NET_CONFIG_INFO, Mac) == 117, "MAC text");
static_assert(offsetof(NET_CONFIG_INFO, DhcpOn) == 152, "DHCP on");
static_assert(offsetof(NET_CONFIG_INFO, AdapOn) == 317, "ADAP on");
static_assert(offsetof(NET_CONFIG_INFO, PrimaryDns) == 320, "primary DNS");
static_assert(offsetof(NET_CONFIG_INFO, SecondaryDns) == 324, "secondary DNS");
static_assert(offsetof(NET_CONFIG_INFO, OnvifPort) == 552, "ONVIF port");
static_assert(offsetof(NET_CONFIG_INFO, Rtsp) == SETVANE_NET_RTSP_OFFSET, "RTSP block");
static_assert(offsetof(NET_CONFIG_INFO, Rtsp) + offsetof(NET_RTSP_CONFIG, Port) == 2680, "RTSP port");
static_assert(offsetof(NET_CONFIG_INFO, OnvifProtectOn) == 3020, "ONVIF protection on");
static_assert(sizeof(NET_CLOUD_CONFIG) == 84 && offsetof(NET_CLOUD_CONFIG, Mtu) == 4, "cloud record");
static_assert(sizeof(NET_MOBILE_CONFIG) == 208 && offsetof(NET_MOBILE_CONFIG, Port) == 72, "mobile record");
static_assert(sizeof(NET_UPNP_CONFIG) == 16 && offsetof(NET_UPNP_CONFIG, HttpPort) == 4
        && offsetof(NET_UPNP_CONFIG, TcpPort) == 8 && offsetof(NET_UPNP_CONFIG, MobilePort) == 12,
    "UPnP record");
static_assert(
    sizeof(NET_DAS_CONFIG) == 264 && offsetof(NET_DAS_CONFIG, Port) == 68 && offsetof(NET_DAS_CONFIG, SerialNo) == 200,
    "DAS record");
static_assert(sizeof(NET_PHONE_MSG_CONFIG) == 56 && offsetof(NET_PHONE_MSG_CONFIG, SendTimes) == 52, "phone record");
static_assert(sizeof(NET_PHONE_MMS_CONFIG) == 140 && offsetof(NET_PHONE_MMS_CONFIG, GatewayPort) == 92
        && offsetof(NET_PHONE_MMS_CONFIG, MmscDomain) == 96 && offsetof(NET_PHONE_MMS_CONFIG, MmscPort) == 136,
    "multimedia message record");
static_assert(sizeof(NET_DOMAIN_SERVER_CONFIG) == 228 && offsetof(NET_DOMAIN_SERVER_CONFIG, Port) == 72
        && offsetof(NET_DOMAIN_SERVER_CONFIG, Password) == 140,
    "domain server record");
static_assert(sizeof(NET_GOD_EYE_CONFIG) == 140 && offsetof(NET_GOD_EYE_CONFIG, MainPort) == 68
        && offsetof(NET_GOD_EYE_CONFIG, ExtraPort) == 136,
    "God Eye record");
static_assert(sizeof(NET_LOCAL_SDK_PLATFORM_CONFIG) == 144 && offsetof(NET_LOCAL_SDK_PLATFORM_CONFIG, ServerIp) == 136
        && offsetof(NET_LOCAL_SDK_PLATFORM_CONFIG, Port) == 140,
    "local SDK platform record");
static_assert(sizeof(NET_TUTK_CONFIG) == 392 && offsetof(NET_TUTK_CONFIG, Uid) == 72, "P2P identity record");
static_assert(sizeof(SERIAL_TRANS_CONFIG) == 84 && offsetof(SERIAL_TRANS_CONFIG, Port) == 76, "serial transfer record");
static_assert(sizeof(NET_IPV6_CONFIG) == 168 && offsetof(NET_IPV6_CONFIG, Address) == 33
        && offsetof(NET_IPV6_CONFIG, Gateway) == 97 && offsetof(NET_IPV6_CONFIG, Prefix) == 164,
    "IPv6 record");
static_assert(sizeof(NET_PPPOE_CONFIG) == 212 && offsetof(NET_PPPOE_CONFIG, UserName) == 76
        && offsetof(NET_PPPOE_CONFIG, Password) == 140 && offsetof(NET_PPPOE_CONFIG, Address) == 208,
    "PPPoE record");
static_assert(sizeof(NET_IPFILTER_CONFIG) == 516 && offsetof(NET_IPFILTER_CONFIG, BlackList) == 4
        && offsetof(NET_IPFILTER_CONFIG, WhiteList) == 260,
    "IP filter record");
static_assert(sizeof(NET_NTP_CONFIG) == 216 && offsetof(NET_NTP_CONFIG, Server) == 4
        && offsetof(NET_NTP_CONFIG, Port) == 72 && offsetof(NET_NTP_CONFIG, UpdateMinutes) == 208
        && offsetof(NET_NTP_CONFIG, Zone) == 212,
    "NTP record");
static_assert(sizeof(NET_VPN_CONFIG) == 212 && offsetof(NET_VPN_CONFIG, Enable) == 4
        && offsetof(NET_VPN_CONFIG, ServerIp) == 8 && offsetof(NET_VPN_CONFIG, UserName) == 12
        && offsetof(NET_VPN_CONFIG, Password) == 76 && offsetof(NET_VPN_CONFIG, Address) == 140
        && offsetof(NET_VPN_CONFIG, ServerName) == 144 && offsetof(NET_VPN_CONFIG, Port) == 208,
    "VPN record");
namespace setvane {

// The records of the network window's tabs by config id, as the pages send
// and read them (service number of the library beside, -1 where the config
// id is served otherwise).
struct NetPageRecord
{
    int configId;
    int size;
    int service;
    const char *page;
};
constexpr NetPageRecord kNetPageRecords[] = {
    { 2, SETVANE_NET_COMMON_SIZE, -1, "TCP/IP" }, // NET_CONFIG_INFO
    { 34, 168, 45, "IPv6" },
    { 3, 264, 22, "DAS" },
    { 4, 84, SETVANE_NET_CLOUD_SERVICE, "Cloud" }, // NET_CLOUD_CONFIG
    { 5, 716, 3, "Email" },
    { 7, 472, 12, "FTP" },
    { 8, 2048, -1, "DDNS" },
    { 11, 212, 6, "PPPoE" },
    { 12, SETVANE_NET_COMMON_SIZE, SETVANE_NET_RTSP_SERVICE, "RTSP" }, // NET_CONFIG_INFO, its RTSP block sent
    { 13, 516, 0, "IP filter" },
    { 16, 216, 5, "NTP" },
    { 18, 472, 9, "3G" },
    { 23, 1380, 14, "Alarm centre" },
    { 17, 1720, 8, "Pemra" },
    { 188, 84, -1, "Serial transfer" },
    { 19, 208, SETVANE_NET_MOBILE_SERVICE, "Mobile" }, // NET_MOBILE_CONFIG
    { 20, 16, SETVANE_NET_UPNP_SERVICE, "UPnP" }, // NET_UPNP_CONFIG
    { 21, 452, 13, "Wi-Fi" },
    { 28, 228, 32, "Domain server" },
    { 29, 140, 24, "God Eye" },
    { 30, 2104, -1004, "Network keyboard" },
    { 31, 144, 23, "Local SDK platform" },
    { 26, 56, 20, "Phone message" },
    { 27, 140, 21, "Multimedia message" },
    { 32, 9068, 28, "SPVMN" },
    { 33, 212, 26, "VPN" },
    { 24, 232, 29, "PMS" },
};

constexpr bool NetPageRecordsMatchServices()
{
    for (const NetPageRecord &r : kNetPageRecords) {
        if (r.service != -1 && r.configId != 12 && NetServiceSize(r.service) != r.size)
            return false;
    }
    return true;
}

} // namespace setvane

static_assert(setvane::NetPageRecordsMatchServices(), "a network page's record and its service differ in size");
static_assert(setvane::NetServiceSize(SETVANE_NET_RTSP_SERVICE) == SETVANE_NET_RTSP_SIZE
        && setvane::NetServiceSize(SETVANE_NET_CLOUD_SERVICE) == sizeof(NET_CLOUD_CONFIG)
        && setvane::NetServiceSize(SETVANE_NET_MOBILE_SERVICE) == sizeof(NET_MOBILE_CONFIG)
        && setvane::NetServiceSize(SETVANE_NET_UPNP_SERVICE) == sizeof(NET_UPNP_CONFIG),
    "the services carry these records");
static_assert(setvane::NetServiceSize(SETVANE_NET_IPV6_SERVICE) == sizeof(NET_IPV6_CONFIG)
        && setvane::NetServiceSize(SETVANE_NET_PPPOE_SERVICE) == sizeof(NET_PPPOE_CONFIG)
        && setvane::NetServiceSize(SETVANE_NET_IPFILTER_SERVICE) == sizeof(NET_IPFILTER_CONFIG)
        && setvane::NetServiceSize(SETVANE_NET_NTP_SERVICE) == sizeof(NET_NTP_CONFIG)
        && setvane::NetServiceSize(SETVANE_NET_VPN_SERVICE) == sizeof(NET_VPN_CONFIG),
    "the address and time services carry these records");
#endif

#ifdef __cplusplus
#include <cstdint>

/* The camera and PTZ records as the device sends them: packed, little-endian,
 * flags one byte (0 no). Bytes named Reserved* are the device's and go back
 * as they came. */
#pragma pack(push, 1)

/* CAMERA_PARAM_INFO, config id 45: the image settings of all 64 channels. */
#define SETVANE_CAMERA_EXPOSURE_TIMES 35 /* room for the manual exposure times */

struct CAMERA_PARAM_EXTENDED
{
    int32_t WideDynamicUpper; /* 0 */
    int32_t WideDynamic; /* 4 */
    int32_t VideoStyle; /* 8 */
    uint8_t Reserved12[20];
    int32_t CorridorMode; /* 32 */
    uint8_t Reserved36[4];
    int32_t NoRedFace; /* 40 */
    uint8_t Reserved44[4];
    int32_t DayNightLevel; /* 48 */
    int32_t LdcLevel; /* 52 */
    uint8_t Reserved56[208];
};

struct CAMERA_PARAM_BASIC
{
    int32_t Scene; /* 0 */
    int32_t DayNightMode; /* 4 */
    int32_t AeReference; /* 8 */
    int32_t AutoIris; /* 12 */
    int32_t Backlight; /* 16 */
    int32_t ExposureMode; /* 20: 0 auto, n the n-th manual time */
    int32_t ExposureMin; /* 24: microseconds */
    int32_t ExposureMax; /* 28 */
    int32_t AgcUpper; /* 32 */
    int32_t Agc; /* 36 */
    int32_t Flip; /* 40 */
    int32_t Mirror; /* 44 */
    int32_t AntiFlicker; /* 48 */
    int32_t SlowShutter; /* 52: 0, 2, 4, 6 */
    int32_t IrCut; /* 56 */
    int32_t DncThreshold; /* 60 */
    int32_t AeSensitivity; /* 64 */
    int32_t DayNoiseLevel; /* 68 */
    int32_t NightNoiseLevel; /* 72 */
    int32_t IrSwap; /* 76 */
    uint8_t Reserved80[4];
};

struct CAMERA_PARAM_DEFOG
{
    uint8_t Enable; /* 0 */
    uint8_t Reserved1[3];
    int32_t Level; /* 4 */
    uint8_t Reserved8[4];
};

struct CAMERA_PARAM_INFO
{
    uint8_t Features[8]; /* 0: 0 wide dynamic, 2 defog, 3 corridor, 4 fisheye, 5 and 6 day/night modes */
    CAMERA_PARAM_EXTENDED Extended[64]; /* 8 */
    CAMERA_PARAM_BASIC Basic[64]; /* 16904 */
    int32_t ExposureCount; /* 22280 */
    uint32_t ExposureTimes[SETVANE_CAMERA_EXPOSURE_TIMES]; /* 22284: microseconds */
    uint8_t Reserved22424[2];
    int8_t NoRedFaceSupported; /* 22426 */
    int8_t LdcSupported; /* 22427 */
    int16_t LdcMin; /* 22428 */
    int16_t LdcMax; /* 22430 */
    uint8_t Reserved22432[24];
    CAMERA_PARAM_DEFOG Defog[64]; /* 22456 */
    int32_t FisheyeMount; /* 23224: 0 ceiling, 1 table, 2 wall */
    int32_t FisheyeView; /* 23228 */
    uint8_t Reserved23232[56];
    uint8_t Entries[64][1056]; /* 23288: byte 0 set by a save of day/night mode 3 */
};

/* PTZ_CONFIG_INFO, config id 44: the PTZ lines of all 64 channels. */
#define SETVANE_PTZ_PROTOCOLS 100 /* names in each protocol table */
#define SETVANE_PTZ_PROTOCOL_NAME 32 /* bytes of a name, NUL-padded, no terminator when full */

struct PTZ_LINE_INFO
{
    char Protocol[SETVANE_PTZ_PROTOCOL_NAME]; /* 0 */
    int32_t Address; /* 32 */
    uint8_t Reserved36[8];
    int32_t DataBits; /* 44: 5 to 8 */
    int32_t StopBits; /* 48: 1 or 2 */
    int32_t Parity; /* 52: none, odd, even, mark, space */
    int32_t BaudRate; /* 56 */
};

struct PTZ_CONFIG_INFO
{
    uint8_t Reserved0[4];
    uint8_t PowerOnSupported; /* 4 */
    uint8_t ControlModeSupported; /* 5 */
    uint8_t Reserved6[2];
    uint8_t PowerOnEnable; /* 8 */
    uint8_t Reserved9[3];
    uint8_t TourOn; /* 12 */
    uint8_t Reserved13[3];
    int32_t TourNumber; /* 16: 1 to 4 */
    uint8_t Reserved20[24];
    uint8_t PresetOn; /* 44 */
    uint8_t Reserved45[3];
    int32_t PresetNumber; /* 48: 1 to 64 */
    uint8_t PowerOffStateOn; /* 52 */
    uint8_t Reserved53[3];
    int32_t PowerOffStateNumber; /* 56: 21 to 120 */
    uint8_t Reserved60[3024];
    PTZ_LINE_INFO Lines[64]; /* 3084 */
    int32_t ProtocolCount; /* 6924 */
    char Protocols[SETVANE_PTZ_PROTOCOLS][SETVANE_PTZ_PROTOCOL_NAME]; /* 6928 */
    PTZ_LINE_INFO Rs485Lines[64]; /* 10128 */
    int32_t Rs485ProtocolCount; /* 13968 */
    char Rs485Protocols[SETVANE_PTZ_PROTOCOLS][SETVANE_PTZ_PROTOCOL_NAME]; /* 13972 */
    int32_t ControlMode[64]; /* 17172: 0 coaxial, 1 RS485, 2 both */
};

#pragma pack(pop)

static_assert(sizeof(CAMERA_PARAM_EXTENDED) == 264, "extended camera settings are 264 bytes");
static_assert(sizeof(CAMERA_PARAM_BASIC) == 84, "basic camera settings are 84 bytes");
static_assert(sizeof(CAMERA_PARAM_DEFOG) == 12, "defog settings are 12 bytes");
static_assert(sizeof(CAMERA_PARAM_INFO) == SETVANE_CAMERA_PARAM_SIZE, "record 45 is 90872 bytes");
static_assert(offsetof(CAMERA_PARAM_EXTENDED, CorridorMode) == 32, "corridor mode at 32");
static_assert(offsetof(CAMERA_PARAM_EXTENDED, NoRedFace) == 40, "no-red-face at 40");
static_assert(offsetof(CAMERA_PARAM_EXTENDED, DayNightLevel) == 48, "day/night level at 48");
static_assert(offsetof(CAMERA_PARAM_EXTENDED, LdcLevel) == 52, "LDC level at 52");
static_assert(offsetof(CAMERA_PARAM_BASIC, IrSwap) == 76, "IR swap at 76");
static_assert(offsetof(CAMERA_PARAM_INFO, Extended) == 8, "extended settings at 8");
static_assert(offsetof(CAMERA_PARAM_INFO, Basic) == 16904, "basic settings at 16904");
static_assert(offsetof(CAMERA_PARAM_INFO, ExposureCount) == 22280, "exposure count at 22280");
static_assert(offsetof(CAMERA_PARAM_INFO, ExposureTimes) == 22284, "exposure times at 22284");
static_assert(offsetof(CAMERA_PARAM_INFO, NoRedFaceSupported) == 22426, "no-red-face flag at 22426");
static_assert(offsetof(CAMERA_PARAM_INFO, LdcSupported) == 22427, "LDC flag at 22427");
static_assert(offsetof(CAMERA_PARAM_INFO, LdcMin) == 22428, "LDC bounds at 22428");
static_assert(offsetof(CAMERA_PARAM_INFO, Defog) == 22456, "defog settings at 22456");
static_assert(offsetof(CAMERA_PARAM_INFO, FisheyeMount) == 23224, "fisheye mounting at 23224");
static_assert(offsetof(CAMERA_PARAM_INFO, FisheyeView) == 23228, "fisheye view at 23228");
static_assert(offsetof(CAMERA_PARAM_INFO, Entries) == 23288, "channel entries at 23288");

static_assert(sizeof(PTZ_LINE_INFO) == 60, "a PTZ line is 60 bytes");
static_assert(sizeof(PTZ_CONFIG_INFO) == SETVANE_PTZ_CONFIG_SIZE, "record 44 is 17428 bytes");
static_assert(offsetof(PTZ_LINE_INFO, DataBits) == 44, "data bits at 44");
static_assert(offsetof(PTZ_LINE_INFO, BaudRate) == 56, "baud rate at 56");
static_assert(offsetof(PTZ_CONFIG_INFO, PowerOnEnable) == 8, "power-on switch at 8");
static_assert(offsetof(PTZ_CONFIG_INFO, TourNumber) == 16, "tour number at 16");
static_assert(offsetof(PTZ_CONFIG_INFO, PresetOn) == 44, "preset switch at 44");
static_assert(offsetof(PTZ_CONFIG_INFO, PowerOffStateNumber) == 56, "power-off state number at 56");
static_assert(offsetof(PTZ_CONFIG_INFO, Lines) == 3084, "PTZ lines at 3084");
static_assert(offsetof(PTZ_CONFIG_INFO, ProtocolCount) == 6924, "protocol count at 6924");
static_assert(offsetof(PTZ_CONFIG_INFO, Rs485Lines) == 10128, "RS485 lines at 10128");
static_assert(offsetof(PTZ_CONFIG_INFO, Rs485ProtocolCount) == 13968, "RS485 protocol count at 13968");
static_assert(offsetof(PTZ_CONFIG_INFO, Rs485Protocols) == 13972, "RS485 protocols at 13972");
static_assert(offsetof(PTZ_CONFIG_INFO, ControlMode) == 17172, "control modes at 17172");

/* Record 76, the video analysis alarm: the rule kinds a device offers per
 * channel, analysis on, the rule kind (0 tripwire and alert area, 1 object
 * rule, 2 video diagnosis, 4 dome tracking), the 2,564-byte alarm linkage
 * block, the rule records and a dome shelter entry per channel. */
#pragma pack(push, 1)
struct VIDEO_ANALYSE_ALARM_CONFIG_INFO
{
    uint8_t PhoneReportSupported;
    uint8_t SnapSupported;
    uint8_t Reserved2;
    uint8_t PtzSupported;
    uint8_t LogSupported;
    uint8_t Reserved5[3];
    int32_t ChannelsFirst; /* channel count: ChannelsFirst + ChannelsSecond */
    int32_t ChannelsSecond;
    int32_t AlarmOutCount;
    uint8_t PeaOffered[132]; /* byte c: tripwire and alert area offered on channel c */
    uint8_t GoodsOffered[128];
    int32_t GoodsLevel;
    uint8_t DiagnosisOffered[412];
    uint8_t Enable;
    uint8_t Reserved697[3];
    int32_t RuleKind;
    uint8_t Linkage[2564]; /* record channels at 0, delays at 128 and 648, interval at 644 */
    uint8_t PeaRule[268];
    uint8_t GoodsRule[2244];
    uint8_t DiagnosisRule[80];
    uint8_t DomeRule[388];
    uint8_t Shelters[64][124];
};
#pragma pack(pop)

static_assert(sizeof(VIDEO_ANALYSE_ALARM_CONFIG_INFO) == SETVANE_VIDEO_ANALYSE_SIZE, "record 76 is 14184 bytes");
static_assert(offsetof(VIDEO_ANALYSE_ALARM_CONFIG_INFO, PeaOffered) == 20, "tripwire offered at 20");
static_assert(offsetof(VIDEO_ANALYSE_ALARM_CONFIG_INFO, GoodsLevel) == 280, "object level at 280");
static_assert(offsetof(VIDEO_ANALYSE_ALARM_CONFIG_INFO, DiagnosisOffered) == 284, "diagnosis offered at 284");
static_assert(offsetof(VIDEO_ANALYSE_ALARM_CONFIG_INFO, Enable) == 696, "analysis on at 696");
static_assert(offsetof(VIDEO_ANALYSE_ALARM_CONFIG_INFO, Linkage) == 704, "linkage block at 704");
static_assert(offsetof(VIDEO_ANALYSE_ALARM_CONFIG_INFO, PeaRule) == 3268, "tripwire rule at 3268");
static_assert(offsetof(VIDEO_ANALYSE_ALARM_CONFIG_INFO, DiagnosisRule) == 5780, "diagnosis rule at 5780");
static_assert(offsetof(VIDEO_ANALYSE_ALARM_CONFIG_INFO, DomeRule) == 5860, "dome rule at 5860");
static_assert(offsetof(VIDEO_ANALYSE_ALARM_CONFIG_INFO, Shelters) == 6248, "shelter entries at 6248");
#endif

#endif
