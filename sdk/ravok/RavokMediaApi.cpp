// The C functions of Ravok.h for recorded media, talk, file transfer and
// upgrade, over CRavokSdk's log-ins and the items of CRavokMedia.
#include "CRavokMedia.h"
#include "CRavokPlayback.h"
#include "CRavokSdk.h"
#include "CRavokTalk.h"
#include "CRavokTransfer.h"
#include "CWireLink.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "Ravok.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

// Conditions and entries go between client and device as raw struct bytes, so these offsets are
// part of the wire format. A changed field or packing stops the build here instead of shifting
// what the device reads. FileName, for example, runs from 56 to Stream at 92, which is the 36
// bytes SpanFileName works to.
static_assert(offsetof(Ravok_FindCondition, Begin) == 8, "condition begin");
static_assert(offsetof(Ravok_FindCondition, End) == 32, "condition end");
static_assert(offsetof(Ravok_FindCondition, FileName) == 56, "condition name");
static_assert(offsetof(Ravok_FindCondition, Stream) == 92, "condition stream");
static_assert(offsetof(Ravok_FindCondition, TypeText) == 96, "condition text");
static_assert(offsetof(Ravok_FindCondition, Extension) == 128, "condition second text");
// Ravok_FindFile copies received entries straight over the caller's array, so the entry needs the
// same fixed layout on both sides.
static_assert(offsetof(Ravok_FileEntry, FileName) == 8, "entry name");
static_assert(offsetof(Ravok_FileEntry, Begin) == 116, "entry begin");
static_assert(offsetof(Ravok_FileEntry, End) == 148, "entry end");
static_assert(offsetof(Ravok_FileEntry, Disk) == 180, "entry value");
// Ravok_GetNetPicV2 sends this condition as it lies in memory.
static_assert(offsetof(Ravok_PictureCondition, Type) == 8, "picture type");
static_assert(offsetof(Ravok_PictureCondition, Begin) == 40, "picture begin");
static_assert(offsetof(Ravok_PictureCondition, End) == 72, "picture end");

