// The scheme file: what a save writes, what a load reads back, the result
// codes of faulty files and the text operations, each case in its own
// temporary application folder.
#include "tvwall/CXmlDecoderPreProgramManager.h"
#include "ui/SkinTestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <tinyxml.h>

namespace {

// Each test works on one scheme file inside its own application folder. SetUp creates the folder
// but not the file, so a first load finds none. writeFile puts a prepared text there, readFile
// returns what a save wrote, and outline below turns it into lines that can be compared. names
// lists what a manager holds after a load.
class DecoderSchemeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = std::make_unique<CSkinTestHome>(false);
        QDir().mkpath(home->Path() + QStringLiteral("/data/users/admin"));
        // Kept as local 8-bit text because loadFile takes a char path; the helpers convert it back
        // the same way.
        path = (home->Path() + QStringLiteral("/data/users/admin/DecoderXml.xml")).toLocal8Bit();
    }

    void writeFile(const QByteArray &text)
    {
        QFile f(QString::fromLocal8Bit(path));
        // A failure leaves only this helper, and the test goes on with the file as it was.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QByteArray readFile() const
    {
        QFile f(QString::fromLocal8Bit(path));
        // A file that cannot be opened gives an empty array, which outline turns into an empty
        // list.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The names of the table's schemes in ascending id.
    static QStringList names(const CXmlDecoderPreProgramManager &m)
    {
        QStringList out;
        for (const auto &entry : m.programs())
            out << entry.second->name;
        return out;
    }

    // The scheme owns the window. The returned pointer stays valid when more windows are added,
    // because the list holds pointers and not the windows themselves.
    static DecoderWndInfo *addWnd(DecoderPreProgram *p, int devId, const QString &name, const QRect &rect)
    {
        auto wnd = std::make_unique<DecoderWndInfo>();
        wnd->devID = devId;
        wnd->name = name;
        wnd->rect = rect;
        p->windows.push_back(std::move(wnd));
        return p->windows.back().get();
    }

    std::unique_ptr<CSkinTestHome> home;
    QByteArray path;
};

// Element and attribute names with their values, in document order.
QStringList outline(const QByteArray &xml)
{
    TiXmlDocument doc;
    doc.Parse(xml.constData(), nullptr, TIXML_ENCODING_UTF8);
    QStringList out;
    // Not every text starts with a declaration, and an empty document has no first child at all.
    if (const TiXmlDeclaration *decl = doc.FirstChild() ? doc.FirstChild()->ToDeclaration() : nullptr)
        out << QStringLiteral("?xml %1 %2 [%3]").arg(decl->Version(), decl->Encoding(), decl->Standalone());
    const TiXmlElement *root = doc.RootElement();
    // Text without a root element gives just the declaration line, if there is one.
    if (!root)
        return out;
    out << QString::fromUtf8(root->Value());
    // Two levels are enough: schemes and the counter under the root, windows under a scheme.
    // Windows are indented by two spaces, so the outline also shows where an element is nested.
    // Attributes keep their order, so a change in the order of writing shows up too.
    for (const TiXmlElement *el = root->FirstChildElement(); el; el = el->NextSiblingElement()) {
        QString line = QString::fromUtf8(el->Value());
        for (const TiXmlAttribute *a = el->FirstAttribute(); a; a = a->Next())
            line += QStringLiteral(" %1=%2").arg(QString::fromUtf8(a->Name()), QString::fromUtf8(a->Value()));
        out << line;
        for (const TiXmlElement *w = el->FirstChildElement(); w; w = w->NextSiblingElement()) {
            QString wl = QStringLiteral("  ") + QString::fromUtf8(w->Value());
            for (const TiXmlAttribute *a = w->FirstAttribute(); a; a = a->Next())
                wl += QStringLiteral(" %1=%2").arg(QString::fromUtf8(a->Name()), QString::fromUtf8(a->Value()));
            out << wl;
        }
    }
    return out;
}

TEST_F(DecoderSchemeFileTest, HallSchemeWritesItsElementsInOrderAndReadsBack)
{
    {
        CXmlDecoderPreProgramManager m;
        // The missing file is reported, yet the path is remembered: saveFile below takes no
        // argument and writes to it.
        EXPECT_EQ(m.loadFile(path.constData()), -102); // first use: no file yet
        EXPECT_TRUE(m.programs().empty());
        DecoderPreProgram *hall = m.createProgram(QStringLiteral("Hall"));
        hall->used = true;
        // QRect counts its edges inclusively: right is 100 + 100 - 1 = 199 and bottom is 50 + 80 -
        // 1 = 129, the numbers expected in the file.
        addWnd(hall, 7, QStringLiteral("Dec1"), QRect(100, 50, 100, 80));
        ASSERT_EQ(m.saveFile(), 0);
    }
    EXPECT_EQ(outline(readFile()),
        QStringList({ QStringLiteral("?xml 1.0 UTF-8 []"), QStringLiteral("PPRPROGRAM"),
            QStringLiteral("PROGRAM id=1 name=Hall used=1"),
            QStringLiteral("  WND devID=7 name=Dec1 left=100 top=50 right=199 bottom=129"),
            QStringLiteral("GLOBAL index=2") }));

    // A second manager shares nothing with the first, so what it holds can only come from the
    // file.
    CXmlDecoderPreProgramManager again;
    ASSERT_EQ(again.loadFile(path.constData()), 0);
    DecoderPreProgram *hall = again.findProgramById(1);
    ASSERT_NE(hall, nullptr);
    EXPECT_TRUE(hall->used);
    ASSERT_EQ(hall->windows.size(), 1u);
    // The edges 100 to 199 and 50 to 129 must give back the width 100 and the height 80.
    EXPECT_EQ(hall->windows[0]->rect, QRect(100, 50, 100, 80));
    EXPECT_EQ(hall->windows[0]->devID, 7);
    // The counter in the file is the id the next scheme gets, not the last one used.
    EXPECT_EQ(again.nextId(), 2);
}

TEST_F(DecoderSchemeFileTest, RemovingTheOnlySchemeLeavesOnlyTheCounter)
{
    CXmlDecoderPreProgramManager m;
    // The result is ignored because there is no file yet; the call is needed to give the manager
    // its path.
    m.loadFile(path.constData());
    DecoderPreProgram *hall = m.createProgram(QStringLiteral("Hall"));
    ASSERT_EQ(m.saveFile(), 0);
    // An unknown id removes nothing and says so.
    EXPECT_FALSE(m.removeProgram(hall->id + 5));
    // Removing writes the file by itself: there is no saveFile before the outline is read.
    EXPECT_TRUE(m.removeProgram(hall->id));
    EXPECT_EQ(outline(readFile()),
        QStringList(
            { QStringLiteral("?xml 1.0 UTF-8 []"), QStringLiteral("PPRPROGRAM"), QStringLiteral("GLOBAL index=2") }));
    // Ids are not reused.
    EXPECT_EQ(m.createProgram(QStringLiteral("Hall"))->id, 2);
}

TEST_F(DecoderSchemeFileTest, CreateProgramMakesNamesUnique)
{
    CXmlDecoderPreProgramManager m;
    m.createProgram(QStringLiteral("Hall"));
    m.createProgram(QStringLiteral("Hall 1"));
    // "Hall" and "Hall 1" are both taken, so the number goes on to 2.
    DecoderPreProgram *third = m.createProgram(QStringLiteral("Hall"));
    EXPECT_EQ(third->name, QStringLiteral("Hall 2"));
    EXPECT_FALSE(third->used);
    EXPECT_EQ(third->id, 3);
    EXPECT_TRUE(m.hasProgramName(QStringLiteral("Hall 1")));
    // The comparison of names respects upper and lower case.
    EXPECT_FALSE(m.hasProgramName(QStringLiteral("hall")));
    EXPECT_EQ(m.findProgramByName(QStringLiteral("Hall 2")), third);
    EXPECT_EQ(m.findProgramById(99), nullptr);
}

TEST_F(DecoderSchemeFileTest, NegativeDeviceAndEmptyRectangleAreNotWritten)
{
    CXmlDecoderPreProgramManager m;
    m.loadFile(path.constData());
    DecoderPreProgram *p = m.createProgram(QStringLiteral("Hall"));
    // Only the device id rules this window out; its rectangle is good.
    addWnd(p, -3, QStringLiteral("Gone"), QRect(0, 0, 100, 80));
    // A default QRect is empty, with width and height 0.
    addWnd(p, 4, QStringLiteral("Unset"), QRect());
    // The edges written are left -10, top 0, right -10 + 20 - 1 = 9 and bottom 19. A negative edge
    // is a valid value, unlike a negative device id.
    addWnd(p, 5, QStringLiteral("Kept"), QRect(-10, 0, 20, 20));
    // Leaving windows out is not an error, so the save still answers 0.
    ASSERT_EQ(m.saveFile(), 0);
    CXmlDecoderPreProgramManager again;
    ASSERT_EQ(again.loadFile(path.constData()), 0);
    const DecoderPreProgram *back = again.findProgramById(p->id);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->windows.size(), 1u);
    EXPECT_EQ(back->windows[0]->name, QStringLiteral("Kept"));
    EXPECT_EQ(back->windows[0]->rect, QRect(-10, 0, 20, 20)); // negative edges read back unchanged
}

