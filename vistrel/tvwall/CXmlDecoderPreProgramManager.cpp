/*
 * Moves schemes between an id-ordered table and a TinyXML document. Both loaders share
 * readDocument and both writers share buildDocument, so a change of format touches just those two.
 * The table owns the schemes, so a pointer from a find function or createProgram lasts until its
 * scheme is removed, replaced by a load with the same id, or cleared. loadFile has to run before
 * saveFile, as it alone sets the path.
 */
#include "tvwall/CXmlDecoderPreProgramManager.h"

#include "platform/CWholeFile.h"
#include "platform/CXmlLoader.h"

#include <QFile>
#include <QMutexLocker>

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace {

// A decimal number taken modulo 2^32: optional blanks and sign, then digits
// up to the first other character; no digits give 0. Every value written as
// signed decimal reads back unchanged.
int32_t parseDecimal(const char *text)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    // Unsigned arithmetic wraps where a signed overflow would be undefined: "4294967297" gives 1.
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10u + uint32_t(*p - '0');
        ++p;
    }
    // Negating while unsigned also covers the lowest value: "-2147483648" reads back exactly,
    // though its positive half does not fit an int32_t.
    if (negative)
        value = 0u - value;
    return int32_t(value);
}

QString decodeName(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

CXmlDecoderPreProgramManager::CXmlDecoderPreProgramManager() = default;

CXmlDecoderPreProgramManager::~CXmlDecoderPreProgramManager()
{
    clearPrograms();
}

void CXmlDecoderPreProgramManager::clearPrograms()
{
    m_programs.clear();
}

// Adds to the table without clearing it. Missing attributes are errors, while a scheme with no
// "WND" is fine.
int CXmlDecoderPreProgramManager::readDocument(TiXmlDocument &doc)
{
    int result = ResultOk;
    TiXmlElement *root = doc.FirstChildElement("PPRPROGRAM");
    if (!root)
        return ResultNoRoot;

    bool sawProgram = false;
    for (TiXmlElement *el = root->FirstChildElement("PROGRAM"); el; el = el->NextSiblingElement("PROGRAM")) {
        sawProgram = true;
        const char *id = el->Attribute("id");
        if (!id) {
            result = ResultMissingValue;
            break;
        }
        const char *name = el->Attribute("name");
        if (!name) {
            result = ResultMissingName;
            break;
        }
        const char *used = el->Attribute("used");
        if (!used) {
            result = ResultMissingValue;
            break;
        }
        // A scheme without a name cannot be shown; it is dropped, and the
        // schemes after it are still read so that the next save keeps them.
        if (!*name)
            continue;

        // The scheme is built aside and enters the table only once all its windows are read, so a
        // fault in its third window leaves no half-read scheme behind.
        auto program = std::make_unique<DecoderPreProgram>();
        program->id = parseDecimal(id);
        program->used = parseDecimal(used) != 0;
        program->name = decodeName(name);
        for (TiXmlElement *w = el->FirstChildElement("WND"); w && result == ResultOk;
             w = w->NextSiblingElement("WND")) {
            const char *devId = w->Attribute("devID");
            const char *wndName = devId ? w->Attribute("name") : nullptr;
            if (!devId || !wndName) {
                result = ResultMissingName;
                break;
            }
            const char *edges[4]
                = { w->Attribute("left"), w->Attribute("top"), w->Attribute("right"), w->Attribute("bottom") };
            if (std::any_of(std::begin(edges), std::end(edges), [](const char *e) { return e == nullptr; })) {
                result = ResultMissingValue;
                break;
            }
            auto wnd = std::make_unique<DecoderWndInfo>();
            wnd->devID = parseDecimal(devId);
            wnd->name = decodeName(wndName);
            // Each setter moves one edge and leaves the others, so the stored numbers come back
            // unchanged; left 0 and right 99 make a width of 100.
            wnd->rect.setLeft(parseDecimal(edges[0]));
            wnd->rect.setTop(parseDecimal(edges[1]));
            wnd->rect.setRight(parseDecimal(edges[2]));
            wnd->rect.setBottom(parseDecimal(edges[3]));
            program->windows.push_back(std::move(wnd));
        }
        // The breaks above leave only the window loop; this one carries the stop out to the scheme
        // loop.
        if (result != ResultOk)
            break;
        // A repeated id replaces and frees the earlier scheme, including one that was in the table
        // before this load.
        m_programs[program->id] = std::move(program);
    }

    // Without any "PROGRAM" the "GLOBAL" element is not read and the counter keeps its value.
    if (result == ResultOk && sawProgram) {
        TiXmlElement *global = root->FirstChildElement("GLOBAL");
        if (!global) {
            m_nextId = 1;
        } else if (const char *index = global->Attribute("index")) {
            m_nextId = parseDecimal(index);
        } else {
            result = ResultMissingValue;
        }
    }
    // The counter stays above every id in the table whatever the file said,
    // so a new scheme never takes the id of a loaded one.
    if (!m_programs.empty()) {
        const int32_t highest = m_programs.rbegin()->first;
        // With ids 2 and 7 and an index of 3 the counter becomes 8. An id of INT32_MAX leaves it
        // alone, as adding one would overflow. This runs after an error too, for the schemes that
        // stayed.
        if (highest < INT32_MAX && m_nextId <= highest)
            m_nextId = highest + 1;
    }
    return result;
}

// LinkEndChild hands each new node to its parent, which deletes it, so nothing is freed here.
// SetAttribute copies its text, so the temporary UTF-8 arrays may end with the statement.
void CXmlDecoderPreProgramManager::buildDocument(TiXmlDocument &doc) const
{
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto *root = new TiXmlElement("PPRPROGRAM");
    doc.LinkEndChild(root);
    for (const auto &entry : m_programs) {
        const DecoderPreProgram &program = *entry.second;
        auto *el = new TiXmlElement("PROGRAM");
        el->SetAttribute("id", program.id);
        el->SetAttribute("name", program.name.toUtf8().constData());
        el->SetAttribute("used", program.used ? 1 : 0);
        for (const auto &wnd : program.windows) {
            // Such windows stay in the table but are not written, so a reload can show fewer. A
            // rectangle is empty when right is less than left or bottom less than top.
            if (wnd->devID < 0 || wnd->rect.isEmpty())
                continue;
            auto *w = new TiXmlElement("WND");
            w->SetAttribute("devID", wnd->devID);
            w->SetAttribute("name", wnd->name.toUtf8().constData());
            w->SetAttribute("left", wnd->rect.left());
            w->SetAttribute("top", wnd->rect.top());
            w->SetAttribute("right", wnd->rect.right());
            w->SetAttribute("bottom", wnd->rect.bottom());
            el->LinkEndChild(w);
        }
        root->LinkEndChild(el);
    }
    auto *global = new TiXmlElement("GLOBAL");
    global->SetAttribute("index", m_nextId);
    root->LinkEndChild(global);
}

int CXmlDecoderPreProgramManager::loadFile(const char *path)
{
    if (!path)
        return ResultNoInput;
    // The table is cleared and the path stored before the file is read, so after a failed load
    // saveFile still has a target. A null path returns earlier and changes nothing.
    clearPrograms();
    m_path = QByteArray(path);
    TiXmlDocument doc;
    if (!CXmlLoader::LoadFile(&doc, QFile::decodeName(m_path), CXmlLoader::TinyXmlWritten))
        return ResultIoFailed;
    return readDocument(doc);
}

// Takes no lock, because removeProgram calls it while holding the mutex.
int CXmlDecoderPreProgramManager::saveFile()
{
    if (m_path.isEmpty())
        return ResultNoInput;
    TiXmlDocument doc;
    buildDocument(doc);
    TiXmlPrinter printer;
    doc.Accept(&printer);
    const QByteArray text(printer.CStr(), static_cast<int>(printer.Size()));
    return CWholeFile::Save(QFile::decodeName(m_path), text) ? ResultOk : ResultIoFailed;
}

// The remembered path stays, so a later saveFile writes the merged table there. The codes from
// readDocument do not set lastError.
int CXmlDecoderPreProgramManager::loadFromText(const char *text)
{
    if (!text) {
        m_lastError = QStringLiteral("Invalid Param");
        return ResultNoInput;
    }
    TiXmlDocument doc;
    if (!CXmlLoader::Parse(&doc, QByteArray(text), CXmlLoader::TinyXmlWritten)) {
        m_lastError = QStringLiteral("Document Parse Data Failed, Maybe Invalid XML Format");
        return ResultIoFailed;
    }
    return readDocument(doc);
}

int CXmlDecoderPreProgramManager::saveToText(char *buffer, int size, int option)
{
    if (!buffer) {
        m_lastError = QStringLiteral("Invalid Param");
        return ResultNoInput;
    }
    // Terminated up front, so a failure below leaves an empty string.
    if (size > 0)
        buffer[0] = '\0';
    TiXmlDocument doc;
    buildDocument(doc);
    TiXmlPrinter printer;
    // A negative option acts like 0.
    if (option > 0)
        printer.SetIndent(std::string(size_t(option), ' ').c_str());
    else
        printer.SetStreamPrinting();
    doc.Accept(&printer);
    // The extra byte is the terminator: 500 bytes of text need a size of 501. A size of 0 or less
    // is tested first, since the cast would turn a negative one into a huge number.
    if (size <= 0 || printer.Size() + 1 > size_t(size)) {
        m_lastError = QStringLiteral("Document to String Failed");
        return ResultIoFailed;
    }
    std::memcpy(buffer, printer.CStr(), printer.Size() + 1);
    return ResultOk;
}

bool CXmlDecoderPreProgramManager::hasProgramName(const QString &name)
{
    return findProgramByName(name) != nullptr;
}

// Compares case-sensitively in ascending id, so if a file holds a name twice the lowest id wins.
// The lock ends on return and does not cover use of the pointer.
DecoderPreProgram *CXmlDecoderPreProgramManager::findProgramByName(const QString &name)
{
    QMutexLocker locker(&m_mutex);
    for (const auto &entry : m_programs) {
        if (entry.second->name == name)
            return entry.second.get();
    }
    return nullptr;
}

DecoderPreProgram *CXmlDecoderPreProgramManager::findProgramById(int32_t id)
{
    QMutexLocker locker(&m_mutex);
    auto it = m_programs.find(id);
    return it == m_programs.end() ? nullptr : it->second.get();
}

DecoderPreProgram *CXmlDecoderPreProgramManager::createProgram(const QString &name)
{
    QString candidate = name;
    // Runs before the mutex is taken, because hasProgramName locks it too and would deadlock. With
    // "Hall" and "Hall 1" taken, the result is "Hall 2".
    for (int n = 1; hasProgramName(candidate); ++n)
        candidate = QStringLiteral("%1 %2").arg(name).arg(n);

    auto program = std::make_unique<DecoderPreProgram>();
    program->name = candidate;
    QMutexLocker locker(&m_mutex);
    // Never hand out an id that is taken (a hand-edited file may hold one).
    while (m_programs.count(m_nextId) && m_nextId < INT32_MAX)
        ++m_nextId;
    program->id = m_nextId++;
    // Taken before the move, which leaves program null; the table owns the scheme from then on.
    DecoderPreProgram *raw = program.get();
    m_programs[raw->id] = std::move(program);
    return raw;
}

bool CXmlDecoderPreProgramManager::removeProgram(int32_t id)
{
    QMutexLocker locker(&m_mutex);
    auto it = m_programs.find(id);
    if (it == m_programs.end())
        return false;
    m_programs.erase(it);
    // The return value speaks of the table only; the result of the save is not part of it.
    saveFile();
    return true;
}
