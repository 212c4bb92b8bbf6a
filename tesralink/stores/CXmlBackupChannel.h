// One channel of the backup settings.
#pragma once

#include "XmlHelpers.h"

class CXmlBackupChannel
{
public:
    CXmlBackupChannel(int devId, int channelNo, const char *name, int channelType)
        : channeltype(channelType)
        , DevID(devId)
        , ChannelNo(channelNo)
    {
        xmlCopyText(Name, sizeof(Name), name);
    }
    virtual ~CXmlBackupChannel() = default;

    int channeltype;
    int DevID;
    int ChannelNo;
    char Name[36]; // NUL-terminated, at most 35 bytes
};
