// What the tour runner needs of the rest of the program, called from the
// runner's own thread (closeAllTourVideo and stopPreviewByWnd also from the
// thread that stops a tour). Every call must be safe from any thread and
// must never wait for the GUI thread: stop() on the GUI thread waits for
// the runner.
#pragma once

struct Tesra_ProjectInfo;

class ITourHost
{
public:
    virtual ~ITourHost() = default;
    // The first tour project after TourIndex `after` of `group` (-1: any),
    // in ascending TourIndex: 1 and the record, else 0 or less.
    virtual int findProjectAfter(int after, int group, Tesra_ProjectInfo *project) = 0;
    // Whether the window is in the list of open play windows.
    virtual bool isWindowOpen(int window) = 0;
    virtual void startPreview(long device, int channel, int window, int stream) = 0;
    virtual void stopPreviewByWnd(int window) = 0;
    // Tells the touring page the layout of the project shown next.
    virtual void changeWindowMode(int mode) = 0;
    // 0 when the channel cannot be played.
    virtual int isChannelAvailable(long device, int channel) = 0;
    // GUI/CloseAllTourVideo.
    virtual bool closeAllTourVideo() = 0;
    // Called on the thread that starts a tour, before the runner's thread runs.
    virtual void tourStarting() { }
};
