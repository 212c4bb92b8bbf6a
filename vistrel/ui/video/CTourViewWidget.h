// The overlay of a tour layout's window: "Unbinding Channel" until a channel
// is bound, and a close button that only the active window shows.
//
// GUI thread only.
#pragma once

#include "CVideoWidget.h"

class QToolButton;

class CTourViewWidget : public CVideoWidget
{
    Q_OBJECT

public:
    CTourViewWidget(QWidget *parent, int position, int titleStyle, int mode);

    QToolButton *closeButton() const { return m_close; }

public Q_SLOTS:
    void OnActive(bool bActive, bool bShow) override;
    void slot_onStopClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *m_close = nullptr;
};
