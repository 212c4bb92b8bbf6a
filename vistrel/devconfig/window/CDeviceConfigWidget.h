// The device configuration window, function page 13: the device tree (kind
// 8) on the left, and on the right the button panel and every configuration
// page in one stack. It keeps the bound device and channel, binds the panel
// and the page in front when the operator picks another, and carries every
// page's reads and saves to the device and the answers back.
//
// Reads: the library gets a buffer of the window's own for each read and
// fills it on its thread; the answer is copied into the page's record here,
// on the GUI thread, before the pages hear of it, so a page never reads or
// writes its record while the library does. Saves likewise hand the library
// a copy of the record. Buffers still out when the window goes are freed as
// their answers come in, or with the library.
#pragma once

#include "devconfig/kit/CConfigWindowBase.h"

#include <memory>
#include <unordered_map>

class CAIBox;
class CAlarmInputConfig;
class CAlarmOutputConfig;
class CCameraParamConfig;
class CCarParkingConfig;
class CCarShapeDetect;
class CChannelModeConfig;
class CDeviceConfigPanel;
class CDeviceTreeWidget;
class CDigitalChannelConfig;
class CDigitalChannelStatusConfig;
class CDiskConfig;
class CDVRHumanDetect;
class CEncodeConfig;
class CExceptionHandling;
class CFaceMotionDetectConfig;
class CIntelligentAlarmConfig;
class CLiveRequestBook;
class CNetworkConfig;
class COtherToolFunctionConfig;
class COutputModeConfig;
class CPTZConfig;
class CRecordConfig;
class CResumeDefaultConfig;
class CSnapConfig;
class CSnapScheduleConfig;
class CSystemConfig;
class CSystemVersion;
class CUserManagerConfig;
class CVideoAnalyseConfig;
class CVideoDetectConfig;
class cuartconfig;
class QStackedLayout;

class CDeviceConfigWidget : public CConfigWindowBase
{
    Q_OBJECT

public:
    explicit CDeviceConfigWidget(QWidget *parent = nullptr);
    ~CDeviceConfigWidget() override;

    // Selects the device in the tree as if the operator had picked it.
    void selectDevice(long login);

    // The expected answer length of a config id; 0 for any length.
    static int expectedLength(int cmd);

    long boundLogin() const { return m_login; }
    int boundChannel() const { return m_channel; }
    CDeviceConfigPanel *panel() const { return m_panel; }
    CDeviceTreeWidget *deviceTree() const { return m_deviceTree; }
    QStackedLayout *stack() const { return m_stackedLayout; }
    // The page of a function id; null for an id without one.
    QWidget *pageOf(int functionId) const;
    // Reads and saves handed to the library whose answers are still due.
    int requestsOut() const;
    void forgetRead(const char *record) override;
    void readFor(long login, int channel, int cmd, char *record, int length) override;
    void saveFor(long login, int channel, int cmd, char *record, int length) override;

public Q_SLOTS:
    void onFunctionSelected(int functionId);
    void onReturnMainPanel();
    void onGetDeviceConfig(int cmd, char *record, int length) override;
    void onSaveDeviceConfig(int cmd, char *record, int length) override;
    void onDeviceConfigUpdate(long login, int channel, int cmd, const char *record, int length, int result);
    void onDeviceConfigSaved(long login, int channel, int cmd, int result);
    void onBindDeviceChannel(long login, int channel);
    void onChangeChannelUpdatePage(long login, int channel);
    void onDeviceConfigGetEncodeBitRateValue(long login, int channel, int stream, char *rates, int value);
    void onUpdateQualifiedRate(long login, int channel, int stream, char *rates);
    void onUpdateCurrentConfigPage();
    void ongetCodeStearmValue(char *record, int channel, int stream, int *request);
    void ongetCodeStearmValueByFrameChanged(char *record, int channel, char *format, int stream, int *request);
    void onSearchWifiDevices(char *buffer);
    void onClearPboneInfoNum(int cmd, char *record, int length);
    void onPtzControllOrder(int a, int b, int c, int d, int e);
    void onCatchRulePicture(int rule);
    void onCatchPicture();
    void onCapturePictureByDeviceConfig(long login, int channel, int value, const QString &path);
    void onGetCurrentDeviceID(long &login);
    void onStartUpgrade(char *file, int value1, int value2);
    void onUpdateDeviceDisconnectStatus(long login, int status);

Q_SIGNALS:
    void updateEncodeBitRateValue(int stream, char *rates, int value);
    void updateQualifiedRate(int stream, char *rates);
    void getSeviceWifiDevices(char *record);
    void updateCapturePic(QString path);
    void updateRuleCapturePic(QString path, int rule);
    void updateNetPMSClearPhoneInfoNum(int result);
    void updateUserManagerResult(long login, int channel, int cmd, int result);
    void updateUserManagerInfo(long login, int channel, int cmd, char *record, int result);
    void updateNetEmailTestResult(long login, int channel, int result);
    void updateNetFtpTestResult(long login, int channel, int result);
    void deviceChanged(long login, int channel);
    void updateDigRemoteChannelConfig(long login, int channel, int cmd, char *record, int result);
    void updateDigRemoteChannelSearchDevice(long login, int channel, int cmd, char *record, int result, int length);
    void updateDigitalChannelModifyDeviceIP(long login, int channel, int cmd, int result);
    void updateDeviceExportConfig(long login, int channel, int cmd, char *record, int result);
    void updateDeviceExportIpcLog(long login, int channel, int cmd, char *record, int result);
    void updateDeviceImportConfigResult(long login, int channel, int cmd, int result);
    void updateSaveOpertionStorageInfoResult(long login, int channel, int cmd, int result);
    void bindDeviceChannel(long login, int channel);
    void selectDeviceChannel(long login, int channel);
    void updateDDNSStatus(long login, int channel, int cmd, char *record, int result);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct PendingRead
    {
        char *target = nullptr;
        int length = 0;
    };

