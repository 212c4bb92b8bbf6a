/*
 * Serves one port of a video channel by sending each operation to one of several vendor players,
 * picked anew from the family number through RouteOf. A stream or file is opened, playing starts
 * with the draw hooks in place, and InputData then hands every block both to the player and to the
 * recording code. Maker blocks are recorded by way of the frame splitter, blocks for the other two
 * players through a search for a place to begin a file. A change of file waits under a noted name
 * until a key frame comes by. Player callbacks feed the render thread, the rate counters and the
 * host's draw callback. Of the recording locks m_recordMutex is the innermost: the splitter, start
 * and data record mutexes are taken before it.
 */
#include "CDecodeSoftChannel.h"

#include "CAviWriter.h"
#include "CGuiThread.h"
#include "COpenGLThread.h"
#include "IDecodeHost.h"
#include "platform/CWholeFile.h"
#include "platform/PathBytes.h"
#include "util/AviRepair.h"
#include "util/CCallbackScope.h"
#include "util/CLibSettings.h"
#include "util/CWriteLogThread.h"
#include "util/TextHelpers.h"

#include "DhPlay.h"
#include "PlayCtrl.h"
#include "Plimsor.h"
#include "Trobble.h"
#include "util/LogCategories.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An open record file that has lost its last name (deleted, or its folder
// removed): what is written to it goes nowhere anyone can find.
bool FileUnlinked(std::FILE *file)
{
    // A null file or a failed fstat counts as still having its name, so that a loss is reported on
    // a definite link count of 0 and on nothing else.
    struct stat info = {};
    return file && ::fstat(fileno(file), &info) == 0 && info.st_nlink == 0;
}

// The file at `path`, as the system tells one file from another; false when
// nothing is there.
bool FileIdentity(const std::string &path, uint64_t *device, uint64_t *inode)
{
    // On failure errno is left as stat set it. DataRecordGone reads it right after the call to
    // tell a missing file from a path that could not be looked at, so nothing that changes errno
    // may be put in between.
    struct stat info = {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return false;
    *device = uint64_t(info.st_dev);
    *inode = uint64_t(info.st_ino);
    return true;
}

// Which player a family reaches.
enum class Route {
    None, // 4 and above 10: every player operation fails
    Maker, // 0, 1, 8, 9, 10: Plimsor
    PlayCtrl, // 2
    DhPlay, // 3
    MakerNoInput, // 5: Plimsor, but input is refused
    MakerFiles, // 6: Plimsor for files, playing and the fisheye mode
    PassThrough, // 7: open, start and input succeed without a player
};

// The answer is not kept anywhere. The family can change through open, OpenFile and SetPlayerType,
// so each operation asks again and goes to the player of the family set at that moment.
Route RouteOf(int family)
{
    switch (family) {
    case 0:
    case 1:
    case 8:
    case 9:
    case 10:
        return Route::Maker;
    case 2:
        return Route::PlayCtrl;
    case 3:
        return Route::DhPlay;
    case 5:
        return Route::MakerNoInput;
    case 6:
        return Route::MakerFiles;
    case 7:
        return Route::PassThrough;
    default:
        return Route::None;
    }
}

// The operations only the maker's player and vendor 3's offer: the maker's
// call for families 0, 1, 8, 9 and 10, vendor 3's for family 3, `otherwise`
// for the rest.
template <typename Result, typename MakerCall, typename DahuaCall>
Result MakerOrDahua(int family, MakerCall maker, DahuaCall dahua, Result otherwise)
{
    // Just one of the two calls runs. Families 5 and 6 play through the maker and yet get
    // `otherwise` here, because their routes are MakerNoInput and MakerFiles: opening the sound on
    // family 5 returns false without reaching a player.
    switch (RouteOf(family)) {
    case Route::Maker:
        return Result(maker());
    case Route::DhPlay:
        return Result(dahua());
    default:
        return otherwise;
    }
}

// Families whose stream, file, play and stop go through Plimsor.
bool PlaysThroughMaker(Route route)
{
    return route == Route::Maker || route == Route::MakerNoInput || route == Route::MakerFiles;
}

// The players that can hold a stream or file of a port.
enum Held : unsigned { HeldMaker = 1, HeldPlayCtrl = 2, HeldDhPlay = 4 };

// One bit for each player, so that a port can be held by several at once. Opening a file with
// family 0 and then one with family 3, with no close between them, leaves 1 | 4 = 5, and
// UnhookPlayers closes both.
unsigned HeldBy(Route route)
{
    if (PlaysThroughMaker(route))
        return HeldMaker;
    if (route == Route::PlayCtrl)
        return HeldPlayCtrl;
    if (route == Route::DhPlay)
        return HeldDhPlay;
    return 0;
}

constexpr int kMakerStreamBuffer = 2048000;
constexpr int kPlayCtrlStreamBuffer = 4096000;
constexpr int kDhPlayStreamBuffer = 0x5000000;
// InputData cuts a block into pieces of this many bytes before it goes to the record splitter.
constexpr int kRecordPiece = 65536;
// The most the manual record (kind 0) holds back in memory. WriteRecordLocked sends whatever
// exceeds it straight to the file.
constexpr int kPendingSize = 1048576;
// Manual, motion and alarm, and the player's own recording of a family whose
// player records nothing itself (kind 3, CDecodeChannel::kDataRecord).
constexpr int kRecordKinds = 4;

// The folder part of a record path (before its last "/") made with one
// directory creation when missing; false when it cannot be had.
bool MakeRecordFolder(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    // A bare file name or one directly under the root has no folder that could be made, which
    // counts as success.
    if (!slash || slash == path)
        return true;
    // The name's bytes as they are: a folder name that is no UTF-8 stays itself.
    const std::string folder(path, size_t(slash - path));
    struct stat info
    {
    };
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // EEXIST is success too, since another thread or process may have made the folder after the
    // stat above. Just the last level is created: with "/a" missing, a record in "/a/b" fails
    // here.
    return ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

// A "." after the first character, and "avi" somewhere after the first ".".
bool IsAviPath(const char *path)
{
    if (!path || !path[0])
        return false;
    // The search starts at the second character, so "/rec/a.avi" is an AVI path, while a file
    // called just ".avi" is not: after its first character no dot is left.
    const char *dot = std::strchr(path + 1, '.');
    return dot && std::strstr(dot + 1, "avi") != nullptr;
}

bool IsH264Path(const char *path)
{
    return path && std::strstr(path, ".h264") != nullptr;
}

// Whether a record file can be made at `path` (a file already there is
// appended to): one made for the test goes again.
bool CanMakeFile(const char *path)
{
    struct stat info = {};
    const bool existed = ::stat(path, &info) == 0;
    if (existed && !S_ISREG(info.st_mode))
        return false;
    // Append mode does not truncate, so trying an existing recording leaves its bytes as they are.
    std::FILE *file = std::fopen(path, "ab+");
    if (!file)
        return false;
    std::fclose(file);
    // Just a file that this test itself made is taken away again. Without the check an earlier
    // recording of the same name would be deleted.
    if (!existed)
        ::unlink(path);
    return true;
}

// Where the key frame of the maker's stream begins in a piece: its private
// head (00 00 01 FC, an H.264 or H.265 encode type and a length a frame can
// have); -1 when the piece holds none.
int FindPrivateKey(const unsigned char *data, int length)
{
    // The scan jumps from one 0xFC byte to the next and looks back for 00 00 01. After a miss it
    // goes on behind that byte: a head contains no 0xFC before its fourth byte, so none can have
    // begun earlier. With 00 00 01 FC at offsets 10 to 13, p is 13 and the answer 10.
    for (int at = 0; at + 4 <= length; ++at) {
        const void *one = std::memchr(data + at, 0xFC, size_t(length - at));
        if (!one)
            return -1;
        const int p = int(static_cast<const unsigned char *>(one) - data);
        at = p;
        if (p < 3 || data[p - 1] != 1 || data[p - 2] != 0 || data[p - 3] != 0)
            continue;
        const int head = p - 3;
        // The encode type and the length can be checked only when 16 bytes of the head lie in the
        // piece. A head at 10 in a piece of 20 bytes needs 26, so it is accepted on its four
        // marker bytes alone. The length is little endian: 00 10 00 00 reads as 4096. More than
        // 8388608 is refused.
        if (head + 16 <= length) {
            const int encode = data[head + 4] & 0x0F;
            const uint32_t size = uint32_t(data[head + 12]) | uint32_t(data[head + 13]) << 8
                | uint32_t(data[head + 14]) << 16 | uint32_t(data[head + 15]) << 24;
            if ((encode != TROBBLE_ENCODE_H264 && encode != TROBBLE_ENCODE_H265) || size > (8u << 20))
                continue;
        }
        return head;
    }
    return -1;
}

// The path with its ".h264" or ".h265" ending turned to `extension`, a
// number added before it where that file exists; empty for another ending.
std::string OtherCodecPath(const char *path, const char *extension)
{
    // With "h265" as extension "/r/a.h264" becomes "/r/a.h265", or "/r/a-1.h265" when that file
    // exists. An ending such as ".avi" gives an empty string, which the caller takes as no change
    // of file.
    const std::string text(path);
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos
        || (text.compare(dot, std::string::npos, ".h264") != 0 && text.compare(dot, std::string::npos, ".h265") != 0))
        return std::string();
    const std::string stem = text.substr(0, dot);
    std::string next = stem + '.' + extension;
    struct stat info = {};
    // The numbers stop at 99, and that last name is taken without a look at the disk. Record files
    // are opened for appending, so even then an existing file is not emptied.
    for (int count = 1; ::stat(next.c_str(), &info) == 0 && count < 100; ++count)
        next = stem + '-' + std::to_string(count) + '.' + extension;
    // A name too long for the path buffers is given up here, since CopyPath would cut it and so
    // lead to a different file.
    return next.size() < size_t(CDecodeChannel::kPathSize) ? next : std::string();
}

// A file of the folder of `path`, named by the time now as recordings are
// ("yyyyMMddhhmmsszzz"), with its ending; a later millisecond where that
// file exists. Empty when it would not fit.
std::string TimeNamedPath(const std::string &path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const std::string folder = path.substr(0, slash == std::string::npos ? 0 : slash + 1);
    // A dot before the last slash belongs to a folder name: "/rec.d/clip" has no ending,
    // "/rec.d/clip.avi" has ".avi".
    const std::string ending
        = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : path.substr(dot);
    QDateTime time = QDateTime::currentDateTime();
    std::string next;
    struct stat info = {};
    for (int tries = 0; tries < 100; ++tries, time = time.addMSecs(1)) {
        next = folder + time.toString(QStringLiteral("yyyyMMddhhmmsszzz")).toStdString() + ending;
        // The name now in use is ruled out even when its file has been deleted, so a roll cannot
        // lead back to the same path. Each further try moves the time on by one millisecond.
        if (next != path && ::stat(next.c_str(), &info) != 0)
            break;
    }
    return next.size() < size_t(CDecodeChannel::kPathSize) ? next : std::string();
}

void CopyPath(char *to, const char *from)
{
    // `to` must have room for kPathSize bytes. A longer source is cut to kPathSize - 1 bytes so
    // that the closing zero fits, which is why callers check the length first where a cut name
    // would matter. memmove allows the two to overlap.
    const size_t length = std::min(std::strlen(from), size_t(CDecodeChannel::kPathSize - 1));
    std::memmove(to, from, length);
    to[length] = 0;
}

QString RecordTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss:zzz"));
}
constexpr int kDisplayBufferFrames = 8;
constexpr int kMaxGroups = 4; // four groups of 64 live windows
// Room for a 4096 x 2160 picture of 4 bytes per pixel.
constexpr unsigned kBmpBufferSize = 0x21C0000;
// Six 32-bit numbers of 4 bytes each, 6 * 4 = 24, as QueryInfo copies them out.
constexpr int kFrameTimeSize = 24;

