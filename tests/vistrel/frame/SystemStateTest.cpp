// The state read-outs on samples the test gives.
#include "core/CMainIni.h"
#include "core/CSystemState.h"

#include "CTestHost.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// The values the fake source hands out. Times are running totals, as a system reports them, so a
// share comes from the difference between two refreshes.
struct Samples
{
    quint32 tick = 0;
    int processors = 1;
    bool processOk = true;
    quint64 processMs = 0;
    bool systemOk = true;
    quint64 idle = 0;
    quint64 kernel = 0;
    quint64 user = 0;
    bool memoryOk = true;
    quint64 bytes = 0;
};

class CFakeSource : public CSystemState::Source
{
public:
    explicit CFakeSource(Samples *samples)
        : m_samples(samples)
    { }
    quint32 tickMs() override { return m_samples->tick; }
    int processorCount() override { return m_samples->processors; }
    bool processCpuMs(quint64 *ms) override
    {
        *ms = m_samples->processMs;
        // The value is written even when the read is reported as failed, so only the returned flag
        // tells the reader to ignore it.
        return m_samples->processOk;
    }
    bool systemTimes(quint64 *idle, quint64 *kernel, quint64 *user) override
    {
        *idle = m_samples->idle;
        *kernel = m_samples->kernel;
        *user = m_samples->user;
        return m_samples->systemOk;
    }
    bool workingSet(quint64 *bytes) override
    {
        *bytes = m_samples->bytes;
        return m_samples->memoryOk;
    }

private:
    // Not owned: the samples have to outlive the source.
    Samples *m_samples;
};

bool isRed(QLabel *label)
{
    return label->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
}

class SystemState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Labels are widgets and need the application object first.
        EnsureTestApplication();
        state = std::make_unique<CSystemState>(nullptr, std::make_unique<CFakeSource>(&s));
    }

    // The next sample: `ms` of own CPU in `elapsed` ms; machine busy and idle deltas.
    void step(quint32 elapsed, qint64 cpuMs, qint64 busy, qint64 idle)
    {
        s.tick += elapsed;
        // A negative cpuMs wraps in the cast, and the unsigned addition then takes it off the
        // total.
        s.processMs += quint64(cpuMs);
        s.kernel += quint64(busy + idle);
        s.idle += quint64(idle);
        state->refresh();
    }

    // Declared before state, so it is destroyed after the source that points to it.
    Samples s;
    std::unique_ptr<CSystemState> state;
};

} // namespace

TEST_F(SystemState, SharesAndTheirColours)
{
    // The share is CPU time over elapsed time times processors: 1600 / (800 * 4) is 50%. Red
    // starts at 90, and 500 ms within 100 ms would be 500%.
    const struct
    {
        quint32 elapsed;
        qint64 cpu;
        int processors;
        const char *text;
        bool red;
    } own[] = {
        { 1000, 900, 1, "   90%", true },
        { 1000, 890, 1, "   89%", false },
        { 800, 1600, 4, "   50%", false },
        // Above 100: shown as 0.
        { 100, 500, 1, "   0%", false },
    };
    for (const auto &c : own) {
        s.processors = c.processors;
        step(c.elapsed, c.cpu, 10, 10);
        EXPECT_EQ(state->processCpuLabel()->text(), QString::fromLatin1(c.text)) << c.cpu;
        EXPECT_EQ(isRed(state->processCpuLabel()), c.red) << c.cpu;
    }

    step(800, 0, 900, 100);
    EXPECT_EQ(state->systemCpuLabel()->text(), QStringLiteral("   90%"));
    EXPECT_TRUE(isRed(state->systemCpuLabel()));
    // The label also has to lose its red again once the share drops.
    step(800, 0, 300, 700);
    EXPECT_EQ(state->systemCpuLabel()->text(), QStringLiteral("   30%"));
    EXPECT_FALSE(isRed(state->systemCpuLabel()));
}

TEST_F(SystemState, ImpossibleSamplesLeaveTheLabels)
{
    // Sets both labels to a known 50%, so that any sample wrongly accepted below would change the
    // text.
    step(1000, 500, 500, 500);
    ASSERT_EQ(state->processCpuLabel()->text(), QStringLiteral("   50%"));
    ASSERT_EQ(state->systemCpuLabel()->text(), QStringLiteral("   50%"));

    // Own CPU time going back (a negative share), and no elapsed time.
    step(1000, -100, 500, 500);
    EXPECT_EQ(state->processCpuLabel()->text(), QStringLiteral("   50%"));
    step(0, 100, 500, 500);
    EXPECT_EQ(state->processCpuLabel()->text(), QStringLiteral("   50%"));
    // Machine: idle grew more than kernel plus user (negative), idle went
    // back (over 100), no time at all.
    s.kernel += 100;
    // The total grows by 100 and idle by 500: (100 - 500) / 100 is -400%.
    s.idle += 500;
    state->refresh();
    EXPECT_EQ(state->systemCpuLabel()->text(), QStringLiteral("   50%"));
    s.kernel += 100;
    // Idle falls by 50 while the total grows by 100, which gives 150%.
    s.idle -= 50;
    state->refresh();
    EXPECT_EQ(state->systemCpuLabel()->text(), QStringLiteral("   50%"));
    // Nothing has changed since the last refresh, so the total to divide by is zero.
    state->refresh();
    EXPECT_EQ(state->systemCpuLabel()->text(), QStringLiteral("   50%"));
    // Failing reads.
    s.processOk = false;
    s.systemOk = false;
    // These samples would show 90% on both labels if the failed flags were ignored.
    step(1000, 900, 900, 100);
    EXPECT_EQ(state->processCpuLabel()->text(), QStringLiteral("   50%"));
    EXPECT_EQ(state->systemCpuLabel()->text(), QStringLiteral("   50%"));
}

TEST_F(SystemState, MemoryTurnsRedFrom1024MB)
{
    s.bytes = quint64(1024) << 20;
    state->refresh();
    EXPECT_EQ(state->memoryLabel()->text(), QStringLiteral("   1024MB"));
    EXPECT_TRUE(isRed(state->memoryLabel()));
    // One byte less: whole megabytes are rounded down, so the text is 1023 and the red goes.
    s.bytes = (quint64(1024) << 20) - 1;
    state->refresh();
    EXPECT_EQ(state->memoryLabel()->text(), QStringLiteral("   1023MB"));
    EXPECT_FALSE(isRed(state->memoryLabel()));
    // Unlike the CPU labels, which keep their last text, a failed memory read empties the label.
    s.memoryOk = false;
    state->refresh();
    EXPECT_TRUE(state->memoryLabel()->text().isEmpty());
}

TEST_F(SystemState, OwnProcessFigures)
{
    // This process, by /proc/self: a test program uses some memory.
    EXPECT_GT(CSystemState::processMemoryMB(), 0u);
    auto source = CSystemState::systemSource();
    quint64 ms = 0;
    quint64 idle = 0, kernel = 0, user = 0;
    EXPECT_TRUE(source->processCpuMs(&ms));
    // Fatal, because the comparison below means nothing if the read failed.
    ASSERT_TRUE(source->systemTimes(&idle, &kernel, &user));
    // Holds for the real source only if its kernel figure includes idle time, as the fake samples
    // do.
    EXPECT_GE(kernel, idle);
}
