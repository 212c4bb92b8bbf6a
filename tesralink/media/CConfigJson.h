// Conversions between the configuration library's binary records and the
// device's named JSON objects: the general, location and time records
// (commands 66541 to 66543), the car-shape detection record, channel mask
// texts and the checked text copy of device answers.
//
// Stateless; every function runs on the caller's thread. jsoncpp throws on
// members of an unexpected kind: the functions that take a Json::Value leave
// that to their caller, the others catch it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Json {
class Value;
}
struct CarShapeAlarmRecord;

class CConfigJson
{
public:
    static constexpr int kGeneralCommand = 66541;
    static constexpr int kLocationCommand = 66542;
    static constexpr int kTimeCommand = 66543;

    // Fills the record of `command` from a device answer: 1 when filled,
    // minus "Ret" when the device refused, -1 otherwise (not JSON, no "Ret",
    // another command, a member of the wrong kind). Fields the answer lacks
    // read as 0 or empty text; the record is not cleared first.
    static int ParseGeneralConfig(const char *answer, int command, void *record);
    // The JSON text and configuration name (at most 119 characters, in a
    // buffer of 120) of a general (66541) or location (66542) record; false
    // for null outputs or another command.
    static bool BuildGeneralConfig(std::string *text, int command, const void *record, char *name);
    // Direction 0 reads the member's "0x%08X" text into channel flags 0 to 31
    // (setting the flags of set bits, leaving the others); direction 1 writes
    // flags 0 to 31 as that text.
    static void ConvertChannelMask(Json::Value &object, const char *member, uint8_t *flags, int ignored, int direction);
    // Local 8-bit text is UTF-8, so this is a checked copy: true when the
    // `length` bytes of `input` are valid UTF-8 (terminators included) and fit
    // into `capacity`. No terminator is added beyond those the input carried.
    static bool Utf8ToAnsi(char *output, size_t capacity, const char *input, size_t length);

    // The car-shape detection object with its "EventHandler", as styled JSON.
    static std::string BuildCarShapeJson(const CarShapeAlarmRecord &record);
    // Reads the detection object into the record; throws as jsoncpp does.
    static void ReadCarShape(const Json::Value &detection, CarShapeAlarmRecord *record);

    // Copies at most size - 1 bytes of text and a terminator, never cutting
    // a UTF-8 sequence.
    static void CopyText(char *field, size_t size, const std::string &text);
    // Parses a JSON text (comments allowed); false when it is not JSON.
    static bool Parse(const char *begin, const char *end, Json::Value *root);
    // The answer's "Ret" as an integer; false when it has none.
    static bool ReadRet(const Json::Value &root, int *ret);
    // A "0x%08X" text as its value, 0 when it does not match.
    static uint32_t ParseMask(const std::string &text);
};