// The 40-byte stream head vendor 2's player is opened with.
const unsigned char kPlayCtrlHead[PLAYM4_STREAM_HEAD_SIZE] = { 0x34, 0x48, 0x4B, 0x48, 0xFE, 0xB3, 0xD0, 0xD6, 0x08,
    0x03, 0x04, 0x20, 0x00, 0x00, 0x00, 0x00, 0x03, 0x10, 0x01, 0x10, 0x01, 0x10, 0x10, 0x00, 0x80, 0x3E, 0x00, 0x00,
    0x60, 0x01, 0x20, 0x01, 0x11, 0x10, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00 };

// Does nothing when called. OpenFile registers it with vendor 3's player, and UnhookPlayers takes
// it out again.
void NoFileCallback(int, void *) { }

int64_t NowMs()
{
    // The timer starts with the first call in the process and is shared by all channels. Values
    // are milliseconds since then and not the time of day, so setting the system clock does not
    // disturb rates or waiting times.
    static const QElapsedTimer clock = []() {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    // Never 0, which marks "no second started".
    return clock.elapsed() + 1;
}

int StreamMode(int realTime)
{
    // 0 selects file mode, every other value real time.
    return realTime == 0 ? PLIMSOR_STREAM_FILE : PLIMSOR_STREAM_REALTIME;
}

void ConnectSignal(QObject *sender, const char *signal, QObject *receiver, const char *method,
    Qt::ConnectionType type = Qt::AutoConnection)
{
    // Only widgets that declare the signal take part.
    const QMetaObject *meta = sender->metaObject();
    // The SIGNAL and SLOT macros put one code digit before the signature, which the meta object
    // does not know, hence the + 1. Looking the names up first also keeps Qt from printing a
    // warning for each widget that lacks them.
    if (meta->indexOfSignal(QMetaObject::normalizedSignature(signal + 1)) < 0)
        return;
    const QMetaObject *target = receiver->metaObject();
    // The receiving end may be a signal as well as a slot: BindWidget and the render thread's
    // wiring both forward a signal into a signal of the widget.
    const QByteArray method1 = QMetaObject::normalizedSignature(method + 1);
    if (target->indexOfSignal(method1) < 0 && target->indexOfSlot(method1) < 0)
        return;
    QObject::connect(sender, signal, receiver, method, type);
}

} // namespace

CDecodeSoftChannel::CDecodeSoftChannel(int port, QObject *parent)
    : CDecodeChannel(port, parent)
{ }

CDecodeSoftChannel::~CDecodeSoftChannel()
{
    // Must come first. The players hold this object's address as their user value, and their
    // callbacks use the render thread, the counters and the callback fields, which the following
    // steps and the members' own destruction take away.
    UnhookPlayers();
    CloseFrameSplitter();
    {
        QMutexLocker lock(&m_recordMutex);
        // Closing also writes the block the manual record still holds in memory. Without this step
        // the end of that recording would be lost.
        for (int kind = 0; kind < kRecordKinds; ++kind)
            CloseKindLocked(kind);
    }
    if (m_dataFile)
        std::fclose(m_dataFile);
    m_rgb.clear();
    ReleaseRenderThread();
}

void CDecodeSoftChannel::UnhookPlayers()
{
    const int port = m_port;
    // exchange lets a second call find the flag already down, so the hooks are taken out once. The
    // players are addressed by port number and outlive the channel, so hooks that stayed would go
    // on pointing at it.
    if (m_plimsorHooked.exchange(false)) {
        // Stop joins the play thread: no callback runs once it returns.
        PLIMSOR_Stop(port);
        PLIMSOR_SetDecodeCallBack(port, nullptr, 0);
        PLIMSOR_SetDrawCallBack(port, nullptr, 0);
        PLIMSOR_SetInfoFrameCallBack_V2(port, nullptr, 0);
        PLIMSOR_SetFileRefCallBack(port, nullptr, nullptr);
    }
    if (m_dhplayHooked.exchange(false)) {
        DHPLAY_Stop(port);
        DHPLAY_SetFileRefCallBack(port, nullptr, nullptr);
        DHPLAY_SetDrawCallBack(port, nullptr, 0);
    }
    if (m_playCtrlHooked.exchange(false)) {
        PlayM4_Stop(port);
        PlayM4_SetDrawCallBack(port, nullptr, 0);
    }
    m_opened = false;
    // A held bit tells that the player has something open on this port, but not whether it is a
    // stream or a file, so both are closed. This also catches a close that failed earlier, because
    // the bit is cleared on success and not otherwise.
    const unsigned held = m_held.exchange(0);
    if (held & HeldMaker) {
        PLIMSOR_CloseStream(port);
        PLIMSOR_CloseFile(port);
    }
    if (held & HeldPlayCtrl) {
        PlayM4_CloseStream(port);
        PlayM4_CloseFile(port);
    }
    if (held & HeldDhPlay) {
        DHPLAY_CloseStream(port);
        DHPLAY_CloseFile(port);
    }
}

// ---------------------------------------------------------------- window

bool CDecodeSoftChannel::SetWindow(uintptr_t hwnd)
{
    if (!hwnd)
        return false;
    m_hWnd = hwnd;
    if (CGuiThread::IsCurrent()) {
        BindWidget();
        return true;
    }
    // The widget can only be looked up on the GUI thread.
    std::weak_ptr<CDecodeChannel> weak = weak_from_this();
    // The weak pointer lets the channel end before the GUI thread gets to this call, which then
    // does nothing. weak_from_this needs a channel owned by a shared_ptr; on another the posted
    // binding would have no effect.
    CGuiThread::Post([weak]() {
        if (const std::shared_ptr<CDecodeChannel> channel = weak.lock())
            static_cast<CDecodeSoftChannel *>(channel.get())->BindWidget();
    });
    return true;
}

void CDecodeSoftChannel::BindWidget()
{
    QWidget *widget = CGuiThread::FindWidget(m_hWnd);
    // The same widget again changes nothing. Without this test each SetWindow would add one more
    // connection, and the widget would get the signal several times.
    if (widget == m_boundWidget.data())
        return;
    if (m_boundWidget)
        disconnect(
            this, SIGNAL(sig_setVRFishType(int, int, int)), m_boundWidget, SIGNAL(sig_setVRFishType(int, int, int)));
    m_boundWidget = widget;
    if (widget)
        ConnectSignal(this, SIGNAL(sig_setVRFishType(int, int, int)), widget, SIGNAL(sig_setVRFishType(int, int, int)));
}

uintptr_t CDecodeSoftChannel::GetWindow()
{
    return m_hWnd;
}

bool CDecodeSoftChannel::SetDecodeMode(int flag)
{
    // Goes to Plimsor whatever the family is. A flag of 1 decodes key frames alone, any other
    // value is normal decoding.
    return PLIMSOR_SetDecodeMode(m_port, flag == 1 ? PLIMSOR_DECODE_KEY_FRAMES : PLIMSOR_DECODE_NORMAL) != 0;
}

bool CDecodeSoftChannel::SetOverlay(int, int, int, int, int)
{
    return true;
}

bool CDecodeSoftChannel::DahuaRegion(const DisplayRegion &region, int width, int height, int rect[4])
{
    bool enable = region.enable != 0;
    int32_t points[4] = { region.topLeft.x, region.topLeft.y, region.bottomRight.x, region.bottomRight.y };
    if (!enable) {
        // A region that is switched off but covers the whole picture is passed on as an enabled
        // one of full size. Any other region that is switched off becomes four zeros with enable
        // false.
        const bool whole = points[0] == 0 && points[1] == 0 && points[2] == DisplayRegion::kScale
            && points[3] == DisplayRegion::kScale;
        if (whole)
            enable = true;
        else
            std::fill(points, points + 4, 0);
    }
    // 64-bit products: the points come from the host unchecked.
    rect[0] = int(int64_t(points[0]) * width / DisplayRegion::kScale);
    // Points are parts of kScale and become pixels of the picture. In a picture 1080 high a top at
    // half of kScale gives 540. A width or height of 0 turns its points into 0.
    rect[1] = int(int64_t(points[1]) * height / DisplayRegion::kScale);
    rect[2] = int(int64_t(points[2]) * width / DisplayRegion::kScale);
    rect[3] = int(int64_t(points[3]) * height / DisplayRegion::kScale);
    return enable;
}

