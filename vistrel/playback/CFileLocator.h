// "Go to File": shows a file in the desktop's file manager, selected, through
// org.freedesktop.FileManager1.ShowItems on the session bus; where no file
// manager answers, the file's folder is opened with the desktop's handler.
// Nothing runs through a shell. Tests replace the road with setShower().
//
// GUI thread only.
#pragma once

#include <QString>

#include <functional>

class CFileLocator
{
public:
    using Shower = std::function<void(const QString &path)>;

    static void showFile(const QString &path);
    // Replaces the road (an empty function restores the desktop's).
    static void setShower(Shower shower);

private:
    static void showOnDesktop(const QString &path);
};
