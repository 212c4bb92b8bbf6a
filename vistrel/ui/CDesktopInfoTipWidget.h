// The alarm indicator of the main tab bar: an animated alarm picture that,
// while there are unprocessed alarms, runs and shows their number on a grey
// rounded band. A double click with the left button asks for the alarm
// information page (function 12).
#pragma once

#include <QSize>
#include <QWidget>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMovie;

class CDesktopInfoTipWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CDesktopInfoTipWidget(QWidget *parent = nullptr);

    QSize movieSize() const { return m_movieSize; }
    QLabel *countLabel() const { return m_labelInfo; }
    QLabel *movieLabel() const { return m_labelMovie; }
    QGroupBox *groupBox() const { return m_groupBox; }
    QMovie *movie() const { return m_movie; }

public Q_SLOTS:
    // rows is not used; count is the number of unprocessed alarms.
    void onUpdateUnprocessedInfoNum(int rows, int count);

Q_SIGNALS:
    void showFunction(int function);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void showIdle();

    QHBoxLayout *m_outerBox = nullptr;
    QGroupBox *m_groupBox = nullptr;
    QHBoxLayout *m_innerBox = nullptr;
    QLabel *m_labelMovie = nullptr;
    QLabel *m_labelInfo = nullptr;
    // Goes with the tip (every main window and the factory's page make one).
    QMovie *m_movie = nullptr;
    QSize m_movieSize;
};
