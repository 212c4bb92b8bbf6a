// Edits one cruise of a PTZ camera: adds a preset with a stay time, removes a
// preset or clears the cruise. It sends nothing itself; cruiseControl
// (command, cruise, preset, stay time) goes through the PTZ panel to the
// page, which sends the command, and the page's PTZ result toast tells the
// outcome (this dialog shows no success of its own before the camera answers).
// Commands: 19 add (stay time 5 or more), 20 remove, 21 clear (preset and
// stay 0). A frameless dialog of fixed size 278 x 177 at every scale with a
// painted title band; dragging any empty spot moves it.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QToolButton;

class CPointTourDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CPointTourDialog(QWidget *parent = nullptr);

    void setTourNumber(int number);

    QLineEdit *cruiseEdit() const { return m_leCruise; }
    QComboBox *presetBox() const { return m_cmbPreset; }
    QLineEdit *stayTimeEdit() const { return m_leStayTime; }
    QToolButton *addButton() const { return m_btnAdd; }
    QToolButton *removeButton() const { return m_btnRemove; }
    QToolButton *clearButton() const { return m_btnClear; }
    QToolButton *closeButton() const { return m_btnClose; }

Q_SIGNALS:
    void cruiseControl(int command, int cruise, int preset, int stayTime);

public Q_SLOTS:
    void onAddPreset();
    void onRemovePreset();
    void onClearPreset();
    void onBtnClose();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLineEdit *m_leCruise = nullptr;
    QComboBox *m_cmbPreset = nullptr;
    QLineEdit *m_leStayTime = nullptr;
    QToolButton *m_btnAdd = nullptr;
    QToolButton *m_btnRemove = nullptr;
    QToolButton *m_btnClear = nullptr;
    QToolButton *m_btnClose = nullptr;
};
