/*
 * Performs the account operations of the cloud service: listing, adding, changing and deleting
 * devices, and asking for updates. Each method packs its arguments into the cloud library's
 * fixed-size records where the call takes one, makes a single blocking call and hands back the
 * library's own result. Connect has to run before the others, because they name no server
 * themselves. Results stay in the library's numbering until a caller passes them to mapCloudError.
 */
#include "CCloudClient.h"

#include "Nimbrel.h"
#include "util/TextHelpers.h"

#include <cstring>
#include <memory>

namespace {

// The add record names an address on the device's own network; the cloud
// keeps it as a text and nothing connects to it.
const char *const kCloudLanAddress = "192.168.1.10";

QByteArray Field(const char *field, size_t size)
{
    return fieldBytes(field, size);
}

} // namespace

int mapCloudError(int code)
{
    // Codes between the two ranges are not connection failures: -10 maps to the connection error,
    // while -8 and -7 fall through to the default. Success values would end there too, so pass
    // failures only.
    if (code == -30 || (code >= -11 && code <= -9) || (code >= -6 && code <= -2))
        return TESRA_CLIENT_ERROR_CONNECT_SERVER;
    switch (code) {
    case -22:
        return TESRA_CLIENT_ERROR_INVALID_PASSWORD;
    case -21:
        return TESRA_CLIENT_ERROR_USER_NOTEXIST;
    case -12:
        return TESRA_CLIENT_ERROR_TIMEOUT;
    case -1:
        return 0;
    default:
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    }
}

int CCloudClient::Connect(const QByteArray &server)
{
    return ZelkCloudClient_Init(server.constData(), kPort, kTimeoutMs);
}

int CCloudClient::ListDevices(const QByteArray &account, const QByteArray &password, std::vector<Device> *devices)
{
    // The list buffer of the cloud library: 100 entries of 180 bytes.
    auto buffer = std::make_unique<ZelkCloudDeviceEntry[]>(NIMBREL_MAX_DEVICES);
    std::memset(buffer.get(), 0, sizeof(ZelkCloudDeviceEntry) * NIMBREL_MAX_DEVICES);
    const int count = ZelkCloudClient_GetDeviceByUserName(buffer.get(), account.constData(), password.constData());
    // A failure leaves the caller's vector as it was.
    if (count < 0)
        return count;
    // The second bound keeps reads inside the buffer should the library report more entries than
    // it holds. Entries are appended, so whatever the vector held before stays in front of them.
    for (int i = 0; i < count && i < NIMBREL_MAX_DEVICES; ++i) {
        const ZelkCloudDeviceEntry &entry = buffer[i];
        devices->push_back({ Field(entry.SerialNo, sizeof(entry.SerialNo)), Field(entry.DevName, sizeof(entry.DevName)),
            Field(entry.UserName, sizeof(entry.UserName)), Field(entry.Password, sizeof(entry.Password)) });
    }
    // The device passwords are not kept beyond the copies made above.
    std::memset(buffer.get(), 0, sizeof(ZelkCloudDeviceEntry) * NIMBREL_MAX_DEVICES);
    return count;
}

int CCloudClient::AddDevice(const Tesra_DeviceInfo &device, const QByteArray &account, const QByteArray &password)
{
    ZelkCloudAddRecord record;
    // Fields that none of the copies below set go out as zeros.
    std::memset(&record, 0, sizeof(record));
    copyTextField(record.SerialNo, sizeof(record.SerialNo), Field(device.CloudID, sizeof(device.CloudID)));
    copyTextField(record.DevName, sizeof(record.DevName), Field(device.Name, sizeof(device.Name)));
    copyTextField(record.Address, sizeof(record.Address), QByteArray(kCloudLanAddress));
    // The cloud record holds the port as text, so 8000 is sent as the four characters 8000.
    copyTextField(record.Port, sizeof(record.Port), QByteArray::number(device.Port));
    copyTextField(record.UserName, sizeof(record.UserName), Field(device.UserName, sizeof(device.UserName)));
    copyTextField(record.Password, sizeof(record.Password), Field(device.Password, sizeof(device.Password)));
    const int result = ZelkCloudClient_AddDevice(record, account.constData(), password.constData());
    std::memset(&record, 0, sizeof(record));
    return result;
}

int CCloudClient::ChangeDevice(
    const QByteArray &serial, const Tesra_DeviceInfo &device, const QByteArray &account, const QByteArray &password)
{
    ZelkCloudDeviceEntry entry;
    std::memset(&entry, 0, sizeof(entry));
    // The serial picks the entry to change and comes from the caller, not from the device record's
    // CloudID; the device record supplies only the new values.
    copyTextField(entry.SerialNo, sizeof(entry.SerialNo), serial);
    // At most 64 bytes of the name, as the device record holds it.
    copyTextField(entry.DevName, 65, Field(device.Name, sizeof(device.Name)));
    copyTextField(entry.UserName, sizeof(entry.UserName), Field(device.UserName, sizeof(device.UserName)));
    copyTextField(entry.Password, sizeof(entry.Password), Field(device.Password, sizeof(device.Password)));
    const int result = ZelkCloudClient_ChangeDevInfo(&entry, account.constData(), password.constData());
    std::memset(&entry, 0, sizeof(entry));
    return result;
}

int CCloudClient::DeleteDevice(const QByteArray &serial, const QByteArray &account, const QByteArray &password)
{
    return ZelkCloudClient_DeleteDevice(serial.constData(), account.constData(), password.constData());
}

int CCloudClient::TestUpdate(QByteArray *version, QByteArray *info, QByteArray *detail)
{
    auto result = std::make_unique<ZelkCloudUpdateResult>();
    std::memset(result.get(), 0, sizeof(ZelkCloudUpdateResult));
    // The same record carries the version both ways. A text longer than 32 bytes is cut there, and
    // a shorter one is followed by the zeros set above.
    std::memcpy(result->Version, version->constData(), static_cast<size_t>(qMin<qsizetype>(version->size(), 32)));
    // The question is large and mostly empty: the product kind and the build.
    auto query = std::make_unique<ZelkCloudUpdateQuery>();
    std::memset(query.get(), 0, sizeof(ZelkCloudUpdateQuery));
    copyTextField(query->Product, sizeof(query->Product), QByteArray("1"));
    copyTextField(query->Build, sizeof(query->Build), QByteArray("2015-06-23-15"));
    const int answer = ZelkCloudClient_TestUpdate(result.get(), query.get(), 1);
    // On an error the three texts keep what the caller put in them.
    if (answer < 0)
        return answer;
    *version = QByteArray(result->Version, sizeof(result->Version));
    *info = QByteArray(result->Info, sizeof(result->Info));
    *detail = QByteArray(result->Detail, sizeof(result->Detail));
    // The texts were copied at the full length of their arrays, padding included, so their size()
    // does not tell where the text ends.
    return result->Status;
}
