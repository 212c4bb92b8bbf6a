/*
 * Reads and writes one user record with its devices, and checks passwords against the stored hash.
 * A new password waits in UserPassword until a save hashes it; while it is empty, PasswordHash is
 * what gets saved and compared. Devices are looked up by address through IndexOf, which the add,
 * update and remove calls share. The device walk keeps its place in m_cursor, which GetFirstDevice
 * resets.
 */
#include "CXmlUserInfo.h"

#include "XmlHelpers.h"
#include "util/DevicePassword.h"

#include <QByteArray>

#include <cstring>
#include <tinyxml.h>

int CXmlUserInfo::LoadFromFile(const char *path)
{
    if (!path)
        return XmlNoPath;
    TiXmlDocument doc;
    if (!xmlLoadFile(&doc, path))
        return XmlFileFailed;
    // The devices are dropped only after the file has loaded, so an unreadable file costs nothing.
    // From here on an error leaves a partly read record.
    m_devices.clear();
    m_cursor = 0;
    const TiXmlElement *root = doc.FirstChildElement("Userinfo");
    if (!root)
        return XmlNoRoot;
    return Read(root);
}

int CXmlUserInfo::Read(const TiXmlElement *root)
{
    const char *name = root->Attribute("UserName");
    const char *picture = root->Attribute("PicturePath");
    const char *phone = root->Attribute("UserPhone");
    const char *password = root->Attribute("UserPassword");
    // The texts are checked together before a field is written, so a missing one leaves the old
    // user fields as they were.
    if (!name || !picture || !phone || !password)
        return kMissingText;
    // The numbers go straight into the members: if UserType is missing, UserID has been replaced
    // already while the texts are still the old ones.
    if (!xmlIntAttribute(root, "UserID", &UserID))
        return kMissingNumber;
    if (!xmlIntAttribute(root, "UserType", &UserType) || !xmlIntAttribute(root, "UserPower", &UserPower))
        return kMissingNumber;
    xmlCopyText(UserName, sizeof(UserName), name);
    xmlCopyText(PicturePath, sizeof(PicturePath), picture);
    xmlCopyText(UserPhone, sizeof(UserPhone), phone);
    // The stored value stays as it is; no password is read back.
    std::memset(UserPassword, 0, sizeof(UserPassword));
    // The attribute holds the hash, not the password, so it goes to PasswordHash.
    xmlCopyText(PasswordHash, sizeof(PasswordHash), password);
    for (const TiXmlElement *d = root->FirstChildElement("UserDevice"); d; d = d->NextSiblingElement("UserDevice")) {
        const char *deviceName = d->Attribute("DeviceName");
        const char *ip = d->Attribute("DeviceIP");
        if (!deviceName || !ip)
            return kMissingText;
        // Built apart and appended only when its four attributes are there, so a half-read device
        // never enters the list. Repeated addresses in the file are not filtered here; lookups
        // then find the first.
        Device device;
        if (!xmlIntAttribute(d, "DeviceType", &device.DeviceType)
            || !xmlIntAttribute(d, "DevicePort", &device.DevicePort))
            return kMissingNumber;
        xmlCopyText(device.DeviceName, sizeof(device.DeviceName), deviceName);
        xmlCopyText(device.DeviceIP, sizeof(device.DeviceIP), ip);
        m_devices.push_back(device);
    }
    return XmlOk;
}

int CXmlUserInfo::SaveToFile(const char *path) const
{
    if (!path)
        return XmlNoPath;
    QByteArray hex(PasswordHash);
    // A waiting password takes the place of the stored hash. If hashing gives nothing, the save
    // stops before the file is touched, so no empty password is written. The record itself does
    // not change: UserPassword goes on waiting, and the next save hashes it again.
    if (UserPassword[0]) {
        hex = hashUserPassword(QByteArray(UserPassword));
        if (hex.isEmpty())
            return XmlFileFailed;
    }
    TiXmlDocument doc;
    auto *root = xmlStartDocument(&doc, "Userinfo");
    root->SetAttribute("UserName", UserName);
    root->SetAttribute("PicturePath", PicturePath);
    root->SetAttribute("UserPhone", UserPhone);
    root->SetAttribute("UserPassword", hex.constData());
    xmlSetUnsigned(root, "UserID", UserID);
    xmlSetInt(root, "UserType", UserType);
    xmlSetInt(root, "UserPower", UserPower);
    for (const Device &device : m_devices) {
        auto *d = new TiXmlElement("UserDevice");
        d->SetAttribute("DeviceName", device.DeviceName);
        d->SetAttribute("DeviceIP", device.DeviceIP);
        xmlSetInt(d, "DeviceType", device.DeviceType);
        xmlSetInt(d, "DevicePort", device.DevicePort);
        root->LinkEndChild(d);
    }
    return xmlSaveFile(doc, path) ? XmlOk : XmlFileFailed;
}

