// The field helpers of the network pages: every page edits its record in
// place and sends it whole, so these read and write one field each and never
// touch a byte outside it.
//
// - Integers and flags are the shared record fields (RecordFields.h).
// - Texts are fixed-width byte fields. Reading stops at the first NUL and
//   never passes the width. Writing never passes the width and never splits
//   a UTF-8 sequence: "padded" fills the whole field (a text as long as the
//   field carries no NUL), "terminated" writes the text and one NUL inside
//   the field and leaves the bytes behind it as they were; "filling" is
//   "terminated" with the whole width open to the text.
// - IPv4 values are four bytes, first octet at the lowest offset. Address
//   texts are parsed strictly as decimal ("010" is 10, never octal 8).
// - A list whose items cannot show the stored value shows no item and gives
//   the stored value back, until the operator picks an item.
#pragma once

#include "devconfig/kit/RecordFields.h"

#include <QString>

#include <cstdint>

class CMyIpAddrEdit;
class QComboBox;
class QGridLayout;
class QIntValidator;
class QLineEdit;
class QObject;
class QWidget;

namespace NetConfigFields {

enum class TextCodec { Latin1, Utf8 };

using RecordFields::readFlag;
using RecordFields::readI32;
using RecordFields::readU16;
using RecordFields::readU32;
using RecordFields::writeFlag;
using RecordFields::writeI32;
using RecordFields::writeU16;
using RecordFields::writeU32;

QString readText(const char *record, int offset, int width, TextCodec codec = TextCodec::Utf8);
void writeTextPadded(char *record, int offset, int width, const QString &text, TextCodec codec = TextCodec::Utf8);
void writeTextTerminated(char *record, int offset, int width, const QString &text, TextCodec codec = TextCodec::Utf8);
// The text and one NUL when it is shorter than the field; a text as long as
// the field or longer fills it without a NUL. Bytes behind the NUL stay.
void writeTextFilling(char *record, int offset, int width, const QString &text, TextCodec codec = TextCodec::Utf8);
// A text field into an edit with a length limit, which shows a longer text
// cut; textEdited is false while the edit shows what that load put in it,
// and the page then leaves the field as read, so a device's longer text
// survives a save of the page.
void loadLimitedText(QLineEdit *edit, const char *record, int offset, int width);
bool textEdited(const QLineEdit *edit);
// The longest prefix of `bytes` within `limit` that ends on a character
// boundary (UTF-8) or at the limit (Latin-1).
int cutLength(const QByteArray &bytes, int limit, TextCodec codec);

// Dotted decimal: four octets of one to three digits, each 0 to 255.
bool parseIpv4(const QString &text, uint8_t octets[4]);
QString ipv4Text(const char *record, int offset);
void loadIpv4(CMyIpAddrEdit *edit, const char *record, int offset);
// Writes the editor's address; false, writing nothing, for an incomplete or
// invalid one.
bool storeIpv4(const CMyIpAddrEdit *edit, char *record, int offset);

// Numbers in line edits: plain decimal; a text that is no number gives 0.
QString numberText(qint64 value);
int32_t textToInt(const QString &text);
uint32_t textToUInt(const QString &text);
// An integer validator that refuses at the key a number above its top (a
// plain QIntValidator lets it be typed as an intermediate state).
QIntValidator *rangeValidator(int bottom, int top, QObject *parent);

// The value of an item is its user data when it has one, else its index.
void setComboValue(QComboBox *combo, int value);
int comboValue(const QComboBox *combo);

// Layout numbers times the interface scale, truncated to whole pixels.
int scaled(int pixels);
// The page grid: margins 40, 40, 20, 20 and spacing 10, scaled.
void scalePageGrid(QGridLayout *grid);
void setScaledFixedSize(QWidget *widget, int width, int height);
void setScaledFixedHeight(QWidget *widget, int height);

} // namespace NetConfigFields
