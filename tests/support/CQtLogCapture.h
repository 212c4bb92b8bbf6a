// Qt's log lines while one is installed: the information lines and above,
// or every line that is written (debug lines that are on too), each passed on
// to the handler before it as well. One at a time.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>

class CQtLogCapture
{
public:
    explicit CQtLogCapture(bool debugToo = false)
        : m_debugToo(debugToo)
    {
        m_previous = qInstallMessageHandler(&CQtLogCapture::Handle);
        s_current.store(this);
    }
    ~CQtLogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current.store(nullptr);
    }
    CQtLogCapture(const CQtLogCapture &) = delete;
    CQtLogCapture &operator=(const CQtLogCapture &) = delete;

    QStringList Lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    // The lines holding every one of these texts.
    QStringList Matching(const QStringList &texts) const
    {
        QStringList found;
        for (const QString &line : Lines()) {
            bool all = true;
            for (const QString &text : texts)
                all = all && line.contains(text);
            if (all)
                found.append(line);
        }
        return found;
    }
    void Clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        CQtLogCapture *self = s_current.load();
        if (!self)
            return;
        if (type != QtDebugMsg || self->m_debugToo) {
            QMutexLocker lock(&self->m_mutex);
            self->m_lines.append(text);
        }
        if (self->m_previous)
            self->m_previous(type, context, text);
    }

    static inline std::atomic<CQtLogCapture *> s_current { nullptr };
    const bool m_debugToo;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
