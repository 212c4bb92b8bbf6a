/*
 * Moves single values between a fixed-layout record and the editors of a page. Texts are encoded,
 * cut by cutLength and copied by one of three writers that differ in how they end the field;
 * addresses pass through ipv4Text and parseIpv4. Two loaders keep state on the widget itself as a
 * dynamic property, loadLimitedText for textEdited and setComboValue for comboValue, so the loader
 * has to run before its counterpart can tell what the record held.
 */
#include "NetConfigFields.h"

#include "ui/CMyIpAddrEdit.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace NetConfigFields {

QString readText(const char *record, int offset, int width, TextCodec codec)
{
    const char *field = record + offset;
    const void *nul = std::memchr(field, 0, size_t(std::max(width, 0)));
    const int length = nul ? int(static_cast<const char *>(nul) - field) : width;
    return codec == TextCodec::Latin1 ? QString::fromLatin1(field, length) : QString::fromUtf8(field, length);
}

int cutLength(const QByteArray &bytes, int limit, TextCodec codec)
{
    int length = std::min(int(bytes.size()), std::max(limit, 0));
    // The size test also keeps at(length) inside the array. "é" is C3 A9: with a limit of 1 the
    // byte left out is A9, a continuation, so length drops to 0 and no half character is written.
    if (codec == TextCodec::Utf8 && length < bytes.size()) {
        // The first byte left out must not continue the last byte taken.
        while (length > 0 && (uchar(bytes.at(length)) & 0xC0) == 0x80)
            --length;
    }
    return length;
}

namespace {

QByteArray encode(const QString &text, TextCodec codec)
{
    return codec == TextCodec::Latin1 ? text.toLatin1() : text.toUtf8();
}

} // namespace

void writeTextPadded(char *record, int offset, int width, const QString &text, TextCodec codec)
{
    if (width <= 0)
        return;
    const QByteArray bytes = encode(text, codec);
    const int length = cutLength(bytes, width, codec);
    std::memset(record + offset, 0, size_t(width));
    std::memcpy(record + offset, bytes.constData(), size_t(length));
}

void writeTextTerminated(char *record, int offset, int width, const QString &text, TextCodec codec)
{
    if (width <= 0)
        return;
    const QByteArray bytes = encode(text, codec);
    const int length = cutLength(bytes, width - 1, codec);
    std::memcpy(record + offset, bytes.constData(), size_t(length));
    record[offset + length] = 0;
}

void writeTextFilling(char *record, int offset, int width, const QString &text, TextCodec codec)
{
    if (width <= 0)
        return;
    const QByteArray bytes = encode(text, codec);
    const int length = cutLength(bytes, width, codec);
    std::memcpy(record + offset, bytes.constData(), size_t(length));
    if (length < width)
        record[offset + length] = 0;
}

namespace {

constexpr const char *kLoadedText = "netLoadedText";

} // namespace

void loadLimitedText(QLineEdit *edit, const char *record, int offset, int width)
{
    edit->setText(readText(record, offset, width));
    // The text is taken back from the edit, after its length limit has cut it; comparing with the
    // record's full text would report an edit nobody made.
    edit->setProperty(kLoadedText, edit->text());
}

bool textEdited(const QLineEdit *edit)
{
    const QVariant loaded = edit->property(kLoadedText);
    // An edit that was never loaded counts as edited; one changed and then typed back to the
    // loaded text does not.
    return !loaded.isValid() || edit->text() != loaded.toString();
}

bool parseIpv4(const QString &text, uint8_t octets[4])
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    // Octets are collected apart, so a bad fourth part leaves the caller's array as it was.
    uint8_t parsed[4];
    for (int i = 0; i < 4; ++i) {
        const QString &part = parts.at(i);
        // split keeps empty parts, so "1..2.3" gets here with four parts and fails on the empty
        // one. The three-digit limit also keeps value at 999 or less.
        if (part.isEmpty() || part.size() > 3)
            return false;
        int value = 0;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            value = value * 10 + (c.unicode() - '0');
        }
        if (value > 255)
            return false;
        parsed[i] = uint8_t(value);
    }
    std::memcpy(octets, parsed, 4);
    return true;
}

QString ipv4Text(const char *record, int offset)
{
    // Unsigned bytes are needed, or an octet of 192 would print as -64 where char is signed.
    const auto *b = reinterpret_cast<const uchar *>(record + offset);
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

void loadIpv4(CMyIpAddrEdit *edit, const char *record, int offset)
{
    edit->setIpText(ipv4Text(record, offset));
}

bool storeIpv4(const CMyIpAddrEdit *edit, char *record, int offset)
{
    uint8_t octets[4];
    if (!parseIpv4(edit->ipText(), octets))
        return false;
    std::memcpy(record + offset, octets, 4);
    return true;
}

QString numberText(qint64 value)
{
    return QString::number(value);
}

int32_t textToInt(const QString &text)
{
    bool ok = false;
    // toInt fails on overflow too: "3000000000" gives 0 here, but 3000000000 in textToUInt.
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

uint32_t textToUInt(const QString &text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

namespace {

class CRangeValidator : public QIntValidator
{
public:
    CRangeValidator(int bottom, int top, QObject *parent)
        : QIntValidator(bottom, top, parent)
    { }
    State validate(QString &input, int &pos) const override
    {
        const State state = QIntValidator::validate(input, pos);
        bool number = false;
        const int value = input.toInt(&number);
        // With a top of 65535, QIntValidator calls 70000 intermediate because it has no more
        // digits than the top; here it becomes Invalid and the key is refused. A number below the
        // bottom keeps the base class's state, since more digits may follow.
        return state == Intermediate && number && value > top() ? Invalid : state;
    }
};

} // namespace

QIntValidator *rangeValidator(int bottom, int top, QObject *parent)
{
    return new CRangeValidator(bottom, top, parent);
}

namespace {

constexpr const char *kStoredValue = "netStoredValue";

int valueAt(const QComboBox *combo, int index)
{
    const QVariant data = combo->itemData(index, Qt::UserRole);
    return data.isValid() ? data.toInt() : index;
}

} // namespace

void setComboValue(QComboBox *combo, int value)
{
    // Stored before the search, so that comboValue can return it when no item matches: 7 in a list
    // of values 0 to 2 selects nothing and still reads back as 7.
    combo->setProperty(kStoredValue, value);
    for (int i = 0; i < combo->count(); ++i) {
        if (valueAt(combo, i) == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->setCurrentIndex(-1);
}

int comboValue(const QComboBox *combo)
{
    const int index = combo->currentIndex();
    if (index >= 0)
        return valueAt(combo, index);
    return combo->property(kStoredValue).toInt();
}

int scaled(int pixels)
{
    return scaledPixels(pixels);
}

void scalePageGrid(QGridLayout *grid)
{
    grid->setContentsMargins(scaled(40), scaled(40), scaled(20), scaled(20));
    grid->setHorizontalSpacing(scaled(10));
    grid->setVerticalSpacing(scaled(10));
}

void setScaledFixedSize(QWidget *widget, int width, int height)
{
    widget->setFixedSize(scaled(width), scaled(height));
}

void setScaledFixedHeight(QWidget *widget, int height)
{
    widget->setFixedHeight(scaled(height));
}

} // namespace NetConfigFields
