// Typed views of the internal messages read and built most often. A view
// names what one message carries in its fields: `From` reads a message, `To`
// writes the view's fields into one (it leaves id, kind and every field it
// does not name as they are, so a sender clears the message first).
#pragma once

#include "LogicMsg.h"
#include "LogicMsgIds.h"

#include <cstring>

namespace LogicText {
// The text of `size` bytes at byte offset `offset` of the message.
inline const char *At(const LogicMsg &m, int offset)
{
    return m.Payload() + (offset - LogicMsg::kPayloadOffset);
}
inline char *At(LogicMsg &m, int offset)
{
    return m.Payload() + (offset - LogicMsg::kPayloadOffset);
}
// The payload's two 256-byte texts.
inline const char *First(const LogicMsg &m)
{
    return At(m, LogicField::kText);
}
inline char *First(LogicMsg &m)
{
    return At(m, LogicField::kText);
}
inline const char *Second(const LogicMsg &m)
{
    return At(m, LogicField::kSecondText);
}
inline char *Second(LogicMsg &m)
{
    return At(m, LogicField::kSecondText);
}
} // namespace LogicText

// Two 32-bit numbers at the start of a payload text (display-region corners).
struct LogicPoint
{
    int32_t x = 0;
    int32_t y = 0;

    static LogicPoint From(const LogicMsg &m, int offset) { return { m.At(offset), m.At(offset + 4) }; }
    void To(LogicMsg &m, int offset) const
    {
        m.At(offset) = x;
        m.At(offset + 4) = y;
    }
};

// ---------------------------------------------------------------- live view

// MSG_LIVE_OPEN: open a channel's live video in a window.
struct LiveOpenRequest
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t stream = 0; // 0 main, 1 sub-stream
    int32_t openRequest = 0;
    int32_t tourFlag = 0; // opened by the tour or alarm-link scheduler
    int32_t captureAfterOpen = 0; // take a picture once the video shows (text: its path)
    int32_t window = 0;
    // The live-view handle's count of this opening of the window (0: none),
    // handed back with the result, which counts only for that opening.
    int32_t openCount = 0;
    uintptr_t windowHandle = 0;

    static LiveOpenRequest From(const LogicMsg &m)
    {
        LiveOpenRequest v;
        v.device = m.DeviceId();
        v.channel = m.At(16);
        v.stream = m.At(20);
        v.openRequest = m.At(24);
        v.tourFlag = m.At(28);
        v.openCount = m.At(32);
        v.captureAfterOpen = m.At(48);
        v.window = m.At(52);
        v.windowHandle = m.WindowHandle();
        return v;
    }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = stream;
        m.At(24) = openRequest;
        m.At(28) = tourFlag;
        m.At(32) = openCount;
        m.At(48) = captureAfterOpen;
        m.At(52) = window;
        m.SetWindowHandle(windowHandle);
    }
};

// MSG_NOTE_LIVE_OPEN_RESULT: the live-view module opened a window, or failed.
struct LiveOpenResult
{
    int32_t result = 0; // 0 success, negative failure
    int32_t stream = 0;
    int32_t window = 0;
    int32_t channel = 0;
    int32_t extraSlot = 0; // non-zero: the window is one of the further slots
    int32_t device = 0;
    // Non-zero: the window's lost stream plays again (the module opened it
    // again by itself), for a window that may have been closed meanwhile.
    int32_t reopened = 0;
    // The opening's count (LiveOpenRequest::openCount).
    int32_t openCount = 0;

    static LiveOpenResult From(const LogicMsg &m)
    {
        LiveOpenResult v;
        v.result = m.At(16);
        v.stream = m.At(20);
        v.window = m.At(24);
        v.channel = m.At(28);
        v.reopened = m.At(32);
        v.openCount = m.At(40);
        v.extraSlot = m.At(44);
        v.device = m.At(56);
        return v;
    }
    void To(LogicMsg &m) const
    {
        m.At(16) = result;
        m.At(20) = stream;
        m.At(24) = window;
        m.At(28) = channel;
        m.At(32) = reopened;
        m.At(40) = openCount;
        m.At(44) = extraSlot;
        m.At(56) = device;
    }
};

