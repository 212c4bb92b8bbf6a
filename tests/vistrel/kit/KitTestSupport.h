// Shared helpers of the UI kit tests: a fresh application folder with the
// default skin (scale 1 unless the config says otherwise) and a shown,
// active top-level window for focus and mouse input.
#pragma once

#include "../ui/SkinTestHome.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

inline QByteArray ScaleConfig(int zoomLevel)
{
    return QByteArray("[GUI]\nCustomZoom=true\nZoomMultiple=") + QByteArray::number(zoomLevel) + "\n";
}

// Shows the window and waits until it is active (focus follows only then).
inline bool ShowActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}
