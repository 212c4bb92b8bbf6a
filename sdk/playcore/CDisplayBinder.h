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
    // Stores the widget's size in device pixels for the play thread, or an
    // empty size while it is hidden.
    void NoteSize();
    // While pictures are shown the widget paints all of itself: Qt need not
    // paint its background or what lies under it first. Restored on unbinding.
    void MarkOpaque();
    void RestoreOpaque();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void NoteSize(bool visible);
    void AskRedraw();

    QPointer<QWidget> m_widget;
    bool m_markedOpaque = false;
    std::shared_ptr<DisplayShared> m_shared;
};

} // namespace playcore
