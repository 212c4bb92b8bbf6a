#include "OverlayTextWidgets.h"

#include "core/CMainIni.h"

#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace overlay_text {

QString songFamily()
{
    const QString family = QString::fromUtf8("\xe5\xae\x8b\xe4\xbd\x93");
    // The Song face the platform offers stands in for the family the devices
    // name (in either spelling).
    static const bool substituted = [&family] {
        const QStringList faces { QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW") };
        QFont::insertSubstitutions(family, faces);
        QFont::insertSubstitutions(QStringLiteral("SimSun"), faces);
        return true;
    }();
    Q_UNUSED(substituted);
    return family;
}

QFont widgetFont()
{
    QFont font(songFamily());
    font.setPointSize(std::max(1, static_cast<int>(15 * CMainIni::getScale())));
    return font;
}

QLabel *setUpTextWidget(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    auto *grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *label = new QLabel(widget);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    label->setFont(widgetFont());
    grid->addWidget(label, 0, 0);
    label->hide();
    return label;
}

int clampDragged(int p, int minimum, int maximum)
{
    int x = p;
    if (p < minimum)
        x = minimum;
    if (p > maximum)
        x = maximum;
    return x;
}

} // namespace overlay_text
