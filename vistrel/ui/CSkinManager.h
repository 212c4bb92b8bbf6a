// The skin: colours by fixed index, the image folder and the style sheet.
//
// A skin is a folder skin/<GUI/theme>/ under the application folder holding
// skin.xml (colour names and values). Images and style.ss always come from
// skin/default plus the suffix of the scale level ("", "_1.25", "_1.5",
// "_1.75", "_2.0"), whatever the theme; skinPath() names that folder and
// callers append paths that begin with "/" ("/icons/warning.png").
//
// The style sheet names colours by their skin names ("#MainBack") and images
// by "@skinpath/..."; applySkinPath turns both into real values.
//
// Colour indexes (skinColor):
//   0 #StaticText          2 #ButtonText           3 #Border
//   4 #DarkBorder          5 #TitleTextColor       9 #TitleBackBegin
//  10 #TitleBackEnd       11 #MainTitleBackBegin  12 #MainTitleBackEnd
//  13 #PlayBackTimeBack   14 #RecordPanWeekDaytTimeBack
//  15 #RecordMannal       16 #RecordRegular       17 #RecordMotion
//  18 #RecordIOAlarm      19 #RecordKey           20 #RecordCustom
//  21 #LoginTitleBackBegin 22 #LoginTitleBackEnd  23 #LoginTitlePartBack
//  24 #LoginBack          25 #VideoWidgetSelected 26 #VideoWidgetUnSelected
//  27 #WizardBack         28 #MainBack            29 #BoxDialogTitleBackBegin
//  30 #BoxDialogTitleBackEnd 31 #BoxDialogTitlePartBack 32 #BoxDialogBack
//  33 #BoxDialogTitleText 34 #MessageBoxBack      35 #TVWallSceneBack
//  36 #MotionDetectAreaBack 37 #FancyMessageBoxTitleTextColor
//  38 #FancyMessageBoxTitleBackBegin 39 #FancyMessageBoxTitleBackEnd
// Indexes 1, 6, 7, 8 and any outside 0..39 read the fallback dark blue.
//
// GUI thread only; the state has no lock. A new skin takes effect at the
// next start.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;
class QPixmap;
class QPoint;
class QRect;
class QSize;

// Index constants for the most used colours.
enum SkinColorIndex {
    SkinStaticText = 0,
    SkinButtonText = 2,
    SkinBorder = 3,
    SkinDarkBorder = 4,
    SkinTitleTextColor = 5,
    SkinTitleBackBegin = 9,
    SkinTitleBackEnd = 10,
    SkinMainTitleBackBegin = 11,
    SkinMainTitleBackEnd = 12,
    SkinPlayBackTimeBack = 13,
    SkinRecordPanWeekDaytTimeBack = 14,
    SkinRecordMannal = 15,
    SkinRecordRegular = 16,
    SkinRecordMotion = 17,
    SkinRecordIOAlarm = 18,
    SkinRecordKey = 19,
    SkinRecordCustom = 20,
    SkinLoginTitleBackBegin = 21,
    SkinLoginTitleBackEnd = 22,
    SkinLoginTitlePartBack = 23,
    SkinLoginBack = 24,
    SkinVideoWidgetSelected = 25,
    SkinVideoWidgetUnSelected = 26,
    SkinWizardBack = 27,
    SkinMainBack = 28,
    SkinBoxDialogTitleBackBegin = 29,
    SkinBoxDialogTitleBackEnd = 30,
    SkinBoxDialogTitlePartBack = 31,
    SkinBoxDialogBack = 32,
    SkinBoxDialogTitleText = 33,
    SkinMessageBoxBack = 34,
    SkinTVWallSceneBack = 35,
    SkinMotionDetectAreaBack = 36,
    SkinFancyMessageBoxTitleTextColor = 37,
    SkinFancyMessageBoxTitleBackBegin = 38,
    SkinFancyMessageBoxTitleBackEnd = 39
};

// Reads skin/<theme>/skin.xml and sets the image folder and the colours.
// A missing or malformed file leaves the colours as they were and the image
// folder at skin/<theme>.
void loadSkin();
// The colour of an index, or the fallback dark blue (#000080).
QColor skinColor(int index);
// A colour the skin names beyond the indexed ones ("#StatusConnected"), or
// the fallback when the skin does not name it or names no valid colour.
QColor skinNamedColor(const QString &name, const QColor &fallback);
// The colour dialogs paint their title text with: skin colour 5.
QColor dialogTitleColor();
// The image folder, without a trailing separator; empty before loadSkin.
QString skinPath();
// Replaces every skin colour name in a style sheet by its value (whole names
// only, longest first, so "#BackDark" is not taken for "#Back" + "Dark"),
// then "@skinpath" by the image folder.
void applySkinPath(QString &styleSheet);
// skinPath() + "/style.ss" read as Latin-1 up to its first zero byte and run
// through applySkinPath; empty when the file cannot be read.
QString skinStyleSheet();
// Reads "#rrggbb" or "rgb(r,g,b)" (spaces around allowed, either case) into
// *color. An empty or unaccepted value leaves *color unchanged; a component
// above 255 makes it invalid.
void parseSkinColor(const QString &value, QColor *color);

// An icon compiled into the program: ":/Resources/images/<name>", else
// ":/Resources/images/win/<name>", else an empty icon.
QIcon iconFromResources(const QString &name);
// A fixed, fully transparent icon from the compiled-in resources.
QIcon emptyIcon();
// Draws an icon with a blurred shadow of the given colour (radius in pixels),
// greyed when mode is QIcon::Disabled; the result is cached per icon, mode
// and height.
// The picture tintedIcon draws: the icon's pixmap at the size with its
// blurred shadow around it (radius pixels on every side), the icon shifted by
// offset. Cached per icon, mode and height.
QPixmap shadowedIconPixmap(
    const QIcon &icon, const QSize &size, QIcon::Mode mode, int radius, const QColor &color, const QPoint &offset);
void tintedIcon(const QIcon &icon, const QRect &rect, QPainter *painter, QIcon::Mode mode, int radius,
    const QColor &color, const QPoint &offset);

// Forgets every name, colour and the image folder (tests).
void resetSkin();
