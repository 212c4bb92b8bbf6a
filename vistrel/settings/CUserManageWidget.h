// The users page (function id 15): the row of user tiles in a stacked layout.
#pragma once

#include "ui/CDropWidget.h"

class CUserListWidget;

class CUserManageWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CUserManageWidget(QWidget *parent = nullptr);

    CUserListWidget *userList() const { return m_list; }

private:
    CUserListWidget *m_list = nullptr;
};
