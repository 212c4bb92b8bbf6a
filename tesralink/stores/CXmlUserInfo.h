// One user's information with a list of devices, kept in an XML file whose
// path the caller gives. The password is kept as a salted hash
// (DevicePassword.h), never in clear and never read back: UserPassword is a
// new password to store at the next save (it is empty after a load), and
// CheckPassword compares one with the stored value.
//
// Results: 0, -101 no path, -102 the file could not be loaded or saved (the
// record is then unchanged), -201 no "Userinfo" root, -401 a missing number,
// -402 a missing text (what was read before it stays; the four user texts are
// taken only when all seven user attributes are there).
#pragma once

#include <cstddef>
#include <vector>

class TiXmlElement;

class CXmlUserInfo
{
public:
    struct Device
    {
        char DeviceName[256] = {};
        char DeviceIP[256] = {};
        int DevicePort = 0;
        int DeviceType = 0;
    };

    static const int kMissingNumber = -401;
    static const int kMissingText = -402;

    CXmlUserInfo() = default;
    virtual ~CXmlUserInfo() = default;

    int LoadFromFile(const char *path);
    int SaveToFile(const char *path) const;

    // True when the password is the stored one; a stored value of an older
    // form is then replaced by a current hash, written at the next save.
    bool CheckPassword(const char *password);

    bool HasDevice(const char *ip) const;
    // -1 when a device of the address is there already.
    int AddDevice(const Device &device);
    // Replaces the device of the record's address; -1 when there is none.
    int UpdateDevice(const Device &device);
    int RemoveDevice(const char *ip);
    void DeleteAllDevices();
    // Copy the device out; 0, or -1 at the end.
    int GetFirstDevice(Device *out);
    int GetNextDevice(Device *out);
    int DeviceCount() const { return static_cast<int>(m_devices.size()); }
    void CopyFrom(const CXmlUserInfo &other);
    CXmlUserInfo *Clone() const;

    int UserID = 0;
    char UserName[256] = {};
    char UserPassword[256] = {};
    // The stored value of the password as the file has it.
    char PasswordHash[256] = {};
    char PicturePath[256] = {};
    char UserPhone[128] = {};
    int UserType = 0;
    int UserPower = 0;

private:
    CXmlUserInfo(const CXmlUserInfo &) = delete;
    CXmlUserInfo &operator=(const CXmlUserInfo &) = delete;

    int Read(const TiXmlElement *root);
    int IndexOf(const char *ip) const;

    std::vector<Device> m_devices;
    size_t m_cursor = 0;
};
