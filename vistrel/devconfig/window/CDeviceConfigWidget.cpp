/*
 * Runs the device configuration window: a device tree beside a stack holding the function panel
 * and the pages. The tree, a channel change on a page and the device's connection status all lead
 * to a new binding, which updates m_login and m_channel and either keeps the open page or goes
 * back to the panel. A chosen function brings up its page through the function table, and a page's
 * return signal brings the panel back. The panel is bound before an open page is shown again, as
 * binding writes the shared configuration context.
 */
#include "CDeviceConfigWidget.h"

#include "CDeviceConfigPanel.h"
#include "ConfigFunctions.h"
#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "core/VistrelLog.h"
#include "devconfig/alarm/CAlarmInputConfig.h"
#include "devconfig/alarm/CAlarmOutputConfig.h"
#include "devconfig/alarm/CVideoDetectConfig.h"
#include "devconfig/analysis/CCameraParamConfig.h"
#include "devconfig/analysis/COutputModeConfig.h"
#include "devconfig/analysis/CPTZConfig.h"
#include "devconfig/analysis/CVideoAnalyseConfig.h"
#include "devconfig/channels/CAIBox.h"
#include "devconfig/channels/CChannelModeConfig.h"
#include "devconfig/channels/CDigitalChannelConfig.h"
#include "devconfig/channels/CDigitalChannelStatusConfig.h"
#include "devconfig/encode/CEncodeConfig.h"
#include "devconfig/maintenance/COtherToolFunctionConfig.h"
#include "devconfig/maintenance/CResumeDefaultConfig.h"
#include "devconfig/maintenance/CSystemConfig.h"
#include "devconfig/maintenance/CSystemVersion.h"
#include "devconfig/maintenance/CUserManagerConfig.h"
#include "devconfig/network/CNetworkConfig.h"
#include "devconfig/network/cuartconfig.h"
#include "devconfig/record/CDiskConfig.h"
#include "devconfig/record/CRecordConfig.h"
#include "devconfig/record/CSnapConfig.h"
#include "devconfig/record/CSnapScheduleConfig.h"
#include "devconfig/smart/CCarParkingConfig.h"
#include "devconfig/smart/CCarShapeDetect.h"
#include "devconfig/smart/CDVRHumanDetect.h"
#include "devconfig/smart/CExceptionHandling.h"
#include "devconfig/smart/CFaceMotionDetectConfig.h"
#include "devconfig/smart/CIntelligentAlarmConfig.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"
#include "ui/devicetree/CDeviceTreeWidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QStackedLayout>

