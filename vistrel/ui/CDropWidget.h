// The base of every function page of the main window's tabs. A tab of the
// main tab bar can be dropped on a page (accepted as a move; the dragging
// tab bar acts on the result); every other drag is refused at page level, so
// channel drags reach only the video windows and lists inside the page.
#pragma once

#include <QWidget>

class QMimeData;

class CDropWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CDropWidget(QWidget *parent = nullptr);

    // The page-level drag rule: not dragged from this page itself, no "id"
    // text, and none of the item-model, "realplayChannel_id",
    // "recordChannel_id" and "exchangeChannel_id" formats.
    bool acceptsDrag(const QMimeData *data, const QObject *source) const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