bool CDecodeSoftChannel::SetDisplayRegion(DisplayRegion region)
{
    const int port = m_port;
    switch (RouteOf(m_playerType)) {
    case Route::Maker: {
        // The maker's player takes the points in the host's own units, without DahuaRegion's
        // conversion to pixels, and gets a null rectangle when the region is off.
        const PLIMSOR_RECT rect { region.topLeft.x, region.topLeft.y, region.bottomRight.x, region.bottomRight.y };
        return PLIMSOR_SetDisplayRegion(port, 0, region.enable ? &rect : nullptr, 0, region.enable ? 1 : 0) != 0;
    }
    case Route::DhPlay: {
        // The size starts at 0, so if the player fills in nothing the rectangle comes out as all
        // zeros and no random values reach the player.
        int width = 0;
        int height = 0;
        DHPLAY_GetPictureSize(port, &width, &height);
        int r[4];
        const bool enable = DahuaRegion(region, width, height, r);
        const DHPLAY_RECT rect { r[0], r[1], r[2], r[3] };
        return DHPLAY_SetDisplayRegion(port, 0, &rect, GetWindow(), enable ? 1 : 0) != 0;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------- streams and files

bool CDecodeSoftChannel::open(int, int family, int realTime)
{
    m_playerType = family;
    // Opening an open channel succeeds without touching the player. The family has been stored by
    // then, so later calls follow the new one while the stream remains that of the first open.
    if (m_opened)
        return true;
    // What the start finder learned from an earlier stream must not decide where a recording of
    // this one begins.
    ResetRecordStart();
    const int port = m_port;
    bool ok = false;
    switch (RouteOf(family)) {
    case Route::Maker:
    case Route::MakerNoInput: {
        const unsigned char header[1] = { 0 };
        ok = PLIMSOR_OpenStream(port, header, 1, kMakerStreamBuffer) != 0;
        if (ok) {
            // Open even when the mode is refused: the channel's end closes it.
            m_held |= HeldMaker;
            ok = PLIMSOR_SetStreamOpenMode(port, StreamMode(realTime)) != 0;
        }
        // Each maker stream begins with a new splitter, an unknown encoding and no key frame seen,
        // so that frames of the stream before cannot get into a recording.
        OpenFrameSplitter();
        break;
    }
    case Route::PlayCtrl:
        ok = PlayM4_OpenStream(port, kPlayCtrlHead, sizeof(kPlayCtrlHead), kPlayCtrlStreamBuffer) != 0;
        PlayM4_SetStreamOpenMode(port, unsigned(StreamMode(realTime)));
        break;
    case Route::DhPlay:
        // This player is told the mode before its stream is opened, the other two after it.
        DHPLAY_SetStreamOpenMode(port, StreamMode(realTime));
        ok = DHPLAY_OpenStream(port, nullptr, 0, kDhPlayStreamBuffer) != 0;
        break;
    case Route::PassThrough:
        ok = true;
        break;
    // Family 6 ends here too: it opens files through OpenFile, but no stream.
    default:
        break;
    }
    // For the maker's routes the held bit was set above already, since there `ok` can turn false
    // after the stream was opened.
    if (ok) {
        m_opened = true;
        m_held |= HeldBy(RouteOf(family));
    }
    return ok;
}

bool CDecodeSoftChannel::CloseStream(int)
{
    ResetRecordStart();
    // Closing a channel that is not open is a success and does not reach the player.
    if (!m_opened)
        return true;
    const int port = m_port;
    bool ok = false;
    switch (RouteOf(m_playerType)) {
    case Route::Maker:
    case Route::MakerNoInput:
        ok = PLIMSOR_CloseStream(port) != 0;
        CloseFrameSplitter();
        break;
    case Route::PlayCtrl:
        ok = PlayM4_CloseStream(port) != 0;
        break;
    case Route::DhPlay:
        ok = DHPLAY_CloseStream(port) != 0;
        break;
    case Route::PassThrough:
        ok = true;
        break;
    default:
        break;
    }
    // The bit stays when the player refuses to close, which makes UnhookPlayers try again at the
    // channel's end.
    if (ok)
        m_held &= ~HeldBy(RouteOf(m_playerType));
    // Cleared even after a refusal, so that the next open goes to the player and is not answered
    // by the early return for an open channel.
    m_opened = false;
    return ok;
}

bool CDecodeSoftChannel::OpenFile(int, int family, const char *path)
{
    m_playerType = family;
    // A longer path would open another file.
    if (!path || std::strlen(path) >= size_t(kPathSize)) {
        m_opened = false;
        return false;
    }
    const int port = m_port;
    bool ok = false;
    const Route route = RouteOf(family);
    if (PlaysThroughMaker(route)) {
        // Set before the callback is registered and whatever the open brings: the player has this
        // object's address from here on, and the flag is what makes UnhookPlayers take it out.
        m_plimsorHooked = true;
        PLIMSOR_SetFileRefCallBack(port, nullptr, this);
        ok = PLIMSOR_OpenFile(port, path) != 0;
        PLIMSOR_GetLastError(port);
    } else if (route == Route::PlayCtrl) {
        ok = PlayM4_OpenFile(port, path) != 0;
    } else if (route == Route::DhPlay) {
        m_dhplayHooked = true;
        DHPLAY_SetFileRefCallBack(port, &NoFileCallback, this);
        ok = DHPLAY_OpenFile(port, path) != 0;
    }
    // Families without a player for files leave `ok` false and so hold nothing. m_opened follows
    // the result, so a failed open also ends the open state of what came before.
    if (ok)
        m_held |= HeldBy(route);
    m_opened = ok;
    return ok;
}

bool CDecodeSoftChannel::CloseFile(int)
{
    const int port = m_port;
    bool ok = false;
    const Route route = RouteOf(m_playerType);
    if (PlaysThroughMaker(route))
        ok = PLIMSOR_CloseFile(port) != 0;
    else if (route == Route::PlayCtrl)
        ok = PlayM4_CloseFile(port) != 0;
    else if (route == Route::DhPlay)
        ok = DHPLAY_CloseFile(port) != 0;
    if (ok)
        m_held &= ~HeldBy(route);
    m_opened = false;
    return ok;
}

// ---------------------------------------------------------------- play

bool CDecodeSoftChannel::StartPreview(int)
{
    const int port = m_port;
    const Route route = RouteOf(m_playerType);
    switch (route) {
    case Route::PlayCtrl:
        // The hook goes in before Play, so that the first picture already reaches the host's draw
        // callback. The flag goes up before the hook, so that UnhookPlayers knows of it.
        m_playCtrlHooked = true;
        InstallDrawHook(route == Route::PlayCtrl);
        return PlayM4_Play(port, GetWindow()) != 0;
    case Route::DhPlay:
        m_dhplayHooked = true;
        InstallDrawHook(route == Route::PlayCtrl);
        return DHPLAY_Play(port, GetWindow()) != 0;
    case Route::PassThrough:
        return true;
    default:
        if (!PlaysThroughMaker(route))
            return false;
        break;
    }
    const std::shared_ptr<IDecodeHost> host = IDecodeHost::Current();
    // The three hooks and the display buffer are set before Play. While it is still unknown
    // whether OpenGL works, kind 1 installs the decode hook, and the check below takes it out
    // again if the answer is no.
    SetCallBack(1, nullptr, 0);
    Tesra_DrawCallback draw = nullptr;
    intptr_t drawUser = 0;
    // The host has one draw callback for each group of 64 ports: port 130 belongs to group 130 /
    // 64 = 2. Ports from 256 on lie beyond the four groups and draw without a callback.
    if (port >= 0 && port / 64 < kMaxGroups)
        host->GetDrawCallback(port / 64, &draw, &drawUser);
    SetCallBack(2, draw, drawUser);
    SetCallBack(3, nullptr, 0);
    PLIMSOR_SetDisplayBuf(port, kDisplayBufferFrames);
    const bool ok = PLIMSOR_Play(port, GetWindow()) != 0;
    // -1 stands for not tried yet. The probe is a short-lived object that is used for its answer
    // alone.
    if (host->GetOpenGLSupport() == -1) {
        // Once per process; later channels reuse the answer.
        COpenGLThread probe(port, GetWindow());
        host->SetOpenGLSupport(probe.isOpenGLSupported() ? 1 : 0);
        // With support now known to be 0 this second call removes the decode hook that was
        // installed above, and OnDraw takes over the counting of frames.
        if (host->GetOpenGLSupport() == 0)
            SetCallBack(1, nullptr, 0);
    }
    ClearStatistics();
    if (!ok)
        qCDebug(lcMedia) << "CDecodeSoftChannel::StartPreview port" << port << "play failed, error"
                         << PLIMSOR_GetLastError(port);
    return ok;
}

void CDecodeSoftChannel::InstallDrawHook(bool playCtrl)
{
    // The other vendors' players call the host's draw callback too, as every
    // live window's picture does.
    const int port = m_port;
    Tesra_DrawCallback draw = nullptr;
    intptr_t drawUser = 0;
    if (port >= 0 && port < kNoDrawPort && port / 64 < kMaxGroups)
        IDecodeHost::Current()->GetDrawCallback(port / 64, &draw, &drawUser);
    {
        // OnDraw reads the callback and its user value on a player's thread. The mutex keeps it
        // from pairing a new callback with an old user value.
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        m_drawCallback = draw;
        m_drawUser = drawUser;
    }
    ClearStatistics();
    const intptr_t self = reinterpret_cast<intptr_t>(this);
    // Without a host callback a null hook replaces the one that may be there from an earlier
    // start. OnDraw does not run then, so the rates stay at 0.
    if (playCtrl)
        PlayM4_SetDrawCallBack(port, draw ? &CDecodeSoftChannel::OnDraw : nullptr, draw ? self : 0);
    else
        DHPLAY_SetDrawCallBack(port, draw ? &CDecodeSoftChannel::OnDraw : nullptr, draw ? self : 0);
}

bool CDecodeSoftChannel::Stop(int, int)
{
    const int port = m_port;
    const Route route = RouteOf(m_playerType);
    if (PlaysThroughMaker(route)) {
        const bool ok = PLIMSOR_Stop(port) != 0;
        // Must follow the stop. Pictures still arriving would otherwise make a new render thread
        // through OnDecode right after this one is gone.
        ReleaseRenderThread();
        ClearStatistics();
        return ok;
    }
    if (route == Route::PlayCtrl)
        return PlayM4_Stop(port) != 0;
    if (route == Route::DhPlay)
        return DHPLAY_Stop(port) != 0;
    return false;
}

bool CDecodeSoftChannel::InputData(int, const unsigned char *data, int length, int, int a, int b, int extended)
{
    if (m_stopInput)
        return false;
    // Counted before the player is asked, so a block it refuses counts towards the bit rate as
    // well.
    m_lastInputLength = length;
    m_byteCount += length;
    const int port = m_port;
    const Route route = RouteOf(m_playerType);
    bool ok = false;
    switch (route) {
    case Route::Maker: {
        // A roll of the player's own recording waits for a key frame: the
        // frames before it are the old file's, the key frame begins the new
        // one (the player takes each frame as soon as it is whole).
        const int key = extended == 0 && data && length > 0 ? DataRollKey(data, length) : -1;
        if (extended != 0) {
            ok = PLIMSOR_InputDataEx(port, data, a, b) != 0;
        } else if (key < 0) {
            ok = PLIMSOR_InputData(port, data, length) != 0;
        } else {
            // With a key frame at 300 in a block of 1000 bytes, 300 bytes go in, the file is
            // switched, and the other 700 follow. At 0 there is nothing before it and the first
            // call is skipped. Both parts must be accepted for `ok`, yet the second is sent even
            // if the first was refused.
            ok = key == 0 || PLIMSOR_InputData(port, data, key) != 0;
            SwitchDataRecord();
            ok = PLIMSOR_InputData(port, data + key, length - key) != 0 && ok;
        }
        // 150000 bytes go on as pieces of 65536, 65536 and 18928. The records get the data whether
        // or not the player took it.
        for (int at = 0; data && at < length; at += kRecordPiece)
            FeedRecordSplitter(data + at, std::min(kRecordPiece, length - at));
        return ok;
    }
    case Route::PlayCtrl:
    case Route::DhPlay: {
        // The block is examined before the player gets it, because vendor 3's branch needs the end
        // of the key unit to know where to divide its input.
        const RecordStart found = data && length > 0 ? ReadRecordStart(data, length) : RecordStart();
        if (route == Route::PlayCtrl) {
            // A negative length would become a huge one in the unsigned argument, so it is raised
            // to 0.
            ok = PlayM4_InputData(port, data, unsigned(std::max(length, 0))) != 0;
        } else if (found.start.offset >= 0 && !found.start.makeshift && DataRollPending()) {
            // Vendor 3's player takes an access unit once the next one begins:
            // its recording switches files once the key unit has reached it,
            // before the unit after it, so that the unit before goes into the
            // old file and the key unit begins the new one.
            const int cut = std::max(found.unitEnd, found.start.offset);
            // With a key unit from 100 to 900 in a block of 1200 bytes the player gets 900 bytes,
            // changes its file, and then gets the other 300. When the unit reaches to the end of
            // the block there is no second part.
            ok = DHPLAY_InputData(port, data, cut) != 0;
            SwitchDataRecord();
            ok = (cut == length || DHPLAY_InputData(port, data + cut, length - cut) != 0) && ok;
        } else {
            ok = DHPLAY_InputData(port, data, length) != 0;
        }
        if (data && length > 0)
            WriteStreamRecords(data, length, found);
        return ok;
    }
    case Route::PassThrough:
        ok = true;
        break;
    default:
        break;
    }
    // Families for which no player takes input here can still be recorded: the bytes go to the
    // files as they come, with no wait for a key frame. Names that are AVI are passed over further
    // down.
    if (data && length > 0) {
        for (int kind = 0; kind < kRecordKinds; ++kind)
            WriteRecordData(data, length, kind);
    }
    return ok;
}

CDecodeSoftChannel::RecordStart CDecodeSoftChannel::ReadRecordStart(const unsigned char *data, int length)
{
    // A file that waits for its first key picture, or for one to roll over
    // at, has the whole block searched; otherwise only its head is read, for
    // the parameter sets and the stream's starts.
    bool whole = false;
    bool dataRoll = false;
    {
        QMutexLocker lock(&m_recordMutex);
        for (int kind = 0; kind < kRecordKinds; ++kind) {
            if (!m_rollPath[kind].empty())
                whole = true;
            // A plain stream file that is switched on but has no beginning yet also needs the
            // whole block searched. Its first bytes are to be a key unit, wherever in the block
            // that lies.
            if (KindOnLocked(kind) && !m_recordAviName[kind] && !m_recordFailed[kind] && !m_recordBegun[kind])
                whole = true;
        }
        dataRoll = !m_rollPath[kDataRecord].empty();
    }
    RecordStart found;
    std::lock_guard<std::mutex> lock(m_recordStartMutex);
    // The record mutex was let go above before the start mutex was taken. RollDataRecordAtCodec
    // takes it again inside, so the order is start, then record; taking them the other way round
    // elsewhere could lock up both threads.
    found.start = m_recordStart.Read(data, length, whole, NowMs());
    found.codecChanged = m_recordStart.CodecChanged();
    found.codec = m_recordStart.StreamCodec();
    // Vendor 3's player's own AVI recording goes on into a new file at the
    // new codec's first key picture.
    if (found.codecChanged && RouteOf(m_playerType) == Route::DhPlay && RollDataRecordAtCodec())
        dataRoll = true;
    // Where the unit ends matters to a roll of the player's own recording only.
    if (found.start.offset >= 0 && dataRoll)
        found.unitEnd = m_recordStart.UnitEnd(data, length, found.start.offset);
    return found;
}

void CDecodeSoftChannel::WriteStreamRecords(const unsigned char *data, int length, const RecordStart &found)
{
    const CRecordStartFinder::Start &start = found.start;
    // With a change to H.265 a running "a.h264" gets "a.h265" as its next name and goes on until
    // the next start, while a file not begun yet is renamed on the spot. AVI names, failed records
    // and names with other endings are left alone.
    if (found.codecChanged) {
        // A camera whose encoding changed: each file goes on in one named
        // after the new codec, from its first key picture on; one whose file
        // is not made yet just takes that name.
        const char *extension = found.codec == CRecordStartFinder::Codec::H265 ? "h265" : "h264";
        QMutexLocker lock(&m_recordMutex);
        for (int kind = 0; kind < kRecordKinds; ++kind) {
            if (!KindOnLocked(kind) || m_recordAviName[kind] || m_recordFailed[kind])
                continue;
            const std::string next = OtherCodecPath(RecordPath(kind), extension);
            if (next.empty())
                continue;
            if (m_recordBegun[kind])
                m_rollPath[kind] = next;
            else
                CopyPath(RecordPath(kind), next.c_str());
        }
    }
    // The key unit with the parameter sets it lacks, made once for every
    // file that begins with this block.
    std::vector<unsigned char> first;
    // The mutex is taken anew for each kind and not held over the loop, so a start or stop on
    // another thread may come between two kinds. Whether a kind is on is therefore asked again for
    // each.
    for (int kind = 0; kind < kRecordKinds; ++kind) {
        QMutexLocker lock(&m_recordMutex);
        if (!KindOnLocked(kind) || m_recordAviName[kind] || m_recordFailed[kind])
            continue;
        if (m_recordBegun[kind]) {
            // A begun file takes the whole block unless a roll is waiting and this block has a
            // start to roll at. Without a start the roll goes on waiting and nothing is lost
            // meanwhile.
            if (m_rollPath[kind].empty() || start.offset < 0) {
                WriteRecordLocked(data, length, kind);
                continue;
            }
            // A roll: the old file ends right before the start, the new one
            // begins with it.
            WriteRecordLocked(data, start.offset, kind);
            // RollKindLocked clears the begun mark, so the code below treats the new name like a
            // fresh recording. With a start at 400 in a block of 1500 bytes the old file gets 400
            // bytes and the new one 1100. A start at 0 writes nothing to the old one.
            RollKindLocked(kind);
        }
        // A file that began before this block was read waits for the next.
        if (start.offset < 0)
            continue;
        // Set before the write, so a file that cannot be made is not begun again with each key
        // unit; m_recordFailed keeps that kind out from then on.
        m_recordBegun[kind] = true;
        if (start.parameterSets.empty()) {
            WriteRecordLocked(data + start.offset, length - start.offset, kind);
        } else {
            // Several kinds may begin with the same block. The joined copy of parameter sets and
            // key unit is built for the first of them and reused, and it is not built at all when
            // the start brings its sets along.
            if (first.empty()) {
                first = start.parameterSets;
                first.insert(first.end(), data + start.offset, data + length);
            }
            WriteRecordLocked(first.data(), int(first.size()), kind);
        }
        if (!start.makeshift)
            continue;
        // The name is copied while the lock is held, because a stop on another thread may clear
        // the path as soon as it is released. Logging then runs without holding up other threads
        // that want the record mutex.
        const QString file = pathFromBytes(QByteArray(RecordPath(kind)));
        lock.unlock();
        const QString text = QStringLiteral("Recording begins without a key picture with its parameter sets, "
                                            "which the stream has not brought for a while: %1")
                                 .arg(file);
        qCWarning(lcMedia).noquote() << text;
        CWriteLogThread::Instance()->WriteLog(text);
    }
}

void CDecodeSoftChannel::ResetRecordStart()
{
    std::lock_guard<std::mutex> lock(m_recordStartMutex);
    m_recordStart.Reset();
}

bool CDecodeSoftChannel::FeedRecordSplitter(const unsigned char *data, int length)
{
    // The splitter mutex keeps the splitter alive while the stream thread
    // drains it; the record mutex is taken inside it, never the other way.
    std::lock_guard<std::mutex> splitterLock(m_splitterMutex);
    bool handled = false;
    // Once the stream is known to be H.265 the splitter gets no more data, and the raw path
    // further down does all the recording.
    if (m_splitter && (m_encodeType == TROBBLE_ENCODE_UNKNOWN || m_encodeType == TROBBLE_ENCODE_H264)) {
        Trobble_InputData(m_splitter, data, length);
        // One piece may complete several frames or none. The splitter keeps a frame that has only
        // partly arrived, so cutting the input into pieces does no harm.
        while (const TROBBLE_FRAME_INFO *frame = Trobble_GetNextFrame(m_splitter)) {
            if (frame->nLength == 0)
                continue;
            // A gap in the stream: the frames after it refer to pictures that are missing, so
            // nothing more goes into an AVI file until the next key frame. This frame itself is
            // dropped as well.
            if (frame->nContinuous == 0) {
                m_keyFrameSeen = false;
                continue;
            }
            const bool key = frame->nType == TROBBLE_FRAME_VIDEO && frame->nSubType == TROBBLE_VIDEO_KEY;
            if (frame->nType == TROBBLE_FRAME_VIDEO) {
                m_encodeType = frame->nEncodeType;
                // The mark is set before the test below, so the key frame itself passes it and
                // becomes the first frame recorded.
                if (key)
                    m_keyFrameSeen = true;
            }
            if (!m_keyFrameSeen) {
                qCDebug(lcMedia).noquote() << "m_bFindIFrame == false  " << RecordTime() << "m_frameinfo->nType"
                                           << frame->nType << "m_frameinfo->nSubType" << frame->nSubType;
                continue;
            }
            if (frame->nType < TROBBLE_FRAME_VIDEO || frame->nType > TROBBLE_FRAME_OTHER)
                continue;
            QMutexLocker lock(&m_recordMutex);
            // Frames are written for H.264 with record format 0 and for nothing else. `handled`
            // then stays as it was, since this frame went nowhere.
            if (m_encodeType != TROBBLE_ENCODE_H264 || m_recordFormat != 0)
                continue;
            for (int kind = 0; kind < kRecordKinds; ++kind) {
                if (!KindOnLocked(kind) || !m_recordAviName[kind] || m_recordFailed[kind])
                    continue;
                // A roll ends the old file right before a key frame, which
                // begins the new one; a file is made with its first key frame.
                if (key && !m_rollPath[kind].empty())
                    RollKindLocked(kind);
                // An open writer takes every frame. Without one a frame that is not a key frame is
                // passed over, and a key frame first makes the file, so an AVI file begins with a
                // picture that can be decoded by itself.
                if (!RecordAvi(kind) && (!key || !MakeKindFileLocked(kind)))
                    continue;
                if (CAviWriter::WriteFrame(RecordAvi(kind), frame->pData, frame->nLength, frame) == 0)
                    m_recordWritten[kind] = true;
            }
            handled = true;
        }
    }
    // Records into plain stream files take the bytes as they come; AVI
    // records only ever get whole frames through their writer.
    if (m_encodeType != TROBBLE_ENCODE_H265 && m_encodeType != TROBBLE_ENCODE_H264)
        return handled;
    // From here on the encoding is known. With H.265 a record that was started under an AVI or
    // ".h264" name is moved to one ending in "h265" before the raw bytes of this piece are
    // written, so they land in the new file.
    if (m_encodeType == TROBBLE_ENCODE_H265) {
        for (int kind = 0; kind < kRecordKinds; ++kind) {
            char path[kPathSize] = {};
            {
                QMutexLocker lock(&m_recordMutex);
                if (!KindOnLocked(kind))
                    continue;
                // The name is copied and the lock released before the switch, because
                // SwitchRecordToH265 takes the record mutex itself and would otherwise wait for
                // its own thread.
                CopyPath(path, RecordPath(kind));
            }
            SwitchRecordToH265(path, kind);
        }
    }
    WriteRawRecords(data, length);
    return true;
}

void CDecodeSoftChannel::WriteRawRecords(const unsigned char *data, int length)
{
    // The search runs at most once for a piece, and just when some kind has a roll waiting. -2 and
    // the -1 of a failed search are both negative, and WritePieceLocked treats them alike as no
    // place to roll.
    int keyAt = -2; // not looked for yet
    for (int kind = 0; kind < kRecordKinds; ++kind) {
        QMutexLocker lock(&m_recordMutex);
        if (!m_rollPath[kind].empty() && keyAt == -2)
            keyAt = FindPrivateKey(data, length);
        WritePieceLocked(data, length, kind, keyAt);
    }
}

void CDecodeSoftChannel::WritePieceLocked(const unsigned char *data, int length, int kind, int keyAt)
{
    // Without a waiting roll or a key frame the piece goes to the current file whole. With a key
    // frame at 1000 in a piece of 65536 bytes the old file gets 1000 bytes and the new one 64536.
    if (m_rollPath[kind].empty() || keyAt < 0 || !KindOnLocked(kind) || m_recordAviName[kind]) {
        WriteRecordLocked(data, length, kind);
        return;
    }
    WriteRecordLocked(data, keyAt, kind);
    RollKindLocked(kind);
    WriteRecordLocked(data + keyAt, length - keyAt, kind);
}

void CDecodeSoftChannel::WriteRecordData(const unsigned char *data, int length, int kind)
{
    if (!data || length <= 0 || kind < 0 || kind >= kRecordKinds)
        return;
    QMutexLocker lock(&m_recordMutex);
    WriteRecordLocked(data, length, kind);
}

void CDecodeSoftChannel::WriteRecordLocked(const unsigned char *data, int length, int kind)
{
    // The caller holds m_recordMutex. A length of 0 is a regular case: a roll with the key frame
    // at the very beginning of the block asks for 0 bytes in the old file.
    if (!data || length <= 0 || kind < 0 || kind >= kRecordKinds)
        return;
    // The file is made here with the first data it is given. A record with an AVI name is turned
    // away, since raw stream bytes would spoil the container that its writer builds.
    if (!KindOnLocked(kind) || m_recordAviName[kind] || m_recordFailed[kind] || !MakeKindFileLocked(kind))
        return;
    std::FILE *file = RecordFile(kind);
    // The first write the system refuses (a full disk) ends the record.
    const auto put = [&](const unsigned char *bytes, int count) {
        if (std::fwrite(bytes, 1, size_t(count), file) == size_t(count))
            return true;
        // errno is saved at once, since setting the flag and building the log line may change it.
        // The flag stays up until the record is closed or started again, so one refused write
        // gives one message.
        const int error = errno;
        m_recordFailed[kind] = true;
        qCWarning(lcMedia).noquote() << "Recording ended, a write to its file failed:" << std::strerror(error)
                                     << RecordPath(kind);
        return false;
    };
    // Kinds 1 to 3 write each block as it comes. The manual record goes through the memory block
    // below.
    if (kind != 0) {
        if (put(data, length))
            m_recordWritten[kind] = true;
        return;
    }
    // The manual record stays one block behind: a block waits in memory until the next one arrives
    // or the file is closed. The memory is allocated with the first block and kept from then on.
    if (!m_pending)
        m_pending.reset(new unsigned char[kPendingSize]);
    // The older block must go out before anything of the new one, or the stream would be out of
    // order in the file. The fill is set to 0 even after a refused write, so the same bytes are
    // not tried again.
    const bool pendingOut = m_pendingFill <= 0 || put(m_pending.get(), m_pendingFill);
    m_pendingFill = 0;
    if (!pendingOut)
        return;
    // A block beyond the pending size goes out at once but for its last part.
    int at = 0;
    // Of 1500000 bytes the first 1500000 - 1048576 = 451424 are written at once, and the last
    // 1048576 stay in memory, which they fill exactly.
    if (length > kPendingSize) {
        at = length - kPendingSize;
        if (!put(data, at))
            return;
    }
    std::memcpy(m_pending.get(), data + at, size_t(length - at));
    m_pendingFill = length - at;
    // Counts as written although the block is still in memory, because CloseKindLocked will bring
    // it to the file. SwitchRecordToH265 relies on this mark not to delete a file that is about to
    // get data.
    m_recordWritten[0] = true;
}

std::FILE *&CDecodeSoftChannel::RecordFile(int kind)
{
    // Kind 0 has members of its own, and kinds 1 to 3 use m_extraRecords[0] to [2]. The reference
    // lets callers replace the pointer itself. There is no range check here or in the two below,
    // so callers have to bring a kind from 0 to 3.
    return kind == 0 ? m_recordFile : m_extraRecords[kind - 1].file;
}

char *CDecodeSoftChannel::RecordPath(int kind)
{
    return kind == 0 ? m_recordPath : m_extraRecords[kind - 1].path;
}

CAviWriter *&CDecodeSoftChannel::RecordAvi(int kind)
{
    return kind == 0 ? m_recordAvi : m_extraRecords[kind - 1].avi;
}

bool CDecodeSoftChannel::MakeKindFileLocked(int kind)
{
    std::FILE *&file = RecordFile(kind);
    // Every write comes through here, so an open file is the usual case and returns at once. A
    // record that failed is not tried again with each block.
    if (file)
        return true;
    if (m_recordFailed[kind] || !KindOnLocked(kind))
        return false;
    const char *path = RecordPath(kind);
    file = std::fopen(path, "ab+");
    if (file && m_recordAviName[kind]) {
        // Without its writer an AVI record would take raw stream bytes.
        RecordAvi(kind) = CAviWriter::Open(path);
        if (!RecordAvi(kind)) {
            std::fclose(file);
            file = nullptr;
        }
    }
    if (!file) {
        // Each failed open costs the record: the mark set below keeps it off until it is closed or
        // started again.
        const int error = errno;
        m_recordFailed[kind] = true;
        qCWarning(lcMedia).noquote() << "Recording ended, its file could not be made:" << std::strerror(error) << path;
        return false;
    }
    if (kind == 0)
        qCDebug(lcMedia).noquote() << "fopen  " << path << "  " << RecordTime();
    return true;
}

bool CDecodeSoftChannel::CloseKindLocked(int kind)
{
    std::FILE *&file = RecordFile(kind);
    CAviWriter *&avi = RecordAvi(kind);
    // Noted before the pointers are cleared. StopRecordKind uses it to report a record that had a
    // file, and one that never got its first picture gives false.
    const bool wasOpen = file || avi;
    if (file) {
        // The manual record's last block belongs to this file, not the next one.
        if (kind == 0 && m_pendingFill > 0 && !avi && !m_recordFailed[0])
            std::fwrite(m_pending.get(), 1, size_t(m_pendingFill), file);
        std::fflush(file);
        std::fclose(file);
        file = nullptr;
    }
    // Done even without an open file, so that bytes of this record cannot turn up at the head of
    // the next one.
    if (kind == 0)
        m_pendingFill = 0;
    // Closing also forgives a failure: a roll or a new start after this gets a fresh try at making
    // its file.
    m_recordFailed[kind] = false;
    if (avi) {
        CAviWriter::Close(avi);
        avi = nullptr;
    }
    return wasOpen;
}

void CDecodeSoftChannel::RollKindLocked(int kind)
{
    std::string next;
    // Swapping takes the name out, so a roll happens once. The new file is not made here; the next
    // write does that, and until then the record runs under the new name without a file.
    next.swap(m_rollPath[kind]);
    if (next.empty())
        return;
    CloseKindLocked(kind);
    CopyPath(RecordPath(kind), next.c_str());
    // The kind of file follows from the new name, so a roll may lead from a plain stream file to
    // an AVI or back.
    m_recordAviName[kind] = IsAviPath(next.c_str());
    m_recordWritten[kind] = false;
    m_recordBegun[kind] = false;
}

bool CDecodeSoftChannel::SwitchRecordToH265(const char *path, int kind)
{
    const size_t length = std::strlen(path);
    int cut = 0;
    if (IsAviPath(path))
        cut = 3;
    else if (IsH264Path(path))
        cut = 4;
    // A name that is already H.265, or has some other ending, is left alone. This ends the matter
    // after the first switch, although the caller asks again with every piece of the stream.
    if (cut == 0 || length < size_t(cut))
        return false;
    // The first file goes only when nothing of the stream reached it: a
    // stream that changes its encoding keeps what was recorded before.
    bool written = false;
    std::string roll;
    {
        // Read before the close below, which clears both the written mark and the waiting name.
        QMutexLocker lock(&m_recordMutex);
        written = m_recordWritten[kind];
        roll = m_rollPath[kind];
    }
    CloseRecordKind(path, kind, !written);
    // The ending goes but its dot stays: "/r/a.avi" has 8 characters and loses 3, which leaves
    // "/r/a." and gives "/r/a.h265". For ".h264" the last 4 are cut.
    std::string next(path, length - size_t(cut));
    next += "h265";
    const bool opened = OpenRecordKind(next.c_str(), kind);
    // A roll that was waiting goes on into the H.265 file's own name.
    if (opened && !roll.empty()) {
        const size_t dot = roll.rfind('.');
        QMutexLocker lock(&m_recordMutex);
        m_rollPath[kind] = (dot == std::string::npos ? roll : roll.substr(0, dot)) + ".h265";
    }
    return opened;
}

bool CDecodeSoftChannel::CloseRecordKind(const char *path, int kind, bool remove)
{
    if (kind < 0 || kind >= kRecordKinds)
        return false;
    QMutexLocker lock(&m_recordMutex);
    CloseKindLocked(kind);
    RecordPath(kind)[0] = 0;
    m_rollPath[kind].clear();
    m_recordWritten[kind] = false;
    m_recordBegun[kind] = false;
    // Deletes by the name the caller passed in, because the stored path has been emptied by now.
    // The file is closed before it is deleted.
    if (remove && path)
        std::remove(path);
    return true;
}

bool CDecodeSoftChannel::OpenRecordKind(const char *path, int kind)
{
    if (kind < 0 || kind >= kRecordKinds || !path)
        return false;
    QMutexLocker lock(&m_recordMutex);
    if (!MakeRecordFolder(path))
        return false;
    // The lock was free between the close and this call, so another thread may have started the
    // kind again. Such a record is ended and the open refused, as StartRecordKind does with a
    // record that is running.
    if (KindOnLocked(kind) || RecordFile(kind) || RecordAvi(kind)) {
        CloseKindLocked(kind);
        RecordPath(kind)[0] = 0;
        return false;
    }
    CopyPath(RecordPath(kind), path);
    // Set without a look at the name: what goes in here is the raw H.265 stream, and a true value
    // would make WriteRecordLocked turn the bytes away.
    m_recordAviName[kind] = false;
    m_recordWritten[kind] = false;
    m_recordBegun[kind] = false;
    // Opened at once: the data that moved it here follows.
    if (!MakeKindFileLocked(kind)) {
        RecordPath(kind)[0] = 0;
        m_recordFailed[kind] = false;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- controls

bool CDecodeSoftChannel::OpenSound(int)
{
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_PlaySound(m_port) != 0; }, [&]() { return DHPLAY_PlaySound(m_port) != 0; },
        false);
}

bool CDecodeSoftChannel::CloseSound(int)
{
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_StopSound(m_port) != 0; }, [&]() { return DHPLAY_StopSound(m_port) != 0; },
        false);
}

bool CDecodeSoftChannel::CapturePicture(int, const char *path)
{
    const int port = m_port;
    switch (RouteOf(m_playerType)) {
    case Route::Maker:
    case Route::MakerNoInput:
        return PLIMSOR_CapturePicture(port, path, PLIMSOR_PIC_BMP) != 0;
    case Route::DhPlay:
        return DHPLAY_CapturePicture(port, path, DHPLAY_PIC_BMP) != 0;
    case Route::PlayCtrl: {
        if (!path)
            return false;
        // A full-size buffer for each capture, as the size is known only afterwards. It has to
        // live until the save is done, because fromRawData points into it and copies nothing.
        std::vector<unsigned char> buffer(kBmpBufferSize, 0);
        unsigned int length = 0;
        const int got = PlayM4_GetBMP(port, buffer.data(), kBmpBufferSize, &length);
        if (!got || !length) {
            qCDebug(lcMedia) << QStringLiteral("nError == %1").arg(PlayM4_GetLastError(port));
            return false;
        }
        // Whole or not at all: a full disk leaves no cut picture behind.
        return CWholeFile::Save(pathFromBytes(QByteArray(path)),
            QByteArray::fromRawData(reinterpret_cast<const char *>(buffer.data()), qsizetype(length)));
    }
    default:
        return false;
    }
}

bool CDecodeSoftChannel::SetColor(int, int brightness, int contrast, int saturation, int hue)
{
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_SetColor(m_port, 0, brightness, contrast, saturation, hue) != 0; },
        [&]() { return DHPLAY_SetColor(m_port, 0, brightness, contrast, saturation, hue) != 0; }, false);
}

