/*
 * Builds the title-bar widgets and their style sheets from the skin's pictures. makeButton passes
 * its object name to imageStyle, whose rules select the button by that name.
 */
#include "OverlayButtons.h"

#include "CToolButtonPainter.h"
#include "ui/CSkinManager.h"

#include <QLabel>
#include <QToolButton>

namespace OverlayButtons {

// Hover and checked share the active picture. The four values go in with one arg call, so a
// percent sign in the folder path is not taken for a placeholder.
QString imageStyle(const QString &objectName, const QString &normal, const QString &active)
{
    const QString folder = skinPath() + QStringLiteral("/VideoWnd/");
    return QStringLiteral("#%1{border-image:url(%2%3);}#%1:hover{border-image:url(%2%4);}"
                          "#%1:checked{border-image:url(%2%4);}")
        .arg(objectName, folder, normal, active);
}

QToolButton *makeButton(QWidget *parent, int size, const QString &objectName, const QString &toolTip,
    const QString &normal, const QString &active, bool painted)
{
    auto *button = new QToolButton(parent);
    button->setMaximumSize(size, size);
    button->setFocusPolicy(Qt::TabFocus);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setStyleSheet(imageStyle(objectName, normal, active));
    // One shared painter object filters the events of the painted buttons; the others draw from
    // the style sheet alone.
    if (painted)
        button->installEventFilter(CToolButtonPainter::instance());
    return button;
}

QString comboStyle()
{
    return QStringLiteral("QComboBox{background-color:transparent;color:rgb(0,255,0);}");
}

QLabel *makeTextLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setMinimumWidth(20);
    label->setMaximumWidth(150);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    label->setStyleSheet(comboStyle());
    label->setFocusPolicy(Qt::NoFocus);
    // Nothing ever writes to it: hidden, it leaves its room to the title.
    label->hide();
    return label;
}

} // namespace OverlayButtons
