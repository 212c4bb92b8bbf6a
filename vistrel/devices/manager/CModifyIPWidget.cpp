/*
 * Builds a small form of address and login fields and sends its contents to one device through
 * CGlobalLogic. CItemModifyIPDelegate fills it from a table row, including the device text and row
 * number that onSave needs, so both must be set before OK is clicked. A successful save emits
 * ipSaved, which the delegate passes on; the form itself touches no model.
 */
#include "CModifyIPWidget.h"

#include "CIpv4Validator.h"
#include "core/CGlobalLogic.h"
#include "ui/CCapsLockTipsLineEdit.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

CModifyIPWidget::CModifyIPWidget(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("CModifyIPWidget"));
    setAutoFillBackground(true);
    // The skin paints its background: it lies over the table's cells.
    setAttribute(Qt::WA_StyledBackground);
    // Six rows in 170 x 160: a point smaller than the program's font, so a
    // whole address fits its field.
    QFont small = font();
    // A 9 point font becomes 8, while one of 7 or less stays. A font sized in pixels reports -1
    // here and is also left alone.
    if (small.pointSizeF() > 7)
        small.setPointSizeF(small.pointSizeF() - 1);
    setFont(small);
    resize(168, 163);

    m_layout = new QGridLayout(this);
    m_layout->setObjectName(QStringLiteral("gridLayout_2"));
    m_layout->setSpacing(2);
    m_layout->setContentsMargins(2, 2, 2, 2);

    auto addLabel = [this](int row, const char *objectName, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(objectName));
        label->setTextFormat(Qt::PlainText);
        m_layout->addWidget(label, row, 0);
    };
    addLabel(0, "label", tr("IP"));
    addLabel(1, "label_6", tr("Port"));
    addLabel(2, "label_2", tr("Submask"));
    addLabel(3, "label_3", tr("Gateway"));
    addLabel(4, "label_4", tr("UserName"));
    addLabel(5, "label_5", tr("Password"));

    m_lineEditIP = addressField(QStringLiteral("lineEditIP"));
    m_lineEditPort = new QLineEdit(this);
    m_lineEditPort->setObjectName(QStringLiteral("lineEditPort"));
    m_lineEditPort->setMaxLength(5);
    m_lineEditSubMask = addressField(QStringLiteral("lineEditSubMask"));
    m_lineEditGateway = addressField(QStringLiteral("lineEditGateway"));
    // The delegate sets neither login field, so the form opens with this name and an empty
    // password.
    m_lineEditUserName = new QLineEdit(QStringLiteral("admin"), this);
    m_lineEditUserName->setObjectName(QStringLiteral("lineEditUserName"));
    m_lineEditUserName->setMaxLength(31);
    m_lineEditPassword = new CCapsLockTipsLineEdit(this);
    m_lineEditPassword->setObjectName(QStringLiteral("lineEditPassword"));
    m_lineEditPassword->setMaxLength(31);
    m_lineEditPassword->setEchoMode(QLineEdit::Password);

    // The list order gives the grid row, so it must match the row numbers passed to addLabel
    // above.
    const QList<QLineEdit *> fields { m_lineEditIP, m_lineEditPort, m_lineEditSubMask, m_lineEditGateway,
        m_lineEditUserName, m_lineEditPassword };
    for (int row = 0; row < fields.size(); ++row) {
        fields[row]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_layout->addWidget(fields[row], row, 1);
    }

    m_toolButtonOK = new QToolButton(this);
    m_toolButtonOK->setText(tr("OK"));
    m_toolButtonOK->setMinimumWidth(60);
    m_toolButtonOK->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_layout->addWidget(m_toolButtonOK, 6, 1);

    setObjectName(QStringLiteral("ItemDelegateWidget"));
    // The fixed size overrides the earlier resize and also limits the delegate's setGeometry: if
    // scaling leaves 160 as it is, the 154 high editor it asks for still becomes 160.
    setFixedSize(scaledPixels(170), scaledPixels(160));
    m_toolButtonOK->setFixedSize(scaledPixels(60), scaledPixels(25));
    m_toolButtonOK->setObjectName(QStringLiteral("CommonToolButton"));
    connect(m_toolButtonOK, &QToolButton::clicked, this, &CModifyIPWidget::onSave);
}

QLineEdit *CModifyIPWidget::addressField(const QString &objectName)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    edit->setMaxLength(16);
    edit->setInputMask(QStringLiteral("000.000.000.000"));
    // QLineEdit does not take ownership of a validator; the form as parent frees it.
    edit->setValidator(new CIpv4Validator(this));
    return edit;
}

void CModifyIPWidget::setIP(const QString &address)
{
    m_lineEditIP->setText(address);
    // setText leaves the cursor at the end of the mask; from 0, typing starts at the first part.
    m_lineEditIP->setCursorPosition(0);
}

QString CModifyIPWidget::ip() const
{
    // Under an input mask, text() drops the blanks but keeps the dots, so a cleared field reads
    // "..." and not an empty string.
    return m_lineEditIP->text();
}

void CModifyIPWidget::setPort(int port)
{
    m_lineEditPort->setText(QString::number(port));
}

int CModifyIPWidget::port() const
{
    // Empty or non-numeric text gives 0.
    return m_lineEditPort->text().toInt(nullptr, 10);
}

void CModifyIPWidget::setSubMask(const QString &mask)
{
    m_lineEditSubMask->setText(mask);
    m_lineEditSubMask->setCursorPosition(0);
}

QString CModifyIPWidget::subMask() const
{
    return m_lineEditSubMask->text();
}

void CModifyIPWidget::setGateway(const QString &gateway)
{
    m_lineEditGateway->setText(gateway);
    m_lineEditGateway->setCursorPosition(0);
}

QString CModifyIPWidget::gateway() const
{
    return m_lineEditGateway->text();
}

void CModifyIPWidget::setUserName(const QString &user)
{
    m_lineEditUserName->setText(user);
}

QString CModifyIPWidget::userName() const
{
    return m_lineEditUserName->text();
}

void CModifyIPWidget::setPassword(const QString &password)
{
    m_lineEditPassword->setText(password);
}

QString CModifyIPWidget::password() const
{
    return m_lineEditPassword->text();
}

void CModifyIPWidget::onSave()
{
    // Read once before the call, so that ipSaved reports the very values that were sent, whatever
    // the fields hold by then.
    const QString address = ip();
    const QString mask = subMask();
    const QString gate = gateway();
    const int newPort = port();
    const int result = CGlobalLogic::Instance()->modifyIPWithoutLogin(
        m_deviceIdText, address, newPort, mask, gate, userName(), password());
    // Only a positive result counts as success; otherwise no signal goes out and the fields keep
    // what was typed for another try.
    if (result <= 0) {
        showFancyMessage(CGlobalLogic::errorText(result));
        return;
    }
    showFancyMessage(tr("Success!"));
    Q_EMIT ipSaved(m_row, address, newPort, mask, gate);
}