TEST_F(DecoderSchemeFileTest, LaterDuplicateIdWins)
{
    writeFile("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><PPRPROGRAM>"
              "<PROGRAM id=\"3\" name=\"First\" used=\"0\" />"
              "<PROGRAM id=\"3\" name=\"Second\" used=\"1\" />"
              "<GLOBAL index=\"4\" /></PPRPROGRAM>");
    CXmlDecoderPreProgramManager m;
    ASSERT_EQ(m.loadFile(path.constData()), 0);
    // The second element replaces the first under id 3, so the table holds one scheme and not two.
    EXPECT_EQ(names(m), QStringList({ QStringLiteral("Second") }));
    EXPECT_TRUE(m.findProgramById(3)->used);
}

// A faulty element keeps the schemes read before it and drops the rest.
TEST_F(DecoderSchemeFileTest, FaultyFilesKeepTheSchemesBeforeTheFault)
{
    // A sound scheme placed before the fault; it must survive unless the text cannot be parsed at
    // all.
    const QByteArray good = "<PROGRAM id=\"1\" name=\"Good\" used=\"1\"><WND devID=\"7\" name=\"D\" left=\"0\" "
                            "top=\"0\" right=\"99\" bottom=\"79\" /></PROGRAM>";
    // A sound scheme placed behind the fault; it must never be loaded.
    const QByteArray after = "<PROGRAM id=\"9\" name=\"After\" used=\"0\" />";
    struct Case
    {
        const char *what;
        QByteArray body;
        int result;
        QStringList loaded;
    };
    const QStringList onlyGood = { QStringLiteral("Good") };
    // The codes by cause: -102 for text that does not parse, -201 for a wrong root, -401 for a
    // missing id, used, edge or index, and -402 for a missing name or devID. A scheme with a
    // faulty window is dropped whole, so "X" never appears. The deeply nested text is refused as a
    // document, so even the good scheme before the fault is not loaded.
    const Case cases[] = {
        { "not XML", "<PPRPROGRAM><PROGRAM", -102, {} },
        { "nested past what a read takes",
            "<PPRPROGRAM>" + good + QByteArray("<PROGRAM>").repeated(100000) + "</PPRPROGRAM>", -102, {} },
        { "no root", "<OTHER />", -201, {} },
        { "program without id", "<PPRPROGRAM>" + good + "<PROGRAM name=\"X\" used=\"1\" />" + after + "</PPRPROGRAM>",
            -401, onlyGood },
        { "program without used", "<PPRPROGRAM>" + good + "<PROGRAM id=\"2\" name=\"X\" />" + after + "</PPRPROGRAM>",
            -401, onlyGood },
        { "window without an edge",
            "<PPRPROGRAM>" + good
                + "<PROGRAM id=\"2\" name=\"X\" used=\"0\"><WND devID=\"1\" name=\"D\" left=\"0\" top=\"0\" "
                  "right=\"9\" /></PROGRAM>"
                + after + "</PPRPROGRAM>",
            -401, onlyGood },
        { "global without index", "<PPRPROGRAM>" + good + "<GLOBAL /></PPRPROGRAM>", -401, onlyGood },
        { "program without name", "<PPRPROGRAM>" + good + "<PROGRAM id=\"2\" used=\"1\" />" + after + "</PPRPROGRAM>",
            -402, onlyGood },
        { "window without devID",
            "<PPRPROGRAM>" + good + "<PROGRAM id=\"2\" name=\"X\" used=\"0\"><WND name=\"D\" /></PROGRAM>" + after
                + "</PPRPROGRAM>",
            -402, onlyGood },
        { "window without name",
            "<PPRPROGRAM>" + good + "<PROGRAM id=\"2\" name=\"X\" used=\"0\"><WND devID=\"1\" /></PROGRAM>" + after
                + "</PPRPROGRAM>",
            -402, onlyGood },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>" + c.body);
        CXmlDecoderPreProgramManager m;
        // This scheme is gone even when the load fails, as the empty lists for -102 and -201 show.
        m.createProgram(QStringLiteral("Before load")); // a load replaces the table
        EXPECT_EQ(m.loadFile(path.constData()), c.result);
        EXPECT_EQ(names(m), c.loaded);
        // Text reading gives the same codes.
        CXmlDecoderPreProgramManager t;
        const QByteArray text = "<?xml version=\"1.0\" ?>" + c.body;
        EXPECT_EQ(t.loadFromText(text.constData()), c.result);
        EXPECT_EQ(names(t), c.loaded);
    }
    CXmlDecoderPreProgramManager m;
    EXPECT_EQ(m.loadFile(nullptr), -101);
    // The null path above was refused and never stored, so there is nowhere to save to.
    EXPECT_EQ(m.saveFile(), -101); // no path remembered
}

