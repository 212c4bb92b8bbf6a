// Edits the linkage of one alarm type of one device channel: one
// Tesra_AlarmTypeSetting entry of the channel's Tesra_AlarmSettingsInfo.
// One tab of CALarmSetWidget per alarm type; the page hands it the loaded
// record (loadFrom) and stores the record when the tab's Apply asks for it
// (saveAlarmUnit, then storeInto).
//
// Apply refuses a sound path that does not fit the entry's 255 bytes with a
// toast and keeps the entry as it was. GUI thread only.
#pragma once

#include "tesralink/TesraLink.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QToolButton;

class CAlarmLinkWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CAlarmLinkWidget(QWidget *parent = nullptr);

    void setAlarmType(int type);
    int alarmType() const { return m_alarmType; }
    void loadFrom(const Tesra_AlarmSettingsInfo &settings);
    void storeInto(Tesra_AlarmSettingsInfo &settings) const;
    const Tesra_AlarmTypeSetting &entry() const { return m_entry; }
    QToolButton *applyButton() const { return m_apply; }
    QToolButton *defaultButton() const { return m_default; }

Q_SIGNALS:
    void saveAlarmUnit(int type);

public Q_SLOTS:
    void onBtnBrowse();
    void onBtnApply();
    void onDefault();
    void onAlarmEnableChanged(int state);
    void onPTZTypeChanged(int nIndex);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *control(const char *name) const;
    void hideRow(const QList<QWidget *> &row);

    int m_alarmType = 1;
    Tesra_AlarmTypeSetting m_entry;
    QCheckBox *m_enable = nullptr;
    QCheckBox *m_sound = nullptr;
    QLineEdit *m_soundPath = nullptr;
    QToolButton *m_browse = nullptr;
    QCheckBox *m_maxWindow = nullptr;
    QCheckBox *m_windowTip = nullptr;
    QCheckBox *m_show = nullptr;
    QLineEdit *m_showTime = nullptr;
    QCheckBox *m_catchPic = nullptr;
    QLineEdit *m_catchPicNum = nullptr;
    QCheckBox *m_record = nullptr;
    QLineEdit *m_recordTime = nullptr;
    QComboBox *m_ptz = nullptr;
    QLineEdit *m_ptzParam = nullptr;
    QTimeEdit *m_begin = nullptr;
    QTimeEdit *m_end = nullptr;
    QLineEdit *m_ignored = nullptr;
    QFrame *m_line = nullptr;
    QToolButton *m_default = nullptr;
    QToolButton *m_apply = nullptr;
};
