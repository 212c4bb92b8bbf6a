// A privacy mask or shelter area over a captured picture: a rectangle the
// operator moves and resizes inside the bounds (CFramelessWidget). With a
// close button it is white and the button hides it; without one it is a
// half-transparent green.
#pragma once

#include "ui/CFramelessWidget.h"

class CRegionalCoverageWidget : public CFramelessWidget
{
    Q_OBJECT

public:
    CRegionalCoverageWidget(const QRect &bounds, QWidget *parent, bool withClose);

    void setGeometry(const QRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
};
