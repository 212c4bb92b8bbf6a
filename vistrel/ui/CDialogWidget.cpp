/*
 * Builds a frameless dialog from a title frame above a content frame, and does by hand what a
 * window frame would do: title, closing, moving and placing. The title given to the constructor is
 * painted by paintEvent, while the label in the title frame holds a separate text. Size and
 * position are settled in showEvent, so a size set earlier waits until then.
 */
#include "CDialogWidget.h"

#include "BoxDialogPainting.h"
#include "CSkinManager.h"
#include "ScaledPixels.h"
#include "core/CMainIni.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

CDialogWidget::CDialogWidget(QWidget *parent, const QString &title)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CDialogWidget"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_dialogSize = size();

    auto *mainFrame = new QFrame(this);
    mainFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mainFrame->setObjectName(QStringLiteral("CDialogMainFrame"));
    m_contentLayout = new QVBoxLayout(mainFrame);
    m_contentLayout->setContentsMargins(1, 1, 1, 1);
    m_contentLayout->setSpacing(0);

    m_titleFrame = new QFrame(this);
    m_titleFrame->setObjectName(QStringLiteral("TitleFrame"));
    m_titleFrame->setFixedHeight(scaledPixels(35));
    auto *titleBox = new QHBoxLayout(m_titleFrame);
    titleBox->setContentsMargins(0, 0, 0, 0);

    // The button is in no layout; resizeEvent places it. As a child of the dialog made after the
    // title frame, it is stacked above that frame and receives the clicks.
    m_closeButton = new QToolButton(this);
    m_closeButton->setFixedSize(scaledPixels(20), scaledPixels(20));
    m_closeButton->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/sys_cls.png")));
    m_closeButton->setIconSize(m_closeButton->size());
    m_closeButton->setObjectName(QStringLiteral("SysClose"));
    m_closeButton->setToolTip(tr("Close"));
    connect(m_closeButton, &QToolButton::clicked, this, &CDialogWidget::on_closed_slots);

    m_titleLabel = new QLabel(m_titleFrame);
    m_titleLabel->setTextFormat(Qt::PlainText);
    titleBox->addStretch();
    titleBox->addWidget(m_titleLabel);
    titleBox->addStretch();

    m_title = title;

    outer->addWidget(m_titleFrame);
    outer->addWidget(mainFrame);
}

void CDialogWidget::addContentWidget(QWidget *widget)
{
    m_contentLayout->addWidget(widget);
}

void CDialogWidget::addContentLayout(QLayout *layout)
{
    m_contentLayout->addLayout(layout);
}

void CDialogWidget::setTitleText(const QString &text)
{
    m_titleLabel->setText(text);
}

// Stores the size without applying it, so a call on a visible dialog has no effect until it is
// shown again.
void CDialogWidget::setDialogSize(int width, int height)
{
    m_dialogSize = QSize(width, height);
    m_fixedSize = true;
}

void CDialogWidget::on_closed_slots()
{
    reject();
}

void CDialogWidget::showEvent(QShowEvent *event)
{
    // The size comes first because the centring below uses width() and height().
    if (m_fixedSize)
        setFixedSize(m_dialogSize.width(), m_dialogSize.height() + scaledPixels(40));
    // Centred on the screen that holds the dialog, that screen's origin
    // included, so a second monitor keeps its dialogs.
    if (const QScreen *s = screen()) {
        // On a 1920 x 1080 screen whose origin is (1920, 0), a 400 x 340 dialog goes to x = 1920 +
        // 760 = 2680 and y = 370.
        const QRect area = s->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    (void)event;
}

void CDialogWidget::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Leaves a gap of 5 scaled pixels at the right: at scale 1 and width 400, a 20 wide button
    // goes to x = 395 - 20 = 375.
    const int right = static_cast<int>(static_cast<float>(width()) - 5 * CMainIni::getScale());
    m_closeButton->move(right - m_closeButton->width(), (m_titleFrame->height() - m_closeButton->height()) / 2);
}

void CDialogWidget::paintEvent(QPaintEvent *event)
{
    {
        // The inner block destroys the painter before the base class handles the event, as a
        // widget may have one active painter at a time.
        QPainter painter(this);
        paintBoxDialogTitle(painter, width(), 65 * CMainIni::getScale(), m_title);
    }
    QDialog::paintEvent(event);
}

void CDialogWidget::mousePressEvent(QMouseEvent *event)
{
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void CDialogWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Tests where the pointer is now, not where it was pressed. A drag begun in the band stays in
    // it, because the dialog moves along and the pointer keeps its place within the dialog.
    if (event->position().y() > 35 * CMainIni::getScale())
        return;
    move(event->globalPosition().toPoint() - m_dragOffset);
}
