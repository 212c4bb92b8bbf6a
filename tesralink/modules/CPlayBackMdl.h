// The playback module: record search, playback and downloads.
// A module thread under the router; its handlers run on its own thread.
#pragma once

#include "CProcessBase.h"

class CPlayBackMdl : public CProcessBase
{
public:
    explicit CPlayBackMdl(CProcessBase *parent);
    ~CPlayBackMdl() override;
};
