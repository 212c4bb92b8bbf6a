// The tour runner's host in the program: projects, windows and previews
// through the facade, the play-window list of the shared play state, and
// channel availability from a cache the GUI thread keeps up to date from
// the device models. Made on the GUI thread. Once the facade is gone every
// call does nothing.
#pragma once

#include "ITourHost.h"

#include <memory>

class CTourChannelCache;

class CTourFacadeHost : public ITourHost
{
public:
    CTourFacadeHost();
    ~CTourFacadeHost() override;

    int findProjectAfter(int after, int group, Tesra_ProjectInfo *project) override;
    bool isWindowOpen(int window) override;
    void startPreview(long device, int channel, int window, int stream) override;
    void stopPreviewByWnd(int window) override;
    void changeWindowMode(int mode) override;
    int isChannelAvailable(long device, int channel) override;
    bool closeAllTourVideo() override;
    void tourStarting() override;

private:
    std::unique_ptr<CTourChannelCache> m_channels;
};