// The order matters: buildPages appends to the stack after the panel, addButtons needs the panel,
// and connectPages needs the panel, the tree and the pages to exist, as it connects their pointers
// directly.
CDeviceConfigWidget::CDeviceConfigWidget(QWidget *parent)
    : CConfigWindowBase(parent)
    , m_book(new CLiveRequestBook(this))
{
    setObjectName(QStringLiteral("MainWidget_CDeviceConfigWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_deviceTree = new CDeviceTreeWidget(this, 8);
    m_deviceTree->setMinimumSize(scaledPixels(200), 200);
    // Equal minimum and maximum widths fix the tree's width, while the height can grow with the
    // window.
    m_deviceTree->setMaximumSize(scaledPixels(200), 65535);
    m_deviceTree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_deviceTree);
    m_stackedLayout = new QStackedLayout;
    layout->addLayout(m_stackedLayout);
    m_panel = new CDeviceConfigPanel(this);
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The first widget added to a stacked layout becomes its current one, so the window starts on
    // the panel.
    m_stackedLayout->addWidget(m_panel);
    buildPages();
    addButtons();
    connectPages();
    qCDebug(lcVistrelUi) << "CDeviceConfigWidget    end";
}

// The book is a child of the window, and QObject's destructor would delete it along with the
// pages. Taking its parent away prevents this; the window has no further hold on it afterwards.
CDeviceConfigWidget::~CDeviceConfigWidget()
{
    // The library may still write into buffers it was given: the book
    // outlives the window until their answers (or the library) end.
    m_book->setParent(nullptr);
    m_book->orphan();
}

// Adding a page takes several steps across this class: create it here, put it in the list below,
// connect its returnToMainPanel in connectPages, and name its class in a row of the function
// table, which is what pageOf compares.
void CDeviceConfigWidget::buildPages()
{
    m_network = new CNetworkConfig(this);
    m_encode = new CEncodeConfig(this);
    m_outputMode = new COutputModeConfig(this);
    m_cameraParam = new CCameraParamConfig(this);
    m_ptz = new CPTZConfig(this);
    m_version = new CSystemVersion(this);
    m_uart = new cuartconfig(this);
    m_system = new CSystemConfig(this);
    m_exception = new CExceptionHandling(this);
    m_videoDetect = new CVideoDetectConfig(this);
    m_alarmInput = new CAlarmInputConfig(this);
    m_alarmOutput = new CAlarmOutputConfig(this);
    m_videoAnalyse = new CVideoAnalyseConfig(this);
    m_humanDetect = new CDVRHumanDetect(this);
    m_carShape = new CCarShapeDetect(this);
    m_faceMotion = new CFaceMotionDetectConfig(this);
    m_carParking = new CCarParkingConfig(this);
    m_intelligent = new CIntelligentAlarmConfig(this);
    m_disk = new CDiskConfig(this);
    m_record = new CRecordConfig(this);
    m_snap = new CSnapConfig(this);
    m_snapSchedule = new CSnapScheduleConfig(this);
    m_userManager = new CUserManagerConfig(this);
    m_resumeDefault = new CResumeDefaultConfig(this);
    m_otherTool = new COtherToolFunctionConfig(this);
    m_digitalChannel = new CDigitalChannelConfig(this);
    m_channelStatus = new CDigitalChannelStatusConfig(this);
    m_channelMode = new CChannelModeConfig(this);
    m_aiBox = new CAIBox(this);
    // Each page has the window as its parent, but only those in this list are in the stack. A page
    // left out could not be found by pageOf, nor hidden and shown in turn with the others.
    for (QWidget *page :
        std::initializer_list<QWidget *> { m_network, m_encode, m_outputMode, m_cameraParam, m_ptz, m_version, m_uart,
            m_system, m_exception, m_videoDetect, m_alarmInput, m_alarmOutput, m_videoAnalyse, m_humanDetect,
            m_carShape, m_faceMotion, m_carParking, m_intelligent, m_disk, m_record, m_snap, m_snapSchedule,
            m_userManager, m_resumeDefault, m_otherTool, m_digitalChannel, m_channelStatus, m_channelMode, m_aiBox })
        m_stackedLayout->addWidget(page);
}

void CDeviceConfigWidget::addButtons()
{
    const QString folder = skinPath() + QStringLiteral("/buttons/");
    for (const configfunctions::Row &b : configfunctions::rows()) {
        // A row in group 0 gets no button; the panel's setShown passes over its rule as well,
        // since the function is not in its map.
        if (b.group == 0)
            continue;
        // The texts are variables here, so tr looks them up at run time in this class's context,
        // and the translations must be held under that context.
        m_panel->addFunctionButton(
            b.group, tr(b.text), tr(b.tip), QIcon(folder + QLatin1String(b.icon)), b.function, QLatin1String(b.name));
    }
}

void CDeviceConfigWidget::connectPages()
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // Slots run in the order they were connected. The window's slot therefore compares the click
    // with the old binding and settles the page first, and the panel binds after it. The panel
    // needs its own connection because the window's slot calls it in only one of its branches.
    connect(m_deviceTree, &CDeviceTreeWidget::channelClicked, this, &CDeviceConfigWidget::onBindDeviceChannel);
    connect(m_deviceTree, &CDeviceTreeWidget::channelClicked, m_panel, &CDeviceConfigPanel::onBindDeviceChannel);
    connect(this, &CDeviceConfigWidget::bindDeviceChannel, this, &CDeviceConfigWidget::onBindDeviceChannel);
    connect(this, &CDeviceConfigWidget::bindDeviceChannel, m_panel, &CDeviceConfigPanel::onBindDeviceChannel);
    connect(this, &CDeviceConfigWidget::selectDeviceChannel, m_deviceTree, &CDeviceTreeWidget::onSelectDeviceChannel);
    connect(m_panel, &CDeviceConfigPanel::functionSelected, this, &CDeviceConfigWidget::onFunctionSelected);
    // Progress goes straight to the panel, which checks the login itself before it disables its
    // groups.
    connect(facade, &CGlobalLogic::updateDeviceUpgradeProgress, m_panel,
        &CDeviceConfigPanel::onUpdateDeviceUpgradeProgress);
    connect(facade, &CGlobalLogic::deviceConfigUpdated, this, &CDeviceConfigWidget::onDeviceConfigUpdate);
    connect(facade, &CGlobalLogic::deviceConfigSaved, this, &CDeviceConfigWidget::onDeviceConfigSaved);
    // The bit-rate lists live in the signal's arguments for the call.
    connect(facade, &CGlobalLogic::deviceConfigGetEncodeBitRateValue, this,
        [this](long login, int channel, int stream, QByteArray rates, int value) {
            // The pointer leads into the lambda's own QByteArray, which ends when the lambda
            // returns.
            onDeviceConfigGetEncodeBitRateValue(login, channel, stream, rates.data(), value);
        });
    connect(
        facade, &CGlobalLogic::getQualifiedRate, this, [this](long login, int channel, int stream, QByteArray rates) {
            onUpdateQualifiedRate(login, channel, stream, rates.data());
        });
    connect(facade, &CGlobalLogic::updateDeviceDisconnectStatus, this,
        &CDeviceConfigWidget::onUpdateDeviceDisconnectStatus);
    connect(facade, &CGlobalLogic::capturePictureByDeviceConfig, this,
        &CDeviceConfigWidget::onCapturePictureByDeviceConfig);

    connect(m_network, &CNetworkConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_encode, &CEncodeConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_outputMode, &COutputModeConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_cameraParam, &CCameraParamConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_ptz, &CPTZConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_version, &CSystemVersion::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_uart, &cuartconfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_system, &CSystemConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_exception, &CExceptionHandling::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_videoDetect, &CVideoDetectConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_alarmInput, &CAlarmInputConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_alarmOutput, &CAlarmOutputConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_videoAnalyse, &CVideoAnalyseConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_humanDetect, &CDVRHumanDetect::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_carShape, &CCarShapeDetect::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_faceMotion, &CFaceMotionDetectConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_carParking, &CCarParkingConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_intelligent, &CIntelligentAlarmConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_disk, &CDiskConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_record, &CRecordConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_snap, &CSnapConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_snapSchedule, &CSnapScheduleConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_userManager, &CUserManagerConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_resumeDefault, &CResumeDefaultConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_otherTool, &COtherToolFunctionConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_digitalChannel, &CDigitalChannelConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_channelStatus, &CDigitalChannelStatusConfig::returnToMainPanel, this,
        &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_channelMode, &CChannelModeConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_aiBox, &CAIBox::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);

    connect(m_outputMode, &COutputModeConfig::capture, this, &CDeviceConfigWidget::onCatchPicture);
    connect(m_videoDetect, &CVideoDetectConfig::catchPicture, this, &CDeviceConfigWidget::onCatchPicture);
    connect(m_carParking, &CCarParkingConfig::catchPicture, this, &CDeviceConfigWidget::onCatchPicture);
    connect(m_intelligent, &CIntelligentAlarmConfig::catchPicture, this, &CDeviceConfigWidget::onCatchPicture);
    // An ordinary picture reaches all four of these pages, whichever asked for it; pictures for a
    // rule go out by a signal of their own.
    connect(this, &CDeviceConfigWidget::updateCapturePic, m_outputMode, &COutputModeConfig::onUpdateCapturePic);
    connect(this, &CDeviceConfigWidget::updateCapturePic, m_carParking, &CCarParkingConfig::onUpdateCapturePic);
    connect(this, &CDeviceConfigWidget::updateCapturePic, m_videoDetect, &CVideoDetectConfig::updateCapturePic);
    connect(this, &CDeviceConfigWidget::updateCapturePic, m_intelligent, &CIntelligentAlarmConfig::updateCapturePic);
    connect(m_outputMode, &COutputModeConfig::saveBuf, this, &CDeviceConfigWidget::onSaveDeviceConfig);
    connect(m_outputMode, &COutputModeConfig::saveConfig, this, &CDeviceConfigWidget::onSaveDeviceConfig);
    connect(m_encode, &CEncodeConfig::saveConfig, this, &CDeviceConfigWidget::onSaveDeviceConfig);
    // Both requests end in onCatchRulePicture; with an index other than 0 the picture comes back
    // through updateRuleCapturePic below and not through updateCapturePic.
    connect(m_videoAnalyse, &CVideoAnalyseConfig::ptzControllOrder, this, &CDeviceConfigWidget::onPtzControllOrder);
    connect(m_videoAnalyse, &CVideoAnalyseConfig::catchRulePicture, this, &CDeviceConfigWidget::onCatchRulePicture);
    connect(
        this, &CDeviceConfigWidget::updateRuleCapturePic, m_videoAnalyse, &CVideoAnalyseConfig::updateRuleCapturePic);

    // A channel change made on one of these pages goes to onChangeChannelUpdatePage instead of
    // onBindDeviceChannel, so that the page stays open on the new channel.
    connect(
        m_encode, &CEncodeConfig::updateConfigByChannelChanged, this, &CDeviceConfigWidget::onChangeChannelUpdatePage);
    connect(m_outputMode, &COutputModeConfig::updateConfigByChannelChanged, this,
        &CDeviceConfigWidget::onChangeChannelUpdatePage);
    connect(m_ptz, &CPTZConfig::updateConfigByChannelChanged, this, &CDeviceConfigWidget::onChangeChannelUpdatePage);
    connect(m_videoDetect, &CVideoDetectConfig::updateConfigByChannelChanged, this,
        &CDeviceConfigWidget::onChangeChannelUpdatePage);
    connect(m_humanDetect, &CDVRHumanDetect::updateConfigByChannelChanged, this,
        &CDeviceConfigWidget::onChangeChannelUpdatePage);
    connect(m_carShape, &CCarShapeDetect::updateConfigByChannelChanged, this,
        &CDeviceConfigWidget::onChangeChannelUpdatePage);
    connect(
        m_record, &CRecordConfig::updateConfigByChannelChanged, this, &CDeviceConfigWidget::onChangeChannelUpdatePage);
    connect(m_snap, &CSnapConfig::updateConfigByChannelChanged, this, &CDeviceConfigWidget::onChangeChannelUpdatePage);
    connect(m_snapSchedule, &CSnapScheduleConfig::updateConfigByChannelChanged, this,
        &CDeviceConfigWidget::onChangeChannelUpdatePage);

    connect(m_encode, &CEncodeConfig::getCodeStearmValue, this, &CDeviceConfigWidget::ongetCodeStearmValue);
    connect(m_encode, &CEncodeConfig::getCodeStreamValueByFrameChanged, this,
        &CDeviceConfigWidget::ongetCodeStearmValueByFrameChanged);
    connect(this, &CDeviceConfigWidget::updateEncodeBitRateValue, m_encode, &CEncodeConfig::updateEncodeBitRateValue);
    connect(this, &CDeviceConfigWidget::updateQualifiedRate, m_encode, &CEncodeConfig::updateQualifiedRate);
    connect(m_disk, &CDiskConfig::getConfigByRefush, this, &CDeviceConfigWidget::onGetDeviceConfig);
    connect(this, &CDeviceConfigWidget::updateSaveOpertionStorageInfoResult, m_disk,
        &CDiskConfig::onUpdateSaveOpertionStorageInfoResult);

    connect(m_network, &CNetworkConfig::emitSearchWifiDevices, this, &CDeviceConfigWidget::onSearchWifiDevices);
    connect(m_network, &CNetworkConfig::emitclearPhoneInfoNum, this, &CDeviceConfigWidget::onClearPboneInfoNum);
    connect(this, &CDeviceConfigWidget::getSeviceWifiDevices, m_network, &CNetworkConfig::getSeviceWifiDevices);
    connect(this, &CDeviceConfigWidget::updateNetPMSClearPhoneInfoNum, m_network,
        &CNetworkConfig::updateNetPMSClearPhoneInfoNum);
    // Carries both command 9, an answer with its record, and command 10, a save result with a null
    // record, so the slot has to look at the command first.
    connect(this, &CDeviceConfigWidget::updateDDNSStatus, m_network, &CNetworkConfig::updateDDNSStatus);
    connect(this, &CDeviceConfigWidget::updateNetEmailTestResult, m_network, &CNetworkConfig::updateNetEmailTestResult);
    connect(this, &CDeviceConfigWidget::updateNetFtpTestResult, m_network, &CNetworkConfig::updateNetFtpTestResult);

    connect(this, &CDeviceConfigWidget::updateUserManagerResult, m_userManager,
        &CUserManagerConfig::onUpdateUserManagerResult);
    connect(
        this, &CDeviceConfigWidget::updateUserManagerInfo, m_userManager, &CUserManagerConfig::onUpdateUserManagerInfo);
    // Commands 359 and 69 share this signal. 359 arrives whatever its result and perhaps without a
    // record, 69 only after a good read of the right length.
    connect(this, &CDeviceConfigWidget::updateDeviceExportConfig, m_otherTool,
        &COtherToolFunctionConfig::onUpdateExportDeviceConfig);
    connect(this, &CDeviceConfigWidget::updateDeviceExportIpcLog, m_otherTool,
        &COtherToolFunctionConfig::onUpdateExportIpcLog);
    connect(this, &CDeviceConfigWidget::updateDeviceImportConfigResult, m_otherTool,
        &COtherToolFunctionConfig::onUpdateDeviceImportConfigResult);
    connect(m_otherTool, &COtherToolFunctionConfig::startUpgrade, this, &CDeviceConfigWidget::onStartUpgrade);
    connect(this, &CDeviceConfigWidget::updateDigRemoteChannelConfig, m_digitalChannel,
        &CDigitalChannelConfig::updateDigRemoteChannelConfig);
    connect(this, &CDeviceConfigWidget::updateDigRemoteChannelSearchDevice, m_digitalChannel,
        &CDigitalChannelConfig::updateDigRemoteChannelSearchDevice);
    connect(this, &CDeviceConfigWidget::updateDigitalChannelModifyDeviceIP, m_digitalChannel,
        &CDigitalChannelConfig::updateDigitalChannelModifyDeviceIP);
}

