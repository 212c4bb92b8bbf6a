/*
 * Checks how CMapFile reads, changes and saves the map.xml of a user folder, and how it copies map
 * pictures into the "maps" folder beside it. Most tests write a document as raw bytes, load it,
 * add a map, and then compare the bytes on disk or read them back with a second CMapFile, so that
 * what is checked is the saved file and not the tree in memory. A map's id comes from the NextMap
 * element, which moves on with each successful add. Refused loads and adds must leave both the XML
 * and the picture folder as they were. The last test covers the parsing of a map's position text
 * by itself.
 */
#include "EmapTestSupport.h"
#include "alarms/CMapFile.h"
#include "alarms/CMapScene.h"

#include <QStringDecoder>

#include <tinyxml.h>

#include <functional>

namespace {

class MapFileTest : public EmapTest
{
protected:
    QString MapXml() const { return userFolder + QStringLiteral("/map.xml"); }
    // Ends with a separator so that a picture's file name can be appended directly.
    QString Maps() const { return userFolder + QStringLiteral("/maps/"); }
};

TEST_F(MapFileTest, FirstLoadWritesTheSkeleton)
{
    // EmapTest makes the user folder and its "maps" folder but no map.xml, so this load finds no
    // file and writes one. Only a missing file is filled in this way; one that exists but is empty
    // is refused, as a later test shows.
    CMapFile file(userFolder);
    ASSERT_TRUE(file.load());
    EXPECT_EQ(Read(MapXml()),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                   "<MapInfo>\n"
                   "    <Maps />\n"
                   "    <NextMap id=\"1\" />\n"
                   "</MapInfo>\n"));
    ASSERT_NE(file.mapsElement(), nullptr);
    EXPECT_EQ(file.mapsElement()->FirstChildElement(), nullptr);
}

TEST_F(MapFileTest, MissingUserFolderLoadsNothing)
{
    // The fixture creates only the "admin" folder. Without a user folder there is nowhere to write
    // a skeleton, so load() fails, and an add on a file that is not loaded answers NotLoaded.
    CMapFile file(home.Path() + QStringLiteral("/data/users/nobody"));
    EXPECT_FALSE(file.load());
    EXPECT_FALSE(file.isLoaded());
    EXPECT_EQ(file.addMap(QString(), Picture("a.png"), QStringLiteral("A"), QPoint()), CMapFile::NotLoaded);
}

TEST_F(MapFileTest, FirstMapIsCopiedUnderItsNameAndTakesNextMap)
{
    CMapFile file(userFolder);
    ASSERT_TRUE(file.load());
    // The name has two dots to show which part is kept: the copy is called after the map, with
    // only the text from the last dot on, so "plan.old.png" becomes "Floor.png".
    const QString source = Picture("pictures/plan.old.png");
    TiXmlElement *created = nullptr;
    ASSERT_EQ(file.addMap(QString(), source, QStringLiteral("Floor"), QPoint(0, 0), &created), CMapFile::Added);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(QFileInfo(Maps() + "Floor.png").isFile());
    // The picture is copied, not moved, so the user's own file must still be there.
    EXPECT_TRUE(QFileInfo(source).isFile());
    EXPECT_EQ(Read(MapXml()),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                   "<MapInfo>\n"
                   "    <Maps>\n"
                   "        <Map id=\"1\" pos=\"0:0\" name=\"Floor\" image=\"")
            + (Maps() + "Floor.png").toLocal8Bit()
            + QByteArray("\" />\n"
                         "    </Maps>\n"
                         "    <NextMap id=\"2\" />\n"
                         "</MapInfo>\n"));
}

