/*
 * Builds the form for the access to a platform server and moves its values between the widgets and
 * the device's record. A load fills the widgets from m_record and then applies the switch through
 * onStateChanged(). A save writes the switch, operator, address and port each time, but a text
 * only when textEdited() reports a change. That pairs with loadLimitedText() on the load side and
 * protects device texts longer than the edits can show. This page refuses no input itself: after
 * canSave() a save runs through to the base.
 */
#include "CNetLocalSDKPlatformConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cstring>

using namespace NetConfigFields;

namespace {

// Counts characters, while the record fields count bytes. Sixteen ASCII characters fit the 31
// usable bytes, but sixteen characters of three bytes each make 48 and are cut to ten characters,
// 30 bytes.
constexpr int kMaxTextLength = 16;

QLineEdit *makeEdit(QWidget *page, const char *name)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(name));
    setScaledFixedSize(edit, 150, 22);
    return edit;
}

QLabel *makeLabel(QWidget *page, const QString &text, const char *name)
{
    auto *label = new QLabel(text, page);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The box must already have its layout, because the button is added through box->layout(). Buttons
// with the same parent exclude each other in Qt, so each group box keeps a selection of its own.
QRadioButton *makeRadio(QGroupBox *box, const char *text, const char *name)
{
    auto *radio = new QRadioButton(QLatin1String(text), box);
    radio->setObjectName(QLatin1String(name));
    box->layout()->addWidget(radio);
    return radio;
}

} // namespace

CNetLocalSDKPlatformConfig::CNetLocalSDKPlatformConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetLocalSDKPlatformConfig")
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedSize(m_enable, 100, 22);
    grid->addWidget(m_enable, 0, 0);

    m_isp = new QComboBox(this);
    m_isp->setObjectName(QStringLiteral("comboBoxNetISP"));
    setScaledFixedSize(m_isp, 150, 22);
    m_port = makeEdit(this, "lineEditHostPort");
    m_id = makeEdit(this, "lineEditID");
    m_userName = makeEdit(this, "lineEditUserName");
    m_password = makeEdit(this, "lineEditPassWord");
    m_address = makeEdit(this, "lineEditIPAddress");
    m_netService = makeEdit(this, "lineEditNetService");

    // The initializers run in order and create the labels here, while the fields must exist
    // already, as their pointers are copied into the table.
    const struct
    {
        QLabel *label;
        QWidget *field;
    } left[] = {
        { makeLabel(this, tr("NetISP"), "labelNetISP"), m_isp },
        { makeLabel(this, tr("Port"), "labelHostPort"), m_port },
        { makeLabel(this, QStringLiteral("ID"), "labelID"), m_id },
        { makeLabel(this, tr("UserName"), "labelUserName"), m_userName },
        { makeLabel(this, tr("Password"), "labelPassWord"), m_password },
        { makeLabel(this, tr("IP"), "labelIPAddress"), m_address },
        { makeLabel(this, tr("NetService"), "labelNetService"), m_netService },
    };
    // The seven pairs take rows 1 to 7 under the check box; the expanding spacer further down sits
    // in row 8.
    int row = 1;
    for (const auto &r : left) {
        grid->addWidget(r.label, row, 0);
        grid->addWidget(r.field, row, 1);
        ++row;
    }

    auto *deviceNameLabel = makeLabel(this, tr("DeviceName"), "labelDeviceName");
    setScaledFixedSize(deviceNameLabel, 100, 22);
    m_deviceName = makeEdit(this, "lineEditDeviceName");
    grid->addWidget(deviceNameLabel, 1, 2);
    grid->addWidget(m_deviceName, 1, 3);
    grid->addWidget(makeLabel(this, tr("DomionID"), "labelDomionID"), 2, 2);
    m_domionId = makeEdit(this, "lineEditDomionID");
    grid->addWidget(m_domionId, 2, 3);

    auto *media = new QGroupBox(tr("Media Mode"), this);
    media->setObjectName(QStringLiteral("groupBoxMediaMode"));
    // Constructed with the box as parent, the layout installs itself there, which makeRadio()
    // relies on.
    new QVBoxLayout(media);
    m_mediaUdp = makeRadio(media, "UDP", "radioButtonMediaUDP");
    m_mediaTcp = makeRadio(media, "TCP", "radioButtonMediaTCP");
    grid->addWidget(media, 3, 2, 2, 2);
    auto *playback = new QGroupBox(tr("Playback Mode"), this);
    playback->setObjectName(QStringLiteral("groupBoxPlaybackMode"));
    new QVBoxLayout(playback);
    m_playbackTcp = makeRadio(playback, "TCP", "radioButtonPlaybackTCP");
    m_playbackUdp = makeRadio(playback, "UDP", "radioButtonPlaybackUDP");
    grid->addWidget(playback, 6, 2, 2, 2);

    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 4);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 0);
    scalePageGrid(grid);

    // Hands over the address of m_record so that the base can set it; the load and save below just
    // use the pointer.
    setConfigBuffer(kConfigId, &m_record, kLength);
    for (QWidget *hidden : std::initializer_list<QWidget *> {
             m_deviceName, m_domionId, m_mediaUdp, m_mediaTcp, m_playbackTcp, m_playbackUdp })
        hidden->hide();
    // The port and the server address have no such limit: they are stored as numbers, not as text.
    for (QLineEdit *limited : { m_netService, m_id, m_password, m_userName })
        limited->setMaxLength(kMaxTextLength);
    // Never shown in clear.
    m_password->setEchoMode(QLineEdit::Password);
    // The items carry no data, so their position is what links a name to the number in the record.
    // Inserting or reordering names would change the meaning of stored values.
    for (const char *isp : { "ISP_AUTO", "ISP_TELCOM", "ISP_UNIONCOM", "ISP_CNC", "ISP_MOBILE", "ISP_USER" })
        m_isp->addItem(QLatin1String(isp));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetLocalSDKPlatformConfig::onStateChanged);
}

