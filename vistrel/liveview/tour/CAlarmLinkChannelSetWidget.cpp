/*
 * Shows the number of one window and lets the operator type the alarm video number for it.
 * setWndNum loads a window into the form and remembers its index; Return then runs getVideoNum,
 * which sends the typed text together with that index. The widget keeps no list of numbers, so it
 * is the receiver that accepts or refuses one.
 */
#include "CAlarmLinkChannelSetWidget.h"

#include "ui/ScaledPixels.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looks texts up under the context alarmlinkchannelset; tr() would search under the class name and
// miss translations filed here.
QString text(const char *source)
{
    return QCoreApplication::translate("alarmlinkchannelset", source);
}

} // namespace

CAlarmLinkChannelSetWidget::CAlarmLinkChannelSetWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceTreeWidget"));
    setStyleSheet(QStringLiteral("QGroupBox{border:1px solid gray}"));
    setWindowTitle(text("Form"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setStyleSheet(QStringLiteral("border-color: rgb(111, 111, 111);"));
    outer->addWidget(group);

    auto *grid = new QGridLayout(group);
    m_header = new QToolButton(group);
    m_header->setObjectName(QStringLiteral("VideoNumSet"));
    m_header->setText(text("VideoNumSet"));
    m_header->setMinimumHeight(scaledPixels(25));
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setEnabled(false);
    grid->addWidget(m_header, 0, 0, 1, 2);

    auto *caption = new QLabel(text("VideoNum:"), group);
    caption->setObjectName(QStringLiteral("label"));
    caption->setMinimumWidth(scaledPixels(85));
    caption->setLayoutDirection(Qt::RightToLeft);
    grid->addWidget(caption, 1, 0);
    m_windowNumber = new QLabel(QStringLiteral("1"), group);
    m_windowNumber->setObjectName(QStringLiteral("VideoNumText"));
    m_windowNumber->setMinimumSize(scaledPixels(20), scaledPixels(25));
    grid->addWidget(m_windowNumber, 1, 1);

    auto *editCaption = new QLabel(text("AlarmVideoNum:"), group);
    editCaption->setObjectName(QStringLiteral("label_2"));
    editCaption->setMinimumWidth(scaledPixels(85));
    grid->addWidget(editCaption, 2, 0);
    m_edit = new QLineEdit(group);
    m_edit->setObjectName(QStringLiteral("lineEdit"));
    m_edit->setMinimumSize(scaledPixels(30), scaledPixels(25));
    m_edit->setMaximumSize(scaledPixels(50), scaledPixels(25));
    // The validator also guards Return: QLineEdit emits returnPressed only for acceptable input,
    // so an empty field sends nothing.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d+$")), m_edit));
    grid->addWidget(m_edit, 2, 1);
    // The expanding spacer takes the spare height and keeps the rows above together at the top.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0, 1, 2);

    connect(m_edit, &QLineEdit::returnPressed, this, &CAlarmLinkChannelSetWidget::getVideoNum);
}

void CAlarmLinkChannelSetWidget::setWndNum(const QString &vNum, int num)
{
    m_window = num;
    // The index counts from 0 and the label from 1, so index 3 shows as 4. Filling the field here
    // sends nothing, since only Return is connected to getVideoNum.
    m_windowNumber->setText(QString::number(num + 1));
    m_edit->setText(vNum);
}

void CAlarmLinkChannelSetWidget::getVideoNum()
{
    Q_EMIT updateVideoNum(m_edit->text(), m_window);
}
