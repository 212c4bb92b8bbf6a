// The library's internal message. Exported functions, the dispatcher and the
// module threads exchange work as one fixed record of 576 bytes of 32-bit
// fields (written "+n" for the field at byte offset n), followed by a few
// pointer-sized slots for the addresses some messages carry. Messages are
// copied by value at every hand-over; none is shared between threads.
#pragma once

#include "LogicMsgIds.h"

#include <cstdint>
#include <cstring>

// Message kinds (+4).
enum LogicMsgKind {
    LOGIC_MSG_REQUEST = 0,
    LOGIC_MSG_ANSWER = 1,
    LOGIC_MSG_NOTIFY = 2,
};

// Module numbers: source and destination of the queue form.
enum LogicModule {
    MODULE_ROUTER = 0,
    MODULE_MONITOR = 1,
    MODULE_DEVCTRL = 2,
    MODULE_PLAYBACK = 3,
    MODULE_CONFIGURE = 4,
    MODULE_DISPATCHER = 6,
    MODULE_LOGIN = 7,
};

struct LogicMsg
{
    static constexpr int kBodySize = 576;
    static constexpr int kPayloadOffset = 60;
    static constexpr int kPayloadSize = 512;
    static constexpr int kPointerSlots = 4;

    int32_t body[kBodySize / 4];
    // Addresses a message carries besides its integers (records, callbacks).
    intptr_t ptr[kPointerSlots];

    LogicMsg() { Clear(); }
    void Clear() { std::memset(this, 0, sizeof(*this)); }

    // The 32-bit field at byte offset `offset` (a multiple of 4 below 576).
    int32_t &At(int offset) { return body[offset / 4]; }
    int32_t At(int offset) const { return body[offset / 4]; }

    int32_t &Id() { return body[0]; }
    int32_t Id() const { return body[0]; }
    int32_t &Kind() { return body[1]; }
    int32_t Kind() const { return body[1]; }
    int32_t &RequestId() { return body[2]; }
    int32_t RequestId() const { return body[2]; }
    int32_t &Result() { return body[3]; }
    int32_t Result() const { return body[3]; }
    int32_t &DeviceId() { return body[11]; }
    int32_t DeviceId() const { return body[11]; }
    int32_t &KeepId() { return body[143]; }
    int32_t KeepId() const { return body[143]; }

    // The native window handle messages carry at +36: pointer-sized, kept
    // whole in the first pointer slot, its low 32 bits at +36.
    uintptr_t WindowHandle() const { return static_cast<uintptr_t>(ptr[0]); }
    void SetWindowHandle(uintptr_t handle)
    {
        ptr[0] = static_cast<intptr_t>(handle);
        body[9] = static_cast<int32_t>(handle);
    }

    // Addresses at +36 and +40 (records, buffers, callbacks): pointer-sized
    // in slots 1 and 2, their low 32 bits in the body.
    void *Address36() const { return reinterpret_cast<void *>(ptr[1]); }
    void SetAddress36(const void *address) { SetSlot(1, 9, address); }
    void *Address40() const { return reinterpret_cast<void *>(ptr[2]); }
    void SetAddress40(const void *address) { SetSlot(2, 10, address); }
    // A record the sender allocated (new char[]) for the receiver of a
    // notification, which frees it once it has handed it on.
    char *OwnedRecord() const { return reinterpret_cast<char *>(ptr[3]); }
    void SetOwnedRecord(char *record) { ptr[3] = reinterpret_cast<intptr_t>(record); }

    // The 512-byte payload at +60: texts or whole records.
    char *Payload() { return reinterpret_cast<char *>(&body[15]); }
    const char *Payload() const { return reinterpret_cast<const char *>(&body[15]); }

private:
    void SetSlot(int slot, int field, const void *address)
    {
        ptr[slot] = reinterpret_cast<intptr_t>(address);
        body[field] = static_cast<int32_t>(ptr[slot]);
    }
};

static_assert(sizeof(LogicMsg::body) == 576, "LogicMsg body is 576 bytes");
static_assert(LogicMsg::kPayloadOffset + LogicMsg::kPayloadSize + 4 == 576, "payload ends before the keep id");

// The queue form the module threads use: the message with its source and
// destination module numbers.
struct LogicQueueMsg
{
    LogicMsg msg;
    int32_t source = 0;
    int32_t dest = 0;
};
