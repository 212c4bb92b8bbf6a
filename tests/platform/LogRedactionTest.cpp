// What a log line may show of an address or a line that carries secrets.
#include "platform/CLogRedaction.h"

#include <gtest/gtest.h>

#include <string>

TEST(LogRedaction, AddressesLoseTheirUserInfoAndSecretParameters)
{
    const struct
    {
        const char *address;
        const char *logged;
    } cases[] = {
        // Nothing secret: unchanged.
        { "rtsp://127.0.0.2/ch0", "rtsp://127.0.0.2/ch0" },
        { "rtsp://127.0.0.2:554/ch0/0?channel=1&subtype=0", "rtsp://127.0.0.2:554/ch0/0?channel=1&subtype=0" },
        { "rtsp://@127.0.0.2/ch0", "rtsp://@127.0.0.2/ch0" },
        { "/onvif/snapshot/ch0", "/onvif/snapshot/ch0" },
        { "", "" },
        // User info goes whole, however many slashes follow the scheme, and
        // without a scheme.
        { "rtsp://admin:Lantern-42@127.0.0.2:554/ch0", "rtsp://***@127.0.0.2:554/ch0" },
        { "rtsp://ad%40m:p%3Aw%2Fd@127.0.0.2:554/ch0/0", "rtsp://***@127.0.0.2:554/ch0/0" },
        { "rtsp://token-only@127.0.0.2/ch0", "rtsp://***@127.0.0.2/ch0" },
        { "rtsp:/user:password@127.0.0.2/ch0", "rtsp:/***@127.0.0.2/ch0" },
        { "rtsp:user:password@127.0.0.2/ch0", "***@127.0.0.2/ch0" },
        { "user:password@127.0.0.2/ch0", "***@127.0.0.2/ch0" },
        { "user:password@127.0.0.2", "***@127.0.0.2" },
        { "HTTP://u:p@127.0.0.2/x", "HTTP://***@127.0.0.2/x" },
        // A password with '@', or with an unencoded '/', '?' or '#': the host
        // shown is the one libavformat reaches, and nothing of the password.
        { "rtsp://u:p@ss@127.0.0.2/ch0", "rtsp://***@127.0.0.2/ch0" },
        { "rtsp://u:p/a@127.0.0.2/ch0", "rtsp://u:***/***" },
        { "rtsp://u:12/a@127.0.0.2/ch0", "rtsp://u:***/***" },
        { "rtsp://u:p?a@127.0.0.2/ch0", "rtsp://u:***/***" },
        { "rtsp://127.0.0.3:554#@127.0.0.2/ch0", "rtsp://127.0.0.3:***/***" },
        { "rtsp://127.0.0.3?@127.0.0.2/ch0", "rtsp://127.0.0.3/***" },
        { "rtsp://u:p@[::1]:554/a@b", "rtsp://***@[::1]:***/***" },
        { "rtsp:///ch0@x", "rtsp:///***" },
        // Query values and ";" parameters of secret names; user names stay.
        { "rtsp://127.0.0.2/ch0?user=camuser&password=Lantern-42", "rtsp://127.0.0.2/ch0?user=camuser&password=***" },
        { "rtsp://127.0.0.2/ch0?password=Lantern-42&user=camuser", "rtsp://127.0.0.2/ch0?password=***&user=camuser" },
        { "rtsp://127.0.0.2/ch0;user=camuser;password=Lantern-42", "rtsp://127.0.0.2/ch0;user=camuser;password=***" },
        { "rtsp://127.0.0.2/ch0;password=Lantern-42/sub", "rtsp://127.0.0.2/ch0;password=***" },
        { "http://127.0.0.2/snap.jpg?token=abc123", "http://127.0.0.2/snap.jpg?token=***" },
        { "http://127.0.0.2/a?access_token=t&pwd=p&PASS=q&pw=r&api_key=k&client_secret=s&sig=1",
            "http://127.0.0.2/a?access_token=***&pwd=***&PASS=***&pw=***&api_key=***&client_secret=***&sig=1" },
        { "http://127.0.0.2/a?auth=Basic%20eDp5&Signature=f00&x-credential=c",
            "http://127.0.0.2/a?auth=***&Signature=***&x-credential=***" },
        // Percent-encoded names are read decoded.
        { "rtsp://127.0.0.2/ch0?pass%77ord=Lantern-42&%74oken=t", "rtsp://127.0.0.2/ch0?pass%77ord=***&%74oken=***" },
        { "rtsp://127.0.0.2/ch0?password=&token", "rtsp://127.0.0.2/ch0?password=***&token" },
        // Both at once.
        { "rtsp:/admin:pw@127.0.0.2/ch0?user=admin&password=pw", "rtsp:/***@127.0.0.2/ch0?user=admin&password=***" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.logged, CLogRedaction::Address(c.address)) << c.address;
    }
}

TEST(LogRedaction, LinesLoseTheSecretsOfEveryAddressParameterAndHeaderInThem)
{
    const struct
    {
        const char *line;
        const char *logged;
    } cases[] = {
        { "Pelvane: stream 3 of channel 0/1 from rtsp://127.0.0.2/ch0: 0",
            "Pelvane: stream 3 of channel 0/1 from rtsp://127.0.0.2/ch0: 0" },
        { "[rtsp @ 0x5581] method DESCRIBE failed: 401 Unauthorized\n",
            "[rtsp @ 0x5581] method DESCRIBE failed: 401 Unauthorized\n" },
        { "opening rtsp://admin:pw@127.0.0.2/a and rtsp:/u:p@127.0.0.3/b?token=t now",
            "opening rtsp://***@127.0.0.2/a and rtsp:/***@127.0.0.3/b?token=*** now" },
        { "header='Location: rtsp://u:p@127.0.0.2/x?pwd=1'", "header='Location: rtsp://***@127.0.0.2/x?pwd=***'" },
        { "url=rtsp://u:p@127.0.0.2/x", "url=rtsp://***@127.0.0.2/x" },
        { "(user:password@127.0.0.2/ch0)", "***@127.0.0.2/ch0)" },
        { "set password=Lantern-42 token=t user=admin", "set password=*** token=*** user=admin" },
        { "line='Authorization: Basic YWRtaW46cHc='", "line='Authorization: ***'" },
        { "Proxy-Authorization:   Digest username=\"a\", response=\"r\"\r\nCSeq: 3",
            "Proxy-Authorization:   ***\r\nCSeq: 3" },
        { "Location: rtsp://127.0.0.2/x", "Location: rtsp://127.0.0.2/x" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.logged, CLogRedaction::Line(c.line)) << c.line;
    }
}
