// The program-wide alarm switches ("Global Config" tab of the alarm
// configuration page): for nine alarm types whether alarms are taken in and
// whether their sound plays (keys of section AlarmGlobal of config.ini,
// through CMainIni), and a "Play" button that plays the type's sound file.
// Every show reloads the switches, so a change without "Apply" reverts.
// GUI thread only.
#pragma once

#include "core/IAlarmSound.h"

#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

class CAlarmGlobalConfigWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRows = 9;

    explicit CAlarmGlobalConfigWidget(QWidget *parent = nullptr);
    ~CAlarmGlobalConfigWidget() override;

    // The player of "Play"; tests replace it.
    void setSoundFactory(IAlarmSound::Factory factory);
    // What the operator browsed to; tests replace the file dialog.
    using FileChooser = std::function<QString(QWidget *parent)>;
    void setFileChooser(FileChooser chooser);

    // Row order: motion, masking, video loss, I/O, analysis, human, face,
    // disk full, disk error.
    QCheckBox *enableBox(int row) const;
    QCheckBox *soundBox(int row) const;
    QLineEdit *soundFileEdit(int row) const;
    QToolButton *playButton(int row) const;
    QToolButton *browseButton(int row) const;
    QToolButton *applyButton() const { return m_apply; }
    // Sounds still playing.
    int playingSounds() const;

public Q_SLOTS:
    void onApply();
    void onPlaySoundMD();
    void onPlaySoundVL();
    void onPlaySoundBD();
    void onPlaySoundIOAlarm();
    void onPlaySoundVA();
    void onPlaySoundDE();
    void onPlaySoundDF();
    void onPlaySoundFD();
    void onPlaySoundHumanDetect();
    void onBrowseSoundMD();
    void onBrowseSoundVL();
    void onBrowseSoundBD();
    void onBrowseSoundIOAlarm();
    void onBrowseSoundDF();
    void onBrowseSoundFD();
    void onBrowseSoundDE();
    void onBrowseSoundHumanDetect();
    void onAlarmRecordStateChanged(int state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Row
    {
        QCheckBox *enable = nullptr;
        QCheckBox *sound = nullptr;
        QLineEdit *file = nullptr;
        QToolButton *browse = nullptr;
        QToolButton *play = nullptr;
    };

    void playRow(int row);
    void browseRow(int row);

    Row m_rows[kRows];
    QCheckBox *m_alarmRecord = nullptr;
    QLineEdit *m_preRecord = nullptr;
    QLabel *m_alarmAddressLabel = nullptr;
    QLabel *m_alarmIdLabel = nullptr;
    QLineEdit *m_alarmAddress = nullptr;
    QLineEdit *m_alarmId = nullptr;
    QFrame *m_linkFrame = nullptr;
    QToolButton *m_apply = nullptr;

    IAlarmSound::Factory m_soundFactory;
    FileChooser m_fileChooser;
    // Each sound lives until it has played to its end.
    std::vector<std::unique_ptr<IAlarmSound>> m_sounds;
};
