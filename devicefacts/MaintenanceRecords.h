// The records of a recorder's maintenance as the device sends them
// (little-endian, packed): the restore-defaults record (config id 40), the
// automatic maintenance record with the upgrade information behind it (68)
// and the exchange block of configuration files and channel logs (69, 355,
// 359, 360). One header for the GUI pages and the simulator, so both agree
// byte for byte; sizes and the offsets the pages rely on are checked below.
//
// Bytes named Reserved* are the device's: the pages send them back as read.
//
// Header only, C++; it includes nothing. The client's configuration codes of
// these records are in tesralink/TesraMaintenanceRecords.h.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// --- 40: which setting groups to restore ------------------------------------
struct RESUME_DEFAULT_INFO
{
    uint8_t CommonOffered; // 0: the device has the "Common Config" group
    uint8_t CameraOffered; // 1: ... "Camera Parameter"
    uint8_t EncodeOffered; // 2: ... "Encode Config"
    uint8_t General; // 3: 1 restore, 0 keep
    uint8_t Encode; // 4
    uint8_t Record; // 5
    uint8_t NetService; // 6
    uint8_t NetCommon; // 7: the network settings (address and the like)
    uint8_t Alarm; // 8
    uint8_t Common; // 9
    uint8_t UserManager; // 10
    uint8_t Display; // 11
    uint8_t CameraParam; // 12
    uint8_t Factory; // 13: 1 the whole device to its factory state
};

// --- 68: automatic maintenance, then the upgrade information ----------------
struct AUTOMAINTAIN_CONFIG
{
    uint8_t UpgradeOptionA; // 0: with B, the device offers automatic upgrade
    uint8_t Reserved1[3];
    int32_t RebootDay; // 4: 0 never, 1 every day, 2 Sunday ... 8 Saturday
    int32_t RebootHour; // 8: 0 to 23
    int32_t DeleteDays; // 12: 0 never, else 1 to 255
    uint8_t UpgradeOptionB; // 16
    uint8_t Reserved17[67];
    uint8_t AutoUpgrade; // 84
    uint8_t Reserved85[11];
};

enum : int {
    TESRA_ONLINE_VERSION_SIZE = 144, // the block sent as an online upgrade request
    TESRA_ONLINE_VERSION_DATE = 128, // the newer version's date inside the block
};

struct UPGRADE_CONFIG
{
    char BoardId[64]; // 96 in the record: the hardware board
    int32_t FirmwareYear; // 160
    int32_t FirmwareMonth; // 164
    int32_t FirmwareDay; // 168
    uint8_t Reserved172[20];
    int32_t OnlineCheck; // 192: 0 or less, the device could not check
    uint8_t OnlineUpgrade; // 196: 0, no online upgrade offered
    uint8_t Reserved197[3];
    int32_t NewerVersion; // 200: 0 or less, none newer
    char OnlineVersion[TESRA_ONLINE_VERSION_SIZE]; // 204: name ("..._V..."), its date at +128
    uint8_t Reserved348[2736];
};

struct AUTOMAINTAIN_UPGRADE_RECORD
{
    AUTOMAINTAIN_CONFIG Maintain; // 0
    UPGRADE_CONFIG Upgrade; // 96
};

// --- 69, 355, 359, 360: configuration file and log exchange -----------------
enum : int {
    TESRA_EXCHANGE_DATA_SIZE = 65536,
};

struct DEVICEIMPORTANDEXPORT_CONFIG
{
    int32_t Length; // 0: data bytes (69, 355), the file size (360), 0 (359)
    char Name[64]; // 4: the device's name in a 69 answer
    char Data[TESRA_EXCHANGE_DATA_SIZE]; // 68: file bytes, or a local path (359, 360)
};

#pragma pack(pop)

static_assert(sizeof(RESUME_DEFAULT_INFO) == 14, "record 40 is 14 bytes");
static_assert(sizeof(AUTOMAINTAIN_CONFIG) == 96, "automatic maintenance is 96 bytes");
static_assert(sizeof(UPGRADE_CONFIG) == 2988, "upgrade information is 2988 bytes");
static_assert(sizeof(AUTOMAINTAIN_UPGRADE_RECORD) == 3084, "record 68 is 3084 bytes");
static_assert(sizeof(DEVICEIMPORTANDEXPORT_CONFIG) == 65604, "exchange block is 65604 bytes");
static_assert(offsetof(AUTOMAINTAIN_CONFIG, DeleteDays) == 12, "delete days at 12");
static_assert(offsetof(AUTOMAINTAIN_CONFIG, UpgradeOptionB) == 16, "option B at 16");
static_assert(offsetof(AUTOMAINTAIN_CONFIG, AutoUpgrade) == 84, "automatic upgrade at 84");
static_assert(offsetof(AUTOMAINTAIN_UPGRADE_RECORD, Upgrade) + offsetof(UPGRADE_CONFIG, FirmwareYear) == 160,
    "firmware year at 160");
static_assert(offsetof(AUTOMAINTAIN_UPGRADE_RECORD, Upgrade) + offsetof(UPGRADE_CONFIG, OnlineCheck) == 192,
    "online check at 192");
static_assert(offsetof(AUTOMAINTAIN_UPGRADE_RECORD, Upgrade) + offsetof(UPGRADE_CONFIG, OnlineVersion) == 204,
    "online version block at 204");
static_assert(offsetof(DEVICEIMPORTANDEXPORT_CONFIG, Data) == 68, "exchange data at 68");
