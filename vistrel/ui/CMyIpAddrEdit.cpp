/*
 * Spreads an address over four CMyIpPartLineEdit children linked as a chain, with dot labels over
 * the joints. Typing and jumping are handled in the octets; this widget relays arrow keys to the
 * neighbour by index and reports each change as the joined text. textchanged follows every change,
 * textedited only those made by the user.
 */
#include "CMyIpAddrEdit.h"

#include "CMyIpPartLineEdit.h"
#include "ScaledPixels.h"

#include <QLabel>
#include <QRegularExpression>
#include <QResizeEvent>

CMyIpAddrEdit::CMyIpAddrEdit(QWidget *parent)
    : QWidget(parent)
{
    for (int i = 0; i < 4; ++i)
        m_parts[i] = new CMyIpPartLineEdit(this, i);
    // Created after the octets so they lie above the seams.
    for (QLabel *&dot : m_dots) {
        dot = new QLabel(QStringLiteral(" ."), this);
        dot->setAlignment(Qt::AlignCenter);
    }
    // Runs once all octets exist, as each links to its neighbours. The first keeps no previous
    // part and the last no next one, which ends the chain.
    for (int i = 0; i < 4; ++i) {
        if (i < 3) {
            setTabOrder(m_parts[i], m_parts[i + 1]);
            m_parts[i]->setNextPart(m_parts[i + 1]);
        }
        if (i > 0)
            m_parts[i]->setPrevPart(m_parts[i - 1]);
        connect(m_parts[i], &QLineEdit::textChanged, this, &CMyIpAddrEdit::textchangedslot);
        connect(m_parts[i], &QLineEdit::textEdited, this, &CMyIpAddrEdit::texteditedslot);
        connect(m_parts[i], &CMyIpPartLineEdit::keyPressLeftOrRight, this, &CMyIpAddrEdit::onKeyPressLeftOrRight);
    }
}

void CMyIpAddrEdit::setIpText(const QString &text)
{
    static const QRegularExpression address(QRegularExpression::anchoredPattern(
        QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)")));
    QStringList octets(4);
    if (address.match(text).hasMatch())
        octets = text.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        m_parts[i]->setText(octets.at(i));
}

QString CMyIpAddrEdit::ipText() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(m_parts[0]->text(), m_parts[1]->text(), m_parts[2]->text(), m_parts[3]->text());
}

void CMyIpAddrEdit::setIpEnabled(bool enabled)
{
    for (CMyIpPartLineEdit *part : m_parts)
        part->setEnabled(enabled);
    for (QLabel *dot : m_dots)
        dot->setEnabled(enabled);
}

void CMyIpAddrEdit::setPartsStyleSheet(const QString &styleSheet)
{
    for (CMyIpPartLineEdit *part : m_parts)
        part->setStyleSheet(styleSheet);
}

QSize CMyIpAddrEdit::sizeHint() const
{
    // Four octets of three digits each, as tall as a line edit.
    const QSize part = m_parts[0]->sizeHint();
    const int digits = m_parts[0]->fontMetrics().horizontalAdvance(QStringLiteral("0000"));
    return QSize(4 * (digits + 12), part.height());
}

void CMyIpAddrEdit::onKeyPressLeftOrRight(int key, int index)
{
    if (index < 0 || index > 3)
        return;
    m_parts[index]->focusFromKey(key);
}

void CMyIpAddrEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int q = w / 4;
    for (int i = 0; i < 3; ++i)
        m_parts[i]->setGeometry(i * q, 0, q, h);
    // Takes the remainder of the division: at width 203 the first three octets get 50 pixels and
    // this one 53.
    m_parts[3]->setGeometry(3 * q, 0, w - 3 * q, h);
    // The dots are 6 x scale wide: a fixed 6 pixels would clip the dot of
    // a larger interface font.
    const int dot = scaledPixels(6);
    // Centres each dot on a seam; with q 50 and dot 6 the first starts at 47.
    for (int i = 0; i < 3; ++i)
        m_dots[i]->setGeometry((i + 1) * q - dot / 2, 1, dot, h - 2);
}

void CMyIpAddrEdit::textchangedslot(const QString &)
{
    Q_EMIT textchanged(ipText());
}

void CMyIpAddrEdit::texteditedslot(const QString &)
{
    Q_EMIT textedited(ipText());
}
