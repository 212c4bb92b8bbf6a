// Shared pieces of the window overlays' title bars.
#pragma once

#include <QString>

class QBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace OverlayButtons {

// The style sheet of a title-bar button drawn from the skin's "VideoWnd"
// pictures: normal, hover and checked images.
QString imageStyle(const QString &objectName, const QString &normal, const QString &active);
// A button of `size` × `size` pixels at most, tab focus, named and styled.
QToolButton *makeButton(QWidget *parent, int size, const QString &objectName, const QString &toolTip,
    const QString &normal, const QString &active, bool painted);
// The (always empty, so hidden) text label of live and playback title bars.
QLabel *makeTextLabel(QWidget *parent);
// The see-through combo style the title bar's label and selectors share.
QString comboStyle();

} // namespace OverlayButtons
