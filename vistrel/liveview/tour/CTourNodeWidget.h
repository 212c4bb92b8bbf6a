// One tour project's tile on the project list page: the layout picture, the
// project's name and its edit and delete buttons, which report the project.
#pragma once

#include <QWidget>

#include "tesralink/TesraLink.h"

class CTourNodeWnd;
class QLabel;
class QToolButton;

class CTourNodeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CTourNodeWidget(QWidget *parent = nullptr);

    void setProject(int project, const Tesra_ProjectInfo *info);
    int projectId() const { return m_projectId; }
    QLabel *nameLabel() const { return m_name; }
    CTourNodeWnd *picture() const { return m_picture; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void edit(int project);
    void remove(int project);

public Q_SLOTS:
    void onClose();
    void onEdit();

private:
    QLabel *m_name = nullptr;
    CTourNodeWnd *m_picture = nullptr;
    int m_projectId = -1;
    QToolButton *m_edit = nullptr;
    QToolButton *m_delete = nullptr;
};