bool CDecodeSoftChannel::GetColor(int, int *brightness, int *contrast, int *saturation, int *hue)
{
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_GetColor(m_port, 0, brightness, contrast, saturation, hue) != 0; },
        [&]() { return DHPLAY_GetColor(m_port, 0, brightness, contrast, saturation, hue) != 0; }, false);
}

bool CDecodeSoftChannel::Fast(int)
{
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_Fast(m_port) != 0; }, [&]() { return DHPLAY_Fast(m_port) != 0; }, false);
}

bool CDecodeSoftChannel::Slow(int)
{
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_Slow(m_port) != 0; }, [&]() { return DHPLAY_Slow(m_port) != 0; }, false);
}

bool CDecodeSoftChannel::Pause(int, bool pause)
{
    const Route route = RouteOf(m_playerType);
    if (route == Route::Maker) {
        // The answer is that of the pause call alone; the play call that follows a resume does not
        // change it.
        const bool ok = PLIMSOR_Pause(m_port, pause ? 1 : 0) != 0;
        if (!pause)
            PLIMSOR_Play(m_port, 0); // back to normal play in the same window
        return ok;
    }
    if (route == Route::DhPlay)
        return DHPLAY_Pause(m_port, pause ? 1 : 0) != 0;
    return false;
}

bool CDecodeSoftChannel::SetPlayPos(int, float position)
{
    switch (RouteOf(m_playerType)) {
    case Route::Maker:
        return PLIMSOR_SetPlayPos(m_port, position) != 0;
    case Route::PlayCtrl:
        return PlayM4_SetPlayPos(m_port, position) != 0;
    case Route::DhPlay:
        return DHPLAY_SetPlayPos(m_port, position) != 0;
    default:
        return false;
    }
}

