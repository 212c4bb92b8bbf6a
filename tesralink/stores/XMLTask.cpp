/*
 * Holds a fixed array of window slots beside a separate window count. The two can differ:
 * SetWindowCount and Resize fill the slots below the count, while the constructor sets the count
 * alone and SetWindow fills a slot without touching the count.
 */
#include "XMLTask.h"

#include "XmlHelpers.h"

#include <cstring>

XMLTask::XMLTask(const char *taskName, int windowCount, int taskId)
    : windows(windowCount)
    , id(taskId)
{
    SetName(taskName);
}

void XMLTask::SetName(const char *taskName)
{
    xmlCopyText(name, sizeof(name), taskName);
}

XMLWindow *XMLTask::GetWindow(int index) const
{
    if (index < 0 || index >= kMaxWindows)
        return nullptr;
    return m_slots[static_cast<size_t>(index)].get();
}

int XMLTask::SetWindowCount(int count)
{
    if (count < 0 || count > kMaxWindows)
        return -1;
    windows = count;
    // Lowering the count deletes nothing: going from 4 to 2 leaves the windows in slots 2 and 3,
    // and GetWindow still returns them.
    for (int i = 0; i < count; ++i) {
        auto &slot = m_slots[static_cast<size_t>(i)];
        if (!slot)
            slot = std::make_unique<XMLWindow>(i);
    }
    return 0;
}

int XMLTask::Resize(int count)
{
    // Tested before the loop, not just in SetWindowCount, so that a refused count deletes no
    // window.
    if (count < 0 || count > kMaxWindows)
        return -1;
    for (int i = count; i < kMaxWindows; ++i)
        m_slots[static_cast<size_t>(i)].reset();
    return SetWindowCount(count);
}

int XMLTask::SetWindow(XMLWindow *window)
{
    if (!window)
        return -1;
    if (window->index < 0 || window->index >= kMaxWindows) {
        delete window;
        return -1;
    }
    m_slots[static_cast<size_t>(window->index)].reset(window);
    return 0;
}

void XMLTask::DeleteAllWindows()
{
    for (auto &slot : m_slots)
        slot.reset();
    windows = 0;
}

void XMLTask::CopyFrom(const XMLTask &other)
{
    if (&other == this)
        return;
    std::memcpy(name, other.name, sizeof(name));
    id = other.id;
    windows = other.windows;
    // Copies the slots at or above the count too, each as a separate window.
    for (size_t i = 0; i < m_slots.size(); ++i)
        m_slots[i].reset(other.m_slots[i] ? other.m_slots[i]->Clone() : nullptr);
}

XMLTask *XMLTask::Clone() const
{
    auto *copy = new XMLTask;
    copy->CopyFrom(*this);
    return copy;
}
