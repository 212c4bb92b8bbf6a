// A thread that keeps one live video open for alarm display: once a second it
// reads the alarm window count from the application's config.ini and acts on
// the pending request, which names a device by its serial number (or a
// second text) with user name and password, a channel (counted from 1) and a
// window. It logs the device in through the maker's adapter and shows the
// channel in a live session. Every report is event (3, 17) with the window
// count as third value.
//
// A log-in it gives up (close, or the thread ending) is logged out.
// Nothing in the library starts it or fills its request yet.
#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <memory>

class CRealPlaySession;

class CVideoDealProcess : public QThread
{
public:
    struct Request
    {
        enum State { NOTHING = 0, CLOSE = 2 }; // any other value opens
        int state = NOTHING;
        int source = 0; // 0 the first device text (serial number), else the second
        int streamType = 0;
        int channel = 0; // counted from 1
        int window = 0;
        QString deviceText[2];
        QString userName;
        QString password;
    };

    CVideoDealProcess();
    ~CVideoDealProcess() override;
    CVideoDealProcess(const CVideoDealProcess &) = delete;
    CVideoDealProcess &operator=(const CVideoDealProcess &) = delete;

    void StartThread();
    // Waits for the thread without a time limit.
    void StopThread();
    void SetRequest(const Request &request);
    // One round of the thread: the window count, then the request.
    void Poll();

    int WindowCount() const { return m_windowCount; }
    int LoginHandle() const { return m_loginHandle; }
    int CurrentWindow() const { return m_currentWindow; }

protected:
    void run() override;

private:
    void HandleRequest(const Request &request);
    void CloseCurrent();
    void LogOut();
    void Report();

    int m_windowCount = 4;
    mutable QMutex m_mutex; // the request and the running flag
    QWaitCondition m_wake;
    Request m_request;
    std::unique_ptr<CRealPlaySession> m_session;
    int m_loginHandle = 0;
    int m_currentChannel = 0;
    int m_currentWindow = 0;
    QString m_currentText[2];
    int m_requestedWindow = 0;
    bool m_running = false;
    bool m_busy = false;
};
