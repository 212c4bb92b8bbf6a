/*
 * Splits the text at its dots and grades it part by part: a wrong part ends in Invalid at once, a
 * missing one in Intermediate.
 */
#include "CIpv4Validator.h"

#include <QStringList>

CIpv4Validator::CIpv4Validator(QObject *parent)
    : QValidator(parent)
{ }

QValidator::State CIpv4Validator::validate(QString &input, int &) const
{
    QString text = input;
    text.remove(QLatin1Char(' '));
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > 4)
        return Invalid;
    bool complete = parts.size() == 4;
    for (const QString &part : parts) {
        if (part.isEmpty()) {
            complete = false;
            continue;
        }
        // Capping a part at three digits keeps value at 999 or less, so it cannot overflow before
        // the 255 check.
        if (part.size() > 3)
            return Invalid;
        int value = 0;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
            value = value * 10 + (c.unicode() - '0');
        }
        if (value > 255)
            return Invalid;
    }
    return complete ? Acceptable : Intermediate;
}
