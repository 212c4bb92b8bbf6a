// The GUI-thread half of CVideoDisplay: an event filter on the host widget
// that tracks its size and paints the newest picture in its paint event.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace playcore {

struct DisplayShared;

class CDisplayBinder : public QObject
{
    Q_OBJECT

public:
    CDisplayBinder(QWidget *widget, std::shared_ptr<DisplayShared> shared);

    QWidget *Widget() const { return m_widget.data(); }
    // Stores the widget's size in device pixels for the play thread.
    void NoteSize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Paint();

    QPointer<QWidget> m_widget;
    std::shared_ptr<DisplayShared> m_shared;
};

} // namespace playcore
