/*
 * Holds the memory of requests in flight, so that it outlives the library's use of it. Entries are
 * added before a request goes out and are taken out by address, or by device, channel and command
 * for writes, when the answer comes. While the owner lives, it does the taking; after orphan() the
 * book's own connections do, and the book deletes itself once nothing is due.
 */
#include "CLiveRequestBook.h"

#include "CGlobalLogic.h"
#include "CLiveJsonRequest.h"

#include <QTimer>

#include <cstring>

CLiveRequestBook::CLiveRequestBook(QObject *parent)
    : QObject(parent)
{
    // Listening from the start: an answer the library raises while the owner
    // is being destroyed reaches the owner too late and the book only once
    // it is orphaned, so the book must already be connected then.
    if (CGlobalLogic *facade = CGlobalLogic::Peek())
        listen(facade);
}

CLiveRequestBook::~CLiveRequestBook() = default;

quint64 CLiveRequestBook::key(long device, int channel, int command)
{
    // Packs command, channel and device into 16, 16 and 32 bits: command 362, channel 1, device 5
    // gives 0x016A000100000005. The unsigned casts keep a negative value from spreading into its
    // neighbours' bits; channel -1 becomes 0xFFFF.
    return (quint64(quint16(command)) << 48) | (quint64(quint16(channel)) << 32) | quint32(device);
}

CLiveJsonRequest *CLiveRequestBook::addJson(std::unique_ptr<CLiveJsonRequest> request)
{
    CLiveJsonRequest *added = request.get();
    m_json[added->record()] = std::move(request);
    return added;
}

char *CLiveRequestBook::addBuffer(int size)
{
    // The trailing parentheses are what zeroes the buffer.
    std::unique_ptr<char[]> buffer(new char[size_t(size)]());
    char *address = buffer.get();
    m_buffers[address] = std::move(buffer);
    return address;
}

void CLiveRequestBook::adoptBuffer(std::unique_ptr<char[]> buffer)
{
    if (!buffer)
        return;
    const void *address = buffer.get();
    m_buffers[address] = std::move(buffer);
}

void CLiveRequestBook::adoptHeld(const void *record, std::shared_ptr<void> owner)
{
    if (record && owner)
        m_held[record] = std::move(owner);
}

char *CLiveRequestBook::addWrite(long device, int channel, int command, const void *data, int size)
{
    std::unique_ptr<char[]> copy(new char[size_t(size)]);
    std::memcpy(copy.get(), data, size_t(size));
    char *address = copy.get();
    // A multimap, because several writes with the same key can be waiting at once. takeWrite then
    // takes out one of them for each answer, with no promise which.
    m_writes.emplace(key(device, channel, command), std::move(copy));
    return address;
}

std::unique_ptr<CLiveJsonRequest> CLiveRequestBook::takeJson(const void *record)
{
    auto it = m_json.find(record);
    if (it == m_json.end())
        return nullptr;
    std::unique_ptr<CLiveJsonRequest> taken = std::move(it->second);
    m_json.erase(it);
    return taken;
}

std::unique_ptr<char[]> CLiveRequestBook::takeBuffer(const void *buffer)
{
    auto it = m_buffers.find(buffer);
    if (it == m_buffers.end())
        return nullptr;
    std::unique_ptr<char[]> taken = std::move(it->second);
    m_buffers.erase(it);
    return taken;
}

std::unique_ptr<char[]> CLiveRequestBook::takeWrite(long device, int channel, int command)
{
    auto it = m_writes.find(key(device, channel, command));
    if (it == m_writes.end())
        return nullptr;
    std::unique_ptr<char[]> copy = std::move(it->second);
    m_writes.erase(it);
    return copy;
}

int CLiveRequestBook::size() const
{
    return int(m_json.size() + m_buffers.size() + m_writes.size() + m_held.size());
}

void CLiveRequestBook::orphan()
{
    m_orphaned = true;
    CGlobalLogic *facade = CGlobalLogic::Peek();
    if (size() == 0 || !facade) {
        // With nothing due, or no facade to wait for, the book is gone when this returns, so the
        // owner must not touch it after calling orphan().
        delete this;
        return;
    }
    // Moves the book out of its old parent's children, so the parent's destruction does not take
    // it along; the facade deletes it at the latest.
    setParent(facade);
    if (!m_listening)
        listen(facade);
}

void CLiveRequestBook::listen(CGlobalLogic *facade)
{
    m_listening = true;
    // While the owner lives it takes its own answers; these act only for an
    // orphaned book.
    connect(facade, &CGlobalLogic::deviceConfigUpdated, this, [this](long, int, int, const char *data, int, int) {
        if (!m_orphaned)
            return;
        // The address is tried in each map. A map that does not have it gives null, which retire
        // ignores.
        retire(takeJson(data));
        retire(takeBuffer(data));
        retire(takeHeld(data));
        deleteWhenEmpty();
    });
    connect(facade, &CGlobalLogic::deviceJsonConfigSaved, this, [this](long, int, int, const char *data, int, int) {
        if (!m_orphaned)
            return;
        retire(takeJson(data));
        retire(takeHeld(data));
        deleteWhenEmpty();
    });
    connect(facade, &CGlobalLogic::deviceConfigSaved, this, [this](long device, int channel, int command, int) {
        if (!m_orphaned)
            return;
        retire(takeWrite(device, channel, command));
        deleteWhenEmpty();
    });
}

std::shared_ptr<void> CLiveRequestBook::takeHeld(const void *record)
{
    auto it = m_held.find(record);
    if (it == m_held.end())
        return nullptr;
    std::shared_ptr<void> owner = std::move(it->second);
    m_held.erase(it);
    return owner;
}

void CLiveRequestBook::retire(std::shared_ptr<void> entry)
{
    if (!entry)
        return;
    // Only the first entry sets the timer; those added before it fires are freed with it. Retired
    // entries do not count in size().
    if (m_retired.empty())
        QTimer::singleShot(0, this, [this] { m_retired.clear(); });
    m_retired.push_back(std::move(entry));
}

void CLiveRequestBook::deleteWhenEmpty()
{
    if (size() == 0)
        deleteLater();
}
