// The update check: asks the update service of the cloud (Cloud/Url of the
// application's config.ini) about a newer client.
#include "TesraLink.h"
#include "adapters/CCloudClient.h"
#include "util/CLibSettings.h"

#include <cstring>

int Tesra_Client_CheckRilmor(char *buffer)
{
    if (!buffer)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    // Its answer is not looked at: the question fails by itself when no
    // service answers.
    CCloudClient::Connect(CLibSettings::CloudServer());
    QByteArray version(buffer, 32);
    QByteArray info, detail;
    const int status = CCloudClient::TestUpdate(&version, &info, &detail);
    if (status < 0)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    // Bounded copies of each field's width; no terminator when a text fills it.
    std::memcpy(buffer + 32, info.constData(), 128);
    std::memcpy(buffer + 160, detail.constData(), 1024);
    std::memcpy(buffer, version.constData(), 32);
    return status;
}
