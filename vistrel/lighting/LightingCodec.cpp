/*
 * Converts between the raw fields of a lighting record and what the pages show and edit: control
 * modes, output, temperatures, times, version and lamp name. The device clock travels as a
 * difference: deviceClock builds a date from the record, clockOffset turns it into seconds against
 * a given time, and fillClock later adds those seconds to a new reading. The only state kept is
 * the replaceable clock hook and the codec, which is looked up once.
 */
#include "lighting/LightingCodec.h"

#include <QTextCodec>

#include <cstring>

Q_LOGGING_CATEGORY(lcVistrelLighting, "vistrel.lighting", QtInfoMsg)

namespace Lighting {

namespace {

std::function<QDateTime()> &clockHook()
{
    static std::function<QDateTime()> hook;
    return hook;
}

QTextCodec *gbk()
{
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    return codec;
}

} // namespace

bool isAbnormalMode(int mode)
{
    return mode == 0 || mode == 255;
}

bool isRemoteMode(int mode)
{
    return (mode & ModeRemote) != 0;
}

Control controlOf(int mode)
{
    // Mode 21 becomes 5 and gives Temperature, while 16 itself is not reduced and gives
    // Illumination. 255 also ends up as Illumination, so isAbnormalMode has to be asked
    // separately.
    const int m = mode > 16 ? mode - 16 : mode;
    if (m >= 8)
        return Control::Illumination;
    if (m >= 4)
        return Control::Temperature;
    return Control::None;
}

int celsiusToFahrenheit(int celsius)
{
    // For results above zero, adding 0.5 before the cut rounds to the nearest degree: 21 gives
    // 69.8, then 70.3, then 70.
    return int(celsius * 1.8 + 32 + 0.5);
}

int fahrenheitToCelsius(int fahrenheit)
{
    return int((fahrenheit - 32) / 1.8 + 0.5);
}

bool isPowerOff(int power)
{
    return power == 0 || power == 255;
}

QString powerText(int power)
{
    if (isPowerOff(power))
        return QStringLiteral("OFF");
    // Integer division drops the fraction, so 7500 and 7550 both show as "75 %".
    return QStringLiteral("%1 %").arg(power / 100);
}

QString timeText(int hour, int minute)
{
    return QString::asprintf("%02d:%02d", hour, minute);
}

QString packedTimeText(int hhmm)
{
    return timeText(hhmm / 100, hhmm % 100);
}

QString versionText(const char version[3])
{
    return QStringLiteral("V%1.%2%3")
        .arg(QChar::fromLatin1(version[0]))
        .arg(QChar::fromLatin1(version[1]))
        .arg(QChar::fromLatin1(version[2]));
}

QDateTime now()
{
    const auto &hook = clockHook();
    // An empty function passed to setClock brings back the computer's clock.
    return hook ? hook() : QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> clock)
{
    clockHook() = std::move(clock);
}

QDateTime deviceClock(int year, int month, int day, int hour, int minute)
{
    // A month or day of 0 makes the date invalid, and with it the whole result; clockOffset tests
    // for that.
    return QDateTime(QDate(2000 + year, month, day), QTime(hour, minute, 0));
}

int clockOffset(const QDateTime &deviceTime, const QDateTime &from)
{
    // A clock the device cannot have (month 0 of a fresh record) keeps the
    // computer's time.
    if (!deviceTime.isValid() || !from.isValid())
        return 0;
    return int(deviceTime.toSecsSinceEpoch() - from.toSecsSinceEpoch());
}

void fillClock(Tesra_EBM_CfgAll *cfg, int offset, const QDateTime &from)
{
    // Adding to the full date carries an offset over midnight, month end and year end before the
    // fields are split.
    const QDateTime device = from.addSecs(offset);
    cfg->year = device.date().year() % 100;
    cfg->month = device.date().month();
    cfg->day = device.date().day();
    cfg->hour = device.time().hour();
    cfg->minute = device.time().minute();
}

QString decodeName(const char (&name)[32])
{
    if (name[0] == 0)
        return QString();
    // strnlen stops at 32 bytes, so a name that fills the array without a NUL is not read past its
    // end.
    return gbk()->toUnicode(name, int(strnlen(name, sizeof name)));
}

void encodeName(char (&name)[32], const QString &text)
{
    std::memset(name, 0, sizeof name);
    QByteArray bytes;
    // GBK is stateless: a character at a time, so the cut falls between
    // characters (a surrogate pair travels as one).
    for (int i = 0; i < text.size(); ++i) {
        int len = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            len = 2;
        const QByteArray one = gbk()->fromUnicode(text.mid(i, len));
        // Byte 32 stays the NUL set by the memset. With 30 bytes used, a two-byte character no
        // longer fits and the name ends there, even if a shorter one follows.
        if (bytes.size() + one.size() > int(sizeof name) - 1)
            break;
        bytes += one;
        i += len - 1;
    }
    std::memcpy(name, bytes.constData(), size_t(bytes.size()));
}

} // namespace Lighting
