// The cloud server account form (function id 16): address, port, user name,
// password and OK. It reads and stores nothing; OK does nothing.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class CMyCloudWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CMyCloudWidget(QWidget *parent = nullptr);

    QLineEdit *passwordEdit() const { return m_password; }
    QToolButton *okButton() const { return m_ok; }

private:
    QLineEdit *m_password = nullptr;
    QToolButton *m_ok = nullptr;
};