TEST_F(MapFileTest, RemovedMapsDoNotGiveTheirIdsBack)
{
    CMapFile file(userFolder);
    ASSERT_TRUE(file.load());
    ASSERT_EQ(file.addMap(QString(), Picture("a.png"), QStringLiteral("A"), QPoint()), CMapFile::Added);
    ASSERT_EQ(file.addMap(QString(), Picture("b.png"), QStringLiteral("B"), QPoint()), CMapFile::Added);
    for (const char *id : { "1", "2" }) {
        CMapScene scene(nullptr, false);
        // The scene works on the element found in the file's own tree, so the removal reaches the
        // disk only with the file.save() that follows. The element must not be used after
        // removeMapElement(), so each id is looked up anew.
        scene.loadItems(file.findMap(QString::fromLatin1(id)));
        scene.removeMapElement();
        ASSERT_TRUE(file.save());
    }
    EXPECT_FALSE(QFile::exists(Maps() + "A.png"));
    EXPECT_FALSE(QFile::exists(Maps() + "B.png"));

    // Maps 1 and 2 are gone, so counting the maps that remain would give 1 again. A fresh object
    // has only the saved NextMap to go by, which still says 3.
    CMapFile again(userFolder);
    ASSERT_TRUE(again.load());
    TiXmlElement *created = nullptr;
    ASSERT_EQ(again.addMap(QString(), Picture("c.png"), QStringLiteral("C"), QPoint(), &created), CMapFile::Added);
    EXPECT_STREQ(created->Attribute("id"), "3");
    EXPECT_TRUE(Read(MapXml()).contains("<NextMap id=\"4\" />"));
}

TEST_F(MapFileTest, RefusedAddsChangeNothing)
{
    CMapFile file(userFolder);
    ASSERT_TRUE(file.load());
    ASSERT_EQ(file.addMap(QString(), Picture("floor.png"), QStringLiteral("Floor1"), QPoint()), CMapFile::Added);
    // A picture in the folder that no map in the XML uses. Adding "Taken" therefore passes the
    // name check and fails on the file, giving FileExists and not NameExists.
    Picture(Maps() + "Taken.jpg");
    // For "Floor1" both the name and the file Floor1.png are taken, and NameExists is the answer
    // expected, so the name is judged first. "pictures/nodot" exists but has no extension to give
    // the copy, and "missing.png" is never drawn.
    const struct
    {
        const char *path;
        const char *name;
        CMapFile::AddResult result;
    } cases[] = {
        { "other.png", "Floor1", CMapFile::NameExists },
        { "other.jpg", "Taken", CMapFile::FileExists },
        { "pictures/nodot", "Plain", CMapFile::CopyFailed },
        { "missing.png", "Missing", CMapFile::CopyFailed },
        // An extension with a separator would put the copy outside "maps".
        { "up.d/../x", "Up", CMapFile::CopyFailed },
    };
    Picture("other.png");
    Picture("other.jpg");
    Picture("pictures/nodot");
    // Taken after the first good add and after Taken.jpg is in place, so any later difference
    // comes from one of the refused adds.
    const QByteArray before = Read(MapXml());
    const QStringList picturesBefore = QDir(Maps()).entryList(QDir::Files);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = home.Path() + QLatin1Char('/') + QString::fromLatin1(c.path);
        EXPECT_EQ(file.addMap(QString(), source, QString::fromLatin1(c.name), QPoint()), c.result);
        EXPECT_EQ(Read(MapXml()), before);
        EXPECT_EQ(QDir(Maps()).entryList(QDir::Files), picturesBefore);
    }
}

TEST_F(MapFileTest, UnparseableFileStaysUntouched)
{
    // Ends in the middle of a tag. Writing a skeleton over it would destroy what could still be
    // mended by hand, so the bytes have to stay the same even after an add is tried.
    const QByteArray broken("<MapInfo><Maps><Map id=\"1\"");
    WriteFile(MapXml(), broken);
    CMapFile file(userFolder);
    EXPECT_FALSE(file.load());
    EXPECT_EQ(file.mapsElement(), nullptr);
    EXPECT_EQ(file.addMap(QString(), Picture("a.png"), QStringLiteral("A"), QPoint()), CMapFile::NotLoaded);
    EXPECT_EQ(Read(MapXml()), broken);
    EXPECT_TRUE(QDir(Maps()).entryList(QDir::Files).isEmpty());
}

