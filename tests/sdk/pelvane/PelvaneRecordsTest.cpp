// The ONVIF client's own pieces: the password digest of WS-Security, the
// discovery address list and answers, which stream addresses are opened, and
// what a logged stream address shows.
#include "CPelvaneDiscovery.h"
#include "CPelvaneHttpDigest.h"
#include "CPelvaneSoap.h"
#include "CPelvaneStream.h"
#include "platform/CLogRedaction.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>
#include <string>
#include <vector>

TEST(PelvaneRecords, PasswordDigestIsBase64OfSha1OfNonceCreatedAndPassword)
{
    // The example of the ONVIF programmer's guide.
    const std::string nonce = QByteArray::fromBase64("LKqI6G/AikKCQrN0zqZFlg==").toStdString();
    EXPECT_EQ(
        "tuOSpGlFlIXsozq4HFNeeGeFLEI=", CPelvaneSoap::PasswordDigest(nonce, "2010-09-16T07:50:45Z", "userpassword"));
}

TEST(PelvaneRecords, SecurityHeaderCarriesADigestAndAFreshNonceButNoPassword)
{
    PelvaneCredentials credentials;
    credentials.user = "admin<&>";
    credentials.password = "open-sesame";
    const std::string first = CPelvaneSoap::SecurityHeader(credentials);
    const std::string second = CPelvaneSoap::SecurityHeader(credentials);
    EXPECT_EQ(std::string::npos, first.find("open-sesame"));
    EXPECT_NE(std::string::npos, first.find("#PasswordDigest"));
    EXPECT_NE(std::string::npos, first.find("admin&lt;&amp;&gt;"));
    const auto nonceOf = [](const std::string &header) {
        const size_t start = header.find("Base64Binary\">") + 14;
        return header.substr(start, header.find('<', start) - start);
    };
    EXPECT_NE(nonceOf(first), nonceOf(second));
}

TEST(PelvaneRecords, DiscoveryListKeepsLoopbackAddressesOnly)
{
    const auto targets = CPelvaneDiscovery::ParseList(" 127.0.0.1:40000, 10.0.0.1:1, 127.0.0.9 ,127.0.0.010:5,x");
    ASSERT_EQ(3u, targets.size());
    EXPECT_EQ(0x7F000001u, targets[0].first);
    EXPECT_EQ(40000, targets[0].second);
    EXPECT_EQ(CPelvaneDiscovery::kDefaultPort, targets[1].second);
    EXPECT_EQ(0x7F00000Au, targets[2].first); // decimal, never octal
}

TEST(PelvaneRecords, ProbeMatchesOfOtherProbesAreIgnored)
{
    const std::string answer = "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"x\" xmlns:a=\"y\" xmlns:d=\"z\"><s:Header>"
                               "<a:RelatesTo>uuid:1</a:RelatesTo></s:Header><s:Body><d:ProbeMatches><d:ProbeMatch>"
                               "<a:EndpointReference><a:Address>urn:uuid:abc</a:Address></a:EndpointReference>"
                               "<d:Scopes>onvif://www.onvif.org/type/NVR onvif://www.onvif.org/name/Front%20Door "
                               "onvif://www.onvif.org/MAC/02:00:00:00:00:07</d:Scopes>"
                               "<d:XAddrs>http://127.0.0.5:8080/onvif/device_service</d:XAddrs>"
                               "<d:MetadataVersion>3</d:MetadataVersion></d:ProbeMatch></d:ProbeMatches></s:Body>"
                               "</s:Envelope>";
    std::vector<Pelvane_LanDevice> entries;
    EXPECT_FALSE(CPelvaneDiscovery::ReadMatches(answer, "uuid:2", entries));
    ASSERT_TRUE(CPelvaneDiscovery::ReadMatches(answer, "uuid:1", entries));
    ASSERT_EQ(1u, entries.size());
    EXPECT_STREQ("127.0.0.5", entries[0].IP);
    EXPECT_EQ(8080, entries[0].Port);
    EXPECT_EQ(PELVANE_KIND_NVR, entries[0].DeviceKind);
    EXPECT_STREQ("Front Door", entries[0].HostName);
    EXPECT_STREQ("02:00:00:00:00:07", entries[0].MAC);
    EXPECT_STREQ("", entries[0].SerialNo);
    EXPECT_EQ(3, entries[0].MetadataVersion);
}

