// An icon button at the left end inside a host line edit, with an optional
// checkable button at its right end (clickedRightBtn). The host's text keeps
// clear of the left button.
#pragma once

#include <QToolButton>

class QLineEdit;

class QPngLineEdit : public QToolButton
{
    Q_OBJECT

public:
    QPngLineEdit(
        QLineEdit *host, const QString &iconFile, bool rightButton = false, const QString &rightPicture = QString());

    QToolButton *rightButton() const { return m_right; }

Q_SIGNALS:
    void clickedRightBtn(bool checked);

private:
    QToolButton *m_right = nullptr;
};
