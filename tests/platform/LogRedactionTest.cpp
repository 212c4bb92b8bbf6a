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
        // In the fragment, and after a '?' inside another value.
        { "http://127.0.0.2/a#token=t", "http://127.0.0.2/a#token=***" },
        { "http://127.0.0.2/a?a=1#access_token=t&b=2", "http://127.0.0.2/a?a=1#access_token=***&b=2" },
        { "http://127.0.0.2/a#password=Lantern-42", "http://127.0.0.2/a#password=***" },
        { "http://127.0.0.2/p;x=1?token=t", "http://127.0.0.2/p;x=1?token=***" },
        { "http://127.0.0.2/a?next=/q?token=t&n=1", "http://127.0.0.2/a?next=/q?token=***&n=1" },
        // A value runs to its real end, past '?', '#' and '/'.
        { "http://127.0.0.2/a?token=t?u#v/w&n=1", "http://127.0.0.2/a?token=***&n=1" },
        // Short names count whole only.
        { "http://127.0.0.2/a?p=1&session=s&sid=3&PHPSESSID=4",
            "http://127.0.0.2/a?p=***&session=***&sid=***&PHPSESSID=***" },
        { "http://127.0.0.2/a?inside=1&ap=2&side=3&pid=4", "http://127.0.0.2/a?inside=1&ap=2&side=3&pid=4" },
        // Names of other characters.
        { "http://127.0.0.2/a?api[key]=k&a(token)=t&pass+word=p",
            "http://127.0.0.2/a?api[key]=***&a(token)=***&pass+word=***" },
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
        // Parameters in a value that runs on past '?'.
        { "url=/q?token=t next", "url=/q?token=*** next" },
        { "GET /p;x=1?token=t HTTP/1.1", "GET /p;x=1?token=*** HTTP/1.1" },
        { "open /a#token=t and /b?a=1#access_token=u", "open /a#token=*** and /b?a=1#access_token=***" },
        // Headers with or without a blank after the colon, to the line's end.
        { "Authorization:Basic YWRtaW46cHc=\r\nCSeq: 3", "Authorization:***\r\nCSeq: 3" },
        { "Cookie: a=1; sid=2\nSet-Cookie:id=3; Path=/", "Cookie: ***\nSet-Cookie:***" },
        { "password:Lantern 42", "password:***" },
        // Quoted and spaced values to their real end.
        { "set password=\"Lantern 42\" user=admin", "set password=\"***\" user=admin" },
        { "set password = Lantern-42 user=admin", "set password = *** user=admin" },
        { "Digest username=\"a\", password='p w', realm=\"r\"", "Digest username=\"a\", password='***', realm=\"r\"" },
        // JSON and XML.
        { "{\"Authorization\": \"Basic YWRtaW46cHc=\", \"user\": \"admin\"}",
            "{\"Authorization\": \"***\", \"user\": \"admin\"}" },
        { "{\"token\":\"a\\\"b c\",\"pin\":7,\"key\":1234}", "{\"token\":\"***\",\"pin\":7,\"key\":***}" },
        { "<wsse:Username>admin</wsse:Username><wsse:Password Type=\"x#PasswordText\">Lantern 42</wsse:Password>",
            "<wsse:Username>admin</wsse:Username><wsse:Password Type=\"x#PasswordText\">***</wsse:Password>" },
        { "<auth:Token>t</auth:Token><Password/><tt:Name>a</tt:Name>",
            "<auth:Token>***</auth:Token><Password/><tt:Name>a</tt:Name>" },
        { "<html><body><p>Unauthorized</p></body></html>", "<html><body><p>Unauthorized</p></body></html>" },
        // Ordinary words that hold a short secret name stay.
        { "inside=1 p=2 ap=3 sid=4 side: 5", "inside=1 p=*** ap=3 sid=*** side: 5" },
        { "set api[key]=k (token)=t a(pass)=p", "set api[key]=*** (token)=*** a(pass)=***" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.logged, CLogRedaction::Line(c.line)) << c.line;
    }
}