// A reply nested deeper than a read takes is left unread, even one that
// answers the probe: as deep as a datagram holds, the parser spent seconds
// on it, and a deeper one would end the program.
TEST(PelvaneRecords, ProbeMatchesNestedTooDeepAreNotRead)
{
    std::string nested;
    for (int i = 0; i < 9000; ++i) {
        nested += "<x>";
    }
    for (int i = 0; i < 9000; ++i) {
        nested += "</x>";
    }
    const std::string answer = "<s:Envelope xmlns:s=\"x\" xmlns:a=\"y\" xmlns:d=\"z\"><s:Header>"
                               "<a:RelatesTo>uuid:1</a:RelatesTo></s:Header><s:Body><d:ProbeMatches><d:ProbeMatch>"
                               "<d:XAddrs>http://127.0.0.5:8080/onvif/device_service</d:XAddrs>"
        + nested + "</d:ProbeMatch></d:ProbeMatches></s:Body></s:Envelope>";
    ASSERT_LT(answer.size(), 65507u);
    std::vector<Pelvane_LanDevice> entries;
    EXPECT_FALSE(CPelvaneDiscovery::ReadMatches(answer, "uuid:1", entries));
    EXPECT_TRUE(entries.empty());
}

TEST(PelvaneRecords, StreamAddressesAreLoggedWithoutTheirPassword)
{
    const std::string with
        = CPelvaneStream::SafeAddress("rtsp://old:pw@127.0.0.2:554/ch0/0", { "127.0.0.2" }, "ad@m", "p:w/d");
    EXPECT_EQ("rtsp://ad%40m:p%3Aw%2Fd@127.0.0.2:554/ch0/0", with);
    EXPECT_EQ("rtsp://***@127.0.0.2:554/ch0/0", CLogRedaction::Address(with));
}

// What a device may name as its stream address: only RTSP on the device's
// own host is opened, and then with our user info alone.
TEST(PelvaneRecords, OnlyRtspAddressesOnTheDevicesOwnHostAreOpened)
{
    const std::vector<std::string> hosts { "127.0.0.2", "localhost" };
    const struct
    {
        const char *uri;
        const char *opened; // "" when refused
    } cases[] = {
        { "rtsp://127.0.0.2:8554/ch0/0", "rtsp://ad%40m:p%3Aw@127.0.0.2:8554/ch0/0" },
        { "rtsp://127.0.0.2/ch0/0?x=1", "rtsp://ad%40m:p%3Aw@127.0.0.2/ch0/0?x=1" },
        { "rtsp://127.0.0.2", "rtsp://ad%40m:p%3Aw@127.0.0.2" },
        { "rtsps://127.0.0.2:322/ch0", "rtsps://ad%40m:p%3Aw@127.0.0.2:322/ch0" },
        { "RTSP://127.0.0.2/ch0", "rtsp://ad%40m:p%3Aw@127.0.0.2/ch0" },
        { "rtsp://LocalHost:554/ch0", "rtsp://ad%40m:p%3Aw@LocalHost:554/ch0" },
        // User info of the device's own gives way to ours.
        { "rtsp://old:pw@127.0.0.2/ch0", "rtsp://ad%40m:p%3Aw@127.0.0.2/ch0" },
        // Other hosts, however they are written.
        { "rtsp://127.0.0.3/ch0", "" },
        { "rtsp://camera.example/ch0", "" },
        { "rtsp://127.0.0.2.evil.example/ch0", "" },
        { "rtsp://127.0.0.2@127.0.0.3/ch0", "" },
        { "rtsp://127.0.0.3?@127.0.0.2/ch0", "" },
        { "rtsp://127.0.0.3#@127.0.0.2/ch0", "" },
        { "rtsp://127.1/ch0", "" },
        { "rtsp://2130706434/ch0", "" },
        { "rtsp://[::1]/ch0", "" },
        { "rtsp://[::ffff:127.0.0.2]/ch0", "" },
        // Other protocols, even on the device's host.
        { "http://127.0.0.2/ch0", "" },
        { "rtp://127.0.0.2:5004", "" },
        { "file:///etc/passwd", "" },
        { "concat:rtsp://127.0.0.2/a|file:///etc/passwd", "" },
        { "rtsp:127.0.0.2/ch0", "" },
        { "/ch0/0", "" },
        // Malformed: no host, bad ports, blanks, line breaks.
        { "rtsp:///ch0", "" },
        { "rtsp://:554/ch0", "" },
        { "rtsp://old:pw@/ch0", "" },
        { "rtsp://127.0.0.2:0/ch0", "" },
        { "rtsp://127.0.0.2:65536/ch0", "" },
        { "rtsp://127.0.0.2:55x/ch0", "" },
        { "rtsp://127.0.0.2/ch 0", "" },
        { "rtsp://127.0.0.2/ch0\r\nAuthorization: x", "" },
        { "", "" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.opened, CPelvaneStream::SafeAddress(c.uri, hosts, "ad@m", "p:w")) << c.uri;
    }

    // IPv6 literals compare by value; without a user no user info is added.
    const std::vector<std::string> v6 { "::1" };
    EXPECT_EQ("rtsp://[0:0::1]:554/a", CPelvaneStream::SafeAddress("rtsp://[0:0::1]:554/a", v6, "", ""));
    EXPECT_EQ("", CPelvaneStream::SafeAddress("rtsp://[::2]/a", v6, "u", "p"));
    EXPECT_EQ("", CPelvaneStream::SafeAddress("rtsp://[::1%25lo]/a", v6, "u", "p"));
    EXPECT_EQ("", CPelvaneStream::SafeAddress("rtsp://127.0.0.2/a", {}, "u", "p"));
}

