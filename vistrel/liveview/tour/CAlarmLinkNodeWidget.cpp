/*
 * Builds a tile with a title, a close button and a layout preview, and turns clicks into signals.
 * setProject gives the tile its index and window count; until then the index is -1. The tile
 * neither edits nor removes anything itself: the receiver of edit and remove has to act on the
 * index.
 */
#include "CAlarmLinkNodeWidget.h"

#include "AlarmLinkSetInfo.h"
#include "CTourNodeWnd.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

CAlarmLinkNodeWidget::CAlarmLinkNodeWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    m_title = new QLabel(QStringLiteral("Project 1"), this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFixedHeight(scaledPixels(20));
    grid->addWidget(m_title, 0, 0);
    auto *spacer = new QFrame(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(spacer, 0, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("TabCloseButton"));
    m_close->setFixedSize(scaledPixels(20), scaledPixels(20));
    m_close->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/tab_close.png")));
    // Read after setFixedSize, which has already resized the button, so the icon fills it.
    m_close->setIconSize(m_close->size());
    grid->addWidget(m_close, 0, 2);

    m_preview = new CTourNodeWnd(this);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_preview, 1, 0, 1, 3);

    connect(m_close, &QToolButton::clicked, this, &CAlarmLinkNodeWidget::onClose);
    connect(m_preview, &CTourNodeWnd::clicked, this, &CAlarmLinkNodeWidget::onEdit);
}

void CAlarmLinkNodeWidget::setProject(int index, const AlarmLinkSetInfo &project)
{
    // The title is the same fixed text for each project; only the window count is taken from the
    // record.
    m_title->setText(tr("Alarm Link Project"));
    m_index = index;
    m_preview->setWndNum(project.wndNum);
    m_preview->update();
}

QString CAlarmLinkNodeWidget::title() const
{
    return m_title->text();
}

void CAlarmLinkNodeWidget::onClose()
{
    Q_EMIT remove(m_index);
}

void CAlarmLinkNodeWidget::onEdit()
{
    Q_EMIT edit(m_index);
}
