// The line edit of the filter box. With click-only focus on it takes the
// focus only from a click: it no longer takes it by tab, and it ignores the
// focus a window activation or a closing popup would give it while the mouse
// is elsewhere.
#pragma once

#include <QLineEdit>

class HintLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit HintLineEdit(QWidget *parent = nullptr);

    bool clickOnlyFocus() const { return m_clickOnlyFocus; }
    void setClickOnlyFocus(bool on);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    Qt::FocusPolicy m_savedPolicy;
    bool m_clickOnlyFocus = false;
};
