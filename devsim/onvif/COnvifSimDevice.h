// One simulated ONVIF device, a camera or (device kind 3) a recorder of
// network cameras: SOAP 1.2 over a small HTTP server of its own on the
// device's address (device, media, device IO, PTZ, event and, for recorders,
// receiver services), WS-Security digests checked on every request but the
// few that ONVIF answers before log-in, pull-point subscriptions for alarms
// (with the faults of a camera's event service on command), the
// WS-Discovery answer, and RTSP from COnvifRtspServer. Every byte it receives
// (HTTP, and the RTSP requests) is kept for tests, up to kMaxTapBytes.
#pragma once

#include "CDevsimConfig.h"
#include "CSimClock.h"
#include "CSimJournal.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

class COnvifAuth;
class COnvifRtspServer;
class CSimFaults;
class QTcpServer;
class QTcpSocket;
class QTimer;
class TiXmlElement;

class COnvifSimDevice : public QObject
{
public:
    static constexpr qsizetype kMaxTapBytes = 8 * 1024 * 1024;
    static constexpr qsizetype kMaxRequestBytes = 1024 * 1024;

    COnvifSimDevice(int index, const SimDeviceConfig &config, bool verbose, QObject *parent);
    ~COnvifSimDevice() override;

    bool Start(QString &error);
    void Stop();

    int Index() const { return m_index; }
    const SimDeviceConfig &Config() const { return m_config; }
    QString Address() const { return m_config.address; }
    quint16 Port() const { return m_port; }
    bool Online() const { return m_server != nullptr; }
    bool Matches(const QString &id) const;
    QJsonObject Describe() const;

    // Control commands this device answers (alarm, events, answers, drop,
    // restore, reboot, received, clear, ptz, tap, time, streamuri,
    // transports, cutlive, slowlive, restorelive); nothing for others.
    std::optional<QJsonObject> Control(const QString &command, const QJsonObject &request);

    // The ProbeMatches datagram answering a WS-Discovery probe; empty when
    // the datagram is no probe or the device is off the network.
    QByteArray AnswerProbe(const QByteArray &datagram) const;

private:
    struct Subscription
    {
        std::deque<QByteArray> messages; // NotificationMessage elements
        QDateTime expires; // device UTC
        QPointer<QTcpSocket> waiting; // a pull held open until a message or its time-out
        QTimer *timer = nullptr;
        QDeadlineTimer lapses { QDeadlineTimer::Forever }; // with a grant set: when it is forgotten
    };
    // A PTZ head's place (pan and tilt -1..1, zoom 0..1) and the continuous
    // move it is making, if any.
    struct PtzMotion
    {
        double pan = 0;
        double tilt = 0;
        double zoom = 0;
        double panSpeed = 0;
        double tiltSpeed = 0;
        double zoomSpeed = 0;
        QDateTime since; // device UTC of the last change
    };
    // A preset: its name and the place the head was in when it was set.
    struct Preset
    {
        QString name;
        double pan = 0;
        double tilt = 0;
        double zoom = 0;
    };
    struct Answer
    {
        int status = 200;
        QByteArray body; // the Body's content
        bool rebootAfter = false;
        bool close = false; // no answer: the connection is closed
    };

    void OnNewConnection();
    void OnReadyRead(QTcpSocket *socket);
    void Tap(const QByteArray &bytes);
    void HandleRequest(QTcpSocket *socket, const QByteArray &path, const QByteArray &body);
    // GET: the JPEG of a snapshot address behind HTTP Digest (401 with a
    // challenge first); 404 for any other address.
    void ServeGet(QTcpSocket *socket, const QByteArray &path, const QByteArray &authorization);
    void Send(QTcpSocket *socket, const Answer &answer);
    Answer Dispatch(QTcpSocket *socket, const QByteArray &path, const QString &operation, const TiXmlElement *request,
        const QString &user, bool &held);
    static Answer Fault(const char *code, const char *subcode, const QString &reason, int status = 400);

