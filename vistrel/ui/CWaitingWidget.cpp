/*
 * Runs a one-second countdown beside a message and ends it by timeout or by the button. The
 * constructor builds and sizes the dialog but starts no timer; startCountdown() reloads the
 * counter from m_seconds, and timerEvent() takes one off per tick. m_timerId ties the methods
 * together: 0 means idle, so whatever kills the timer also clears or replaces the id.
 */
#include "CWaitingWidget.h"

#include "ScaledPixels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimerEvent>
#include <QToolButton>

#include <algorithm>

CWaitingWidget::CWaitingWidget(int seconds, const QString &message, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_seconds(seconds)
    , m_counter(seconds)
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    m_labelTimer = new QLabel(QStringLiteral("10(s)"), this);
    m_labelTimer->setObjectName(QStringLiteral("labelTimer"));
    m_labelTimer->setMaximumWidth(scaledPixels(90));
    grid->addWidget(m_labelTimer, 0, 2);
    m_labelContent = new QLabel(this);
    m_labelContent->setObjectName(QStringLiteral("labelContent"));
    m_labelContent->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_labelContent->setWordWrap(true);
    m_labelContent->setTextFormat(Qt::PlainText);
    grid->addWidget(m_labelContent, 0, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(6);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_cancel->setMinimumSize(80, 25);
    m_cancel->setText(tr("Cancel"));
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 1, 0, 1, 3);
    resize(478, 68);
    setWindowTitle(QString());

    setObjectName(QStringLiteral("CWaitingWidget"));
    setFixedSize(scaledPixels(500), scaledPixels(80));
    m_labelContent->setText(message);
    m_labelContent->setFixedHeight(scaledPixels(25));
    m_cancel->setFixedSize(scaledPixels(75), scaledPixels(25));
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));

    // Replaces the placeholder text first, so that the width measured below is that of the real
    // starting count.
    showCounter();
    // A message that wraps (a longer translation, a wider font) gets the
    // lines it needs: the label and the dialog grow by the difference.
    const int timerWidth = std::min(m_labelTimer->sizeHint().width(), m_labelTimer->maximumWidth());
    // 22 is the grid's left and right margin of 11 each. In a dialog 500 wide, with spacing 6 and
    // a counter of 40, the text gets 432.
    const int textWidth = width() - 22 - grid->horizontalSpacing() - timerWidth;
    const int needed = m_labelContent->heightForWidth(textWidth);
    if (needed > m_labelContent->height()) {
        const int extra = needed - m_labelContent->height();
        m_labelContent->setFixedHeight(needed);
        setFixedHeight(height() + extra);
    }

    // Centred on the whole area of its screen (origin included).
    if (const QScreen *s = screen()) {
        const QRect area = s->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    connect(m_cancel, &QToolButton::clicked, this, &CWaitingWidget::onCancel);
}

bool CWaitingWidget::startCountdown()
{
    m_counter = m_seconds;
    // Without this a second start would leave the old timer firing with its id lost.
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(1000);
    showCounter();
    return true;
}

bool CWaitingWidget::stopCountdown()
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
    m_counter = 0;
    return true;
}

void CWaitingWidget::setContent(const QString &text)
{
    m_labelContent->setText(text);
}

void CWaitingWidget::onCancel()
{
    // Stopping before hiding keeps a later tick from emitting sig_timeout() after a cancel.
    stopCountdown();
    hide();
}

void CWaitingWidget::showCounter()
{
    m_labelTimer->setText(QStringLiteral("%1(%2)").arg(m_counter).arg(tr("Seconds")));
}

void CWaitingWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QDialog::timerEvent(event);
        return;
    }
    --m_counter;
    showCounter();
    // Starting from 3, the ticks show 2, 1 and 0, and the third one ends the wait. The id is
    // cleared before the signal goes out, so a connected slot may call startCountdown() again.
    if (m_counter < 1) {
        killTimer(m_timerId);
        m_timerId = 0;
        hide();
        Q_EMIT sig_timeout();
    }
}
