// The buffers a live page has handed to the library and not yet had back:
// JSON request records and read buffers by address, and write copies by
// device and channel (their answers carry no buffer). The library fills and
// reads them on its own thread until the answer event, so nothing here is
// freed before its answer has been taken.
//
// When the page goes while answers are still due, orphan() hands the book to
// the facade: it then frees each buffer when its answer arrives, and the
// rest when the facade (and with it the library) goes. The book listens for
// answers from its creation, so an answer raised while its owner is being
// destroyed still reaches it.
//
// GUI thread only.
#pragma once

#include <QObject>

#include <memory>
#include <unordered_map>
#include <vector>

class CGlobalLogic;
class CLiveJsonRequest;

class CLiveRequestBook : public QObject
{
    Q_OBJECT

public:
    explicit CLiveRequestBook(QObject *parent = nullptr);
    ~CLiveRequestBook() override;

    CLiveJsonRequest *addJson(std::unique_ptr<CLiveJsonRequest> request);
    // A zeroed buffer of `size` bytes.
    char *addBuffer(int size);
    // A copy of `size` bytes of `data` for a write of `command`, answered by
    // (device, channel, command).
    char *addWrite(long device, int channel, int command, const void *data, int size);
    // A read buffer made elsewhere (another thread's request) whose answer
    // is still due; freed like addBuffer's.
    void adoptBuffer(std::unique_ptr<char[]> buffer);
    // Whatever a request's record points into (its record, request text and
    // answer buffer), kept until an answer carries `record`.
    void adoptHeld(const void *record, std::shared_ptr<void> owner);
    std::shared_ptr<void> takeHeld(const void *record);

    // The entry of that address or key when this book has it, taken out
    // (the caller frees it); null otherwise. A write copy holds what the
    // library may have written back into it.
    std::unique_ptr<CLiveJsonRequest> takeJson(const void *record);
    std::unique_ptr<char[]> takeBuffer(const void *buffer);
    std::unique_ptr<char[]> takeWrite(long device, int channel, int command);

    int size() const;
    // Called by the owner's destructor; deletes the book when it is empty.
    void orphan();

private:
    static quint64 key(long device, int channel, int command);
    void listen(CGlobalLogic *facade);
    void deleteWhenEmpty();
    // Keeps an answered entry until control is back in the event loop: the
    // answer's other receivers may still read the record.
    void retire(std::shared_ptr<void> entry);

    bool m_orphaned = false;
    bool m_listening = false;

    std::unordered_map<const void *, std::unique_ptr<CLiveJsonRequest>> m_json;
    std::unordered_map<const void *, std::unique_ptr<char[]>> m_buffers;
    std::unordered_multimap<quint64, std::unique_ptr<char[]>> m_writes;
    std::unordered_map<const void *, std::shared_ptr<void>> m_held;
    std::vector<std::shared_ptr<void>> m_retired;
};
