// Up to four lines of OSD text over the captured picture of the "Overlay"
// page, dragged like COverplayOSDWidget inside the area that setOsdLines
// sets. The widget keeps its own copy of one 796-byte OSD block (lines of 64
// bytes at 28, 92, 156 and 220, each read only up to its slot's end); the
// label holds the longest line, by which the owner sizes the widget.
#pragma once

#include "OverlayTextWidgets.h"

#include <array>

class COsdInfoWidget : public COverlayTextWidget
{
    Q_OBJECT

public:
    static constexpr int kBlockSize = 796;

    explicit COsdInfoWidget(QWidget *parent);

    void setOsdLines(int x, int y, int width, int height, int count, const char *block);

    // Line i of the widget's copy (0 to 3).
    QString line(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
    std::array<char, kBlockSize> m_block {};
};
