/*
 * Connects one receiver to many signals without a slot for each, and turns what arrives into text
 * that tests can compare. The constructor gives each signal a method index just past QObject's
 * own, Qt delivers an emission to qt_metacall() with that index, and the index finds the signal's
 * description in m_signals. describeArgument() then reads the untyped argument pointers by their
 * type names, and the result is appended to m_recorded. No lock guards that list, so it is to be
 * read and taken in the recorder's own thread, where waitForCount() also lets queued emissions in.
 */
#include "CSignalRecorder.h"

#include "tesralink/TesraLink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace {

// A name that fills its field may have no closing zero, so the length search stops at the field's
// size.
QString text(const char *field, size_t size)
{
    return QString::fromUtf8(field, int(qstrnlen(field, uint(size))));
}

} // namespace

QString describeArgument(const QMetaType &type, const void *value)
{
    const QByteArray name = type.name();
    if (name == "Tesra_DeviceInfo") {
        const auto *d = static_cast<const Tesra_DeviceInfo *>(value);
        return QStringLiteral("dev{%1,%2,%3,%4}")
            .arg(d->DeviceID)
            .arg(d->GroupID)
            .arg(text(d->Name, sizeof d->Name), text(d->Address, sizeof d->Address));
    }
    if (name == "Tesra_DeviceGroupInfo") {
        const auto *g = static_cast<const Tesra_DeviceGroupInfo *>(value);
        return QStringLiteral("group{%1,%2}").arg(g->ID).arg(text(g->Name, sizeof g->Name));
    }
    if (name == "Tesra_LanDeviceInfo") {
        const auto *l = static_cast<const Tesra_LanDeviceInfo *>(value);
        return QStringLiteral("lan{%1,%2,%3}")
            .arg(text(l->IP, sizeof l->IP), text(l->SerialNo, sizeof l->SerialNo))
            .arg(l->TcpPort);
    }
    if (name == "Tesra_LogInfo") {
        const auto *r = static_cast<const Tesra_LogInfo *>(value);
        // Each arg() fills the lowest-numbered marker still left, so the calls must keep the order
        // of the markers.
        return QStringLiteral("log{%1,%2,%3-%4-%5 %6:%7:%8,%9,%10,%11,%12,%13,%14}")
            .arg(r->LogType)
            .arg(r->SubType)
            .arg(r->Year)
            .arg(r->Month)
            .arg(r->Day)
            .arg(r->Hour)
            .arg(r->Minute)
            .arg(r->Second)
            .arg(r->DeviceID)
            .arg(r->Channel)
            .arg(text(r->DeviceName, sizeof r->DeviceName))
            .arg(r->State)
            .arg(text(r->Text, sizeof r->Text))
            .arg(r->Extra);
    }
    if (name == "Tesra_RecordInfo") {
        const auto *r = static_cast<const Tesra_RecordInfo *>(value);
        return QStringLiteral("rec{%1,%2,%3,%4,%5,%6}")
            .arg(r->DeviceID)
            .arg(r->Channel)
            .arg(r->RecordType)
            .arg(text(r->FileName, sizeof r->FileName))
            .arg(r->BeginTime)
            .arg(r->EndTime);
    }
    if (name == "Tesra_UserInfo") {
        const auto *u = static_cast<const Tesra_UserInfo *>(value);
        return QStringLiteral("user{%1,%2,%3,%4,%5}")
            .arg(u->ID)
            .arg(text(u->Name, sizeof u->Name))
            .arg(u->AccountType)
            .arg(u->Type)
            .arg(u->Right);
    }
    if (name == "QByteArray")
        return QString::fromLatin1(static_cast<const QByteArray *>(value)->toHex());
    if (name == "QString")
        return *static_cast<const QString *>(value);
    if (name == "bool")
        return *static_cast<const bool *>(value) ? QStringLiteral("true") : QStringLiteral("false");
    if (name == "int")
        return QString::number(*static_cast<const int *>(value));
    if (name == "long")
        return QString::number(*static_cast<const long *>(value));
    if (name == "ulong")
        return QString::number(*static_cast<const ulong *>(value));
    // Reached by pointer types that no name above matched. value points at the pointer, so its
    // bits are read as an integer: address 0x1f gives "ptr:1f".
    if (type.flags() & QMetaType::IsPointer)
        return QStringLiteral("ptr:") + QString::number(*static_cast<const quintptr *>(value), 16);
    // An unlisted type shows its name in place of a value, such as "?double".
    return QStringLiteral("?") + QString::fromLatin1(name);
}

CSignalRecorder::CSignalRecorder(QObject *sender)
{
    const QMetaObject *meta = sender->metaObject();
    const int base = QObject::staticMetaObject.methodCount();
    // Starting after QObject's own methods leaves out destroyed and objectNameChanged.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // A signal with default arguments has clones; the full one carries all.
        if (method.methodType() != QMetaMethod::Signal || (method.attributes() & QMetaMethod::Cloned))
            continue;
        // The index is taken before the append, so the first signal gets base + 0 and the next
        // base + 1, matching their places in m_signals. With null for the types, Qt works them out
        // from the signal when it queues an emission.
        QMetaObject::connect(sender, i, this, base + int(m_signals.size()), Qt::AutoConnection, nullptr);
        m_signals.append(method);
    }
}

int CSignalRecorder::qt_metacall(QMetaObject::Call call, int id, void **args)
{
    // QObject takes its own methods first and subtracts their count, so base + 2 comes back as 2.
    // A negative id was handled there.
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id < m_signals.size()) {
        const QMetaMethod &method = m_signals.at(id);
        RecordedSignal emission;
        emission.name = QString::fromLatin1(method.name());
        emission.thread = QThread::currentThread();
        // args[0] is the place for a return value, so parameter p is at args[p + 1].
        for (int p = 0; p < method.parameterCount(); ++p)
            emission.args.append(describeArgument(method.parameterMetaType(p), args[p + 1]));
        m_recorded.append(emission);
    }
    // Keeps the convention of qt_metacall(): with 3 signals, id 2 gives -1, meaning handled, and
    // id 3 gives 0, left for a subclass.
    return id - int(m_signals.size());
}

QList<RecordedSignal> CSignalRecorder::take()
{
    QList<RecordedSignal> recorded;
    recorded.swap(m_recorded);
    return recorded;
}

QList<RecordedSignal> CSignalRecorder::named(const QString &name) const
{
    QList<RecordedSignal> found;
    for (const RecordedSignal &emission : m_recorded) {
        if (emission.name == name)
            found.append(emission);
    }
    return found;
}

// Emissions already recorded count too, so count is the total since the last take(), not a number
// of new signals.
bool CSignalRecorder::waitForCount(int count, int ms)
{
    QDeadlineTimer deadline(ms);
    // processEvents() returns once nothing is pending, so the loop keeps asking until the count or
    // the deadline is reached.
    while (m_recorded.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_recorded.size() >= count;
}
