// The logged-in user's saved paths (capture, record, alarm record, download)
// and the language, read from and written to the user's config.ini. Paths
// are saved only once they were loaded for the current folder, so an early
// teardown never blanks a user's saved paths.
#pragma once

#include <QMutex>
#include <QString>

class CIniFile;

class CPathSettings
{
public:
    enum Path { Capture, Record, AlarmRecord, Download, PathCount };

    CPathSettings();

    // Reads Path/CapturePath, Path/DownloadPath and Path/AlarmRecordPath; a
    // path without a value becomes a folder below `base`, made when missing
    // (a folder that cannot be made is not reported). The record path stays.
    void Load(const CIniFile &ini, const QString &base, const QString &language);
    // Writes the four paths into the config.ini in `base`; an empty record
    // path leaves the stored one as it is. False when the file refused them
    // (a warning names it).
    bool Save(const QString &base) const;
    bool IsLoaded() const;
    // Forgets that the paths were loaded (another folder comes next); true
    // when they were.
    bool TakeLoaded();

    QString Get(Path which) const;
    void Set(Path which, const QString &path);
    // "SimpChinese" until the settings are loaded.
    QString Language() const;

private:
    mutable QMutex m_mutex;
    QString m_paths[PathCount];
    QString m_language;
    bool m_loaded = false;
};
