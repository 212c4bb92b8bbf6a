// The first-start wizard: a small frameless dialog that main shows over the
// main window of a local account, so that an operator with an empty client
// adds the devices of the local network in one step. Two ways, both ending on
// the device manager page (sig_action(6)):
//   - automatically: after a yes to the address question, automatic IP change
//     is switched on for the user and, when a countdown runs out, every row of
//     the searched-devices model is added to its group; the rows added leave
//     the list, refused ones stay;
//   - manually: the wizard hides and the page opens.
// "Cancel" closes it and nothing else happens. "Do not show next time" turns
// GUI/showwizard off the moment it is ticked.
//
// GUI thread only. The hidden wizard stays a child of its parent until the
// parent goes.
#pragma once

#include <QDialog>

class CWaitingWidget;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QToolButton;

class CWizardDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CWizardDlg(QWidget *parent = nullptr);
    ~CWizardDlg() override;

    // Shows or hides "Do not show next time".
    void setDontShowVisible(bool visible);

    QLabel *labelTip() const { return m_labelTip; }
    QRadioButton *radioButtonAutoAdd() const { return m_radioButtonAutoAdd; }
    QRadioButton *radioButtonManualAdd() const { return m_radioButtonManualAdd; }
    QCheckBox *checkBoxDontShow() const { return m_checkBoxDontShow; }
    QToolButton *toolButtonNext() const { return m_toolButtonNext; }
    QToolButton *toolButtonCancel() const { return m_toolButtonCancel; }
    CWaitingWidget *waitingWidget() const { return m_waiting; }

public Q_SLOTS:
    void onNext();
    void onAddAllNearbyDevice();
    void onNextDontShowStateChanged(int state);

Q_SIGNALS:
    void sig_action(int function);

private:
    void setupForm();
    void applyScaledSizes();
    // The logged-in user's settings file; empty when nobody is logged in.
    static QString userSettingsPath();

    QGridLayout *m_outer = nullptr;
    QGridLayout *m_choices = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QLabel *m_labelTip = nullptr;
    QRadioButton *m_radioButtonAutoAdd = nullptr;
    QRadioButton *m_radioButtonManualAdd = nullptr;
    QCheckBox *m_checkBoxDontShow = nullptr;
    QToolButton *m_toolButtonNext = nullptr;
    QToolButton *m_toolButtonCancel = nullptr;
    CWaitingWidget *m_waiting = nullptr;
};