TEST_F(DecoderSchemeFileTest, TextOperationsReportTheirErrors)
{
    CXmlDecoderPreProgramManager m;
    EXPECT_EQ(m.loadFromText(nullptr), -101);
    EXPECT_EQ(m.lastError(), QStringLiteral("Invalid Param"));
    EXPECT_EQ(m.loadFromText("<PPRPROGRAM><PROGRAM"), -102);
    EXPECT_EQ(m.lastError(), QStringLiteral("Document Parse Data Failed, Maybe Invalid XML Format"));
    EXPECT_EQ(m.saveToText(nullptr, 100, 0), -101);
    EXPECT_EQ(m.lastError(), QStringLiteral("Invalid Param"));

    DecoderPreProgram *p = m.createProgram(QStringLiteral("Hall"));
    addWnd(p, 7, QStringLiteral("Dec1"), QRect(100, 50, 100, 80));
    // Far too short for the document. The failed call leaves an empty string, not the old content,
    // so a caller finds no half-written text.
    char small[16] = "untouched";
    EXPECT_EQ(m.saveToText(small, sizeof small, 0), -102);
    EXPECT_EQ(m.lastError(), QStringLiteral("Document to String Failed"));
    EXPECT_STREQ(small, "");

    char buffer[1024];
    ASSERT_EQ(m.saveToText(buffer, sizeof buffer, 0), 0);
    // Index 3 is the window, after the declaration, the root and the scheme. value() gives an
    // empty string when the list is shorter, so a failure shows as a difference.
    EXPECT_EQ(outline(QByteArray(buffer)).value(3),
        QStringLiteral("  WND devID=7 name=Dec1 left=100 top=50 right=199 bottom=129"));
    // Reading the text adds schemes to the table without clearing it.
    CXmlDecoderPreProgramManager other;
    other.createProgram(QStringLiteral("Mine")); // id 1, replaced by the text's id 1
    other.createProgram(QStringLiteral("Kept")); // id 2
    ASSERT_EQ(other.loadFromText(buffer), 0);
    // "Mine" had id 1 and gives way to "Hall"; id 2 is not in the text and stays.
    EXPECT_EQ(names(other), QStringList({ QStringLiteral("Hall"), QStringLiteral("Kept") }));
}

