// A list of drive paths kept in an XML file whose path the caller gives.
// Results: 0, -101 no path, -102 the file could not be loaded or saved (the
// list is then unchanged), -201 no "DrivesInfo" root, -202 a "Drive" without
// "FilePath" (the paths read before it stay).
#pragma once

#include <QString>
#include <QStringList>

class CXmlDrivesInfo
{
public:
    CXmlDrivesInfo() = default;
    virtual ~CXmlDrivesInfo() = default;

    int LoadFromFile(const char *path);
    int SaveToFile(const char *path) const;

    // False when an equal path is there already.
    bool AddPath(const QString &path);
    bool HasPath(const QString &path) const;
    // The first equal path; -1 when there is none.
    int RemovePath(const QString &path);
    // Copy the path out; 0, or -1 at the end.
    int GetFirstPath(QString *out);
    int GetNextPath(QString *out);
    int PathCount() const { return m_paths.size(); }

private:
    QStringList m_paths;
    int m_cursor = 0;
};
