// The logged-in user's own folder as the library keeps it: data/users/<name>,
// or data/cloudusers/<name> for a cloud account. Empty when no user is
// logged in or the name cannot be a folder.
#pragma once

#include <QString>

QString loggedInUserFolder();
// The folder's config.ini; empty with the folder.
QString loggedInUserConfigPath();
