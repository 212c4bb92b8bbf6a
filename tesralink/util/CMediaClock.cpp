#include "CMediaClock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

// How much longer than its frames a step between two key frames may be and
// still count as the stream's own pause; a longer one, or one back, is the
// device's clock set anew.
const qint64 kLongestPause = 60;

} // namespace

void CMediaClock::Key(qint64 seconds, double rate)
{
    if (m_keySeen) {
        // The frames since the last key frame tell the step where the
        // device's clock was set back or forward meanwhile.
        const double frames = m_rate > 0 ? double(m_framesAfterKey) / m_rate : 0;
        const qint64 step = seconds - m_lastKey;
        m_span += step >= 0 && double(step) <= frames + double(kLongestPause) ? double(step) : frames;
        m_framesInSpan += m_framesAfterKey;
    }
    m_keySeen = true;
    m_lastKey = seconds;
    if (rate > 0)
        m_rate = rate;
    m_framesAfterKey = 1;
}

void CMediaClock::Frame()
{
    if (m_keySeen)
        ++m_framesAfterKey;
}

bool CMediaClock::Seconds(double *seconds) const
{
    if (!m_keySeen)
        return false;
    // Key frames carry their time to the whole second, so the span between
    // them is off by up to a second either way: where the frames between
    // them at the heads' rate agree with it that closely, they tell it to
    // the frame.
    double span = m_span;
    if (m_rate > 0) {
        const double byFrames = double(m_framesInSpan) / m_rate;
        if (std::abs(span - byFrames) < 1)
            span = byFrames;
    }
    // The rate the frames came at between the key frames, where their times
    // tell one; the heads' own rate where it is faster.
    const double seen = span > 0 ? double(m_framesInSpan) / span : 0;
    const double rate = std::max(m_rate, seen);
    const double length = span + (rate > 0 ? double(m_framesAfterKey) / rate : 0);
    if (length <= 0)
        return false;
    if (seconds)
        *seconds = length;
    return true;
}

uint32_t CMediaClock::EndAfter(uint32_t begin, double seconds)
{
    // Compared as doubles first: a length past the row's range (or none at
    // all) is never converted to an integer it does not fit.
    const double room = double(UINT32_MAX - begin);
    if (!(seconds > 0))
        return begin;
    const double whole = std::ceil(seconds);
    return whole >= room ? UINT32_MAX : begin + uint32_t(whole);
}

bool CMediaClock::SecondsOf(const privateframe::FrameTime &time, qint64 *seconds)
{
    const QDate day(time.year, time.month, time.day);
    const QTime clock(time.hour, time.minute, time.second);
    if (!day.isValid() || !clock.isValid())
        return false;
    *seconds = QDateTime(day, clock, QTimeZone::utc()).toSecsSinceEpoch();
    return true;
}