    Answer DeviceInformation() const;
    Answer Capabilities() const;
    Answer Services(const TiXmlElement *request) const;
    // The capabilities element of the service at a path, with the prefix of
    // its namespace; empty for no such service.
    QByteArray ServiceCapabilities(const QByteArray &path) const;
    Answer SnapshotUri(const TiXmlElement *request) const;
    Answer PtzNodes(const TiXmlElement *request) const;
    Answer PtzStatus(const TiXmlElement *request);
    Answer EventProperties() const;
    Answer Scopes() const;
    Answer DateAndTime() const;
    Answer SetDateAndTime(const TiXmlElement *request);
    Answer VideoSources() const;
    Answer Profiles() const;
    Answer StreamUri(const TiXmlElement *request) const;
    Answer SyncPoint(const TiXmlElement *request);
    Answer Ptz(const QString &operation, const TiXmlElement *request);
    Answer Receivers() const;
    Answer CreateSubscription(const TiXmlElement *request);
    Answer Pull(QTcpSocket *socket, int id, const TiXmlElement *request, bool &held);
    QByteArray PullAnswer(int id, Subscription &subscription);
    Answer DigitalInputs() const;
    // The NotificationMessage of an alarm: event 1 motion, 2 input, 3
    // tampering; a rule's (a cell motion or tamper detector naming the video
    // source configuration) or the video source's own; operation is the
    // PropertyOperation (a Deleted one carries no data).
    QByteArray AlarmMessage(int event, int channel, bool on, const QString &operation, bool rule) const;
    // Queues a message in every subscription; a held pull takes it at once.
    int Deliver(const QByteArray &message);
    // Forgets every subscription, as a restart does; held pulls are told so.
    void ForgetSubscriptions();
    // What "answers" makes of every request (but the clock, unless the
    // answer is HTTP 500): the whole HTTP answer, or empty to answer as asked.
    QByteArray AlikeAnswer(const QString &operation);
    // A subscription's time from now: as asked, or the grant where that is shorter.
    QDateTime Termination(const TiXmlElement *request, const char *element, Subscription &subscription);

    int Channels() const { return m_config.analogChannels + m_config.digitalChannels; }
    // Channel of a profile token "Profile_<c>_<s>", -1 when none.
    int ChannelOfProfile(const QString &token, int *stream = nullptr) const;
    QString ServiceUrl(const char *path) const;
    // The scopes of GetScopes and of the discovery answer.
    QStringList ScopeList() const;
    QString Endpoint() const;
    // Whether a probe's Types and Scopes select this device.
    bool ProbeMatches(const TiXmlElement *probe) const;
    // The motion of a channel's head brought up to now.
    PtzMotion &MotionNow(int channel);
    QString ZoneText() const;
    // The device clock in UTC.
    QDateTime DeviceUtc() const;
    void Journal(const QString &kind, QJsonObject fields);
    bool ComeUp(QString &error);
    void GoDown(bool flushFirst);
    // The muted channels' RTSP server: it takes each connection and answers
    // nothing (a camera whose streaming process hangs); listening while a
    // channel is muted and the device is up.
    bool ListenMuted(QString &error);
    void CloseMuted();

    int m_index;
    SimDeviceConfig m_config;
    bool m_verbose;
    quint16 m_port = 0;
    QTcpServer *m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_links;
    QMap<QTcpSocket *, QByteArray> m_pending;
    std::unique_ptr<COnvifAuth> m_auth;
    std::unique_ptr<COnvifRtspServer> m_rtsp;
    CSimFaults *m_faults = nullptr;
    CSimClock m_clock;
    QString m_zone = QStringLiteral("UTC+00:00");
    CSimJournal m_journal;
    QMap<int, Subscription> m_subscriptions;
    int m_nextSubscription = 1;
    // Set by "events": the faults of the event service, and whether a new
    // subscription starts with every property's state (Initialized).
    int m_closePulls = 0; // the next pulls closed without an answer
    int m_refuseSubscriptions = 0; // the next creations refused
    int m_closeCreations = 0; // the next creations closed without an answer
    int m_unsupportedCreations = 0; // the next creations answered ActionNotSupported
    int m_grantSeconds = 0; // the most a subscription is granted, 0: what it asks
    QString m_answerAll; // set by "answers": "401", "notauthorized", "500"; empty: as asked
    bool m_initialStates = false;
    QMap<QPair<int, int>, bool> m_alarmStates; // (event, channel) -> on, of the properties "alarm" changed
    QMap<int, QMap<QString, Preset>> m_presets; // channel -> token -> preset
    QMap<int, QJsonObject> m_ptzState; // channel -> last move
    QMap<int, PtzMotion> m_motion;
    QByteArray m_snapshotKey; // in the snapshot addresses; a new one at each start
    QString m_streamUri; // set by "streamuri": what GetStreamUri answers in place of our RTSP address
    unsigned m_rtspTransports = 7; // set by "transports": COnvifRtspServer::Transport flags, all of them
    QSet<int> m_mutedChannels; // set by "cutlive mute=true": their stream addresses lead to m_muteServer
    QTcpServer *m_muteServer = nullptr;
    QList<QPointer<QTcpSocket>> m_muteLinks;
    static constexpr int kMostMuteLinks = 64;

    mutable std::mutex m_tapLock; // the RTSP thread taps too
    QByteArray m_tap;
    bool m_tapTruncated = false;
};
