// A list of users with a counter for new ids, kept in an XML file whose path
// the caller gives. Names are unique without regard to letter case.
// Results: 0, -101 no path, -102 the file could not be loaded or saved (the
// list is then unchanged), -201 no "Userinfo" root, -401 a missing number,
// -402 a missing name (the users read before it stay).
#pragma once

#include <climits>
#include <map>

class CXmlUserList
{
public:
    struct Entry
    {
        char UserName[256] = {};
        int UserID = 0;
    };

    static const int kMissingNumber = -401;
    static const int kMissingText = -402;

    CXmlUserList() = default;
    virtual ~CXmlUserList() = default;

    int LoadFromFile(const char *path);
    int SaveToFile(const char *path) const;

    bool HasUser(const char *name) const;
    // -1 when the name is taken; else the entry gets the id GlobalID (written
    // into it), GlobalID grows by one and the id is returned.
    int AddUser(Entry *entry);
    // The first user of the name, compared exactly; -1 when there is none.
    int RemoveUserByName(const char *name);
    int RemoveUser(int id);
    int FindUser(int id, Entry *out) const;
    void DeleteAllUsers();
    // Copy the entry out; 0, or -1 when empty or at the end. With the flag
    // set, next first erases the entry it stands on.
    int GetFirstUser(Entry *out);
    int GetNextUser(Entry *out, bool eraseCurrent = false);
    int UserCount() const { return static_cast<int>(m_users.size()); }
    void CopyFrom(const CXmlUserList &other);
    CXmlUserList *Clone() const;

    int GlobalID = 1;

private:
    CXmlUserList(const CXmlUserList &) = delete;
    CXmlUserList &operator=(const CXmlUserList &) = delete;

    std::map<int, Entry> m_users;
    long long m_cursor = LLONG_MAX; // the id the walk stands on
};
