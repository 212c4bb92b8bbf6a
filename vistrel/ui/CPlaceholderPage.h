// The page of a function whose real page is not part of the program yet: a
// plain page that names the function. It speaks the interface the main window
// and the tab bar use of live-view and playback pages, so those work the same
// once the real pages take the function ids over:
//  - signal emitGotoFunctionWidget(int) (asks the main window to open an id);
//  - slot onUpdateScaleSliderPos();
//  - invokable getWindowMode() / setWindowMode(int): the live grid size, kept
//    from the shared play state's stored count (4 when none is stored).
#pragma once

#include <QWidget>

class QLabel;

class CPlaceholderPage : public QWidget
{
    Q_OBJECT

public:
    // firstWindow: the live or playback page's first client-library window,
    // -1 for other pages.
    CPlaceholderPage(int functionId, const QString &caption, int firstWindow = -1, QWidget *parent = nullptr);

    int functionId() const { return m_functionId; }
    int firstWindow() const { return m_firstWindow; }
    QString caption() const;

    Q_INVOKABLE int getWindowMode() const { return m_windowMode; }
    Q_INVOKABLE int setWindowMode(int count);

public Q_SLOTS:
    void onUpdateScaleSliderPos() { }

Q_SIGNALS:
    void emitGotoFunctionWidget(int function);

private:
    int m_functionId = 0;
    int m_firstWindow = -1;
    int m_windowMode = 4;
    QLabel *m_label = nullptr;
};
