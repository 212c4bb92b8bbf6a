// The icon list both face panes show: fills the pane without margins, no
// frame, icons flowing and re-laid out on resize.
#pragma once

#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

inline QListWidget *makeFacePaneList(QWidget *pane, const QSize &iconSize)
{
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *list = new QListWidget(pane);
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setFrameShape(QFrame::NoFrame);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    list->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    list->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    list->setIconSize(iconSize);
    layout->addWidget(list);
    return list;
}
