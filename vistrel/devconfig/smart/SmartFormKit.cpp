/*
 * Builds named, scaled child widgets of a page and lays them out in the page's grid. The row
 * builders take the first free grid row and return the next one, so calls are chained from top to
 * bottom. Their texts are translated in the context of the page's own class, not of this kit.
 */
#include "SmartFormKit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>

namespace SmartFormKit {

QLabel *caption(QWidget *page, const char *name, const QString &text)
{
    auto *l = new QLabel(text, page);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(scaledPixels(100));
    l->setFixedHeight(scaledPixels(22));
    return l;
}

QComboBox *combo(QWidget *page, const char *name, int width)
{
    auto *c = new QComboBox(page);
    c->setObjectName(QString::fromLatin1(name));
    c->setFixedSize(scaledPixels(width), scaledPixels(22));
    return c;
}

QToolButton *toolButton(QWidget *page, const char *name, const QString &text)
{
    auto *b = new QToolButton(page);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setFixedSize(scaledPixels(75), scaledPixels(25));
    return b;
}

int addSwitches(QWidget *page, QGridLayout *grid, int row, const char *const (*switches)[3], int count)
{
    const char *context = page->metaObject()->className();
    for (int i = 0; i < count; ++i) {
        // A pair takes two grid columns: for i = 4 the caption is in column 2 and the combo in
        // column 3 of the second row.
        const int column = (i % 3) * 2;
        grid->addWidget(
            caption(page, switches[i][0], QCoreApplication::translate(context, switches[i][1])), row, column);
        grid->addWidget(combo(page, switches[i][2], 130), row, column + 1, Qt::AlignLeft);
        // The row moves on after the third pair and after the last one: four switches from row 2
        // fill rows 2 and 3 and return 4, while a count of 0 returns the row unchanged.
        if (i % 3 == 2 || i == count - 1)
            ++row;
    }
    return row;
}

int addHiddenButtons(QWidget *page, QGridLayout *grid, int row, int columns)
{
    const char *context = page->metaObject()->className();
    auto *line = new QHBoxLayout();
    // The expanding spacer takes the free width, which keeps the buttons at the right.
    line->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    static const char *const buttons[3][2]
        = { { "toolButtonApply", "Apply" }, { "toolButtonOK", "OK" }, { "toolButtonCancel", "Cancel" } };
    for (const auto &b : buttons) {
        QToolButton *button = toolButton(page, b[0], QCoreApplication::translate(context, b[1]));
        button->hide();
        line->addWidget(button);
    }
    grid->addLayout(line, row++, 0, 1, columns);
    return row;
}

} // namespace SmartFormKit
