// The LAN search of the device manager on its own thread: run() hands the
// wait time, the include-added flag and the search mode to the facade's
// searchDevice and reports the search's start and end around it.
//
// One search at a time: a start while one runs is refused by the page factory.
// The search itself can be replaced (tests, and hosts without the library);
// the replacement runs on the search thread. The destructor waits for a
// running search, which the library ends after its time-out.
#pragma once

#include <QThread>

#include <functional>

class CSearchDeviceThread : public QThread
{
    Q_OBJECT

public:
    using SearchFunction = std::function<void(int waitTime, bool includeAdded, int mode)>;

    explicit CSearchDeviceThread(QObject *parent = nullptr);
    // Waits for a running search before the object goes; never terminates it.
    ~CSearchDeviceThread() override;

    // Milliseconds the search listens for answers.
    void setWaitTime(int milliseconds) { m_waitTime = milliseconds; }
    int waitTime() const { return m_waitTime; }
    void setIncludeAdded(bool include) { m_includeAdded = include; }
    bool includeAdded() const { return m_includeAdded; }
    void setSearchMode(int mode) { m_mode = mode; }
    int searchMode() const { return m_mode; }

    // An empty function restores the facade's search.
    static void setSearchFunction(SearchFunction function);

Q_SIGNALS:
    void searchStateChanged(bool searching);
    void searchStarted();
    void searchEnded();

protected:
    void run() override;

private:
    int m_waitTime = 5000;
    bool m_includeAdded = false;
    int m_mode = 0;
};
