// The alarm prompt sounds of the logged-in user: a WAV file for each of six
// alarm kinds with "Browse" and "Listen", the stream of alarm-linked video
// and "Loop Play", kept in section AlarmSoundPath of the user's config.ini.
// Nothing opens the page and nothing else reads its keys; "Default" does
// nothing. GUI thread only.
#pragma once

#include "core/IAlarmSound.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class CAlarmPromptConfig : public QWidget
{
    Q_OBJECT

public:
    explicit CAlarmPromptConfig(QWidget *parent = nullptr);
    ~CAlarmPromptConfig() override;

    static constexpr int kRows = 6;

    // The file dialog of "Browse" (gets the filter, returns the file or empty)
    // and the sound player of "Listen"; tests replace them.
    using FileChooser = std::function<QString(QWidget *parent, const QString &filter)>;
    void setFileChooser(FileChooser chooser);
    void setSoundFactory(IAlarmSound::Factory factory);

    QComboBox *linkVideoType() const { return m_linkVideoType; }
    QCheckBox *openVideo() const { return m_openVideo; }
    QCheckBox *loopPlay() const { return m_loopPlay; }
    QLineEdit *pathEdit(int row) const { return m_paths[row]; }
    QPushButton *browseButton(int row) const { return m_browse[row]; }
    QToolButton *listenButton(int row) const { return m_listen[row]; }
    QToolButton *applyButton() const { return m_apply; }
    QToolButton *defaultButton() const { return m_default; }

public Q_SLOTS:
    void onOpenCameraMaskingFilePath();
    void onOpenMotionDetectFilePath();
    void onOpenVideoLossFilePath();
    void onOpenDiskFullFilePath();
    void onOpenDiskErrorFilePath();
    void onOpenExternalFilePath();
    void onListenSoundCameraMasking();
    void onListenSoundMotionDetect();
    void onListenSoundVideoLoss();
    void onListenSoundDiskFull();
    void onListenSoundDiskError();
    void onListenSoundExternal();
    void onApply();
    void onsettingDefault();

private:
    void browse(int row);
    void listen(int row);

    FileChooser m_chooseFile;
    IAlarmSound::Factory m_soundFactory;
    // The sound of the last Listen, kept until it is replaced so it can play to its end.
    std::unique_ptr<IAlarmSound> m_sound;

    QComboBox *m_linkVideoType = nullptr;
    QCheckBox *m_openVideo = nullptr;
    QCheckBox *m_loopPlay = nullptr;
    QLineEdit *m_paths[kRows] = {};
    QPushButton *m_browse[kRows] = {};
    QToolButton *m_listen[kRows] = {};
    QToolButton *m_apply = nullptr;
    QToolButton *m_default = nullptr;
};
