// The digital channel dialog of a decoder: channel, enable, link mode, stay
// time and the list of a channel's network configurations, with Delete,
// Insert, Update, save and Close. It reads and writes nothing: Close hides
// it, save only re-reads the stay time, every other control has no effect,
// and a channel dropped on the configuration list is swallowed.
//
// GUI thread only. Created once by the TV-wall panel as its child.
#pragma once

#include <QDialog>
#include <QString>

class CDialogTitle;
class QCheckBox;
class QComboBox;
class QDropEvent;
class QLabel;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDigiChannelCfgPanel : public QDialog
{
    Q_OBJECT

public:
    explicit CDigiChannelCfgPanel(QWidget *parent = nullptr);

    // The decoder the dialog stands for; nothing is read from it.
    void setDecoderDevice(long device);
    // Enables or disables the time box, the link mode, the stay time and the
    // list together.
    void setConfigEnabled(bool enabled);

    QComboBox *channelBox() const { return m_cmbChannel; }
    QCheckBox *enableBox() const { return m_ckbEnable; }
    QCheckBox *timeSynBox() const { return m_ckbTimeSyn; }
    QComboBox *linkModeBox() const { return m_cmbLinkMode; }
    QSpinBox *stayTimeBox() const { return m_sbTourTime; }
    QTreeWidget *channelList() const { return m_channelList; }
    CDialogTitle *titleBar() const { return m_titlebar; }
    QToolButton *button(const QString &objectName) const;

public Q_SLOTS:
    void onUpdateConfig();
    void onBtnUpdate();
    void onBtnSave();
    void onBtnDelete();
    void onBtnInsert();
    void onBtnCancel();
    void onEnableChanged(bool bCheck);
    void onTimeCheckChanged(bool bCheck);
    void onSingleCfgNumChanged(QString str);
    void onStayTimeChanged(QString str);
    void onStayTimeChanged();
    void onCurrentChannelChanged(int nIndex);
    void onDropEvent(QDropEvent *event);
    void onLinkModeChanged(int);
    void onTreeItemClicked(QTreeWidgetItem *, int);
    void onTreeItemDoubleClicked(QTreeWidgetItem *, int);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CDialogTitle *m_titlebar = nullptr;
    QLabel *m_lbChannel = nullptr;
    QComboBox *m_cmbChannel = nullptr;
    QCheckBox *m_ckbEnable = nullptr;
    QCheckBox *m_ckbTimeSyn = nullptr;
    QLabel *m_lbLinkMode = nullptr;
    QComboBox *m_cmbLinkMode = nullptr;
    QLabel *m_lbStayTime = nullptr;
    QSpinBox *m_sbTourTime = nullptr;
    QLabel *m_lbSecond = nullptr;
    QLabel *m_lbCfgList = nullptr;
    QTreeWidget *m_channelList = nullptr;
    QToolButton *m_btnDelete = nullptr;
    QToolButton *m_btnInsert = nullptr;
    QToolButton *m_btnUpdate = nullptr;
    QToolButton *m_btnSave = nullptr;
    QToolButton *m_btnClose = nullptr;
    long m_device = 0;
};
