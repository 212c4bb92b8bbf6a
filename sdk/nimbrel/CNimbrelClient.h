// The cloud client behind the ZelkCloudClient_* functions: where the service
// is (set by Init, shared by every caller) and one short connection per
// call: hello, the account's proof when the call needs it, the request, its
// answer.
#pragma once

#include "CWireInbox.h"
#include "Nimbrel.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CNimbrelClient
{
public:
    static CNimbrelClient &Instance();

    int Init(const char *server, int port, int timeoutMs);
    int ListDevices(void *buffer, const char *account, const char *password);
    int AddDevice(const ZelkCloudAddRecord &record, const char *account, const char *password);
    int ChangeDevice(const ZelkCloudDeviceEntry *entry, const char *account, const char *password);
    int DeleteDevice(const char *serial, const char *account, const char *password);
    int TestUpdate(ZelkCloudUpdateResult *result, const ZelkCloudUpdateQuery *query);

private:
    struct Target
    {
        bool set = false;
        uint32_t address = 0;
        uint16_t port = 0;
        int timeoutMs = 5000;
    };

    // One connection to the service.
    struct Link
    {
        int fd = -1;
        int timeoutMs = 5000;
        uint32_t seq = 0;
        CWireInbox inbox;
        std::vector<uint8_t> nonce;
        std::vector<uint8_t> sealKey;
        ~Link();
    };

    CNimbrelClient() = default;
    Target CurrentTarget() const;
    // Connects and says hello; NIMBREL_OK or an error.
    static int Open(const Target &target, Link &link);
    // Proves the account's password on the link.
    static int LogIn(Link &link, const std::string &account, const std::string &password);
    // Opens a link to the current target and logs the account in.
    int OpenAccount(Link &link, const char *account, const char *password) const;
    // Add or change: the serial, the further texts, then the device's user
    // and password sealed for the link.
    int DeviceRequest(uint16_t type, const std::string &serial, const std::vector<std::string> &texts,
        const std::string &user, const std::string &devicePassword, const char *account, const char *password) const;
    // Sends a request and waits for its answer; the answer's leading result
    // (or an error) is returned, the rest of the payload is left in `answer`.
    static int Request(Link &link, uint16_t type, const std::vector<uint8_t> &payload, std::vector<uint8_t> &answer);

    mutable std::mutex m_mutex;
    Target m_target;
};
