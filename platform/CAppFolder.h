// The application folder: where the programs keep config.ini, data/, logs and
// everything else "in the application folder". It is the folder of the running
// program unless the environment variable TESRA_HOME names another one.
#pragma once

#include <QString>

class CAppFolder
{
public:
    // The folder without a trailing separator.
    static QString Path();
    // Path() joined with a relative path ("data/users", "/ErrorLog/", ...).
    static QString FilePath(const QString &relative);
};