// MSG_NOTE_SUB_STREAM_LOST: the live stream of a channel's window was lost
// while its device stays logged in; the library opens it again.
struct StreamLostNote
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t window = 0;
    int32_t stream = 0;
    int32_t openCount = 0; // the host's opening the window plays for (LiveOpenRequest::openCount)

    static StreamLostNote From(const LogicMsg &m) { return { m.DeviceId(), m.At(48), m.At(20), m.At(24), m.At(28) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(48) = channel;
        m.At(20) = window;
        m.At(24) = stream;
        m.At(28) = openCount;
    }
};

// MSG_LIVE_CLOSE_BY_WINDOW and MSG_LIVE_CLOSE_BY_CHANNEL (device, channel, session).
struct LiveCloseRequest
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t window = 0;
    int32_t stopManualRecord = 0;
    int32_t disconnectValue = 0; // handed to the session's disconnect
    int32_t userSource = 0;
    int32_t session = 0;
    int32_t recordFlag = 0;
    int32_t openCount = 0; // the live-view handle's count of openings when posted
    uintptr_t windowHandle = 0;

    static LiveCloseRequest From(const LogicMsg &m)
    {
        LiveCloseRequest v;
        v.device = m.DeviceId();
        v.channel = m.At(16);
        v.window = m.At(20);
        v.stopManualRecord = m.At(24);
        v.disconnectValue = m.At(40);
        v.userSource = m.At(48);
        v.session = m.At(52);
        v.recordFlag = m.At(56);
        v.openCount = m.At(32);
        v.windowHandle = m.WindowHandle();
        return v;
    }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = window;
        m.At(24) = stopManualRecord;
        m.At(40) = disconnectValue;
        m.At(48) = userSource;
        m.At(52) = session;
        m.At(56) = recordFlag;
        m.At(32) = openCount;
        m.SetWindowHandle(windowHandle);
    }
};

// MSG_LIVE_CLOSE_BY_DEVICE: close all live video of a device.
struct DeviceCloseRequest
{
    int32_t device = 0;
    int32_t logoutAfter = 0; // log the device out once its video is closed

    static DeviceCloseRequest From(const LogicMsg &m) { return { m.DeviceId(), m.At(16) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = logoutAfter;
    }
};

// MSG_LIVE_CAPTURE: a picture of a window (window -1: of a channel).
struct CaptureRequest
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t window = 0;
    int32_t openRequest = 0;
    int32_t noAnswer = 0; // the module sends no answer
    int32_t hostValue = 0; // handed back to the host with the picture event
    int32_t slotWindow = 0; // the window whose slot the answer updates

    static CaptureRequest From(const LogicMsg &m)
    {
        CaptureRequest v;
        v.device = m.DeviceId();
        v.channel = m.At(16);
        v.window = m.At(20);
        v.openRequest = m.At(24);
        v.noAnswer = m.At(28);
        v.hostValue = m.At(48);
        v.slotWindow = m.KeepId();
        return v;
    }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = window;
        m.At(24) = openRequest;
        m.At(28) = noAnswer;
        m.At(48) = hostValue;
        m.KeepId() = slotWindow;
    }
};

// MSG_LIVE_START/STOP_MANUAL_RECORD and MSG_LIVE_START/STOP_PLAN_RECORD. The
// manual ones carry their window in the keep-id field, for the handle's
// answer; the plan start carries it at +20. Text: the folder.
struct LiveRecordRequest
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t window = 0; // plan recording
    int32_t slotWindow = 0; // manual recording

    static LiveRecordRequest From(const LogicMsg &m)
    {
        LiveRecordRequest v;
        v.device = m.DeviceId();
        v.channel = m.At(16);
        v.window = m.At(20);
        v.slotWindow = m.KeepId();
        return v;
    }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = window;
        m.KeepId() = slotWindow;
    }
};

// MSG_LIVE_START/STOP_ALARM_RECORD and MSG_LIVE_START/STOP_DEV_ALARM_RECORD.
struct AlarmRecordRequest
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t alarmType = 0;
    int32_t window = 0;
    int32_t begin = 0; // seconds since 1970
    int32_t end = 0;

    static AlarmRecordRequest From(const LogicMsg &m)
    {
        AlarmRecordRequest v;
        v.device = m.DeviceId();
        v.channel = m.At(16);
        v.alarmType = m.At(20);
        v.window = m.At(24);
        v.begin = m.At(48);
        v.end = m.At(52);
        return v;
    }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = alarmType;
        m.At(24) = window;
        m.At(48) = begin;
        m.At(52) = end;
    }
};

