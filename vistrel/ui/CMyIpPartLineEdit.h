// One octet of the IPv4 address editor: up to three digits 0 to 255. The dot
// key and a complete octet move on to the next octet, backspace in an empty
// octet moves back, and the arrow keys leave the octet at its ends (through
// keyPressLeftOrRight, which the editor turns into focusFromKey).
#pragma once

#include <QLineEdit>

class CMyIpPartLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    CMyIpPartLineEdit(QWidget *parent, int index);

    void setNextPart(CMyIpPartLineEdit *next) { m_next = next; }
    void setPrevPart(CMyIpPartLineEdit *prev) { m_prev = prev; }
    int index() const { return m_index; }
    // Takes the focus with the cursor at the end (left arrow) or the start.
    void focusFromKey(int key);

Q_SIGNALS:
    // The arrow key and the index of the octet to enter.
    void keyPressLeftOrRight(int key, int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private Q_SLOTS:
    void text_edited(const QString &text);

private:
    void enterWithSelection(CMyIpPartLineEdit *part);

    CMyIpPartLineEdit *m_next = nullptr;
    CMyIpPartLineEdit *m_prev = nullptr;
    int m_index;
};
