/*
 * Samples processor and memory use on a timer and shows the results in three labels. The
 * constructor stores the first tick and machine times as a baseline; after that the timer calls
 * refresh, and each processor update subtracts the stored sample from the new one and shows the
 * difference as a percentage. The figures come through a Source, by default one that reads /proc,
 * so the arithmetic can be driven with chosen numbers.
 */
#include "CSystemState.h"

#include "CAppVersionInfo.h"
#include "CMainIni.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QTimerEvent>

#include <ctime>
#include <unistd.h>

namespace {

constexpr int kPeriodMs = 800;
// 1 GiB; from this size on the memory label is red.
constexpr quint64 kRedMemoryBytes = quint64(1) << 30;

class ProcSource : public CSystemState::Source
{
public:
    quint32 tickMs() override
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Cutting to 32 bits makes the value wrap about every 49.7 days; updateProcessCpu
        // subtracts unsigned, which copes with that.
        return static_cast<quint32>(quint64(now.tv_sec) * 1000 + quint64(now.tv_nsec) / 1000000);
    }

    int processorCount() override
    {
        const long count = sysconf(_SC_NPROCESSORS_ONLN);
        // sysconf returns -1 on failure; 1 keeps the count usable as a divisor.
        return count > 0 ? int(count) : 1;
    }

