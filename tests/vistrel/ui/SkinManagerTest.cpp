/*
 * Checks how a skin is read from a temporary home: colours from skin.xml, the image folder for the
 * scale level, names replaced in style sheets, and icons from the resources. Most tests write
 * their files under the home first, call loadSkin, and then ask skinColor or skinPath. The loaded
 * skin is shared state behind these free functions, so a changed file or zoom level is followed by
 * loadSkin before the results are checked.
 */
#include "SkinTestHome.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// What skinColor is expected to give wherever the skin supplies no valid colour.
const QColor kFallback(0, 0, 128);

QByteArray SkinXml(const QByteArray &items)
{
    return "<?xml version=\"1.0\"?>\n<Skin>\n<Color>\n" + items + "</Color>\n</Skin>\n";
}

} // namespace

// Three outcomes are told apart. A readable value is stored, with an unreadable component counting
// as 0, so "#zz0010" gives (0, 0, 16). A form that is not recognised, such as "#abc" or "red",
// leaves the seed as it was. A component above 255 overwrites the seed with an invalid colour.
TEST(SkinManager, ParsesColourValues)
{
    const QColor seed(1, 2, 3);
    const struct
    {
        const char *value;
        QColor expected;
    } cases[] = {
        { "  #1a2B3c  ", QColor(26, 43, 60) },
        { "#FFFFFF", QColor(255, 255, 255) },
        { "#zz0010", QColor(0, 0, 16) },
        { "RGB(10,20,30)", QColor(10, 20, 30) },
        { "rgb( 1 , 2 , 3 )", QColor(1, 2, 3) },
        { "rgb(x,20,30)", QColor(0, 20, 30) },
        { "rgb(10,20)", seed },
        { "rgba(1,2,3,4)", seed },
        { "#abc", seed },
        { "", seed },
        { "red", seed },
        { "rgb(300,0,0)", QColor() },
    };
    for (const auto &c : cases) {
        QColor color = seed;
        parseSkinColor(QString::fromLatin1(c.value), &color);
        EXPECT_EQ(color, c.expected) << c.value;
        if (color.isValid()) {
            EXPECT_EQ(color.alpha(), 255) << c.value;
        }
    }
}

TEST(SkinManager, NoSkinFolderGivesFallbackAndThemeFolder)
{
    CSkinTestHome home(false);
    EXPECT_EQ(skinColor(29), kFallback) << "before loadSkin";
    EXPECT_EQ(skinPath(), QString());
    loadSkin();
    EXPECT_EQ(skinColor(29), kFallback);
    // The path is set even though no theme colour was found; before loadSkin it is empty.
    EXPECT_EQ(skinPath(), home.Path() + "/skin/default");
}

TEST(SkinManager, ThemeGivesColoursScaleLevelGivesImages)
{
    CSkinTestHome home(false, "[GUI]\ntheme=dark\nCustomZoom=true\nZoomMultiple=2\n");
    home.Write("skin/dark/skin.xml", SkinXml("<c name=\"#BoxDialogTitleBackBegin\" value=\"#102030\"/>\n"));
    loadSkin();
    // The colours come from the "dark" theme's folder, while the image path stays under "default"
    // with the suffix for zoom level 2.
    EXPECT_EQ(skinColor(29), QColor(16, 32, 48));
    EXPECT_EQ(skinPath(), home.Path() + "/skin/default_1.5");

    // Level 7 has no suffix of its own and gives the plain folder, as level 0 does.
    const struct
    {
        int level;
        const char *suffix;
    } levels[] = { { 0, "" }, { 1, "_1.25" }, { 3, "_1.75" }, { 4, "_2.0" }, { 7, "" } };
    for (const auto &l : levels) {
        CMainIni::setZoomMultiple(l.level);
        loadSkin();
        EXPECT_EQ(skinPath(), home.Path() + "/skin/default" + l.suffix) << l.level;
    }
}