float CDecodeSoftChannel::GetPlayPos(int)
{
    switch (RouteOf(m_playerType)) {
    case Route::Maker:
        return PLIMSOR_GetPlayPos(m_port);
    case Route::PlayCtrl:
        return PlayM4_GetPlayPos(m_port);
    case Route::DhPlay:
        return DHPLAY_GetPlayPos(m_port);
    default:
        return 0.0f;
    }
}

int64_t CDecodeSoftChannel::GetPlayedTime(int)
{
    // Family 3 falls to 0 here. Its time is available through QueryInfo, which passes the question
    // on to that player.
    switch (RouteOf(m_playerType)) {
    case Route::Maker:
        return PLIMSOR_GetPlayedTimeEx(m_port);
    case Route::PlayCtrl:
        return PlayM4_GetPlayedTimeEx(m_port);
    default:
        return 0;
    }
}

bool CDecodeSoftChannel::NextFrame(int)
{
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_OneByOne(m_port) != 0; }, [&]() { return DHPLAY_OneByOne(m_port) != 0; },
        false);
}

bool CDecodeSoftChannel::PrevFrame(int)
{
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_OneByOneBack(m_port) != 0; },
        [&]() { return DHPLAY_OneByOneBack(m_port) != 0; }, false);
}

int CDecodeSoftChannel::PlayerPassThrough1(int, void *pointer)
{
    // `pointer` must be the statistics structure of the player the family leads to. The two are
    // different types, and nothing here can check which one the caller brought.
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_GetStatistics(m_port, static_cast<PLIMSOR_STATISTICS *>(pointer)); },
        [&]() { return DHPLAY_GetStatistics(m_port, static_cast<DHPLAY_STATISTICS *>(pointer)); }, 0);
}

