// The dome tracking rule dialog: tracking on or off, preset point or cruise
// tracking, speed, target size, change limit, over time, and either the
// keep-watch preset with the channel's shelter areas ("Regional Block", drawn
// in CDomeCameraPresetPoint over a picture taken at that preset) or six
// cruise lines of up to 20 (preset, stay minutes) points.
//
// It edits copies of the 388-byte dome tracking record and the channel's
// 124-byte shelter entry; after OK it emits getStrRuleBCT() and the owner
// reads domeRule() and shelterEntry(). Bytes it has no control for stay as
// handed in. A stored cruise line outside 0-5 is read as line 0.
#pragma once

#include "ui/CBoxDialog.h"

#include <QByteArray>

#include <functional>

class CDomeCameraPresetPoint;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

class CRegulationDomeCamera : public CBoxDialog
{
    Q_OBJECT

public:
    static constexpr int kRuleSize = 388;
    static constexpr int kLines = 6;
    static constexpr int kSlots = 20;

    explicit CRegulationDomeCamera(QWidget *parent = nullptr);

    void setDomeRule(const char *domeRecord, int channel, const char *shelterEntry);
    const char *domeRule() const { return m_rule.constData(); }
    const char *shelterEntry() const { return m_shelter.constData(); }
    int currentLine() const { return m_line; }
    CDomeCameraPresetPoint *presetDialog() const { return m_preset; }
    QTableView *cruiseTable() const { return m_table; }
    // Runs the preset and shelter dialog; tests replace it so nothing blocks.
    void setDialogRunner(std::function<void(QWidget *)> runner) { m_runDialog = std::move(runner); }

public Q_SLOTS:
    void onSaveDomeConfigInfo();
    void onAddPresetPoint();
    void onDeletaDataRow();
    void onOpenPresetPointSetting();
    void onSavePresetPointInfo();
    void onComboBoxTypeChanged(int type);
    void onComboBoxCruiseChanged(int index);
    void onComboBoxPresetChanged(int index);
    void onUpdateCapturePic(const QString &path);

Q_SIGNALS:
    void getStrRuleBCT();
    void ptzControllOrder(int command, int preset, int channel, int speed, int pictureType);
    void updateCapturePic(QString path);
    void catchRulePicture(int kind);

private:
    int word(int at) const;
    void setWord(int at, int value);
    uint8_t *slot(int line, int s);
    void showPresetModeControls(bool presetMode);
    void refreshCruiseTable();

    QByteArray m_rule;
    QByteArray m_shelter;
    CDomeCameraPresetPoint *m_preset = nullptr;
    QStandardItemModel *m_model = nullptr;
    int m_line = 0;
    int m_channel = 0;
    std::function<void(QWidget *)> m_runDialog;

    QCheckBox *m_enable = nullptr;
    QComboBox *m_speed = nullptr;
    QComboBox *m_size = nullptr;
    QComboBox *m_limit = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_overTime = nullptr;
    QLabel *m_keepWatchLabel = nullptr;
    QComboBox *m_keepWatch = nullptr;
    QPushButton *m_regionalBlock = nullptr;
    QLabel *m_lineLabel = nullptr;
    QComboBox *m_lineBox = nullptr;
    QLabel *m_presetLabel = nullptr;
    QComboBox *m_presetBox = nullptr;
    QLabel *m_stayLabel = nullptr;
    QLineEdit *m_stay = nullptr;
    QTableView *m_table = nullptr;
    QPushButton *m_addPoint = nullptr;
    QPushButton *m_deletePoint = nullptr;
};
