// Shared by the rule label and rule dialog tests: a small picture file, mouse
// events at fractional label positions and the little-endian fields of the
// rule records.
#pragma once

#include "devconfig/analysis/AnalysisRuleLayout.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

namespace rule_test {

inline QString writePicture(const QString &path, QColor colour = QColor(40, 120, 60))
{
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "PNG");
    return path;
}

inline void mouse(QWidget *widget, QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::LeftButton,
    Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget *w, QPointF pos, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonPress, pos, button, button);
}

inline void move(QWidget *w, QPointF pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

inline void release(QWidget *w, QPointF pos, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

inline int32_t i32(const char *data, int at)
{
    return analysis_layout::readI32(data, at);
}

inline int16_t i16(const char *data, int at)
{
    return analysis_layout::readI16(data, at);
}

} // namespace rule_test