int CDecodeSoftChannel::PlayerPassThrough2(int)
{
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_GetSourceBufferRemain(m_port); },
        [&]() { return DHPLAY_GetSourceBufferRemain(m_port); }, 0);
}

bool CDecodeSoftChannel::PlayerPassThrough3(int)
{
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_ResetDecoder(m_port) != 0; },
        [&]() { return DHPLAY_ResetDecoder(m_port) != 0; }, false);
}

bool CDecodeSoftChannel::ResetBuffers(int)
{
    const Route route = RouteOf(m_playerType);
    if (route == Route::Maker) {
        // Both calls are made before the results are joined, so that a refusal for the pictures
        // does not keep the source buffer from being emptied.
        const bool pictures = PLIMSOR_ResetBuffer(m_port, PLIMSOR_BUF_PICTURE) != 0;
        const bool source = PLIMSOR_ResetBuffer(m_port, PLIMSOR_BUF_SOURCE) != 0;
        return pictures && source;
    }
    if (route == Route::DhPlay) {
        const bool pictures = DHPLAY_ResetBuffer(m_port, DHPLAY_BUF_PICTURE) != 0;
        const bool source = DHPLAY_ResetBuffer(m_port, DHPLAY_BUF_SOURCE) != 0;
        return pictures && source;
    }
    return false;
}

bool CDecodeSoftChannel::PlayerPassThrough4(int)
{
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_RefreshPlay(m_port) != 0; },
        [&]() { return DHPLAY_RefreshPlay(m_port) != 0; }, false);
}

bool CDecodeSoftChannel::QueryInfo(int, int kind, char *buffer, int size, int *length)
{
    if (kind != DHPLAY_QUERY_FRAME_TIME)
        return false;
    const Route route = RouteOf(m_playerType);
    if (route == Route::DhPlay)
        return DHPLAY_QueryInfo(m_port, kind, buffer, size, length) != 0;
    if (route != Route::Maker)
        return false;
    // Given even when the buffer turns out to be too small below, so a caller can ask for the size
    // it needs with a null buffer, though the answer is still false.
    if (length)
        *length = kFrameTimeSize;
    if (!buffer || size < kFrameTimeSize)
        return false;
    // 0: the player knows no time yet, which is no time of 1970.
    const std::time_t played = std::time_t(PLIMSOR_GetPlayedTimeEx(m_port));
    std::tm local {};
    if (played <= 0 || !localtime_r(&played, &local))
        return false;
    // std::tm counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1. The
    // numbers are the local time of the machine.
    const int32_t values[6]
        = { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec };
    // Copied as bytes, because the caller's char buffer need not be aligned for 32-bit numbers.
    std::memcpy(buffer, values, sizeof(values));
    return true;
}

// ---------------------------------------------------------------- recording

bool CDecodeSoftChannel::StartDataRecord(int streamHandle, const char *path, int value)
{
    const int family = m_playerType;
    if (!path || (!m_opened && family != 7) || (family == 7 && streamHandle <= 0))
        return false;
    switch (family) {
    case 0:
    case 1:
    case 8:
    case 9:
    case 10:
    case 3: {
        // The player takes the local 8-bit code page, which is UTF-8 here.
        std::lock_guard<std::mutex> guard(m_dataRecordMutex);
        const bool started
            = (family == 3 ? DHPLAY_StartDataRecord(m_port, path, value) : PLIMSOR_StartDataRecord(m_port, path, value))
            != 0;
        if (!started)
            return false;
        // Follows the successful start, as the file must exist for its identity to be read. The
        // record mutex taken in there nests inside the data record mutex, as in StopDataRecord and
        // RollRecord.
        KeepDataRecordPath(path);
        return true;
    }
    case 2:
        // Vendor 2's player records nothing itself: the channel writes the
        // stream it passes on, byte for byte (never into an AVI file, which
        // only the maker's frame splitter feeds).
        if (IsAviPath(path))
            return false;
        return StartRecordKind(kDataRecord, path);
    case 5: {
        QMutexLocker lock(&m_recordMutex);
        // A second start leaves the file that is already open in place and succeeds, whatever path
        // it names.
        if (!m_dataFile)
            m_dataFile = std::fopen(path, "ab+");
        return m_dataFile != nullptr;
    }
    default:
        return false;
    }
}

bool CDecodeSoftChannel::StopDataRecord(int)
{
    switch (m_playerType.load()) {
    case 0:
    case 1:
    case 8:
    case 9:
    case 10:
    case 3: {
        const bool maker = m_playerType.load() != 3;
        // Keeps the stop from falling into the middle of SwitchDataRecord, between the end of the
        // old file and the start of the next. Without it the new file could begin after the stop
        // and go on unnoticed.
        std::lock_guard<std::mutex> guard(m_dataRecordMutex);
        // The state is asked before the stop, while the record it tells of still stands. A
        // negative value means that its writes failed.
        const bool failed = (maker ? PLIMSOR_GetDataRecordState(m_port) : DHPLAY_GetDataRecordState(m_port)) < 0;
        const bool stopped = (maker ? PLIMSOR_StopDataRecord(m_port) : DHPLAY_StopDataRecord(m_port)) != 0;
        std::string path;
        {
            QMutexLocker lock(&m_recordMutex);
            // With the path gone DataRollKey finds no record, and with the roll gone nothing is
            // left for SwitchDataRecord to start. The local copy is for the repair below.
            path.swap(m_dataRecordPath);
            m_dataRecordKnown = false;
            m_rollPath[kDataRecord].clear();
            m_dataRollFailed = false;
        }
        // The player leaves a file whose writes failed as far as they got:
        // it is cut after its last whole frame and given its index here.
        if (stopped && failed && IsAviPath(path.c_str()))
            AviRepair::Close(pathFromBytes(QByteArray::fromStdString(path)));
        return stopped;
    }
    case 2:
        return StopRecordKind(kDataRecord, nullptr);
    case 5: {
        QMutexLocker lock(&m_recordMutex);
        if (!m_dataFile)
            return false;
        std::fclose(m_dataFile);
        m_dataFile = nullptr;
        return true;
    }
    default:
        return false;
    }
}

bool CDecodeSoftChannel::RollDataRecordAtCodec()
{
    QMutexLocker lock(&m_recordMutex);
    // No recording by the player, or one whose last roll failed: there is nothing to continue.
    if (m_dataRecordPath.empty() || m_dataRollFailed)
        return false;
    // A name the host gave through RollRecord and that is still waiting is kept. A new one is made
    // up just when none is there. The result tells whether a roll is waiting now.
    if (m_rollPath[kDataRecord].empty())
        m_rollPath[kDataRecord] = TimeNamedPath(m_dataRecordPath);
    return !m_rollPath[kDataRecord].empty();
}

int CDecodeSoftChannel::DataRollKey(const unsigned char *data, int length)
{
    {
        QMutexLocker lock(&m_recordMutex);
        // The usual case without a recording ends here, which spares the search through the block.
        if (m_dataRecordPath.empty())
            return -1;
    }
    const int key = FindPrivateKey(data, length);
    if (key < 0)
        return -1;
    // The key frame's encode type: one that differs from the last key
    // frame's (a camera whose encoding changed) begins a new file, which the
    // player's AVI of the old codec could not hold.
    const int encode = key + 4 < length ? data[key + 4] & 0x0F : -1;
    bool turned = false;
    {
        QMutexLocker lock(&m_recordMutex);
        // -1 means that no key frame has been seen since the file began, so the first one just
        // sets the type and turns nothing. The same type again changes nothing either.
        turned = encode >= 0 && m_dataRecordEncode >= 0 && encode != m_dataRecordEncode;
        if (encode >= 0)
            m_dataRecordEncode = encode;
    }
    // Called with the record mutex free, because it takes that mutex itself.
    if (turned)
        RollDataRecordAtCodec();
    QMutexLocker lock(&m_recordMutex);
    // The key frame's place is given back just when a roll is waiting, be it from the host or from
    // a change of encoding. In all other cases -1 tells InputData to pass the block on whole.
    return m_rollPath[kDataRecord].empty() ? -1 : key;
}

bool CDecodeSoftChannel::DataRollPending()
{
    const Route route = RouteOf(m_playerType);
    // Family 2 also uses the slot kDataRecord for its waiting name, but the channel writes that
    // file itself and rolls it in WriteStreamRecords, so it must not set off a switch in a player.
    if (route != Route::Maker && route != Route::DhPlay)
        return false;
    QMutexLocker lock(&m_recordMutex);
    return !m_rollPath[kDataRecord].empty();
}

void CDecodeSoftChannel::SwitchDataRecord()
{
    const bool maker = RouteOf(m_playerType) == Route::Maker;
    std::lock_guard<std::mutex> guard(m_dataRecordMutex);
    std::string next;
    std::string old;
    {
        QMutexLocker lock(&m_recordMutex);
        // Taking the name and reading the path in one step under the lock means that a stop is
        // seen either wholly or not at all. The record mutex is free again during the calls to the
        // player.
        next.swap(m_rollPath[kDataRecord]);
        old = m_dataRecordPath;
    }
    // A stop meanwhile took the roll with it.
    if (next.empty() || old.empty())
        return;
    // Has to be read before the stop below, like in StopDataRecord, as it decides whether the old
    // AVI file is repaired after the player has let go of it.
    const bool failed = (maker ? PLIMSOR_GetDataRecordState(m_port) : DHPLAY_GetDataRecordState(m_port)) < 0;
    if (maker)
        PLIMSOR_StopDataRecord(m_port);
    else
        DHPLAY_StopDataRecord(m_port);
    if (failed && IsAviPath(old.c_str()))
        AviRepair::Close(pathFromBytes(QByteArray::fromStdString(old)));
    const bool started
        = (maker ? PLIMSOR_StartDataRecord(m_port, next.c_str(), 0) : DHPLAY_StartDataRecord(m_port, next.c_str(), 0))
        != 0;
    if (started) {
        KeepDataRecordPath(next.c_str());
        return;
    }
    qCWarning(lcMedia).noquote() << "Recording ended, the player did not start its next file:" << next.c_str();
    // With the path cleared no further roll is tried and DataRecordGone has no file to compare.
    // m_dataRollFailed stays up until StopDataRecord, and RecordWriteFailed uses it to report the
    // record as ended.
    QMutexLocker lock(&m_recordMutex);
    m_dataRecordPath.clear();
    m_dataRecordKnown = false;
    m_dataRollFailed = true;
}

void CDecodeSoftChannel::KeepDataRecordPath(const char *path)
{
    // The player made the file at its start: which file it is tells later
    // whether the name still leads to it.
    uint64_t device = 0;
    uint64_t inode = 0;
    // If the file cannot be found m_dataRecordKnown stays false, and DataRecordGone then reports
    // no loss, since it has nothing to compare with. The disk is asked before the lock is taken.
    const bool known = FileIdentity(path, &device, &inode);
    QMutexLocker lock(&m_recordMutex);
    m_dataRecordPath = path;
    // Forgets the encode type of the file before, so that the new file's first key frame is not
    // taken for a change.
    m_dataRecordEncode = -1;
    m_dataRecordKnown = known;
    m_dataRecordDevice = device;
    m_dataRecordInode = inode;
}

bool CDecodeSoftChannel::DataRecordGone()
{
    std::string path;
    uint64_t device = 0;
    uint64_t inode = 0;
    {
        QMutexLocker lock(&m_recordMutex);
        if (!m_dataRecordKnown)
            return false;
        path = m_dataRecordPath;
        device = m_dataRecordDevice;
        inode = m_dataRecordInode;
    }
    uint64_t nowDevice = 0;
    uint64_t nowInode = 0;
    // Nothing under the name, or a folder on the way that is gone, means the file is lost. Other
    // errors, such as a missing permission, leave open whether it is there and count as not gone.
    if (!FileIdentity(path, &nowDevice, &nowInode))
        return errno == ENOENT || errno == ENOTDIR;
    // A file is there, but with a different identity: the recorded one was deleted or moved and
    // another took its name, so what the player writes does not end up under this path.
    return nowDevice != device || nowInode != inode;
}

