// Monitor schemes: tasks (layouts of up to 64 windows, each cycling through
// channels) and projects (named lists of timed task runs), kept in an XML
// file whose path the caller gives. Results: 0, -101 no path, -102 the file
// could not be loaded or saved, -201 no "MonitorScheme" root, -202 a missing
// attribute (what was read before it stays); LastError() tells which.
#pragma once

#include "XMLProject.h"
#include "XMLTask.h"

#include <cstddef>
#include <memory>
#include <vector>

class TiXmlDocument;

class XMLMonitorScheme
{
public:
    XMLMonitorScheme() = default;
    virtual ~XMLMonitorScheme() = default;

    int LoadFromFile(const char *path);
    // Writes to the path of the last load.
    int SaveToFile();
    const char *LastError() const { return m_lastError; }

    // Tasks get the id idCreator + 1.
    XMLTask *AddTask(const char *name, int windowCount);
    // Takes ownership and gives the task the next id; -1 for null, else the id.
    int AddTask(XMLTask *task);
    bool HasTask(const char *name) const;
    XMLTask *FindTask(const char *name) const;
    XMLTask *FindTaskById(int id) const;
    // Also removes every item task of the task's id from every project; -1
    // when there is none.
    int RemoveTask(const char *name);
    int RemoveTaskById(int id);
    void DeleteAllTasks();
    XMLTask *GetFirstTask();
    XMLTask *GetNextTask();
    int TaskCount() const { return static_cast<int>(m_tasks.size()); }
    int IdCreator() const { return m_idCreator; }

    // Null name: nothing, null.
    XMLProject *AddProject(const char *name);
    // Takes ownership; -1 for null.
    int AddProject(XMLProject *project);
    bool HasProject(const char *name) const;
    XMLProject *FindProject(const char *name) const;
    int RemoveProject(const char *name);
    void DeleteAllProjects();
    XMLProject *GetFirstProject();
    XMLProject *GetNextProject();
    int ProjectCount() const { return static_cast<int>(m_projects.size()); }

private:
    XMLMonitorScheme(const XMLMonitorScheme &) = delete;
    XMLMonitorScheme &operator=(const XMLMonitorScheme &) = delete;

    int Read(const TiXmlDocument &doc);
    int MissingAttribute(const char *name);
    void SetError(const char *text);
    int RemoveTaskAt(size_t position);

    char m_path[256] = {};
    bool m_hasPath = false;
    std::vector<std::unique_ptr<XMLProject>> m_projects;
    size_t m_projectCursor = 0;
    std::vector<std::unique_ptr<XMLTask>> m_tasks;
    size_t m_taskCursor = 0;
    int m_idCreator = 0;
    char m_lastError[1024] = {};
};
