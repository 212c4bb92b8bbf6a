// The tour runner the facade starts and stops for the live pages. The live
// view sets its own runner; until it does, the facade drives the library's
// tour scheduler.
#pragma once

class ITourRunner
{
public:
    virtual ~ITourRunner() = default;
    // Stops a running tour first, then runs the projects of `group` (-1: all
    // groups) on the live page whose first window is `windowBase`.
    virtual void start(int windowBase, int group) = 0;
    // Ends a running tour; with closeAll (or GUI/CloseAllTourVideo) the live
    // windows are stopped as well.
    virtual void stop(bool closeAll) = 0;
    virtual bool isRunning() const = 0;
};
