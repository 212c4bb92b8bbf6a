/*
 * Reads a monitor scheme from an XML file into memory, lets callers add, find, remove and walk its
 * tasks and projects, and writes the whole back as XML. A task holds windows and these hold
 * channels; a project holds timed runs that refer to tasks by id, so removing one task also
 * removes its runs from the projects. LoadFromFile keeps the path that SaveToFile later writes to,
 * so a load comes before a save. New tasks take their ids from one counter, which is stored in the
 * file with them. Loading and saving return a code and put the text for a failure in m_lastError.
 */
#include "XMLMonitorScheme.h"

#include "XmlHelpers.h"

#include <cstdio>
#include <cstring>
#include <tinyxml.h>

// The text stays until the next failure: a load or save that succeeds does not clear it here, so
// the returned code tells the outcome.
void XMLMonitorScheme::SetError(const char *text)
{
    xmlCopyText(m_lastError, sizeof(m_lastError), text);
}

// Returns the code as well as setting the text, so Read can leave in one statement. A missing
// "wndNO" gives "Not Found Attribute=[wndNO]"; a text longer than the buffer is cut.
int XMLMonitorScheme::MissingAttribute(const char *name)
{
    std::snprintf(m_lastError, sizeof(m_lastError), "Not Found Attribute=[%s]", name);
    return XmlNoAttribute;
}

// A null path is refused before anything is cleared, so the scheme in memory survives that call.
// After any other failure the former content is gone.
int XMLMonitorScheme::LoadFromFile(const char *path)
{
    if (!path) {
        SetError("Invalid Param");
        return XmlNoPath;
    }
    DeleteAllProjects();
    DeleteAllTasks();
    // Kept before the file is opened, so a failed load does not undo it: SaveToFile goes by
    // m_hasPath alone and can write to a path that did not load.
    m_hasPath = xmlKeepPath(m_path, sizeof(m_path), path);
    TiXmlDocument doc;
    if (!xmlLoadFile(&doc, path)) {
        SetError("Load File Failed");
        return XmlFileFailed;
    }
    return Read(doc);
}

// Adds to what is in memory, so the caller empties the scheme first. It stops at the first missing
// attribute and leaves what was read up to then in place. "Tasks" and "Projects" may each be
// absent.
int XMLMonitorScheme::Read(const TiXmlDocument &doc)
{
    const TiXmlElement *root = doc.FirstChildElement("MonitorScheme");
    if (!root) {
        SetError("Not Found Root Node");
        return XmlNoRoot;
    }
    if (const TiXmlElement *tasks = root->FirstChildElement("Tasks")) {
        // AddTask counts on from this value: a stored 7 gives the next new task id 8. Without a
        // "Tasks" element the counter stays at the 0 that DeleteAllTasks set.
        if (!xmlIntAttribute(tasks, "idCreator", &m_idCreator))
            return MissingAttribute("idCreator");
        for (const TiXmlElement *t = tasks->FirstChildElement("Task"); t; t = t->NextSiblingElement("Task")) {
            int id = 0;
            int count = 0;
            if (!xmlIntAttribute(t, "id", &id))
                return MissingAttribute("id");
            if (!xmlIntAttribute(t, "windows", &count))
                return MissingAttribute("windows");
            const char *name = t->Attribute("name");
            if (!name)
                return MissingAttribute("name");
            auto task = std::make_unique<XMLTask>(name, count, id);
            // A count above 64 is kept, with no window made.
            if (count >= 0 && count <= XMLTask::kMaxWindows)
                task->SetWindowCount(count);
            // The plain pointer is taken before the move, which empties `task`; the windows below
            // are filled through it.
            XMLTask *added = task.get();
            m_tasks.push_back(std::move(task));
            for (const TiXmlElement *w = t->FirstChildElement("Window"); w; w = w->NextSiblingElement("Window")) {
                int number = 0;
                if (!xmlIntAttribute(w, "wndNO", &number))
                    return MissingAttribute("wndNO");
                // Windows count from 1 in the file and from 0 in memory: wndNO 1 is GetWindow(0).
                // A number without a window is skipped together with its channels, and the load
                // goes on.
                XMLWindow *window = added->GetWindow(number - 1);
                if (!window)
                    continue;
                for (const TiXmlElement *c = w->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel")) {
                    int values[5] = {};
                    // The same order as the arguments of AddChannel below; the two must change
                    // together.
                    const char *names[5] = { "id", "no", "subStream", "timeSpan", "presetPos" };
                    for (int i = 0; i < 5; ++i) {
                        if (!xmlIntAttribute(c, names[i], &values[i]))
                            return MissingAttribute(names[i]);
                    }
                    window->AddChannel(values[0], values[1], values[2], values[3], values[4]);
                }
            }
        }
    }
    if (const TiXmlElement *projects = root->FirstChildElement("Projects")) {
        for (const TiXmlElement *p = projects->FirstChildElement("Project"); p; p = p->NextSiblingElement("Project")) {
            const char *name = p->Attribute("name");
            if (!name)
                return MissingAttribute("name");
            auto project = std::make_unique<XMLProject>(name);
            XMLProject *added = project.get();
            m_projects.push_back(std::move(project));
            for (const TiXmlElement *i = p->FirstChildElement("ITask"); i; i = i->NextSiblingElement("ITask")) {
                int id = 0;
                int begin = 0;
                if (!xmlIntAttribute(i, "id", &id))
                    return MissingAttribute("id");
                if (!xmlIntAttribute(i, "beginTime", &begin))
                    return MissingAttribute("beginTime");
                // A missing end reads as 0.
                added->AddItemTask(id, begin, xmlToInt(i->Attribute("endTime")));
            }
        }
    }
    return XmlOk;
}

