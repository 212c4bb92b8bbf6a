#include "LoggedInUserFolder.h"

#include "CGlobalLogic.h"
#include "RecordText.h"
#include "UserFolder.h"

#include <cstring>

QString loggedInUserFolder()
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    if (CGlobalLogic::Instance()->getLoginedUser(&user) != 1)
        return QString();
    return userFolderPath(RecordText::text(user.Name, sizeof user.Name), user.AccountType == 1);
}

QString loggedInUserConfigPath()
{
    const QString folder = loggedInUserFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/config.ini");
}
