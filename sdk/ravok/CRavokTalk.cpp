/*
 * Carries talk packets both ways between the host and one CRavokLink. Start takes the link over
 * and passes valid incoming packets to the callback, Send writes to the link, and Close, also run
 * by the destructor, ends it.
 */
#include "CRavokTalk.h"

#include "CRavokLink.h"
#include "WireProtocol.h"

namespace {

constexpr size_t kHeadSize = 8;
constexpr int kSendWaitMs = 2000;

} // namespace

CRavokTalk::CRavokTalk(int handle, int loginHandle, Ravok_TalkDataCallback callback, intptr_t user)
    : CRavokMediaItem(handle, loginHandle, KindTalk)
    , m_callback(callback)
    , m_user(user)
{ }

CRavokTalk::~CRavokTalk()
{
    Close();
}

bool CRavokTalk::ValidPacket(const uint8_t *data, size_t size)
{
    // The size test comes first, as it guards the byte reads and the subtraction below.
    if (size < kHeadSize || data[0] != 0 || data[1] != 0 || data[2] != 1 || (data[3] != 0xF0 && data[3] != 0xFA)) {
        return false;
    }
    // Bytes 6 and 7 hold the length after the head, low byte first: 0x40 0x01 is 320, so the
    // packet must be 328 bytes.
    return (size_t(data[6]) | (size_t(data[7]) << 8)) == size - kHeadSize;
}

void CRavokTalk::Start(std::shared_ptr<CRavokLink> link)
{
    m_link = std::move(link);
    // A weak pointer, because the talk owns the link and a shared one in its handler would keep
    // both alive. The object must already be held by a shared_ptr.
    std::weak_ptr<CRavokTalk> weak = shared_from_this();
    m_link->Start(
        [weak](int32_t type, const uint8_t *data, size_t size) {
            std::shared_ptr<CRavokTalk> self = weak.lock();
            if (!self || type != wire::StreamDataFrame || !ValidPacket(data, size) || !self->m_callback) {
                return;
            }
            // The bytes are the reader's own copy: the callback may write into them.
            self->m_callback(self->Handle(), reinterpret_cast<char *>(const_cast<uint8_t *>(data)),
                static_cast<int>(size), static_cast<char>(RAVOK_TALK_FROM_DEVICE), self->m_user);
        },
        [] {});
}

bool CRavokTalk::Send(const char *data, int size)
{
    return m_link && data && size > 0 && m_link->Send(wire::StreamDataFrame, data, size_t(size), kSendWaitMs);
}

void CRavokTalk::Close()
{
    if (m_link) {
        m_link->Close();
    }
}