    bool processCpuMs(quint64 *ms) override
    {
        QFile file(QStringLiteral("/proc/self/stat"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = file.readAll();
        // The command name may hold blanks: the fields follow its last ')'.
        const int end = text.lastIndexOf(')');
        if (end < 0)
            return false;
        // Skipping the bracket and the blank puts field 3 at index 0, so field n is at index n -
        // 3: 14 and 15 are at 11 and 12, and 13 entries are needed.
        const QList<QByteArray> fields = text.mid(end + 2).split(' ');
        // utime and stime are fields 14 and 15; 3 is the first after ')'.
        if (fields.size() < 13)
            return false;
        // The times are in clock ticks. At 100 ticks per second, 250 ticks give 250 * 1000 / 100 =
        // 2500 ms; multiplying first keeps the fraction of a second.
        const long hz = sysconf(_SC_CLK_TCK);
        if (hz <= 0)
            return false;
        *ms = (fields.at(11).toULongLong() + fields.at(12).toULongLong()) * 1000 / quint64(hz);
        return true;
    }

    bool systemTimes(quint64 *idle, quint64 *kernel, quint64 *user) override
    {
        QFile file(QStringLiteral("/proc/stat"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // The first line sums up all processors. simplified() folds the double blank after "cpu",
        // which would otherwise produce an empty field and shift the rest.
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() < 8 || fields.at(0) != "cpu")
            return false;
        // Waiting for I/O counts as idle, and idle is added into kernel as the interface demands,
        // so kernel plus user is the total time.
        quint64 values[7];
        for (int i = 0; i < 7; ++i)
            values[i] = fields.at(i + 1).toULongLong();
        // user nice system idle iowait irq softirq
        *user = values[0] + values[1];
        *idle = values[3] + values[4];
        *kernel = values[2] + values[5] + values[6] + *idle;
        return true;
    }

    bool workingSet(quint64 *bytes) override
    {
        QFile file(QStringLiteral("/proc/self/statm"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        if (fields.size() < 2)
            return false;
        bool ok = false;
        // The second field is the resident size in pages; the first is the whole virtual size.
        const quint64 pages = fields.at(1).toULongLong(&ok);
        if (!ok)
            return false;
        *bytes = pages * quint64(sysconf(_SC_PAGESIZE));
        return true;
    }
};

// Created without a parent: adding the label to the widget's layout gives it one, which then owns
// it. The height must already be scaled.
QLabel *makeLabel(const QString &text, int height)
{
    auto *label = new QLabel(text);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    label->setFixedHeight(height);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

// Sets the colour on each call, so a label that was red turns black again once the value drops.
void setValue(QLabel *label, const QString &text, bool red)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, red ? QColor(255, 0, 0) : QColor(Qt::black));
    label->setPalette(palette);
    label->setText(text);
}

} // namespace

std::unique_ptr<CSystemState::Source> CSystemState::systemSource()
{
    return std::make_unique<ProcSource>();
}

CSystemState::CSystemState(QWidget *parent, std::unique_ptr<Source> source)
    : QWidget(parent)
    , m_source(source ? std::move(source) : systemSource())
{
    // With a scale of 1.5 the widget is 345 x 105 and each row 27 high.
    const double scale = CMainIni::getScale();
    setFixedSize(int(230 * scale), int(70 * scale));
    const int height = int(18 * scale);
    m_processCpu = makeLabel(QString(), height);
    m_systemCpu = makeLabel(QString(), height);
    m_memory = makeLabel(QString(), height);

    const AppVersionRecord version = CAppVersionInfo().versionInfo();
    auto *layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->addWidget(makeLabel(version.appName + QLatin1Char(' ') + tr("CPU State: "), height), 0, 0);
    layout->addWidget(m_processCpu, 0, 1);
    layout->addWidget(makeLabel(tr("ALL CPU State: "), height), 1, 0);
    layout->addWidget(m_systemCpu, 1, 1);
    layout->addWidget(makeLabel(tr("Memory State: "), height), 2, 0);
    layout->addWidget(m_memory, 2, 1);

    m_lastTick = m_source->tickMs();
    // If this read fails, the zero baseline makes the first successful update show the average
    // since boot.
    if (!m_source->systemTimes(&m_lastIdle, &m_lastKernel, &m_lastUser))
        m_lastIdle = m_lastKernel = m_lastUser = 0;
    m_timer = startTimer(kPeriodMs);
}

CSystemState::~CSystemState()
{
    if (m_timer)
        killTimer(m_timer);
}

quint64 CSystemState::processMemoryMB()
{
    quint64 bytes = 0;
    // Uses a source of its own, so it needs no widget and ignores a source given to one.
    return ProcSource().workingSet(&bytes) ? bytes >> 20 : 0;
}

void CSystemState::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer)
        refresh();
    else
        QWidget::timerEvent(event);
}

void CSystemState::refresh()
{
    updateProcessCpu();
    updateSystemCpu();
    updateMemory();
}

void CSystemState::updateProcessCpu()
{
    const int processors = qMax(1, m_source->processorCount());
    const quint32 now = m_source->tickMs();
    // Unsigned subtraction survives the wrap: from 4294967000 to 504 it still gives 800.
    const quint32 elapsed = now - m_lastTick;
    m_lastTick = now;
    quint64 cpuMs = 0;
    if (!m_source->processCpuMs(&cpuMs))
        return;
    const quint64 last = m_lastProcessCpu;
    m_lastProcessCpu = cpuMs;
    // No time between two samples: nothing to measure.
    if (elapsed == 0)
        return;
    // Relative to all processors: 1600 ms of processor time in 800 ms on 4 processors is 200 / 4 =
    // 50%. The signed casts turn a falling counter into a negative share, not a huge one.
    qint64 share = (qint64(cpuMs) - qint64(last)) * 100 / qint64(elapsed) / processors;
    if (share > 100)
        share = 0;
    if (share < 0)
        return;
    setValue(m_processCpu, QStringLiteral("   %1%").arg(share), share >= 90);
}

void CSystemState::updateSystemCpu()
{
    quint64 idle = 0;
    quint64 kernel = 0;
    quint64 user = 0;
    if (!m_source->systemTimes(&idle, &kernel, &user))
        return;
    const qint64 dIdle = qint64(idle - m_lastIdle);
    const qint64 dKernel = qint64(kernel - m_lastKernel);
    const qint64 dUser = qint64(user - m_lastUser);
    // Stored before the checks below, so a sample that is rejected still serves as the baseline
    // for the next.
    m_lastIdle = idle;
    m_lastKernel = kernel;
    m_lastUser = user;
    if (dKernel + dUser == 0)
        return;
    // Kernel already contains idle, so idle is taken off once: idle 60, kernel 70 and user 30 give
    // (70 + 30 - 60) * 100 / 100 = 40%.
    const qint64 share = (dKernel + dUser - dIdle) * 100 / (dKernel + dUser);
    if (share > 100 || share < 0)
        return;
    setValue(m_systemCpu, QStringLiteral("   %1%").arg(share), share >= 90);
}

void CSystemState::updateMemory()
{
    quint64 bytes = 0;
    if (!m_source->workingSet(&bytes)) {
        // Unlike the processor rows, which keep their last text, a failed read empties this one.
        m_memory->setText(QString());
        return;
    }
    // The shift rounds down: one byte short of 1 GiB shows 1023MB in black, and the next byte
    // makes it 1024MB in red.
    setValue(m_memory, QStringLiteral("   %1MB").arg(bytes >> 20), bytes >= kRedMemoryBytes);
}
