// One timed run of a monitor-scheme task inside a project.
#pragma once

class XMLItemTask
{
public:
    XMLItemTask(int taskId = 0, int begin = 0, int end = 0)
        : id(taskId)
        , beginTime(begin)
        , endTime(end)
    { }
    virtual ~XMLItemTask() = default;

    int id; // the id of a task
    int beginTime;
    int endTime;
};
