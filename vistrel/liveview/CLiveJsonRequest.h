// One named JSON exchange of a live-view page with a device (configuration
// command 362): the request record the library reads, with the request text
// (256 bytes) and the answer buffer (65536 bytes) it points to.
//
// The library reads the record and fills the answer on its own thread after
// the call returned, so the object lives until the answer event has been
// handled; the sender keeps it (see CLiveRequestBook) and hands record()
// with sizeof(Record) to the facade.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class CLiveJsonRequest
{
public:
    // The library's layout of the record, packed: two pointers, three 32-bit
    // values and the name (84 bytes with 32-bit pointers, 92 with 64-bit ones).
#pragma pack(push, 1)
    struct Record
    {
        const char *Request;
        char *Answer;
        int32_t RequestLength;
        int32_t AnswerSize;
        int32_t CommandId;
        char Name[64];
    };
#pragma pack(pop)
    static_assert(sizeof(Record) == 2 * sizeof(void *) + 76, "JSON request record layout");

    static constexpr int kRequestSize = 256;
    static constexpr int kAnswerSize = 65536;

    // name is cut to 63 bytes; text to 255.
    CLiveJsonRequest(const char *name, int commandId, const QByteArray &text);
    ~CLiveJsonRequest();
    CLiveJsonRequest(const CLiveJsonRequest &) = delete;
    CLiveJsonRequest &operator=(const CLiveJsonRequest &) = delete;

    Record *record()
    {
        return &m_record;
    }
    static int recordSize()
    {
        return int(sizeof(Record));
    }
    QString name() const;
    QByteArray requestText() const;
    // The answer text up to its terminator (never past the buffer).
    QByteArray answerText() const;

private:
    Record m_record {};
    std::unique_ptr<char[]> m_request;
    std::unique_ptr<char[]> m_answer;
};
