/*
 * Moves the network-common record between m_record and the page's fields. onUpdateConfig keeps a
 * copy of the bytes it shows in m_lastShown, and hideEvent clears that copy so that a page shown
 * again is filled afresh. The DHCP and ADAP boxes share one lock on the address, mask and gateway
 * fields, while the port fields correct themselves as their text changes. onSaveConfig stores
 * addresses and ports in the record and checks them there; the first refusal ends the save before
 * the base class is reached.
 */
#include "CNetTCPIPConfig.h"

#include "NetCommonRecord.h"
#include "NetConfigFields.h"
#include "core/VistrelLog.h"
#include "ui/CMyIpAddrEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHideEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

#include <cstring>

using namespace NetConfigFields;
namespace R = NetCommonRecord;

namespace {

// A mask is a run of one bits from the top followed only by zero bits, at
// least one bit set (first octet most significant).
bool isContiguousMask(uint32_t m)
{
    return ((((m - 1) ^ m) >> 1) ^ m) == 0xFFFFFFFFu;
}

uint32_t hostOrder(const char *record, int offset)
{
    const auto *b = reinterpret_cast<const uchar *>(record + offset);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

} // namespace

CNetTCPIPConfig::CNetTCPIPConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetTCPIPConfig")
{
    auto *grid = new QGridLayout(this);
    auto label = [this](const char *text) { return new QLabel(tr(text), this); };

    m_interfaces = new QComboBox(this);
    m_interfaces->setObjectName(QStringLiteral("comboBoxInterfaces"));
    m_dhcp = new QCheckBox(tr("Enable DHCP"), this);
    m_dhcp->setObjectName(QStringLiteral("checkBoxEnableDHCP"));
    m_adap = new QCheckBox(tr("Enable ADAP"), this);
    m_adap->setObjectName(QStringLiteral("checkBoxEnableADAP"));
    grid->addWidget(label("Interface"), 0, 0);
    grid->addWidget(m_interfaces, 0, 1);
    grid->addWidget(m_dhcp, 0, 2, 1, 2);
    grid->addWidget(m_adap, 0, 4);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 6);

    // Each entry holds the address of a member pointer, so the loop can create the editor and set
    // the member together. It fills grid rows 1 to 5; the ports sit at fixed row 6, so a sixth
    // address would need the later rows moved.
    const struct
    {
        const char *text;
        const char *name;
        CMyIpAddrEdit **edit;
    } addresses[] = {
        { QT_TR_NOOP("IP"), "lineEditIP", &m_address },
        { QT_TR_NOOP("Submask"), "lineEditSubmask", &m_mask },
        { QT_TR_NOOP("Gateway"), "lineEditGateway", &m_gateway },
        { QT_TR_NOOP("Primary DNS"), "lineEditPrimaryDNS", &m_primaryDns },
        { QT_TR_NOOP("Secondary DNS"), "lineEditSecDNS", &m_secondaryDns },
    };
    int row = 1;
    for (const auto &a : addresses) {
        *a.edit = new CMyIpAddrEdit(this);
        (*a.edit)->setObjectName(QLatin1String(a.name));
        setScaledFixedSize(*a.edit, 150, 22);
        grid->addWidget(label(a.text), row, 0);
        grid->addWidget(*a.edit, row, 1);
        ++row;
    }

    auto *ports = new QIntValidator(0, 65535, this);
    auto portEdit = [this, ports](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setValidator(ports);
        setScaledFixedSize(edit, 80, 22);
        return edit;
    };
    m_tcpPort = portEdit("lineEditTCPPort");
    m_tcpPort->setContextMenuPolicy(Qt::NoContextMenu);
    m_httpPort = portEdit("lineEditHttpPort");
    m_httpPort->setContextMenuPolicy(Qt::NoContextMenu);
    m_onvifPort = portEdit("lineEditOnvifPort");
    auto *httpLabel = label("Http Port");
    httpLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_onvifPortLabel = label("Onvif Port");
    m_onvifPortLabel->setObjectName(QStringLiteral("labelOnvifPort"));
    grid->addWidget(label("TCP Port"), 6, 0);
    grid->addWidget(m_tcpPort, 6, 1);
    grid->addWidget(httpLabel, 6, 2);
    grid->addWidget(m_httpPort, 6, 3);
    grid->addWidget(m_onvifPortLabel, 6, 4);
    grid->addWidget(m_onvifPort, 6, 5);

    m_mac = new QLineEdit(this);
    m_mac->setObjectName(QStringLiteral("lineEditMAC"));
    m_mac->setReadOnly(true);
    m_mac->setContextMenuPolicy(Qt::NoContextMenu);
    setScaledFixedSize(m_mac, 150, 22);
    m_onvifProtect = new QCheckBox(tr("OnvifProtect"), this);
    m_onvifProtect->setObjectName(QStringLiteral("checkBoxEnableOnvifProtect"));
    grid->addWidget(label("MAC Address"), 7, 0);
    grid->addWidget(m_mac, 7, 1);
    grid->addWidget(m_onvifProtect, 7, 4, 1, 2);

