// A monitor-scheme task: a layout of up to 64 windows, each cycling through
// its channels. Slot i holds the window of index i, or nothing.
#pragma once

#include "XMLWindow.h"

#include <array>
#include <memory>

class XMLTask
{
public:
    static const int kMaxWindows = 64;

    XMLTask(const char *taskName = nullptr, int windowCount = 0, int taskId = 0);
    virtual ~XMLTask() = default;

    // The window of the index, or null (also above 63).
    XMLWindow *GetWindow(int index) const;
    // -1 above 64; creates the missing windows below the new count.
    int SetWindowCount(int count);
    // -1 above 64; deletes the windows from the new count up and creates the
    // missing ones below it.
    int Resize(int count);
    // Takes ownership and puts the window into the slot of its index; -1 (and
    // the window deleted) for an index outside 0..63.
    int SetWindow(XMLWindow *window);
    void DeleteAllWindows();
    void CopyFrom(const XMLTask &other);
    XMLTask *Clone() const;
    void SetName(const char *taskName);

    char name[64] = {}; // NUL-terminated, at most 63 bytes
    int windows = 0; // the window count
    int id = 0;

private:
    std::array<std::unique_ptr<XMLWindow>, kMaxWindows> m_slots;
};
