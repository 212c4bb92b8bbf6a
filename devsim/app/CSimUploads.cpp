/*
 * Pushes scripted results over open links, with one Run and one timer for each pair of link and
 * upload name. Start creates the Run, each tick calls Send for the next result, and Stop, StopAll
 * or a closed link ends it through Drop. The list m_runs owns the Runs, so a Run that Drop deletes
 * must also leave the list.
 */
#include "CSimUploads.h"

#include "CSimConnection.h"
#include "CWireWriter.h"
#include "WireProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

CSimUploads::CSimUploads(const QJsonObject &scripts, Complete complete, QObject *parent)
    : QObject(parent)
    , m_scripts(scripts)
    , m_complete(std::move(complete))
{ }

CSimUploads::~CSimUploads()
{
    // The timers go with their parent.
    for (Run *run : m_runs)
        delete run;
}

void CSimUploads::Start(CSimConnection *link, const QString &name)
{
    Stop(link, name);
    const QJsonObject script = m_scripts.value(name).toObject();
    auto *run = new Run;
    run->link = link;
    run->name = name;
    run->timer = new QTimer(this);
    // At least 1 ms, because an interval of 0 would fire on every pass of the event loop.
    run->timer->setInterval(std::max(1, script.value("everyMs").toInt(100)));
    connect(run->timer, &QTimer::timeout, this, [this, run] { Send(*run); });
    m_runs.append(run);
    run->timer->start();
}

bool CSimUploads::Stop(CSimConnection *link, const QString &name)
{
    for (int i = 0; i < m_runs.size(); ++i) {
        Run *run = m_runs[i];
        if (run->link == link && run->name == name) {
            m_runs.removeAt(i);
            Drop(run);
            return true;
        }
    }
    return false;
}

void CSimUploads::StopAll()
{
    for (Run *run : m_runs)
        Drop(run);
    m_runs.clear();
}

int CSimUploads::Running() const
{
    return int(m_runs.size());
}

void CSimUploads::Drop(Run *run)
{
    // The timer may be the sender of the running slot: it goes later.
    run->timer->stop();
    run->timer->deleteLater();
    delete run;
}

void CSimUploads::Send(Run &run)
{
    const QJsonObject script = m_scripts.value(run.name).toObject();
    const QJsonArray results = script.value("results").toArray();
    // The QPointer turns null when the connection is destroyed. Drop deletes the object behind
    // run, so nothing may use run after it.
    if (!run.link || !run.link->IsOpen()) {
        m_runs.removeOne(&run);
        Drop(&run);
        return;
    }
    if (run.next >= results.size()) {
        // A finished script only stops its timer: the Run stays listed, so Running still counts it
        // and a later Stop returns true. An empty list ends here even with "repeat", as there is
        // no result to go back to.
        if (!script.value("repeat").toBool(false) || results.isEmpty()) {
            run.timer->stop();
            return;
        }
        run.next = 0;
    }
    QJsonObject result = results.at(run.next++).toObject();
    if (m_complete)
        result = m_complete(run.name, result);
    CWireWriter push;
    push.PutText(run.name.toStdString()).PutText(QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString());
    run.link->Send(wire::MsgUpload, wire::FlagPush, 0, push.Data());
}