void CDeviceConfigWidget::selectDevice(long login)
{
    m_deviceTree->selectDevice(login);
}

// Finds the page by its exact class: the table row holds a meta-object, and a subclass would have
// another. With two pages of one class the first in the stack would win. An unknown function, or
// one whose page is not in the stack, gives null, and onFunctionSelected then leaves the current
// page as it is.
QWidget *CDeviceConfigWidget::pageOf(int functionId) const
{
    const configfunctions::Row *row = configfunctions::rowOf(functionId);
    if (!row)
        return nullptr;
    for (int i = 0; i < m_stackedLayout->count(); ++i) {
        QWidget *page = m_stackedLayout->widget(i);
        if (page->metaObject() == row->page)
            return page;
    }
    return nullptr;
}

int CDeviceConfigWidget::requestsOut() const
{
    return m_book->size();
}

void CDeviceConfigWidget::showEvent(QShowEvent *event)
{
    // Each time the window is shown it comes up on the panel, not on the page left open last.
    m_stackedLayout->setCurrentWidget(m_panel);
    CDropWidget::showEvent(event);
}

void CDeviceConfigWidget::onFunctionSelected(int functionId)
{
    if (QWidget *page = pageOf(functionId))
        m_stackedLayout->setCurrentWidget(page);
}

