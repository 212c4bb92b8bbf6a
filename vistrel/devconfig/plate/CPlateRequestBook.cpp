#include "CPlateRequestBook.h"

#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "tesralink/TesraDeviceRecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using AnswerSignal = void (CGlobalLogic::*)(long device, int channel, int code, int result);

// The facade's answers by function code.
const struct
{
    CPlateRequestBook::Kind kind;
    AnswerSignal signal;
} kAnswers[] = {
    { CPlateRequestBook::Read, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLightControl },
    { CPlateRequestBook::Read, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLedSetConfig },
    { CPlateRequestBook::Read, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRRecognizeMode },
    { CPlateRequestBook::Read, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRBlackWhiteListMode },
    { CPlateRequestBook::Read, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRAutoControlGateConfig },
    { CPlateRequestBook::Read, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig },
    { CPlateRequestBook::Read, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLedShowConfig },
    { CPlateRequestBook::Read, &CGlobalLogic::updateGetDeviceConfigByFunction_LPREntryExitSetConfig },
    { CPlateRequestBook::Read, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRAreaSetConfig },
    { CPlateRequestBook::Write, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLightControl },
    { CPlateRequestBook::Write, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLedSetConfig },
    { CPlateRequestBook::Write, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRRecognizeMode },
    { CPlateRequestBook::Write, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRBlackWhiteListMode },
    { CPlateRequestBook::Write, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRAutoControlGateConfig },
    { CPlateRequestBook::Write, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLedShowConfig },
    { CPlateRequestBook::Write, &CGlobalLogic::updateSetDeviceConfigByFunction_LPREntryExitSetConfig },
    { CPlateRequestBook::Write, &CGlobalLogic::updateSetDeviceConfigByFunction_LPROpenGateConfig },
    { CPlateRequestBook::Write, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRAreaSetConfig },
};

} // namespace

// Shared with the book's answer connections, which outlive the page.
struct CPlateRequestBook::State
{
    struct Pending
    {
        Kind kind;
        long device;
        int channel; // as the answer names it
        int code;
        const void *copy;
    };

    std::unique_ptr<char[]> take(Kind kind, long device, int channel, int code)
    {
        const auto found = std::find_if(pending.begin(), pending.end(), [&](const Pending &p) {
            return p.kind == kind && p.device == device && p.channel == channel && p.code == code;
        });
        if (found == pending.end())
            return nullptr;
        const void *copy = found->copy;
        pending.erase(found);
        return book->takeBuffer(copy);
    }

    CLiveRequestBook *book = nullptr;
    // Oldest first: the library answers one device's requests in order.
    std::vector<Pending> pending;
    bool orphaned = false;
    bool listening = false;
};

CPlateRequestBook::CPlateRequestBook()
    : m_state(std::make_shared<State>())
{
    m_state->book = new CLiveRequestBook();
}

CPlateRequestBook::~CPlateRequestBook()
{
    m_state->orphaned = true;
    // Deletes the book now when nothing is out.
    m_state->book->orphan();
}

void CPlateRequestBook::listen(CGlobalLogic *facade)
{
    m_state->listening = true;
    // While the page lives it takes its own answers; these act only once it
    // has gone. Connected before the first request: an answer raised while
    // the page is being destroyed no longer reaches the page. The connections
    // hold the state, and go with the book or the facade.
    for (const auto &answer : kAnswers) {
        const Kind kind = answer.kind;
        QObject::connect(
            facade, answer.signal, m_state->book, [state = m_state, kind](long device, int channel, int code, int) {
                if (!state->orphaned)
                    return;
                state->take(kind, device, channel, code);
                if (state->pending.empty())
                    state->book->deleteLater();
            });
    }
}

int CPlateRequestBook::send(
    Kind kind, long device, int channel, int code, const void *record, int size, int length, int flag, const char *name)
{
    char *copy = m_state->book->addBuffer(size);
    std::memcpy(copy, record, size_t(size));
    m_state->pending.push_back(
        { kind, device, code == TESRA_FUNC_LIST_FILE ? length : channel, code, static_cast<const void *>(copy) });
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (!m_state->listening)
        listen(facade);
    const int result = kind == Read
        ? facade->getDeviceConfigByFunction(device, channel, code, copy, length, flag, name)
        : facade->setDeviceConfigByFunction(device, channel, code, copy, length, flag, name);
    if (result <= 0) {
        // Not sent: no answer will come for it.
        m_state->pending.pop_back();
        m_state->book->takeBuffer(copy);
    }
    return result;
}

std::unique_ptr<char[]> CPlateRequestBook::take(Kind kind, long device, int channel, int code)
{
    return m_state->take(kind, device, channel, code);
}
