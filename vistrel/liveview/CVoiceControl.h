// The pop-up of the window tool bar's volume button: an empty 30 x 70 menu.
#pragma once

#include <QMenu>

class CVoiceControl : public QMenu
{
    Q_OBJECT

public:
    explicit CVoiceControl(QWidget *parent = nullptr);
};