// A document that does not parse whole is refused with its place and left as
// it is: nothing saved over it, no picture copied. TinyXML alone let a
// declaration whose quotes do not match swallow every map after it, and a
// save then wrote an empty file.
TEST_F(MapFileTest, FileThatDoesNotParseWholeIsRefusedAndKept)
{
    const QByteArray body = "<MapInfo>\n    <Maps>\n        <Map id=\"1\" pos=\"0:0\" name=\"Site\" image=\"\" />\n"
                            "    </Maps>\n    <NextMap id=\"2\" />\n</MapInfo>\n";
    const QByteArray whole = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n" + body;
    // Places count from 1 and name the character that is wrong. In the first case the declaration
    // has 29 characters before the apostrophe that opens the encoding, hence column 30. The text
    // with a NUL in the declaration is given its length, 24, because a QByteArray made from the
    // bare literal would end at the NUL.
    const struct
    {
        const char *what;
        QByteArray text;
        const char *place;
    } cases[] = {
        { "mismatched quotes", "<?xml version=\"1.0\" encoding='UTF-8\"?>\n" + body, "line 1, column 30" },
        { "mismatched quotes, an apostrophe later",
            "<?xml version=\"1.0\" encoding='UTF-8\"?>\n" + QByteArray(body).replace("Site", "Bob's"),
            "line 1, column 30" },
        { "no end of the declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"\n" + body, "line 2, column 1" },
        { "declaration not first", "\n" + whole, "line 2" },
        { "text after the root", whole + "left over", "line 8" },
        { "a second root", whole + "<MapInfo />\n", "line 8" },
        { "a NUL after the root", whole + QByteArray(1, '\0') + "<x/>", "line 8" },
        { "a document type", "<!DOCTYPE MapInfo [<!ENTITY x \"y\">]>\n" + body, "line 1" },
        { "an undeclared entity", QByteArray(whole).replace("Site", "S&nbsp;"), "line 4" },
        // TinyXML kept the declaration alone, or wrote it back in a form
        // that does not load.
        { "a broken reference in the declaration", "<?xml version=\"1.0&#\" ?>\n" + body, "line 1, column 19" },
        { "an entity in the declaration", "<?xml version=\"1&lt;0\" ?>\n" + body, "line 1, column 17" },
        { "a NUL in the declaration", QByteArray("<?xml version=\"1.0\0\" ?>\n", 24) + body, "line 1, column 19" },
        { "a double quote in the declaration", "<?xml version='1\"0' ?>\n" + body, "line 1, column 17" },
        { "an empty version", "<?xml version=\"\" encoding=\"UTF-8\" ?>\n" + body, "line 1, column 15" },
        { "a name TinyXML does not read", QByteArray(whole).replace("<Maps>", "<Maps><:x/>"), "line 3, column 11" },
        { "empty", "", "line 1" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(MapXml(), c.text);
        CMapFile file(userFolder);
        EXPECT_FALSE(file.load());
        EXPECT_FALSE(file.isLoaded());
        // Only the start of the message is compared, so an entry that names just a line leaves the
        // column open.
        EXPECT_TRUE(file.refusal().startsWith(QLatin1String(c.place))) << file.refusal().toStdString();
        // Saving has to fail as well, since a save from the tree of a refused file would replace
        // the user's maps.
        EXPECT_FALSE(file.save());
        EXPECT_EQ(file.addMap(QString(), Picture("a.png"), QStringLiteral("A"), QPoint()), CMapFile::NotLoaded);
        EXPECT_EQ(Read(MapXml()), c.text);
        EXPECT_TRUE(QDir(Maps()).entryList(QDir::Files).isEmpty());
    }
    // Cut anywhere before its root ends, a saved file is refused.
    const qsizetype rootEnd = whole.lastIndexOf('>') + 1;
    // rootEnd is just past the last ">", so the one byte left out of the loop is the final
    // newline, which a whole file may lack. A cut at 0 is an empty file, and that too is refused
    // and not replaced by a skeleton.
    for (qsizetype cut = 0; cut < rootEnd; ++cut) {
        WriteFile(MapXml(), whole.left(cut));
        CMapFile file(userFolder);
        EXPECT_FALSE(file.load()) << "cut at " << cut << ": " << whole.left(cut).constData();
        EXPECT_FALSE(file.refusal().isEmpty()) << cut;
        EXPECT_EQ(Read(MapXml()), whole.left(cut));
    }
    // A refused file that is mended loads again.
    WriteFile(MapXml(), whole);
    CMapFile file(userFolder);
    EXPECT_TRUE(file.load());
    EXPECT_TRUE(file.refusal().isEmpty());
    EXPECT_NE(file.findMap("1"), nullptr);
}

// Whole documents in the forms people and tools write are taken.
TEST_F(MapFileTest, WholeDocumentsInOtherFormsLoad)
{
    // The name holds an apostrophe, an entity and a numeric reference, so the comparison at the
    // end also shows that all three are decoded the same way in every form.
    const QByteArray body = "<MapInfo><Maps><Map id=\"1\" name=\"It's &amp; &#x4e1c;\" /></Maps></MapInfo>";
    // Between them the forms have no declaration, single quotes, a comment after the root, a byte
    // order mark with CRLF line ends, and an instruction before the root.
    const QByteArray cases[] = {
        body,
        "<?xml version='1.0' encoding='UTF-8'?>" + body,
        "<?xml version=\"1.0\"?>\n" + body + "\n<!-- kept -->\n\n",
        "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n" + body + "\r\n",
        // The values are not judged: the file is read as UTF-8 whatever they say.
        "<?xml version=\"1.1\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>" + body,
        "<!-- first -->\n<?xml-stylesheet href=\"m.css\"?>\n" + body,
    };
    for (const QByteArray &text : cases) {
        SCOPED_TRACE(text.constData());
        WriteFile(MapXml(), text);
        CMapFile file(userFolder);
        ASSERT_TRUE(file.load()) << file.refusal().toStdString();
        ASSERT_NE(file.findMap("1"), nullptr);
        EXPECT_EQ(CMapFile::textAttribute(file.findMap("1"), "name"), QStringLiteral("It's & \u4e1c"));
    }
}

// A name or picture extension with a control character is refused: TinyXML
// would write it as a reference that makes the next load refuse the file.
TEST_F(MapFileTest, NamesXmlCannotCarryAreRefused)
{
    CMapFile file(userFolder);
    ASSERT_TRUE(file.load());
    const QByteArray before = Read(MapXml());
    // Two control characters and half of a surrogate pair, none of which XML 1.0 allows in a
    // document.
    for (const QString &name : { QStringLiteral("A\x01"), QStringLiteral("B\x1f"), QString(QChar(0xd800)) }) {
        EXPECT_EQ(file.addMap(QString(), Picture("a.png"), name, QPoint()), CMapFile::CopyFailed);
    }
    // The name is good here. The extension matters because it becomes part of the path stored in
    // the image attribute.
    EXPECT_EQ(file.addMap(QString(), Picture(QStringLiteral("b.p\x02g")), QStringLiteral("B"), QPoint()),
        CMapFile::CopyFailed);
    EXPECT_EQ(Read(MapXml()), before);
    EXPECT_TRUE(QDir(Maps()).entryList(QDir::Files).isEmpty());
    // A tab is carried.
    ASSERT_EQ(file.addMap(QString(), Picture("c.png"), QStringLiteral("C\tD"), QPoint()), CMapFile::Added);
    CMapFile again(userFolder);
    ASSERT_TRUE(again.load()) << again.refusal().toStdString();
    EXPECT_EQ(CMapFile::textAttribute(again.findMap("1"), "name"), QStringLiteral("C\tD"));
}

TEST_F(MapFileTest, MissingPartsAreAddedBeforeAnAdd)
{
    // Each text lacks something an add needs or has a NextMap that cannot be used. In the first,
    // map 4 is nested in map 1, so looking only at the top level would give 2 where 5 is expected.
    // The root's name is not judged: "<Other />" gets its Maps and NextMap like "<MapInfo />"
    // does.
    const struct
    {
        const char *text;
        const char *newId;
        const char *next;
    } cases[] = {
        // No NextMap: the highest id at any depth + 1.
        { "<MapInfo><Maps><Map id=\"1\" name=\"A\"><Map id=\"4\" name=\"B\" /></Map></Maps></MapInfo>", "5", "6" },
        { "<MapInfo />", "1", "2" },
        { "<Other />", "1", "2" },
        // A NextMap naming a map that is there already.
        { "<MapInfo><Maps><Map id=\"2\" name=\"A\" /></Maps><NextMap id=\"2\" /></MapInfo>", "3", "4" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Every round adds a map called "New", and the picture copied in the round before would
        // make this add answer FileExists.
        QFile::remove(Maps() + "New.png");
        WriteFile(MapXml(), c.text);
        CMapFile file(userFolder);
        ASSERT_TRUE(file.load());
        TiXmlElement *created = nullptr;
        ASSERT_EQ(
            file.addMap(QString(), Picture("new.png"), QStringLiteral("New"), QPoint(), &created), CMapFile::Added);
        EXPECT_STREQ(created->Attribute("id"), c.newId);
        CMapFile reread(userFolder);
        ASSERT_TRUE(reread.load());
        ASSERT_NE(reread.mapsElement(), nullptr);
        ASSERT_NE(reread.findMap(QString::fromLatin1(c.newId)), nullptr);
        // NextMap stands beside Maps under the root, not inside it, so it is reached through the
        // parent.
        const TiXmlElement *next = reread.mapsElement()->Parent()->FirstChildElement("NextMap");
        ASSERT_NE(next, nullptr);
        EXPECT_STREQ(next->Attribute("id"), c.next);
    }
}

TEST_F(MapFileTest, SubSubMapIsWrittenAtItsDepth)
{
    CMapFile file(userFolder);
    ASSERT_TRUE(file.load());
    ASSERT_EQ(file.addMap(QString(), Picture("a.png"), QStringLiteral("Site"), QPoint()), CMapFile::Added);
    // The first argument is the id of the map to nest under; an empty string adds at the top
    // level. The ids follow from the order of the adds: Site is 1, Hall is 2 and Room is 3.
    ASSERT_EQ(file.addMap("1", Picture("b.png"), QStringLiteral("Hall"), QPoint(30, 40)), CMapFile::Added);
    ASSERT_EQ(file.addMap("2", Picture("c.bmp"), QStringLiteral("Room"), QPoint(5, 6)), CMapFile::Added);
    // No map has id 9. The add is refused before the picture is copied, and it uses up no id, so
    // NextMap below is 4 after three good adds.
    EXPECT_EQ(file.addMap("9", Picture("d.png"), QStringLiteral("Lost"), QPoint()), CMapFile::NotLoaded);
    EXPECT_FALSE(QFile::exists(Maps() + "Lost.png"));
    const QByteArray maps = Maps().toLocal8Bit();
    EXPECT_EQ(Read(MapXml()),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        "<MapInfo>\n"
        "    <Maps>\n"
        "        <Map id=\"1\" pos=\"0:0\" name=\"Site\" image=\""
            + maps
            + "Site.png\">\n"
              "            <Map id=\"2\" pos=\"30:40\" name=\"Hall\" image=\""
            + maps
            + "Hall.png\">\n"
              "                <Map id=\"3\" pos=\"5:6\" name=\"Room\" image=\""
            + maps
            + "Room.bmp\" />\n"
              "            </Map>\n"
              "        </Map>\n"
              "    </Maps>\n"
              "    <NextMap id=\"4\" />\n"
              "</MapInfo>\n");
}

TEST_F(MapFileTest, NonAsciiNamesRoundTrip)
{
    // Has letters outside ASCII and the characters XML must escape. The same text also names the
    // picture on disk, so the escaping must be undone when the image path is read, or the file
    // would not be found.
    const QString name = QStringLiteral("Étage 東 & <b>");
    {
        CMapFile file(userFolder);
        ASSERT_TRUE(file.load());
        ASSERT_EQ(file.addMap(QString(), Picture("plan.png"), name, QPoint()), CMapFile::Added);
    }
    // A second object, so the name is compared as read back from disk. The add at the end shows
    // that the check for a name in use works on the decoded text too.
    CMapFile file(userFolder);
    ASSERT_TRUE(file.load());
    const TiXmlElement *map = file.findMap("1");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(CMapFile::textAttribute(map, "name"), name);
    EXPECT_EQ(CMapFile::textAttribute(map, "image"), Maps() + name + ".png");
    EXPECT_TRUE(QFileInfo(CMapFile::textAttribute(map, "image")).isFile());
    EXPECT_EQ(file.addMap(QString(), Picture("again.png"), name, QPoint()), CMapFile::NameExists);
}

// The ids of every Map below Maps, depth first, with their parents' ids: the
// shape of the tree.
QStringList MapTree(const CMapFile &file)
{
    QStringList tree;
    // A std::function, because the lambda has to call itself for the maps inside a map. Each map
    // is listed before its children, and a file with no Maps element gives an empty list.
    std::function<void(const TiXmlElement *, const QString &)> walk = [&](const TiXmlElement *node,
                                                                          const QString &path) {
        for (const TiXmlElement *map = node->FirstChildElement("Map"); map; map = map->NextSiblingElement("Map")) {
            const QString here = path + QLatin1Char('/') + CMapFile::textAttribute(map, "id");
            tree.append(here);
            walk(map, here);
        }
    };
    if (const TiXmlElement *maps = file.mapsElement())
        walk(maps, QString());
    return tree;
}

// The broken bytes are the start of a longer sequence: 0xC3 announces two bytes, 0xE9 three and
// 0xF0 four. A reader that trusts the announced length takes the next characters as part of it,
// such as the closing quote or the "<" of the next map, and loses what follows.
TEST_F(MapFileTest, BrokenUtf8KeepsEveryMapThroughASave)
{
    // Each file holds maps 1 (with 2 inside) and 3, and one broken UTF-8 sequence.
    const struct
    {
        const char *where;
        QByteArray text;
        const char *nameOf2; // as read back
    } cases[] = {
        { "declaration version",
            "<?xml version=\"1.0\xc3\" ?>\n<MapInfo><Maps><Map id=\"1\" name=\"A\"><Map id=\"2\" name=\"B\" /></Map>"
            "<Map id=\"3\" name=\"C\" /></Maps><NextMap id=\"4\" /></MapInfo>\n",
            "B" },
        { "declaration standalone",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"\xe9\" ?>\n<MapInfo><Maps><Map id=\"1\" name=\"A\">"
            "<Map id=\"2\" name=\"B\" /></Map><Map id=\"3\" name=\"C\" /></Maps><NextMap id=\"4\" /></MapInfo>\n",
            "B" },
        { "a name",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo><Maps><Map id=\"1\" name=\"A\"><Map id=\"2\" "
            "name=\"\xc3\" /></Map><Map id=\"3\" name=\"C\" /></Maps><NextMap id=\"4\" /></MapInfo>\n",
            "\xef\xbf\xbd" },
        { "between maps",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo><Maps><Map id=\"1\" name=\"A\"><Map id=\"2\" "
            "name=\"B\" /></Map>\xf0\x9f<Map id=\"3\" name=\"C\" /></Maps><NextMap id=\"4\" /></MapInfo>\n",
            "B" },
    };
    // Map 3 comes after the broken bytes in all four files, so it would be among the maps lost if
    // reading went astray there.
    const QStringList shape { "/1", "/1/2", "/3" };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        WriteFile(MapXml(), c.text);
        {
            CMapFile file(userFolder);
            ASSERT_TRUE(file.load());
            EXPECT_EQ(MapTree(file), shape);
            ASSERT_NE(file.findMap("2"), nullptr);
            // In the third file the lone byte is the whole name and reads as U+FFFD, the
            // replacement character. In the others the damage is elsewhere and the name is still
            // "B".
            EXPECT_EQ(CMapFile::textAttribute(file.findMap("2"), "name"), QString::fromUtf8(c.nameOf2));
            ASSERT_TRUE(file.save());
        }
        const QByteArray saved = Read(MapXml());
        QStringDecoder utf8(QStringConverter::Utf8);
        utf8(saved);
        EXPECT_FALSE(utf8.hasError()) << saved.constData();
        CMapFile again(userFolder);
        ASSERT_TRUE(again.load());
        EXPECT_EQ(MapTree(again), shape);
        EXPECT_EQ(again.findMap("3") ? CMapFile::textAttribute(again.findMap("3"), "name") : QString(), "C");
    }
}

TEST_F(MapFileTest, NewMapIdsArePlainDecimalsInRange)
{
    // NextMap's id is used only if it is a plain positive decimal that no map has and whose
    // successor still fits in 64 bits. Otherwise the highest id plus one is taken, so "7abc"
    // beside map 1 gives 2. Ids compare as numbers and are written without leading zeros: "007"
    // gives 7, and "7" beside a map "007" gives 8. If the highest id plus one is out of range as
    // well, numbering starts again at 1, as in the last two rows.
    const struct
    {
        QByteArray next; // NextMap's id; empty: no NextMap
        const char *existing; // id of the map already there
        const char *newId;
        const char *nextAfter;
    } cases[] = {
        { "\xc3\xa9", "1", "2", "3" },
        { "\xe9", "1", "2", "3" },
        { "7abc", "1", "2", "3" },
        { "-5", "1", "2", "3" },
        { " 7", "1", "2", "3" },
        { "+7", "1", "2", "3" },
        { "0", "1", "2", "3" },
        { "007", "1", "7", "8" },
        // "7" is the map's "007".
        { "7", "007", "8", "9" },
        // Past what 64 bits hold, and the numbers whose next would overflow.
        { "99999999999999999999", "1", "2", "3" },
        { "9223372036854775807", "1", "2", "3" },
        { "9223372036854775806", "1", "9223372036854775806", "9223372036854775807" },
        { "", "9223372036854775807", "1", "2" },
        { "9223372036854775807", "9223372036854775806", "1", "2" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.next.constData());
        SCOPED_TRACE(c.existing);
        QFile::remove(Maps() + "New.png");
        // An empty "next" leaves out the NextMap element altogether, which is a different case
        // from one with an unusable id.
        WriteFile(MapXml(),
            QByteArray("<MapInfo><Maps><Map id=\"") + c.existing + "\" name=\"Old\" /></Maps>"
                + (c.next.isEmpty() ? QByteArray() : "<NextMap id=\"" + c.next + "\" />") + "</MapInfo>");
        CMapFile file(userFolder);
        ASSERT_TRUE(file.load());
        TiXmlElement *created = nullptr;
        ASSERT_EQ(
            file.addMap(QString(), Picture("new.png"), QStringLiteral("New"), QPoint(), &created), CMapFile::Added);
        EXPECT_STREQ(created->Attribute("id"), c.newId);
        CMapFile reread(userFolder);
        ASSERT_TRUE(reread.load());
        const TiXmlElement *found = reread.findMap(QString::fromLatin1(c.newId));
        ASSERT_NE(found, nullptr);
        // The id must lead to the new map and not to the old one, which would be found here if
        // both had ended up with the same number.
        EXPECT_EQ(CMapFile::textAttribute(found, "name"), "New");
        EXPECT_NE(reread.findMap(QString::fromLatin1(c.existing)), nullptr);
        const TiXmlElement *next = reread.mapsElement()->Parent()->FirstChildElement("NextMap");
        ASSERT_NE(next, nullptr);
        EXPECT_STREQ(next->Attribute("id"), c.nextAfter);
    }
}

// TinyXML read "<?xml-stylesheet ...?>" as a second declaration, written back
// as "<?xml ?>", which the next load refused; and it ended any other
// processing instruction at its first ">", reading the rest as text, or at
// the top of the file losing every map after it (an edit then saved the file
// without them). Instructions are left out: what loads saves to what loads
// again, with its maps.
TEST_F(MapFileTest, ProcessingInstructionsLeaveTheMapsAndSaveToWhatLoads)
{
    const QByteArray body = "<MapInfo>\n    <Maps>\n        <Map id=\"1\" pos=\"0:0\" name=\"Site\" image=\"\">\n"
                            "            <Map id=\"2\" pos=\"5:5\" name=\"Hall\" image=\"\" />\n        </Map>\n"
                            "    </Maps>\n    <NextMap id=\"3\" />\n</MapInfo>\n";
    // Kept apart from the body so that the check on the saved text can ask whether a case began
    // with it.
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    const struct
    {
        const char *what;
        QByteArray text;
    } cases[] = {
        { "a style sheet first", "<?xml-stylesheet type=\"text/xsl\" href=\"map.xsl\"?>\n" + body },
        { "a style sheet after the declaration", declaration + "<?xml-stylesheet href=\"map.css\"?>\n" + body },
        { "a \">\" in an instruction before the maps", declaration + "<?editor opened=\"a>b\"?>\n" + body },
        { "a \">\" in an instruction among the maps",
            declaration + QByteArray(body).replace("<Maps>", "<Maps><?pi x>y?>") },
    };
    // Gives each round its own name, New1 to New4. The pictures stay in the folder between rounds,
    // so a repeated name would be refused.
    int added = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(MapXml(), c.text);
        const QString name = QStringLiteral("New%1").arg(++added);
        {
            CMapFile file(userFolder);
            ASSERT_TRUE(file.load()) << file.refusal().toStdString();
            EXPECT_EQ(MapTree(file), QStringList({ "/1", "/1/2" }));
            ASSERT_EQ(file.addMap(QString(), Picture("a.png"), name, QPoint()), CMapFile::Added);
        }
        const QByteArray saved = Read(MapXml());
        // A declaration is kept if the file had one and not made up if it did not. The first case
        // has only the style sheet instruction, so its saved file must not begin with a
        // declaration.
        EXPECT_EQ(saved.startsWith("<?xml version=\"1.0\""), c.text.startsWith(declaration)) << saved.constData();
        CMapFile again(userFolder);
        ASSERT_TRUE(again.load()) << again.refusal().toStdString() << "\n" << saved.constData();
        // The new map takes the 3 from NextMap and goes to the top level. Maps 1 and 2 must have
        // kept their nesting through the save.
        EXPECT_EQ(MapTree(again), QStringList({ "/1", "/1/2", "/3" }));
        EXPECT_EQ(CMapFile::textAttribute(again.findMap("3"), "name"), name);
        // Saving again without a change must give the same bytes, so repeated edits do not slowly
        // alter the file.
        ASSERT_TRUE(again.save());
        EXPECT_EQ(Read(MapXml()), saved);
    }
}

// A file nested deeper than a load takes is refused as it is, however deep;
// and no add nests a map, or the cameras it will hold, deeper than that, so
// the file it saves still loads.
TEST_F(MapFileTest, NestingStaysWithinWhatALoadTakes)
{
    // MapInfo, Maps, then maps 1 to count each inside the one before.
    const auto nested = [](int count) {
        // MapInfo is at level 1 and Maps at level 2, so map n is at level n + 2.
        QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo><Maps>";
        for (int id = 1; id <= count; ++id)
            text += "<Map id=\"" + QByteArray::number(id) + "\" pos=\"0:0\" name=\"M\" image=\"\">";
        text += QByteArray("</Map>").repeated(count);
        return text + "</Maps><NextMap id=\"" + QByteArray::number(count + 1) + "\" /></MapInfo>\n";
    };
    // With 127 maps the innermost is at level 129, one more than is allowed. With 50000 the
    // refusal must come at the same place, which shows that reading stops at the first element
    // that is too deep and does not go down through the rest.
    for (const int count : { 127, 50000 }) {
        WriteFile(MapXml(), nested(count));
        CMapFile file(userFolder);
        EXPECT_FALSE(file.load());
        EXPECT_EQ(file.refusal().toStdString(), "line 2, column 5200: elements are nested deeper than 128");
        EXPECT_EQ(Read(MapXml()), nested(count));
    }

    // The deepest map at level 126: a map below it, at 127, has room for
    // its cameras; one below that would not.
    WriteFile(MapXml(), nested(124));
    CMapFile file(userFolder);
    ASSERT_TRUE(file.load()) << file.refusal().toStdString();
    TiXmlElement *deep = nullptr;
    // nested(124) leaves NextMap at 125, so the new map gets that id and serves as the parent for
    // the add that follows.
    ASSERT_EQ(file.addMap("124", Picture("a.png"), "Deep", QPoint(), &deep), CMapFile::Added);
    EXPECT_EQ(file.addMap("125", Picture("b.png"), "Deeper", QPoint()), CMapFile::TooDeep);
    EXPECT_FALSE(QFileInfo::exists(Maps() + "Deeper.png"));
    CMapFile again(userFolder);
    ASSERT_TRUE(again.load()) << again.refusal().toStdString();
    EXPECT_NE(again.findMap("125"), nullptr);
    EXPECT_EQ(again.findMap("126"), nullptr);
    // Map 125 is at level 127. One more level reaches the limit of 128, and two would pass it.
    EXPECT_TRUE(CMapFile::holdsBelow(again.findMap("125"), 1));
    EXPECT_FALSE(CMapFile::holdsBelow(again.findMap("125"), 2));
}

// Each half is read by itself, and one that is not an unsigned number in range becomes 0 without
// spoiling the other: "-5:7" gives (0, 7). The text is split at the first colon, so "1:2:3" leaves
// "2:3" as the second half, which is no number. With no colon the whole text serves as both
// halves, so "8" gives (8, 8).
TEST(MapPosition, ReadsUnsignedHalves)
{
    const struct
    {
        const char *text;
        QPoint expected;
    } cases[] = { { "12:34", { 12, 34 } }, { nullptr, { 0, 0 } }, { "abc", { 0, 0 } }, { "-5:7", { 0, 7 } },
        { "8", { 8, 8 } }, { ":9", { 0, 9 } }, { "1:2:3", { 1, 0 } }, { "99999999999:3", { 0, 3 } } };
    for (const auto &c : cases) {
        // One case has a null text, which must not be handed to the trace as a string.
        SCOPED_TRACE(c.text ? c.text : "(none)");
        EXPECT_EQ(CMapFile::parsePos(c.text), c.expected);
    }
}

} // namespace