// Compares against what a save would store now: a hash of the waiting password if there is one,
// else PasswordHash. It is not const because a match in an older form may replace PasswordHash.
bool CXmlUserInfo::CheckPassword(const char *password)
{
    if (!password)
        return false;
    const QByteArray given(password);
    // A password set since the load is the one a save would store.
    const QByteArray stored = UserPassword[0] ? hashUserPassword(QByteArray(UserPassword)) : QByteArray(PasswordHash);
    const UserPasswordCheck check = verifyUserPassword(stored, given);
    if (check == UserPasswordCheck::Mismatch)
        return false;
    // With a password waiting there is nothing to renew, as the next save writes a new hash
    // anyway.
    if (check == UserPasswordCheck::MatchButOld && !UserPassword[0]) {
        const QByteArray hash = hashUserPassword(given);
        // The size must stay below 256 to leave room for the NUL: 255 bytes fit, 256 do not.
        // Otherwise the old value stays and the password still counts as matching.
        if (!hash.isEmpty() && static_cast<size_t>(hash.size()) < sizeof(PasswordHash))
            xmlCopyText(PasswordHash, sizeof(PasswordHash), hash.constData());
    }
    return true;
}

int CXmlUserInfo::IndexOf(const char *ip) const
{
    if (!ip)
        return -1;
    for (size_t i = 0; i < m_devices.size(); ++i) {
        // Compares whole addresses with letter case: "cam1" does not match "cam10", because the
        // NUL differs from the "0". Two empty addresses count as equal.
        if (std::strncmp(m_devices[i].DeviceIP, ip, sizeof(m_devices[i].DeviceIP)) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool CXmlUserInfo::HasDevice(const char *ip) const
{
    return IndexOf(ip) >= 0;
}

int CXmlUserInfo::AddDevice(const Device &device)
{
    if (IndexOf(device.DeviceIP) >= 0)
        return -1;
    m_devices.push_back(device);
    return 0;
}

int CXmlUserInfo::UpdateDevice(const Device &device)
{
    const int i = IndexOf(device.DeviceIP);
    if (i < 0)
        return -1;
    // The whole record is replaced in its place, so the order of the list and a walk under way are
    // kept.
    m_devices[static_cast<size_t>(i)] = device;
    return 0;
}

int CXmlUserInfo::RemoveDevice(const char *ip)
{
    const int i = IndexOf(ip);
    if (i < 0)
        return -1;
    m_devices.erase(m_devices.begin() + i);
    return 0;
}

void CXmlUserInfo::DeleteAllDevices()
{
    m_devices.clear();
    m_cursor = 0;
}

int CXmlUserInfo::GetFirstDevice(Device *out)
{
    m_cursor = 0;
    if (m_devices.empty())
        return -1;
    if (out)
        *out = m_devices.front();
    return 0;
}

int CXmlUserInfo::GetNextDevice(Device *out)
{
    // With two devices and the cursor at 1, 2 >= 2 ends the walk and parks the cursor at 2, so
    // later calls keep returning -1 until GetFirstDevice.
    if (m_cursor + 1 >= m_devices.size()) {
        m_cursor = m_devices.size();
        return -1;
    }
    ++m_cursor;
    if (out)
        *out = m_devices[m_cursor];
    return 0;
}

void CXmlUserInfo::CopyFrom(const CXmlUserInfo &other)
{
    // Copying onto itself would hand memcpy overlapping buffers, which it does not allow.
    if (&other == this)
        return;
    UserID = other.UserID;
    std::memcpy(UserName, other.UserName, sizeof(UserName));
    // The waiting password and the hash are copied together, so the copy checks and saves the same
    // password as the source.
    std::memcpy(UserPassword, other.UserPassword, sizeof(UserPassword));
    std::memcpy(PasswordHash, other.PasswordHash, sizeof(PasswordHash));
    std::memcpy(PicturePath, other.PicturePath, sizeof(PicturePath));
    std::memcpy(UserPhone, other.UserPhone, sizeof(UserPhone));
    UserType = other.UserType;
    UserPower = other.UserPower;
    m_devices = other.m_devices;
    m_cursor = 0;
}

// The copy constructor is deleted, so a copy is made through CopyFrom. The caller owns the result
// and must delete it.
CXmlUserInfo *CXmlUserInfo::Clone() const
{
    auto *copy = new CXmlUserInfo;
    copy->CopyFrom(*this);
    return copy;
}