// MSG_LIVE_SET_COLOR: the four colour values of a window's channel. The last
// two travel in the keep-id and request-id fields, which a notification
// leaves unused.
struct ColorNote
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t c1 = 0;
    int32_t c2 = 0;
    int32_t c3 = 0;
    int32_t c4 = 0;

    static ColorNote From(const LogicMsg &m)
    {
        return { m.DeviceId(), m.At(16), m.At(20), m.At(24), m.KeepId(), m.RequestId() };
    }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = c1;
        m.At(24) = c2;
        m.KeepId() = c3;
        m.RequestId() = c4;
    }
};

// MSG_LIVE_DISPLAY_REGION and MSG_PB_DISPLAY_REGION: two corners in the texts.
struct DisplayRegionRequest
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t flag = 0;
    int32_t kind = 0; // playback: the session kind
    LogicPoint first;
    LogicPoint second;

    static DisplayRegionRequest From(const LogicMsg &m)
    {
        DisplayRegionRequest v;
        v.device = m.DeviceId();
        v.channel = m.At(16);
        v.a = m.At(20);
        v.b = m.At(24);
        v.flag = m.At(28);
        v.kind = m.At(48);
        v.first = LogicPoint::From(m, LogicField::kText);
        v.second = LogicPoint::From(m, LogicField::kSecondText);
        return v;
    }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = a;
        m.At(24) = b;
        m.At(28) = flag;
        m.At(48) = kind;
        first.To(m, LogicField::kText);
        second.To(m, LogicField::kSecondText);
    }
};

// Notifications on one channel: MSG_NOTE_CHANNEL_VOLUME (value: level),
// MSG_NOTE_PTZ_RESULT (value: command, extra: success), MSG_NOTE_SOUND_STATE
// (value: state, extra -1), MSG_NOTE_COLOR_SET (value -1), and the sound and
// colour notifications the live-view handle sends the module.
struct ChannelNote
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t value = 0;
    int32_t extra = 0;

    static ChannelNote From(const LogicMsg &m) { return { m.DeviceId(), m.At(16), m.At(20), m.At(24) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = value;
        m.At(24) = extra;
    }
};

// MSG_NOTE_LIVE_RECORD_FILE and MSG_NOTE_PLAYBACK_RECORD_END: a local
// recording file is finished. Texts: the file name, then its folder. The
// live-view module also tells of a file that has been opened (kOpened) and,
// now and then, of one that grows (kGrowing); its end is where the file has
// got to when the note goes.
struct RecordFileNote
{
    static constexpr int32_t kOpened = 3;
    static constexpr int32_t kGrowing = 4;
    // Finished because a write to it failed (a full disk) or it was removed:
    // filed like any finished file (a removed one is not there to file), and
    // the window's manual recording, if it was this one, ended with an error.
    static constexpr int32_t kWriteFailed = 5;
    // The channel's manual-recording flag (its session key) when the library
    // ended the recording on its own, until the host's next stop or start:
    // kWriteFailed (its file failed, or none could be made at its start or
    // its roll-over) or kStreamLost (its stream was lost: the device went
    // offline or the stream broke). The stop answers it with an error.
    static constexpr int32_t kStreamLost = 6;

    int32_t device = 0;
    int32_t channel = 0;
    int32_t state = 0;
    int32_t window = 0;
    int32_t recordType = 0;
    int32_t begin = 0; // seconds since 1970
    int32_t end = 0;

    static RecordFileNote From(const LogicMsg &m)
    {
        RecordFileNote v;
        v.device = m.DeviceId();
        v.channel = m.At(16);
        v.state = m.At(20);
        v.window = m.At(24);
        v.recordType = m.At(28);
        v.begin = m.At(48);
        v.end = m.At(52);
        return v;
    }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = state;
        m.At(24) = window;
        m.At(28) = recordType;
        m.At(48) = begin;
        m.At(52) = end;
    }
};

