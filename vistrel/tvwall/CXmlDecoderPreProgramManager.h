// The decoder TV-wall schemes of one user: named layouts of decoder tiles on
// the wall, kept in memory and in the user's DecoderXml.xml.
//
// File layout: root "PPRPROGRAM"; one "PROGRAM" (id, name, used) per scheme in
// ascending id, each holding one "WND" (devID, name, left, top, right,
// bottom) per decoder in placing order; last a "GLOBAL" whose "index" is the
// id the next new scheme receives. Rectangles keep inclusive right and bottom
// edges. Names are UTF-8, as the declaration says.
//
// Result codes: 0 success; -101 no path, text or buffer; -102 the file or
// text cannot be opened, parsed, printed or written; -201 no "PPRPROGRAM";
// -401 a "PROGRAM" without id or used, a "WND" without an edge, a "GLOBAL"
// without index; -402 a "PROGRAM" without name, a "WND" without devID or
// name. On an error the schemes read before the faulty one stay.
//
// GUI thread. The mutex guards the lookups, createProgram's insertion and
// removeProgram; it is not recursive.
#pragma once

#include <QMutex>
#include <QRect>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TiXmlDocument;

// One decoder on the wall.
struct DecoderWndInfo
{
    int32_t devID = 0;
    QString name;
    // Wall coordinates; right = left + width - 1, bottom = top + height - 1.
    QRect rect;
};

// One scheme: a named list of decoders on the wall, which it owns.
struct DecoderPreProgram
{
    int32_t id = 0;
    bool used = false;
    QString name;
    std::vector<std::unique_ptr<DecoderWndInfo>> windows;
};

class CXmlDecoderPreProgramManager
{
public:
    enum Result {
        ResultOk = 0,
        ResultNoInput = -101,
        ResultIoFailed = -102,
        ResultNoRoot = -201,
        ResultMissingValue = -401,
        ResultMissingName = -402
    };
    using ProgramTable = std::map<int32_t, std::unique_ptr<DecoderPreProgram>>;

    CXmlDecoderPreProgramManager();
    ~CXmlDecoderPreProgramManager();
    CXmlDecoderPreProgramManager(const CXmlDecoderPreProgramManager &) = delete;
    CXmlDecoderPreProgramManager &operator=(const CXmlDecoderPreProgramManager &) = delete;

    // Replaces the table with the file's schemes and remembers the path
    // (local 8-bit). A missing or malformed file leaves the table empty.
    int loadFile(const char *path);
    // Writes every scheme to the remembered path.
    int saveFile();
    // Adds the schemes of a NUL-terminated XML text to the table.
    int loadFromText(const char *text);
    // Prints the table into buffer (size bytes with the terminator). option
    // is the indentation in spaces; 0 prints the document on one line.
    int saveToText(char *buffer, int size, int option);
    // The text of the last failed text operation.
    QString lastError() const { return m_lastError; }

    // Deletes every scheme; the id counter keeps its value.
    void clearPrograms();
    const ProgramTable &programs() const { return m_programs; }
    int32_t nextId() const { return m_nextId; }

    bool hasProgramName(const QString &name);
    DecoderPreProgram *findProgramByName(const QString &name);
    DecoderPreProgram *findProgramById(int32_t id);
    // A new scheme with a unique name ("Hall", "Hall 1", ...) and a fresh id;
    // the file is not written.
    DecoderPreProgram *createProgram(const QString &name);
    // Deletes the scheme and writes the file; false for an unknown id.
    bool removeProgram(int32_t id);

private:
    int readDocument(TiXmlDocument &doc);
    void buildDocument(TiXmlDocument &doc) const;

    QMutex m_mutex;
    QByteArray m_path;
    ProgramTable m_programs;
    int32_t m_nextId = 1;
    QString m_lastError;
};
