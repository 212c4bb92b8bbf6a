// The command codes of the configuration requests: for each code the get and
// the set operation, the size of the record that belongs to the code and how
// a get hands the record back. The command codes and their record sizes are
// the contract with the callers of the C interface.
//
// Gets run on a zeroed work record of the code's size and copy at most the
// caller's length back (a "direct" get first copies the caller's bytes in:
// those records carry a request). A set refuses a caller's length shorter
// than the code's record. A size of 0 hands the caller's buffer and length
// to the operation as they are.
#pragma once

class CDeviceConfigSession;

struct ConfigCall
{
    CDeviceConfigSession *session = nullptr;
    int deviceId = 0;
    int channel = 0; // +16
    int extra = 0; // +28: the second index of codes 50 and 65
    void *record = nullptr; // the work record, or the caller's buffer for size 0
    int length = 0; // the caller's length (+24)
};

// An operation: a client result code.
using ConfigOp = int (*)(const ConfigCall &call);

enum class ConfigCopy {
    Length, // the caller's length of the work record
    Whole, // the whole work record
    Direct, // the caller's record in and out
};

struct ConfigCodeEntry
{
    int code;
    ConfigOp get; // null: no get for this code
    int getSize;
    ConfigCopy copy;
    ConfigOp set; // null: no set for this code
    int setSize;
};

// The entry of a code; null for a code with neither get nor set.
const ConfigCodeEntry *FindConfigCode(int code);
