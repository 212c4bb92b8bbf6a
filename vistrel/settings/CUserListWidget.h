// The row of user tiles on the users page: one tile per client user in the
// library's order, then the add button (hidden from five tiles on) and a
// filler. Adding makes "operator", else "operator2" ... "operator254", with
// an empty password and all rights, whose tile says it needs a password to
// log in; removing asks no question. Both need the logged-in administrator
// (Type 0), as editing on the tiles does.
#pragma once

#include "core/CGlobalLogic.h"

#include <QList>
#include <QWidget>

class CUserInfoWidget;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QToolButton;

class CUserListWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxTiles = 5;

    explicit CUserListWidget(QWidget *parent = nullptr);

    QToolButton *addButton() const { return m_addButton; }
    int tileCount() const { return m_count; }
    // The tiles in the row, in order.
    QList<CUserInfoWidget *> tiles() const;

public Q_SLOTS:
    void onAddUser();
    void onUserAdded(Tesra_UserInfo user);
    void onUserRemoved(long id);

private:
    static bool loggedInIsAdministrator();

    QGroupBox *m_group = nullptr;
    QHBoxLayout *m_row = nullptr;
    QToolButton *m_addButton = nullptr;
    QFrame *m_filler = nullptr;
    int m_count = 0;
};