// The secret names cameras use, in lines and addresses, and ordinary words
// that merely hold such letters; a credential after an authorization scheme
// goes with it whatever the separator.
TEST(LogRedaction, SecretNamesCamerasUseGoAndOrdinaryWordsStay)
{
    const struct
    {
        const char *text;
        const char *logged;
        bool address;
    } cases[] = {
        // Camera parameters that carry the password or a token.
        { "http://127.0.0.2/cgi?loginuse=admin&loginpas=Lantern42", "http://127.0.0.2/cgi?loginuse=admin&loginpas=***",
            true },
        { "http://127.0.0.2/cgi?usr=admin&psw=Lantern42&pswd=1&passwd=2",
            "http://127.0.0.2/cgi?usr=admin&psw=***&pswd=***&passwd=***", true },
        { "http://127.0.0.2/a?jwt=eyJh.eyJz.c2ln&apiKey=k&X-Auth-Token=t&userPwd=u",
            "http://127.0.0.2/a?jwt=***&apiKey=***&X-Auth-Token=***&userPwd=***", true },
        { "http://127.0.0.2/a?JSESSIONID=1&wpa_psk=2&Passwort=3&id_token=4",
            "http://127.0.0.2/a?JSESSIONID=***&wpa_psk=***&Passwort=***&id_token=***", true },
        { "set loginPas=Lantern42 psw=x jwt=y user=admin", "set loginPas=*** psw=*** jwt=*** user=admin", false },
        { "{\"accessToken\": \"t\", \"RemotePassword\": \"p\", \"name\": \"n\"}",
            "{\"accessToken\": \"***\", \"RemotePassword\": \"***\", \"name\": \"n\"}", false },
        // Ordinary words that begin with such letters stay.
        { "http://127.0.0.2/a?passive=1&keyframe=25&author=bob&bypass=0&authority=x",
            "http://127.0.0.2/a?passive=1&keyframe=25&author=bob&bypass=0&authority=x", true },
        { "mode passive=true keyFrame=50 author=Bob WWW-Authenticate: Digest realm=\"r\"",
            "mode passive=true keyFrame=50 author=Bob WWW-Authenticate: Digest realm=\"r\"", false },
        // A scheme word's credential after '=' goes as after ':'.
        { "Authorization=Basic YWRtaW46cHc=", "Authorization=***", false },
        { "headers Authorization=Bearer abc.def next", "headers Authorization=***", false },
        { "line='Authorization=Digest username=\"a\", response=\"r\"' done", "line='Authorization=***' done", false },
        { "{\"authorization\": Basic YWRtaW46cHc=, \"user\": \"a\"}", "{\"authorization\": ***", false },
        { "password => Lantern42 next", "password => *** next", false },
        // A value that merely begins like a scheme, without a blank, is one word.
        { "token=Basic-42 user=admin", "token=*** user=admin", false },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.logged, c.address ? CLogRedaction::Address(c.text) : CLogRedaction::Line(c.text)) << c.text;
    }
}

// Secrets in the shapes scripts and SOAP bodies write them, and names whose
// ends only look like a secret word.
TEST(LogRedaction, QuotedBracketedAndCdataSecretsGoAndLookAlikeWordsStay)
{
    const struct
    {
        const char *line;
        const char *logged;
    } cases[] = {
        // A quoted name before "=>".
        { "'password' => 'Lantern 42', 'user' => 'admin'", "'password' => '***', 'user' => 'admin'" },
        { "\"password\" => \"Lantern42\" next", "\"password\" => \"***\" next" },
        // Element text in CDATA, '<' and blanks in it included.
        { "<Password><![CDATA[Lan<tern 42]]></Password><User>a</User>", "<Password>***</Password><User>a</User>" },
        { "<wsse:Password Type=\"x#PasswordText\"> <![CDATA[S]]></wsse:Password>",
            "<wsse:Password Type=\"x#PasswordText\">***</wsse:Password>" },
        { "<Password><![CDATA[never closed", "<Password>***" },
        // A name followed by brackets.
        { "post password[]=S&x=1", "post password[]=***&x=1" },
        { "post password[0]=S token()=T user[0]=admin", "post password[0]=*** token()=*** user[0]=admin" },
        // Ordinary words whose end or one word only looks like a secret word.
        { "monkey=1 trespass=1 i_frame_key_interval=50 keyInterval=2 donkey: 3",
            "monkey=1 trespass=1 i_frame_key_interval=50 keyInterval=2 donkey: 3" },
        // ... while the secret names themselves still go.
        { "apikey=1 private_key=2 api_keys=3 loginpas=4", "apikey=*** private_key=*** api_keys=*** loginpas=***" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.logged, CLogRedaction::Line(c.line)) << c.line;
    }
}

