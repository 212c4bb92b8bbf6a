// Three read-outs that refresh every 800 ms: the CPU share of this process,
// the CPU share of the machine and the memory (resident set) of this
// process; high values turn red. The live-view page also asks
// processMemoryMB before it opens a video.
//
// The figures come from /proc/self and /proc/stat through a source object;
// tests give their own. A sample that cannot be taken, or that covers no
// time, leaves the labels as they are.
#pragma once

#include <QWidget>

#include <memory>

class QLabel;

class CSystemState : public QWidget
{
    Q_OBJECT

public:
    // Where the figures come from.
    class Source
    {
    public:
        virtual ~Source() = default;
        // Monotonic milliseconds.
        virtual quint32 tickMs() = 0;
        virtual int processorCount() = 0;
        // User plus system time of this process in milliseconds.
        virtual bool processCpuMs(quint64 *ms) = 0;
        // The machine's idle, kernel (idle included) and user times, in any
        // one unit.
        virtual bool systemTimes(quint64 *idle, quint64 *kernel, quint64 *user) = 0;
        // Resident bytes of this process.
        virtual bool workingSet(quint64 *bytes) = 0;
    };

    // A null source reads this process and machine.
    explicit CSystemState(QWidget *parent = nullptr, std::unique_ptr<Source> source = nullptr);
    ~CSystemState() override;

    // Resident memory of this process in whole megabytes; 0 when unknown.
    static quint64 processMemoryMB();
    static std::unique_ptr<Source> systemSource();

    // One refresh, as the timer does it.
    void refresh();

    QLabel *processCpuLabel() const { return m_processCpu; }
    QLabel *systemCpuLabel() const { return m_systemCpu; }
    QLabel *memoryLabel() const { return m_memory; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void updateProcessCpu();
    void updateSystemCpu();
    void updateMemory();

    std::unique_ptr<Source> m_source;
    QLabel *m_processCpu = nullptr;
    QLabel *m_systemCpu = nullptr;
    QLabel *m_memory = nullptr;
    int m_timer = 0;
    quint32 m_lastTick = 0;
    quint64 m_lastProcessCpu = 0;
    quint64 m_lastIdle = 0;
    quint64 m_lastKernel = 0;
    quint64 m_lastUser = 0;
};
