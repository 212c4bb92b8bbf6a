// Skedra's version facts: one record from the section SkedraInfo of
// version.txt in the application folder (missing file or keys: empty). The
// crash report hands them to the error reporter.
#pragma once

#include "core/AppVersionRecord.h"

class CAppVersionInfo
{
public:
    CAppVersionInfo();
    const AppVersionRecord &versionInfo() const { return m_record; }

private:
    AppVersionRecord m_record;
};
