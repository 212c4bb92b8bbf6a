// The tile area of the schedule devices tab: a scroll area that takes drops
// of schedule channels ("recordChannel_id" with the text "<device>_<channel>",
// channel -1 for a whole device) and hands them on as addDevicePlanByDrag.
#pragma once

#include <QScrollArea>

class CScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit CScrollArea(QWidget *parent = nullptr);

    static const char *const kMimeType;

Q_SIGNALS:
    void addDevicePlanByDrag(long device, int channel);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