    void buildPages();
    void addButtons();
    void connectPages();
    // spare: the window's own buffer of the read, holding the answer too;
    // it serves as the copy the pages are handed.
    void routeAnswer(long login, int channel, int cmd, char *record, int length, int result,
        std::unique_ptr<char[]> spare = nullptr, int spareLength = 0);
    void routeSaveResult(long login, int channel, int cmd, int result);
    // The page's record of an answer to one of the window's own reads, the
    // answer copied in, with the window's buffer handed back in `ours`; the
    // answer's own address otherwise.
    char *takeAnswer(const char *record, int length, bool succeeded, std::unique_ptr<char[]> *ours, int *oursLength);

    QStackedLayout *m_stackedLayout = nullptr;
    CDeviceTreeWidget *m_deviceTree = nullptr;
    CDeviceConfigPanel *m_panel = nullptr;
    CNetworkConfig *m_network = nullptr;
    CEncodeConfig *m_encode = nullptr;
    COutputModeConfig *m_outputMode = nullptr;
    CCameraParamConfig *m_cameraParam = nullptr;
    CPTZConfig *m_ptz = nullptr;
    CSystemVersion *m_version = nullptr;
    cuartconfig *m_uart = nullptr;
    CSystemConfig *m_system = nullptr;
    CExceptionHandling *m_exception = nullptr;
    CVideoDetectConfig *m_videoDetect = nullptr;
    CAlarmInputConfig *m_alarmInput = nullptr;
    CAlarmOutputConfig *m_alarmOutput = nullptr;
    CVideoAnalyseConfig *m_videoAnalyse = nullptr;
    CDVRHumanDetect *m_humanDetect = nullptr;
    CCarShapeDetect *m_carShape = nullptr;
    CFaceMotionDetectConfig *m_faceMotion = nullptr;
    CCarParkingConfig *m_carParking = nullptr;
    CIntelligentAlarmConfig *m_intelligent = nullptr;
    CDiskConfig *m_disk = nullptr;
    CRecordConfig *m_record = nullptr;
    CSnapConfig *m_snap = nullptr;
    CSnapScheduleConfig *m_snapSchedule = nullptr;
    CUserManagerConfig *m_userManager = nullptr;
    CResumeDefaultConfig *m_resumeDefault = nullptr;
    COtherToolFunctionConfig *m_otherTool = nullptr;
    CDigitalChannelConfig *m_digitalChannel = nullptr;
    CDigitalChannelStatusConfig *m_channelStatus = nullptr;
    CChannelModeConfig *m_channelMode = nullptr;
    CAIBox *m_aiBox = nullptr;
    long m_login = 0;
    int m_channel = 0;
    int m_ruleCaptureIndex = 0;

    CLiveRequestBook *m_book = nullptr;
    std::unordered_map<const void *, PendingRead> m_reads;
};
