/*
 * Shared groundwork for pages that talk to a device through CGlobalLogic: it keeps the device
 * number, the close flag and the book of request buffers, and it starts and stops uploads. A start
 * puts its record in the book and remembers the command; the handler connected in the constructor
 * takes the record out again when an answer with that command arrives.
 */
#include "CNetDetectBaseWidget.h"

#include "CUploadTokenRegistry.h"
#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "tesralink/TesraLinkDiagnostics.h"

#include <QCloseEvent>
#include <QMutexLocker>

#include <cstring>

namespace {

Tesra_UploadDataInfo uploadRecord(const char *name)
{
    Tesra_UploadDataInfo record {};
    record.Kind = 8;
    // The record starts zeroed and the copy stops one byte short, so a longer name is cut and
    // still ends in a zero byte.
    std::strncpy(record.Name, name, sizeof(record.Name) - 1);
    return record;
}

} // namespace

CNetDetectBaseWidget::CNetDetectBaseWidget(QWidget *parent)
    : QWidget(parent)
    , m_requests(new CLiveRequestBook)
{
    connect(CGlobalLogic::Instance(), &CGlobalLogic::deviceConfigUpdated, this,
        [this](long, int, int command, const char *record, int, int) {
            // Answers to other commands are left for the page's own handler, which takes its
            // buffers itself.
            if (m_uploadCommand != 0 && command == m_uploadCommand)
                m_requests->takeBuffer(record);
        });
}

CNetDetectBaseWidget::~CNetDetectBaseWidget()
{
    m_requests->orphan();
}

void CNetDetectBaseWidget::setDeviceID(long lDeviceID)
{
    m_lDeviceID = lDeviceID;
    initPage();
}

bool CNetDetectBaseWidget::isClosed()
{
    QMutexLocker locker(&m_mutex);
    return m_bClose;
}

void CNetDetectBaseWidget::closeEvent(QCloseEvent *event)
{
    {
        QMutexLocker locker(&m_mutex);
        m_bClose = true;
    }
    QWidget::closeEvent(event);
}

int CNetDetectBaseWidget::requestUploadStart(int command, const char *name, intptr_t token)
{
    Tesra_UploadDataInfo record = uploadRecord(name);
    record.Callback = &CUploadTokenRegistry::uploadCallback;
    record.User = token;
    const int size = int(sizeof(record));
    char *buffer = m_requests->addBuffer(size);
    std::memcpy(buffer, &record, sizeof(record));
    // Set before the call, so an answer delivered while it still runs already matches.
    m_uploadCommand = command;
    const int result = CGlobalLogic::Instance()->getDeviceConfig(m_lDeviceID, -1, command, buffer, size, -1);
    // Zero or less counts as not sent: the record is taken back here, not on an answer.
    if (result <= 0)
        m_requests->takeBuffer(buffer);
    return result;
}

int CNetDetectBaseWidget::requestUploadStop(int command, const char *name)
{
    const Tesra_UploadDataInfo record = uploadRecord(name);
    const int size = int(sizeof(record));
    char *copy = m_requests->addWrite(m_lDeviceID, -1, command, &record, size);
    const int result = CGlobalLogic::Instance()->setDeviceConfig(m_lDeviceID, -1, command, copy, size);
    if (result <= 0)
        m_requests->takeWrite(m_lDeviceID, -1, command);
    return result;
}
