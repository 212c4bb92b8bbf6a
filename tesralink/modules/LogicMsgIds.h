// Names of the library's internal message ids and of the 32-bit fields many
// messages share. The values are what travels between the threads: the
// router picks a module by the id's range, so an id never changes its number.
#pragma once

#include <cstdint>

enum LogicMsgId : int32_t {
    // Notifications to the dispatcher (destination module 6), 1 to 40.
    MSG_NOTE_DEVICE_STATE = 1, // a device logged in or out, or lost its connection
    MSG_NOTE_DEVICE_ALARM = 2, // a device alarm, for the alarm handle's queue
    MSG_NOTE_LIVE_OPEN_RESULT = 3, // a live window opened or failed
    MSG_NOTE_ALARM_LINK_DONE = 4, // an alarm-link task is finished
    MSG_NOTE_HOST_ALARM = 5, // an alarm for the host, from the alarm handle
    MSG_NOTE_LIVE_SPARE_6 = 6, // live-view handle notification without effect
    MSG_NOTE_PLAYBACK_EVENT = 7, // a playback or download session reports an event
    MSG_NOTE_DEVICE_CHANNELS = 8, // a device's channel counts changed: save its record
    MSG_NOTE_LAN_SEARCH_DONE = 9, // a LAN search ended
    MSG_NOTE_LIVE_RECORD_FILE = 10, // a live window's local recording file is finished
    MSG_NOTE_LIVE_SPARE_11 = 11, // live-view handle notification without effect
    MSG_NOTE_NO_DISK = 12, // no disk left for recording, or room again (NoDiskNote)
    MSG_NOTE_CHANNEL_VOLUME = 13, // the volume level of a channel
    MSG_NOTE_DECODE_CHANNEL = 14, // a decode channel's status
    MSG_NOTE_CONFIG_READ = 16, // a configuration was read by command code
    MSG_NOTE_CONFIG_SAVED = 17, // a configuration was saved by command code
    MSG_NOTE_CONFIG_SAVED_NAMED = 18, // a named configuration was saved
    MSG_NOTE_STREAM_RATE = 19, // a bit-rate record of one stream was read
    MSG_NOTE_CHANNEL_NAMES = 20, // channel names were read
    MSG_NOTE_DECODER_STATUS = 21, // the decoder status was read
    MSG_NOTE_FISHEYE = 22, // fisheye state of a channel
    MSG_NOTE_OEM_STATUS = 23, // the OEM device status was read
    MSG_NOTE_READ_BY_FUNCTION = 24, // a configuration was read by function code
    MSG_NOTE_SAVED_BY_FUNCTION = 25, // a configuration was saved by function code
    MSG_NOTE_ENCODE_RATE = 26, // the bit rate of an encode setting was read
    MSG_NOTE_REBOOTED = 27, // a device reboot finished
    MSG_NOTE_CLOCK_SYNCED = 28, // a clock synchronisation finished
    MSG_NOTE_CONTROL_RESULT = 29, // a device-control result without sender
    MSG_NOTE_PTZ_RESULT = 30, // a pan-tilt request finished
    MSG_NOTE_SOUND_STATE = 31, // sound of a live channel went on or off
    MSG_NOTE_COLOR_SET = 32, // the colour of a live channel was set
    MSG_NOTE_UPGRADE_PROGRESS = 33, // device upgrade progress
    MSG_NOTE_DEVICE_LOGGED_OUT = 35, // a device was logged out
    MSG_NOTE_CONNECTION_LOST = 36, // a lost connection that belongs to no device
    MSG_NOTE_LOG_CLEARED = 37, // a device's log was cleared
    MSG_NOTE_SUB_STREAM_LOST = 38, // a sub-stream of a device was disconnected
    MSG_NOTE_CONTROL_IDLE = 39, // device-control notification without event
    MSG_NOTE_PLAYBACK_RECORD_END = 40, // a playback window's local recording ended
    MSG_NOTE_LIVE_WINDOW_TAKEN = 41, // another window's opening took a live window's channel (ChannelNote: window)