// MSG_NOTE_NO_DISK from the record module: no recording disk has room
// beyond the reserve (the disk worker's note, at every pass that finds it
// so; `changed` on the first of them since a log-in, since there was room or
// since the disks had room beyond the reserve but short of the margin), a
// disk has room again after that (once), or a full disk has nothing
// left to overwrite. `marginOnly` with kNoRoom: the disks have room beyond
// the reserve, but none the margin a new recording needs; what records goes
// on.
struct NoDiskNote
{
    static constexpr int32_t kNoRoom = 0;
    static constexpr int32_t kRoomAgain = 1;
    static constexpr int32_t kFull = 2;

    int32_t state = kNoRoom;
    int32_t changed = 0;
    int32_t marginOnly = 0;

    static NoDiskNote From(const LogicMsg &m) { return { m.At(20), m.At(24), m.At(28) }; }
    void To(LogicMsg &m) const
    {
        m.At(20) = state;
        m.At(24) = changed;
        m.At(28) = marginOnly;
    }
};

// ---------------------------------------------------------------- devices

// MSG_NOTE_DEVICE_STATE, the login module's MSG_LOGIN_LOGOUT and the router's
// MSG_ROUTER_CONNECTION_LOST: a device and a value (the lost log-in handle, -1
// for a log-out on request); the router's extra is the vendor type of the
// library that numbered the handle.
struct DeviceStateNote
{
    int32_t device = 0;
    int32_t value = 0;
    int32_t extra = 0;

    static DeviceStateNote From(const LogicMsg &m) { return { m.DeviceId(), m.At(48), m.At(52) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(48) = value;
        m.At(52) = extra;
    }
};

// MSG_NOTE_DEVICE_ALARM: an alarm a device reported.
struct DeviceAlarmNote
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t alarmType = 0;
    int32_t state = 0;
    int32_t time = 0; // seconds since 1970

    static DeviceAlarmNote From(const LogicMsg &m) { return { m.DeviceId(), m.At(16), m.At(20), m.At(24), m.At(48) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = alarmType;
        m.At(24) = state;
        m.At(48) = time;
    }
};

// MSG_NOTE_HOST_ALARM: the alarm as the host's event carries it.
struct HostAlarmNote
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t alarmType = 0;
    int32_t time = 0;
    int32_t state = 0;

    static HostAlarmNote From(const LogicMsg &m) { return { m.DeviceId(), m.At(16), m.At(20), m.At(48), m.At(52) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = alarmType;
        m.At(48) = time;
        m.At(52) = state;
    }
};

// MSG_CTRL_OPEN_TALK: talk with a device channel (-1: the device as a whole).
// MSG_CTRL_STOP_TALK carries its channel at +16 instead.
struct TalkRequest
{
    int32_t device = 0;
    int32_t mode = 0; // the talk's audio format
    int32_t channel = 0;

    static TalkRequest From(const LogicMsg &m) { return { m.DeviceId(), m.At(16), m.At(20) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = mode;
        m.At(20) = channel;
    }
};

// Pan-tilt requests MSG_CFG_SET_PRESET to MSG_CFG_PTZ_TOUR.
struct PtzRequest
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t command = 0;
    int32_t value = 0; // speed, tour
    int32_t point = 0; // preset of a tour point
    int32_t preset = 0; // preset, or a tour point's stay value
    int32_t stop = 0;

    static PtzRequest From(const LogicMsg &m)
    {
        PtzRequest v;
        v.device = m.DeviceId();
        v.channel = m.At(16);
        v.command = m.At(20);
        v.value = m.At(24);
        v.point = m.At(28);
        v.preset = m.At(48);
        v.stop = m.At(52);
        return v;
    }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = command;
        m.At(24) = value;
        m.At(28) = point;
        m.At(48) = preset;
        m.At(52) = stop;
    }
};

// ---------------------------------------------------------------- configuration

// Requests by command code (MSG_CFG_GET_CONFIG ...) and their answers:
// the generic four values most configuration requests carry.
struct ConfigRequest
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t command = 0;
    int32_t length = 0; // or stream, sub-type
    int32_t flag = 0;

    static ConfigRequest From(const LogicMsg &m) { return { m.DeviceId(), m.At(16), m.At(20), m.At(24), m.At(28) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = command;
        m.At(24) = length;
        m.At(28) = flag;
    }
};

