// Sizes for controls whose pages give them a width in pixels: the width
// stays a floor, and the control grows when its texts (longer translations,
// a larger font) would not fit, so they are never cut.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QRect>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

// A combo box of the given height, minWidth wide or as wide as its longest
// item needs in the field its style leaves for the text (taken with the
// style sheet applied); call it again when the items change.
inline void fitComboToItems(QComboBox *box, int minWidth, int height)
{
    box->ensurePolished();
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.rect = QRect(0, 0, std::max(minWidth, box->sizeHint().width()), height);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const int room
        = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
    // The label is drawn a pixel in from each side of the field.
    box->setFixedSize(option.rect.width() + std::max(0, widest + 2 - room), height);
}

// A button of the given height, minWidth wide or as wide as its style needs
// for its caption (taken with the style sheet applied).
inline void fitButtonToCaption(QAbstractButton *button, int minWidth, int height)
{
    button->ensurePolished();
    button->setFixedSize(std::max(minWidth, button->sizeHint().width()), height);
}
