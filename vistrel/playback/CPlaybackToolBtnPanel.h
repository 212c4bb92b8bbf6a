// The playback page's tool bar under the video windows: the play-mode box
// (record panel type 0 file list, 1 time bar, 2 faces), "Sync Play",
// "SelectAll", "Download", seven tool buttons (ids below) and the window-mode
// box. Clicks become signals for the page; the page feeds the playback state
// back through emitChangedPausedStyle / emitChangedStopedStyle /
// emitChangedPausedStyleFrame (inputs of the panel despite being signals)
// and the speed slots.
#pragma once

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

class CPlaybackToolBtnPanel : public QWidget
{
    Q_OBJECT

public:
    enum ToolButton {
        OpenFileButton = 0,
        SlowButton = 1,
        PreFrameButton = 2,
        PlayPauseButton = 3,
        NextFrameButton = 4,
        FastButton = 5,
        StopButton = 6,
    };

    // The parent (the playback page) receives the open-file button's clicks
    // through its slot onOpenFile(), when it has one.
    explicit CPlaybackToolBtnPanel(QWidget *parent = nullptr);

    // Only emits setCurrentIndex.
    void selectPlayMode(int mode);

    QToolButton *toolButton(int id) const;
    QComboBox *playModeBox() const { return m_playModeBox; }
    QComboBox *wndModeBox() const { return m_wndModeBox; }
    QCheckBox *syncPlayBox() const { return m_syncPlayBox; }
    QCheckBox *selectAllBox() const { return m_selectAllBox; }
    QToolButton *downloadButton() const { return m_downloadButton; }
    int splitIndex() const { return m_splitIndex; }
    int playSource() const { return m_playSource; }

public Q_SLOTS:
    void onOpenFile();
    void onLocalStyle();
    void onRemoteStyle();
    void onWndModeChanged(int index);
    void onPlayModeChanged(int mode);
    void onFullScreenChanged(bool bFull, int nMode);
    void onSlowedSpeed(int speed);
    void onFastedSpeed(int speed);
    void onSetWndModeNum();
    void onPlayOrPauseState(bool bPause);
    void onPlaySourceChanged(int source);
    void onSynPlayStateChanged(int state);

Q_SIGNALS:
    void playOrPause();
    void stop();
    void nextFrame();
    void preFrame();
    void fast();
    void slow();
    void download();
    void emitPlayLocalFile(QString path);
    void emitChangeRecordPanelType(int type);
    void changeWindowMode(int windows);
    void changeSynPlayState(int state);
    void changeSelectAllState(int state);
    void emitMaximizeWindow(bool maximize);
    void setCurWndMode(int index);
    void setCurModexIndex(int index);
    void emitChangedPausedStyleFrame(bool playing);
    void emitChangedPausedStyle(bool playing);
    void emitChangedStopedStyle(bool enabled);
    void setCurrentIndex(int index);

private:
    QToolButton *makeToolButton(int id, const QString &normal, const QString &disabled, const QString &tip);
    void fillPlayModes(int source);

    QButtonGroup *m_buttonGroup = nullptr;
    QCheckBox *m_syncPlayBox = nullptr;
    QCheckBox *m_selectAllBox = nullptr;
    QToolButton *m_downloadButton = nullptr;
    QLabel *m_gapLabel = nullptr;
    int m_splitIndex = 1;
    int m_playSource = 1;
    int m_syncPlayState = 0;
    QComboBox *m_wndModeBox = nullptr;
    QComboBox *m_playModeBox = nullptr;
};
