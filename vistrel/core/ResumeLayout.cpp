#include "ResumeLayout.h"

#include "CGlobalData.h"
#include "CGlobalLogic.h"

void resumeConnectedDevices()
{
    CGlobalData *data = CGlobalData::Instance();
    if (!data->isResumePreview())
        return;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    for (const Tesra_DeviceGroupInfo &group : facade->readGroups()) {
        for (const Tesra_DeviceInfo &device : facade->readGroupDevices(group.ID)) {
            if (device.LoginHandle <= 0)
                continue;
            const int channels = device.AnalogChan + device.DigitalChan;
            for (int c = 0; c < channels; ++c) {
                int window = -1;
                int stream = -1;
                if (!data->takeResumeWindow(device.DeviceID, c, &window, &stream))
                    continue;
                if (!facade->isWindowPlaying(window))
                    facade->startPreview(device.DeviceID, c, window, stream);
            }
        }
    }
}
