// Record search, playback, downloads and picture downloads of a simulated
// device over its catalogue (CSimRecordings) and recording cache: answers
// FindFile pages, hands out tickets for PlayOpen and PictureOpen, attaches the
// connections that prove them and runs one CSimMediaSender on each, and
// passes PlayControl on to the sender of the asking log-in. Every playback or
// download that ends is journalled with what it sent ("playback", "download",
// "pictures": bytes, SHA-256 of a download's bytes, complete, stalled).
//
// Lives on the device's thread.
#pragma once

#include "CSimMediaSender.h"
#include "CSimTicketBook.h"
#include "WireProtocol.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CSimConnection;
class CSimRecordingCache;
class CSimRecordings;
class CWireReader;
class CWireWriter;

class CSimPlaybackService : public QObject
{
public:
    using Journal = std::function<void(const QString &kind, const wire::WireHeader &header, QJsonObject fields)>;
    // The bytes after which the next download stalls, once; below 0 none.
    using TakeStall = std::function<qint64()>;

    static constexpr int kPageEntries = 64;
    static constexpr size_t kMaxSpanFiles = 20000;

    CSimPlaybackService(const CSimRecordings *catalogue, CSimRecordingCache *cache, int channelCount, Journal journal,
        TakeStall takeStall, QObject *parent);
    ~CSimPlaybackService() override;

    void FindFile(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void Open(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void OpenPictures(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void Control(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    // False when the link was refused (answered and closed here).
    bool Attach(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);

    void EndLogin(uint32_t sessionId);
    void LinkClosed(CSimConnection *link);
    void Reset();

    int ActiveCount() const { return int(m_active.size()); }

private:
    struct Pending
    {
        CSimMediaSender::Mode mode = CSimMediaSender::Play;
        std::vector<CSimMediaSender::Segment> segments;
        qint64 totalMs = 0;
        QString name;
    };
    struct Active
    {
        QPointer<CSimConnection> link;
        uint32_t owner = 0;
        CSimMediaSender *sender = nullptr;
        CSimMediaSender::Mode mode = CSimMediaSender::Play;
        QString name;
        bool journalled = false;
    };

    // Issues the ticket of a prepared playback; the result.
    int Issue(CSimConnection *link, Pending &&pending, uint32_t &id, std::vector<uint8_t> &ticket);
    void Ended(uint32_t id, const CSimMediaSender::Summary &summary);
    void Drop(uint32_t id, bool closeLink);
    static QString KindOfMode(CSimMediaSender::Mode mode);

    const CSimRecordings *m_catalogue;
    CSimRecordingCache *m_cache;
    int m_channelCount;
    Journal m_journal;
    TakeStall m_takeStall;
    CSimTicketBook<Pending> m_tickets;
    std::map<uint32_t, Active> m_active;
};
