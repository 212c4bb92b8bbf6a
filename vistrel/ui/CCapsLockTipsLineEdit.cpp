/*
 * Places a checkable eye button inside the edit and ties its state to the echo mode, with the two
 * pictures switched by the style sheet's :checked rule. Gaining focus reads the Caps Lock state
 * once.
 */
#include "CCapsLockTipsLineEdit.h"

#include "CCapsLockReader.h"
#include "CSkinManager.h"
#include "FancyMessageBox.h"
#include "ScaledPixels.h"

#include <QHBoxLayout>
#include <QPushButton>

CCapsLockTipsLineEdit::CCapsLockTipsLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    m_eye = new QPushButton(this);
    m_eye->setCursor(Qt::PointingHandCursor);
    m_eye->setCheckable(true);
    m_eye->setFixedSize(scaledPixels(20), scaledPixels(20));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_eye);
    row->setSpacing(0);
    row->setContentsMargins(2, 2, 6, 2);
    setLayout(row);
    connect(m_eye, &QPushButton::toggled, this, &CCapsLockTipsLineEdit::onPasswordShowChanged);
    // The selectors limit both rules to buttons inside a line edit, so the edit itself keeps its
    // normal look.
    setStyleSheet(QStringLiteral("QLineEdit QPushButton{border-image:url(%1);border:0px;}"
                                 "QLineEdit QPushButton:checked{border-image: url(%2);}")
                      .arg(skinPath() + QStringLiteral("/icons/NormalFalseEye.png"),
                          skinPath() + QStringLiteral("/icons/NormalTrueEye.png")));
}

void CCapsLockTipsLineEdit::onPasswordShowChanged(bool checked)
{
    setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
}

void CCapsLockTipsLineEdit::focusInEvent(QFocusEvent *event)
{
    // An exact comparison, not a bit test: 0x81, on with the key held down, shows nothing.
    if (CCapsLockReader::state() == 1)
        showFancyMessage(tr("Caps Lock On"));
    QLineEdit::focusInEvent(event);
}
