// Records every signal of one object in the recorder's thread: each signal is
// connected with an automatic connection, so a signal emitted on another
// thread arrives queued, with its arguments copied by Qt, as a page's slot
// would get it. Each emission is kept with its arguments described as text
// and the thread it was delivered on.
#pragma once

#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>

class QThread;

struct RecordedSignal
{
    QString name; // method name, e.g. "updateRealPlayStatus"
    QStringList args; // describeArgument of each argument
    QThread *thread = nullptr;

    QString text() const { return name + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')'); }
};

class CSignalRecorder : public QObject
{
public:
    explicit CSignalRecorder(QObject *sender);

    QList<RecordedSignal> take();
    const QList<RecordedSignal> &recorded() const { return m_recorded; }
    // Emissions named `name`, in order.
    QList<RecordedSignal> named(const QString &name) const;
    // Processes events until `count` signals have arrived or `ms` passed.
    bool waitForCount(int count, int ms = 5000);

    int qt_metacall(QMetaObject::Call call, int id, void **args) override;

private:
    QList<QMetaMethod> m_signals;
    QList<RecordedSignal> m_recorded;
};

// How the tests compare signal arguments: numbers and texts as they are,
// records by their telling fields, byte arrays as hexadecimal, pointers as
// "ptr:" and their address in hexadecimal.
QString describeArgument(const QMetaType &type, const void *value);
