// A password line edit with an eye button at its right end that shows the
// text while checked, and a toast "Caps Lock On" when it gains focus with
// Caps Lock on (and the key not held down). The owner sets the echo mode.
#pragma once

#include <QLineEdit>

class QPushButton;

class CCapsLockTipsLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CCapsLockTipsLineEdit(QWidget *parent = nullptr);

    QPushButton *eyeButton() const { return m_eye; }

public Q_SLOTS:
    void onPasswordShowChanged(bool checked);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    QPushButton *m_eye = nullptr;
};
