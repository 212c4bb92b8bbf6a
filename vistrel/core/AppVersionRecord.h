// The facts of one program's version as version.txt gives them.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

struct AppVersionRecord
{
    QString appName;
    QString versionText;
    quint32 version[5] = { 0, 0, 0, 0, 0 };
    QDateTime releaseDate;
    QString email;
    QString homepage;
    QString updateName;
    QString techSupport;
    QString whatsNew;
    bool updatable = false;
};
Q_DECLARE_METATYPE(AppVersionRecord)
