// The data uploads a simulated device runs for its log-ins: while an upload
// of a name runs on a link, the results scripted for that name in the
// device's configuration are pushed to the link one by one on a timer. The
// device never pings or measures anything itself.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class CSimConnection;
class QTimer;

class CSimUploads : public QObject
{
public:
    // Completes one scripted result before it is sent (the ping address).
    using Complete = std::function<QJsonObject(const QString &name, QJsonObject result)>;

    CSimUploads(const QJsonObject &scripts, Complete complete, QObject *parent);
    ~CSimUploads() override;

    // A second start of a running upload starts its script over.
    void Start(CSimConnection *link, const QString &name);
    // False when no such upload ran.
    bool Stop(CSimConnection *link, const QString &name);
    void StopAll();
    int Running() const;

private:
    struct Run
    {
        QPointer<CSimConnection> link;
        QString name;
        int next = 0;
        QTimer *timer = nullptr;
    };

    void Send(Run &run);
    void Drop(Run *run);

    QJsonObject m_scripts;
    Complete m_complete;
    QList<Run *> m_runs;
};
