// The overlay of the decoder display box and the alarm and e-map previews:
// the surface and the border only, with a title bar of height 0. Message
// types 0 and 1 drive a local-file player bar that this system never builds,
// so they change nothing; type 4 texts show on the surface.
//
// GUI thread only.
#pragma once

#include "CVideoWidget.h"

class CPlayViewWidget : public CVideoWidget
{
    Q_OBJECT

public:
    CPlayViewWidget(QWidget *parent, int position, int titleStyle, int mode);

    // 128 "1/8X" ... 8192 "8X"; empty for other values.
    static QString speedText(int speed);

public Q_SLOTS:
    void slot_wndMesInfo(WndMessage_type type, int value, QString text) override;
    void slot_setBtnCheck(Btn_Type_EX type, bool check) override;
    void slot_resetWnd() override;
    void activate(bool active);
    void slot_configClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
