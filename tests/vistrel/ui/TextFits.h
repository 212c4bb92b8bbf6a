// Whether controls show their texts whole, at the font the program sets at
// its start: the room the style leaves for the text against the text's width.
#pragma once

#include "core/CMainIni.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <algorithm>

// The program's font on the application while it lives (create it before
// the widgets under test); the test's own font comes back afterwards.
class CProgramFont
{
public:
    CProgramFont()
        : m_saved(QApplication::font())
    {
        QFont font = m_saved;
        font.setPointSize(CMainIni::getFontSize());
        QApplication::setFont(font);
        // Widgets that already exist take it as the program's would have.
        QApplication::processEvents();
    }
    ~CProgramFont() { QApplication::setFont(m_saved); }
    CProgramFont(const CProgramFont &) = delete;
    CProgramFont &operator=(const CProgramFont &) = delete;

private:
    QFont m_saved;
};

// Lays out a page that is not shown at the size it asks for, as a window
// with room for it would.
inline void LayOutUnshown(QWidget *page)
{
    page->ensurePolished();
    page->layout()->invalidate();
    page->resize(page->size().expandedTo(page->sizeHint()));
    page->layout()->activate();
}

inline int WidestItemWidth(const QComboBox *box)
{
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
    return widest;
}

// The width the closed combo box gives its current text.
inline int ComboTextRoom(const QComboBox *box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
}

// The width a push button gives its caption.
inline int ButtonTextRoom(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}