// MSG_NOTE_CONFIG_READ (value24: length, value28: result), MSG_NOTE_CONFIG_SAVED
// and MSG_NOTE_CONFIG_SAVED_NAMED (value24: result, value28: length),
// MSG_NOTE_STREAM_RATE (value24: stream), MSG_NOTE_READ/SAVED_BY_FUNCTION and
// MSG_NOTE_ENCODE_RATE (value24: result). The record address is at +36.
struct ConfigNote
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t code = 0; // command or function code
    int32_t value24 = 0;
    int32_t value28 = 0;

    static ConfigNote From(const LogicMsg &m) { return { m.DeviceId(), m.At(16), m.At(20), m.At(24), m.At(28) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = code;
        m.At(24) = value24;
        m.At(28) = value28;
    }
};

// MSG_NOTE_CHANNEL_NAMES, MSG_NOTE_DECODER_STATUS, MSG_NOTE_OEM_STATUS: a
// count or result for a device; the record address is at +36.
struct ConfigListNote
{
    int32_t device = 0;
    int32_t count = 0;

    static ConfigListNote From(const LogicMsg &m) { return { m.DeviceId(), m.At(16) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = count;
    }
};

// MSG_NOTE_FISHEYE: the fisheye state of a channel.
struct FishEyeNote
{
    int32_t device = 0;
    int32_t value16 = 0;
    int32_t enabled = 0;
    int32_t value24 = 0;

    static FishEyeNote From(const LogicMsg &m) { return { m.DeviceId(), m.At(16), m.At(20), m.At(24) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = value16;
        m.At(20) = enabled;
        m.At(24) = value24;
    }
};

// MSG_NOTE_UPGRADE_PROGRESS.
struct UpgradeNote
{
    int32_t device = 0;
    int32_t type = 0; // 2: one device of a batch
    int32_t progress = 0;
    int32_t state = 0;
    int32_t error = 0;
    int32_t handle = 0;

    static UpgradeNote From(const LogicMsg &m)
    {
        return { m.DeviceId(), m.At(16), m.At(20), m.At(24), m.At(28), m.At(48) };
    }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = type;
        m.At(20) = progress;
        m.At(24) = state;
        m.At(28) = error;
        m.At(48) = handle;
    }
};

// MSG_CFG_LOG_PAGE as a notification: one entry (count: entries of the page,
// payload: the entry); MSG_CFG_LOG_PAGING: previous and next page available.
struct DeviceLogNote
{
    int32_t device = 0;
    int32_t count = 0; // or: previous page available
    int32_t next = 0;

    static DeviceLogNote From(const LogicMsg &m) { return { m.DeviceId(), m.At(16), m.At(20) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = count;
        m.At(20) = next;
    }
};

// MSG_CFG_LOG_PAGE as a request (a page of the device's log) and
// MSG_CFG_LOG_EXPORT (the whole log to a callback: its address at +36, its
// user value at +40): the log type and the span; the page asks for the first
// (0), the previous (1) or the next (2) page.
struct DeviceLogRequest
{
    static constexpr int kFirstPage = 0;
    static constexpr int kPreviousPage = 1;
    static constexpr int kNextPage = 2;

    int32_t device = 0;
    int32_t type = 0;
    int32_t page = 0;
    int32_t begin = 0; // seconds since 1970
    int32_t end = 0;

    static DeviceLogRequest From(const LogicMsg &m) { return { m.DeviceId(), m.At(20), m.At(24), m.At(48), m.At(52) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(20) = type;
        m.At(24) = page;
        m.At(48) = begin;
        m.At(52) = end;
    }
};

// ---------------------------------------------------------------- playback

// MSG_PB_RECORD_SEARCH as a request: search a device's records of a span.
struct RecordSearchRequest
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t pictures = 0; // non-zero: pictures instead of recordings
    int32_t recordType = 0;
    int32_t searchId = 0;
    int32_t option = 0;
    int32_t begin = 0; // seconds since 1970
    int32_t end = 0;

