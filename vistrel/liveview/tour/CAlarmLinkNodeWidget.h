// A tile of the alarm-link project: its title and a picture of its window
// layout. A click on the picture asks for editing, the close button for
// removal; both carry the project's index.
#pragma once

#include <QWidget>

class CTourNodeWnd;
class QLabel;
class QToolButton;
struct AlarmLinkSetInfo;

class CAlarmLinkNodeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CAlarmLinkNodeWidget(QWidget *parent = nullptr);

    void setProject(int index, const AlarmLinkSetInfo &project);

    int projectIndex() const { return m_index; }
    QString title() const;
    CTourNodeWnd *preview() const { return m_preview; }
    QToolButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void edit(int index);
    void remove(int index);

public Q_SLOTS:
    void onClose();
    void onEdit();

private:
    QLabel *m_title = nullptr;
    CTourNodeWnd *m_preview = nullptr;
    QToolButton *m_close = nullptr;
    int m_index = -1;
};
