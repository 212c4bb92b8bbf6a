// The title of a video window ("Gate_CH01"). When the title bar leaves it too
// little room it shows the title shortened so that windows stay told apart:
// the device name cut in its middle (both ends of names tell devices apart:
// "Camera 1", "North Gate") and the channel part whole, or as its number
// alone ("C…1_01") where the name needs the room. A marked title ("Gate_CH01
// (Video Lost)", "(Offline)") shortens its mark's word first ("Gate_01
// (Vid…)") and then leaves the mark out, which the window's picture shows as
// well: it never shows less of the name than the title without the mark.
// text() and the tool tip keep the whole title.
#pragma once

#include <QLabel>

class QFontMetrics;

class CTitleLabel : public QLabel
{
public:
    explicit CTitleLabel(QWidget *parent = nullptr);

    // The title as it fits into `width` pixels of this font.
    static QString fitted(const QString &title, const QFontMetrics &metrics, int width);
    // What the label shows at its present width.
    QString shownText() const;

    // The title bar may squeeze the label below its whole text.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
