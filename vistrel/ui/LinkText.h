// A link for a rich-text label (the login dialog's register line, the about
// dialog's home page): only http and https addresses with a host, built with
// QUrl so the address is encoded, the address and the text HTML-escaped and
// the tag closed. Any other address (another scheme, script, no host, text
// that is no address) gives an empty string, so the caller shows no link.
#pragma once

#include <QString>

QString httpLinkHtml(const QString &address, const QString &text = QString());
