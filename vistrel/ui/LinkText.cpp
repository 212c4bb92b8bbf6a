/*
 * Parses the address strictly with QUrl, then escapes it and the text on their way into the anchor
 * markup.
 */
#include "LinkText.h"

#include <QUrl>

QString httpLinkHtml(const QString &address, const QString &text)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QString();
    const QString href = QString::fromLatin1(url.toEncoded()).toHtmlEscaped();
    const QString shown = (text.isEmpty() ? url.toDisplayString() : text).toHtmlEscaped();
    // The two-argument arg() fills both places in one pass, so a "%2" inside the encoded address
    // is not taken for a placeholder.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(href, shown);
}
