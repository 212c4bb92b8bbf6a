/*
 * Ties a page's visibility to the button and can replace the normal drawing with images. In image
 * mode the mouse handlers and checkStateSet choose the picture by setting m_brush, and paintEvent
 * fills the button with it and draws the text. The mouse handlers let the base class run first, so
 * isChecked is already up to date when the picture is chosen.
 */
#include "CMyToolButton.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

CMyToolButton::CMyToolButton(const QString &text, QWidget *parent)
    : QToolButton(parent)
{
    setText(text);
    setObjectName(QStringLiteral("DeviceTreeTitleButton"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void CMyToolButton::setPage(QWidget *page)
{
    // Drops only the link to the old page. The new page keeps its visibility until the next click
    // or check change.
    disconnect(m_pageConnection);
    m_page = page;
    if (page)
        m_pageConnection = connect(this, &QToolButton::clicked, page, &QWidget::setVisible);
}

void CMyToolButton::checkStateSet()
{
    // Covers setChecked from code, which does not emit clicked. The QPointer is null once the page
    // is deleted.
    if (m_page)
        m_page->setVisible(isChecked());
    if (m_imageMode)
        m_brush = QBrush(isChecked() ? m_pressed : m_normal);
}

void CMyToolButton::setStateImages(const QString &normalFile, const QString &pressedFile, const QString &hoverFile,
    const QString &disabledFile, const QRect &rect)
{
    if (normalFile.isEmpty())
        return;
    auto cut = [&rect](const QString &file) {
        QPixmap image;
        if (!file.isEmpty() && image.load(file))
            return image.copy(rect);
        // A null pixmap marks a missing state; useImage then keeps the current picture.
        return QPixmap();
    };
    m_normal = cut(normalFile);
    if (m_normal.isNull())
        return;
    m_brush = QBrush(m_normal);
    m_pressed = cut(pressedFile);
    m_hover = cut(hoverFile);
    m_disabled = cut(disabledFile);
    m_imageMode = true;
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The transparent pixels of the normal image cut the widget's shape for all states.
    setMask(m_normal.mask());
}

void CMyToolButton::useImage(const QPixmap &image)
{
    if (!image.isNull())
        m_brush = QBrush(image);
}

void CMyToolButton::mousePressEvent(QMouseEvent *event)
{
    QToolButton::mousePressEvent(event);
    if (m_imageMode) {
        useImage(m_pressed);
        update();
    }
}

void CMyToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    QToolButton::mouseReleaseEvent(event);
    if (m_imageMode) {
        // A checked button keeps the pressed picture.
        if (!isChecked())
            useImage(m_normal);
        update();
    }
}

void CMyToolButton::enterEvent(QEnterEvent *event)
{
    QToolButton::enterEvent(event);
    if (m_imageMode) {
        useImage(m_hover);
        update();
    }
}

void CMyToolButton::leaveEvent(QEvent *event)
{
    QToolButton::leaveEvent(event);
    if (m_imageMode) {
        useImage(isChecked() ? m_pressed : m_normal);
        update();
    }
}

void CMyToolButton::paintEvent(QPaintEvent *event)
{
    if (!m_imageMode) {
        QToolButton::paintEvent(event);
        return;
    }
    if (!isEnabled())
        useImage(m_disabled);
    QPainter painter(this);
    // Filled before the shift, so the picture also covers the margins and only the text moves.
    painter.fillRect(rect(), m_brush);
    const QMargins margins = contentsMargins();
    painter.translate(margins.left(), margins.top());
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    if (toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
        painter.drawText(
            QRect(iconSize().width() + 10, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    } else if (toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        painter.drawText(
            QRect(0, iconSize().height() + 10, metrics.height(), textWidth), Qt::AlignTop | Qt::AlignHCenter, text());
    }
}
