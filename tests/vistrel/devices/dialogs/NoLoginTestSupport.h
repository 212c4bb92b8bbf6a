// The dialogs that reach a device without a log-in, offscreen against the
// real library, with their requests kept from it: each request is recorded
// here, and the device's answer is scripted through the facade's event
// callback as the library raises it.
#pragma once

#include "DialogTestSupport.h"
#include "devices/dialogs/NoLoginRequest.h"

#include <vector>

class NoLoginDialogTest : public DeviceDialogTest
{
protected:
    struct Sent
    {
        long device;
        int command;
        Tesra_ConfigWithoutLoginInfo *record;
    };

    void SetUp() override
    {
        DeviceDialogTest::SetUp();
        NoLoginRequest::setSender([this](long device, int command, Tesra_ConfigWithoutLoginInfo *record) {
            sent.push_back({ device, command, record });
            return 1;
        });
    }
    void TearDown() override
    {
        NoLoginRequest::setSender(nullptr);
        DeviceDialogTest::TearDown();
    }

    // A device's answer to a write of command 358.
    void AnswerWrite(int result) { raise(4, 1, -1, -1, 358, result); }

    // A device's answer to a read of command 357 (the answer buffer already
    // filled): the event names the request record.
    void AnswerRead(const void *record, int result)
    {
        raise(4, 0, -1, -1, 357, reinterpret_cast<intptr_t>(record), int(sizeof(Tesra_ConfigWithoutLoginInfo)), result);
    }

    std::vector<Sent> sent;
};