bool CDecodeSoftChannel::SetPlayerType(int family)
{
    // Just changes where later calls go. Nothing is opened or closed by it.
    m_playerType = family;
    return true;
}

bool CDecodeSoftChannel::StartRecordKind(int kind, const char *path)
{
    if (!path || !path[0])
        return false;
    // A name that would be cut by CopyPath is refused as a whole.
    if (std::strlen(path) >= size_t(kPathSize))
        return false;
    // Motion and alarm starts make the folder before taking the mutex.
    if (kind != 0 && !MakeRecordFolder(path))
        return false;
    QMutexLocker lock(&m_recordMutex);
    if (kind == 0 && !MakeRecordFolder(path))
        return false;
    // Read anew with every start and shared by all kinds: a start of one kind also sets the format
    // for another that is running. FeedRecordSplitter writes AVI frames with format 0 alone.
    m_recordFormat = CLibSettings::RecordFormat();
    if (KindOnLocked(kind) || RecordFile(kind) || RecordAvi(kind)) {
        // A start on a running record ends it; the next start opens anew.
        CloseKindLocked(kind);
        RecordPath(kind)[0] = 0;
        m_rollPath[kind].clear();
        return false;
    }
    if (kind == 0)
        m_recordIsAvi = false;
    // The file is made with the record's first picture, so that a record
    // that never gets one leaves none; whether one can be made there is
    // known now.
    if (!CanMakeFile(path))
        return false;
    // The marks of the previous record must go. A failed mark that stayed would refuse every
    // write, and a begun mark would let the file start in the middle of a picture sequence.
    m_recordWritten[kind] = false;
    m_recordBegun[kind] = false;
    m_recordFailed[kind] = false;
    m_rollPath[kind].clear();
    m_recordAviName[kind] = IsAviPath(path);
    if (kind == 0) {
        m_recordIsAvi = m_recordAviName[0];
        m_pendingFill = 0;
    }
    CopyPath(RecordPath(kind), path);
    return true;
}

bool CDecodeSoftChannel::StopRecordKind(int kind, int *isH265)
{
    {
        // The encode type belongs to the splitter mutex. It is read and the mutex released before
        // the record mutex is taken, which agrees with the order in FeedRecordSplitter, where the
        // splitter mutex comes first.
        std::lock_guard<std::mutex> lock(m_splitterMutex);
        if (isH265)
            *isH265 = m_encodeType == TROBBLE_ENCODE_H265 ? 1 : 0;
    }
    QMutexLocker lock(&m_recordMutex);
    // Asked before the path is cleared. A record that was on but never got a picture has no file
    // to close, and stopping it is still reported as a success.
    const bool recording = KindOnLocked(kind);
    const bool closed = CloseKindLocked(kind);
    RecordPath(kind)[0] = 0;
    m_rollPath[kind].clear();
    return recording || closed;
}

bool CDecodeSoftChannel::RecordWriteFailed(int slot)
{
    if (slot == kDataRecord) {
        switch (m_playerType.load()) {
        case 0:
        case 1:
        case 8:
        case 9:
        case 10:
        case 3: {
            {
                QMutexLocker lock(&m_recordMutex);
                if (m_dataRollFailed)
                    return true;
            }
            // Negative means the player's writes failed, positive that it is recording, and 0
            // reports no failure. While it records the file may have been deleted under it, which
            // the player's state alone does not show.
            const int state
                = m_playerType.load() == 3 ? DHPLAY_GetDataRecordState(m_port) : PLIMSOR_GetDataRecordState(m_port);
            return state < 0 || (state > 0 && DataRecordGone());
        }
        case 2:
            // The channel's own file, checked as the other kinds' are.
            break;
        default:
            return false;
        }
    }
    if (slot < 0 || slot >= kRecordKinds)
        return false;
    QMutexLocker lock(&m_recordMutex);
    // For the channel's own files there are three signs: a write or an open was refused, the open
    // file has lost its name, or the AVI writer reports a failure.
    std::FILE *file = RecordFile(slot);
    return (KindOnLocked(slot) && m_recordFailed[slot]) || (file && FileUnlinked(file))
        || CAviWriter::Failed(RecordAvi(slot));
}

bool CDecodeSoftChannel::RecordFileGone(int slot)
{
    const Route route = RouteOf(m_playerType);
    if (slot == kDataRecord && (route == Route::Maker || route == Route::DhPlay)) {
        const int state
            = route == Route::DhPlay ? DHPLAY_GetDataRecordState(m_port) : PLIMSOR_GetDataRecordState(m_port);
        // Narrower than RecordWriteFailed: a refused write is not counted, just a file that can no
        // longer be found under its name.
        return state > 0 && DataRecordGone();
    }
    if (slot < 0 || slot >= kRecordKinds || (slot == kDataRecord && route != Route::PlayCtrl))
        return false;
    QMutexLocker lock(&m_recordMutex);
    return FileUnlinked(RecordFile(slot));
}

bool CDecodeSoftChannel::RollRecord(int slot, const char *path)
{
    if (!path || !path[0] || std::strlen(path) >= size_t(kPathSize) || slot < 0 || slot >= kRecordKinds)
        return false;
    const Route route = RouteOf(m_playerType);
    if (slot == kDataRecord && (route == Route::Maker || route == Route::DhPlay)) {
        std::lock_guard<std::mutex> guard(m_dataRecordMutex);
        QMutexLocker lock(&m_recordMutex);
        // Holding the data record mutex above means the name cannot be set halfway through a
        // switch or a stop. A folder that cannot be made refuses the roll and leaves the current
        // recording as it was.
        if (m_dataRecordPath.empty() || m_dataRollFailed || !MakeRecordFolder(path))
            return false;
        // Nothing is switched yet. InputData does it at the next key frame, and a later call
        // before that replaces the name.
        m_rollPath[kDataRecord] = path;
        return true;
    }
    if (slot == kDataRecord && route != Route::PlayCtrl)
        return false;
    QMutexLocker lock(&m_recordMutex);
    if (!KindOnLocked(slot) || m_recordFailed[slot] || !MakeRecordFolder(path))
        return false;
    // Without a file there is no old recording to end, so the new name simply takes the place of
    // the first one, and no empty file is left under the old name.
    if (!RecordFile(slot) && !RecordAvi(slot)) {
        // Nothing recorded yet: the record waits under the new name.
        CopyPath(RecordPath(slot), path);
        m_recordAviName[slot] = IsAviPath(path);
        if (slot == 0)
            m_recordIsAvi = m_recordAviName[0];
        m_rollPath[slot].clear();
        return true;
    }
    // Picked up by WritePieceLocked, WriteStreamRecords or FeedRecordSplitter when the next key
    // frame arrives. Until then the old file goes on taking data.
    m_rollPath[slot] = path;
    return true;
}

std::string CDecodeSoftChannel::RecordFileOf(int slot)
{
    const Route route = RouteOf(m_playerType);
    if (slot == kDataRecord && (route == Route::Maker || route == Route::DhPlay)) {
        std::string path;
        {
            QMutexLocker lock(&m_recordMutex);
            path = m_dataRecordPath;
        }
        // The player makes its file at once; it holds a picture once
        // something reached the disk.
        struct stat info = {};
        return !path.empty() && ::stat(path.c_str(), &info) == 0 && info.st_size > 0 ? path : std::string();
    }
    if (slot < 0 || slot >= kRecordKinds || (slot == kDataRecord && route != Route::PlayCtrl))
        return std::string();
    QMutexLocker lock(&m_recordMutex);
    // Empty while a record is switched on but waits for its first picture, as its file is made
    // with that picture.
    return RecordFile(slot) ? std::string(RecordPath(slot)) : std::string();
}

bool CDecodeSoftChannel::IsRecordingKind(int kind)
{
    QMutexLocker lock(&m_recordMutex);
    return KindOnLocked(kind);
}

bool CDecodeSoftChannel::StartRecord(int, const char *path)
{
    return StartRecordKind(0, path);
}

bool CDecodeSoftChannel::StopRecord(int, int *isH265)
{
    return StopRecordKind(0, isH265);
}

bool CDecodeSoftChannel::IsRecording()
{
    return IsRecordingKind(0);
}

bool CDecodeSoftChannel::StartMotionRecord(int, const char *path)
{
    return StartRecordKind(1, path);
}

bool CDecodeSoftChannel::StopMotionRecord(int, int *isH265)
{
    return StopRecordKind(1, isH265);
}

bool CDecodeSoftChannel::IsMotionRecording()
{
    return IsRecordingKind(1);
}

bool CDecodeSoftChannel::StartAlarmRecord(int, const char *path)
{
    return StartRecordKind(2, path);
}

bool CDecodeSoftChannel::StopAlarmRecord(int, int *isH265)
{
    return StopRecordKind(2, isH265);
}

bool CDecodeSoftChannel::IsAlarmRecording()
{
    return IsRecordingKind(2);
}

// ---------------------------------------------------------------- sound, pictures, settings

bool CDecodeSoftChannel::SetVolume(int, int volume)
{
    // The check comes before the cast to 16 bits, where a value such as 65536 would turn into 0
    // and mute the sound.
    if (volume < 0 || volume > kMaxVolume)
        return false;
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_SetVolume(m_port, static_cast<unsigned short>(volume)) != 0; },
        [&]() { return DHPLAY_SetVolume(m_port, static_cast<unsigned short>(volume)) != 0; }, false);
}

int CDecodeSoftChannel::GetVolume(int)
{
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_GetVolume(m_port); }, [&]() { return DHPLAY_GetVolume(m_port); }, 0);
}

bool CDecodeSoftChannel::GetPictureSize(int, int *width, int *height)
{
    if (!width || !height)
        return false;
    switch (m_playerType) {
    case 0:
    case 8:
    case 9:
    case 10:
        return PLIMSOR_GetPictureSize(m_port, width, height) != 0;
    case 3:
        return DHPLAY_GetPictureSize(m_port, width, height) != 0;
    default:
        return false;
    }
}

bool CDecodeSoftChannel::PlayerPassThrough5(int, int value)
{
    const bool ok = PLIMSOR_SetPicQuality(m_port, value) != 0;
    PLIMSOR_GetLastError(m_port);
    return ok;
}

bool CDecodeSoftChannel::Reserved1(int, int, int)
{
    return false;
}

bool CDecodeSoftChannel::SetPlayerParam0(int value)
{
    // Other families report success though nothing is set.
    if (RouteOf(m_playerType) != Route::Maker)
        return true;
    return PLIMSOR_SetPlayerParam(m_port, PLIMSOR_PARAM_KEEP_ASPECT, &value) != 0;
}

bool CDecodeSoftChannel::SetFluency(int, int level)
{
    if (RouteOf(m_playerType) != Route::Maker)
        return false;
    return PLIMSOR_SetFluency(m_port, level) != 0;
}

bool CDecodeSoftChannel::SetFileEndCallBack(int, DecodeFileEndCallback callback, void *user)
{
    return MakerOrDahua(
        m_playerType, [&]() { return PLIMSOR_SetFileEndCallBack(m_port, callback, user) != 0; },
        [&]() { return DHPLAY_SetFileEndCallBack(m_port, callback, user) != 0; }, false);
}

bool CDecodeSoftChannel::SetStatusCallback(int, DecodeStatusCallback callback, void *user)
{
    // Kept; this channel reports no status.
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_statusCallback = callback;
    m_statusUser = user;
    return true;
}

bool CDecodeSoftChannel::SetPort(int port)
{
    m_port = port;
    return true;
}

int CDecodeSoftChannel::GetPort()
{
    return m_port;
}

