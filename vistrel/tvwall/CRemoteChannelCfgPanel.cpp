/*
 * Lays out the form for a remote device and wires its buttons. The constructor does nearly all the
 * work: a title bar above a body, a grid of labelled fields in the body, then the fixed choices,
 * the validators and the connections. Values pass in and out of the fields through the widget
 * getters, as no method here fills or reads them. The Ok button and the Enter keys both end in
 * onOk, and Cancel ends in reject.
 */
#include "tvwall/CRemoteChannelCfgPanel.h"

#include "platform/CAppFolder.h"
#include "ui/CDialogTitle.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

CRemoteChannelCfgPanel::CRemoteChannelCfgPanel(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CRemoteChannelCfgPanel"));
    resize(scaledPixels(300), scaledPixels(280));
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    // The one-pixel margin keeps the children off the one-pixel border that the style sheet below
    // draws; with 0 they would cover it.
    column->setContentsMargins(1, 1, 1, 1);
    m_titlebar = new CDialogTitle(this);
    m_titlebar->setObjectName(QStringLiteral("m_titlebar"));
    m_titlebar->setMinimumHeight(scaledPixels(20));
    m_titlebar->setMaximumHeight(scaledPixels(22));
    column->addWidget(m_titlebar);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("widget"));
    column->addWidget(body);
    auto *grid = new QGridLayout(body);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    // This helper places its label in the grid itself, while edit and combo only create and name a
    // widget. The caller adds those, because their column spans differ.
    const auto label = [body, grid](const char *name, const QString &text, int row, int column) {
        auto *l = new QLabel(text, body);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        grid->addWidget(l, row, column);
        return l;
    };
    const auto edit = [body](const char *name) {
        auto *e = new QLineEdit(body);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    const auto combo = [body](const char *name) {
        auto *c = new QComboBox(body);
        c->setObjectName(QLatin1String(name));
        return c;
    };

    label("m_lbCfgName", tr("CofigureName"), 0, 0);
    m_leCfgName = edit("m_leCfgName");
    // The grid has four columns. Rows 1 and 2 hold two label and field pairs each; in the other
    // field rows the field spans columns 1 and 2.
    grid->addWidget(m_leCfgName, 0, 1, 1, 2);

    label("m_lbDevType", tr("DeviceType"), 1, 0);
    m_cmbDevType = combo("m_cmbDevType");
    grid->addWidget(m_cmbDevType, 1, 1);
    // The one label kept in a member, since it is hidden below together with its box.
    m_lbProtocal = label("m_lbProtocal", tr("Protocal"), 1, 2);
    m_cmbProtocol = combo("m_cmbProtocol");
    grid->addWidget(m_cmbProtocol, 1, 3);

    label("m_lbChannel", tr("RemoteChannel"), 2, 0);
    m_leChannel = edit("m_leChannel");
    grid->addWidget(m_leChannel, 2, 1);
    label("m_lbStream", tr("Stream"), 2, 2);
    m_cmbStreamType = combo("m_cmbStreamType");
    grid->addWidget(m_cmbStreamType, 2, 3);

    label("m_lbIP", tr("IP"), 3, 0);
    m_leIp = edit("m_leIp");
    grid->addWidget(m_leIp, 3, 1, 1, 2);
    label("m_lbPort", tr("Port"), 4, 0);
    m_lePort = edit("m_lePort");
    grid->addWidget(m_lePort, 4, 1, 1, 2);
    label("m_lbUserName", tr("UserName"), 5, 0);
    m_leUserName = edit("m_leUserName");
    grid->addWidget(m_leUserName, 5, 1, 1, 2);
    label("m_lbPassWord", tr("PassWord"), 6, 0);
    m_lePassword = edit("m_lePassword");
    // This masks the display only; text() still returns the characters as typed.
    m_lePassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_lePassword, 6, 1, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    // The stretch comes before the buttons and takes up the spare width, which pushes them to the
    // right edge.
    buttons->addStretch();
    m_btnOk = new QToolButton(body);
    m_btnOk->setObjectName(QStringLiteral("m_btnOk"));
    m_btnOk->setFixedSize(scaledPixels(60), scaledPixels(21));
    m_btnOk->setText(tr("Ok"));
    buttons->addWidget(m_btnOk);
    m_btnCancel = new QToolButton(body);
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    m_btnCancel->setFixedSize(scaledPixels(60), scaledPixels(21));
    m_btnCancel->setText(tr("Cancel"));
    buttons->addWidget(m_btnCancel);
    grid->addLayout(buttons, 7, 0, 1, 4);

    m_titlebar->setSkinPath(CAppFolder::Path() + QStringLiteral("/skin"));
    m_titlebar->setTitleColor(dialogTitleColor());
    m_titlebar->hideMaxButton();
    m_titlebar->setTitle(QString());

    // The order fixes the indexes, here IPC 0, DVR 1 and HVR 2, so code that works with
    // currentIndex depends on it.
    m_cmbDevType->addItems({ QStringLiteral("IPC"), QStringLiteral("DVR"), QStringLiteral("HVR") });
    m_cmbProtocol->addItems({ QStringLiteral("NETIP"), QStringLiteral("ONVIF") });
    m_cmbStreamType->addItems({ tr("Main Stream"), tr("Extern Stream") });
    // A hidden widget takes no room in the grid. The box keeps its entries and stands at index 0,
    // NETIP, so protocolBox still has a current value.
    m_lbProtocal->hide();
    m_cmbProtocol->hide();
    // An empty field or a 0 counts as unfinished rather than invalid, so it can stand in the
    // field; hasAcceptableInput is true for 1 to 32 only. The field is the validator's parent and
    // deletes it.
    m_leChannel->setValidator(new QIntValidator(1, 32, m_leChannel));
    m_lePort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), m_lePort));

    setWindowTitle(tr("CRemoteChannelCfgPanel"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QDialog{border:1px solid black;}"));
    connect(m_btnOk, &QToolButton::clicked, this, &CRemoteChannelCfgPanel::onOk);
    connect(m_btnCancel, &QToolButton::clicked, this, &CRemoteChannelCfgPanel::onCancel);
}

void CRemoteChannelCfgPanel::onOk() { }

void CRemoteChannelCfgPanel::onCancel()
{
    reject();
}

// The event goes on to QDialog after onOk because the base class is what turns Escape into reject.
// The buttons are tool buttons, so QDialog finds no default push button to click on Enter.
void CRemoteChannelCfgPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return)
        onOk();
    QDialog::keyPressEvent(event);
}
