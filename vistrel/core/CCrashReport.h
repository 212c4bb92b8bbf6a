// The programs' crash report: installs the crash handler with the dump file
// "CrashDumpFile.dmp" in the application folder and a report function that
// starts the error reporter "Fallwick" of the application folder with seven
// arguments: program path, application name, 20, version text, the fifth
// version number, the release date (yyyyMMdd) and the report text.
//
// The first six arguments are built here at install time, since the report
// function runs inside the signal handler and may not allocate.
#pragma once

#include <QString>

struct AppVersionRecord;

class CCrashReport
{
public:
    // Installs the handler with the program's version facts; call once, early in main.
    static bool install(const QString &programPath, const QString &applicationName, const AppVersionRecord &record);
    // The reporter's path.
    static QString reporterPath();

private:
    static void reportCrash(const char *text);
};
