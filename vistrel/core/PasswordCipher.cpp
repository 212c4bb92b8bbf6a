#include "PasswordCipher.h"

#include "CMainIni.h"
#include "platform/CPasswordCipher.h"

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
