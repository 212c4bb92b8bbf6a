// A thread that runs one stored callback once with its user value and ends.
// The callback holds its own loop and its own stop test; owners stop it
// through that flag before they destroy the thread object. It runs no event
// loop: quit() and exit() mean nothing to it.
#pragma once

#include <QThread>

#include <atomic>

typedef void (*MyThreadCallback)(void *user);

class CMyThread : public QThread
{
public:
    explicit CMyThread(QObject *parent = nullptr);
    ~CMyThread() override;

    void SetCallback(MyThreadCallback callback, void *user);
    static void sleepMs(int ms);

protected:
    void run() override;

private:
    std::atomic<MyThreadCallback> m_callback { nullptr };
    std::atomic<void *> m_user { nullptr };
};
