// What Skedra's command line and config.ini say about whom to log in.
//
// Command line: the user name first. "--password-stdin" anywhere after it
// makes the password the first line of standard input (at most 255 bytes of
// UTF-8, the line break dropped); any other further argument is ignored, so a
// password is never taken from the command line, where every local user
// could read it. An absent or empty first argument means no command line:
// the credentials come from Skedra/UserName (default "admin") and the
// enciphered Skedra/Password.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

struct SkedraCredentials
{
    QString user;
    QString password;
    bool fromCommandLine = false;
    // False when the password could not be read (too long, not UTF-8).
    bool passwordValid = true;
};

class SkedraStart
{
public:
    static constexpr int kMaxPasswordBytes = 255;

    // arguments without the program path.
    static SkedraCredentials fromArguments(const QStringList &arguments, std::FILE *input);
    // The stored credentials of config.ini at path.
    static SkedraCredentials fromSettings(const QString &path);
    // The password kept as Skedra/Password in the settings file at path; a
    // value of the older stored form is written again in the current one.
    // False when it does not decipher (or fails its authentication).
    static bool readStoredPassword(const QString &path, const QString &stored, QString *password);
    // One line of at most kMaxPasswordBytes bytes of UTF-8; false otherwise.
    static bool readPasswordLine(std::FILE *input, QString *password);
};
