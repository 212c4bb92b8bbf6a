// The window dragger of the box dialogs: besides spots with no child, a
// press on a widget that takes no input (a label, a bare container) moves the
// dialog, as a caption hit test on such a spot would.
#pragma once

#include "CWindowDragger.h"

class CBoxDialogDragger : public CWindowDragger
{
    Q_OBJECT

public:
    explicit CBoxDialogDragger(QWidget *window);

    bool isDragSpot(const QPoint &pos) const override;

private:
    QWidget *m_window = nullptr;
};
