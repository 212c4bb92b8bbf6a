// Skedra's toast: a small always-on-top window that fades in, stays and fades
// out (3 s in all), with fixed grey colours and unscaled sizes. One for the
// program; a new text replaces the one on screen.
//
// showFancyMessage(text) may be called from any thread: off the GUI thread
// the text is forwarded into it. Create the toast on the GUI thread with
// FancyMessageBox::instance() before library threads may ask for one.
#pragma once

#include <QLabel>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

class FancyMessageBox : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)

public:
    // Created on the first call on the GUI thread; other threads get the
    // existing one or null.
    static FancyMessageBox *instance();
    static void destroyInstance();

    ~FancyMessageBox() override;

    double opacity() const;
    void setOpacity(double opacity);

public Q_SLOTS:
    void slot_message(const QString &text);

Q_SIGNALS:
    void signal_message(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FancyMessageBox();

    QGraphicsOpacityEffect *m_effect = nullptr;
    QPropertyAnimation *m_animation = nullptr;
};

void showFancyMessage(const QString &text);