// The switch is left out of the list so that it stays usable when it is off. The hidden widgets
// are included, which has no visible effect.
void CNetLocalSDKPlatformConfig::onStateChanged(int state)
{
    const bool on = state == Qt::Checked;
    for (QWidget *w : std::initializer_list<QWidget *> { m_isp, m_port, m_id, m_userName, m_password, m_address,
             m_netService, m_deviceName, m_domionId, m_mediaUdp, m_mediaTcp, m_playbackTcp, m_playbackUdp })
        w->setEnabled(on);
}

void CNetLocalSDKPlatformConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update NetLocalSDKPlatformConfig";
    // Touches the child widgets as a group, so it must come before onStateChanged(), which then
    // sets the fields by the switch.
    setChildWidgetsEnabled(ok != 0);
    // A nonzero number of any kind shows as on, and a save stores it as 1.
    m_enable->setChecked(readI32(m_record, kEnable) != 0);
    setComboValue(m_isp, readI32(m_record, kIsp));
    // The four texts fill the record without gaps: 8, 40, 72 and 104, each 32 bytes long, up to
    // the server address at 136.
    loadLimitedText(m_netService, m_record, kNetService, kTextWidth);
    loadLimitedText(m_id, m_record, kId, kTextWidth);
    loadLimitedText(m_password, m_record, kPassword, kTextWidth);
    loadLimitedText(m_userName, m_record, kUserName, kTextWidth);
    m_address->setText(ipv4Text(m_record, kServerIp));
    m_port->setText(numberText(readI32(m_record, kPort)));
    // Called directly because setChecked() emits stateChanged only on a real change. When the
    // switch was off and is loaded as off again, no signal comes, and the fields would keep the
    // state set above.
    onStateChanged(m_enable->checkState());
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetLocalSDKPlatformConfig::onSaveConfig()
{
    if (!canSave())
        return;
    writeI32(m_record, kEnable, m_enable->isChecked() ? 1 : 0);
    writeI32(m_record, kIsp, comboValue(m_isp));
    // Writing a text back unconditionally would shorten it. A user name of 20 characters shows as
    // 16; left untouched, it keeps its 20 in the record, and once edited the shown text replaces
    // it.
    if (textEdited(m_netService))
        writeTextTerminated(m_record, kNetService, kTextWidth, m_netService->text());
    if (textEdited(m_id))
        writeTextTerminated(m_record, kId, kTextWidth, m_id->text());
    if (textEdited(m_password))
        writeTextTerminated(m_record, kPassword, kTextWidth, m_password->text());
    if (textEdited(m_userName))
        writeTextTerminated(m_record, kUserName, kTextWidth, m_userName->text());
    uint8_t octets[4] = { 0, 0, 0, 0 };
    // An address that does not parse does not stop the save. The octets are cleared again so that
    // the result does not depend on what parseIpv4() left in them on failure.
    if (!parseIpv4(m_address->text().trimmed(), octets))
        std::memset(octets, 0, sizeof octets);
    // The four bytes go to offsets 136 to 139, right before the port, whose own four bytes end the
    // record at 144.
    std::memcpy(m_record + kServerIp, octets, sizeof octets);
    writeI32(m_record, kPort, textToInt(m_port->text()));
    CNetPageBase::onSaveConfig();
}
