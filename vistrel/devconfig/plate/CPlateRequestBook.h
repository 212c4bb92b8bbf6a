// The reads and writes a plate page sends by function code, on a request
// book (core/CLiveRequestBook.h). The library reads or fills a request's
// record on its own thread until the answer, and the answer names only the
// device, the channel and the code: so a record goes out as a copy the book
// holds, never as the page's own, and comes back to the page through take()
// on an answer to one of its own requests. A list request (code 7) is
// answered with its list sub-code in the channel's place.
//
// When the page goes with answers still due, the copies stay with the book,
// which the facade then holds: each is freed when its answer arrives, the
// rest with the facade (and with it the library). A write of function code
// 1 is never answered: its copies stay until then.
//
// GUI thread only.
#pragma once

#include <memory>

class CGlobalLogic;
class CLiveRequestBook;

class CPlateRequestBook
{
public:
    enum Kind { Read, Write };

    CPlateRequestBook();
    ~CPlateRequestBook();
    CPlateRequestBook(const CPlateRequestBook &) = delete;
    CPlateRequestBook &operator=(const CPlateRequestBook &) = delete;

    // Sends a copy of the `size` bytes of `record`; `length`, `flag` and
    // `name` go to the library as they are. The library's result: a request
    // it refused keeps no copy.
    int send(Kind kind, long device, int channel, int code, const void *record, int size, int length = 0, int flag = 0,
        const char *name = nullptr);
    template <typename Record> int read(long device, int channel, int code, const Record &record)
    {
        return send(Read, device, channel, code, &record, int(sizeof record));
    }
    template <typename Record> int write(long device, int channel, int code, const Record &record)
    {
        return send(Write, device, channel, code, &record, int(sizeof record));
    }

    // The copy of the oldest request of that kind, device, channel and code
    // still out, taken out of the book (a read's holds what the library
    // wrote); null when the page has none out: the answer is another's.
    std::unique_ptr<char[]> take(Kind kind, long device, int channel, int code);

private:
    struct State;

    void listen(CGlobalLogic *facade);

    std::shared_ptr<State> m_state;
};