// A missing or unrecognised value lets a row take over the colour of the row before it, so 10
// repeats 9. An out-of-range component is different: it makes the row itself invalid, and the next
// row inherits that.
TEST(SkinManager, MissingOrRefusedColoursTakeThePreviousRow)
{
    CSkinTestHome home(false);
    home.Write("skin/default/skin.xml",
        SkinXml("<c name=\"#TitleBackBegin\" value=\"#010203\"/>\n"
                "<c name=\"#Border\" value=\"rgb(300,0,0)\"/>\n"
                "<c name=\"#MainBack\" value=\"#111111\"/>\n"
                "<c name=\"#MainBack\" value=\"#222222\"/>\n"
                "<c name=\"#WizardBack\"/>\n"
                "<c value=\"#333333\"/>\n"
                "<c name=\"#ButtonText\" value=\"rgba(1,2,3,4)\"/>\n"));
    loadSkin();
    EXPECT_EQ(skinColor(0), kFallback) << "#StaticText missing and first";
    EXPECT_EQ(skinColor(2), kFallback) << "#ButtonText refused, follows the invalid first row";
    EXPECT_EQ(skinColor(9), QColor(1, 2, 3));
    EXPECT_EQ(skinColor(10), QColor(1, 2, 3)) << "#TitleBackEnd takes #TitleBackBegin's colour";
    EXPECT_EQ(skinColor(3), kFallback) << "a component above 255 makes the colour invalid";
    EXPECT_EQ(skinColor(4), kFallback) << "#DarkBorder follows the invalid #Border";
    EXPECT_EQ(skinColor(27), kFallback) << "a name without a value is skipped";
    EXPECT_EQ(skinColor(28), QColor(0x22, 0x22, 0x22)) << "a repeated name keeps the later value";
    // An index of -1 has to give the fallback too, rather than read outside the colours.
    for (int index : { 1, 6, 7, 8, -1, 40 })
        EXPECT_EQ(skinColor(index), kFallback) << index;
}

TEST(SkinManager, ColorElementAfterTheRoot)
{
    CSkinTestHome home(false);
    // Here Color stands beside the closed root instead of inside it, which is not well-formed XML,
    // and its entry is an "i" element rather than "c". The colour must be found all the same.
    home.Write("skin/default/skin.xml",
        "<?xml version=\"1.0\"?>\n<Skin/>\n<Color><i name=\"#StaticText\" value=\"#0A0B0C\"/></Color>\n");
    loadSkin();
    EXPECT_EQ(skinColor(0), QColor(10, 11, 12));
}

TEST(SkinManager, StyleSheetNamesAreReplacedWhole)
{
    CSkinTestHome home(false);
    home.Write("skin/default/skin.xml",
        SkinXml("<c name=\"#Back\" value=\"#000001\"/>\n<c name=\"#BackDark\" value=\"#000002\"/>\n"
                "<c name=\"#Text\" value=\"#000003\"/>\n"));
    loadSkin();
    // The names share the beginning "#Back". Replacing by plain substring would turn "#BackDark"
    // into "#000001Dark"; "#BackLight" is not in the skin and must stay untouched.
    QString sheet = QStringLiteral("a{color:#Back;background:#BackDark;border:#BackLight;x:#Text}"
                                   "b{image:url(@skinpath/icons/x.png)}");
    applySkinPath(sheet);
    EXPECT_EQ(sheet,
        QStringLiteral("a{color:#000001;background:#000002;border:#BackLight;x:#000003}"
                       "b{image:url(")
            + home.Path() + "/skin/default/icons/x.png)}");

    // style.ss is read as Latin-1 up to its first zero byte.
    home.Write("skin/default/style.ss", QByteArray("q{color:#Text;}\xE9", 17) + QByteArray(1, '\0') + "tail");
    // The literal holds 16 bytes, so a length of 17 takes in its terminating zero, and reading
    // ends there, before "tail". The byte 0xE9 alone is not valid UTF-8 and comes through only
    // when read as Latin-1. The names are already replaced in the returned sheet.
    EXPECT_EQ(skinStyleSheet(), QStringLiteral("q{color:#000003;}") + QChar(0xE9));
}

TEST(SkinManager, CompiledInIcons)
{
    CSkinTestHome home(false);
    EXPECT_FALSE(iconFromResources("cleartext.png").isNull());
    EXPECT_TRUE(iconFromResources("no-such-image.png").isNull());
    EXPECT_FALSE(emptyIcon().isNull());

    QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; clearing it makes a non-zero alpha proof that something
    // was drawn.
    target.fill(Qt::transparent);
    QPainter painter(&target);
    tintedIcon(
        iconFromResources("cleartext.png"), QRect(4, 4, 32, 32), &painter, QIcon::Disabled, 3, Qt::red, QPoint(0, 1));
    painter.end();
    EXPECT_GT(qAlpha(target.pixel(20, 20)), 0) << "the icon is drawn";
    const QRgb centre = target.pixel(20, 20);
    // Qt::red is passed in, so any of it reaching the pixel would make the red and green parts
    // differ.
    EXPECT_EQ(qRed(centre), qGreen(centre)) << "a disabled icon is grey";
}