    // Router notifications.
    MSG_ROUTER_DEVICE_OFFLINE = 101, // a device went offline: close what the modules hold
    MSG_ROUTER_CONNECTION_LOST = 701, // a lost connection named by its log-in handle

    // Live-view module, 152 to 199.
    MSG_LIVE_CLOSE_BY_WINDOW = 152,
    MSG_LIVE_CLOSE_BY_CHANNEL = 153,
    MSG_LIVE_CLOSE_BY_DEVICE = 154,
    MSG_LIVE_START_MANUAL_RECORD = 157,
    MSG_LIVE_STOP_MANUAL_RECORD = 158,
    MSG_LIVE_START_PLAN_RECORD = 159,
    MSG_LIVE_STOP_PLAN_RECORD = 160,
    MSG_LIVE_STOP_ALL_RECORD = 161,
    MSG_LIVE_START_ALARM_RECORD = 162,
    MSG_LIVE_STOP_ALARM_RECORD = 163,
    MSG_LIVE_START_DEV_ALARM_RECORD = 164,
    MSG_LIVE_STOP_DEV_ALARM_RECORD = 165,
    MSG_LIVE_RESERVED = 166,
    MSG_LIVE_OPEN = 168,
    MSG_LIVE_CAPTURE = 170,
    MSG_LIVE_SOUND_ON = 171,
    MSG_LIVE_SOUND_OFF = 172,
    MSG_LIVE_SET_COLOR = 173,
    MSG_LIVE_SET_VOLUME = 174,
    MSG_LIVE_GET_VOLUME = 175,
    MSG_LIVE_SET_OVERLAY = 176,
    MSG_LIVE_DISPLAY_REGION = 177,
    MSG_LIVE_RENDER_STATUS = 178,
    MSG_LIVE_FLUENCY = 179,
    MSG_LIVE_OPENGL_TEST = 180,
    MSG_LIVE_DEVICE_LOST = 181,
    MSG_LIVE_STREAM_LOST = 182, // the login module's: a channel's live stream on the device's log-in broke
    MSG_LIVE_RECORD_WATCH_PASS = 190, // the live-view module's own recording-file check
    MSG_LIVE_OPEN_DONE = 191, // the live-view module's own: a stream request in flight returned
    MSG_LIVE_STEP_DUE = 192, // the live-view module's own: the wait after an opening is over

    // Login module, 202 to 249.
    MSG_LOGIN_DEVICE = 202,
    MSG_LOGIN_LOGOUT = 204,
    MSG_LOGIN_FREE_ADDRESS = 209, // free address in the local network
    MSG_LOGIN_CHANGE_ADDRESS = 210, // address change of a device

    // Configuration module, 252 to 349.
    MSG_CFG_SET_PRESET = 253,
    MSG_CFG_REMOVE_PRESET = 254,
    MSG_CFG_GOTO_PRESET = 255,
    MSG_CFG_TOUR_ADD_POINT = 257,
    MSG_CFG_TOUR_REMOVE_POINT = 258,
    MSG_CFG_CLEAR_TOUR = 259,
    MSG_CFG_PTZ_MOVE = 260,
    MSG_CFG_PTZ_LENS = 261,
    MSG_CFG_PTZ_TOUR = 262,
    MSG_CFG_GET_CONFIG = 263,
    MSG_CFG_SET_CONFIG = 264,
    MSG_CFG_GET_STREAM_VALUE = 265,
    MSG_CFG_FRAME_CHANGE = 266,
    MSG_CFG_CHANNEL_NAMES = 267,
    MSG_CFG_DECODER_STATUS = 268,
    MSG_CFG_DEVICE_STATUS = 269,
    MSG_CFG_GET_BY_FUNCTION = 270,
    MSG_CFG_SET_BY_FUNCTION = 271,
    MSG_CFG_UPGRADE = 272,
    MSG_CFG_FISHEYE_MODE = 273,
    MSG_CFG_DROP_SESSION = 274,
    MSG_CFG_LAN_SEARCH = 275,
    MSG_CFG_LOG_PAGE = 276, // also the dispatcher notification of one log entry
    MSG_CFG_LOG_PAGING = 277, // dispatcher notification: the paging state
    MSG_CFG_LOG_EXPORT = 278,
    MSG_CFG_READ_DEVICE_CONFIG = 279,
    MSG_CFG_UNUSED_280 = 280,
    MSG_CFG_GET_DIGITAL_TOUR = 281,
    MSG_CFG_SET_DIGITAL_TOUR = 282,
    MSG_CFG_UNUSED_283 = 283,
    MSG_CFG_READ_DECODER_STATE = 284,
    MSG_CFG_UNUSED_285 = 285,
    MSG_CFG_LOGIN_THEN_READ = 286,

