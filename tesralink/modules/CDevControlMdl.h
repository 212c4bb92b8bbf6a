// The device-control module: talk, reboot, clock and log clearing, one
// device-control session per device, kept until the module goes.
// A module thread under the router; its handlers run on its own thread, so
// the requests of all devices run one after the other.
#pragma once

#include "CProcessBase.h"

#include <QMutex>
#include <QString>

#include <map>
#include <memory>

class CDevControlSession;

class CDevControlMdl : public CProcessBase
{
public:
    explicit CDevControlMdl(CProcessBase *parent);
    ~CDevControlMdl() override;

    // Number of sessions kept (one per device asked for).
    size_t SessionCount() const;

protected:
    int OnRequest(const LogicQueueMsg &message) override;
    int OnNotify(const LogicQueueMsg &message) override;
    int OnAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &request) override;

private:
    // The device's session, created on first use; null only when it cannot be made.
    CDevControlSession *Session(int deviceId);

    int HandleOpenTalk(const LogicQueueMsg &message);
    int HandleStopTalk(const LogicQueueMsg &message, bool report);
    // Reboot, clock and log: the session's result as notification `notifyId`.
    int HandleDeviceCommand(const LogicQueueMsg &message, int notifyId);
    // Answers a request itself when its result is 0 (the base answers the others).
    void AnswerZero(const LogicQueueMsg &request);
    void NotifyDispatcher(int id, int deviceId, int result);

    mutable QMutex m_sessionMutex;
    std::map<QString, std::unique_ptr<CDevControlSession>> m_sessions;
};
