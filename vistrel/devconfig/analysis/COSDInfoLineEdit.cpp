#include "COSDInfoLineEdit.h"

#include <QSignalBlocker>

COSDInfoLineEdit::COSDInfoLineEdit(QWidget *parent, int budget)
    : QLineEdit(parent)
    , m_budget(budget)
{
    connect(this, &QLineEdit::textChanged, this, &COSDInfoLineEdit::slotFilter);
}

QString COSDInfoLineEdit::fitted(const QString &text, int budget)
{
    int units = 0;
    int end = 0;
    while (end < text.size()) {
        const char16_t c = text.at(end).unicode();
        const bool wide = c >= 0x4E00 && c <= 0x9FA5;
        if (wide ? units >= budget - 1 : units >= budget)
            break;
        units += wide ? 2 : 1;
        // A character outside the basic plane is one character: never cut
        // between its two halves.
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

void COSDInfoLineEdit::slotFilter(const QString &text)
{
    // Set every time (the cursor goes to the end); the nested change this
    // raises filters an already fitting text.
    setText(fitted(text, m_budget));
}