void CDeviceConfigWidget::onReturnMainPanel()
{
    m_stackedLayout->setCurrentWidget(m_panel);
}

// Hiding and showing the current page sends it hide and show events again, so whatever it does on
// being shown is done anew for the new binding. While the window itself is hidden, no show event
// arrives until the window is shown.
void CDeviceConfigWidget::onUpdateCurrentConfigPage()
{
    QWidget *current = m_stackedLayout->currentWidget();
    if (!current)
        return;
    current->hide();
    current->show();
}

void CDeviceConfigWidget::onGetCurrentDeviceID(long &login)
{
    login = m_login;
}

// Takes a binding from outside the pages and decides whether the open page may stay. It returns to
// the panel when channel -1 is bound, the device is unknown or of another maker, it has more than
// two channels and one of them is chosen, its type changed while a channel page was open, or
// m_snap or m_snapSchedule is open. A binding equal to the present one changes no page, but
// deviceChanged is still sent.
void CDeviceConfigWidget::onBindDeviceChannel(long login, int channel)
{
    if (login != m_login || channel != m_channel) {
        CGlobalLogic *facade = CGlobalLogic::Instance();
        Tesra_DeviceInfo previous;
        Tesra_InitDeviceInfo(&previous);
        // Read before m_login is overwritten; an unknown previous device counts as type 0.
        const int previousType = facade->getDeviceInfo(m_login, &previous) > 0 ? previous.DeviceType : 0;
        m_login = login;
        m_channel = channel;
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        if (channel == -1 || facade->getDeviceInfo(login, &info) <= 0 || !isMakersDevice(info.Vendor)) {
            onReturnMainPanel();
        } else {
            // Control goes on from here: once the panel is current, the pages tested below are
            // hidden, so the last branch is reached. With 4 channels and channel 2 chosen, the
            // panel is therefore both shown and bound; a device with 1 channel can keep its page
            // open.
            if (info.AnalogChan + info.DigitalChan > 2 && channel >= 0)
                onReturnMainPanel();
            const bool channelPage
                = m_digitalChannel->isVisible() || m_channelStatus->isVisible() || m_channelMode->isVisible();
            if (info.DeviceType != previousType && channelPage) {
                onReturnMainPanel();
            } else if (m_snap->isVisible() || m_snapSchedule->isVisible()) {
                onReturnMainPanel();
            } else {
                // The panel writes the configuration context first, so the page already finds the
                // new device and channel there when it is shown again.
                m_panel->onBindDeviceChannel(login, channel);
                onUpdateCurrentConfigPage();
            }
        }
    }
    m_login = login;
    m_channel = channel;
    Q_EMIT deviceChanged(m_login, m_channel);
}