TEST_F(DecoderSchemeFileTest, Utf8NamesRoundTrip)
{
    const QString scheme = QStringLiteral("大厅 Süd");
    const QString decoder = QStringLiteral("解码器 1");
    {
        CXmlDecoderPreProgramManager m;
        m.loadFile(path.constData());
        addWnd(m.createProgram(scheme), 7, decoder, QRect(0, 0, 100, 80));
        ASSERT_EQ(m.saveFile(), 0);
    }
    // The name stands in the file as plain UTF-8 bytes, not as numeric character references.
    EXPECT_TRUE(readFile().contains(scheme.toUtf8()));
    CXmlDecoderPreProgramManager m;
    ASSERT_EQ(m.loadFile(path.constData()), 0);
    ASSERT_NE(m.findProgramByName(scheme), nullptr);
    EXPECT_EQ(m.findProgramByName(scheme)->windows.at(0)->name, decoder);
}

// A missing or low counter would make the next new scheme take a loaded id
// and replace that scheme; after a load the counter is above every id.
TEST_F(DecoderSchemeFileTest, CounterIsAboveEveryLoadedId)
{
    // The first text has no counter, the second one has 2 although id 4 is in use. Both must end
    // at 4 + 1 = 5.
    const QByteArray cases[] = {
        "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"1\" /><PROGRAM id=\"4\" name=\"B\" used=\"0\" /></PPRPROGRAM>",
        "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"1\" /><PROGRAM id=\"4\" name=\"B\" used=\"0\" />"
        "<GLOBAL index=\"2\" /></PPRPROGRAM>",
    };
    for (const QByteArray &body : cases) {
        SCOPED_TRACE(body.constData());
        // The text has no XML declaration, and the load accepts it without one.
        writeFile(body);
        CXmlDecoderPreProgramManager m;
        ASSERT_EQ(m.loadFile(path.constData()), 0);
        EXPECT_EQ(m.nextId(), 5);
        DecoderPreProgram *fresh = m.createProgram(QStringLiteral("New"));
        EXPECT_EQ(fresh->id, 5);
        // All three names are there, so the new scheme has replaced none of the loaded ones.
        EXPECT_EQ(names(m), QStringList({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("New") }));
    }
}

// A scheme with an empty name is dropped, but the schemes after it and the
// counter are still read, so the next save keeps them.
TEST_F(DecoderSchemeFileTest, EmptyNamedSchemeIsSkippedAndReadingGoesOn)
{
    writeFile("<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"1\" /><PROGRAM id=\"2\" name=\"\" used=\"0\" />"
              "<PROGRAM id=\"3\" name=\"C\" used=\"0\" /><GLOBAL index=\"7\" /></PPRPROGRAM>");
    {
        CXmlDecoderPreProgramManager m;
        ASSERT_EQ(m.loadFile(path.constData()), 0);
        EXPECT_EQ(names(m), QStringList({ QStringLiteral("A"), QStringLiteral("C") }));
        // The stored 7 is already above the highest id, 3, so it is taken as it is and not lowered
        // to 4.
        EXPECT_EQ(m.nextId(), 7);
        ASSERT_EQ(m.saveFile(), 0);
    }
    // Read again from the file, to show that the save kept the scheme behind the dropped one.
    CXmlDecoderPreProgramManager m;
    ASSERT_EQ(m.loadFile(path.constData()), 0);
    EXPECT_EQ(names(m), QStringList({ QStringLiteral("A"), QStringLiteral("C") }));
}

} // namespace
