/*
 * Keeps users in a map by id, loads and saves them as XML and gives out new ids from GlobalID.
 * AddUser refuses a name that HasUser finds, then picks a free id. The walk runs in rising id
 * order and remembers an id instead of an iterator, so erasing entries between steps does not
 * break it.
 */
#include "CXmlUserList.h"

#include "XmlHelpers.h"

#include <QString>

#include <cstring>
#include <tinyxml.h>

int CXmlUserList::LoadFromFile(const char *path)
{
    if (!path)
        return XmlNoPath;
    TiXmlDocument doc;
    if (!xmlLoadFile(&doc, path))
        return XmlFileFailed;
    DeleteAllUsers();
    const TiXmlElement *root = doc.FirstChildElement("Userinfo");
    if (!root)
        return XmlNoRoot;
    // The counter is optional in the file: without the element, GlobalID keeps the value it had
    // before the load.
    if (const TiXmlElement *global = root->FirstChildElement("GlobalID")) {
        if (!xmlIntAttribute(global, "ID", &GlobalID))
            return kMissingNumber;
    }
    for (const TiXmlElement *u = root->FirstChildElement("User"); u; u = u->NextSiblingElement("User")) {
        Entry entry;
        if (!xmlIntAttribute(u, "UserID", &entry.UserID))
            return kMissingNumber;
        const char *name = u->Attribute("UserName");
        if (!name)
            return kMissingText;
        xmlCopyText(entry.UserName, sizeof(entry.UserName), name);
        // Stored by id, so a later user with the same id replaces the earlier one.
        m_users[entry.UserID] = entry;
    }
    return XmlOk;
}

int CXmlUserList::SaveToFile(const char *path) const
{
    if (!path)
        return XmlNoPath;
    TiXmlDocument doc;
    auto *root = xmlStartDocument(&doc, "Userinfo");
    auto *global = new TiXmlElement("GlobalID");
    xmlSetUnsigned(global, "ID", GlobalID);
    root->LinkEndChild(global);
    for (const auto &user : m_users) {
        auto *u = new TiXmlElement("User");
        xmlSetUnsigned(u, "UserID", user.second.UserID);
        u->SetAttribute("UserName", user.second.UserName);
        root->LinkEndChild(u);
    }
    return xmlSaveFile(doc, path) ? XmlOk : XmlFileFailed;
}

bool CXmlUserList::HasUser(const char *name) const
{
    if (!name)
        return false;
    const QString wanted = QString::fromUtf8(name);
    for (const auto &user : m_users) {
        // Ignores letter case, so "Admin" blocks adding "admin". RemoveUserByName is stricter and
        // needs the exact spelling.
        if (QString::fromUtf8(user.second.UserName).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int CXmlUserList::AddUser(Entry *entry)
{
    if (!entry || HasUser(entry->UserName))
        return -1;
    // An id read from a file may be ahead of GlobalID: never hand it out again.
    while (m_users.count(GlobalID))
        ++GlobalID;
    // With GlobalID 3 and the ids 3 and 4 taken, the loop above stops at 5; the entry gets 5 and
    // GlobalID becomes 6.
    entry->UserID = GlobalID++;
    m_users[entry->UserID] = *entry;
    return entry->UserID;
}

int CXmlUserList::RemoveUserByName(const char *name)
{
    if (!name)
        return -1;
    for (auto it = m_users.begin(); it != m_users.end(); ++it) {
        if (std::strcmp(it->second.UserName, name) == 0) {
            m_users.erase(it);
            return 0;
        }
    }
    return -1;
}

int CXmlUserList::RemoveUser(int id)
{
    return m_users.erase(id) ? 0 : -1;
}

int CXmlUserList::FindUser(int id, Entry *out) const
{
    auto it = m_users.find(id);
    if (it == m_users.end())
        return -1;
    if (out)
        *out = it->second;
    return 0;
}

void CXmlUserList::DeleteAllUsers()
{
    m_users.clear();
    // LLONG_MAX means no current entry; it lies outside the range of int, so no user id can equal
    // it. GlobalID is left alone, so numbering goes on after the list is emptied.
    m_cursor = LLONG_MAX;
}

int CXmlUserList::GetFirstUser(Entry *out)
{
    if (m_users.empty()) {
        m_cursor = LLONG_MAX;
        return -1;
    }
    m_cursor = m_users.begin()->first;
    if (out)
        *out = m_users.begin()->second;
    return 0;
}

int CXmlUserList::GetNextUser(Entry *out, bool eraseCurrent)
{
    if (m_cursor == LLONG_MAX)
        return -1;
    const int current = static_cast<int>(m_cursor);
    // The successor is found before the erase, and erasing from a map leaves iterators to other
    // entries valid. With ids 2, 5 and 9 and the walk on 5, this finds 9, 5 may go, and 9 is
    // returned. The lookup works even if 5 was removed earlier.
    auto it = m_users.upper_bound(current);
    if (eraseCurrent)
        m_users.erase(current);
    // On the last entry the erase has already happened when -1 is returned, so a loop with the
    // flag set can empty the list.
    if (it == m_users.end()) {
        m_cursor = LLONG_MAX;
        return -1;
    }
    m_cursor = it->first;
    if (out)
        *out = it->second;
    return 0;
}

void CXmlUserList::CopyFrom(const CXmlUserList &other)
{
    if (&other == this)
        return;
    // The counter goes along, so the copy continues the numbering; the walk position does not, and
    // GetFirstUser must start a new one.
    GlobalID = other.GlobalID;
    m_users = other.m_users;
    m_cursor = LLONG_MAX;
}

// The caller owns the returned list and must delete it.
CXmlUserList *CXmlUserList::Clone() const
{
    auto *copy = new CXmlUserList;
    copy->CopyFrom(*this);
    return copy;
}