int CDecodeSoftChannel::SetCallBack(int kind, Tesra_DrawCallback callback, intptr_t user)
{
    const int port = m_port;
    const intptr_t self = reinterpret_cast<intptr_t>(this);
    switch (kind) {
    case 1:
        // Set by each of the three kinds, as each gives the player this object's address, and also
        // for a null hook: UnhookPlayers then just clears what is empty.
        m_plimsorHooked = true;
        // Without OpenGL no one reads the pictures, and handing each over
        // copies it whole.
        if (IDecodeHost::Current()->GetOpenGLSupport() == 0) {
            m_decodeHooked = false;
            return PLIMSOR_SetDecodeCallBack(port, nullptr, 0);
        }
        m_decodeHooked = true;
        return PLIMSOR_SetDecodeCallBack(port, &CDecodeSoftChannel::OnDecode, self);
    case 2: {
        {
            // The pair is stored before the hook goes in, so OnDraw finds it complete with the
            // first picture.
            std::lock_guard<std::mutex> lock(m_callbackMutex);
            m_drawCallback = callback;
            m_drawUser = user;
        }
        m_plimsorHooked = true;
        // Without the host's callback nothing is drawn over the picture, and
        // the player need not open a painter on each one.
        return PLIMSOR_SetDrawCallBack(port, callback ? &CDecodeSoftChannel::OnDraw : nullptr, callback ? self : 0);
    }
    case 3:
        m_plimsorHooked = true;
        return PLIMSOR_SetInfoFrameCallBack_V2(port, &CDecodeSoftChannel::OnInfoFrame, self);
    default:
        return 0;
    }
}

int CDecodeSoftChannel::SetPictureSize(int, int, int, int width, int height, int, int)
{
    // Up to 8192 x 8192; anything else leaves size and buffer as they are.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return 0;
    m_pictureWidth = width;
    m_pictureHeight = height;
    // Three bytes for each pixel: 1920 x 1080 needs 6220800. The factors are widened to size_t
    // before they are multiplied.
    const size_t size = size_t(width) * size_t(height) * 3;
    // The same size keeps the buffer and its contents. Otherwise the old memory is given up before
    // the new is requested, so the two large blocks need not exist side by side.
    if (m_rgb.size() != size) {
        m_rgb.clear();
        m_rgb.shrink_to_fit();
        m_rgb.resize(size);
    }
    return 0;
}

int CDecodeSoftChannel::Reserved2()
{
    return 0;
}

bool CDecodeSoftChannel::SetFishEye(bool enable)
{
    switch (m_playerType) {
    case 0:
    case 1:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10: {
        const int value = enable ? 1 : 0;
        return PLIMSOR_SetPlayerParam(m_port, PLIMSOR_PARAM_RENDER, &value) != 0;
    }
    default:
        return false;
    }
}

bool CDecodeSoftChannel::OpenFrameSplitter()
{
    std::lock_guard<std::mutex> lock(m_splitterMutex);
    // A splitter left open by a caller goes first.
    Trobble_Destroy(m_splitter);
    m_encodeType = TROBBLE_ENCODE_UNKNOWN;
    m_keyFrameSeen = false;
    m_splitter = Trobble_Create(nullptr);
    ResetRecordStart();
    return true;
}

bool CDecodeSoftChannel::CloseFrameSplitter()
{
    std::lock_guard<std::mutex> lock(m_splitterMutex);
    Trobble_Destroy(m_splitter);
    m_splitter = nullptr;
    m_encodeType = TROBBLE_ENCODE_UNKNOWN;
    m_keyFrameSeen = false;
    ResetRecordStart();
    return true;
}

// ---------------------------------------------------------------- statistics and callbacks

void CDecodeSoftChannel::ClearStatistics()
{
    // With m_drawCalls at 0 as well, the next picture that is drawn starts a new measuring time in
    // OnDraw, so bytes and pictures from before do not mix into the new rates.
    m_secondStart = 0;
    m_byteCount = 0;
    m_frameCount = 0;
    m_drawCalls = 0;
    m_kbps = 0;
    m_fps = 0;
}

void CDecodeSoftChannel::OnDecode(
    int port, const unsigned char *data, int size, int width, int height, int stamp, int type, intptr_t user)
{
    auto *self = reinterpret_cast<CDecodeSoftChannel *>(user);
    if (!self)
        return;
    // This callback counts the decoded pictures while the decode hook is in. OnDraw leaves the
    // counting to it then.
    ++self->m_frameCount;
    if (width > 0 && height > 0) {
        self->m_pictureWidth = width;
        self->m_pictureHeight = height;
    }
    // Unknown support (-1) is treated like none, so no render thread is made before the probe in
    // StartPreview has given its answer.
    if (self->m_port >= kNoRenderPort || IDecodeHost::Current()->GetOpenGLSupport() <= 0)
        return;
    bool created = false;
    // The shared pointer keeps the thread object alive for the length of this call, even if
    // ReleaseRenderThread lets go of the channel's own pointer meanwhile.
    const std::shared_ptr<COpenGLThread> thread = self->GetRenderThread(true, &created);
    // The frame that makes the thread is not handed on.
    if (thread && !created) {
        thread->SetYUV420P(port, reinterpret_cast<intptr_t>(data), size, width, height, stamp, type);
    }
}

void CDecodeSoftChannel::OnInfoFrame(
    int port, int length, int kind, const unsigned char *data, int reserved, intptr_t user)
{
    auto *self = reinterpret_cast<CDecodeSoftChannel *>(user);
    if (!self || self->m_port >= kNoRenderPort || IDecodeHost::Current()->GetOpenGLSupport() <= 0)
        return;
    // An info frame may make the thread too and is handed on at once. The first picture after it
    // then finds a thread and is not left out.
    if (const std::shared_ptr<COpenGLThread> thread = self->GetRenderThread(true))
        thread->OnInfoFrame(port, length, kind, data, reserved);
}

void CDecodeSoftChannel::OnDraw(int port, void *painter, intptr_t user)
{
    auto *self = reinterpret_cast<CDecodeSoftChannel *>(user);
    if (!self || self->m_port >= kNoDrawPort || self->m_port < 0)
        return;
    Tesra_DrawCallback callback = nullptr;
    intptr_t callbackUser = 0;
    {
        // Copied under the lock and called without it. Holding the mutex would block a host that
        // sets callbacks from within its own draw callback.
        std::lock_guard<std::mutex> lock(self->m_callbackMutex);
        callback = self->m_drawCallback;
        callbackUser = self->m_drawUser;
    }
    if (!callback)
        return;
    const Route route = RouteOf(self->m_playerType);
    // Pictures are counted here just when OnDecode does not count them, that is, without the
    // decode hook or with another vendor's player. Counting in both places would double the frame
    // rate.
    if (!self->m_decodeHooked || !PlaysThroughMaker(route)) {
        // Live pictures are shown as they are decoded.
        ++self->m_frameCount;
        int width = 0;
        int height = 0;
        const int sized = route == Route::PlayCtrl ? PlayM4_GetPictureSize(port, &width, &height)
            : route == Route::DhPlay               ? DHPLAY_GetPictureSize(port, &width, &height)
                                                   : PLIMSOR_GetPictureSize(port, &width, &height);
        if (sized && width > 0 && height > 0) {
            self->m_pictureWidth = width;
            self->m_pictureHeight = height;
        }
    }
    const int64_t now = NowMs();
    // The first picture after a clear or after a finished second sets the beginning of the
    // measuring time.
    if (self->m_drawCalls.fetch_add(1) == 0)
        self->m_secondStart = now;
    // The rates are worked out at the first picture drawn a full second or more after the
    // beginning, so the real time enters into them. With 640000 bytes and 30 pictures in 1250 ms:
    // 640000 * 8 / 1024 = 5000, times 1000 / 1250 gives 4000 kbps, and 30 * 1000 / 1250 gives 24
    // pictures a second.
    const int64_t elapsed = now - self->m_secondStart;
    if (elapsed >= 1000) {
        // exchange reads and clears in one step, so bytes that the input thread adds at the same
        // moment are counted in the next second and not lost.
        const int64_t bytes = self->m_byteCount.exchange(0);
        const int64_t frames = self->m_frameCount.exchange(0);
        self->m_kbps = int((bytes * 8 / 1024) * 1000 / elapsed);
        self->m_fps = int(frames * 1000 / elapsed);
        // Lets the next picture begin a new second. Until that one is full the callback gets the
        // rates of the last one.
        self->m_drawCalls = 0;
    }
    CCallbackScope scope;
    callback(port, painter, self->GetWindow(), self->m_pictureWidth, self->m_pictureHeight, self->m_fps, self->m_kbps,
        callbackUser);
}

// ---------------------------------------------------------------- render thread

std::shared_ptr<COpenGLThread> CDecodeSoftChannel::RenderThread()
{
    return GetRenderThread(false);
}

std::shared_ptr<COpenGLThread> CDecodeSoftChannel::GetRenderThread(bool create, bool *created)
{
    std::shared_ptr<COpenGLThread> thread;
    bool made = false;
    {
        // Looking and making happen under one lock, so a picture and an info frame arriving
        // together cannot make two threads.
        QMutexLocker lock(&m_renderMutex);
        if (!m_renderThread && create) {
            auto *raw = new COpenGLThread(m_port, GetWindow());
            // Its gestures arrive on the GUI thread, where it is also deleted.
            if (QCoreApplication *app = QCoreApplication::instance())
                raw->moveToThread(app->thread());
            // The deleter runs with whoever drops the last reference, which may be a player's
            // callback. Rendering is stopped there, while the deletion goes to the object's own
            // thread by deleteLater. Without an application no event loop would carry that out, so
            // the object is then deleted directly.
            m_renderThread = std::shared_ptr<COpenGLThread>(raw, [](COpenGLThread *t) {
                t->StopRender(0);
                if (CGuiThread::IsCurrent() || !QCoreApplication::instance())
                    delete t;
                else
                    t->deleteLater();
            });
            made = true;
        }
        thread = m_renderThread;
    }
    if (created)
        *created = made;
    // Just the call that made the thread wires it to the widget and resets it. A second wiring
    // would deliver every mouse gesture twice.
    if (!made)
        return thread;
    // The posted wiring must not depend on this channel or keep the render thread alive, so it
    // carries a guarded pointer and a copy of the window handle. If either object is gone by then
    // it does nothing.
    const QPointer<COpenGLThread> guard(thread.get());
    const uintptr_t hwnd = GetWindow();
    auto wire = [guard, hwnd]() {
        if (!guard)
            return;
        QWidget *widget = CGuiThread::FindWidget(hwnd);
        if (!widget)
            return;
        ConnectSignal(
            guard.data(), SIGNAL(setVRFishType(int, int, int)), widget, SIGNAL(sig_setVRFishType(int, int, int)));
        // Direct connections run the slot inside the widget's emit, without a detour through an
        // event queue.
        ConnectSignal(widget, SIGNAL(sig_setVRMountAndShapeType(int, int)), guard.data(),
            SLOT(onSetVRMountAndShapeType(int, int)), Qt::DirectConnection);
        ConnectSignal(widget, SIGNAL(sig_vrMouseEventType(int, int, int, int)), guard.data(),
            SLOT(onVRMouseEventType(int, int, int, int)), Qt::DirectConnection);
    };
    if (CGuiThread::IsCurrent())
        wire();
    else
        CGuiThread::Post(wire);
    thread->Reset();
    return thread;
}

void CDecodeSoftChannel::ReleaseRenderThread()
{
    std::shared_ptr<COpenGLThread> thread;
    {
        QMutexLocker lock(&m_renderMutex);
        // Swapped out under the lock and worked on outside it, so that stopping the renderer does
        // not make callbacks wait on m_renderMutex. With nothing to release the function ends
        // without a signal.
        thread.swap(m_renderThread);
    }
    if (!thread)
        return;
    Q_EMIT sig_setVRFishType(0, 0, 0);
    // Its signals to the widget go now; the widget's to it go with the object.
    QObject::disconnect(thread.get(), nullptr, nullptr, nullptr);
    // Has to be read before StopRender. It tells whether the thread had taken over the drawing, in
    // which case the player must be told to draw again.
    const bool wasDrawing = thread->isRunning();
    // Called here although the deleter does it as well: a callback may still hold a reference, and
    // the drawing has to end now and not when that one is dropped.
    thread->StopRender(0);
    if (wasDrawing) {
        // The player paints this port again, also for the next stream.
        const int render = 1;
        PLIMSOR_SetPlayerParam(m_port, PLIMSOR_PARAM_RENDER, &render);
    }
}