namespace {

// The one mode Ravok_GetFileByTime accepts; any other value gives RAVOK_ERR_NOT_SUPPORTED before a
// request is built.
constexpr int kDownloadByTimeMode = 1;

CRavokSdk *Sdk()
{
    return CRavokSdk::Instance();
}

// 1 on success, else 0 with the error in the last error.
int Bool(int rc)
{
    // Written on success too, so a 0 replaces the error of an earlier call.
    CRavokSdk::SetLastError(rc);
    return rc == 0 ? 1 : 0;
}

// A handle (> 0) on success, else 0 with the error in the last error.
int HandleOr0(int rc, int handle)
{
    CRavokSdk::SetLastError(rc);
    return rc == 0 ? handle : 0;
}

// An Open request on the log-in connection and the ticketed connection it
// grants. `rest` reads what the answer holds after the ticket.
int OpenAttached(int loginHandle, uint16_t openType, const std::vector<uint8_t> &request, int waitMs,
    uint16_t attachType, std::shared_ptr<CWireLink> &link, uint32_t &id, std::vector<uint8_t> &rest)
{
    std::vector<uint8_t> answer;
    int32_t result = 0;
    int rc = Sdk()->Call(loginHandle, openType, request, waitMs, answer, result);
    // The answer is read only after a successful call; `link` is then still as the caller passed
    // it, which is why callers test it before closing.
    if (rc != 0) {
        return rc;
    }
    CWireReader reader(answer);
    std::vector<uint8_t> ticket;
    reader.GetU32(id);
    reader.GetBytes(ticket);
    // Ok() is asked once after both reads, so an answer cut short in either field ends here, as
    // does a ticket of another length.
    if (!reader.Ok() || ticket.size() != wire::kTicketSize) {
        return RAVOK_ERR_OFFLINE;
    }
    // Remaining() counts the unread bytes, so the tail starts that far before the end: with 60
    // bytes answered and 10 unread, `rest` gets the last 10. It is empty when nothing follows the
    // ticket.
    rest.assign(answer.end() - static_cast<long>(reader.Remaining()), answer.end());
    // The id and ticket tie the second connection to the request just granted on the log-in
    // connection.
    return CRavokMedia::Instance()->Attach(loginHandle, attachType, id, ticket, link);
}

// Cuts a text to at most `most` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string &text, size_t most)
{
    size_t size = std::min(text.size(), most);
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to a lead byte. For
    // the bytes 61 C3 A9 and a limit of 2, A9 at index 2 moves the cut to 1, and C3 there ends the
    // loop: only 61 stays. A text that fits skips the loop, as size equals text.size().
    while (size > 0 && size < text.size() && (static_cast<uint8_t>(text[size]) & 0xC0) == 0x80) {
        --size;
    }
    return text.substr(0, size);
}

// The local name of a downloaded span: the device's name made a safe file
// name (no folder separators, control characters or "." and ".."), and short
// enough for the condition's field (35 bytes and the terminator), keeping
// its extension.
std::string SpanFileName(const std::string &deviceName, size_t most)
{
    std::string name;
    for (const char c : deviceName) {
        // The cast matters where char is signed: without it each UTF-8 byte from 0x80 up would be
        // negative, count as below 0x20 and become an underscore.
        const bool unsafe = c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7F;
        name += unsafe ? '_' : c;
    }
    // These names would give no file at all or point at the folder itself or its parent.
    if (name.empty() || name == "." || name == "..") {
        name = "download";
    }
    if (name.size() <= most) {
        return name;
    }
    // The ending counts as an extension only up to 8 bytes with its dot, and not when the dot
    // comes first; otherwise the whole name is cut as plain text.
    const size_t dot = name.rfind('.');
    const std::string extension
        = dot != std::string::npos && dot > 0 && name.size() - dot <= 8 ? name.substr(dot) : std::string();
    // Only the stem is shortened. With a limit of 35, a 44-byte name ending in ".h264" keeps its
    // 5-byte extension, and its 39-byte stem is cut to at most 30.
    return CutUtf8(name.substr(0, name.size() - extension.size()), most - extension.size()) + extension;
}

// stat follows symbolic links, so a link to a folder counts as one. A path that does not exist
// gives false and is then taken as the name of a file to create.
bool IsFolder(const char *path)
{
    struct stat info
    {
    };
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Shared by playback and download, by file and by time. The order is fixed: the device grants the
// connection, the target file is opened, the item is added to CRavokMedia, and only then does
// Start hand it the link. `nameOut` is given only for a download by time and receives the file
// name.
int OpenPlayback(int loginHandle, int32_t mode, const void *record, size_t recordSize,
    const CRavokPlayback::Callbacks &callbacks, const char *path, Ravok_FindCondition *nameOut)
{
    const bool download = mode == wire::DownloadByFile || mode == wire::DownloadByTime;
    // A path is required for downloads only; playback passes null, so `path` must not be touched
    // outside the download branches.
    if (!record || (download && (!path || !*path))) {
        return HandleOr0(RAVOK_ERR_PARAM, 0);
    }
    CWireWriter request;
    request.PutI32(mode).PutBytes(record, recordSize);
    std::shared_ptr<CWireLink> link;
    uint32_t id = 0;
    std::vector<uint8_t> rest;
    // The item needs its handle at construction, before the device is asked. If the open fails,
    // the number is never handed out.
    const int handle = CRavokMedia::Instance()->NextHandle();
    auto playback = std::make_shared<CRavokPlayback>(
        handle, loginHandle, download ? CRavokMediaItem::KindDownload : CRavokMediaItem::KindPlayback, callbacks);
    int rc = OpenAttached(loginHandle, wire::MsgPlayOpen, request.Data(), 0, wire::MsgPlayAttach, link, id, rest);
    std::string target = download ? path : std::string();
    // For a download by time `record` and `nameOut` are the same struct, so its name field may be
    // overwritten only now that the request has been sent.
    if (rc == 0 && nameOut) {
        CWireReader reader(rest);
        std::string deviceName;
        reader.GetText(deviceName);
        // What the caller finds in the field is the name the file has.
        const std::string name = SpanFileName(deviceName, sizeof(nameOut->FileName) - 1);
        // Clearing the whole field first leaves a terminator behind the name, which is at most one
        // byte shorter than the field.
        memset(nameOut->FileName, 0, sizeof(nameOut->FileName));
        memcpy(nameOut->FileName, name.data(), name.size());
        // A folder gets the device's name appended, so "/media" and "a.h264" give "/media/a.h264".
        // Any other path is used as the file itself.
        if (IsFolder(path)) {
            target = std::string(path) + "/" + name;
        }
    }
    // Opened before Start, so the file is ready when the first data arrives; a target that cannot
    // be opened is reported as a parameter error.
    if (rc == 0 && download && !playback->OpenFile(target)) {
        rc = RAVOK_ERR_PARAM;
    }
    if (rc == 0 && !CRavokMedia::Instance()->Add(playback)) {
        rc = RAVOK_ERR_OFFLINE; // logged out meanwhile
    }
    if (rc != 0) {
        // Until Start takes it over, the link belongs to this function and has to be closed here.
        // It is null if the open failed before a connection was made.
        if (link) {
            link->Close();
        }
        return HandleOr0(rc, 0);
    }
    // The last step, since moving the link gives the connection to the item; nothing after it may
    // use `link`.
    playback->Start(std::move(link), id);
    return HandleOr0(0, handle);
}

int OpenTalk(int loginHandle, int channel, Ravok_TalkDataCallback callback, intptr_t user)
{
    // -1 is allowed because Ravok_StartTalk passes it in place of a channel.
    if (channel < -1) {
        return HandleOr0(RAVOK_ERR_PARAM, 0);
    }
    CWireWriter request;
    request.PutI32(channel);
    std::shared_ptr<CWireLink> link;
    uint32_t id = 0;
    std::vector<uint8_t> rest;
    const int handle = CRavokMedia::Instance()->NextHandle();
    auto talk = std::make_shared<CRavokTalk>(handle, loginHandle, callback, user);
    int rc = OpenAttached(loginHandle, wire::MsgTalkOpen, request.Data(), 0, wire::MsgTalkAttach, link, id, rest);
    // Same order as in OpenPlayback: the item is registered before it starts, and a refused Add
    // ends in the cleanup below.
    if (rc == 0 && !CRavokMedia::Instance()->Add(talk)) {
        rc = RAVOK_ERR_OFFLINE;
    }
    if (rc != 0) {
        if (link) {
            link->Close();
        }
        return HandleOr0(rc, 0);
    }
    talk->Start(std::move(link));
    return HandleOr0(0, handle);
}

// Serves both upgrade functions, which differ only in `kind` (0 or 1).
int StartUpgrade(int loginHandle, const char *path, int kind, Ravok_UpgradeCallback callback, intptr_t user)
{
    const int handle = CRavokMedia::Instance()->NextHandle();
    auto upgrade = std::make_shared<CRavokTransfer>(handle, loginHandle, CRavokMediaItem::KindUpgrade);
    // The file is opened and measured before the device is asked, so a bad path costs no request.
    // The order of the tests counts, as the size is known only once the source is open. Empty
    // files and those above 2147483647 bytes are refused, although the size travels as 64 bits.
    if (!path || !upgrade->OpenSource(path) || upgrade->SourceSize() <= 0 || upgrade->SourceSize() > INT32_MAX) {
        return HandleOr0(RAVOK_ERR_PARAM, 0);
    }
    CWireWriter request;
    request.PutI32(kind).PutI64(upgrade->SourceSize());
    std::shared_ptr<CWireLink> link;
    uint32_t id = 0;
    std::vector<uint8_t> rest;
    // An upgrade opens with its own message but attaches with the same type as a file transfer.
    int rc = OpenAttached(loginHandle, wire::MsgUpgradeOpen, request.Data(), 0, wire::MsgFileAttach, link, id, rest);
    if (rc == 0 && !CRavokMedia::Instance()->Add(upgrade)) {
        rc = RAVOK_ERR_OFFLINE;
    }
    if (rc != 0) {
        if (link) {
            link->Close();
        }
        return HandleOr0(rc, 0);
    }
    upgrade->StartUpgrade(std::move(link), callback, user);
    return HandleOr0(0, handle);
}

} // namespace

extern "C" {

RAVOK_API int Ravok_FindFile(
    int loginHandle, const Ravok_FindCondition *condition, void *buffer, int size, int *count, int waitMs)
{
    // Cleared before the checks, so a caller that ignores the result sees no entries after a
    // failure.
    if (count) {
        *count = 0;
    }
    // Whole entries only: room for three and a half gives 3. A zero or negative size gives 0 and
    // is refused below.
    const int capacity = size > 0 ? size / static_cast<int>(sizeof(Ravok_FileEntry)) : 0;
    if (!condition || !buffer || !count || capacity < 1) {
        return Bool(RAVOK_ERR_PARAM);
    }
    CWireWriter request;
    // Asks for at most one page, even when the buffer has room for more.
    request.PutBytes(condition, sizeof(*condition)).PutU32(static_cast<uint32_t>(std::min(capacity, RAVOK_FIND_PAGE)));
    std::vector<uint8_t> answer;
    int32_t result = 0;
    int rc = Sdk()->Call(loginHandle, wire::MsgFindFile, request.Data(), waitMs, answer, result);
    if (rc == 0) {
        CWireReader reader(answer);
        std::vector<uint8_t> entries;
        // The sizes come from the device, so they are checked before the copy: a length that is no
        // multiple of the entry size, or more entries than the buffer holds, is refused and the
        // buffer stays untouched.
        if (!reader.GetBytes(entries) || entries.size() % sizeof(Ravok_FileEntry) != 0
            || entries.size() / sizeof(Ravok_FileEntry) > static_cast<size_t>(capacity)) {
            rc = RAVOK_ERR_OFFLINE;
        } else {
            // No match is a success with a count of 0; the copy is skipped because data() of an
            // empty vector may be null.
            if (!entries.empty()) {
                memcpy(buffer, entries.data(), entries.size());
            }
            *count = static_cast<int>(entries.size() / sizeof(Ravok_FileEntry));
        }
    }
    return Bool(rc);
}

RAVOK_API int Ravok_PlayBackByName(int loginHandle, const Ravok_FileEntry *file, Ravok_PosCallback position,
    Ravok_RealDataCallback data, intptr_t user)
{
    // This function takes a single user value, so both callbacks get the same one.
    CRavokPlayback::Callbacks callbacks;
    callbacks.position = position;
    callbacks.positionUser = user;
    callbacks.data = data;
    callbacks.dataUser = user;
    return OpenPlayback(loginHandle, wire::PlayByFile, file, sizeof(Ravok_FileEntry), callbacks, nullptr, nullptr);
}

RAVOK_API int Ravok_PlayBackByTime(int loginHandle, const Ravok_FindCondition *condition, Ravok_RealDataCallback data,
    intptr_t dataUser, Ravok_PosCallback position, intptr_t positionUser)
{
    // Here each callback has its own user value, and the data callback comes before the position
    // callback in the parameters.
    CRavokPlayback::Callbacks callbacks;
    callbacks.position = position;
    callbacks.positionUser = positionUser;
    callbacks.data = data;
    callbacks.dataUser = dataUser;
    return OpenPlayback(
        loginHandle, wire::PlayByTime, condition, sizeof(Ravok_FindCondition), callbacks, nullptr, nullptr);
}

RAVOK_API int Ravok_GetFileByName(int loginHandle, const Ravok_FileEntry *file, const char *path,
    Ravok_PosCallback position, intptr_t user, int reserved)
{
    // No data callback is set, because the received bytes go to the file.
    CRavokPlayback::Callbacks callbacks;
    callbacks.position = position;
    callbacks.positionUser = user;
    return OpenPlayback(loginHandle, wire::DownloadByFile, file, sizeof(Ravok_FileEntry), callbacks, path, nullptr);
}

RAVOK_API int Ravok_GetFileByTime(int loginHandle, Ravok_FindCondition *condition, const char *path, int mode,
    Ravok_PosCallback position, intptr_t user, int reserved)
{
    if (mode != kDownloadByTimeMode) {
        return HandleOr0(RAVOK_ERR_NOT_SUPPORTED, 0);
    }
    CRavokPlayback::Callbacks callbacks;
    callbacks.position = position;
    callbacks.positionUser = user;
    // The condition is passed twice: as the record to send and as the place where the local file
    // name is written back.
    return OpenPlayback(
        loginHandle, wire::DownloadByTime, condition, sizeof(Ravok_FindCondition), callbacks, path, condition);
}

RAVOK_API int Ravok_PlayBackControl(int handle, int action, int value, int reserved)
{
    // The shared pointer keeps the item alive through the exchange, even if another thread stops
    // the handle meanwhile.
    const std::shared_ptr<CRavokMediaItem> item
        = CRavokMedia::Instance()->Find(handle, { CRavokMediaItem::KindPlayback, CRavokMediaItem::KindDownload });
    if (!item) {
        return Bool(RAVOK_ERR_PARAM);
    }
    // The cast holds because OpenPlayback creates both kinds asked for above as CRavokPlayback;
    // adding another kind to the list would need the same.
    const auto *playback = static_cast<const CRavokPlayback *>(item.get());
    CWireWriter request;
    // The device is given the playback's Id(), not the local handle, and the request goes over the
    // log-in connection rather than the media link.
    request.PutU32(playback->Id()).PutI32(action).PutI32(value);
    std::vector<uint8_t> answer;
    int32_t result = 0;
    return Bool(Sdk()->Call(item->LoginHandle(), wire::MsgPlayControl, request.Data(), 0, answer, result));
}

RAVOK_API int Ravok_StopPlayBack(int handle)
{
    // The kind must match: a download handle gives RAVOK_ERR_PARAM here and has to go to
    // Ravok_StopGetFile.
    return Bool(CRavokMedia::Instance()->Remove(handle, { CRavokMediaItem::KindPlayback }) ? 0 : RAVOK_ERR_PARAM);
}

RAVOK_API int Ravok_StopGetFile(int handle)
{
    return Bool(CRavokMedia::Instance()->Remove(handle, { CRavokMediaItem::KindDownload }) ? 0 : RAVOK_ERR_PARAM);
}

RAVOK_API int Ravok_GetNetPicV2(
    int loginHandle, const Ravok_PictureCondition *condition, Ravok_PictureCallback callback, intptr_t user)
{
    if (!condition || !callback) {
        return HandleOr0(RAVOK_ERR_PARAM, 0);
    }
    CWireWriter request;
    request.PutBytes(condition, sizeof(*condition));
    std::shared_ptr<CWireLink> link;
    uint32_t id = 0;
    std::vector<uint8_t> rest;
    int rc = OpenAttached(loginHandle, wire::MsgPictureOpen, request.Data(), 0, wire::MsgPlayAttach, link, id, rest);
    int32_t count = 0;
    if (rc == 0) {
        CWireReader reader(rest);
        // The number of pictures follows the ticket in the answer. Less than one is treated as a
        // failed open, so a success returns at least 1.
        if (!reader.GetI32(count) || count < 1) {
            rc = RAVOK_ERR_OFFLINE;
        }
    }
    CRavokPlayback::Callbacks callbacks;
    callbacks.picture = callback;
    callbacks.pictureUser = user;
    callbacks.pictureCount = count;
    // Built after the answer, unlike the other items, because its callbacks carry the picture
    // count. After a failure it is simply dropped.
    auto pictures = std::make_shared<CRavokPlayback>(
        CRavokMedia::Instance()->NextHandle(), loginHandle, CRavokMediaItem::KindPictures, callbacks);
    if (rc == 0 && !CRavokMedia::Instance()->Add(pictures)) {
        rc = RAVOK_ERR_OFFLINE;
    }
    if (rc != 0) {
        if (link) {
            link->Close();
        }
        return HandleOr0(rc, 0);
    }
    pictures->Start(std::move(link), id);
    CRavokSdk::SetLastError(0);
    // Returns the number of pictures, not a handle, so the caller has nothing to stop a single
    // request with; Ravok_StopGetNetPic works by log-in instead.
    return count;
}

RAVOK_API int Ravok_StopGetNetPic(int loginHandle, int reserved)
{
    // Ends the picture items of the log-in and leaves its other media running. It reports success
    // even if there were none.
    CRavokMedia::Instance()->EndLogin(loginHandle, { CRavokMediaItem::KindPictures });
    return Bool(0);
}

RAVOK_API int Ravok_StartTalk(int loginHandle, Ravok_TalkDataCallback callback, intptr_t user)
{
    return OpenTalk(loginHandle, -1, callback, user);
}

RAVOK_API int Ravok_StartChannelTalk(int loginHandle, int channel, Ravok_TalkDataCallback callback, intptr_t user)
{
    // A channel of -1 makes this the same call as Ravok_StartTalk.
    return OpenTalk(loginHandle, channel, callback, user);
}

RAVOK_API int Ravok_StopTalk(int talkHandle)
{
    return Bool(CRavokMedia::Instance()->Remove(talkHandle, { CRavokMediaItem::KindTalk }) ? 0 : RAVOK_ERR_PARAM);
}

RAVOK_API int Ravok_SendTalkData(int talkHandle, const char *data, int size)
{
    const std::shared_ptr<CRavokMediaItem> item
        = CRavokMedia::Instance()->Find(talkHandle, { CRavokMediaItem::KindTalk });
    // An empty block is refused as a parameter error and never reaches Send.
    if (!item || !data || size <= 0) {
        return Bool(RAVOK_ERR_PARAM);
    }
    return Bool(static_cast<CRavokTalk *>(item.get())->Send(data, size) ? 0 : RAVOK_ERR_OFFLINE);
}

RAVOK_API int Ravok_SendFile(int loginHandle, const char *path, Ravok_FileSendCallback callback, intptr_t user)
{
    const int handle = CRavokMedia::Instance()->NextHandle();
    auto transfer = std::make_shared<CRavokTransfer>(handle, loginHandle, CRavokMediaItem::KindTransfer);
    // Unlike an upgrade, only a path that cannot be opened is refused; the size is not checked.
    if (!path || !transfer->OpenSource(path)) {
        return HandleOr0(RAVOK_ERR_PARAM, 0);
    }
    // Only the size and the bytes travel; the device names the file itself.
    CWireWriter request;
    // Sending and receiving share one message: direction (0 here, 1 in Ravok_RecvFile), channel
    // and size. A send has no channel and gives -1.
    request.PutI32(0).PutI32(-1).PutI64(transfer->SourceSize());
    std::shared_ptr<CWireLink> link;
    uint32_t id = 0;
    std::vector<uint8_t> rest;
    int rc = OpenAttached(loginHandle, wire::MsgFileOpen, request.Data(), 0, wire::MsgFileAttach, link, id, rest);
    if (rc == 0 && !CRavokMedia::Instance()->Add(transfer)) {
        rc = RAVOK_ERR_OFFLINE;
    }
    if (rc != 0) {
        if (link) {
            link->Close();
        }
        return HandleOr0(rc, 0);
    }
    transfer->StartSend(std::move(link), callback, user);
    return HandleOr0(0, handle);
}

RAVOK_API int Ravok_RecvFile(int loginHandle, const char *path, int size, int channel, int reserved,
    Ravok_FileRecvCallback callback, intptr_t user, int waitMs)
{
    // Failures are returned as the error code itself, not as 0 like in the other opening
    // functions, so the caller must not test for 0.
    if (!path || !*path || !callback) {
        CRavokSdk::SetLastError(RAVOK_ERR_PARAM);
        return RAVOK_ERR_PARAM;
    }
    CWireWriter request;
    request.PutI32(1).PutI32(channel).PutI64(size);
    std::shared_ptr<CWireLink> link;
    uint32_t id = 0;
    std::vector<uint8_t> rest;
    const int handle = CRavokMedia::Instance()->NextHandle();
    auto transfer = std::make_shared<CRavokTransfer>(handle, loginHandle, CRavokMediaItem::KindTransfer);
    int rc = OpenAttached(loginHandle, wire::MsgFileOpen, request.Data(), waitMs, wire::MsgFileAttach, link, id, rest);
    // The local file is opened only after the device has agreed, so a refused request does not
    // touch the target path.
    if (rc == 0 && !transfer->OpenTarget(path)) {
        rc = RAVOK_ERR_PARAM;
    }
    if (rc == 0 && !CRavokMedia::Instance()->Add(transfer)) {
        rc = RAVOK_ERR_OFFLINE;
    }
    if (rc != 0) {
        if (link) {
            link->Close();
        }
        CRavokSdk::SetLastError(rc);
        return rc;
    }
    transfer->StartReceive(std::move(link), channel, callback, user);
    CRavokSdk::SetLastError(0);
    return handle;
}

RAVOK_API int Ravok_StartUpgrade(
    int loginHandle, const char *path, int reserved, Ravok_UpgradeCallback callback, intptr_t user)
{
    return StartUpgrade(loginHandle, path, 0, callback, user);
}

RAVOK_API int Ravok_StartUpgradeV2(
    int loginHandle, const char *path, int reserved, Ravok_UpgradeCallback callback, intptr_t user)
{
    return StartUpgrade(loginHandle, path, 1, callback, user);
}

RAVOK_API int Ravok_GetUpgradeState(int upgradeHandle)
{
    const std::shared_ptr<CRavokMediaItem> item
        = CRavokMedia::Instance()->Find(upgradeHandle, { CRavokMediaItem::KindUpgrade });
    // The returned 0 alone does not tell an unknown handle; the last error does, which is why it
    // is set on both ways out.
    if (!item) {
        CRavokSdk::SetLastError(RAVOK_ERR_PARAM);
        return 0;
    }
    CRavokSdk::SetLastError(0);
    return static_cast<CRavokTransfer *>(item.get())->State();
}

RAVOK_API int Ravok_CloseUpgradeHandle(int upgradeHandle)
{
    return Bool(CRavokMedia::Instance()->Remove(upgradeHandle, { CRavokMediaItem::KindUpgrade }) ? 0 : RAVOK_ERR_PARAM);
}

} // extern "C"