TEST(PelvaneRecords, HttpDigestResponsesAreThoseOfTheRfcExamples)
{
    CPelvaneHttpDigest::Challenge challenge;
    // RFC 2617, 3.5 (MD5, qop auth).
    ASSERT_TRUE(CPelvaneHttpDigest::Parse("Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
                                          "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
                                          "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"",
        challenge));
    EXPECT_TRUE(challenge.qopAuth);
    EXPECT_EQ("5ccc069c403ebaf9f0171e9517f40e41", challenge.opaque);
    EXPECT_EQ("6629fae49393a05397450978507c4ef1",
        CPelvaneHttpDigest::Response(
            challenge, "GET", "/dir/index.html", "Mufasa", "Circle Of Life", "00000001", "0a4f113b"));
    // RFC 7616, 3.9.1 (SHA-256 and MD5).
    for (const auto &[algorithm, response] : { std::pair<std::string, std::string> { "SHA-256",
                                                   "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1" },
             std::pair<std::string, std::string> { "MD5", "8ca523f5e9506fed4657c9700eebdbec" } }) {
        ASSERT_TRUE(CPelvaneHttpDigest::Parse("Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", "
                                              "algorithm="
                + algorithm
                + ", nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", "
                  "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"",
            challenge))
            << algorithm;
        EXPECT_EQ(response,
            CPelvaneHttpDigest::Response(challenge, "GET", "/dir/index.html", "Mufasa", "Circle of Life", "00000001",
                "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ"))
            << algorithm;
    }
    // Challenges this client cannot answer.
    for (const char *header :
        { "Basic realm=\"x\"", "Digest realm=\"x\", qop=\"auth-int\", nonce=\"n\"",
            "Digest realm=\"x\", algorithm=SHA-512-256, nonce=\"n\"", "Digest realm=\"x\"", "Digestive nonce=\"n\"" }) {
        EXPECT_FALSE(CPelvaneHttpDigest::Parse(header, challenge)) << header;
    }
}

TEST(PelvaneRecords, HttpDigestCountsTheNonceAndKeepsLineBreaksOut)
{
    CPelvaneHttpDigest digest;
    EXPECT_FALSE(digest.Active());
    EXPECT_EQ("", digest.Authorization("POST", "/onvif/device_service", "admin", "pw"));
    ASSERT_TRUE(digest.Accept("Digest realm=\"cam\", nonce=\"abc\", qop=\"auth\""));
    const std::string first = digest.Authorization("POST", "/onvif/device_service", "admin\r\nX: y", "pw");
    const std::string second = digest.Authorization("POST", "/onvif/device_service", "admin", "pw");
    EXPECT_NE(std::string::npos, first.find("nc=00000001"));
    EXPECT_NE(std::string::npos, second.find("nc=00000002"));
    EXPECT_EQ(std::string::npos, first.find('\r'));
    EXPECT_EQ(std::string::npos, first.find('\n'));
    EXPECT_EQ(std::string::npos, second.find("pw"));
    // A new challenge starts the count again.
    ASSERT_TRUE(digest.Accept("Digest realm=\"cam\", nonce=\"def\", qop=\"auth\", stale=true"));
    EXPECT_NE(std::string::npos, digest.Authorization("POST", "/", "admin", "pw").find("nc=00000001"));
}