// Short secret names with brackets after them, names with two bracket pairs,
// and element text of more than one CDATA section, a comment or a section
// written in lower case: every value goes, in a line and in an address,
// while names that only hold such letters, or hold them in brackets, stay.
TEST(LogRedaction, BracketedShortNamesAndEverySectionOfAnElementGo)
{
    const struct
    {
        const char *text;
        const char *logged;
        bool address;
    } cases[] = {
        { "post p[]=S&x=1", "post p[]=***&x=1", false },
        { "set pw[0]=S user=admin", "set pw[0]=*** user=admin", false },
        { "sid()=S", "sid()=***", false },
        { "password[a][b]=S user[a][b]=admin api_key[a]=K", "password[a][b]=*** user[a][b]=admin api_key[a]=***",
            false },
        { "password[0][]=S next", "password[0][]=*** next", false },
        { "x=1 PW[0](1)=S Sid[]: S", "x=1 PW[0](1)=*** Sid[]: ***", false },
        { "http://127.0.0.2/a?p[]=S&pw[0]=T&sid()=U&password[a][b]=V&p%5B%5D=W&user[0][]=admin&ip[0]=1",
            "http://127.0.0.2/a?p[]=***&pw[0]=***&sid()=***&password[a][b]=***&p%5B%5D=***&user[0][]=admin&ip[0]=1",
            true },
        // Names that merely hold the short ones.
        { "ap[]=1 side()=2 pid[0]=4 ssid[0]=5 inside[a][b]=6", "ap[]=1 side()=2 pid[0]=4 ssid[0]=5 inside[a][b]=6",
            false },
        { "http://127.0.0.2/a?ap[]=1&ssid[0]=3", "http://127.0.0.2/a?ap[]=1&ssid[0]=3", true },
        // Every section of a secret element's text, and what lies between.
        { "<Password><![CDATA[a]]><![CDATA[S]]></Password><User>u</User>", "<Password>***</Password><User>u</User>",
            false },
        { "<Password><!-- c --><![CDATA[S]]></Password>", "<Password>***</Password>", false },
        { "<Password><![cdata[S]]></Password>", "<Password>***</Password>", false },
        { "<tt:Password> <![CDaTa[x<y]]>S<!--c--></tt:Password><tt:Name>n</tt:Name>",
            "<tt:Password>***</tt:Password><tt:Name>n</tt:Name>", false },
        { "<Password>a<![CDATA[S]]>b</Password>", "<Password>***</Password>", false },
        { "<Password><!-- never closed S", "<Password>***", false },
        // Sections of other elements stay.
        { "<Name><![CDATA[a]]><!-- c --><![cdata[b]]></Name>", "<Name><![CDATA[a]]><!-- c --><![cdata[b]]></Name>",
            false },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.logged, c.address ? CLogRedaction::Address(c.text) : CLogRedaction::Line(c.text)) << c.text;
    }
}

// Secrets in the shapes programs print them: a short name as the key in
// brackets, a quoted key, Qt's print of a map or a pair, and a query made
// with QUrlQuery (whose text shows blanks and ';' in a value as they are),
// quoted as qDebug prints it or as the address of a QUrl. Keys and entries
// of other names stay.
TEST(LogRedaction, KeysInBracketsPrintedMapsAndQueriesLoseTheirSecrets)
{
    const struct
    {
        const char *text;
        const char *logged;
        bool address;
    } cases[] = {
        { "user[pw]=S user[p]=T user[name]=admin", "user[pw]=*** user[p]=*** user[name]=admin", false },
        { "http://127.0.0.2/a?user[pw]=S&user[name]=admin", "http://127.0.0.2/a?user[pw]=***&user[name]=admin", true },
        { "params[\"password\"] = \"S\" params['token']='T' params[\"user\"] = \"admin\"",
            "params[\"password\"] = \"***\" params['token']='***' params[\"user\"] = \"admin\"", false },
        { "QMap((\"password\", \"S t\")(\"user\", \"admin\"))", "QMap((\"password\", ***)(\"user\", \"admin\"))",
            false },
        { "QMap((\"password\",\"S\"))", "QMap((\"password\",***))", false },
        { "QMap((\"token\", QVariant(QString, \"S\")))", "QMap((\"token\", ***))", false },
        { "std::pair(\"password\",\"S\") std::pair(\"user\",\"admin\")",
            "std::pair(\"password\",***) std::pair(\"user\",\"admin\")", false },
        { "query \"user=admin&password=Lan tern;42'x%22y\" sent", "query \"user=admin&password=***\" sent", false },
        { "QUrl(\"http://127.0.0.2/a?user=admin&password=Lan tern;42'x\")",
            "QUrl(\"http://127.0.0.2/a?user=admin&password=***\")", false },
        { "\"password=Lan%20tern;42\"", "\"password=***\"", false },
        { "http://127.0.0.2/a?password=Lan%20tern;42&user=admin", "http://127.0.0.2/a?password=***&user=admin", true },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.logged, c.address ? CLogRedaction::Address(c.text) : CLogRedaction::Line(c.text)) << c.text;
    }
}
