/*
 * Turns a mouse release into Clicked(), whichever button was released.
 */
#include "ClickedLabel.h"

ClickedLabel::ClickedLabel(QWidget *parent)
    : QLabel(parent)
{
    setText(m_text);
}

void ClickedLabel::mouseReleaseEvent(QMouseEvent *)
{
    Q_EMIT Clicked();
}
