/*
 * Sets up a pop-up menu fixed at 30 by 70 pixels.
 */
#include "CVoiceControl.h"

CVoiceControl::CVoiceControl(QWidget *parent)
    : QMenu(parent)
{
    setFixedSize(30, 70);
}
