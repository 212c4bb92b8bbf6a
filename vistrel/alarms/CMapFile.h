// The operator's map document, map.xml in the user's folder, and the folder
// "maps" beside it that holds a copy of every map picture.
//
// The document is one TinyXML tree: MapInfo holds Maps (the top-level Map
// elements, each with its Camera and nested Map children) and NextMap, whose
// "id" the next new map takes. The map view and its scenes edit elements of
// the tree in place; whoever changed it calls save().
//
// Text attributes (name, image) are local 8-bit text; positions are ASCII.
// Map ids are plain decimal numbers; a new map takes NextMap only when it is
// one that no map holds, and a fresh number otherwise. A picture is only
// ever deleted through removePicture, which refuses anything that is not a
// regular file in the document's "maps" folder, since "image" is plain text
// in a file anyone can edit.
//
// A file is taken only when it is one whole XML document within the bounds
// of CXmlLoader (TinyXML alone would let a broken declaration swallow the
// maps after it, ignore text after the root, or recurse over a deep file
// until the stack ends); a refused file is left as it is and nothing is
// saved over it until a later load takes it. Processing instructions are
// left out of the document, so a save writes what the next load takes, and
// no edit nests elements deeper than a load takes.
//
// GUI thread only; nothing is locked.
#pragma once

#include <QPoint>
#include <QString>

#include <memory>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

class CMapFile
{
public:
    enum AddResult {
        Added = 0,
        NameExists, // "Map name is exist!"
        FileExists, // "File is Exist!"
        CopyFailed, // "FileName error, can not contain .[ ]%/\*?<>|"
        NotLoaded, // no document (the file did not parse)
        TooDeep // the map and its cameras would lie deeper than a load takes
    };

    // userFolder: data/users/<name> of the application folder.
    explicit CMapFile(const QString &userFolder);
    ~CMapFile();
    CMapFile(const CMapFile &) = delete;
    CMapFile &operator=(const CMapFile &) = delete;

    QString filePath() const { return m_filePath; }
    // The picture folder with a trailing "/".
    QString pictureFolder() const { return m_pictureFolder; }

    // Drops the document held so far; writes the skeleton when the file is
    // missing; parses the file. False (and no document) when the file cannot
    // be written, read or parsed whole; a refused file is left as it is. A
    // file that is not valid UTF-8 is read with U+FFFD for each broken
    // sequence. The declaration's values are not checked (the file is read
    // as UTF-8 whatever it says), only its form.
    bool load();
    bool isLoaded() const { return m_doc != nullptr; }
    // Why the last load refused the file that is there ("line 2, column 1:
    // ..."); empty after a load that took it, or when there was no file (the
    // user's folder does not exist).
    QString refusal() const { return m_refusal; }
    TiXmlDocument *document() const { return m_doc.get(); }
    // The Maps element; null without a document or when the file has none.
    TiXmlElement *mapsElement() const;
    // Writes the whole document back to the file it was loaded from; false
    // without a document (nothing loaded, or the file was refused).
    bool save() const;

    // Adds a map: refuses a name that a top-level map has, a copy that exists
    // or a copy that fails (also a name or picture extension with a control
    // character, which XML cannot carry); copies the picture (never
    // overwriting), links the new Map element under the map with id parentId
    // (at any depth) or under Maps when parentId is empty, advances NextMap
    // and saves. A file lacking MapInfo, Maps or NextMap gets them first (a
    // root of another name goes inside the new MapInfo). A map whose cameras
    // would lie deeper than a load takes is refused. *created receives the
    // new element (owned by the document) on success.
    AddResult addMap(const QString &parentId, const QString &picturePath, const QString &name, const QPoint &pos,
        TiXmlElement **created = nullptr);
    // The path the picture of a new map would be copied to: the picture
    // folder + name + the source path from its last "." on.
    QString copyPathFor(const QString &picturePath, const QString &name) const;

    // The Map element with that id at any depth below Maps, or null.
    TiXmlElement *findMap(const QString &id) const;

    // ---- helpers shared with the scenes
    // A "pos" text: split at the first ':', each half an unsigned decimal;
    // anything else (missing, empty, negative, not a number) reads as 0.
    static QPoint parsePos(const char *text);
    // Deletes the picture named by the element's "image" when it is a regular
    // file in the "maps" folder beside the element's document file; true when
    // a file was deleted.
    static bool removePicture(const TiXmlElement *element);
    // Whether levels more levels of elements below element stay within the
    // depth a load takes.
    static bool holdsBelow(const TiXmlElement *element, int levels);
    // Local 8-bit text of an attribute; empty when missing.
    static QString textAttribute(const TiXmlElement *element, const char *name);

private:
    TiXmlElement *ensureStructure();

    QString m_filePath;
    QString m_pictureFolder;
    std::unique_ptr<TiXmlDocument> m_doc;
    QString m_refusal;
};
