/*
 * Draws a face thumbnail from a path fixed at construction and a time set later, and ties the
 * picture file's life to the button's.
 */
#include "CPlaybcakRecordFaceBtn.h"

#include "FacePictureFolder.h"

#include <QFileInfo>
#include <QPainter>

CPlaybcakRecordFaceBtn::CPlaybcakRecordFaceBtn(QWidget *parent)
    : QAbstractButton(parent)
{ }

CPlaybcakRecordFaceBtn::CPlaybcakRecordFaceBtn(QWidget *parent, const QString &path)
    : QAbstractButton(parent)
    , m_path(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')))
{ }

CPlaybcakRecordFaceBtn::~CPlaybcakRecordFaceBtn()
{
    if (!m_path.isEmpty() && QFileInfo::exists(m_path))
        FacePictureFolder::removePicture(m_path);
}

void CPlaybcakRecordFaceBtn::setTime(const QDateTime &time)
{
    m_time = time;
    update();
}

void CPlaybcakRecordFaceBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_path.isEmpty()) {
        painter.fillRect(rect(), Qt::gray);
        return;
    }
    // Set even when loading fails, so an unreadable file is tried once, not on every repaint.
    if (!m_loaded) {
        m_picture.load(m_path);
        m_loaded = true;
    }
    if (!m_picture.isNull())
        painter.drawPixmap(rect(), m_picture);
    if (m_time.isValid()) {
        const QString text = m_time.toString(QStringLiteral("yyyyMMddhhmmss"));
        painter.setPen(Qt::white);
        // Centres the text: 60 px of text in a 100 px button starts at x = 20.
        painter.drawText((width() - painter.fontMetrics().horizontalAdvance(text)) / 2, height() - 2, text);
    }
}

void CPlaybcakRecordFaceBtn::mouseDoubleClickEvent(QMouseEvent *event)
{
    QAbstractButton::mouseDoubleClickEvent(event);
    // Sent even when no time was set; the receiver then gets an invalid QDateTime.
    Q_EMIT btnDBClickSignal(m_time);
}