    m_highSpeed = new QCheckBox(tr("Enable High Speed Download"), this);
    m_highSpeed->setObjectName(QStringLiteral("checkBoxEnableHSD"));
    setScaledFixedHeight(m_highSpeed, 22);
    grid->addWidget(m_highSpeed, 8, 0, 1, 2);

    auto *policyLabel = label("Network Transmission Policy");
    setScaledFixedSize(policyLabel, 240, 22);
    m_policy = new QComboBox(this);
    m_policy->setObjectName(QStringLiteral("comboBoxTransPolicy"));
    setScaledFixedSize(m_policy, 150, 22);
    grid->addWidget(policyLabel, 9, 0);
    grid->addWidget(m_policy, 9, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 10, 0);

    setScaledFixedSize(m_interfaces, 150, 22);
    scalePageGrid(grid);

    // The copy needs its full length before the first answer, since onUpdateConfig compares and
    // overwrites kLength bytes of it without a size check.
    m_lastShown = QByteArray(R::kLength, '\0');
    setConfigBuffer(R::kTcpIpConfigId, &m_record, R::kLength);

    connect(m_dhcp, &QCheckBox::stateChanged, this, &CNetTCPIPConfig::onEnableDHCP);
    connect(m_adap, &QCheckBox::stateChanged, this, &CNetTCPIPConfig::onEnableADAP);
    connect(m_tcpPort, &QLineEdit::textChanged, this, &CNetTCPIPConfig::onTCPPortChanged);
    connect(m_httpPort, &QLineEdit::textChanged, this, &CNetTCPIPConfig::onHttpPortChanged);
    connect(m_onvifPort, &QLineEdit::textChanged, this, &CNetTCPIPConfig::onOnvifPortChanged);
}

// The two DNS fields are not part of this lock.
void CNetTCPIPConfig::setAddressFieldsEnabled(bool enabled)
{
    m_address->setIpEnabled(enabled);
    m_mask->setIpEnabled(enabled);
    m_gateway->setIpEnabled(enabled);
}

// Either switch locks the fields. The other box is asked directly, so turning DHCP off while ADAP
// is still on keeps them locked.
void CNetTCPIPConfig::onEnableDHCP(int state)
{
    setAddressFieldsEnabled(!(state == Qt::Checked || m_adap->isChecked()));
}

void CNetTCPIPConfig::onEnableADAP(int state)
{
    setAddressFieldsEnabled(!(state == Qt::Checked || m_dhcp->isChecked()));
}

// A correcting setText emits textChanged and leads back here once with a value in range, where the
// recursion ends. Empty text converts to 0 and becomes 1; 70000 becomes 65535. Ports loaded from
// the record pass here too, as setText is not held back by the validator.
void CNetTCPIPConfig::clampPort(QLineEdit *edit, const QString &text)
{
    const qint64 value = text.toLongLong();
    if (value < 1)
        edit->setText(QStringLiteral("1"));
    else if (value > 65535)
        edit->setText(QStringLiteral("65535"));
}

void CNetTCPIPConfig::onTCPPortChanged(const QString &text)
{
    clampPort(m_tcpPort, text);
}

void CNetTCPIPConfig::onHttpPortChanged(const QString &text)
{
    clampPort(m_httpPort, text);
}

void CNetTCPIPConfig::onOnvifPortChanged(const QString &text)
{
    clampPort(m_onvifPort, text);
}

void CNetTCPIPConfig::hideEvent(QHideEvent *event)
{
    // An answer with any nonzero byte now differs from the copy, so it refills the page and
    // replaces edits left unsaved when the page was hidden.
    m_lastShown.fill('\0');
    CNetPageBase::hideEvent(event);
}

void CNetTCPIPConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    // An answer equal to what the page shows changes nothing, not even its
    // enabled state.
    if (std::memcmp(m_record, m_lastShown.constData(), R::kLength) == 0)
        return;
    std::memcpy(m_lastShown.data(), m_record, R::kLength);
    qCDebug(lcVistrelDevConfig) << "updateTCPConfig";
    setChildWidgetsEnabled(ok != 0);

    // Both boxes are cleared first so that a flag that is on makes a real change below and fires
    // its handler. A box already checked would emit nothing, and the address fields just enabled
    // by setChildWidgetsEnabled would stay open under DHCP.
    m_dhcp->setChecked(false);
    m_adap->setChecked(false);
    m_interfaces->clear();
    m_interfaces->addItem(tr("Wired Interface"));
    m_interfaces->setEnabled(false);

    // A switch the device does not offer is hidden but still takes the loaded flag, so a save
    // writes that flag back, and a hidden DHCP or ADAP that is on still locks the address fields.
    m_dhcp->setVisible(readFlag(m_record, R::kDhcpAvailable));
    m_dhcp->setChecked(readFlag(m_record, R::kDhcpOn));
    m_adap->setVisible(readFlag(m_record, R::kAdapAvailable));
    m_adap->setChecked(readFlag(m_record, R::kAdapOn));
    m_onvifProtect->setVisible(readFlag(m_record, R::kOnvifProtectAvailable));
    m_onvifProtect->setChecked(readFlag(m_record, R::kOnvifProtectOn));

    loadIpv4(m_address, m_record, R::kAddress);
    loadIpv4(m_mask, m_record, R::kMask);
    loadIpv4(m_gateway, m_record, R::kGateway);
    loadIpv4(m_primaryDns, m_record, R::kPrimaryDns);
    loadIpv4(m_secondaryDns, m_record, R::kSecondaryDns);

    m_tcpPort->setText(numberText(readI32(m_record, R::kTcpPort)));
    m_httpPort->setText(numberText(readI32(m_record, R::kHttpPort)));
    // Without an ONVIF port the field keeps its former text; onSaveConfig tests the same flag and
    // then leaves those bytes alone.
    const bool onvif = readFlag(m_record, R::kOnvifPortAvailable);
    m_onvifPortLabel->setVisible(onvif);
    m_onvifPort->setVisible(onvif);
    if (onvif)
        m_onvifPort->setText(numberText(readI32(m_record, R::kOnvifPort)));

    m_mac->setText(readText(m_record, R::kMac, R::kMacWidth, TextCodec::Latin1));
    m_highSpeed->setChecked(readFlag(m_record, R::kHighSpeedDownload));

    m_policy->clear();
    m_policy->addItem(tr("Adaptive"));
    m_policy->addItem(tr("QualityPre"));
    m_policy->addItem(tr("FluencyPre"));
    if (g_configDeviceType == 2)
        m_policy->addItem(tr("TransMission"));
    // A policy this device's list cannot show goes back as read.
    setComboValue(m_policy, readI32(m_record, R::kPolicy));

    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetTCPIPConfig::onSaveConfig()
{
    if (!canSave())
        return;
    if (!storeIpv4(m_address, m_record, R::kAddress)) {
        refuse(tr("IP address error"));
        return;
    }
    if (!storeIpv4(m_mask, m_record, R::kMask)) {
        refuse(tr("Submask address error"));
        return;
    }
    // The mask is read back from the bytes just stored, so this must follow storeIpv4. The gateway
    // check below uses the same number.
    const uint32_t mask = hostOrder(m_record, R::kMask);
    if (!isContiguousMask(mask)) {
        refuse(tr("SetSubMarkFailed"));
        return;
    }
    if (!storeIpv4(m_gateway, m_record, R::kGateway)) {
        refuse(tr("Gateway address error"));
        return;
    }
    if ((hostOrder(m_record, R::kAddress) & mask) != (hostOrder(m_record, R::kGateway) & mask)) {
        refuse(tr("SetGatewayFailed"));
        return;
    }
    if (!storeIpv4(m_primaryDns, m_record, R::kPrimaryDns) || !storeIpv4(m_secondaryDns, m_record, R::kSecondaryDns)) {
        refuse(tr("DNS address error"));
        return;
    }
    writeFlag(m_record, R::kDhcpOn, m_dhcp->isChecked());
    writeFlag(m_record, R::kAdapOn, m_adap->isChecked());
    writeI32(m_record, R::kTcpPort, textToInt(m_tcpPort->text()));
    writeI32(m_record, R::kHttpPort, textToInt(m_httpPort->text()));
    if (readFlag(m_record, R::kOnvifPortAvailable))
        writeI32(m_record, R::kOnvifPort, textToInt(m_onvifPort->text()));
    // The conflict check reads the ports from the record and not from the fields, so the port
    // writes must come before it.
    if (!checkPortConflict())
        return;
    writeFlag(m_record, R::kHighSpeedDownload, m_highSpeed->isChecked());
    writeI32(m_record, R::kPolicy, comboValue(m_policy));
    writeFlag(m_record, R::kOnvifProtectOn, m_onvifProtect->isChecked());
    CNetPageBase::onSaveConfig();
}

bool CNetTCPIPConfig::checkPortConflict()
{
    const QString conflict = R::portConflict(m_record, "CNetTCPIPConfig");
    // An empty text means no conflict; any other text is the message for refuse, and the caller
    // must then stop the save.
    if (conflict.isEmpty())
        return true;
    refuse(conflict);
    return false;
}
