/*
 * Gathers a user name and password from one of two sources, each with its own function that fills
 * a SkedraCredentials. The two password readers return a bool that lands in passwordValid, so a
 * caller can tell an unreadable password from an empty one. Nothing is kept between calls, but
 * reading consumes input and may rewrite the settings file.
 */
#include "SkedraStart.h"

#include "core/PasswordCipher.h"
#include "platform/CIniFile.h"

#include <QStringDecoder>

SkedraCredentials SkedraStart::fromArguments(const QStringList &arguments, std::FILE *input)
{
    SkedraCredentials credentials;
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return credentials;
    credentials.user = arguments.first();
    credentials.fromCommandLine = true;
    // Without the switch the password stays empty and passwordValid keeps its default, true.
    if (arguments.mid(1).contains(QStringLiteral("--password-stdin")))
        credentials.passwordValid = readPasswordLine(input, &credentials.password);
    return credentials;
}

SkedraCredentials SkedraStart::fromSettings(const QString &path)
{
    const CIniFile settings(path);
    SkedraCredentials credentials;
    credentials.user = settings.String(QStringLiteral("Skedra/UserName"), QStringLiteral("admin"));
    const QString stored = settings.String(QStringLiteral("Skedra/Password"));
    if (!stored.isEmpty())
        credentials.passwordValid = readStoredPassword(path, stored, &credentials.password);
    return credentials;
}

bool SkedraStart::readStoredPassword(const QString &path, const QString &stored, QString *password)
{
    bool oldForm = false;
    if (!decipherSecret(stored, password, &oldForm))
        return false;
    // A value of the older form is written again in the current one at once.
    QString current;
    // If enciphering fails, the old value stays stored and the call still succeeds.
    if (oldForm && encipherSecret(*password, &current))
        CIniFile(path).SetString(QStringLiteral("Skedra/Password"), current);
    return true;
}

bool SkedraStart::readPasswordLine(std::FILE *input, QString *password)
{
    password->clear();
    if (!input)
        return false;
    QByteArray line;
    int c = 0;
    while ((c = std::fgetc(input)) != EOF && c != '\n') {
        // Lets in 256 bytes, one over the limit, so 255 bytes plus "\r\n" still pass once the '\r'
        // is dropped.
        if (line.size() > kMaxPasswordBytes)
            break;
        line.append(char(c));
    }
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > kMaxPasswordBytes || line.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString runs the decoder, so hasError() means something only after it.
    const QString text = decoder.decode(line);
    if (decoder.hasError())
        return false;
    *password = text;
    return true;
}
