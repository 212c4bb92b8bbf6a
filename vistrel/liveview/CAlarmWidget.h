// An overlay with a stop button; no page creates it.
#pragma once

#include "ui/video/CVideoWidget.h"

class QToolButton;

class CAlarmWidget : public CVideoWidget
{
    Q_OBJECT

public:
    CAlarmWidget(QWidget *parent, int position);

    QToolButton *stopButton() const { return m_stop; }

public Q_SLOTS:
    virtual void activate(bool active);
    void slot_onStopClick();

private:
    QToolButton *m_stop = nullptr;
};
