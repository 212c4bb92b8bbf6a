// Links in rich-text labels: http(s) only, encoded, escaped, closed.
#include "ui/LinkText.h"

#include <gtest/gtest.h>

TEST(LinkText, OnlyWebAddressesBecomeLinks)
{
    EXPECT_EQ(httpLinkHtml(QStringLiteral("http://www.tesra.invalid")),
        QStringLiteral("<a href=\"http://www.tesra.invalid\">http://www.tesra.invalid</a>"));
    EXPECT_EQ(httpLinkHtml(QStringLiteral(" https://cloud.tesra.invalid/reg?a=1&b=2 "), QStringLiteral("Register")),
        QStringLiteral("<a href=\"https://cloud.tesra.invalid/reg?a=1&amp;b=2\">Register</a>"));
    // Tags in the text cannot leave the tag; an address with raw quotes is no address.
    EXPECT_EQ(httpLinkHtml(QStringLiteral("http://h.invalid/%22"), QStringLiteral("<b>x</b>")),
        QStringLiteral("<a href=\"http://h.invalid/%22\">&lt;b&gt;x&lt;/b&gt;</a>"));
    EXPECT_TRUE(httpLinkHtml(QStringLiteral("http://h.invalid/\"><script>")).isEmpty());
    for (const char *address : { "", "javascript:alert(1)", "file:///etc/passwd", "ftp://h.invalid/",
             "www.tesra.invalid", "http://", "mailto:a@b.invalid", "data:text/html,x" })
        EXPECT_TRUE(httpLinkHtml(QString::fromLatin1(address)).isEmpty()) << address;
}
