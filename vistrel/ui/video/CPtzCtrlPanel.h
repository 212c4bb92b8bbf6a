// The PTZ control panel: a small frameless window with the direction pad,
// zoom, iris and focus buttons, the speed ("Step") slider and the preset and
// cruise rows. It talks to no library: every control comes out as
// ptzContral(code, value) and cruise editing as cruiseControl(...) of its
// preset tour dialog; the owner sends them for its active window.
//
// Codes: pad 0-7 and lens 8-13 (1 on a left press, 0 on the left release),
// 14 go to, 15 set, 16 clear preset, 17 start, 18 stop cruise (value = the
// number 1-255 chosen), 24 speed 1-8. Set Tour runs the tour dialog modally.
// The panel centres itself on its own screen whenever it is resized.
#pragma once

#include <QDialog>

class CCommandButton;
class CDialogTitle;
class CPTZButtons;
class CPointTourDialog;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

class CPtzCtrlPanel : public QDialog
{
    Q_OBJECT

public:
    explicit CPtzCtrlPanel(QWidget *parent = nullptr);

    // Attaches a window kept below the panel while the extend button is
    // checked (null detaches).
    void setExtendWidget(QWidget *widget);
    void setPtzEnabled(bool enabled);

    CDialogTitle *titleBar() const { return m_title; }
    CPTZButtons *pad() const { return m_pad; }
    // The lens button of a code 8 to 13, else null.
    CCommandButton *lensButton(int code) const;
    QSlider *speedSlider() const { return m_speed; }
    QLabel *speedLabel() const { return m_speedValue; }
    QToolButton *extendButton() const { return m_extend; }
    QComboBox *presetBox() const { return m_presetBox; }
    QComboBox *cruiseBox() const { return m_cruiseBox; }
    // Jump, Add, Reduce Preset, Start, Stop, Set Tour (0 to 5).
    QToolButton *rowButton(int index) const;
    CPointTourDialog *tourDialog() const { return m_tourDialog; }

Q_SIGNALS:
    void ptzContral(int command, int value);
    void cruiseControl(int command, int cruise, int preset, int stayTime);

protected Q_SLOTS:
    void onSpeedValueChange(int value);
    void onShowExtend(bool checked);
    void onGotoBtnClicked();
    void onAddBtnClicked();
    void onDelBtnClicked();
    void onStartBtnClicked();
    void onStopBtnClicked();
    void onEditBtnClicked();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void initUi();
    void retranslateUi();
    void initConnections();
    void placeExtendWidget();

    CDialogTitle *m_title = nullptr;
    CPTZButtons *m_pad = nullptr;
    CCommandButton *m_lens[6] = {}; // codes 8 to 13
    QLabel *m_stepLabel = nullptr;
    QSlider *m_speed = nullptr;
    QLabel *m_speedValue = nullptr;
    QToolButton *m_extend = nullptr;
    QComboBox *m_presetBox = nullptr;
    QComboBox *m_cruiseBox = nullptr;
    QToolButton *m_rowButtons[6] = {};
    CPointTourDialog *m_tourDialog = nullptr;
    QWidget *m_extendWidget = nullptr;
};
