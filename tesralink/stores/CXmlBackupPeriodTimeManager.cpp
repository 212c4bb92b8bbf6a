/*
 * Moves weeks of time periods between an XML file and a list of CXmlBackupWeek objects in memory.
 * A load remembers its path and a save writes there, so LoadFromFile has to come before
 * SaveToFile. The manager owns the weeks and hands them out as plain pointers.
 */
#include "CXmlBackupPeriodTimeManager.h"

#include "XmlHelpers.h"

#include <tinyxml.h>

int CXmlBackupPeriodTimeManager::LoadFromFile(const char *path)
{
    if (!path)
        return XmlNoPath;
    // The old weeks go before the file is read, so a failed load leaves an empty list. The path is
    // kept before reading too, so a save can still follow a load whose file was not there.
    DeleteAllWeeks();
    m_hasPath = xmlKeepPath(m_path, sizeof(m_path), path);
    TiXmlDocument doc;
    if (!xmlLoadFile(&doc, path))
        return XmlFileFailed;
    const TiXmlElement *root = doc.FirstChildElement("BackupManager");
    if (!root)
        return XmlNoRoot;
    const TiXmlElement *weeks = root->FirstChildElement("Weeks");
    if (!weeks)
        return XmlOk;
    for (const TiXmlElement *w = weeks->FirstChildElement("Week"); w; w = w->NextSiblingElement("Week")) {
        CXmlBackupWeek *week = AddWeek(xmlToInt(w->Attribute("WeekNo")));
        // The index is not stored in the file but counted afresh in each week: the third Period
        // gets 2.
        int index = 0;
        for (const TiXmlElement *p = w->FirstChildElement("Period"); p; p = p->NextSiblingElement("Period")) {
            week->AddPeriod(index++, xmlToInt(p->Attribute("Status")), xmlToInt(p->Attribute("StartTime")),
                xmlToInt(p->Attribute("EndTime")));
        }
    }
    return XmlOk;
}

int CXmlBackupPeriodTimeManager::SaveToFile()
{
    if (!m_hasPath)
        return XmlNoPath;
    TiXmlDocument doc;
    auto *root = xmlStartDocument(&doc, "BackupManager");
    if (!m_weeks.empty()) {
        auto *weeks = new TiXmlElement("Weeks");
        for (const auto &week : m_weeks) {
            auto *w = new TiXmlElement("Week");
            xmlSetInt(w, "WeekNo", week->WeekNo);
            // This walk moves the week's own cursor, so a save ends a walk the caller has under
            // way on that week.
            for (CXmlBackupPeriod *p = week->GetFirstPeriod(); p; p = week->GetNextPeriod()) {
                auto *e = new TiXmlElement("Period");
                xmlSetInt(e, "Status", p->Status);
                xmlSetInt(e, "StartTime", p->StartTime);
                xmlSetInt(e, "EndTime", p->EndTime);
                w->LinkEndChild(e);
            }
            weeks->LinkEndChild(w);
        }
        root->LinkEndChild(weeks);
    }
    return xmlSaveFile(doc, m_path) ? XmlOk : XmlFileFailed;
}

// A number already in the list is added again, and FindWeek then returns the earlier week. The
// pointer survives further adds, since a growing vector moves only the unique_ptrs, but not
// DeleteAllWeeks.
CXmlBackupWeek *CXmlBackupPeriodTimeManager::AddWeek(int weekNo)
{
    m_weeks.push_back(std::make_unique<CXmlBackupWeek>(weekNo));
    return m_weeks.back().get();
}

CXmlBackupWeek *CXmlBackupPeriodTimeManager::FindWeek(int weekNo) const
{
    for (const auto &week : m_weeks) {
        if (week->WeekNo == weekNo)
            return week.get();
    }
    return nullptr;
}

void CXmlBackupPeriodTimeManager::DeleteAllWeeks()
{
    m_weeks.clear();
}
