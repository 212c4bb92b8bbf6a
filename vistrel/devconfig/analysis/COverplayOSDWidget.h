// One line of overlay text (the channel title or the date/time text) over the
// captured picture of the "Overlay" page, dragged inside the area set by
// setBoundsAndText. The limits are computed from the widget's size at that
// call, so the owner calls it again after each resize.
#pragma once

#include "OverlayTextWidgets.h"

class COverplayOSDWidget : public COverlayTextWidget
{
    Q_OBJECT

public:
    COverplayOSDWidget(QWidget *parent, int kind);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setBoundsAndText(int x, int y, int width, int height, const QString &text);
    QFont labelFont() const;

    int kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_kind = 0;
};
