// The "Camera Param" page (config id 45): the image and exposure settings of
// the bound channel (exposure mode and limits, day/night mode, scene, noise
// reduction, AGC, wide dynamic range, corridor mode, LDC, defog, fisheye view
// and the on/off switches). The record holds all 64 channels; the page edits
// only the bound channel's slices and the few device-wide fields, and sends
// every other byte back as read. A device of type 2 also gets a debug row
// that sends free text to the device (commands 348 and 349).
//
// A list that shows no selection (a stored value it has no item for) writes
// the record's value back. A channel outside 0 to 63 has no slice: the page
// then fills nothing and sends nothing.
#pragma once

#include "CameraPtzLayout.h"
#include "devconfig/kit/CConfigPageBase.h"

#include <QStringList>

class CLiveRequestBook;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

class CCameraParamConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kCameraParam;
    static constexpr int kLength = camera_layout::kSize;
    static constexpr int kDebugSendCommand = 348;
    static constexpr int kDebugSaveCommand = 349;

    explicit CCameraParamConfig(QWidget *parent = nullptr);
    ~CCameraParamConfig() override;

Q_SIGNALS:
    void returnToMainPanel();

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSliderValueChangedDNCT(int value);
    void onSliderValueChangedAE(int value);
    void onSliderValueChangedSP(int value);
    void onSliderValueChangedLDC(int value);
    void onCurrentIndexChangedScene(int index);
    void onCurrentIndexAGC(int index);
    void onCurrentIndexWideDynamic(int index);
    void onCurrentIndexClearFogChanged(int index);
    void onCurrentIndexDayNightModeChanged(int index);
    void onApply();
    void onOK();
    void onLeExposureModeTimeChanged();
    void on_btnSend_clicked();
    void on_btnSave_clicked();

private:
    void buildForm();
    void applyScaledSizes();
    // False when it refuses the input (nothing is sent).
    bool saveCameraParam();
    void setChildWidgetsEnabled(bool enabled);
    void showDayNightRow(int value);
    void fillExposureList(int channel);
    void fillDayNightList();
    void fillFisheyeViews(int mount);
    bool feature(int index) const;
    // The debug text sent under a command; the library reads it until the
    // device's answer, so the page's request book keeps it until then.
    void sendDebug(int command, const QByteArray &bytes);

    char *m_record = nullptr;
    QStringList m_dayNightNames;
    CLiveRequestBook *m_book = nullptr;
    bool m_listening = false; // to the save results that free the debug texts

    QLabel *m_exposureTimeLabel = nullptr;
    QComboBox *m_exposureMode = nullptr;
    QLineEdit *m_exposureMin = nullptr;
    QLabel *m_exposureDash = nullptr;
    QLineEdit *m_exposureMax = nullptr;
    QLabel *m_exposureUnit = nullptr;
    QComboBox *m_dayNight = nullptr;
    QLabel *m_adjustLabel = nullptr;
    QSlider *m_adjust = nullptr;
    QLabel *m_adjustValue = nullptr;
    QLabel *m_dncLabel = nullptr;
    QSlider *m_dnc = nullptr;
    QLabel *m_dncValue = nullptr;
    QComboBox *m_scene = nullptr;
    QComboBox *m_videoStyle = nullptr;
    QComboBox *m_slowShutter = nullptr;
    QComboBox *m_dayNoise = nullptr;
    QComboBox *m_nightNoise = nullptr;
    QComboBox *m_agc = nullptr;
    QLineEdit *m_agcUpper = nullptr;
    QLabel *m_wideDynamicLabel = nullptr;
    QComboBox *m_wideDynamic = nullptr;
    QLabel *m_wideDynamicUpperLabel = nullptr;
    QLineEdit *m_wideDynamicUpper = nullptr;
    QLineEdit *m_aeReference = nullptr;
    QSlider *m_aeSensitivity = nullptr;
    QLabel *m_aeSensitivityValue = nullptr;
    QLabel *m_corridorLabel = nullptr;
    QComboBox *m_corridor = nullptr;
    QComboBox *m_irCut = nullptr;
    QLabel *m_ldcLabel = nullptr;
    QSlider *m_ldc = nullptr;
    QLabel *m_ldcValue = nullptr;
    QLabel *m_defogLabel = nullptr;
    QComboBox *m_defog = nullptr;
    QLabel *m_defogLevelLabel = nullptr;
    QLineEdit *m_defogLevel = nullptr;
    QLabel *m_fisheyeViewLabel = nullptr;
    QComboBox *m_fisheyeView = nullptr;
    QLabel *m_fisheyeMountLabel = nullptr;
    QComboBox *m_fisheyeMount = nullptr;
    QComboBox *m_backlight = nullptr;
    QComboBox *m_mirror = nullptr;
    QComboBox *m_antiFlicker = nullptr;
    QComboBox *m_autoIris = nullptr;
    QComboBox *m_flip = nullptr;
    QComboBox *m_irSwap = nullptr;
    QLabel *m_noRedFaceLabel = nullptr;
    QComboBox *m_noRedFace = nullptr;
    QLabel *m_debugLabel = nullptr;
    QLineEdit *m_debugText = nullptr;
    QToolButton *m_debugSend = nullptr;
    QToolButton *m_debugSave = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
