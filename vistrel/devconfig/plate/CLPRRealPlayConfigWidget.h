// The side panel of a plate gate camera that plays in one live-view window:
// it follows the window's device and channel and offers the camera's quick
// settings by function code (light, recognition mode, recognise now, open
// the gate, the LED screen's number display), the plate area on a fresh
// picture and the plate configuration dialog, above a table of the last 1000
// recognised plates, newest first.
//
// The library gets copies of the records, and the panel takes only the
// answers to its own requests for the device and channel it follows. A read
// answer moves the lists only when it succeeded, and never writes back; a
// value a list cannot show is kept as read and goes back unchanged until the
// operator picks an item. The interval of the number display takes 0-255
// seconds and the number a 32-bit integer; anything else is refused with a
// notice.
//
// Nothing in the program creates this panel; it registers as a root.
#pragma once

#include "CPlateRequestBook.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QString>
#include <QWidget>

class CLPRPlateAreaSetDialog;
class CLprConfigDialog;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CLPRRealPlayConfigWidget : public QWidget
{
    Q_OBJECT

public:
    enum { kMaxPlateRows = 1000 };

    explicit CLPRRealPlayConfigWidget(QWidget *parent = nullptr);
    ~CLPRRealPlayConfigWidget() override;

    // Binds the panel to a live-view window and reads the camera's light and
    // recognition settings.
    void setWndNo(int window);
    // Adds a recognised plate from its picture's name
    // "<any>_<any>_<yyyyMMddhhmmsszzz>_<plate>.<ext>" at the top of the table;
    // false (and nothing added) for a name of another form.
    bool addPlateRecord(long device, const QString &picturePath);

    int wndNo() const { return m_wndNo; }
    long device() const { return m_device; }
    int channel() const { return m_channel; }
    QGroupBox *deviceBox() const { return m_groupBoxIP; }
    QComboBox *lightModeCombo() const { return m_lightMode; }
    QComboBox *lightLevelCombo() const { return m_lightLevel; }
    QComboBox *recognizeModeCombo() const { return m_recognizeMode; }
    QComboBox *showTypeCombo() const { return m_showType; }
    QComboBox *lineNoCombo() const { return m_lineNo; }
    QLineEdit *intervalEdit() const { return m_interval; }
    QLineEdit *dataEdit() const { return m_data; }
    QLabel *dataLabel() const { return m_dataLabel; }
    QLabel *dataUnitLabel() const { return m_dataUnit; }
    QToolButton *recognizeButton() const { return m_recognize; }
    QToolButton *openGateButton() const { return m_openGate; }
    QToolButton *setAreaButton() const { return m_setArea; }
    QToolButton *lprConfigButton() const { return m_lprConfig; }
    QToolButton *saveButton() const { return m_save; }
    QTableView *plateTable() const { return m_table; }
    QStandardItemModel *plateModel() const { return m_model; }
    CLPRPlateAreaSetDialog *plateAreaDialog() const { return m_areaDialog; }
    CLprConfigDialog *configDialog() const { return m_configDialog; }
    const Tesra_LPRLightControlRecord &lightRecord() const { return m_light; }
    const Tesra_LPRRecognizeModeRecord &recognizeModeRecord() const { return m_recognizeModeRecord; }
    const Tesra_LPRLedShowRecord &ledShowRecord() const { return m_ledShow; }

public Q_SLOTS:
    void onBtnLedConfig();
    void onBtnRecognize();
    void onLightModeChanged(int index);
    void onLightLevelChanged(int index);
    void onRecognizeModeChanged(int index);
    void onUpdateGetLPRLightControl(long device, int channel, int code, int result);
    void onUpdateSetLPRLightControl(long device, int channel, int code, int result);
    void onUpdateGetLPRRecognizeMode(long device, int channel, int code, int result);
    void onUpdateSetLPRRecognizeMode(long device, int channel, int code, int result);
    void onBtnSaveLedShow();
    void onShowTypeChanged(int index);
    void onLineNoChanged(int index);
    void onUpdateGetLedShowConfig(long device, int channel, int code, int result);
    void onUpdateSetLedShowConfig(long device, int channel, int code, int result);
    void onBtnOpenGate();
    void onUpdateSetOpenGateConfig(long device, int channel, int code, int result);
    void onBtnSetArea();
    void onCapturePictureByPlateFunction(long device, int channel, int window, QString path);
    void onOpenVideoResult(int window, long key);
    void onCloseVideoResult(int window);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void readWndChannel();
    void updateTitle();
    void sendLightControl();
    // Whether a write answer is the panel's own, for the device and channel
    // it follows; its copy goes either way.
    bool takeWrite(long device, int channel, int code);

    QGroupBox *m_groupBoxIP = nullptr;
    QComboBox *m_lightMode = nullptr;
    QComboBox *m_lightLevel = nullptr;
    QComboBox *m_recognizeMode = nullptr;
    QComboBox *m_showType = nullptr;
    QComboBox *m_lineNo = nullptr;
    QLineEdit *m_interval = nullptr;
    QLineEdit *m_data = nullptr;
    QLabel *m_dataLabel = nullptr;
    QLabel *m_dataUnit = nullptr;
    QToolButton *m_recognize = nullptr;
    QToolButton *m_openGate = nullptr;
    QToolButton *m_setArea = nullptr;
    QToolButton *m_lprConfig = nullptr;
    QToolButton *m_save = nullptr;
    QTableView *m_table = nullptr;

    CLPRPlateAreaSetDialog *m_areaDialog = nullptr;
    CLprConfigDialog *m_configDialog = nullptr;
    QStandardItemModel *m_model = nullptr;
    int m_wndNo = 0;
    long m_device = 0;
    int m_channel = 0;
    Tesra_LPRLightControlRecord m_light {};
    Tesra_LPRRecognizeRecord m_recognizeRecord {};
    Tesra_LPRRecognizeModeRecord m_recognizeModeRecord {};
    Tesra_LPRLedShowRecord m_ledShow {};
    Tesra_LPROpenGateRecord m_openGateRecord {};
    CPlateRequestBook m_requests;
};