int XMLMonitorScheme::SaveToFile()
{
    if (!m_hasPath) {
        SetError("Invalid Param");
        return XmlNoPath;
    }
    TiXmlDocument doc;
    auto *root = xmlStartDocument(&doc, "MonitorScheme");
    // With no tasks the element is left out and the id counter with it, so after the next load new
    // ids start at 1 again.
    if (!m_tasks.empty()) {
        auto *tasks = new TiXmlElement("Tasks");
        xmlSetInt(tasks, "idCreator", m_idCreator);
        for (const auto &task : m_tasks) {
            auto *t = new TiXmlElement("Task");
            xmlSetInt(t, "id", task->id);
            t->SetAttribute("name", task->name);
            xmlSetInt(t, "windows", task->windows);
            // The count can exceed the windows that exist: a task read with windows 100 is written
            // with 100 again, but the loop ends at kMaxWindows and passes over windows that were
            // not made.
            for (int i = 0; i < task->windows && i < XMLTask::kMaxWindows; ++i) {
                XMLWindow *window = task->GetWindow(i);
                if (!window)
                    continue;
                auto *w = new TiXmlElement("Window");
                xmlSetInt(w, "wndNO", i + 1);
                for (XMLChannel *c = window->GetFirstChannel(); c; c = window->GetNextChannel()) {
                    auto *e = new TiXmlElement("Channel");
                    xmlSetInt(e, "id", c->id);
                    xmlSetInt(e, "no", c->no);
                    xmlSetInt(e, "subStream", c->subStream);
                    xmlSetInt(e, "timeSpan", c->timeSpan);
                    xmlSetInt(e, "presetPos", c->presetPos);
                    // The parent owns a linked element and frees it, so nothing made with new here
                    // is deleted by hand.
                    w->LinkEndChild(e);
                }
                t->LinkEndChild(w);
            }
            tasks->LinkEndChild(t);
        }
        root->LinkEndChild(tasks);
    }
    if (!m_projects.empty()) {
        auto *projects = new TiXmlElement("Projects");
        for (const auto &project : m_projects) {
            auto *p = new TiXmlElement("Project");
            p->SetAttribute("name", project->name);
            for (XMLItemTask *item = project->GetFirstItemTask(); item; item = project->GetNextItemTask()) {
                auto *i = new TiXmlElement("ITask");
                xmlSetInt(i, "id", item->id);
                xmlSetUnsigned(i, "beginTime", item->beginTime);
                xmlSetUnsigned(i, "endTime", item->endTime);
                p->LinkEndChild(i);
            }
            projects->LinkEndChild(p);
        }
        root->LinkEndChild(projects);
    }
    if (!xmlSaveFile(doc, m_path)) {
        SetError("Save File Failed");
        return XmlFileFailed;
    }
    return XmlOk;
}

// ---------------------------------------------------------------- tasks

XMLTask *XMLMonitorScheme::AddTask(const char *name, int windowCount)
{
    m_tasks.push_back(std::make_unique<XMLTask>(name, windowCount, ++m_idCreator));
    return m_tasks.back().get();
}

// Takes ownership of the task and overwrites whatever id it had. Null gives -1 and uses up no id.
int XMLMonitorScheme::AddTask(XMLTask *task)
{
    if (!task)
        return -1;
    task->id = ++m_idCreator;
    m_tasks.emplace_back(task);
    return task->id;
}

