/*
 * Lays out a fixed account form once, in the constructor: four labelled line edits and a button on
 * a grid of four columns and seven rows. Expanding spacers around the fields take up spare room.
 * The widgets are children of the form, which deletes them; only the password edit and the button
 * are kept in members, and the others can be found by object name.
 */
#include "CMyCloudWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

namespace {
QLabel *addLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLineEdit *addEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}
} // namespace

CMyCloudWidget::CMyCloudWidget(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CMyCloudWidget"));
    setWindowTitle(QStringLiteral("CMyCloudWidget"));
    resize(769, 482);

    auto *grid = new QGridLayout(this);
    grid->setSpacing(6);
    // Must follow setSpacing, which sets both directions: 6 pixels stay between columns, 15
    // between rows.
    grid->setVerticalSpacing(15);
    grid->setContentsMargins(38, 18, 38, 18);
    // Pairs with the spacer in row 5: both stretch, so the form rows stay together at mid-height.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 2);
    grid->addWidget(addLabel(this, "label_3", tr("Server Address")), 1, 1);
    grid->addWidget(addEdit(this, "lineEditServerAddr"), 1, 2);
    grid->addWidget(addLabel(this, "label_4", tr("Server Port")), 2, 1);
    grid->addWidget(addEdit(this, "lineEditServerPort"), 2, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 0);
    grid->addWidget(addLabel(this, "label", tr("UserName")), 3, 1);
    grid->addWidget(addEdit(this, "lineEditUserName"), 3, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 3);
    grid->addWidget(addLabel(this, "label_2", tr("Password")), 4, 1);
    m_password = addEdit(this, "lineEditPassword");
    // A password is never shown in clear.
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_password, 4, 2);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 2);

    auto *okRow = new QHBoxLayout;
    okRow->setSpacing(6);
    okRow->addStretch();
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("toolButtonOK"));
    m_ok->setText(tr("OK"));
    m_ok->setMinimumSize(80, 35);
    okRow->addWidget(m_ok);
    okRow->addStretch();
    // Spans all four columns, so the stretches on both sides centre the button on the form, not
    // under one column.
    grid->addLayout(okRow, 6, 0, 1, 4);
}
