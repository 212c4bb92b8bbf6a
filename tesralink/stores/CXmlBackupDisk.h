// One disk of the backup settings.
#pragma once

class CXmlBackupDisk
{
public:
    explicit CXmlBackupDisk(int id)
        : Diskid(id)
    { }
    virtual ~CXmlBackupDisk() = default;

    int Diskid;
};
