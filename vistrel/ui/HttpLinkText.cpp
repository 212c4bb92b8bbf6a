/*
 * Builds the anchor only for a valid http or https address with a host.
 */
#include "HttpLinkText.h"

#include <QUrl>

QString httpLinkText(const QString &address, const QString &text)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return text.toHtmlEscaped();
    // Both values go into one arg call, so a "%2" inside the encoded address is not taken for a
    // placeholder.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(QString::fromLatin1(url.toEncoded()).toHtmlEscaped(), text.toHtmlEscaped());
}
