// The toast: a small always-on-top window that fades in, stays about one and
// a half seconds and fades out (3 s in all); a longer text stays as long as
// it takes to read. There is one for the program; a new text replaces the one
// on screen and restarts the fade. A text wider than the window it shows
// over is broken into lines, and the toast keeps within that window.
//
// showFancyMessage(text) is the one user-interface call any thread may make.
// The toast itself lives on the GUI thread: create it there at start-up with
// FancyMessageBox::instance() before any library event or worker thread can
// ask for a toast (the facade's creation hook, set here, does so and makes
// showFancyMessage the facade's toast sink). Other threads never create or touch it; they only emit
// signal_message, which the queued connection delivers to slot_message on
// the GUI thread (and if the toast does not exist yet, the request is queued
// to the GUI thread, which creates it there).
//
// It never covers a modal box: shown while one is up, or when one comes up
// over it, it moves below or above the box, and where neither has room it
// waits until the box is gone.
#pragma once

#include <QLabel>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

class FancyMessageBox : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)

public:
    // The one toast. On the GUI thread it is created on the first call; on
    // any other thread this returns the existing one or null, never creating.
    static FancyMessageBox *instance();
    // Deletes the toast (GUI thread, at the end of the run).
    static void destroyInstance();

    FancyMessageBox(const QString &text, QWidget *parent = nullptr);
    ~FancyMessageBox() override;

    double opacity() const;
    void setOpacity(double opacity);

    // Stops a running fade, shows the toast at opacity 0 and starts the fade.
    void fadeIn();
    // How long the text stays fully shown: 1.5 s, more for a long text.
    static int holdMs(const QString &text);
    QPropertyAnimation *fadeAnimation() const { return m_animation; }

public Q_SLOTS:
    // Sets the text, sizes the toast to it and fades it in (GUI thread).
    void slot_message(const QString &text);

Q_SIGNALS:
    void signal_message(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FancyMessageBox();
    void setUp();
    // Sets the text, sizes the toast to it as painted and fades it in.
    void showText(const QString &text);
    // The area the toast keeps within: its window's, else its screen's.
    QRect area() const;
    // Sets the fade's times for the text.
    void timeFade(const QString &text);
    // Moves the shown toast off the modal box that is up, or has it wait.
    void keepOffModalBox();

    friend void showFancyMessage(const QString &text);
    friend void emitFancyMessage(const QString &text);

    QGraphicsOpacityEffect *m_effect = nullptr;
    QPropertyAnimation *m_animation = nullptr;
    // How the text is laid out in the toast: on one line, or broken.
    int m_textFlags = 0;
    // A text that waits for a modal box to go.
    QString m_waiting;
};

// Shows a short notice; callable from any thread (from another thread it
// only emits the request, see emitFancyMessage).
void showFancyMessage(const QString &text);
// Hands the text to the toast's thread through signal_message; from any thread.
void emitFancyMessage(const QString &text);
