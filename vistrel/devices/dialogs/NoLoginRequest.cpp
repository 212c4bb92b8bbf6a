/*
 * Prepares, sends and finally frees the records of requests made without a log-in. A caller fills
 * a record with prepare(), attaches a buffer from newBuffer() as JsonText and passes it to send(),
 * which uses the installed sender or else the library. The record must outlive the call until its
 * answer; releaseAfterAnswer() takes over both allocations when the owner cannot wait.
 */
#include "NoLoginRequest.h"

#include "core/CGlobalLogic.h"
#include "core/RecordText.h"

#include <QObject>

#include <cstring>
#include <memory>

namespace NoLoginRequest {

namespace {

Sender &installedSender()
{
    // Constructed at first use and shared by setSender() and send(); an empty function means the
    // library is used.
    static Sender sender;
    return sender;
}

} // namespace

void setSender(Sender sender)
{
    installedSender() = std::move(sender);
}

int send(long device, int command, Tesra_ConfigWithoutLoginInfo *record)
{
    if (const Sender &sender = installedSender())
        return sender(device, command, record);
    CGlobalLogic *logic = CGlobalLogic::Instance();
    const int size = int(sizeof(Tesra_ConfigWithoutLoginInfo));
    return command == kReadCommand ? logic->getDeviceConfig(device, -1, command, record, size, -1)
                                   : logic->setDeviceConfig(device, -1, command, record, size);
}

void prepare(Tesra_ConfigWithoutLoginInfo &record, const QByteArray &address, int port, const char *name)
{
    // This also nulls JsonText without freeing it, so a buffer still attached must be released
    // beforehand.
    std::memset(&record, 0, sizeof record);
    RecordText::copy(record.IP, 33, address);
    record.Port = port;
    setName(record, name);
}

void setName(Tesra_ConfigWithoutLoginInfo &record, const char *name)
{
    // Only the name changes; address, port and JsonText stay for the next request of a chain.
    RecordText::copy(record.ConfigName, sizeof record.ConfigName, QByteArray(name));
}

QByteArray name(const Tesra_ConfigWithoutLoginInfo &record)
{
    return RecordText::bytes(record.ConfigName, sizeof record.ConfigName);
}

QByteArray jsonEscaped(const QByteArray &utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            static const char digits[] = "0123456789abcdef";
            out += "\\u00";
            out += digits[byte >> 4];
            out += digits[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

char *newBuffer(int size)
{
    return new char[static_cast<size_t>(size)]();
}

void releaseBuffer(char *buffer)
{
    delete[] buffer;
}

void releaseAfterAnswer(Tesra_ConfigWithoutLoginInfo *record, int command)
{
    CGlobalLogic *logic = CGlobalLogic::Instance();
    // Shared because the handler needs the connection's handle, which exists only after connect()
    // returns.
    auto connection = std::make_shared<QMetaObject::Connection>();
    const auto release = [record, connection]() {
        QObject::disconnect(*connection);
        releaseBuffer(record->JsonText);
        delete record;
    };
    // The logic object is the context, so the connection does not depend on the caller's lifetime.
    // An answer delivered before this call is missed.
    if (command == kReadCommand) {
        *connection = QObject::connect(logic, &CGlobalLogic::deviceConfigUpdated, logic,
            [record, release](long, int, int answered, const char *data, int, int) {
                if (answered == kReadCommand && data == reinterpret_cast<const char *>(record))
                    release();
            });
    } else {
        *connection
            = QObject::connect(logic, &CGlobalLogic::deviceConfigSaved, logic, [release](long, int, int answered, int) {
                  if (answered == kWriteCommand)
                      release();
              });
    }
}

} // namespace NoLoginRequest
