/*
 * Builds the tile of one tour project and passes its button clicks on with the project's number.
 * setProject() fills in the name, number and layout picture; until then the number is -1. The tile
 * changes no project itself: it emits edit and remove, and the receiver does the work.
 */
#include "CTourNodeWidget.h"

#include "CTourNodeWnd.h"
#include "core/RecordText.h"
#include "ui/ScaledPixels.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

CTourNodeWidget::CTourNodeWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("CTourNodeWidget"));
    frame->setFixedSize(scaledPixels(150), scaledPixels(115));
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    outer->addWidget(frame);

    auto *grid = new QGridLayout(frame);
    const int margin = scaledPixels(6);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setSpacing(5);

    m_picture = new CTourNodeWnd(frame);
    m_picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_picture, 0, 0, 1, 4);

    m_name = new QLabel(QStringLiteral("Project 1"), frame);
    // Keeps a name that contains markup from being rendered as rich text.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFixedHeight(scaledPixels(20));
    grid->addWidget(m_name, 1, 0);
    auto *spacer = new QFrame(frame);
    // Takes the spare width of the row, which keeps the name at the left and the two buttons at
    // the right.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(spacer, 1, 1);
    m_edit = new QToolButton(frame);
    m_edit->setObjectName(QStringLiteral("TabEditButton"));
    m_edit->setFixedSize(scaledPixels(20), scaledPixels(20));
    grid->addWidget(m_edit, 1, 2);
    m_delete = new QToolButton(frame);
    m_delete->setObjectName(QStringLiteral("TabDeleteButton"));
    m_delete->setFixedSize(scaledPixels(20), scaledPixels(20));
    grid->addWidget(m_delete, 1, 3);

    connect(m_delete, &QToolButton::clicked, this, &CTourNodeWidget::onClose);
    connect(m_edit, &QToolButton::clicked, this, &CTourNodeWidget::onEdit);
}

void CTourNodeWidget::setProject(int project, const Tesra_ProjectInfo *info)
{
    // Without a record the tile keeps its name, number and picture.
    if (!info)
        return;
    m_name->setText(QStringLiteral("%1").arg(RecordText::text(info->Name, sizeof info->Name)));
    m_projectId = project;
    // The project's window mode serves the picture as its number of windows.
    m_picture->setWndNum(info->WindowMode);
}

void CTourNodeWidget::onClose()
{
    // Closes nothing itself: the tile stays until its owner takes it away.
    Q_EMIT remove(m_projectId);
}

void CTourNodeWidget::onEdit()
{
    Q_EMIT edit(m_projectId);
}
