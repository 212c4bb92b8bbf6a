/*
 * Moves VPN account and server settings between the record and the page. A flag in the record,
 * which no control here changes, decides how the server is given: by name and port, or by IPv4
 * address. onUpdateConfig shows the widgets of that form and hides the others, and onSaveConfig
 * reads the same flag again to write only the matching bytes. Texts go back through storeText,
 * which leaves unedited ones alone.
 */
#include "CNetVPNConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

#include <cstring>

using namespace NetConfigFields;

namespace {

// The text and one NUL when it is shorter than the field (the bytes behind
// it stay), the field full without a NUL when it is as long; never a split
// UTF-8 sequence. A text left as it showed keeps the device's bytes.
void storeText(char *record, int offset, int width, const QString &text)
{
    // Compares with the text as decoded, so bytes that do not survive a decode and encode
    // unchanged are not rewritten by a save without edits.
    if (text == readText(record, offset, width))
        return;
    const QByteArray bytes = text.toUtf8();
    // With a width of 3, "abc" fills the field and gets no NUL. "abé" takes 4 bytes in UTF-8; the
    // cut falls before the two-byte é, so 2 bytes are copied and a NUL follows.
    const int length = cutLength(bytes, width, TextCodec::Utf8);
    std::memcpy(record + offset, bytes.constData(), size_t(length));
    if (length < width)
        record[offset + length] = 0;
}

} // namespace

CNetVPNConfig::CNetVPNConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetVPNConfig")
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedSize(m_enable, 100, 22);
    grid->addWidget(m_enable, 0, 0);

    auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        setScaledFixedSize(e, 150, 22);
        return e;
    };
    m_userName = edit("lineEditUserName");
    // This limit counts UTF-16 units, not bytes, so a text with non-ASCII letters can still be too
    // long for the field; storeText makes the final cut.
    m_userName->setMaxLength(kTextWidth);
    grid->addWidget(label(tr("UserName"), "labelUserName"), 1, 0);
    grid->addWidget(m_userName, 1, 1);

    m_password = edit("lineEditPassword");
    m_password->setMaxLength(kTextWidth);
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(label(tr("Password"), "labelPassword"), 2, 0);
    grid->addWidget(m_password, 2, 1);

    m_serverNameLabel = label(tr("ServerName"), "labelServerName");
    m_serverName = edit("lineEditServerName");
    m_serverName->setMaxLength(kTextWidth);
    grid->addWidget(m_serverNameLabel, 3, 0);
    grid->addWidget(m_serverName, 3, 1);
    // Shares row 3 with the server name. onUpdateConfig shows only one of the two pairs.
    m_hostIpLabel = label(tr("IP"), "labelHostIP");
    setScaledFixedSize(m_hostIpLabel, 40, 22);
    m_hostIp = edit("lineEditHostIP");
    grid->addWidget(m_hostIpLabel, 3, 2);
    grid->addWidget(m_hostIp, 3, 3);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 4);

    m_address = edit("lineEditIPAddress");
    grid->addWidget(label(tr("Address"), "labelIPAddress"), 4, 0);
    grid->addWidget(m_address, 4, 1);

    m_portLabel = label(tr("Port"), "labelPort");
    m_port = edit("lineEditPort");
    grid->addWidget(m_portLabel, 5, 0);
    grid->addWidget(m_port, 5, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetVPNConfig::onStateChanged);
}

// Only the account fields and the server address follow the switch; the server name, the port and
// the address field are left as they are.
void CNetVPNConfig::onStateChanged(int state)
{
    const bool on = state == Qt::Checked;
    m_password->setEnabled(on);
    m_userName->setEnabled(on);
    m_hostIp->setEnabled(on);
}

void CNetVPNConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update NetVPNConfig";
    setChildWidgetsEnabled(ok != 0);
    const bool byName = readFlag(m_record, kByName);
    m_hostIpLabel->setVisible(!byName);
    m_hostIp->setVisible(!byName);
    for (QWidget *w : std::initializer_list<QWidget *> { m_serverNameLabel, m_serverName, m_portLabel, m_port })
        w->setVisible(byName);
    if (byName) {
        m_serverName->setText(readText(m_record, kServerName, kTextWidth));
        m_port->setText(numberText(readI32(m_record, kPort)));
        // setChildWidgetsEnabled may just have enabled the port field, so it is locked again here.
        // A save still writes its text back.
        m_port->setEnabled(false);
    } else {
        // Clears what an earlier answer by name may have left in the hidden fields.
        m_serverName->clear();
        m_port->clear();
    }
    m_enable->setChecked(readFlag(m_record, kEnable));
    m_password->setText(readText(m_record, kPassword, kTextWidth));
    m_userName->setText(readText(m_record, kUserName, kTextWidth));
    m_address->setText(ipv4Text(m_record, kAddress));
    m_hostIp->setText(ipv4Text(m_record, kServerIp));
    // setChecked fires the handler only on a change, so it is called directly to undo the general
    // enabling above when the box was off and stays off. It must follow setChecked, whose result
    // it uses.
    onStateChanged(m_enable->checkState());
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetVPNConfig::onSaveConfig()
{
    if (!canSave())
        return;
    storeText(m_record, kPassword, kTextWidth, m_password->text());
    storeText(m_record, kUserName, kTextWidth, m_userName->text());
    writeFlag(m_record, kEnable, m_enable->isChecked());
    // The form not in use keeps its bytes. The address field is not stored in either case.
    if (readFlag(m_record, kByName)) {
        storeText(m_record, kServerName, kTextWidth, m_serverName->text());
        writeI32(m_record, kPort, textToInt(m_port->text()));
    } else {
        uint8_t octets[4] = { 0, 0, 0, 0 };
        if (!parseIpv4(m_hostIp->text().trimmed(), octets))
            std::memset(octets, 0, sizeof octets);
        std::memcpy(m_record + kServerIp, octets, 4);
    }
    CNetPageBase::onSaveConfig();
}
