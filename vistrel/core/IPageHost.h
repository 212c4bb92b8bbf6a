// What the program's core and its pages ask of the page factory, which lives
// in the program's shell above them (app/CFuncWidgetManager): the function
// pages by id, which live pages are open, the LAN search thread, and the
// device tools one area opens for another (the network detection and stream
// statistics dialogs of the log area, opened from the live page).
//
// GUI thread only.
#pragma once

class CSearchDeviceThread;
class QWidget;

class IPageHost
{
public:
    enum DeviceTool {
        NetDetectTool,
        StreamStatisticsTool,
    };

    // The factory when the shell made it, else null (never makes it).
    static IPageHost *Peek();
    // The factory, made by the shell's maker on first use.
    static IPageHost *Instance();

    // The page of an id, made on first use; null for an id without a page.
    virtual QWidget *getPage(int id) = 0;
    // The page when it was made already, else null (never makes it).
    virtual QWidget *existingPage(int id) const = 0;
    virtual bool isPageOpen(int index) const = 0;
    // The grid size of live page index 0-3 when it exists, else 0.
    virtual int realPlayWindowMode(int index) const = 0;
    virtual CSearchDeviceThread *searchDeviceThread() = 0;
    virtual int startSearchDevice(int waitTime, int mode) = 0;
    // Opens a device tool modally over parent for a device.
    virtual void openDeviceTool(DeviceTool tool, QWidget *parent, long device) = 0;

protected:
    using Maker = IPageHost *(*)();
    virtual ~IPageHost() = default;
    // The shell installs how the factory is made and which one is current.
    static void setMaker(Maker maker);
    static void setCurrent(IPageHost *host);
};
