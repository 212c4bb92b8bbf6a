// Talk with a device or one of its channels: the caller's packets go to the
// device as they are; the device's audio packets reach the talk callback, each
// one head and exactly the payload it announces (a packet whose length
// disagrees with its head is dropped, never read past).
#pragma once

#include "CRavokMediaItem.h"
#include "Ravok.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CRavokLink;

class CRavokTalk : public CRavokMediaItem, public std::enable_shared_from_this<CRavokTalk>
{
public:
    CRavokTalk(int handle, int loginHandle, Ravok_TalkDataCallback callback, intptr_t user);
    ~CRavokTalk() override;

    void Start(std::shared_ptr<CRavokLink> link);
    bool Send(const char *data, int size);
    void Close() override;

    // One packet: an 8-byte head (00 00 01 F0 or FA, two bytes, the payload
    // length) and that many bytes.
    static bool ValidPacket(const uint8_t *data, size_t size);

private:
    Ravok_TalkDataCallback m_callback;
    intptr_t m_user;
    std::shared_ptr<CRavokLink> m_link;
};
