// The IPv4 address field: four octet editors behind three dot labels that
// look like one line edit. The caret moves between octets with the arrow
// keys, the dot key and backspace, and jumps on by itself once an octet is
// complete (two digits above 25, or three digits) and the next one is empty.
//
// ipText() gives the octets as typed ("%1.%2.%3.%4"), so an empty editor
// yields "..."; setIpText takes only a whole valid dotted address and empties
// all four octets otherwise.
#pragma once

#include <QWidget>

class CMyIpPartLineEdit;
class QLabel;

class CMyIpAddrEdit : public QWidget
{
    Q_OBJECT

public:
    explicit CMyIpAddrEdit(QWidget *parent = nullptr);

    void setIpText(const QString &text);
    QString ipText() const;
    void setIpEnabled(bool enabled);
    void setPartsStyleSheet(const QString &styleSheet);
    CMyIpPartLineEdit *part(int index) const { return m_parts[index]; }
    QLabel *dot(int index) const { return m_dots[index]; }
    QSize sizeHint() const override;

public Q_SLOTS:
    void onKeyPressLeftOrRight(int key, int index);

Q_SIGNALS:
    void textchanged(const QString &text);
    void textedited(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void textchangedslot(const QString &text);
    void texteditedslot(const QString &text);

private:
    CMyIpPartLineEdit *m_parts[4];
    QLabel *m_dots[3];
};
