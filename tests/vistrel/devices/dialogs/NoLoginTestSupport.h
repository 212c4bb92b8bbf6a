// The dialogs that reach a device without a log-in, offscreen against the
// real library: answers are scripted through the facade's event callback.
// Every request also goes out for real, to a loopback port nothing listens
// on, so the library answers it with a failure; that answer is queued and
// only arrives once the test lets events run, after the scripted one. Each
// helper waits for it, so it never meets a later request.
#pragma once

#include "DialogTestSupport.h"

#include <QSignalSpy>
#include <QTcpServer>

class NoLoginDialogTest : public DeviceDialogTest
{
protected:
    // A loopback port that refuses connections.
    static int ClosedPort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }

    // A device's answer to the outstanding write of command 358, then the
    // library's own answer to the same request.
    void AnswerWrite(int result)
    {
        QSignalSpy saved(facade, &CGlobalLogic::deviceConfigSaved);
        raise(4, 1, -1, -1, 358, result);
        WaitFor(saved, 2);
    }

    // A device's answer to the outstanding read of command 357 (the answer
    // buffer already filled), then the library's own answer.
    void AnswerRead(const void *record, int result)
    {
        QSignalSpy read(facade, &CGlobalLogic::deviceConfigUpdated);
        raise(4, 0, -1, -1, 357, reinterpret_cast<intptr_t>(record), 88, result);
        WaitFor(read, 2);
    }

    static void WaitFor(QSignalSpy &spy, int count)
    {
        for (int i = 0; i < 100 && spy.count() < count; ++i)
            spy.wait(100);
        ASSERT_GE(spy.count(), count) << "the library did not answer";
    }
};
