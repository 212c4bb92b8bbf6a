// A rich-text link for a label: a closed anchor to an http(s) address,
// percent-encoded and HTML-escaped, with the text escaped. Any other address
// (another scheme, no host, not a URL) gives the escaped text alone, so a
// setting cannot put markup or a local program into a label.
#pragma once

#include <QString>

QString httpLinkText(const QString &address, const QString &text);
