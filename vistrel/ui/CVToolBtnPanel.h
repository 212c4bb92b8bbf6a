// The tool bar under a grid of video windows: one button per window layout,
// and on the live page "Maximize Window", "Save View", "Tour" with the tour
// group selector, plus a volume control shown while the active window's
// device supplies a volume configuration. It decides nothing: it emits
// changeWindowMode, triggerFunction (0 maximize, 1 save view, 2 tour) and
// saveValumeData, and shows the tour state its owner reports.
//
// With GUI/ForbidChange set a split button only shows "Cannot change window
// mode". The volume configuration is a 2564-byte device block: word 0
// non-zero shows the control, the 32-bit words at bytes 36 and 40 hold the
// volume (0-100).
#pragma once

#include <QWidget>

#include <array>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;
class QToolButton;

class CVToolBtnPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kVolumeConfigSize = 2564;

    // splits: the window counts of the split buttons in order; a non-zero
    // splitOnly builds the split buttons only.
    CVToolBtnPanel(const int *splits, int count, QWidget *parent = nullptr, int splitOnly = 0);
    ~CVToolBtnPanel() override;

    // The group identifier chosen: -1 "ALL", 0 before the selector is filled.
    int currentTourGroup() const;
    void setVolumeConfig(const void *config);
    unsigned char *volumeConfig() { return m_volumeConfig.data(); }

    QComboBox *tourGroupSelector() const { return m_tourGroup; }
    QToolButton *tourButton() const { return m_tourButton; }
    QGroupBox *volumeGroup() const { return m_volumeGroup; }
    QSlider *volumeSlider() const { return m_volumeSlider; }
    QLabel *volumeLabel() const { return m_volumeLabel; }
    QButtonGroup *splitButtons() const { return m_splitGroup; }
    QButtonGroup *functionButtons() const { return m_functionGroup; }
    // The icon file a button shows (the tour button's changes with the state).
    QString tourIconPath() const { return m_tourIconPath; }

Q_SIGNALS:
    void changeWindowMode(int count);
    void triggerFunction(int function);
    void updateTourStatus(bool touring);
    void saveValumeData();
    void updateRecordStatus(bool recording);

public Q_SLOTS:
    void onVolumeValueChange(int value);
    void onVolumeValueSave();
    void onGroupBtnClicked(int count);
    void onUpdateTourStatus(bool touring);
    void onUpdateRecordStatus(bool recording);
    void updateTourTask();

private:
    void writeVolume(int value);
    int readWord(int offset) const;

    QComboBox *m_tourGroup = nullptr;
    QToolButton *m_tourButton = nullptr;
    QToolButton *m_recordAllButton = nullptr; // a place only; not built
    QGroupBox *m_volumeGroup = nullptr;
    QSlider *m_volumeSlider = nullptr;
    QLabel *m_volumeLabel = nullptr;
    std::array<unsigned char, kVolumeConfigSize> m_volumeConfig {};
    QButtonGroup *m_splitGroup = nullptr;
    QButtonGroup *m_functionGroup = nullptr;
    QString m_tourIconPath;
};