// Takes a channel change made on an open page, which stays in place: unlike onBindDeviceChannel,
// nothing here returns to the panel.
void CDeviceConfigWidget::onChangeChannelUpdatePage(long login, int channel)
{
    if (login != m_login || channel != m_channel) {
        // Set before the tree is told. If its selection comes back as a click on the same channel,
        // onBindDeviceChannel sees no change and leaves the page open.
        m_login = login;
        m_channel = channel;
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        if (CGlobalLogic::Instance()->getDeviceInfo(login, &info) > 0 && isMakersDevice(info.Vendor)) {
            m_panel->onBindDeviceChannel(login, channel);
            Q_EMIT selectDeviceChannel(login, channel);
            onUpdateCurrentConfigPage();
        }
    }
    m_login = login;
    m_channel = channel;
    Q_EMIT deviceChanged(m_login, m_channel);
}

// Status 1 for a known device binds the same channel again: onBindDeviceChannel sees no change and
// keeps the page, while the panel asks for the abilities anew. Anything else binds login 0, which
// disables the panel's groups; after that, statuses for the old login fail the first test until it
// is bound again.
void CDeviceConfigWidget::onUpdateDeviceDisconnectStatus(long login, int status)
{
    if (login != m_login)
        return;
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    if (CGlobalLogic::Instance()->getDeviceInfo(login, &info) != 0 && status == 1)
        Q_EMIT bindDeviceChannel(login, m_channel);
    else
        Q_EMIT bindDeviceChannel(0, 0);
}
