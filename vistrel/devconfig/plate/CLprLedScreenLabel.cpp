/*
 * Draws two text lines and moves the wide ones by timer. setScreenText measures the lines and lays
 * out their rectangles, each tick shifts those rectangles, and painting only reads them. The timer
 * runs independently of the text, between startScroll and stopScroll.
 */
#include "CLprLedScreenLabel.h"

#include "core/CMainIni.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr int kTickMs = 50;
constexpr int kStep = 2;
constexpr int kReturnMargin = 10;
constexpr int kScreenPoints = 25;

} // namespace

CLprLedScreenLabel::CLprLedScreenLabel(QWidget *parent)
    : QLabel(parent)
{ }

CLprLedScreenLabel::~CLprLedScreenLabel()
{
    stopScroll();
}

int CLprLedScreenLabel::screenWidth(const QString &text) const
{
    const int points = CMainIni::getFontSize();
    if (points <= 0)
        return 0;
    // Text measuring 120 pixels at 10 points gives 120 * 25 / 10 = 300. This holds while the
    // label's own font has the configured size.
    return fontMetrics().horizontalAdvance(text) * kScreenPoints / points;
}

void CLprLedScreenLabel::setScreenText(const QString &first, const QString &second)
{
    m_first = first;
    m_second = second;
    m_firstWidth = screenWidth(first);
    m_secondWidth = screenWidth(second);
    const int half = height() / 2;
    m_firstRect = QRect(0, 0, width(), half);
    m_secondRect = QRect(0, half, width(), half);
}

void CLprLedScreenLabel::startScroll()
{
    // A second timer would overwrite the first id, leaving that timer impossible to stop here.
    if (m_timerId == 0)
        m_timerId = startTimer(kTickMs);
}

void CLprLedScreenLabel::stopScroll()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

QRect CLprLedScreenLabel::nextScrollRect(QRect rect, int textWidth) const
{
    if (width() >= textWidth)
        return rect;
    // With a label 200 wide and text 300 wide, left falls to -112; then 188 < 190 sends it back to
    // 0.
    const int left = rect.left() + textWidth < width() - kReturnMargin ? 0 : rect.left() - kStep;
    return QRect(left, rect.top(), textWidth, rect.height());
}

void CLprLedScreenLabel::timerEvent(QTimerEvent *event)
{
    update();
    m_firstRect = nextScrollRect(m_firstRect, m_firstWidth);
    m_secondRect = nextScrollRect(m_secondRect, m_secondWidth);
    QLabel::timerEvent(event);
}

void CLprLedScreenLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 255));
    QFont screenFont(QApplication::font().family(), kScreenPoints);
    screenFont.setBold(false);
    painter.setFont(screenFont);
    painter.setPen(QColor(255, 0, 0, 255));
    if (!m_first.isEmpty())
        painter.drawText(m_firstRect, Qt::AlignCenter, m_first);
    if (!m_second.isEmpty())
        painter.drawText(m_secondRect, Qt::AlignCenter, m_second);
}
