// A label of a box dialog's form: plain text that takes no text interaction,
// so a press on it moves the dialog as one on free space does.
#pragma once

#include <QLabel>

inline QLabel *boxDialogLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setTextFormat(Qt::PlainText);
    return label;
}
