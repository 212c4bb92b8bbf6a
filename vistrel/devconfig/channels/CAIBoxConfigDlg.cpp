/*
 * Asks for the connection data of one device: channel, protocol, address, port, user name and
 * password. The caller fills it with setDeviceInfo, runs it, and takes the values only if it was
 * accepted. The member fields hold the data on both sides: showDeviceInfo copies them into the
 * inputs and OnOK copies the inputs back. Channels count from 0 in the fields and from 1 on
 * screen.
 */
#include "CAIBoxConfigDlg.h"

#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QVBoxLayout>

// Builds the frameless form with its inputs empty; setDeviceInfo fills them later. The two lambdas
// create a widget, name it and place it in the grid, and the dialog owns it as parent.
CAIBoxConfigDlg::CAIBoxConfigDlg(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("CAIBoxConfigDlg"));
    resize(513, 427);

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(6);
    outer->setContentsMargins(40, 60, 40, 40);

    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    auto label = [this, grid](const char *name, const QString &text, int row, int column) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, column);
        return l;
    };
    auto edit = [this, grid](const char *name, int row, int column) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        grid->addWidget(e, row, column);
        return e;
    };
    label("label", tr("Remote Channel:"), 0, 0);
    m_editChannel = edit("lineEdit_ChannelNo", 0, 1);
    label("label_5", tr("Protocol:"), 0, 2);
    m_comboProtocol = new QComboBox(this);
    m_comboProtocol->setObjectName(QStringLiteral("comboBox_Protocol"));
    grid->addWidget(m_comboProtocol, 0, 3);
    label("label_2", tr("DeviceIP:"), 1, 0);
    m_editIp = edit("lineEdit_DeviceIP", 1, 1);
    label("label_3", tr("Port:"), 2, 0);
    m_editPort = edit("lineEdit_Port", 2, 1);
    label("label_4", tr("UserName:"), 3, 0);
    m_editUserName = edit("lineEdit_UserName", 3, 1);
    label("label_6", tr("PassWord:"), 3, 2);
    m_editPassword = edit("lineEdit_Password", 3, 3);
    outer->addLayout(grid);

    auto *section = new QHBoxLayout;
    section->setObjectName(QStringLiteral("horizontalLayout_3"));
    section->setSpacing(6);
    auto *sectionLabel = new QLabel(tr("Intelligent Analysis:"), this);
    sectionLabel->setObjectName(QStringLiteral("label_7"));
    sectionLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    section->addWidget(sectionLabel);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    section->addWidget(line);
    outer->addLayout(section);

    // The analysis section is shown but has no behaviour.
    auto *analysis = new QHBoxLayout;
    analysis->setObjectName(QStringLiteral("horizontalLayout"));
    analysis->setSpacing(6);
    auto *ruleLabel = new QLabel(tr("Algorithm rule:"), this);
    ruleLabel->setObjectName(QStringLiteral("label_8"));
    ruleLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    analysis->addWidget(ruleLabel);
    auto *algorithm = new QComboBox(this);
    algorithm->setObjectName(QStringLiteral("comboBox_Algorithm"));
    algorithm->setEnabled(false);
    analysis->addWidget(algorithm);
    auto *start = new QCheckBox(tr("Start"), this);
    start->setObjectName(QStringLiteral("checkBox_Start"));
    start->setEnabled(false);
    start->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    analysis->addWidget(start);
    auto *setting = new QPushButton(tr("Setting"), this);
    setting->setObjectName(QStringLiteral("pushButton_Setting"));
    setting->setEnabled(false);
    analysis->addWidget(setting);
    outer->addLayout(analysis);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnOK = new QPushButton(tr("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("pushButton_OK"));
    buttons->addWidget(m_btnOK);
    m_btnCancel = new QPushButton(tr("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("pushButton_Cancel"));
    buttons->addWidget(m_btnCancel);
    outer->addLayout(buttons);

    centreOnScreen();

    // The positions matter: showDeviceInfo and OnOK work with index 0 for NETIP and 1 for ONVIF,
    // so a new protocol has to be added in all three places.
    m_comboProtocol->insertItem(0, QStringLiteral("NETIP"));
    m_comboProtocol->insertItem(1, QStringLiteral("ONVIF"));
    m_editPassword->setEchoMode(QLineEdit::Password);
    // The validators limit what can be typed to digits. An input can still be left empty, which
    // OnOK turns into the values noted there.
    const QRegularExpression digits(QStringLiteral("[0-9]+$"));
    m_editPort->setValidator(new QRegularExpressionValidator(digits, m_editPort));
    m_editChannel->setValidator(new QRegularExpressionValidator(digits, m_editChannel));

    connect(m_btnCancel, &QPushButton::clicked, this, &CAIBoxConfigDlg::OnCancel);
    connect(m_btnOK, &QPushButton::clicked, this, &CAIBoxConfigDlg::OnOK);
}

// Starting values for a device that is being added: first channel, user "admin" and an empty
// password.
void CAIBoxConfigDlg::setDeviceInfo(const QString &ip, const QString &protocol, int port)
{
    setDeviceInfo(ip, protocol, port, 0, QStringLiteral("admin"), QString());
}

// Stores the values and shows them at once. `channel` counts from 0. To be called before the
// dialog is run, as it overwrites whatever the inputs hold.
void CAIBoxConfigDlg::setDeviceInfo(
    const QString &ip, const QString &protocol, int port, int channel, const QString &userName, const QString &password)
{
    m_ip = ip;
    m_protocol = protocol;
    m_port = port;
    m_channel = channel;
    m_userName = userName;
    m_password = password;
    showDeviceInfo();
}

void CAIBoxConfigDlg::showDeviceInfo()
{
    m_editIp->setText(m_ip);
    m_editPassword->setText(m_password);
    m_editPort->setText(QString::number(m_port));
    // Channel 0 is shown as 1; OnOK takes the 1 off again.
    m_editChannel->setText(QString::number(m_channel + 1));
    m_editUserName->setText(m_userName);
    // Another protocol leaves the box on its current choice. In a new dialog that is NETIP, the
    // first item inserted, so OK then stores NETIP.
    if (m_protocol == QLatin1String("NETIP"))
        m_comboProtocol->setCurrentIndex(0);
    else if (m_protocol == QLatin1String("ONVIF"))
        m_comboProtocol->setCurrentIndex(1);
}

// Copies the inputs into the fields before accept ends the dialog, so that a caller returning from
// exec finds the new values. A channel typed as 3 is stored as 2.
void CAIBoxConfigDlg::OnOK()
{
    m_ip = m_editIp->text();
    m_password = m_editPassword->text();
    m_port = m_editPort->text().toInt(); // 0 when empty
    m_channel = m_editChannel->text().toInt() - 1; // -1 when empty
    m_userName = m_editUserName->text();
    if (m_comboProtocol->currentIndex() == 0)
        m_protocol = QStringLiteral("NETIP");
    else if (m_comboProtocol->currentIndex() == 1)
        m_protocol = QStringLiteral("ONVIF");
    accept();
}

// The fields keep what setDeviceInfo stored; the edits stay in the inputs and are not taken over.
void CAIBoxConfigDlg::OnCancel()
{
    reject();
}
