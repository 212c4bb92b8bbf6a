// The device-service texts of the configuration session, apart from the
// exchanges themselves: the JSON the device is sent (fixed templates where
// the device reads them character for character) and the reading of its
// answers into the caller's records. Stateless; jsoncpp exceptions are caught
// here and come back as the result the operation gives for them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct AudioVolumeRecord;
struct IpcLostLogRecord;

namespace deviceservice {

// ---- Volume and alarm voice.
// A "fVideo.Volume" answer into the record: LeftVolume + 100, -Ret for a
// refusal, -1 for an answer that is not JSON or cannot be read.
int ReadAudioVolume(const char *answer, AudioVolumeRecord *record);
std::string AudioVolumeJson(const AudioVolumeRecord &record);
std::string AlarmVoiceHead(bool withChannel, int channel, int64_t size);

// ---- "OPFile" announcements; empty for a purpose without a template.
std::string OpFileRecvRequest(int purpose, int channel);
std::string OpFileSendRequest(int purpose, int channel, int64_t size);
// "OPFile"."FileSize" of a receive answer (0 when absent): 1, 0 when the
// answer is not JSON, -100 when it cannot be read.
int ReadOpFileSize(const char *answer, int *size);

// ---- Password reset without log-in.
// Fills the result record of a safety request by its name; 0, or -1 when
// the answer cannot be read (the record may then be partly filled).
int FillSafetyResult(const char *name, const char *answer, void *result);
// The result of a reset request: the device's "Ret" for the four set names,
// else the SDK's result; -1 when the answer cannot be read.
int ResetResult(const char *name, const char *answer, int sdkResult);

// ---- Ping and the IPC lost-connection log.
std::string PingJson(const std::string &address);
// The log switch of a "LostConetLogEnable" answer: 1, or -1.
int ReadIpcLogEnable(const char *answer, uint8_t *enable);
// A "GetIpcLog" answer into the record: 1, or -1 (the reason in `why`).
// Cameras outside the record's 64 entries and times past its 2048 slots
// are left out.
int FillIpcLostLog(const char *answer, int channelCount, IpcLostLogRecord *record, std::string *why);
std::string IpcLogEnableJson(int enable);
std::string ResetIpcLostLogJson(const std::string &mac);

// ---- Abilities and the IPC kind.
// A flag of the ability object named by the answer's "Name": 1 or 0, -1 when
// absent, -2 when the answer is not JSON or cannot be read.
int AbilityFlag(const char *answer, const char *group, const char *key);
// "IpcVersionValue" of a camera version answer with "Ret" 100.
bool ReadCameraVersion(const char *answer, std::string *version);
// 1 when the version marks a traditional camera: seven parts with '1' as the
// fourth character of the fifth, or any other number of parts.
int VersionFlag(const std::string &version);
// The ability test of a camera whose PTZ answer decided nothing: null for a
// read that failed.
bool TraditionalByAbility(const char *answer, int versionFlag);

struct IpcKind
{
    bool write = false; // false: the answer decided nothing, no table byte changes
    uint8_t flip = 0;
    uint8_t mirror = 0;
};
// From the "Uart.PTZControlCmd" answer (null: the read failed), the channel,
// and the ability test, run only when the rules need it.
IpcKind DecideIpcKind(
    const char *ptzAnswer, int channel, int analogCount, bool singleChannel, const std::function<bool()> &abilityTest);

} // namespace deviceservice