bool XMLMonitorScheme::HasTask(const char *name) const
{
    return FindTask(name) != nullptr;
}

// Compares case-sensitively. Adding does not check for a name already in use, so among equal names
// the first one added is found.
XMLTask *XMLMonitorScheme::FindTask(const char *name) const
{
    if (!name)
        return nullptr;
    for (const auto &task : m_tasks) {
        if (std::strcmp(task->name, name) == 0)
            return task.get();
    }
    return nullptr;
}

XMLTask *XMLMonitorScheme::FindTaskById(int id) const
{
    for (const auto &task : m_tasks) {
        if (task->id == id)
            return task.get();
    }
    return nullptr;
}

int XMLMonitorScheme::RemoveTaskAt(size_t position)
{
    // Copied first, as the erase destroys the task and the id is still needed to clear its runs
    // from the projects. The position must be valid; both callers take it from their loop.
    const int id = m_tasks[position]->id;
    m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(position));
    for (const auto &project : m_projects)
        project->RemoveItemTasksOfTask(id);
    return 0;
}

int XMLMonitorScheme::RemoveTask(const char *name)
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        if (std::strcmp(m_tasks[i]->name, name) == 0)
            return RemoveTaskAt(i);
    }
    return -1;
}

int XMLMonitorScheme::RemoveTaskById(int id)
{
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks[i]->id == id)
            return RemoveTaskAt(i);
    }
    return -1;
}

void XMLMonitorScheme::DeleteAllTasks()
{
    m_tasks.clear();
    m_taskCursor = 0;
    // The next task gets id 1 again. Runs inside projects are not touched here, unlike in
    // RemoveTaskAt; LoadFromFile clears the projects as well.
    m_idCreator = 0;
}

XMLTask *XMLMonitorScheme::GetFirstTask()
{
    m_taskCursor = 0;
    return m_tasks.empty() ? nullptr : m_tasks.front().get();
}

XMLTask *XMLMonitorScheme::GetNextTask()
{
    // Adding 1 on the left avoids size() - 1, which would wrap on an empty list. With three tasks
    // the cursor goes 0, 1, 2, then rests at 3, and further calls keep returning null.
    if (m_taskCursor + 1 >= m_tasks.size()) {
        m_taskCursor = m_tasks.size();
        return nullptr;
    }
    return m_tasks[++m_taskCursor].get();
}

// ---------------------------------------------------------------- projects

XMLProject *XMLMonitorScheme::AddProject(const char *name)
{
    if (!name)
        return nullptr;
    m_projects.push_back(std::make_unique<XMLProject>(name));
    return m_projects.back().get();
}

// Takes ownership of the project. Projects have no id here, so success is 0, where AddTask returns
// the new id.
int XMLMonitorScheme::AddProject(XMLProject *project)
{
    if (!project)
        return -1;
    m_projects.emplace_back(project);
    return 0;
}

bool XMLMonitorScheme::HasProject(const char *name) const
{
    return FindProject(name) != nullptr;
}

XMLProject *XMLMonitorScheme::FindProject(const char *name) const
{
    if (!name)
        return nullptr;
    for (const auto &project : m_projects) {
        if (std::strcmp(project->name, name) == 0)
            return project.get();
    }
    return nullptr;
}

int XMLMonitorScheme::RemoveProject(const char *name)
{
    if (!name)
        return -1;
    for (auto it = m_projects.begin(); it != m_projects.end(); ++it) {
        if (std::strcmp((*it)->name, name) == 0) {
            // The erase invalidates the iterator, so the method returns at once; a second project
            // of the same name would stay. The tasks its runs referred to remain.
            m_projects.erase(it);
            return 0;
        }
    }
    return -1;
}

void XMLMonitorScheme::DeleteAllProjects()
{
    m_projects.clear();
    m_projectCursor = 0;
}

XMLProject *XMLMonitorScheme::GetFirstProject()
{
    m_projectCursor = 0;
    return m_projects.empty() ? nullptr : m_projects.front().get();
}

// Ends as GetNextTask does, with a cursor of its own, so a walk over projects and one over tasks
// can be nested.
XMLProject *XMLMonitorScheme::GetNextProject()
{
    if (m_projectCursor + 1 >= m_projects.size()) {
        m_projectCursor = m_projects.size();
        return nullptr;
    }
    return m_projects[++m_projectCursor].get();
}
