/*
 * Keeps the users' tiles in a horizontal row and carries out adding and removing. Tiles are made
 * in onUserAdded alone, on the userAdded signal of CGlobalLogic; onAddUser asks for the account
 * and afterwards looks up its tile by ID. m_count follows the tiles in the row and decides whether
 * the add button is visible.
 */
#include "CUserListWidget.h"

#include "CUserInfoWidget.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>

#include <cstring>

CUserListWidget::CUserListWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CUserListWidget"));
    auto *grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(38, 18, 38, 18);
    m_group = new QGroupBox(tr("User List"), this);
    m_group->setObjectName(QStringLiteral("groupBoxUserList"));
    grid->addWidget(m_group, 0, 0);
    m_group->setObjectName(QStringLiteral("ButtonPanelGroup"));

    m_row = new QHBoxLayout(m_group);
    m_row->setSpacing(scaledPixels(20));
    m_row->setContentsMargins(scaledPixels(20), scaledPixels(10), scaledPixels(20), scaledPixels(10));

    m_addButton = new QToolButton(m_group);
    m_addButton->setObjectName(QStringLiteral("AddUserButton"));
    m_addButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const float zoom = CMainIni::getZoomFactor();
    m_addButton->setFixedSize(static_cast<int>(150 * zoom), static_cast<int>(115 * zoom));
    m_addButton->setToolTip(tr("Add"));
    m_filler = new QFrame(m_group);

    connect(m_addButton, &QToolButton::clicked, this, &CUserListWidget::onAddUser);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // Connected before loadUsers, since a user announced during that call would otherwise get no
    // tile.
    connect(facade, &CGlobalLogic::userAdded, this, &CUserListWidget::onUserAdded);
    facade->loadUsers();
}

QList<CUserInfoWidget *> CUserListWidget::tiles() const
{
    QList<CUserInfoWidget *> list;
    for (int i = 0; i < m_row->count(); ++i) {
        // The row also holds the add button and the filler, which the cast leaves out. The result
        // is a separate list, so onUserRemoved can take a tile out of the row while looping over
        // it.
        if (auto *tile = qobject_cast<CUserInfoWidget *>(m_row->itemAt(i)->widget()))
            list.append(tile);
    }
    return list;
}

bool CUserListWidget::loggedInIsAdministrator()
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    // The zeroed record has Type 0 too, so the return value must confirm that a user was really
    // filled in.
    return CGlobalLogic::Instance()->getLoginedUser(&user) == 1 && user.Type == 0;
}

void CUserListWidget::onUserAdded(Tesra_UserInfo user)
{
    auto *tile = new CUserInfoWidget(m_group);
    tile->setUser(user);
    m_row->addWidget(tile);
    // The button and the filler are taken out and appended again so that they stay behind the new
    // tile. The filler's stretch of 1 takes up the spare width.
    m_row->removeWidget(m_addButton);
    m_row->addWidget(m_addButton, 0, Qt::AlignVCenter);
    m_row->removeWidget(m_filler);
    m_row->addWidget(m_filler, 1);
    ++m_count;
    connect(tile, &CUserInfoWidget::removeUser, this, &CUserListWidget::onUserRemoved);
    // The limit only hides the button: a sixth user announced by the signal still gets a tile.
    if (m_count >= kMaxTiles)
        m_addButton->hide();
}

void CUserListWidget::onAddUser()
{
    // An added user gets every right: only the administrator may make one.
    if (!loggedInIsAdministrator()) {
        showFancyMessage(tr("No Power!"));
        return;
    }
    CGlobalLogic *facade = CGlobalLogic::Instance();
    for (int n = 1; n <= 254; ++n) {
        const QString name = n == 1 ? QStringLiteral("operator") : QStringLiteral("operator%1").arg(n);
        const int id = facade->addUser(name, QString(), 0xFFFF);
        // A refused name moves on to the next number. If "operator" and "operator2" are refused,
        // the third round tries "operator3".
        if (id <= 0)
            continue;
        // Its tile came with userAdded. With every right and no password the
        // account cannot log in: the tile says it needs one.
        for (CUserInfoWidget *tile : tiles()) {
            if (tile->user().ID == id)
                tile->setPasswordMissing(true);
        }
        return;
    }
}

void CUserListWidget::onUserRemoved(long id)
{
    // Operators' tiles show their remove button whoever is logged in, so the right is checked
    // here.
    if (!loggedInIsAdministrator()) {
        showFancyMessage(tr("No Power!"));
        return;
    }
    for (CUserInfoWidget *tile : tiles()) {
        if (tile->user().ID != id)
            continue;
        const QString name = RecordText::text(tile->user().Name, sizeof tile->user().Name);
        // The account goes first. If that fails, the tile and the count stay as they are.
        if (!CGlobalLogic::Instance()->removeUser(name))
            return;
        --m_count;
        m_row->removeWidget(tile);
        // close() hides the tile without deleting it. This slot runs inside the tile's own
        // removeUser signal, so the object must outlive the call.
        tile->close();
        if (m_count < kMaxTiles)
            m_addButton->show();
        return;
    }
}
