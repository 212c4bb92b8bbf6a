// A monitor-scheme project: a named list of timed task runs.
#pragma once

#include "XMLItemTask.h"

#include <cstddef>
#include <memory>
#include <vector>

class XMLProject
{
public:
    explicit XMLProject(const char *projectName = nullptr);
    virtual ~XMLProject() = default;

    XMLItemTask *AddItemTask(int id, int beginTime, int endTime);
    bool HasItemTask(int id, int beginTime) const;
    XMLItemTask *FindItemTask(int id, int beginTime) const;
    // The first of the id and begin time; -1 when there is none.
    int RemoveItemTask(int id, int beginTime);
    void RemoveItemTasksOfTask(int taskId);
    void DeleteAllItemTasks();
    XMLItemTask *GetFirstItemTask();
    XMLItemTask *GetNextItemTask();
    int ItemTaskCount() const { return static_cast<int>(m_items.size()); }
    void CopyFrom(const XMLProject &other);
    XMLProject *Clone() const;
    void SetName(const char *projectName);

    char name[64] = {}; // NUL-terminated, at most 63 bytes

private:
    std::vector<std::unique_ptr<XMLItemTask>> m_items;
    size_t m_cursor = 0;
};