    // Device-control module, 352 to 399.
    MSG_CTRL_OPEN_TALK = 352,
    MSG_CTRL_STOP_TALK = 353,
    MSG_CTRL_DEVICE_OFFLINE = 354,
    MSG_CTRL_REBOOT = 355,
    MSG_CTRL_SYNC_CLOCK = 356,
    MSG_CTRL_CLEAR_LOG = 358,

    // Playback module, 402 to 499.
    MSG_PB_RECORD_SEARCH = 402, // also the dispatcher notification of one result
    MSG_PB_OPEN = 403,
    MSG_PB_CLOSE = 404,
    MSG_PB_FILE_END = 405,
    MSG_PB_PAUSE = 406,
    MSG_PB_SEEK = 407,
    MSG_PB_FASTER = 408,
    MSG_PB_SLOWER = 409,
    MSG_PB_NEXT_FRAME = 410,
    MSG_PB_PREVIOUS_FRAME = 411,
    MSG_PB_DISPLAY_REGION = 412,
    MSG_PB_SOUND_ON = 413,
    MSG_PB_SOUND_OFF = 414,
    MSG_PB_NO_OPERATION = 415,
    MSG_PB_CAPTURE = 416,
    MSG_PB_START_LOCAL_RECORD = 417,
    MSG_PB_STOP_LOCAL_RECORD = 418,
    MSG_PB_RECORD_WRITE_FAILED = 419, // the playback module's own: a session's recording could not write
};

// The id range of each module thread, first and last id: the router hands a
// message posted through the dispatcher to the module whose range holds its id.
namespace LogicMsgRange {
constexpr int kLiveFirst = 152;
constexpr int kLiveLast = 199;
constexpr int kLoginFirst = 202;
constexpr int kLoginLast = 249;
constexpr int kConfigureFirst = 252;
constexpr int kConfigureLast = 349;
constexpr int kDevControlFirst = 352;
constexpr int kDevControlLast = 399;
constexpr int kPlaybackFirst = 402;
constexpr int kPlaybackLast = 499;
} // namespace LogicMsgRange

// Byte offsets of the 32-bit fields that many messages share. What a field
// means in one message is named by that message's view (LogicMsgViews.h).
namespace LogicField {
constexpr int kRequestId = 8;
constexpr int kResult = 12;
constexpr int kArg16 = 16; // the channel in most messages
constexpr int kChannel = kArg16;
constexpr int kArg20 = 20; // window, sub-type, command, alarm type, kind
constexpr int kArg24 = 24;
constexpr int kArg28 = 28;
constexpr int kArg32 = 32;
constexpr int kArg36 = 36; // low half of an address or window handle
constexpr int kArg40 = 40;
constexpr int kDevice = 44; // the device id
constexpr int kValue48 = 48;
constexpr int kValue52 = 52;
constexpr int kValue56 = 56;
constexpr int kText = 60; // first 256-byte text of the payload
constexpr int kSecondText = 316; // second 256-byte text of the payload
constexpr int kTextSize = 256;
constexpr int kKeepId = 572;
} // namespace LogicField
