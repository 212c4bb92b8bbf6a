/*
 * Builds a face pop-up and drives its look from two counters, m_ticks and m_opacitySteps. In mode
 * 0 the constructor starts a 10 ms timer whose events run fadeTick; the hover handlers and
 * setFaceInfo reset the counters, so new data or the pointer brings a faded tip back. Window size,
 * shape and painting all follow m_background, which applyBackground replaces in one go. The press
 * and move handlers let the user drag the window, as it has no title bar.
 */
#include "CAIFaceTipWidget.h"

#include "CAiFaceLeftInfoWidget.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QAction>
#include <QBitmap>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QToolButton>

// Mode 0 starts at 140 of 200 steps, an opacity of 0.7, and fades; other modes start opaque, hide
// the age and run no timer.
CAIFaceTipWidget::CAIFaceTipWidget(int mode, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_mode(mode)
    , m_opacitySteps(mode == 0 ? 140 : 200)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Lets the transparent parts of the background picture show what lies behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(tr("FaceTip"));
    setWindowTitle(QStringLiteral("Face Tip"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(10), scaledPixels(10), 0, scaledPixels(10));
    grid->setSpacing(0);
    m_picture = new QLabel(this);
    m_picture->setFixedSize(scaledPixels(50), scaledPixels(50));
    grid->addWidget(m_picture, 0, 0);

    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    auto *strip = new QWidget(this);
    strip->setFixedHeight(scaledPixels(15));
    strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("SysClose"));
    close->setFixedSize(scaledPixels(15), scaledPixels(15));
    close->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/sys_cls.png")));
    close->setToolTip(tr("Close"));
    close->setAutoRaise(true);
    top->addWidget(strip);
    top->addWidget(close);
    column->addLayout(top);
    column->addSpacing(scaledPixels(30));
    m_ageCaption = new QLabel(tr("Age"), this);
    m_ageCaption->setFixedSize(scaledPixels(30), scaledPixels(20));
    m_age = new QLabel(QStringLiteral("20"), this);
    m_age->setFixedSize(scaledPixels(30), scaledPixels(20));
    column->addWidget(m_ageCaption);
    column->addWidget(m_age);
    column->addSpacing(scaledPixels(30));
    grid->addLayout(column, 0, 1);

    // A missing picture leaves the size to the layout, because applyBackground ignores a null
    // pixmap.
    applyBackground(QPixmap(skinPath() + QStringLiteral("/image/Loading.png")));
    connect(close, &QToolButton::clicked, this, &CAIFaceTipWidget::onBtnClose);
    setWindowOpacity(opacity());
    if (m_mode != 0) {
        m_ageCaption->hide();
        m_age->hide();
    } else {
        m_fadeTimer = startTimer(10);
    }
}

CAIFaceTipWidget::~CAIFaceTipWidget() = default;

// Tells whether the timer runs, not whether opacity is dropping: it stays true during the hold and
// after opacity has reached 0.
bool CAIFaceTipWidget::isFading() const
{
    return m_fadeTimer != 0;
}

// Size and mask must come from the same picture as the painting, so all three change here
// together. A null pixmap keeps the previous background.
void CAIFaceTipWidget::applyBackground(const QPixmap &background)
{
    if (background.isNull())
        return;
    m_background = background;
    resize(m_background.deviceIndependentSize().toSize());
    setMask(m_background.mask());
    update();
}

// Takes the given picture, else the icon for the attributes; if neither loads, the face from the
// previous call stays. In mode 0 the fade starts over.
void CAIFaceTipWidget::setFaceInfo(bool glasses, bool male, bool smiling, bool hat, int age, const QImage *picture)
{
    if (picture && !picture->isNull()) {
        m_face = *picture;
    } else {
        // The icon path wants male before glasses, the reverse of this method's own parameters.
        const QImage icon(CAiFaceLeftInfoWidget::attributeIconPath(male, glasses, smiling, hat));
        if (!icon.isNull())
            m_face = icon;
    }
    m_picture->setFixedSize(m_picture->size());
    // Scaling ignores the aspect ratio, so a face that is not square is stretched to fill the
    // label.
    if (!m_face.isNull())
        m_picture->setPixmap(QPixmap::fromImage(m_face.scaled(m_picture->size())));
    m_picture->show();
    m_age->setText(QStringLiteral("%1").arg(age));
    m_ticks = 0;
    if (m_mode == 0) {
        m_opacitySteps = 140;
        setWindowOpacity(opacity());
    }
}

void CAIFaceTipWidget::fadeTick()
{
    if (!m_hovered) {
        ++m_ticks;
        // The first 50 ticks only hold. From 140 steps, tick 51 gives 139 (0.695) and tick 190
        // gives 0, about 1.9 seconds after the count began.
        if (m_ticks > 50 && m_opacitySteps > 0)
            --m_opacitySteps;
    }
    setWindowOpacity(opacity());
}

void CAIFaceTipWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_fadeTimer) {
        fadeTick();
        return;
    }
    QWidget::timerEvent(event);
}

void CAIFaceTipWidget::onBtnClose()
{
    if (m_fadeTimer) {
        killTimer(m_fadeTimer);
        // A zero id makes isFading() answer false and keeps a second click from killing the timer
        // again.
        m_fadeTimer = 0;
    }
    hide();
}

void CAIFaceTipWidget::changeSkin()
{
    // The picture path travels in the data of the QAction that sent the signal; with any other
    // sender nothing changes.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    applyBackground(QPixmap(action->data().toString()));
}

void CAIFaceTipWidget::mousePressEvent(QMouseEvent *event)
{
    // Keeps the grip point relative to the window. Pressed at (310, 205) on a window at (300,
    // 200), the offset is (10, 5); a move to (350, 255) then puts the window at (340, 250).
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void CAIFaceTipWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void CAIFaceTipWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), m_background.deviceIndependentSize().toSize()), QBrush(m_background));
}

void CAIFaceTipWidget::enterEvent(QEnterEvent *event)
{
    m_ticks = 0;
    m_opacitySteps = 140;
    m_hovered = true;
    setWindowOpacity(opacity());
    QWidget::enterEvent(event);
}

void CAIFaceTipWidget::leaveEvent(QEvent *event)
{
    // Counting from zero gives the full 50-tick hold after the pointer leaves.
    m_ticks = 0;
    m_hovered = false;
    QWidget::leaveEvent(event);
}
