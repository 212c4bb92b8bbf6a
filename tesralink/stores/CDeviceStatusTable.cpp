#include "CDeviceStatusTable.h"

#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <cstring>
#include <map>
#include <memory>

namespace {

using BlockBytes = std::array<uint8_t, CDeviceStatusTable::kBlockSize>;

struct Table
{
    QMutex mutex;
    std::map<int32_t, std::unique_ptr<BlockBytes>> blocks;
    int32_t next = 1;
};

// Never destroyed: a host that ends through exit() shuts the library down
// from a handler that runs after the statics made since the library started
// are gone, and the shut-down frees the blocks of the devices it releases.
Table &TheTable()
{
    static Table *table = new Table;
    return *table;
}

} // namespace

int32_t CDeviceStatusTable::Create()
{
    Table &t = TheTable();
    QMutexLocker lock(&t.mutex);
    // 2^31 handles outlast any run; should they wrap, skip live ones.
    while (t.blocks.count(t.next) || t.next <= 0) {
        if (t.next <= 0)
            t.next = 1;
        else
            ++t.next;
    }
    const int32_t handle = t.next++;
    auto block = std::make_unique<BlockBytes>();
    block->fill(0);
    t.blocks.emplace(handle, std::move(block));
    return handle;
}

void CDeviceStatusTable::Free(int32_t handle)
{
    Table &t = TheTable();
    std::unique_ptr<BlockBytes> old;
    {
        QMutexLocker lock(&t.mutex);
        auto it = t.blocks.find(handle);
        if (it == t.blocks.end())
            return;
        old = std::move(it->second);
        t.blocks.erase(it);
    }
}

bool CDeviceStatusTable::Exists(int32_t handle)
{
    Table &t = TheTable();
    QMutexLocker lock(&t.mutex);
    return t.blocks.count(handle) != 0;
}

template <typename Copy> bool CDeviceStatusTable::WithRange(int32_t handle, size_t offset, size_t length, Copy copy)
{
    if (offset > kBlockSize || length > kBlockSize - offset)
        return false;
    Table &t = TheTable();
    QMutexLocker lock(&t.mutex);
    auto it = t.blocks.find(handle);
    if (it == t.blocks.end())
        return false;
    copy(it->second->data() + offset);
    return true;
}

bool CDeviceStatusTable::Read(int32_t handle, size_t offset, void *out, size_t length)
{
    return out && WithRange(handle, offset, length, [&](const uint8_t *at) { std::memcpy(out, at, length); });
}

bool CDeviceStatusTable::Write(int32_t handle, size_t offset, const void *in, size_t length)
{
    return in && WithRange(handle, offset, length, [&](uint8_t *at) { std::memcpy(at, in, length); });
}

size_t CDeviceStatusTable::Count()
{
    Table &t = TheTable();
    QMutexLocker lock(&t.mutex);
    return t.blocks.size();
}
