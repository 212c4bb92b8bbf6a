/*
 * Puts the button inside the host line edit through a layout installed on the host, places the
 * optional second button by hand, and gives both their pictures from the skin folder through style
 * sheets.
 */
#include "QPngLineEdit.h"

#include "CSkinManager.h"

#include <QHBoxLayout>
#include <QLineEdit>

QPngLineEdit::QPngLineEdit(QLineEdit *host, const QString &iconFile, bool rightButton, const QString &rightPicture)
    : QToolButton(host)
{
    setFixedSize(40, 40);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Right to left: the stretch goes right, the button sits at the left end.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(1, 1, 1, 1);
    row->addStretch();
    row->addWidget(this);
    row->setDirection(QBoxLayout::RightToLeft);
    host->setLayout(row);
    // The left margin equals the button's width of 40, so typed text starts to the right of it.
    host->setTextMargins(40, 1, 1, 1);

    if (rightButton) {
        m_right = new QToolButton(host);
        m_right->setFixedSize(40, 40);
        m_right->setFocusPolicy(Qt::NoFocus);
        m_right->setCursor(Qt::PointingHandCursor);
        // Computed once from the host's width at construction: a width of 200 gives x = 160.
        m_right->move(host->width() - 40, 0);
        m_right->setCheckable(true);
        m_right->setChecked(false);
        m_right->setObjectName(QStringLiteral("PasswordToolButton"));
        m_right->setStyleSheet(
            QStringLiteral("QToolButton{border-image: url(%1/icons/%2_unselect.png);}").arg(skinPath(), rightPicture));
        connect(m_right, &QToolButton::clicked, this, &QPngLineEdit::clickedRightBtn);
    }
    setStyleSheet(QStringLiteral("QPngLineEdit{border-image: url(%1/icons/%2);}").arg(skinPath(), iconFile));
}
