/*
 * Repeats one timer and turns each of its ticks into picture requests. onAutoCapture replaces the
 * timer, timerEvent lets its own ticks through, and captureAll walks a copy of the play-window
 * list and asks the facade for a bitmap per entry. picturePath writes the names that
 * isAutoCapturePath later recognises, so the two must change together.
 */
#include "CAutoCapture.h"

#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "RecordText.h"

#include <QRegularExpression>
#include <QTimerEvent>

CAutoCapture *CAutoCapture::s_instance = nullptr;

CAutoCapture *CAutoCapture::Instance()
{
    if (!s_instance)
        s_instance = new CAutoCapture;
    return s_instance;
}

void CAutoCapture::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CAutoCapture::CAutoCapture()
    : QObject(nullptr)
    , m_clock([] { return QDateTime::currentDateTime(); })
{ }

CAutoCapture::~CAutoCapture()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
}

int CAutoCapture::timerId() const
{
    return m_timerId;
}

int CAutoCapture::intervalSeconds() const
{
    // m_seconds keeps its last value after a stop, so the timer identifier decides whether it
    // counts.
    return m_timerId == -1 ? 0 : m_seconds;
}

void CAutoCapture::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

QString CAutoCapture::safeName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        // One character replaces one character, so the length stays the same: "a/b:c" becomes
        // "a_b_c".
        const bool bad = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c);
        safe.append(bad ? QChar('_') : c);
    }
    return safe;
}

QString CAutoCapture::picturePath(const QString &folder, const QString &deviceName, int channel, const QDateTime &time)
{
    // The strings go in with a single arg call, so a "%1" inside a device name is not expanded
    // again. Channels count from 0 and folders from 1: channel 0 of "Gate" lands in "Gate_1".
    return QStringLiteral("%1/%2_%3/%4_auto.bmp")
        .arg(folder, safeName(deviceName), QString::number(channel + 1),
            time.toString(QStringLiteral("yyyyMMddhhmmsszzz")));
}

bool CAutoCapture::isAutoCapturePath(const QString &path)
{
    // The 17 digits are eight for the date, six for the time and three for milliseconds.
    static const QRegularExpression pattern(QStringLiteral("(^|[/\\\\])\\d{17}_auto\\.bmp$"));
    return pattern.match(path).hasMatch();
}

void CAutoCapture::onAutoCapture(bool enable, int seconds)
{
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
    if (!enable)
        return;
    // A timer of 0 ms would capture every window on every pass of the event loop.
    m_seconds = seconds < 1 ? kDefaultSeconds : seconds;
    m_timerId = startTimer(m_seconds * 1000);
}

void CAutoCapture::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || m_timerId == -1)
        return;
    captureAll();
}

void CAutoCapture::captureAll()
{
    const QList<PlayWindowInfo> windows = CGlobalData::Instance()->getPlayWindows();
    if (windows.isEmpty())
        return;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    const QString folder = facade->getCapturePath();
    for (const PlayWindowInfo &entry : windows) {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        QString name;
        // If the device cannot be read, the name stays empty and channel 0 goes to the folder
        // "_1".
        if (facade->getDeviceInfo(entry.device, &info) > 0)
            name = RecordText::text(info.Name, sizeof info.Name);
        facade->captureByWnd(entry.window, 0, picturePath(folder, name, entry.channel, m_clock()));
    }
}
