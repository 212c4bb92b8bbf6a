#include "CTestHost.h"
#include "platform/CXmlLoader.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>

namespace {

// depth nested elements, their ends too when closed.
QByteArray Nested(int depth, bool closed)
{
    QByteArray text = QByteArray("<a>").repeated(depth);
    if (closed)
        text += QByteArray("</a>").repeated(depth);
    return text;
}

// How deep the document's elements go, counted without recursion.
int Depth(const TiXmlDocument &document)
{
    int depth = 0;
    for (const TiXmlElement *e = document.RootElement(); e; e = e->FirstChildElement())
        ++depth;
    return depth;
}

std::string Printed(const TiXmlDocument &document)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

void WriteXml(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

const CXmlLoader::Form kForms[] = { CXmlLoader::Strict, CXmlLoader::TinyXmlWritten };

} // namespace

// TinyXML recurses once per level: 50,000 levels ended the program. Any
// depth past the bound is refused where it passes it, so the reading stops
// at the 129th element whatever follows, and TinyXML never sees the text.
TEST(XmlLoader, DeepDocumentsAreRefusedWhereTheyPassTheBound)
{
    for (const CXmlLoader::Form form : kForms) {
        for (const int depth : { 129, 1000, 50000, 1000000 }) {
            for (const bool closed : { false, true }) {
                SCOPED_TRACE(testing::Message() << "form " << form << ", depth " << depth << ", closed " << closed);
                TiXmlDocument document;
                QString error;
                EXPECT_FALSE(CXmlLoader::Parse(&document, Nested(depth, closed), form, &error));
                EXPECT_EQ(error.toStdString(), "line 1, column 385: elements are nested deeper than 128");
                EXPECT_EQ(document.FirstChild(), nullptr);
            }
        }
        TiXmlDocument document;
        ASSERT_TRUE(CXmlLoader::Parse(&document, Nested(128, true), form));
        EXPECT_EQ(Depth(document), 128);
    }
}

// TinyXML searches an element's attributes for every new one, so one tag of
// many attributes costs their square (and so does QXmlStreamReader).
TEST(XmlLoader, ElementsOfTooManyAttributesAreRefused)
{
    const auto tag = [](int count) {
        QByteArray text = "<r>\n<e";
        for (int i = 0; i < count; ++i)
            text += " a" + QByteArray::number(i) + "=\"\"";
        return text + "/></r>";
    };
    for (const int count : { 257, 100000 }) {
        TiXmlDocument document;
        QString error;
        EXPECT_FALSE(CXmlLoader::Parse(&document, tag(count), CXmlLoader::Strict, &error));
        EXPECT_EQ(error.toStdString(), "line 2, column 1: an element has more than 256 attributes");
    }
    TiXmlDocument document;
    ASSERT_TRUE(CXmlLoader::Parse(&document, tag(256), CXmlLoader::Strict));
    EXPECT_STREQ(document.RootElement()->FirstChildElement("e")->Attribute("a255"), "");
}

TEST(XmlLoader, StrictTakesOneWellFormedDocumentOnly)
{
    const struct
    {
        const char *what;
        QByteArray text;
        const char *error;
    } cases[] = {
        { "empty", "", "line 1, column 1: no element found" },
        { "not closed", "<r>\n<a></a>", "line 2, column 8: no element found" },
        { "ends crossed", "<r><a></r></a>", "line 1, column 9: mismatched tag" },
        { "a second root", "<r/>\n<r/>", "line 2, column 1: junk after document element" },
        { "a NUL", QByteArray("<r>", 3) + '\0' + "</r>", "line 1, column 4: not well-formed (invalid token)" },
        { "an undeclared entity", "<r>&nbsp;</r>", "line 1, column 4: undefined entity" },
        { "a control character", "<r a=\"&#x1;\"/>", "line 1, column 7: reference to invalid character number" },
        { "the declaration not first", "\n<?xml version=\"1.0\"?><r/>",
            "line 2, column 1: XML or text declaration not at start of entity" },
        // TinyXML would read the value on to the next double quote.
        { "a declaration's quotes crossed", "<?xml version=\"1.0' ?>\n<r a=\"\"/>",
            "line 1, column 15: a value of the XML declaration is not closed" },
        // TinyXML would end it at the entity's ">" and drop the rest quietly.
        { "a document type", "<!DOCTYPE r [<!ENTITY e \"<x/>\">]>\n<r>&e;</r>",
            "line 1, column 13: a document type declaration is not read" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlDocument document;
        QString error;
        EXPECT_FALSE(CXmlLoader::Parse(&document, c.text, CXmlLoader::Strict, &error));
        EXPECT_EQ(error.toStdString(), c.error);
        EXPECT_EQ(document.FirstChild(), nullptr);
    }
}

TEST(XmlLoader, OrdinaryDocumentsLoadAsTinyXmlReadsThem)
{
    const QByteArray answer = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                              "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                              "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><s:Body>"
                              "<tt:Name>A &amp; B &#x4e1c;</tt:Name><!-- note --><tt:Raw><![CDATA[<x>]]></tt:Raw>"
                              "</s:Body></s:Envelope>\r\n";
    const QByteArray cases[] = {
        answer,
        "\xef\xbb\xbf" + answer,
        // The declared encoding is not judged: the text is read as UTF-8.
        QByteArray(answer).replace("UTF-8", "GB2312"),
        QByteArray(answer).replace("\"1.0\" encoding=\"UTF-8\"", "'1.0'"),
        // Nor are its other values: TinyXML takes them as they stand.
        QByteArray(answer).replace("\"1.0\"", "\"1.0\xc3\" standalone='maybe'"),
    };
    for (const QByteArray &text : cases) {
        SCOPED_TRACE(text.constData());
        for (const CXmlLoader::Form form : kForms) {
            TiXmlDocument document;
            QString error;
            ASSERT_TRUE(CXmlLoader::Parse(&document, text, form, &error)) << error.toStdString();
            EXPECT_TRUE(error.isEmpty());
            const TiXmlElement *body = document.RootElement()->FirstChildElement("s:Body");
            ASSERT_NE(body, nullptr);
            EXPECT_STREQ(body->FirstChildElement("tt:Name")->GetText(), "A & B \u4e1c");
            EXPECT_STREQ(body->FirstChildElement("tt:Raw")->GetText(), "<x>");
        }
    }
    // Wide is no trouble, only deep.
    TiXmlDocument wide;
    ASSERT_TRUE(
        CXmlLoader::Parse(&wide, "<r>" + QByteArray("<a x=\"1\">t</a>").repeated(200000) + "</r>", CXmlLoader::Strict));
    int count = 0;
    for (const TiXmlElement *e = wide.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        ++count;
    EXPECT_EQ(count, 200000);
}

// What TinyXML reads otherwise than expat, or writes back in a form that
// does not load, is refused: a reference in the declaration (TinyXML
// replaced it, or on a broken one kept the declaration alone with no
// error), a NUL there (it ends TinyXML's text), a double quote or an empty
// version (written back as "version="1"0"" and as no version), a name that
// starts with ":" or "&" (to TinyXML a node it does not know), and a byte
// order mark where TinyXML, reading byte by byte, stops at it quietly; a
// character reference of the written form whose ";" is not straight after
// its digits: TinyXML reads on to the next ";" over tags, quotes, comments
// and CDATA and takes the digits before it (the markup between is lost, and
// what it saves does not load), or stops reading.
TEST(XmlLoader, WhatTinyXmlReadsOtherwiseIsRefused)
{
    const struct
    {
        const char *what;
        QByteArray text;
        CXmlLoader::Form form;
        TiXmlEncoding encoding;
        const char *error;
    } cases[] = {
        { "a broken character reference in the declaration", "<?xml version=\"1.0&#\"?>\n<r><a/></r>",
            CXmlLoader::Strict, TIXML_ENCODING_UTF8,
            "line 1, column 19: a reference in the XML declaration is not read" },
        { "an entity in the declaration", "<?xml version=\"1&lt;0\"?>\n<r/>", CXmlLoader::TinyXmlWritten,
            TIXML_ENCODING_UTF8, "line 1, column 17: a reference in the XML declaration is not read" },
        { "an unknown entity in the declaration", "<?xml version=\"1.0\" encoding='UTF-8&x;'?><r/>", CXmlLoader::Strict,
            TIXML_DEFAULT_ENCODING, "line 1, column 36: a reference in the XML declaration is not read" },
        { "a NUL in the declaration", QByteArray("<?xml version=\"1.0\0\"?>\n<r/>", 27), CXmlLoader::Strict,
            TIXML_ENCODING_UTF8, "line 1, column 19: a NUL in the XML declaration" },
        { "a double quote in the declaration", "<?xml version='1\"0'?>\n<r/>", CXmlLoader::TinyXmlWritten,
            TIXML_ENCODING_UTF8, "line 1, column 17: a double quote in a value of the XML declaration" },
        { "an empty version", "<?xml version=\"\" encoding=\"UTF-8\"?>\n<r/>", CXmlLoader::Strict, TIXML_ENCODING_UTF8,
            "line 1, column 15: the XML declaration's version is empty" },
        { "an element named from \":\"", "<:a><b/></:a>", CXmlLoader::Strict, TIXML_ENCODING_UTF8,
            "line 1, column 1: a name starts with \":\"" },
        { "an inner element named from \":\"", "<r>\n<:a/></r>", CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8,
            "line 2, column 1: a name starts with \":\"" },
        { "an attribute named from \":\"", "<r :a=\"1\"/>", CXmlLoader::Strict, TIXML_ENCODING_UTF8,
            "line 1, column 1: a name starts with \":\"" },
        { "an element named from \"&\"", "<&a><b/></&a>", CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8,
            "line 1, column 2: not well-formed (invalid token)" },
        { "a later element named from \"&\"", "<r/>\n<&a/>", CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8,
            "line 2, column 2: not well-formed (invalid token)" },
        { "a byte order mark after a declaration of another code page",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xef\xbb\xbf<r/>", CXmlLoader::TinyXmlWritten,
            TIXML_DEFAULT_ENCODING, "line 1, column 44: text outside the root element" },
        { "a byte order mark after a declaration, read byte by byte", "<?xml version=\"1.0\"?>\n\xef\xbb\xbf<r/>",
            CXmlLoader::TinyXmlWritten, TIXML_ENCODING_LEGACY, "line 2, column 1: text outside the root element" },
        { "a reference open across tags", "<r><a>&#</a><r><a>#;</a></r></r>", CXmlLoader::TinyXmlWritten,
            TIXML_ENCODING_UTF8, "line 1, column 7: a character reference does not end after its digits" },
        { "a hexadecimal one across tags", "<r>\n<a>&#x</a><a>x41;</a><b/></r>", CXmlLoader::TinyXmlWritten,
            TIXML_ENCODING_UTF8, "line 2, column 4: a character reference does not end after its digits" },
        { "one across quotes", "<r a=\"&#\" b=\"#;\"><c/></r>", CXmlLoader::TinyXmlWritten, TIXML_DEFAULT_ENCODING,
            "line 1, column 7: a character reference does not end after its digits" },
        { "one into a comment", "<r><a>&#<!-- #; --></a><b/></r>", CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8,
            "line 1, column 7: a character reference does not end after its digits" },
        { "one over a CDATA section", "<r><a>&#<![CDATA[<b/>]]>#;</a></r>", CXmlLoader::TinyXmlWritten,
            TIXML_ENCODING_UTF8, "line 1, column 7: a character reference does not end after its digits" },
        { "one over an instruction", "<r><a>&#<?pi 1?>5;</a><b/></r>", CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8,
            "line 1, column 7: a character reference does not end after its digits" },
        { "other characters among its digits", "<r a=\"&#1#2;\"/>", CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8,
            "line 1, column 7: a character reference does not end after its digits" },
        // References that name no character (TinyXML reads "x&#;y" as "x").
        { "one without digits", "<r><a>x&#;y</a><b/></r>", CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8,
            "line 1, column 8: a character reference names no character" },
        { "a hexadecimal one without digits", "<r a=\"&#x;\"/>", CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8,
            "line 1, column 7: a character reference names no character" },
        { "one of 0", "<r>\n<a>&#0;b</a></r>", CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8,
            "line 2, column 4: a character reference names no character" },
        { "a surrogate", "<r a=\"&#xD800;\"/>", CXmlLoader::TinyXmlWritten, TIXML_DEFAULT_ENCODING,
            "line 1, column 7: a character reference names no character" },
        { "a decimal surrogate", "<r a=\"&#57343;\"/>", CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8,
            "line 1, column 7: a character reference names no character" },
        { "a non-character", "<r a=\"&#xFFFF;\"/>", CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8,
            "line 1, column 7: a character reference names no character" },
        { "one past U+10FFFF", "<r a=\"&#x110000;\"/>", CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8,
            "line 1, column 7: a character reference names no character" },
        { "one of many digits", "<r a=\"&#99999999999999999999;\"/>", CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8,
            "line 1, column 7: a character reference names no character" },
        { "the same strictly", "<r><a>x&#;y</a></r>", CXmlLoader::Strict, TIXML_ENCODING_UTF8, nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlDocument document;
        QString error;
        EXPECT_FALSE(CXmlLoader::Parse(&document, c.text, c.form, &error, c.encoding));
        if (c.error)
            EXPECT_EQ(error.toStdString(), c.error);
        EXPECT_EQ(document.FirstChild(), nullptr);
    }
}

// Whatever loads prints to a text that loads again and prints the same, in
// the form it loaded in.
TEST(XmlLoader, WhatLoadsSavesToWhatLoadsAgain)
{
    const struct
    {
        QByteArray text;
        CXmlLoader::Form form;
        TiXmlEncoding encoding;
    } cases[] = {
        { "<?xml version='1.0' encoding='UTF-8' standalone='yes'?><r a=\"1\"><b/></r>", CXmlLoader::Strict,
            TIXML_ENCODING_UTF8 },
        { "<?xml version=\"1'0\" encoding=\"\"?><r><b/></r>", CXmlLoader::Strict, TIXML_ENCODING_UTF8 },
        { "<?xml version=\"1>0\"?><r><b/></r>", CXmlLoader::Strict, TIXML_ENCODING_UTF8 },
        { "<?xml encoding=\"UTF-8\" version=\"1.0\"?><r><b/></r>", CXmlLoader::Strict, TIXML_ENCODING_UTF8 },
        { "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xef\xbb\xbf<r><b/></r>", CXmlLoader::TinyXmlWritten,
            TIXML_ENCODING_UTF8 },
        { "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xef\xbb\xbf<r><b/></r>",
            CXmlLoader::TinyXmlWritten, TIXML_DEFAULT_ENCODING },
        { "<?xml version=\"1.0\"?><r a=\"&#x1;&amp;\"><_b/></r>\n<s/>", CXmlLoader::TinyXmlWritten,
            TIXML_DEFAULT_ENCODING },
        // References TinyXML reads as they stand, and "&#" where it reads none.
        { "<r a=\"&#65;&#x4a;&#x1;&#x10FFFF;\"><!-- &#</b> --><b><![CDATA[&#</b>]]>&#9;&lt&foo;&amp;#</b></r>",
            CXmlLoader::TinyXmlWritten, TIXML_ENCODING_UTF8 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.constData());
        TiXmlDocument document;
        QString error;
        ASSERT_TRUE(CXmlLoader::Parse(&document, c.text, c.form, &error, c.encoding)) << error.toStdString();
        ASSERT_NE(document.RootElement(), nullptr);
        EXPECT_STREQ(document.RootElement()->Value(), "r");
        EXPECT_NE(document.RootElement()->FirstChildElement(), nullptr);
        const std::string printed = Printed(document);
        TiXmlDocument again;
        ASSERT_TRUE(CXmlLoader::Parse(&again, QByteArray::fromStdString(printed), c.form, &error, c.encoding))
            << error.toStdString() << "\n"
            << printed;
        EXPECT_EQ(Printed(again), printed);
    }
}

// TinyXML steps over as many bytes as a sequence's first byte announces: a
// broken one would hide markup from the check, or the check's markup from
// TinyXML. Both read it as U+FFFD, unless TinyXML reads byte by byte.
TEST(XmlLoader, BrokenUtf8ReadsAsReplacementCharacters)
{
    const QByteArray text = "<r a=\"\xe4\">\xf0<!--" + QByteArray("<b>").repeated(300) + "--><c/></r>";
    for (const CXmlLoader::Form form : kForms) {
        TiXmlDocument document;
        QString error;
        ASSERT_TRUE(CXmlLoader::Parse(&document, text, form, &error)) << error.toStdString();
        const TiXmlElement *root = document.RootElement();
        EXPECT_STREQ(root->Attribute("a"), "\xef\xbf\xbd");
        EXPECT_STREQ(root->FirstChildElement()->Value(), "c");
        EXPECT_EQ(Depth(document), 2);
    }
    // A text of another code page that TinyXML reads byte by byte keeps its
    // bytes, for the reader to decode.
    const QByteArray latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + text;
    TiXmlDocument document;
    QString error;
    ASSERT_TRUE(CXmlLoader::Parse(&document, latin, CXmlLoader::TinyXmlWritten, &error, TIXML_DEFAULT_ENCODING))
        << error.toStdString();
    EXPECT_STREQ(document.RootElement()->Attribute("a"), "\xe4");
    EXPECT_STREQ(document.RootElement()->FirstChildElement()->Value(), "c");
    EXPECT_EQ(Depth(document), 2);

    // TinyXML takes any encoding name that starts as UTF-8's does for UTF-8:
    // a broken byte there would take the quote after it, and the comment's
    // elements would become the root's.
    const QByteArray hidden = "<r a=\"\xe0\"><c/><!-- \" " + Nested(1000, true) + " --></r>";
    for (const char *name : { "UTF-8", "utf-8-unchecked", "Utf8", "" }) {
        SCOPED_TRACE(name);
        const QByteArray declared = "<?xml version=\"1.0\" encoding=\"" + QByteArray(name) + "\"?>" + hidden;
        ASSERT_TRUE(CXmlLoader::Parse(&document, declared, CXmlLoader::TinyXmlWritten, &error, TIXML_DEFAULT_ENCODING))
            << error.toStdString();
        EXPECT_STREQ(document.RootElement()->Attribute("a"), "\xef\xbf\xbd");
        EXPECT_EQ(Depth(document), 2);
    }
}

// TinyXML reads "<?xml-stylesheet ...?>" as a declaration (written back as
// "<?xml ?>") and ends any other instruction at its first ">": the rest was
// read as text, or ended the document's reading with no error. Instructions
// are left out, so what loads prints to what loads again.
TEST(XmlLoader, ProcessingInstructionsAreLeftOut)
{
    const QByteArray cases[] = {
        "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>\n<r><c/></r>",
        "<?xml version=\"1.0\"?>\n<?pi a>b?>\n<r><c/></r>",
        "<r><?pi\n><a><a><a>?><c/></r>",
    };
    for (const QByteArray &text : cases) {
        SCOPED_TRACE(text.constData());
        TiXmlDocument document;
        QString error;
        ASSERT_TRUE(CXmlLoader::Parse(&document, text, CXmlLoader::Strict, &error)) << error.toStdString();
        const TiXmlElement *root = document.RootElement();
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(root->Value(), "r");
        ASSERT_NE(root->FirstChildElement(), nullptr);
        EXPECT_STREQ(root->FirstChildElement()->Value(), "c");
        EXPECT_EQ(root->FirstChildElement()->NextSiblingElement(), nullptr);
        const std::string printed = Printed(document);
        EXPECT_EQ(printed.find("<?xml "), printed.rfind("<?xml ")) << printed;
        EXPECT_EQ(printed.find("pi"), std::string::npos) << printed;
        TiXmlDocument again;
        ASSERT_TRUE(CXmlLoader::Parse(&again, QByteArray::fromStdString(printed), CXmlLoader::Strict, &error))
            << error.toStdString();
        EXPECT_EQ(Printed(again), printed);
    }
}

// What TinyXML writes and reads back loads as before in the written form:
// references XML does not allow, entities it does not know, blanks before
// the declaration, elements after the root. Its places count in the text as
// given.
TEST(XmlLoader, FilesTinyXmlWroteLoadAsBefore)
{
    TiXmlDocument written;
    auto *root = new TiXmlElement("r");
    root->SetAttribute("name",
        "A\x01"
        "B&nbsp;");
    written.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    written.LinkEndChild(root);
    const QByteArray text = "\n \xef\xbb\xbf\n" + QByteArray::fromStdString(Printed(written));

    TiXmlDocument strict;
    EXPECT_FALSE(CXmlLoader::Parse(&strict, text, CXmlLoader::Strict));
    TiXmlDocument document;
    QString error;
    ASSERT_TRUE(CXmlLoader::Parse(&document, text, CXmlLoader::TinyXmlWritten, &error)) << error.toStdString();
    EXPECT_STREQ(document.RootElement()->Attribute("name"),
        "A\x01"
        "B&nbsp;");

    // Further elements after the root, each bounded as the root is.
    const QByteArray roots = "<?xml version=\"1.0\"?>\n<Skin/>\n<Color><i name=\"a\"/></Color>\n";
    EXPECT_FALSE(CXmlLoader::Parse(&document, roots, CXmlLoader::Strict, &error));
    EXPECT_EQ(error.toStdString(), "line 3, column 1: junk after document element");
    ASSERT_TRUE(CXmlLoader::Parse(&document, roots, CXmlLoader::TinyXmlWritten, &error)) << error.toStdString();
    EXPECT_STREQ(document.RootElement()->NextSiblingElement("Color")->FirstChildElement("i")->Attribute("name"), "a");
    const struct
    {
        QByteArray text;
        const char *error;
    } later[] = {
        { "<a/>\n" + Nested(1000, true), "line 2, column 385: elements are nested deeper than 128" },
        { "<a/>\n<?xml version=\"1.0\"?><b/>", "line 2, column 1: an XML declaration after the root element" },
        { "<a/>\ntext<b/>", "line 2, column 1: text outside the root element" },
        { "<a/>\n<!DOCTYPE a><b/>", "line 2, column 3: not well-formed (invalid token)" },
    };
    for (const auto &c : later) {
        EXPECT_FALSE(CXmlLoader::Parse(&document, c.text, CXmlLoader::TinyXmlWritten, &error));
        EXPECT_EQ(error.toStdString(), c.error);
    }

    EXPECT_FALSE(CXmlLoader::Parse(&document, "\n\n  <r>", CXmlLoader::TinyXmlWritten, &error));
    EXPECT_EQ(error.toStdString(), "line 3, column 6: no element found");
    EXPECT_FALSE(CXmlLoader::Parse(&document, "\n<r>\n<a", CXmlLoader::TinyXmlWritten, &error));
    EXPECT_EQ(error.toStdString(), "line 3, column 3: no element found");
    EXPECT_FALSE(CXmlLoader::Parse(&document, "\n<!DOCTYPE r>\n<r/>", CXmlLoader::TinyXmlWritten, &error));
    EXPECT_EQ(error.toStdString(), "line 2, column 1: a document type declaration is not read");
    EXPECT_FALSE(CXmlLoader::Parse(&document, "<!-- none -->\n", CXmlLoader::TinyXmlWritten, &error));
    EXPECT_EQ(error.toStdString(), "line 2, column 1: no element found");

    // Many top-level elements are read in one pass, not one pass each.
    const int count = 500000;
    ASSERT_TRUE(CXmlLoader::Parse(&document, QByteArray("<a/>\n").repeated(count), CXmlLoader::TinyXmlWritten, &error))
        << error.toStdString();
    int read = 0;
    for (const TiXmlElement *e = document.RootElement(); e; e = e->NextSiblingElement())
        ++read;
    EXPECT_EQ(read, count);
}

TEST(XmlLoader, FilesAreReadAsTinyXmlReadsThemAndBounded)
{
    CTempHome home;
    const QString path = home.FilePath("a.xml");
    WriteXml(path, "<?xml version=\"1.0\"?>\r\n<r>\r\n<a>x\r\ny\ry</a></r>\r\n");
    TiXmlDocument document;
    QString error;
    ASSERT_TRUE(CXmlLoader::LoadFile(&document, path, CXmlLoader::Strict, &error)) << error.toStdString();
    EXPECT_EQ(QString::fromUtf8(document.Value()), path);
    EXPECT_STREQ(document.RootElement()->FirstChildElement("a")->GetText(), "x y y");

    EXPECT_FALSE(CXmlLoader::LoadFile(&document, home.FilePath("missing.xml"), CXmlLoader::Strict, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(document.FirstChild(), nullptr);

    // A file one byte too long: refused before it is read.
    QByteArray huge = "<r>" + QByteArray(CXmlLoader::kMaxBytes - 7, ' ') + "</r>";
    huge += ' ';
    WriteXml(path, huge);
    EXPECT_FALSE(CXmlLoader::LoadFile(&document, path, CXmlLoader::TinyXmlWritten, &error));
    EXPECT_EQ(error.toStdString(), "the file is longer than 33554432 bytes");
    EXPECT_FALSE(CXmlLoader::Parse(&document, huge, CXmlLoader::TinyXmlWritten, &error));
    EXPECT_EQ(error.toStdString(), "the document is longer than 33554432 bytes");
    huge.chop(1);
    WriteXml(path, huge);
    EXPECT_TRUE(CXmlLoader::LoadFile(&document, path, CXmlLoader::TinyXmlWritten, &error)) << error.toStdString();
}
