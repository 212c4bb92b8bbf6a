#include "PasswordCipher.h"

#include "CMainIni.h"
#include "VistrelLog.h"
#include "platform/CPasswordCipher.h"
#include "platform/CSecretCipher.h"

#include <QDebug>

bool encryptPassword(const QString &plain, QString *hex)
{
    if (!hex)
        return false;
    *hex = QString::fromLatin1(CPasswordCipher(CMainIni::getPasswordKey()).Encipher(plain.toUtf8()));
    return true;
}

bool decryptPassword(const QString &hex, QString *plain)
{
    if (!plain)
        return false;
    // Anything outside Latin-1 is not a hex digit; toLatin1 turns it into '?'.
    QByteArray bytes;
    if (!CPasswordCipher(CMainIni::getPasswordKey()).Decipher(hex.toLatin1(), &bytes))
        return false;
    *plain = QString::fromUtf8(bytes);
    bytes.fill('\0');
    return true;
}

bool encipherSecret(const QString &plain, QString *hex)
{
    if (!hex)
        return false;
    QByteArray bytes = plain.toUtf8();
    const QByteArray stored = CSecretCipher::Installation().Encipher(bytes);
    bytes.fill('\0');
    if (stored.isEmpty())
        return false;
    *hex = QString::fromLatin1(stored);
    return true;
}

bool decipherSecret(const QString &hex, QString *plain, bool *oldForm)
{
    if (!plain)
        return false;
    if (oldForm)
        *oldForm = false;
    if (hex.isEmpty()) {
        plain->clear();
        return true;
    }
    QByteArray bytes;
    switch (CSecretCipher::Installation().Decipher(hex.toLatin1(), &bytes)) {
    case CSecretCipher::Deciphered:
        *plain = QString::fromUtf8(bytes);
        bytes.fill('\0');
        return true;
    case CSecretCipher::Refused:
        qCWarning(lcVistrelCore) << "a kept password failed its authentication and is taken as none";
        return false;
    case CSecretCipher::OtherForm:
        break;
    }
    if (!decryptPassword(hex, plain))
        return false;
    if (oldForm)
        *oldForm = true;
    return true;
}
