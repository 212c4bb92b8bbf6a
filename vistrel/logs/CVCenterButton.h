// A navigation button of the "Net Detect" dialog: an icon above a text in a
// frame, restyled by its selected and hover states. A release of any mouse
// button after a press on it emits clicked(index), wherever the pointer is.
#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

class CVCenterButton : public QWidget
{
    Q_OBJECT

public:
    CVCenterButton(QWidget *parent, int index, const QString &text, const QSize &iconSize, const QString &normalIcon,
        const QString &hoverIcon, bool selectOnHover);

    void setChecked(bool checked);
    bool isChecked() const { return m_selected; }
    void setText(const QString &text);
    QString text() const;
    int index() const { return m_index; }

Q_SIGNALS:
    void clicked(int index);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyLook(const QString &frameStyle, const QString &icon, const QString &textStyle);

    int m_index;
    bool m_selected = false;
    bool m_selectOnHover;
    QString m_normalIcon;
    QString m_hoverIcon;
    QFrame *m_frame = nullptr;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_textLabel = nullptr;
};
