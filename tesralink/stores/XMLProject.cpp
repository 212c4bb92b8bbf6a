/*
 * Keeps a project's task runs in the order they were added and owns each of them. Searches match
 * id and begin time together, while the first/next pair walks the list through one cursor stored
 * in the project, so two walks at the same time would disturb each other.
 */
#include "XMLProject.h"

#include "XmlHelpers.h"

#include <algorithm>
#include <cstring>

XMLProject::XMLProject(const char *projectName)
{
    SetName(projectName);
}

void XMLProject::SetName(const char *projectName)
{
    xmlCopyText(name, sizeof(name), projectName);
}

XMLItemTask *XMLProject::AddItemTask(int id, int beginTime, int endTime)
{
    // Nothing checks for duplicates: of two runs with the same id and begin time, FindItemTask and
    // RemoveItemTask reach the one added earlier.
    m_items.push_back(std::make_unique<XMLItemTask>(id, beginTime, endTime));
    return m_items.back().get();
}

bool XMLProject::HasItemTask(int id, int beginTime) const
{
    return FindItemTask(id, beginTime) != nullptr;
}

XMLItemTask *XMLProject::FindItemTask(int id, int beginTime) const
{
    for (const auto &item : m_items) {
        if (item->id == id && item->beginTime == beginTime)
            return item.get();
    }
    return nullptr;
}

int XMLProject::RemoveItemTask(int id, int beginTime)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->id == id && (*it)->beginTime == beginTime) {
            m_items.erase(it);
            return 0;
        }
    }
    return -1;
}

void XMLProject::RemoveItemTasksOfTask(int taskId)
{
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                      [taskId](const std::unique_ptr<XMLItemTask> &item) { return item->id == taskId; }),
        m_items.end());
}

void XMLProject::DeleteAllItemTasks()
{
    m_items.clear();
    m_cursor = 0;
}

XMLItemTask *XMLProject::GetFirstItemTask()
{
    m_cursor = 0;
    return m_items.empty() ? nullptr : m_items.front().get();
}

XMLItemTask *XMLProject::GetNextItemTask()
{
    // Adding to the cursor instead of subtracting from the unsigned size avoids a wrap on an empty
    // list. With three runs the cursor goes 0, 1, 2, then rests at 3, and further calls keep
    // returning null.
    if (m_cursor + 1 >= m_items.size()) {
        m_cursor = m_items.size();
        return nullptr;
    }
    return m_items[++m_cursor].get();
}

void XMLProject::CopyFrom(const XMLProject &other)
{
    // Without this, copying a project onto itself would clear the list before it is read.
    if (&other == this)
        return;
    std::memcpy(name, other.name, sizeof(name));
    m_items.clear();
    for (const auto &item : other.m_items)
        m_items.push_back(std::make_unique<XMLItemTask>(*item));
    m_cursor = 0;
}

XMLProject *XMLProject::Clone() const
{
    auto *copy = new XMLProject;
    copy->CopyFrom(*this);
    return copy;
}