    static RecordSearchRequest From(const LogicMsg &m)
    {
        RecordSearchRequest v;
        v.device = m.DeviceId();
        v.channel = m.At(16);
        v.pictures = m.At(20);
        v.recordType = m.At(24);
        v.searchId = m.At(28);
        v.option = m.At(32);
        v.begin = m.At(52);
        v.end = m.At(56);
        return v;
    }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = pictures;
        m.At(24) = recordType;
        m.At(28) = searchId;
        m.At(32) = option;
        m.At(48) = 0;
        m.At(52) = begin;
        m.At(56) = end;
    }
};

// MSG_PB_RECORD_SEARCH as a notification: one result (1, the record in the
// payload) or the end of a search (negative).
struct RecordSearchResult
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t result = 0;

    static RecordSearchResult From(const LogicMsg &m) { return { m.DeviceId(), m.At(48), m.Result() }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(48) = channel;
        m.Result() = result;
    }
};

// MSG_PB_OPEN to MSG_PB_SEEK: requests on a session named by its record
// handle at +16. `flag` is the open flag, the closing flag, pause or the
// restart flag; `value` the step to leave or the position in per mille.
struct PlaybackRequest
{
    int32_t handle = 0;
    int32_t kind = 0; // 0 file playback, 1 time playback, 2 and 3 the downloads
    int32_t channel = 0;
    int32_t flag = 0;
    int32_t value = 0;
    int32_t window = 0;
    int32_t device = 0;

    static PlaybackRequest From(const LogicMsg &m)
    {
        PlaybackRequest v;
        v.handle = m.At(16);
        v.kind = m.At(20);
        v.channel = m.At(28);
        v.flag = m.At(44);
        v.value = m.At(48);
        v.window = m.At(52);
        v.device = m.At(56);
        return v;
    }
    void To(LogicMsg &m) const
    {
        m.At(16) = handle;
        m.At(20) = kind;
        m.At(28) = channel;
        m.At(44) = flag;
        m.At(48) = value;
        m.At(52) = window;
        m.At(56) = device;
    }
};

// MSG_PB_FASTER to MSG_PB_PREVIOUS_FRAME, MSG_PB_CAPTURE and the local
// recording requests: the record handle at +44.
struct PlaybackStepRequest
{
    int32_t speed = 0;
    int32_t kind = 0;
    int32_t hasPath = 0; // capture: the caller gave the picture path
    int32_t handle = 0;
    int32_t session = 0;
    int32_t window = 0;

    static PlaybackStepRequest From(const LogicMsg &m)
    {
        PlaybackStepRequest v;
        v.speed = m.At(16);
        v.kind = m.At(20);
        v.hasPath = m.At(28);
        v.handle = m.At(44);
        v.session = m.At(48);
        v.window = m.At(52);
        return v;
    }
    void To(LogicMsg &m) const
    {
        m.At(16) = speed;
        m.At(20) = kind;
        m.At(28) = hasPath;
        m.At(44) = handle;
        m.At(48) = session;
        m.At(52) = window;
    }
};

// MSG_PB_SOUND_ON and MSG_PB_SOUND_OFF: the session of (device, channel, kind).
struct PlaybackSoundRequest
{
    int32_t device = 0;
    int32_t channel = 0;
    int32_t playKind = 0;
    int32_t kind = 0;

    static PlaybackSoundRequest From(const LogicMsg &m) { return { m.DeviceId(), m.At(16), m.At(20), m.At(48) }; }
    void To(LogicMsg &m) const
    {
        m.DeviceId() = device;
        m.At(16) = channel;
        m.At(20) = playKind;
        m.At(48) = kind;
    }
};

// MSG_NOTE_PLAYBACK_EVENT: a playback or download session reports. Position
// and progress events carry the value; a download also its channel, device
// and two file texts.
struct PlaybackEventNote
{
    int32_t event = 0;
    int32_t status = 0;
    int32_t channel = 0;
    int32_t handle = 0;
    int32_t value = 0;
    int32_t value52 = 0; // download: the device; size events: the total size

    static PlaybackEventNote From(const LogicMsg &m)
    {
        PlaybackEventNote v;
        v.event = m.At(16);
        v.status = m.At(20);
        v.channel = m.At(24);
        v.handle = m.At(44);
        v.value = m.At(48);
        v.value52 = m.At(52);
        return v;
    }
    void To(LogicMsg &m) const
    {
        m.At(16) = event;
        m.At(20) = status;
        m.At(24) = channel;
        m.At(44) = handle;
        m.At(48) = value;
        m.At(52) = value52;
    }
};
