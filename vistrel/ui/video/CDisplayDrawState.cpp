/*
 * Keeps the drawing data of display widgets where player threads can reach it by a number, and
 * paints region boxes and the rate line from it. Widgets enrol a state and get a key; a draw looks
 * the key up with find and then calls draw on the shared pointer it received. One mutex guards the
 * table with its claims, and each state has its own mutex for sizes and region records, so
 * painting holds up neither. The flags are atomics and are written without the lock.
 */
#include "CDisplayDrawState.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPainter>

#include <unordered_map>

namespace {

struct Table
{
    QMutex mutex;
    // Keys only count up from 1 and are not handed out twice, so a stale key cannot reach a later
    // widget's state; 0 is free to mean no owner.
    intptr_t next = 1;
    std::unordered_map<intptr_t, std::shared_ptr<CDisplayDrawState>> states;
    std::array<intptr_t, 4> groups {};
    std::map<int, intptr_t> windows;
};

Table &table()
{
    // Never destroyed: player threads may still look a key up at exit.
    static Table *t = new Table;
    return *t;
}

} // namespace

CDisplayDrawState::CDisplayDrawState(int mode, int base)
    : m_mode(mode)
    , m_base(base)
{
    if (mode == 0)
        m_regionPen = QPen(QColor(0, 255, 0), 2, Qt::SolidLine);
}

intptr_t CDisplayDrawState::enrol(const std::shared_ptr<CDisplayDrawState> &state)
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    const intptr_t key = t.next++;
    t.states[key] = state;
    return key;
}

std::shared_ptr<CDisplayDrawState> CDisplayDrawState::find(intptr_t key)
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    const auto it = t.states.find(key);
    return it == t.states.end() ? nullptr : it->second;
}

void CDisplayDrawState::withdraw(intptr_t key)
{
    std::shared_ptr<CDisplayDrawState> last;
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    const auto it = t.states.find(key);
    if (it == t.states.end())
        return;
    // Freed after the lock when no draw holds it any more.
    last = std::move(it->second);
    t.states.erase(it);
    lock.unlock();
}

void CDisplayDrawState::claimGroup(int group, intptr_t key)
{
    if (group < 0 || group > 3)
        return;
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    t.groups[static_cast<size_t>(group)] = key;
}

// Clears the claim only if the key still holds it. If display A claims group 0 and B claims it
// afterwards, A's release returns false and B's registration must stay.
bool CDisplayDrawState::releaseGroup(int group, intptr_t key)
{
    if (group < 0 || group > 3)
        return false;
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    intptr_t &owner = t.groups[static_cast<size_t>(group)];
    if (owner != key)
        return false;
    owner = 0;
    return true;
}

void CDisplayDrawState::claimWindow(int window, intptr_t key)
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    t.windows[window] = key;
}

std::vector<int> CDisplayDrawState::releaseWindows(intptr_t key)
{
    std::vector<int> released;
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    for (auto it = t.windows.begin(); it != t.windows.end();) {
        if (it->second == key) {
            released.push_back(it->first);
            // erase returns the next entry, so the walk goes on without touching the removed one.
            it = t.windows.erase(it);
        } else {
            ++it;
        }
    }
    return released;
}

// The bit rate is divided by 1024 and shown with three significant digits: 5000 becomes 4.88 and
// 2048 becomes 2.
QString CDisplayDrawState::rateText(int frameRate, int bitRate)
{
    return QStringLiteral("%1:%2FPS,%3:%4Mb/s")
        .arg(QCoreApplication::translate("CDisplayWidget", "Frame Rate"))
        .arg(frameRate)
        .arg(QCoreApplication::translate("CDisplayWidget", "Bit Rate"))
        .arg(QString::number(bitRate / 1024.0, 'g', 3));
}

void CDisplayDrawState::setRegion(int position, int x, int y, int width, int height)
{
    if (position < 0 || position >= 256)
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_regions[position] = Region { x, y, width, height };
    }
    // Raised after the record is stored, so a draw that sees the flag finds the record it belongs
    // to.
    m_regionFlags[static_cast<size_t>(position)] = true;
}

// Only the flag drops; the old record stays in the map, unused until setRegion overwrites it.
void CDisplayDrawState::clearRegion(int position)
{
    if (position >= 0 && position < 256)
        m_regionFlags[static_cast<size_t>(position)] = false;
}

void CDisplayDrawState::clearAllRegions()
{
    for (auto &flag : m_regionFlags)
        flag = false;
}

bool CDisplayDrawState::hasRegion(int position) const
{
    return position >= 0 && position < 256 && m_regionFlags[static_cast<size_t>(position)];
}

void CDisplayDrawState::setFrame(int position, QSize size, uintptr_t handle)
{
    if (position < 0 || position >= 64)
        return;
    QMutexLocker lock(&m_mutex);
    m_frameSizes[static_cast<size_t>(position)] = size;
    m_frameHandles[static_cast<size_t>(position)] = handle;
}

int CDisplayDrawState::draw(int window, QPainter *painter, uintptr_t handle, int frameRate, int bitRate) const
{
    const int position = window - m_base;
    if (!painter || position < 0 || position >= 64)
        return 0;
    QSize size;
    Region region;
    bool haveRegion = false;
    {
        QMutexLocker lock(&m_mutex);
        // Looks for the size by the handle the player draws into, which may belong to another
        // position than the window number suggests. With no handle, no match or an empty size, the
        // position's own entry is used instead.
        for (size_t p = 0; p < m_frameHandles.size() && handle; ++p) {
            if (m_frameHandles[p] == handle) {
                size = m_frameSizes[p];
                break;
            }
        }
        if (size.width() <= 0 || size.height() <= 0)
            size = m_frameSizes[static_cast<size_t>(position)];
        if (size.width() <= 0 || size.height() <= 0)
            return 0;
        if (m_regionFlags[static_cast<size_t>(position)]) {
            const auto it = m_regions.find(position);
            if (it != m_regions.end()) {
                region = it->second;
                haveRegion = true;
            }
        }
    }
    if (haveRegion) {
        // Regions are stored in 8192ths of the picture. In a frame 800 wide, x 2048 with width
        // 4096 draws from 200 to 600.
        const double px = size.width() / 8192.0;
        const double py = size.height() / 8192.0;
        const int x1 = static_cast<int>(px * region.x);
        const int y1 = static_cast<int>(py * region.y);
        const int x2 = static_cast<int>(px * (region.x + region.width));
        const int y2 = static_cast<int>(py * (region.y + region.height));
        // The painter belongs to the caller, so its pen and modes are put back after each part.
        painter->save();
        painter->setPen(m_regionPen);
        painter->drawLine(x1, y1, x2, y1);
        painter->drawLine(x2, y1, x2, y2);
        painter->drawLine(x2, y2, x1, y2);
        painter->drawLine(x1, y2, x1, y1);
        painter->restore();
    }
    if (m_showBitRate && m_mode == 0) {
        const QString text = rateText(frameRate, bitRate);
        if (!text.isEmpty()) {
            painter->save();
            painter->setBackgroundMode(Qt::TransparentMode);
            painter->setPen(QColor(0, 255, 0));
            // The box allows 10 pixels for each character, so a text of 30 characters gets 300.
            painter->drawText(QRect(0, 0, 10 * static_cast<int>(text.size()), 20),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            painter->restore();
        }
    }
    // Means that the window and its size were known, even if there was neither a region nor a rate
    // line to paint.
    return 1;
}
