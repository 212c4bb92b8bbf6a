/*
 * Builds the two-tab log page and refills the device tab's selector from the facade's device list.
 * Showing the page and changing tabs both lead to refreshDevices, which gathers the logged-in
 * devices in m_devices and then copies that map into the selector. The signals sent before and
 * after the refill tell the device tab when the selector is changing.
 */
#include "CLogInfoWidget.h"

#include "CLogInfoClient.h"
#include "CLogInfoDevice.h"
#include "core/CGlobalLogic.h"
#include "core/RecordText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QTabWidget>

CLogInfoWidget::CLogInfoWidget(QWidget *parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CLogInfoWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(35, 30, 35, 30);
    m_tabs = new QTabWidget(this);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_tabs);
    m_clientTab = new CLogInfoClient(m_tabs);
    m_clientTab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_deviceTab = new CLogInfoDevice(m_tabs);
    m_deviceTab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->addTab(m_clientTab, tr("Client"));
    m_tabs->addTab(m_deviceTab, tr("Device"));

    // Connected after both addTab calls: the first tab added becomes current and emits
    // currentChanged, which would otherwise start a refresh during construction.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CLogInfoWidget::ontabShowChanged);
    connect(this, &CLogInfoWidget::updateDevicesInfo, m_deviceTab, &CLogInfoDevice::onUpdateDevicesInfo);
}

CLogInfoWidget::~CLogInfoWidget() = default;

void CLogInfoWidget::ontabShowChanged(int)
{
    refreshDevices();
}

void CLogInfoWidget::showEvent(QShowEvent *)
{
    refreshDevices();
}

void CLogInfoWidget::refreshDevices()
{
    m_devices.clear();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    for (int more = facade->getFirstDevice(&info, 0); more > 0; more = facade->getNextDevice(&info, 0)) {
        // The first entry of an id wins: logged-in ids 7, 3, 7 give two items, 3 then 7, the
        // latter with the name read first.
        if (info.LoginHandle > 0 && !m_devices.contains(info.DeviceID))
            m_devices.insert(info.DeviceID, RecordText::text(info.Name, sizeof info.Name));
    }
    Q_EMIT updateDevicesInfo(0);
    QComboBox *devices = m_deviceTab->deviceCombo();
    devices->clear();
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it)
        devices->addItem(it.value(), it.key());
    Q_EMIT updateDevicesInfo(1);
}
